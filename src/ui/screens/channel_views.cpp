/*
 * Turns controller values into the visibility of numbered controls: a table row for the control
 * method, a comparison for the output-2 bar, a plain switch for the group-B panels. The first two
 * return false before touching a field when the value is outside 1 to 4.
 */
#include "ui/screens/channel_views.h"

namespace krv {

namespace {

struct ControlMethodRow {
    bool pid;
    bool cycleTime;
    bool output;  // manual output and analog adjustment
    bool hyst;
    bool program;  // start pattern/step and the program-display choice instead of the set value
};

// Index = control-method panel value, 1..4.
constexpr ControlMethodRow kControlMethodView[5] = {
    {},
    {true, true, false, false, false},   // PID
    {false, false, false, true, false},  // on/off
    {false, true, true, false, false},   // manual
    {true, true, false, false, true},    // program
};

}  // namespace

QString ChannelField(const char* prefix, int c, const char* suffix) {
    return QString::fromLatin1(prefix) + QString::number(c) + QString::fromLatin1(suffix);
}

bool ApplyControlMethodView(WindowFields& fields, ParamState& params, int c, int v) {
    if (v < 1 || v > 4) return false;
    // Row 0 only fills the table, as the check above lets just 1 to 4 through. With v = 2 the
    // hysteresis panel and the set value show; with v = 4 the PID, cycle-time and program controls
    // show and the set value goes.
    const ControlMethodRow& row = kControlMethodView[v];
    fields.SetVisible(ChannelField("PIDPL", c), row.pid);
    fields.SetVisible(ChannelField("CycleTimePL", c), row.cycleTime);
    fields.SetVisible(ChannelField("OutputPL", c), row.output);
    fields.SetVisible(ChannelField("AnalogTunePL", c), row.output);
    fields.SetVisible(ChannelField("HystPL", c), row.hyst);
    fields.SetVisible(ChannelField("StartRampPL", c), row.program);
    fields.SetVisible(ChannelField("ProgDispSV", c), row.program);
    fields.SetVisible(ChannelField("LevelProgDispSV", c), row.program);
    fields.SetVisible(ChannelField("InputSV", c), !row.program);
    fields.SetVisible(ChannelField("LevelInputSV", c), !row.program);
    // Reached only for a known v, so a bad value leaves the last method recorded. c must be a
    // valid index of both arrays.
    params.ProgramMode[c] = row.program;
    params.ViewMethod[c] = v;
    return true;
}

bool ApplyOutput2BarView(WindowFields& fields, int c, int v) {
    if (v < 1 || v > 4) return false;
    fields.SetVisible(ChannelField("CH", c, "Out2"), v != 3);
    return true;
}

void ApplyGroupBView(WindowFields& fields, bool shown) {
    for (const char* panel : {"StatusPL2", "OPBox2", "LevelBox2", "InputPL2", "CTRLPL2", "ALM1PL2"})
        fields.SetVisible(QString::fromLatin1(panel), shown);
    fields.SetVisible(QStringLiteral("ALM2PL"), !shown);
}

}  // namespace krv
