// The per-channel control families of the main window, region by region, one family per line. Places
// are within the channel's column (or within the channel's own container where the parent has %1);
// Tags are tagBase + step * channel.
#include "ui/screens/main_window_form.h"

namespace krv {

namespace {

using namespace colour;

// A parameter field the operator commits with Enter.
ControlSpec ParamEdit(int w, int h, const char* text) {
    return {.kind = ControlKind::Edit,
            .w = w,
            .h = h,
            .text = text,
            .maxLength = 5,
            .onKeyPress = "RangeHi1KeyPress"};
}

// One choice of a mode group, lit (raised, its colour, white text) or dark (lowered, medium gray,
// silver text) as the form starts.
ControlSpec ModePanel(int w, bool lit, Colour litColour, const char* caption = "") {
    return {.kind = ControlKind::ClickPanel,
            .w = w,
            .h = 20,
            .text = caption,
            .background = lit ? litColour : kMediumGray,
            .textColour = lit ? kWhite : kSilver,
            .bevel = lit ? Bevel::Raised : Bevel::Lowered,
            .onClick = "RUN1Click"};
}

ControlSpec AtPanel(int w, int h) {
    return {.kind = ControlKind::ClickPanel,
            .w = w,
            .h = h,
            .text = "AT",
            .background = kGray,
            .textColour = kSilver,
            .onClick = "AT1Click"};
}

ControlSpec LampLabel(int w, const char* text, Colour background, Colour textColour) {
    return {.kind = ControlKind::Label,
            .w = w,
            .h = 13,
            .text = text,
            .background = background,
            .textColour = textColour,
            .align = TextAlign::Center,
            .visible = false};
}

ControlSpec OutputGauge() {
    return {.kind = ControlKind::BarGauge,
            .w = 100,
            .h = 12,
            .background = kButtonFace,
            .italic = true,
            .border = false,
            .maxValue = 1000,
            .barColour = kPurple,
            .visible = false};
}

ControlSpec ValueDisplay(Colour textColour) {
    return {.kind = ControlKind::Label,
            .w = 94,
            .h = 24,
            .background = kBlack,
            .textColour = textColour,
            .bold = true,
            .fontSize = 12,
            .align = TextAlign::Right};
}

// A borderless container: white for the control sub-panels the control method shows or hides.
ControlSpec Container(int w, int h, std::optional<Colour> background = {}, bool visible = true) {
    return {.kind = ControlKind::Panel,
            .w = w,
            .h = h,
            .background = background,
            .bevel = Bevel::None,
            .visible = visible};
}

ControlSpec ChoiceList(int w, int h, bool editable, const char* onChange, bool visible = true) {
    return {.kind = ControlKind::DropDown,
            .w = w,
            .h = h,
            .selected = 0,
            .editable = editable,
            .dropDownCount = 13,
            .visible = visible,
            .onChange = onChange};
}

ControlSpec InputTypeList() {
    ControlSpec list = ChoiceList(100, 21, true, "Input1Change");
    list.items = {"K Type", "J Type", "T Type",   "E Type", "N Type", "R Type", "S Type", "B Type",
                  "L Type", "U Type", "Txk Type", "JPt100", "Pt100",  "Ni120",  "Cu50"};
    return list;
}

// The output bars carry names in mixed letter case; they are looked up without regard to it.
QStringList GaugeNames(int output) {
    QStringList names;
    for (int c = 1; c <= 8; ++c) {
        const bool lower = c == 1 || (c == 2 && output == 1);
        names << QStringLiteral("CH%1%2%3").arg(c).arg(lower ? "Out" : "OUT").arg(output);
    }
    return names;
}

// One line of the table, with the rarer settings added by name.
struct Row {
    ControlFamily family;

    Row& Channels(int first, int last) {
        family.first = first;
        family.last = last;
        return *this;
    }
    Row& Text(const char* key) {
        family.textKey = key;
        return *this;
    }
    Row& Items(const char* key) {
        family.itemsKey = key;
        return *this;
    }
    Row& Y2(int y) {
        family.y2 = y;
        return *this;
    }
    Row& Names(const QStringList& names) {
        family.names = names;
        return *this;
    }
};

Row F(const char* pattern, const char* parent, const char* parent2, int x, int y, int tagBase, int step,
      const ControlSpec& look) {
    return {{.pattern = pattern,
             .parent = parent,
             .parent2 = parent2,
             .x = x,
             .y = y,
             .tagBase = tagBase,
             .tagStep = step,
             .look = look}};
}

std::vector<ControlFamily> Families() {
    const ControlSpec heading = {
        .kind = ControlKind::Label, .w = 66, .h = 15, .textColour = kBlack, .bold = true};
    const ControlSpec switchPanel = {.kind = ControlKind::ClickPanel,
                                     .w = 30,
                                     .h = 15,
                                     .text = "ON",
                                     .background = kBlue,
                                     .textColour = kWhite,
                                     .onClick = "Ch1EnPLClick"};
    const ControlSpec valueFrame = {.kind = ControlKind::Panel, .w = 100, .h = 55, .background = kNavy};

    const Row rows[] = {
        // clang-format off
        //  pattern            parent            parent2      x    y  Tag base, step  look
        // Live status: headings, switch panels and value displays of all eight channels lie in the region,
        // the lamps and bars of channels 5..8 in StatusPL2.
        F("Ch%1Lb",           "STATUSBox",      "",           0,  14,    0, 0, heading).Text("Ch%1Lb"),
        F("Ch%1EnPL",         "STATUSBox",      "",          70,  14,   -1, 1, switchPanel),
        F("PSVPL%1",          "STATUSBox",      "",           0,  30,    0, 0, valueFrame),
        F("PV%1",             "PSVPL%1",        "",           3,   3,    0, 0, ValueDisplay(kRed)),
        F("SV%1",             "PSVPL%1",        "",           3,  28,    0, 0, ValueDisplay(kLime)),
        F("LEDPL%1",          "STATUSBox",      "StatusPL2",  0,  87,    0, 0, Container(100, 13, kWhite)),
        F("ATLED%1",          "LEDPL%1",        "",           0,   0,    0, 0, LampLabel(17, "AT", kGreen, kWhite)),
        F("OUT1LED%1",        "LEDPL%1",        "",          18,   0,    0, 0, LampLabel(17, "O1", kGreen, kWhite)),
        F("OUT2LED%1",        "LEDPL%1",        "",          36,   0,    0, 0, LampLabel(17, "O2", kGreen, kWhite)),
        F("ALMLED%1",         "LEDPL%1",        "",          54,   0,    0, 0, LampLabel(22, "AL1", kMaroon, kSilver)),
        F("ALM2LED%1",        "LEDPL%1",        "",          77,   0,    0, 0, LampLabel(22, "AL2", kMaroon, kSilver)).Channels(1, 4),
        F("",                 "STATUSBox",      "StatusPL2",  0, 101,    0, 0, OutputGauge()).Names(GaugeNames(1)),
        F("",                 "STATUSBox",      "StatusPL2",  0, 114,    0, 0, OutputGauge()).Names(GaugeNames(2)),

        // Output parameters: mode panels, Tag 100 g + 10 c + v; the form starts with RUN, PID, HEAT and
        // HEAT2 lit.
        F("ProgPL%1",         "OPBox",          "OPBox2",     0,  16,    0,  0, Container(100, 20)),
        F("RUN%1",            "ProgPL%1",       "",           0,   0,  102, 10, ModePanel(25, true, kMaroon)).Text("RUN"),
        F("STOP%1",           "ProgPL%1",       "",          25,   0,  101, 10, ModePanel(25, false, kGreen)).Text("STOP"),
        F("HOLD%1",           "ProgPL%1",       "",          50,   0,  104, 10, ModePanel(25, false, kNavy)).Text("HOLD"),
        F("END%1",            "ProgPL%1",       "",          75,   0,  103, 10, ModePanel(25, false, kTeal)).Text("END"),
        F("PID%1",            "OPBox",          "OPBox2",     0,  37,  201, 10, ModePanel(25, true, kBlue, "PID")),
        F("ONF%1",            "OPBox",          "OPBox2",    25,  37,  202, 10, ModePanel(25, false, kPurple)).Text("ONF"),
        F("MAN%1",            "OPBox",          "OPBox2",    50,  37,  203, 10, ModePanel(25, false, kGreen)).Text("MAN"),
        F("PRG%1",            "OPBox",          "OPBox2",    75,  37,  204, 10, ModePanel(25, false, kOlive)).Text("PRG"),
        F("HEAT%1",           "OPBox",          "OPBox2",     0,  58,  301, 10, ModePanel(32, true, kRed)).Text("HEAT"),
        F("COOL%1",           "OPBox",          "OPBox2",    32,  58,  302, 10, ModePanel(32, false, kNavy)).Text("COOL"),
        F("LIN%1",            "OPBox",          "OPBox2",    64,  58,  303, 10, ModePanel(32, false, kMaroon)).Text("LIN"),
        F("HEAT2%1",          "OPBox",          "OPBox2",     0,  79,  401, 10, ModePanel(32, true, kRed)).Text("HEAT2"),
        F("COOL2%1",          "OPBox",          "OPBox2",    32,  79,  402, 10, ModePanel(32, false, kNavy)).Text("COOL2"),
        F("ALM%1",            "OPBox",          "OPBox2",    64,  79,  403, 10, ModePanel(32, false, kOrange)).Text("ALM"),

        // Reduced view: its run-state panels carry the Tags of the ordinary ones.
        F("LevelProgPL%1",    "LevelBox",       "LevelBox2",  0,  16,    0,  0, Container(100, 20)),
        F("LevelRUN%1",       "LevelProgPL%1",  "",           0,   0,  102, 10, ModePanel(25, true, kMaroon)).Text("RUN"),
        F("LevelSTOP%1",      "LevelProgPL%1",  "",          25,   0,  101, 10, ModePanel(25, false, kGreen)).Text("STOP"),
        F("LevelHOLD%1",      "LevelProgPL%1",  "",          50,   0,  104, 10, ModePanel(25, false, kNavy)).Text("HOLD"),
        F("LevelEND%1",       "LevelProgPL%1",  "",          75,   0,  103, 10, ModePanel(25, false, kTeal)).Text("END"),
        F("LevelInputSV%1",   "LevelBox",       "LevelBox2",  0,  42,  230,  1, ParamEdit(64, 20, "0.0")),
        F("LevelProgDispSV%1","LevelBox",       "LevelBox2",  0,  42,    0,  1, ChoiceList(64, 20, false, "ProgDispSV2Change", false)).Items("ProgDisplay"),
        F("LevelAT%1",        "LevelBox",       "LevelBox2", 66,  42,    0,  1, AtPanel(34, 20)),

        // Input parameters: the second field of a row 50 pixels right of the first. The program-display
        // choice lies on the set value and takes its place while the channel runs a program.
        F("Input%1",          "InputBox",       "InputPL2",   0,  16,   10,  1, InputTypeList()),
        F("RangeHi%1",        "InputBox",       "InputPL2",   0,  40,   10,  1, ParamEdit(48, 20, "1300.0")),
        F("RangeLo%1",        "InputBox",       "InputPL2",  50,  40,   20,  1, ParamEdit(48, 20, "-200.0")),
        F("InputSV%1",        "InputBox",       "InputPL2",   0,  60,  230,  1, ParamEdit(48, 20, "0.0")),
        F("ProgDispSV%1",     "InputBox",       "InputPL2",   0,  60,    0,  1, ChoiceList(48, 20, false, "ProgDispSV2Change", false)).Items("ProgDisplay"),
        F("InputOfs%1",       "InputBox",       "InputPL2",  50,  60,   30,  1, ParamEdit(48, 20, "0.0")),
        F("EvtSet%1",         "InputBox",       "InputPL2",   0,  80,  290,  1, ParamEdit(48, 20, "0")),
        F("Prop%1",           "InputBox",       "InputPL2",  50,  80,  270,  1, ParamEdit(48, 20, "0")),

        // Control parameters: per channel a stack of sub-panels, shown as the PID method the form starts
        // with shows them. The four fields of the control-cycle row take the column's whole width.
        F("PIDPL%1",          "CtrlBox",        "CTRLPL2",    0,  12,    0,  0, Container(100, 60, kWhite)),
        F("CycleTimePL%1",    "CtrlBox",        "CTRLPL2",    0,  72,    0,  0, Container(110, 18, kWhite)),
        F("OutputPL%1",       "CtrlBox",        "CTRLPL2",    0,  90,    0,  0, Container(100, 20, kWhite, false)),
        F("AnalogTunePL%1",   "CtrlBox",        "CTRLPL2",    0, 110,    0,  0, Container(100, 20, kWhite, false)),
        F("HystPL%1",         "CtrlBox",        "CTRLPL2",    0, 133,    0,  0, Container(100, 20, kWhite, false)).Y2(120),
        F("StartRampPL%1",    "CtrlBox",        "CTRLPL2",    0, 155,    0,  0, Container(100, 20, kWhite, false)),
        F("AT%1",             "PIDPL%1",        "",           0,   0,    0,  1, AtPanel(32, 20)),
        F("COEFF%1",          "PIDPL%1",        "",          34,   0,   40,  1, ParamEdit(32, 20, "1.00")),
        F("DEAD%1",           "PIDPL%1",        "",          68,   0,  100,  1, ParamEdit(32, 20, "0.0")),
        F("PB%1",             "PIDPL%1",        "",           0,  20,   50,  1, ParamEdit(32, 20, "47.5")),
        F("TI%1",             "PIDPL%1",        "",          34,  20,   60,  1, ParamEdit(32, 20, "260")),
        F("TD%1",             "PIDPL%1",        "",          68,  20,   70,  1, ParamEdit(32, 20, "41")),
        F("PDOFS%1",          "PIDPL%1",        "",           0,  40,   80,  1, ParamEdit(48, 20, "0.0")),
        F("IOFS%1",           "PIDPL%1",        "",          50,  40,   90,  1, ParamEdit(48, 20, "0.0")),
        F("CycTime1%1",       "CycleTimePL%1",  "",           0,   0,  130,  1, ParamEdit(20, 18, "4")),
        F("CycTime2%1",       "CycleTimePL%1",  "",          21,   0,  140,  1, ParamEdit(20, 18, "4")),
        F("CtlMax%1",         "CycleTimePL%1",  "",          42,   0,  150,  1, ParamEdit(34, 18, "100.0")),
        F("CtlMin%1",         "CycleTimePL%1",  "",          76,   0,  160,  1, ParamEdit(34, 18, "0.0")),
        F("Out1%1",           "OutputPL%1",     "",           0,   0,  170,  1, ParamEdit(48, 20, "0.0")),
        F("Out2%1",           "OutputPL%1",     "",          50,   0,  180,  1, ParamEdit(48, 20, "0.0")),
        F("TuneH%1",          "AnalogTunePL%1", "",           0,   0,  240,  1, ParamEdit(48, 20, "0.0")),
        F("TuneL%1",          "AnalogTunePL%1", "",          50,   0,  250,  1, ParamEdit(48, 20, "0.0")),
        F("Hyst1%1",          "HystPL%1",       "",           0,   0,  110,  1, ParamEdit(32, 20, "0.0")),
        F("Hyst2%1",          "HystPL%1",       "",          34,   0,  120,  1, ParamEdit(32, 20, "0.0")),
        F("ON_OFF_DEAD%1",    "HystPL%1",       "",          68,   0,  100,  1, ParamEdit(32, 20, "0.0")),
        F("StartPatt%1",      "StartRampPL%1",  "",           0,   0,  190,  1, ParamEdit(48, 20, "0.0")),
        F("StartStep%1",      "StartRampPL%1",  "",          50,   0,  200,  1, ParamEdit(48, 20, "0.0")),

        // Alarm parameters. Only alarm 1 of channels 1..4 has the current-transformer entry; its current
        // fields lie over the alarm-1 limits and are shown until the first parameter reading decides.
        F("ALM1Mode%1",       "ALMBox",         "",           0,  16,   20,  1, ChoiceList(100, 20, true, "Input1Change")).Channels(1, 4).Items("AlarmModesCT"),
        F("ALM1Mode%1",       "ALMBox",         "ALM1PL2",    0,  16,   20,  1, ChoiceList(100, 20, true, "Input1Change")).Channels(5, 8).Items("AlarmModes"),
        F("ALM1Hi%1",         "ALMBox",         "ALM1PL2",    0,  36,  210,  1, ParamEdit(32, 20, "4.0")),
        F("ALM1Lo%1",         "ALMBox",         "ALM1PL2",   34,  36,  220,  1, ParamEdit(32, 20, "4.0")),
        F("ALM1DLY%1",        "ALMBox",         "ALM1PL2",   68,  36,  280,  1, ParamEdit(32, 20, "4.0")),
        F("CTPL%1",           "ALMBox",         "",           0,  36,    0,  0, Container(100, 20, kWhite)).Channels(1, 4),
        F("ALM%1CTHi",        "CTPL%1",         "",           0,   0,  210,  1, ParamEdit(32, 20, "4.0")).Channels(1, 4),
        F("ALM%1CTLo",        "CTPL%1",         "",          34,   0,  220,  1, ParamEdit(32, 20, "4.0")).Channels(1, 4),
        F("ALM%1CT",          "CTPL%1",         "",          68,   0,    0,  0, {.kind = ControlKind::Edit, .w = 32, .h = 20, .readOnly = true}).Channels(1, 4),
        // The second alarm of channel c carries the Tags of alarm slot c + 4. ALM2PL starts 3 pixels into
        // the region, so its columns lie 3 pixels left of the region's.
        F("ALM2Mode%1",       "ALM2PL",         "",          -3,   2,   24,  1, ChoiceList(100, 20, true, "Input1Change")).Channels(1, 4).Items("AlarmModes"),
        F("ALM2Hi%1",         "ALM2PL",         "",          -3,  22,  214,  1, ParamEdit(32, 20, "4.0")).Channels(1, 4),
        F("ALM2Lo%1",         "ALM2PL",         "",          31,  22,  224,  1, ParamEdit(32, 20, "4.0")).Channels(1, 4),
        F("ALM2DLY%1",        "ALM2PL",         "",          65,  22,  284,  1, ParamEdit(32, 20, "4.0")).Channels(1, 4),
        // clang-format on
    };
    std::vector<ControlFamily> families;
    for (const Row& row : rows)
        families.push_back(row.family);
    return families;
}

}  // namespace

const std::vector<ControlFamily>& MainFamilies() {
    static const std::vector<ControlFamily> families = Families();
    return families;
}

}  // namespace krv
