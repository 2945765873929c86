/*
 * Holds the poll cycle as a constant table, one row per request, and picks the row that applies to
 * a step in a given pass. A step may have several rows that differ by pass, variant or access
 * level, and these must stand next to each other. The order is checked at compile time, and
 * FirstRows builds an index from it. PollBlockAt jumps to a step's first row and tries its
 * neighbours with Matches, while RowOf and StepOf search by block id without regard to the pass.
 */
#include "model/poll_blocks.h"

#include <array>

#include "model/register_map.h"

namespace krv {

namespace {

using D = BlockDecoder;
using P = PassKind;
using L = LevelCondition;
// Stands in the count column for blocks whose length follows the controller's channel count; a
// plain number there is a fixed length.
constexpr int N = kOnePerChannel;

// The defaults describe a row that applies in every pass: variant -1 and L::Any switch off those
// two tests in Matches.
constexpr PollBlock Row(BlockId id, int step, uint16_t reg, int count, D decoder, P pass = P::Every,
                        int variant = -1, L level = L::Any, int index = 0) {
    return {id, step, reg, count, decoder, pass, variant, level, index};
}
constexpr PollBlock Calib(int step, uint16_t reg) {
    // All calibration rows share one id, so the index tells them apart: step 48 has index 0 and
    // step 60 has index 12.
    return Row(BlockId::Calibration, step, reg, 1, D::Calibration, P::Every, -1, L::Any, step - 48);
}
constexpr PollBlock ProgSV(int pattern) {
    // Each pattern takes one step and eight registers: pattern 3 is step 67 and starts at
    // kProgSVRead + 24.
    return Row(BlockId::ProgSetValues, 64 + pattern, static_cast<uint16_t>(reg::kProgSVRead + 8 * pattern), 8,
               D::Program, P::Every, -1, L::Any, pattern);
}
constexpr PollBlock ProgTime(int pattern) {
    // The times follow the set values in the step order, so pattern 0 is step 72 and pattern 7 is
    // step 79, at kProgTimeRead + 56.
    return Row(BlockId::ProgTimes, 72 + pattern, static_cast<uint16_t>(reg::kProgTimeRead + 8 * pattern), 8,
               D::Program, P::Every, -1, L::Any, pattern);
}

// clang-format off
constexpr PollBlock kBlocks[] = {
    Row(BlockId::MeasuredValues,      0, reg::kMeasuredValue,    N, D::Live),
    Row(BlockId::SetValues,           1, reg::kSetValue,         N, D::Live, P::Main),
    Row(BlockId::RunPatterns,         1, reg::kRunPattern,       N, D::Live, P::Alternate, 0),
    Row(BlockId::ProgramSetValues,    1, reg::kSetValue,         N, D::Live, P::Alternate, 1),
    Row(BlockId::RemainSeconds,       1, reg::kRemainSeconds,    N, D::Live, P::Alternate, 2),
    Row(BlockId::Output1Levels,       2, reg::kOutput1Level,     N, D::Live),
    Row(BlockId::Output2Levels,       3, reg::kOutput2Level,     N, D::Live),
    Row(BlockId::LampStatus,          4, reg::kLampStatus,       N, D::Live, P::Main),
    Row(BlockId::HeaterCurrents,      4, reg::kHeaterCurrent,    4, D::Live, P::Alternate),
    Row(BlockId::ChangeIndicator,     5, reg::kChangeIndicator,  1, D::Live, P::Main),
    Row(BlockId::RunSteps,            5, reg::kRunStep,          N, D::Live, P::Alternate, 0),
    Row(BlockId::TemperatureUnit,     5, reg::kTempUnit,         1, D::Live, P::Alternate, 1, L::Zero),
    Row(BlockId::SetValuesAgain,      5, reg::kSetValue,         N, D::Live, P::Alternate, 1, L::NotZero),
    Row(BlockId::RemainMinutes,       5, reg::kRemainMinutes,    N, D::Live, P::Alternate, 2),
    Row(BlockId::AccessLevel,         6, reg::kAccessLevel,      1, D::Live),

    Row(BlockId::PasswordLevelSelect, 7, reg::kPasswordLevelSelect, 1, D::Password),
    Row(BlockId::PasswordCode,        8, reg::kPasswordCode,     1, D::Password),
    Row(BlockId::UnlockLevel,         9, reg::kUnlockLevel,      1, D::Password),
    Row(BlockId::UnlockPassword,     10, reg::kUnlockPassword,   1, D::Password),
    Row(BlockId::LevelCodes,         11, reg::kLevelCodes,       8, D::Password),

    Row(BlockId::RunStates,          12, reg::kRunStateRead,     N, D::Parameters),
    Row(BlockId::ControlMethods,     13, reg::kCtrlMethodRead,   N, D::Parameters),
    Row(BlockId::Output1Modes,       14, reg::kOut1ModeRead,     8, D::Parameters),
    Row(BlockId::Output2Modes,       15, reg::kOut2ModeRead,     8, D::Parameters),
    Row(BlockId::InputTypes,         16, reg::kInputTypeRead,    N, D::Parameters),
    Row(BlockId::RangeHigh,          17, reg::kRangeHiRead,      N, D::Parameters),
    Row(BlockId::RangeLow,           18, reg::kRangeLoRead,      N, D::Parameters),
    Row(BlockId::InputOffsets,       19, reg::kInputOfsRead,     N, D::Parameters),
    Row(BlockId::ProportionalBands,  20, reg::kPBRead,           N, D::Parameters),
    Row(BlockId::IntegralTimes,      21, reg::kTIRead,           N, D::Parameters),
    Row(BlockId::DerivativeTimes,    22, reg::kTDRead,           N, D::Parameters),
    Row(BlockId::IntegralOffsets,    23, reg::kIOFSRead,         N, D::Parameters),
    Row(BlockId::PdOffsets,          24, reg::kPDOFSRead,        N, D::Parameters),
    Row(BlockId::CycleTimes1,        25, reg::kCycTime1Read,     N, D::Parameters),
    Row(BlockId::CycleTimes2,        26, reg::kCycTime2Read,     N, D::Parameters),
    Row(BlockId::OutputLimitsHigh,   27, reg::kCtlMax,           N, D::Parameters),
    Row(BlockId::OutputLimitsLow,    28, reg::kCtlMin,           N, D::Parameters),
    Row(BlockId::DeadBands,          29, reg::kDeadRead,         N, D::Parameters),
    Row(BlockId::CoolingCoefficients,30, reg::kCoeffRead,        N, D::Parameters),
    Row(BlockId::Hysteresis1,        31, reg::kHyst1Read,        N, D::Parameters),
    Row(BlockId::Hysteresis2,        32, reg::kHyst2Read,        N, D::Parameters),
    Row(BlockId::StartPatterns,      33, reg::kStartPattern,     N, D::Parameters),
    Row(BlockId::StartSteps,         34, reg::kStartStep,        N, D::Parameters),
    Row(BlockId::AlarmModes,         35, reg::kAlarmModeRead,    8, D::Parameters),
    Row(BlockId::AlarmHighLimits,    36, reg::kAlarmHiRead,      8, D::Parameters),
    Row(BlockId::AlarmLowLimits,     37, reg::kAlarmLoRead,      8, D::Parameters),
    Row(BlockId::AlarmDelays,        38, reg::kAlarmDelayRead,   8, D::Parameters),
    Row(BlockId::ManualOutputs1,     39, reg::kOutput1Level,     8, D::Parameters),
    Row(BlockId::ManualOutputs2,     40, reg::kOutput2Level,     8, D::Parameters),
    Row(BlockId::AutoTuning,         41, reg::kAutoTuneRead,     8, D::Parameters),
    Row(BlockId::SetValueEdits,      42, reg::kSetValue,         N, D::Parameters),
    Row(BlockId::AnalogTuneHigh,     43, reg::kTuneHRead,        8, D::Parameters),
    Row(BlockId::AnalogTuneLow,      44, reg::kTuneLRead,        8, D::Parameters),
    Row(BlockId::ProportionalFactors,45, reg::kPropRead,         8, D::Parameters),
    Row(BlockId::EventSettings,      46, reg::kEventSet,         N, D::Parameters),
    Row(BlockId::ChannelSwitches,    47, reg::kChannelOffRead,   1, D::Parameters),

    Calib(48, reg::kTcaOffset),  Calib(49, reg::kTcaGain),   Calib(50, reg::kTcbOffset),
    Calib(51, reg::kTcbGain),    Calib(52, reg::kTcaCold),   Calib(53, reg::kTcbCold),
    Calib(54, reg::kRtdaOffset), Calib(55, reg::kRtdaGain),  Calib(56, reg::kRtdbOffset),
    Calib(57, reg::kRtdbGain),   Calib(58, reg::kOutInvert), Calib(59, reg::kFunctionOptions),
    Calib(60, reg::kCalibCommand),

    Row(BlockId::ProgMaxSteps,       61, reg::kProgMaxStep,      8, D::Program),
    Row(BlockId::ProgExecCounts,     62, reg::kProgExecCount,    8, D::Program),
    Row(BlockId::ProgLinks,          63, reg::kProgLink,         8, D::Program),
    ProgSV(0), ProgSV(1), ProgSV(2), ProgSV(3), ProgSV(4), ProgSV(5), ProgSV(6), ProgSV(7),
    ProgTime(0), ProgTime(1), ProgTime(2), ProgTime(3), ProgTime(4), ProgTime(5), ProgTime(6), ProgTime(7),

    Row(BlockId::FirmwareVersion,    80, reg::kFirmwareVersion,  1, D::Version),
};
// clang-format on

constexpr D DecoderOfStep(int step) {
    // The tests run upwards, so each needs only the first step of the next range as its limit.
    if (step < steps::kPasswordFirst) return D::Live;
    if (step < steps::kParamFirst) return D::Password;
    if (step < steps::kCalibFirst) return D::Parameters;
    if (step < steps::kProgFirst) return D::Calibration;
    // This bound is the last program step itself, hence <= where the lines above have <.
    if (step <= steps::kProgLast) return D::Program;
    return D::Version;
}

// Rows in step order, every step 0..80 present, each row's decoder that of its step's range.
constexpr bool TableIsOrdered() {
    // The step that the next new row must have; it moves on only when a row with that step
    // appears.
    int expected = 0;
    for (const PollBlock& b : kBlocks) {
        // The second alternative admits further rows of the current step. After the first row of
        // step 1 expected is 2, and the other three rows of step 1 pass as expected - 1; a skipped
        // step or a return to an earlier one fails.
        if (b.step != expected && b.step != expected - 1) return false;
        if (b.step == expected) ++expected;
        if (b.decoder != DecoderOfStep(b.step)) return false;
        // Eight words is the longest reply a row may ask for, which is also what the pattern and
        // level-code decoders read.
        if (b.count < 0 || b.count > 8) return false;
    }
    // Catches steps missing at the end of the table, which the loop alone would not notice.
    return expected == steps::kCount;
}
// A misplaced row stops the build, so the lookups below can rely on the order without checking it
// at run time.
static_assert(TableIsOrdered(), "poll blocks out of order, missing a step, or in another decoder's range");

// Index of the first row of each step.
constexpr std::array<int, steps::kCount> FirstRows() {
    std::array<int, steps::kCount> first{};
    // No step has this number, so the first row of the table counts as the start of a step.
    int last = -1;
    for (int i = 0; i < static_cast<int>(std::size(kBlocks)); ++i) {
        // Only the first row of a run is recorded: step 1 gets index 1, and step 2 gets index 5
        // because step 1 has four rows.
        if (kBlocks[i].step != last) first[static_cast<size_t>(kBlocks[i].step)] = i;
        last = kBlocks[i].step;
    }
    return first;
}
constexpr std::array<int, steps::kCount> kFirstRow = FirstRows();

// A row applies when none of its conditions fails. In step 5 of an alternate pass with variant 1,
// access level 0 leads to TemperatureUnit and any other level to SetValuesAgain.
constexpr bool Matches(const PollBlock& b, const PassKey& pass) {
    if (b.pass == P::Main && pass.alternate) return false;
    if (b.pass == P::Alternate && !pass.alternate) return false;
    // A negative variant in the row matches every variant of the pass.
    if (b.variant >= 0 && b.variant != pass.variant) return false;
    if (b.level == L::Zero && pass.accessLevel != 0) return false;
    if (b.level == L::NotZero && pass.accessLevel == 0) return false;
    return true;
}

}  // namespace

std::span<const PollBlock> PollBlocks() {
    // The table is constant and lives as long as the program, so the span can be kept.
    return kBlocks;
}

const PollBlock& PollBlockAt(int step, const PassKey& pass) {
    // A step outside the table is read as the version step, which keeps the index into kFirstRow
    // within bounds.
    if (step < 0 || step >= steps::kCount) step = steps::kVersion;
    const int first = kFirstRow[static_cast<size_t>(step)];
    // Guarantees a row to return even when no condition matches.
    const PollBlock* fallback = &kBlocks[first];
    // Stops at the first row of the next step, so it sees all alternatives only because the rows
    // of a step are adjacent. The first match wins.
    for (size_t i = static_cast<size_t>(first); i < std::size(kBlocks) && kBlocks[i].step == step; ++i)
        if (Matches(kBlocks[i], pass)) return kBlocks[i];
    // An alternate variant beyond the rotation reads as the last variant would.
    for (size_t i = static_cast<size_t>(first); i < std::size(kBlocks) && kBlocks[i].step == step; ++i)
        if (kBlocks[i].pass == P::Alternate && pass.alternate) fallback = &kBlocks[i];
    // In step 5 of an alternate pass with variant 3 no row matches, and the loop above ends on
    // RemainMinutes, the last alternate row of that step.
    return *fallback;
}

// Returns the first row with the id. The calibration rows share theirs, so asking for Calibration
// gives the row of step 48 and not the other twelve.
const PollBlock& RowOf(BlockId id) {
    for (const PollBlock& b : kBlocks)
        if (b.id == id) return b;
    // An id without a row falls back to the last one, FirmwareVersion, so the reference is valid
    // but callers cannot tell that the id was unknown.
    return kBlocks[std::size(kBlocks) - 1];
}

int StepOf(BlockId id) {
    // Inherits the rules of RowOf: 48 for Calibration, and 80 for an id without a row.
    return RowOf(id).step;
}

}  // namespace krv
