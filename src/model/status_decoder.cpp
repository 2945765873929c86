#include "model/status_decoder.h"

#include <algorithm>

#include "model/ModePanels.h"
#include "model/access_view.h"
#include "model/channel_views.h"
#include "model/poll_blocks.h"
#include "model/register_map.h"

namespace krv {

namespace {

constexpr int kBarMax = 1000;  // output levels in 0.1 % steps
constexpr int kHeaterCurrents = 4;
constexpr int kAccessLevelLocked = 4;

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

}  // namespace

StatusDecoder::StatusDecoder(AppState& state, WindowFields& mainWindow, AccessView& accessView)
    : state_(state), fields_(mainWindow), accessView_(accessView) {}

uint16_t StatusDecoder::Word(int index) const {
    return state_.poll.RegValues[static_cast<size_t>(index)];
}

void StatusDecoder::DecodeLiveStatus() {
    ApplyChannelCount();
    const bool alternate = state_.poll.bAltPass;
    switch (state_.poll.iScanStep) {
        case 0:
            DecodeMeasuredValues();
            break;
        case 1:
            DecodeSetValues();
            break;
        case 2:
            DecodeOutputBars("Out1");
            break;
        case 3:
            DecodeOutputBars("Out2");
            break;
        case 4:
            alternate ? DecodeHeaterCurrents() : DecodeLamps();
            break;
        case 5:
            alternate ? DecodeAlternatePassEnd() : DecodeMainPassEnd();
            break;
        case 6:
            DecodeAccessLevel();
            break;
        default:
            break;
    }
}

// A layout found in one reply takes effect from the next reply on: the request already on its way still
// asked for the old number of channels.
void StatusDecoder::ApplyChannelCount() {
    const LiveState& live = state_.live;
    if (live.bNoGroupB) {
        state_.poll.iChannelCount = live.bShortLayout ? 3 : 4;
        lampCount_ = 5;
    } else {
        lampCount_ = 4;
        if (live.bShortLayout) state_.poll.iChannelCount = 6;
    }
}

void StatusDecoder::DecodeMeasuredValues() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const uint16_t word = Word(c - 1);
        QString text;
        if (IsStatusCode(word)) {
            text = StatusCodeText(word);
            if (word == reg::kStatusNoGroupB) state_.live.bNoGroupB = true;
            if (c == kMaxChannels) CheckLayout(word);
        } else {
            text = FormatRegValue(word, 1);
        }
        fields_.SetText(ChannelField("PV", c), text);
    }
}

void StatusDecoder::CheckLayout(uint16_t channel8Word) {
    LiveState& live = state_.live;
    live.bShortLayout = channel8Word == reg::kStatusShortLayout;
    if (live.bShortLayout) {
        HideChannel(7);
        HideChannel(8);
    }
    if (!live.bNoGroupB) return;
    if (live.bShortLayout) {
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

void StatusDecoder::DecodeSetValues() {
    LiveState& live = state_.live;
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const uint16_t word = Word(c - 1);
        if (!state_.poll.bAltPass) {
            // A channel that runs a program keeps its program display.
            if (!state_.params.ProgramMode[c])
                fields_.SetText(ChannelField("SV", c), FormatRegValue(word, 1));
            continue;
        }
        switch (state_.poll.iAltIndex) {
            case 0:
                live.RunPattern[c] = word;
                break;
            case 1:
                live.RunSV[c] = word;
                break;
            case 2:
                live.RemainSeconds[c] = word;
                break;
            default:
                break;
        }
    }
}

// Always eight bars: words beyond a shorter reply keep what an earlier reply left and reach only the
// bars of channels the controller does not have.
void StatusDecoder::DecodeOutputBars(const char* suffix) {
    for (int c = 1; c <= kMaxChannels; ++c)
        fields_.SetBarPosition(ChannelField("CH", c, suffix), std::min<int>(Word(c - 1), kBarMax));
}

void StatusDecoder::DecodeHeaterCurrents() {
    for (int k = 1; k <= kHeaterCurrents; ++k)
        fields_.SetText(ChannelField("ALM", k, "CT"), FormatRegValue(Word(k - 1), 1));
}

void StatusDecoder::DecodeLamps() {
    struct Lamp {
        const char* prefix;
        uint16_t mask;
    };
    // The second alarm lamp exists only in the four-channel layout (the fifth lamp).
    constexpr Lamp kLamps[] = {
        {"OUT1LED", reg::kLampOut1},
        {"OUT2LED", reg::kLampOut2},
        {"ALMLED", reg::kLampAlarm1},
        {"ALM2LED", reg::kLampAlarm2},
    };
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const uint16_t word = Word(c - 1);
        const uint8_t tuning = (word & reg::kLampAt) ? 1 : 0;
        // Auto-tuning started or ended: the parameters it changes are read again.
        if (tuning != state_.link.AtFlags[c]) {
            state_.poll.bScanParams = true;
            state_.link.AtFlags[c] = tuning;
        }
        for (int i = 0; i < lampCount_ - 1; ++i)
            fields_.SetVisible(ChannelField(kLamps[i].prefix, c), (word & kLamps[i].mask) != 0);
    }
}

void StatusDecoder::DecodeMainPassEnd() {
    if (Word(0) == 1) state_.poll.bScanParams = true;  // the controller's parameters changed
    state_.poll.bAltPass = true;
}

void StatusDecoder::DecodeAlternatePassEnd() {
    PollState& poll = state_.poll;
    LiveState& live = state_.live;
    // Only at level 0 does this variant read the temperature unit; otherwise the reply is set values.
    if (poll.iAccessLevel == 0 && poll.iAltIndex == 1) {
        const bool celsius = Word(0) != 0;
        fields_.SetBackground(QStringLiteral("DEGC"), celsius ? colour::kBlue : colour::kGray);
        fields_.SetBackground(QStringLiteral("DEGF"), celsius ? colour::kGray : colour::kBlue);
    }
    for (int c = 1; c <= poll.iChannelCount; ++c) {
        const uint16_t word = Word(c - 1);
        if (poll.iAltIndex == 0) live.RunStep[c] = word;
        if (poll.iAltIndex == 2) live.RemainMinutes[c] = word;
        if (!state_.params.ProgramMode[c]) continue;
        if (const auto text = ProgramDisplayText(c)) fields_.SetText(ChannelField("SV", c), *text);
    }
    poll.iAltIndex = poll.iAltIndex >= 2 ? 0 : poll.iAltIndex + 1;
    poll.bAltPass = false;
}

std::optional<QString> StatusDecoder::ProgramDisplayText(int c) const {
    const LiveState& live = state_.live;
    const QString pattern = QString::number(live.RunPattern[c]);
    const QString step = QString::number(live.RunStep[c]);
    switch (live.ProgDisplayChoice[c]) {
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
            return FormatRegValue(static_cast<uint16_t>(live.RunSV[c]), 1);
        case 2: {
            const int hours = live.RemainMinutes[c] / 60;
            const int minutes = (live.RemainSeconds[c] % 3600) / 60;
            const int seconds = live.RemainSeconds[c] % 60;
            return QString::number(hours) + QLatin1Char(':') + TwoDigits(minutes) + QLatin1Char(':') +
                   TwoDigits(seconds);
        }
        default:
            return std::nullopt;  // the window's list offers no other choice
    }
}

void StatusDecoder::DecodeAccessLevel() {
    PollState& poll = state_.poll;
    const int level = Word(0);
    if (level != poll.iAccessLevel) {
        poll.bScanParams = true;
        poll.iAccessLevel = level;
        accessView_.ApplyAccessView(level);
    }
    // Locked: nothing but the live block is worth reading until a password is being checked.
    if (level == kAccessLevelLocked && !poll.bScanPassword) poll.iScanStep = steps::kProgLast;
}

void StatusDecoder::HideChannel(int c) {
    for (const auto& field : kChannelFields)
        fields_.SetVisible(ChannelField(field.prefix, c, field.suffix), false);
    if (c == 4) fields_.SetVisible(QStringLiteral("ALM2DLY4"), false);
    for (const auto& field : kChannelInputFields)
        fields_.SetVisible(ChannelField(field.prefix, c, field.suffix), false);
}

void StatusDecoder::RestoreFullLayout() {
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

}  // namespace krv
