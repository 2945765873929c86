/*
 * Turns the parameter block of the current poll step into texts, list selections, colours and lit
 * panels of the main window. DecodeParameters finds the block by iScanStep, has
 * DecodeParameterBlock store its words in the model, and hands it to Paint, which picks a painter
 * by block id or falls back to a table for plain numbers. The painters take their values from the
 * model, so decoding has to come first. The flag bNoGroupB ties them together: it decides whether
 * second alarms are read and which group B view is shown. UpdateModePanels also records its value
 * in ModeState.
 */
#include "ui/screens/parameter_presenter.h"

#include <utility>

#include "model/param_decoder.h"
#include "model/register_map.h"
#include "ui/screens/channel_views.h"
#include "ui/screens/mode_panels.h"

namespace krv {

namespace {

constexpr int kRunStateStopped = 5;  // read only: a stopped program, shown like stop (0)

// Blocks whose words only become text: one field per channel (two where the window shows the same
// parameter twice). The decimals are those the decoder gave the words.
struct TextBlock {
    BlockId id;
    const char* field;
    const char* alsoField;
};
// FindTextBlock returns the first row with a matching id, so an id belongs here once, and only
// when Paint has no case of its own for it; a row for a block with a case would never be reached.
constexpr TextBlock kTextBlocks[] = {
    {BlockId::RangeHigh, "RangeHi", nullptr},
    {BlockId::RangeLow, "RangeLo", nullptr},
    {BlockId::InputOffsets, "InputOfs", nullptr},
    {BlockId::ProportionalBands, "PB", nullptr},
    {BlockId::IntegralTimes, "TI", nullptr},
    {BlockId::DerivativeTimes, "TD", nullptr},
    {BlockId::IntegralOffsets, "IOFS", nullptr},
    {BlockId::PdOffsets, "PDOFS", nullptr},
    {BlockId::CycleTimes1, "CycTime1", nullptr},
    {BlockId::CycleTimes2, "CycTime2", nullptr},
    {BlockId::OutputLimitsHigh, "CtlMax", nullptr},
    {BlockId::OutputLimitsLow, "CtlMin", nullptr},
    {BlockId::DeadBands, "DEAD", "ON_OFF_DEAD"},
    {BlockId::CoolingCoefficients, "COEFF", nullptr},
    {BlockId::Hysteresis1, "Hyst1", nullptr},
    {BlockId::Hysteresis2, "Hyst2", nullptr},
    {BlockId::ManualOutputs1, "Out1", nullptr},
    {BlockId::ManualOutputs2, "Out2", nullptr},
    {BlockId::SetValueEdits, "InputSV", "LevelInputSV"},
    {BlockId::AnalogTuneHigh, "TuneH", nullptr},
    {BlockId::AnalogTuneLow, "TuneL", nullptr},
    {BlockId::ProportionalFactors, "Prop", nullptr},
    {BlockId::EventSettings, "EvtSet", nullptr},
};

// Null means that the block has no text row. A pointer returned otherwise refers to the constant
// table and stays valid for the whole run.
const TextBlock* FindTextBlock(BlockId id) {
    for (const auto& row : kTextBlocks)
        if (row.id == id) return &row;
    return nullptr;
}

// The second alarm of channels 1..4 lives in the alarm slots of channels 5..8 when group B is absent.
constexpr int kSecondAlarmChannels = 4;
// Added to the channel number: the second alarm of channel 2 is read from slot 6.
constexpr int kSecondAlarmSlotOffset = 4;
constexpr int kCurrentTransformerChannels = 4;

}  // namespace

// State and windows are held by reference or pointer and must outlive this object. An empty
// drawCurve is allowed, since PaintStartSteps tests it before the call.
ParamDecoder::ParamDecoder(AppState& state, WindowFields& mainWindow, WindowFields* progEditor,
                           std::function<void()> drawCurve)
    : state_(state), fields_(mainWindow), progEditor_(progEditor), drawCurve_(std::move(drawCurve)) {}

// Slots are counted like channels, from 1; the painters pass the channel number itself, or that
// number plus 4 for a second alarm.
uint16_t ParamDecoder::Word(BlockId id, int slot) const {
    return ParameterWord(state_.model, id, slot);
}

void ParamDecoder::DecodeParameters() {
    const PollBlock& block = PollBlockAt(state_.poll.iScanStep, {});
    // A step whose block belongs to another decoder changes neither the model nor the window.
    if (block.decoder != BlockDecoder::Parameters) return;
    DecodeParameterBlock(block, state_);
    Paint(block);
}

// The block only selects the painter by its id; the values come from the model, which must already
// hold this block's words.
void ParamDecoder::Paint(const PollBlock& block) {
    switch (block.id) {
        case BlockId::RunStates:
            PaintRunStates();
            break;
        case BlockId::ControlMethods:
            PaintModes(block.id, kModeControlMethod);
            break;
        case BlockId::Output1Modes:
            PaintModes(block.id, kModeOutput1);
            break;
        case BlockId::Output2Modes:
            PaintModes(block.id, kModeOutput2);
            break;
        case BlockId::InputTypes:
            for (int c = 1; c <= state_.poll.iChannelCount; ++c)
                fields_.SelectEntry(ChannelField("Input", c), Word(block.id, c));
            break;
        case BlockId::StartPatterns:
            PaintStartPatterns();
            break;
        case BlockId::StartSteps:
            PaintStartSteps();
            break;
        case BlockId::AlarmModes:
            PaintAlarmModes();
            break;
        case BlockId::AlarmHighLimits:
            PaintAlarmLimits(block.id, "ALM1Hi", "CTHi", "ALM2Hi");
            break;
        case BlockId::AlarmLowLimits:
            PaintAlarmLimits(block.id, "ALM1Lo", "CTLo", "ALM2Lo");
            break;
        case BlockId::AlarmDelays:
            PaintAlarmDelays();
            break;
        case BlockId::AutoTuning:
            PaintAutoTuning();
            break;
        case BlockId::ChannelSwitches:
            PaintChannelSwitches();
            break;
        default:
            // A block with neither a case above nor a row in the table paints nothing of its own.
            if (const TextBlock* row = FindTextBlock(block.id))
                FillTexts(block.id, row->field, row->alsoField);
            break;
    }
    // Done after each block, even one that painted nothing, so a change of bNoGroupB reaches the
    // window with the next parameter block.
    ShowGroupB(!state_.live.bNoGroupB);
}

void ParamDecoder::FillTexts(BlockId id, const char* field, const char* alsoField) {
    const int decimals = ParameterDecimals(id);
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const QString text = FormatRegValue(Word(id, c), decimals);
        fields_.SetText(ChannelField(field, c), text);
        if (alsoField) fields_.SetText(ChannelField(alsoField, c), text);
    }
}

void ParamDecoder::PaintRunStates() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const int word = Word(BlockId::RunStates, c);
        // Words count from 0 and panels from 1. Word 5 becomes 0 and lights panel 1; without this
        // step it would be passed on as panel 6.
        const int shown = word == kRunStateStopped ? 0 : word;
        UpdateModePanels(kModeRunState, c, shown + 1);
    }
}

// Word 2 lights panel 3. A word beyond the group's panels is passed on unchecked, and
// UpdateModePanels then leaves the group dark.
void ParamDecoder::PaintModes(BlockId id, int g) {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c)
        UpdateModePanels(g, c, Word(id, c) + 1);
}

// iProgChannel counts from 0, so 2 stands for channel 3. The result is false without an editor,
// which lets the callers use progEditor_ without a null test of their own.
bool ParamDecoder::IsEditorChannel(int c) const {
    return progEditor_ && c == state_.patterns.iProgChannel + 1;
}

void ParamDecoder::PaintStartPatterns() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const uint16_t word = Word(BlockId::StartPatterns, c);
        fields_.SetText(ChannelField("StartPatt", c), FormatRegValue(word, 0));
        if (IsEditorChannel(c)) progEditor_->SelectEntry(QStringLiteral("ProgStart"), word);
    }
}

void ParamDecoder::PaintStartSteps() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const uint16_t word = Word(BlockId::StartSteps, c);
        fields_.SetText(ChannelField("StartStep", c), FormatRegValue(word, 0));
        if (!IsEditorChannel(c)) continue;
        // The editor's channel may have changed since the start patterns were painted: both lists
        // from this pass's words of the channel shown.
        progEditor_->SelectEntry(QStringLiteral("ProgStart"), Word(BlockId::StartPatterns, c));
        progEditor_->SelectEntry(QStringLiteral("ProgStartStep"), word);
        for (const char* name : {"ProgStart", "StartPLB", "ProgStartStep", "StartStepLb"})
            progEditor_->SetVisible(QString::fromLatin1(name), true);
        // At most one channel gets this far, so the curve is drawn no more than once per pass,
        // after both lists have their new selection.
        if (drawCurve_) drawCurve_();
    }
}

// The CTPL panels follow the CTAlarm flags for all four transformer channels, whatever the channel
// count. The mode lists stop at the channel count, and second alarms also at channel 4.
void ParamDecoder::PaintAlarmModes() {
    for (int k = 1; k <= kCurrentTransformerChannels; ++k)
        fields_.SetVisible(ChannelField("CTPL", k), state_.params.CTAlarm[static_cast<size_t>(k)]);
    const bool secondAlarm = state_.live.bNoGroupB;
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SelectEntry(ChannelField("ALM1Mode", c), Word(BlockId::AlarmModes, c));
        if (secondAlarm && c <= kSecondAlarmChannels)
            fields_.SelectEntry(ChannelField("ALM2Mode", c),
                                Word(BlockId::AlarmModes, c + kSecondAlarmSlotOffset));
    }
}

void ParamDecoder::PaintAlarmLimits(BlockId id, const char* alarm1Prefix, const char* ctSuffix,
                                    const char* alarm2Prefix) {
    // Where CTAlarm is set, the CT field shows the word of the channel's own slot, the same word
    // the first alarm's field gets below.
    for (int k = 1; k <= kCurrentTransformerChannels; ++k)
        if (state_.params.CTAlarm[static_cast<size_t>(k)])
            fields_.SetText(ChannelField("ALM", k, ctSuffix), FormatRegValue(Word(id, k), 1));
    const bool secondAlarm = state_.live.bNoGroupB;
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SetText(ChannelField(alarm1Prefix, c), FormatRegValue(Word(id, c), 1));
        // With group B absent, channel 3 takes its first limit from slot 3 and its second from
        // slot 7. With group B present, slots 5 to 8 are the first alarms of those channels and
        // must not land in these fields.
        if (secondAlarm && c <= kSecondAlarmChannels)
            fields_.SetText(ChannelField(alarm2Prefix, c),
                            FormatRegValue(Word(id, c + kSecondAlarmSlotOffset), 1));
    }
}

void ParamDecoder::PaintAlarmDelays() {
    const bool secondAlarm = state_.live.bNoGroupB;
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SetText(ChannelField("ALM1DLY", c), FormatRegValue(Word(BlockId::AlarmDelays, c), 0));
        if (secondAlarm && c <= kSecondAlarmChannels)
            fields_.SetText(ChannelField("ALM2DLY", c),
                            FormatRegValue(Word(BlockId::AlarmDelays, c + kSecondAlarmSlotOffset), 0));
    }
}

void ParamDecoder::PaintAutoTuning() {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        const int word = Word(BlockId::AutoTuning, c);
        // Any word other than 0 counts as tuning. The AT and LevelAT controls of a channel get the
        // same colours.
        const Colour background = word == 0 ? colour::kGray : colour::kGreen;
        const Colour text = word == 0 ? colour::kSilver : colour::kWhite;
        for (const char* prefix : {"AT", "LevelAT"}) {
            fields_.SetBackground(ChannelField(prefix, c), background);
            fields_.SetTextColour(ChannelField(prefix, c), text);
        }
    }
}

void ParamDecoder::PaintChannelSwitches() {
    // One register covers all eight switches, whatever the controller's channel count.
    for (int c = 1; c <= kMaxChannels; ++c) {
        // The model holds the off state, so true gives the grey look and false the green one.
        const bool off = state_.model.Channel(c).switchedOff.value;
        fields_.SetBackground(ChannelField("Ch", c, "EnPL"), off ? colour::kGray : colour::kGreen);
        fields_.SetTextColour(ChannelField("Ch", c, "EnPL"), off ? colour::kSilver : colour::kWhite);
    }
}

void ParamDecoder::UpdateModePanels(int g, int c, int v) {
    // A group or channel out of range ends the call before anything is painted or recorded, which
    // also keeps the ModeState index below in range. The value v is deliberately not tested here.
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
    // The first alarm's controls are made visible before ApplyOutput2BarView runs, so anything
    // that view does to them stands. The view is applied only when group B is present.
    if (g == kModeOutput2) {
        for (const char* prefix : {"ALM1Mode", "ALM1Hi", "ALM1Lo"})
            fields_.SetVisible(ChannelField(prefix, c), true);
        if (!state_.live.bNoGroupB) ApplyOutput2BarView(fields_, c, v);
    }
    // With v outside 1 to n the loop above has darkened all panels of the group and none is lit.
    if (v >= 1 && v <= n) {
        const QString name = ModePanelName(params, g, c, v);
        fields_.SetBevel(name, Bevel::Raised);
        fields_.SetBackground(name, ModePanelLitColour(g, v));
        fields_.SetTextColour(name, colour::kWhite);
    }
    // Recorded even when no panel was lit, so a reader of ModeState can meet a value beyond the
    // group's panels. It is the panel number, one more than the register word in the painters'
    // calls.
    state_.params.ModeState[static_cast<size_t>(g)][c] = v;
    // Each call overwrites this text; after a pass over the channels it shows the value of the
    // last one.
    fields_.SetText(QStringLiteral("ErrMessage"), QStringLiteral("Value = ") + QString::number(v));
}

void ParamDecoder::ShowGroupB(bool shown) {
    ApplyGroupBView(fields_, shown);
}

}  // namespace krv
