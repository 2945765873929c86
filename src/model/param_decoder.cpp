#include "model/param_decoder.h"

#include <utility>

#include "model/channel_views.h"
#include "model/mode_panels.h"
#include "model/register_map.h"

namespace krv {

namespace {

constexpr int kFirstParamStep = 12;
constexpr int kLastParamStep = 47;
constexpr int kRunStateStopped = 5;  // read only: a stopped program, shown like stop (0)

// Steps whose words only become text: one field per channel (two where the window shows the same
// parameter twice).
struct TextStep {
    int step;
    const char* field;
    const char* alsoField;
    int decimals;
};
constexpr TextStep kTextSteps[] = {
    {17, "RangeHi", nullptr, 1},
    {18, "RangeLo", nullptr, 1},
    {19, "InputOfs", nullptr, 1},
    {20, "PB", nullptr, 1},
    {21, "TI", nullptr, 0},
    {22, "TD", nullptr, 0},
    {23, "IOFS", nullptr, 1},
    {24, "PDOFS", nullptr, 1},
    {25, "CycTime1", nullptr, 0},
    {26, "CycTime2", nullptr, 0},
    {27, "CtlMax", nullptr, 1},
    {28, "CtlMin", nullptr, 1},
    {29, "DEAD", "ON_OFF_DEAD", 1},
    {30, "COEFF", nullptr, 2},
    {31, "Hyst1", nullptr, 1},
    {32, "Hyst2", nullptr, 1},
    {39, "Out1", nullptr, 1},
    {40, "Out2", nullptr, 1},
    {42, "InputSV", "LevelInputSV", 1},
    {43, "TuneH", nullptr, 0},
    {44, "TuneL", nullptr, 0},
    {45, "Prop", nullptr, 0},
    {46, "EvtSet", nullptr, 0},
};

const TextStep* FindTextStep(int step) {
    for (const auto& row : kTextSteps)
        if (row.step == step) return &row;
    return nullptr;
}

// The second alarm of channels 1..4 lives in the alarm slots of channels 5..8 when group B is absent.
constexpr int kSecondAlarmChannels = 4;
constexpr int kSecondAlarmSlotOffset = 4;
constexpr int kCurrentTransformerChannels = 4;

}  // namespace

ParamDecoder::ParamDecoder(AppState& state, WindowFields& mainWindow, WindowFields* progEditor,
                           std::function<void()> drawCurve)
    : state_(state), fields_(mainWindow), progEditor_(progEditor), drawCurve_(std::move(drawCurve)) {}

uint16_t ParamDecoder::Word(int index) const {
    return state_.poll.RegValues[static_cast<size_t>(index)];
}

void ParamDecoder::DecodeParameters() {
    const int step = state_.poll.iScanStep;
    if (step < kFirstParamStep || step > kLastParamStep) return;
    switch (step) {
        case 12:
            DecodeRunStates();
            break;
        case 13:
        case 14:
        case 15:
            DecodeModes(step - 13 + kModeControlMethod);
            break;
        case 16:
            for (int c = 1; c <= state_.poll.iChannelCount; ++c)
                fields_.SelectEntry(ChannelField("Input", c), Word(c - 1));
            break;
        case 33:
            DecodeStartPatterns();
            break;
        case 34:
            DecodeStartSteps();
            break;
        case 35:
            DecodeAlarmModes();
            break;
        case 36:
            DecodeAlarmLimits("ALM1Hi", "CTHi", "ALM2Hi");
            break;
        case 37:
            DecodeAlarmLimits("ALM1Lo", "CTLo", "ALM2Lo");
            break;
        case 38:
            DecodeAlarmDelays();
            break;
        case 41:
            DecodeAutoTuning();
            break;
        case kLastParamStep:
            DecodeChannelSwitches();
            break;
        default:
            FillTexts(step);
            break;
    }
    ShowGroupB(!state_.live.bNoGroupB);
}

void ParamDecoder::FillTexts(int step) {
    const TextStep* row = FindTextStep(step);
    if (!row) return;
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const QString text = FormatRegValue(Word(c - 1), row->decimals);
        fields_.SetText(ChannelField(row->field, c), text);
        if (row->alsoField) fields_.SetText(ChannelField(row->alsoField, c), text);
    }
}

void ParamDecoder::DecodeRunStates() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const int word = Word(c - 1);
        state_.params.RunState[c] = word;
        const int shown = word == kRunStateStopped ? 0 : word;
        UpdateModePanels(kModeRunState, c, shown + 1);
    }
}

void ParamDecoder::DecodeModes(int g) {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c)
        UpdateModePanels(g, c, Word(c - 1) + 1);
}

bool ParamDecoder::IsEditorChannel(int c) const {
    return progEditor_ && c == state_.patterns.iProgChannel + 1;
}

void ParamDecoder::DecodeStartPatterns() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SetText(ChannelField("StartPatt", c), FormatRegValue(Word(c - 1), 0));
        if (IsEditorChannel(c)) progEditor_->SelectEntry(QStringLiteral("ProgStart"), Word(c - 1));
    }
}

void ParamDecoder::DecodeStartSteps() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SetText(ChannelField("StartStep", c), FormatRegValue(Word(c - 1), 0));
        if (!IsEditorChannel(c)) continue;
        progEditor_->SelectEntry(QStringLiteral("ProgStartStep"), Word(c - 1));
        for (const char* name : {"ProgStart", "StartPLB", "ProgStartStep", "StartStepLb"})
            progEditor_->SetVisible(QString::fromLatin1(name), true);
        if (drawCurve_) drawCurve_();
    }
}

void ParamDecoder::CheckCurrentTransformers() {
    for (int k = 1; k <= kCurrentTransformerChannels; ++k) {
        // A three-channel controller has no fourth channel to measure a heater current on.
        const bool ct = Word(k - 1) == reg::kAlarmModeCT && !(k == 4 && state_.poll.iChannelCount == 3);
        state_.params.CTAlarm[static_cast<size_t>(k)] = ct;
        fields_.SetVisible(ChannelField("CTPL", k), ct);
    }
}

void ParamDecoder::DecodeAlarmModes() {
    CheckCurrentTransformers();
    const bool secondAlarm = state_.live.bNoGroupB;
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SelectEntry(ChannelField("ALM1Mode", c), Word(c - 1));
        if (secondAlarm && c <= kSecondAlarmChannels)
            fields_.SelectEntry(ChannelField("ALM2Mode", c), Word(c - 1 + kSecondAlarmSlotOffset));
    }
}

void ParamDecoder::DecodeAlarmLimits(const char* alarm1Prefix, const char* ctSuffix,
                                     const char* alarm2Prefix) {
    for (int k = 1; k <= kCurrentTransformerChannels; ++k)
        if (state_.params.CTAlarm[static_cast<size_t>(k)])
            fields_.SetText(ChannelField("ALM", k, ctSuffix), FormatRegValue(Word(k - 1), 1));
    const bool secondAlarm = state_.live.bNoGroupB;
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SetText(ChannelField(alarm1Prefix, c), FormatRegValue(Word(c - 1), 1));
        if (secondAlarm && c <= kSecondAlarmChannels)
            fields_.SetText(ChannelField(alarm2Prefix, c),
                            FormatRegValue(Word(c - 1 + kSecondAlarmSlotOffset), 1));
    }
}

void ParamDecoder::DecodeAlarmDelays() {
    const bool secondAlarm = state_.live.bNoGroupB;
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SetText(ChannelField("ALM1DLY", c), FormatRegValue(Word(c - 1), 0));
        if (secondAlarm && c <= kSecondAlarmChannels)
            fields_.SetText(ChannelField("ALM2DLY", c),
                            FormatRegValue(Word(c - 1 + kSecondAlarmSlotOffset), 0));
    }
}

void ParamDecoder::DecodeAutoTuning() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const int word = Word(c - 1);
        state_.params.ATRunning[c] = word;
        const Colour background = word == 0 ? colour::kGray : colour::kGreen;
        const Colour text = word == 0 ? colour::kSilver : colour::kWhite;
        for (const char* prefix : {"AT", "LevelAT"}) {
            fields_.SetBackground(ChannelField(prefix, c), background);
            fields_.SetTextColour(ChannelField(prefix, c), text);
        }
    }
}

void ParamDecoder::DecodeChannelSwitches() {
    const int mask = Word(0);
    state_.params.iChannelOffMask = mask;
    // One register covers all eight switches, whatever the controller's channel count.
    for (int c = 1; c <= kMaxChannels; ++c) {
        const bool off = (mask & (1 << (c - 1))) != 0;
        fields_.SetBackground(ChannelField("Ch", c, "EnPL"), off ? colour::kGray : colour::kGreen);
        fields_.SetTextColour(ChannelField("Ch", c, "EnPL"), off ? colour::kSilver : colour::kWhite);
    }
    state_.poll.bScanParams = false;
}

void ParamDecoder::UpdateModePanels(int g, int c, int v) {
    if (g < 1 || g > 4 || c < 1 || c > kMaxChannels) return;
    const ParamState& params = state_.params;
    const int n = ModePanelCount(g);
    for (int i = 1; i <= n; ++i) {
        if (i == v) continue;
        const QString name = ModePanelName(params, g, c, i);
        fields_.SetBevel(name, Bevel::Lowered);
        fields_.SetBackground(name, colour::kMediumGray);
        fields_.SetTextColour(name, colour::kSilver);
    }
    // A control-method word the view has no row for keeps the sub-panels the channel had.
    if (g == kModeControlMethod) ApplyControlMethodView(fields_, state_.params, c, v);
    if (g == kModeOutput2) {
        for (const char* prefix : {"ALM1Mode", "ALM1Hi", "ALM1Lo"})
            fields_.SetVisible(ChannelField(prefix, c), true);
        if (!state_.live.bNoGroupB) ApplyOutput2BarView(fields_, c, v);
    }
    if (v >= 1 && v <= n) {
        const QString name = ModePanelName(params, g, c, v);
        fields_.SetBevel(name, Bevel::Raised);
        fields_.SetBackground(name, ModePanelLitColour(g, v));
        fields_.SetTextColour(name, colour::kWhite);
    }
    state_.params.ModeState[static_cast<size_t>(g)][c] = v;
    fields_.SetText(QStringLiteral("ErrMessage"), QStringLiteral("Value = ") + QString::number(v));
}

void ParamDecoder::ShowGroupB(bool shown) {
    ApplyGroupBView(fields_, shown);
}

}  // namespace krv
