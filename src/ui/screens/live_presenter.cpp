#include "ui/screens/live_presenter.h"

#include <algorithm>

#include "model/register_map.h"
#include "model/status_decoder.h"
#include "ui/screens/access_view.h"
#include "ui/screens/channel_views.h"
#include "ui/screens/mode_panels.h"

namespace krv {

namespace {

constexpr int kBarMax = 1000;  // output levels in 0.1 % steps
constexpr int kHeaterCurrents = 4;

// Everything of one channel that a controller without that channel must not show, in the order the
// controller's window hides it. The measured value PV goes with its frame PSVPL.
struct FieldName {
    const char* prefix;
    const char* suffix;
};
constexpr FieldName kChannelFields[] = {
    {"PIDPL", ""},   {"CycleTimePL", ""}, {"OutputPL", ""},   {"AnalogTunePL", ""},
    {"HystPL", ""},  {"StartRampPL", ""}, {"ProgDispSV", ""}, {"LevelProgDispSV", ""},
    {"Input", ""},   {"ALM1Mode", ""},    {"ProgPL", ""},     {"PID", ""},
    {"ONF", ""},     {"MAN", ""},         {"PRG", ""},        {"HEAT", ""},
    {"COOL", ""},    {"LIN", ""},         {"HEAT2", ""},      {"COOL2", ""},
    {"ALM", ""},     {"LEDPL", ""},       {"Ch", "EnPL"},     {"PSVPL", ""},
    {"LevelAT", ""}, {"LevelProgPL", ""}, {"SV", ""},         {"Ch", "Lb"},
    {"CH", "Out1"},  {"CH", "Out2"},      {"ALM1Hi", ""},     {"ALM1Lo", ""},
    {"ALM1DLY", ""},
};
constexpr FieldName kChannelInputFields[] = {
    {"RangeHi", ""},      {"RangeLo", ""}, {"InputOfs", ""}, {"InputSV", ""},
    {"LevelInputSV", ""}, {"Prop", ""},    {"EvtSet", ""},
};

// Fields of a channel that no mode decides: shown whenever the controller has the channel.
constexpr FieldName kAlwaysShownFields[] = {
    {"Input", ""},    {"ALM1Mode", ""}, {"ProgPL", ""}, {"PID", ""},     {"ONF", ""},     {"MAN", ""},
    {"PRG", ""},      {"HEAT", ""},     {"COOL", ""},   {"LIN", ""},     {"HEAT2", ""},   {"COOL2", ""},
    {"ALM", ""},      {"LEDPL", ""},    {"Ch", "EnPL"}, {"PSVPL", ""},   {"SV", ""},      {"Ch", "Lb"},
    {"CH", "Out1"},   {"ALM1Hi", ""},   {"ALM1Lo", ""}, {"ALM1DLY", ""}, {"RangeHi", ""}, {"RangeLo", ""},
    {"InputOfs", ""}, {"Prop", ""},     {"EvtSet", ""},
};

QString TwoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A measured value, or the text of the status code in its place.
QString MeasuredText(const Reading& r) {
    return r.IsStatus() ? StatusCodeText(r.word) : FormatRegValue(r.word, r.decimals);
}

}  // namespace

LivePresenter::LivePresenter(AppState& state, WindowFields& mainWindow, AccessView& accessView)
    : state_(state), fields_(mainWindow), accessView_(accessView) {}

void LivePresenter::Paint(const PollBlock& block, const BlockMarks& marks) {
    channels_ = marks.channels;
    switch (block.id) {
        case BlockId::MeasuredValues:
            PaintMeasuredValues(marks.layoutChecked);
            break;
        case BlockId::SetValues:
            PaintSetValues();
            break;
        case BlockId::Output1Levels:
        case BlockId::Output2Levels:
            PaintOutputBars(block.id);
            break;
        case BlockId::LampStatus:
            PaintLamps();
            break;
        case BlockId::HeaterCurrents:
            PaintHeaterCurrents();
            break;
        case BlockId::RunSteps:
        case BlockId::TemperatureUnit:
        case BlockId::SetValuesAgain:
        case BlockId::RemainMinutes:
            PaintProgramDisplays(block.id);
            break;
        case BlockId::AccessLevel:
            PaintAccessLevel(marks.accessLevelChanged);
            break;
        default:
            break;  // kept for the program display, or only flags
    }
}

void LivePresenter::PaintMeasuredValues(bool layoutChecked) {
    const ControllerModel& model = state_.model;
    for (int c = 1; c <= channels_; ++c) {
        const Reading& pv = model.Channel(c).pv.value;
        if (c == kMaxChannels && layoutChecked) HideMissingChannels();
        fields_.SetText(ChannelField("PV", c), MeasuredText(pv));
    }
}

void LivePresenter::HideMissingChannels() {
    const ControllerModel& model = state_.model;
    if (model.shortLayout) {
        HideChannel(7);
        HideChannel(8);
    }
    if (!model.noGroupB) return;
    if (model.shortLayout) {
        // A three-channel controller keeps channel 4's value display, switch and heading.
        HideChannel(4);
        for (const char* name : {"PSVPL4", "Ch4EnPL", "Ch4Lb"})
            fields_.SetVisible(QString::fromLatin1(name), true);
        for (const char* name : {"ALM2Mode4", "ALM2Hi4", "ALM2Lo4"})
            fields_.SetVisible(QString::fromLatin1(name), false);
    }
    for (int c = 5; c <= kMaxChannels; ++c) {
        fields_.SetVisible(ChannelField("CH", c, "Out1"), false);
        fields_.SetVisible(ChannelField("CH", c, "Out2"), false);
    }
}

void LivePresenter::PaintSetValues() {
    const ControllerModel& model = state_.model;
    for (int c = 1; c <= channels_; ++c) {
        // A channel that runs a program keeps its program display.
        if (!state_.params.ProgramMode[c])
            fields_.SetText(ChannelField("SV", c), FormatRegValue(model.Channel(c).sv.value.word, 1));
    }
}

void LivePresenter::PaintOutputBars(BlockId id) {
    const char* suffix = id == BlockId::Output1Levels ? "Out1" : "Out2";
    for (int c = 1; c <= kMaxChannels; ++c) {
        const ChannelValues& ch = state_.model.Channel(c);
        const uint16_t word = id == BlockId::Output1Levels ? ch.output1.value : ch.output2.value;
        fields_.SetBarPosition(ChannelField("CH", c, suffix), std::min<int>(word, kBarMax));
    }
}

void LivePresenter::PaintHeaterCurrents() {
    for (int k = 1; k <= kHeaterCurrents; ++k)
        fields_.SetText(ChannelField("ALM", k, "CT"),
                        FormatRegValue(state_.model.heaterCurrents[static_cast<size_t>(k)].value.word, 1));
}

void LivePresenter::PaintLamps() {
    const ControllerModel& model = state_.model;
    // The second alarm lamp exists only in the four- and three-channel layouts.
    const int lamps = model.noGroupB ? 4 : 3;
    for (int c = 1; c <= channels_; ++c) {
        const Lamps& l = model.Channel(c).lamps.value;
        const bool lit[] = {l.output1, l.output2, l.alarm1, l.alarm2};
        const char* names[] = {"OUT1LED", "OUT2LED", "ALMLED", "ALM2LED"};
        for (int i = 0; i < lamps; ++i)
            fields_.SetVisible(ChannelField(names[i], c), lit[i]);
    }
}

void LivePresenter::PaintProgramDisplays(BlockId id) {
    const ControllerModel& model = state_.model;
    if (id == BlockId::TemperatureUnit) {
        const bool celsius = model.celsius.value;
        fields_.SetBackground(QStringLiteral("DEGC"), celsius ? colour::kBlue : colour::kGray);
        fields_.SetBackground(QStringLiteral("DEGF"), celsius ? colour::kGray : colour::kBlue);
    }
    for (int c = 1; c <= channels_; ++c) {
        if (!state_.params.ProgramMode[c]) continue;
        if (const auto text = ProgramDisplayText(c)) fields_.SetText(ChannelField("SV", c), *text);
    }
}

std::optional<QString> LivePresenter::ProgramDisplayText(int c) const {
    const ProgramProgress& p = state_.model.Channel(c).program.value;
    const QString pattern = QString::number(p.pattern);
    const QString step = QString::number(p.step);
    switch (state_.live.ProgDisplayChoice[c]) {
        case 0:
            switch (state_.params.RunState[c]) {
                case 2:
                    return QStringLiteral("END-") + pattern + step;
                case 3:
                    return QStringLiteral("HOLD-") + pattern + step;
                case 5:
                    return QStringLiteral("STOP-") + pattern + step;
                default:
                    return QStringLiteral(" ") + pattern + QStringLiteral(" - 0") + step;
            }
        case 1:
            return FormatRegValue(p.setValue, 1);
        case 2: {
            const int hours = p.remainMinutes / 60;
            const int minutes = (p.remainSeconds % 3600) / 60;
            const int seconds = p.remainSeconds % 60;
            return QString::number(hours) + QLatin1Char(':') + TwoDigits(minutes) + QLatin1Char(':') +
                   TwoDigits(seconds);
        }
        default:
            return std::nullopt;  // the window's list offers no other choice
    }
}

void LivePresenter::PaintAccessLevel(bool changed) {
    if (changed) accessView_.ApplyAccessView(state_.model.accessLevel.value);
}

void LivePresenter::HideChannel(int c) {
    for (const auto& field : kChannelFields)
        fields_.SetVisible(ChannelField(field.prefix, c, field.suffix), false);
    if (c == 4) fields_.SetVisible(QStringLiteral("ALM2DLY4"), false);
    for (const auto& field : kChannelInputFields)
        fields_.SetVisible(ChannelField(field.prefix, c, field.suffix), false);
}

void LivePresenter::RestoreFullLayout() {
    ParamState& params = state_.params;
    for (int c = 1; c <= kMaxChannels; ++c) {
        for (const auto& field : kAlwaysShownFields)
            fields_.SetVisible(ChannelField(field.prefix, c, field.suffix), true);
        // The reduced view's run and tuning panels are hidden only at level 3.
        const bool reducedRun = state_.poll.iAccessLevel != 3;
        fields_.SetVisible(ChannelField("LevelProgPL", c), reducedRun);
        fields_.SetVisible(ChannelField("LevelAT", c), reducedRun);

        // Control sub-panels as the channel's control method shows them; a method without a view
        // keeps the one last in force, and a channel never decided has the form's PID view.
        const int method = params.ModeState[kModeControlMethod][c];
        if (!ApplyControlMethodView(fields_, params, c, method))
            ApplyControlMethodView(fields_, params, c, params.ViewMethod[c] != 0 ? params.ViewMethod[c] : 1);
        if (!ApplyOutput2BarView(fields_, c, params.ModeState[kModeOutput2][c]))
            fields_.SetVisible(ChannelField("CH", c, "Out2"), true);
    }
    for (int k = 1; k <= kHeaterCurrents; ++k)
        fields_.SetVisible(ChannelField("CTPL", k), params.CTAlarm[static_cast<size_t>(k)]);
    for (const char* name : {"ALM2Mode4", "ALM2Hi4", "ALM2Lo4", "ALM2DLY4"})
        fields_.SetVisible(QString::fromLatin1(name), true);
    ApplyGroupBView(fields_, true);
}

StatusDecoder::StatusDecoder(AppState& state, WindowFields& mainWindow, AccessView& accessView)
    : state_(state), presenter_(state, mainWindow, accessView) {
    paintTimer_.setSingleShot(true);
    paintTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&paintTimer_, &QTimer::timeout, [this] { PaintDue(); });
}

void StatusDecoder::DecodeLiveStatus() {
    const PollBlock& block = PollBlockAt(
        state_.poll.iScanStep, {state_.poll.bAltPass, state_.poll.iAltIndex, state_.poll.iAccessLevel});
    if (block.decoder != BlockDecoder::Live) return;
    DecodeLiveBlock(block, state_);
    ++decoded_;
    if (intervalMs_ <= 0) {
        presenter_.Paint(block);
        return;
    }
    const LivePresenter::BlockMarks marks = LivePresenter::MarksOfLastBlock(state_.model);
    const auto same =
        std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.block == &block; });
    if (same == pending_.end()) {
        pending_.push_back({&block, marks});
    } else {
        // Painted once, with the latest values; what any of its decodings found still counts.
        same->marks.layoutChecked |= marks.layoutChecked;
        same->marks.accessLevelChanged |= marks.accessLevelChanged;
        same->marks.channels = std::max(same->marks.channels, marks.channels);
    }
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const auto due = lastPaint_ + milliseconds(intervalMs_);
    if (now >= due) {
        // Right after this reply's handling, once the next request is out: the paint then falls in the
        // wait for that request's reply, not in the middle of receiving one.
        if (!paintTimer_.isActive() || timerDue_ > now) {
            timerDue_ = now;
            paintTimer_.start(0);
        }
        return;
    }
    if (paintTimer_.isActive()) return;
    // The next reply normally comes before this: should none come, what was decoded is painted one
    // interval later (rounded up, on a precise timer: never sooner than the interval).
    const auto left = ceil<milliseconds>(due + milliseconds(intervalMs_) - now);
    timerDue_ = now + left;
    paintTimer_.start(static_cast<int>(left.count()));
}

void StatusDecoder::PaintDue() {
    lastPaint_ = std::chrono::steady_clock::now();
    painted_ = decoded_;
    std::vector<Pending> due;
    due.swap(pending_);
    // Values decoded before the connection ended are no longer the controller's.
    if (!state_.link.bConnected) return;
    for (const Pending& p : due)
        presenter_.Paint(*p.block, p.marks);
}

void StatusDecoder::RestoreFullLayout() {
    pending_.clear();  // a new connection: nothing of the last one is painted
    paintTimer_.stop();
    painted_ = decoded_;
    presenter_.RestoreFullLayout();
}

}  // namespace krv
