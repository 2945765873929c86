/*
 * Greys the main window's fields when their values go stale and tells the operator when the
 * controller falls silent or answers again. The presenter registers as a listener of the model. A
 * freshness change runs Apply and then TellSilence, while a connection change notes when the
 * connection began and runs only Apply, so a disconnect greys fields without a status note. Apply
 * turns each block into field names through the Families table and writes only blocks whose state
 * differs from the one remembered in shown_.
 */
#include "ui/screens/freshness_presenter.h"

#include <QCoreApplication>

#include "ui/screens/channel_views.h"

namespace krv {

namespace {

// One run of field names built as prefix, channel, suffix: CH and Out1 give CH1Out1, CH2Out1 and
// so on. A block may have several rows, as AlarmModes does, because its ALM2Mode fields stop at
// channel 4 while ALM1Mode uses the default count.
struct Family {
    BlockId block;
    std::vector<const char*> prefixes;  // prefix + channel number
    const char* suffix = "";
    int channels = kMaxChannels;
};

// The designed fields that show each block's values.
const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {BlockId::MeasuredValues, {"PV"}},
        {BlockId::SetValues, {"SV"}},
        {BlockId::Output1Levels, {"CH"}, "Out1"},
        {BlockId::Output2Levels, {"CH"}, "Out2"},
        {BlockId::LampStatus, {"LEDPL"}},
        {BlockId::HeaterCurrents, {"ALM"}, "CT", 4},
        {BlockId::RunStates,
         {"RUN", "STOP", "END", "HOLD", "LevelRUN", "LevelSTOP", "LevelEND", "LevelHOLD"}},
        {BlockId::ControlMethods, {"PID", "ONF", "MAN", "PRG"}},
        {BlockId::Output1Modes, {"HEAT", "COOL", "LIN"}},
        {BlockId::Output2Modes, {"HEAT2", "COOL2", "ALM"}},
        {BlockId::InputTypes, {"Input"}},
        {BlockId::RangeHigh, {"RangeHi"}},
        {BlockId::RangeLow, {"RangeLo"}},
        {BlockId::InputOffsets, {"InputOfs"}},
        {BlockId::ProportionalBands, {"PB"}},
        {BlockId::IntegralTimes, {"TI"}},
        {BlockId::DerivativeTimes, {"TD"}},
        {BlockId::IntegralOffsets, {"IOFS"}},
        {BlockId::PdOffsets, {"PDOFS"}},
        {BlockId::CycleTimes1, {"CycTime1"}},
        {BlockId::CycleTimes2, {"CycTime2"}},
        {BlockId::OutputLimitsHigh, {"CtlMax"}},
        {BlockId::OutputLimitsLow, {"CtlMin"}},
        {BlockId::DeadBands, {"DEAD", "ON_OFF_DEAD"}},
        {BlockId::CoolingCoefficients, {"COEFF"}},
        {BlockId::Hysteresis1, {"Hyst1"}},
        {BlockId::Hysteresis2, {"Hyst2"}},
        {BlockId::StartPatterns, {"StartPatt"}},
        {BlockId::StartSteps, {"StartStep"}},
        {BlockId::AlarmModes, {"ALM1Mode"}},
        {BlockId::AlarmModes, {"ALM2Mode"}, "", 4},
        {BlockId::AlarmHighLimits, {"ALM1Hi"}},
        {BlockId::AlarmHighLimits, {"ALM2Hi"}, "", 4},
        {BlockId::AlarmHighLimits, {"ALM"}, "CTHi", 4},
        {BlockId::AlarmLowLimits, {"ALM1Lo"}},
        {BlockId::AlarmLowLimits, {"ALM2Lo"}, "", 4},
        {BlockId::AlarmLowLimits, {"ALM"}, "CTLo", 4},
        {BlockId::AlarmDelays, {"ALM1DLY"}},
        {BlockId::AlarmDelays, {"ALM2DLY"}, "", 4},
        {BlockId::ManualOutputs1, {"Out1"}},
        {BlockId::ManualOutputs2, {"Out2"}},
        {BlockId::AutoTuning, {"AT", "LevelAT"}},
        {BlockId::SetValueEdits, {"InputSV", "LevelInputSV"}},
        {BlockId::AnalogTuneHigh, {"TuneH"}},
        {BlockId::AnalogTuneLow, {"TuneL"}},
        {BlockId::ProportionalFactors, {"Prop"}},
        {BlockId::EventSettings, {"EvtSet"}},
        {BlockId::ChannelSwitches, {"Ch"}, "EnPL"},
    };
    return families;
}

// The unit is read only at access level 0; it stands as long as the controller answers.
const char* const kUnitFields[] = {"DEGC", "DEGF"};

}  // namespace

FreshnessPresenter::FreshnessPresenter(AppState& state, WindowFields& mainWindow, StatusNotes* notes)
    : state_(state), fields_(mainWindow), notes_(notes), shown_(static_cast<size_t>(kBlockIdCount), -1) {
    // The model calls back through this pointer, so the destructor has to take it out again, and
    // the state must outlive the presenter.
    state_.model.AddListener(this);
}

FreshnessPresenter::~FreshnessPresenter() {
    state_.model.RemoveListener(this);
}

// Scans the whole table instead of stopping at the first match, since a block's fields can be
// spread over several rows. A block without a row gives an empty list, except the temperature
// unit, whose two fields carry no channel number.
std::vector<QString> FreshnessPresenter::FieldsOf(BlockId block) {
    std::vector<QString> names;
    for (const Family& f : Families()) {
        if (f.block != block) continue;
        for (int c = 1; c <= f.channels; ++c)
            for (const char* prefix : f.prefixes)
                names.push_back(ChannelField(prefix, c, f.suffix));
    }
    if (block == BlockId::TemperatureUnit)
        for (const char* name : kUnitFields)
            names.push_back(QString::fromLatin1(name));
    return names;
}

void FreshnessPresenter::OnFreshnessChanged(const ControllerModel& model) {
    Apply(model);
    TellSilence(model);
}

void FreshnessPresenter::OnConnectionChanged(const ControllerModel& model) {
    // A silence told stays told across a new connection, so that the first answer takes it back.
    if (model.Connected()) {
        connectedAt_ = QDateTime::currentDateTime();
        connectedMonoMs_ = model.NowMs();
        // Only this flag is reset: a controller still silent on the new connection is then
        // reported again, with a new starting time.
        toldThisConnection_ = false;
    }
    Apply(model);
}

void FreshnessPresenter::Apply(const ControllerModel& model) {
    for (int i = 0; i < kBlockIdCount; ++i) {
        const auto block = static_cast<BlockId>(i);
        const bool stale =
            block == BlockId::TemperatureUnit ? model.IsStale(BlockId::MeasuredValues) : model.IsStale(block);
        int& shown = shown_[static_cast<size_t>(i)];
        // The initial -1 equals neither 0 nor 1, so the first pass writes every block that has
        // fields. Later passes stop here unless the state flipped, before any names are built.
        if (shown == static_cast<int>(stale)) continue;
        const std::vector<QString> names = FieldsOf(block);
        if (names.empty()) continue;
        shown = stale ? 1 : 0;
        for (const QString& name : names)
            fields_.SetStale(name, stale);
    }
}

void FreshnessPresenter::TellSilence(const ControllerModel& model) {
    if (!notes_ || !model.Connected()) return;
    // Stale values alone are not enough: with no request unanswered, nothing is reported.
    const bool silent = model.IsStale(BlockId::MeasuredValues) && model.UnansweredRequests() > 0;
    if (silent && !toldThisConnection_) {
        const Stamp last = model.LastAnswer();
        // Told apart on the steady clock: the wall clock may have been set back since the last
        // connection's answers.
        const bool answeredThisConnection = last.Known() && last.monoMs >= connectedMonoMs_;
        const QDateTime since =
            answeredThisConnection ? QDateTime::fromMSecsSinceEpoch(last.utcMs) : connectedAt_;
        const QString at = since.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        notes_->Tell(
            silenceCause_.isEmpty()
                ? QCoreApplication::translate("Freshness", "控制器自 %1 起没有回应，灰色的数值已过时").arg(at)
                : QCoreApplication::translate("Freshness", "控制器自 %1 起没有回应，灰色的数值已过时；%2")
                      .arg(at, silenceCause_));
        silenceTold_ = true;
        toldThisConnection_ = true;
    } else if (!silent && silenceTold_) {
        notes_->Tell(QCoreApplication::translate("Freshness", "控制器又有回应了"));
        silenceTold_ = false;
        // Cleared so that a second silence on the same connection is told too.
        toldThisConnection_ = false;
    }
}

}  // namespace krv
