// The poll blocks: every register block the poll schedule reads, one row each, with its step, register,
// count, the decoder that owns it and the passes that read it. The schedule builds its requests from
// this table, the decoders are keyed by what a block holds (never by step number), and tests find steps
// by the block they want.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace krv {

// Who turns a block's words into values.
enum class BlockDecoder : uint8_t {
    Live,         // measured and set values, outputs, lamps, program progress, access level
    Password,     // password and unlock registers
    Parameters,   // the parameter block
    Calibration,  // the calibration dialog's values
    Program,      // the pattern set
    Version,      // firmware version
};

// Which passes read a row: passes alternate between main and alternate; the alternate ones rotate
// through three variants.
enum class PassKind : uint8_t { Every, Main, Alternate };
// The access-level condition of a row (only one variant of step 5 depends on it).
enum class LevelCondition : uint8_t { Any, Zero, NotZero };

// What a block holds.
enum class BlockId : uint8_t {
    // Live block (every pass; some steps read another block in alternate passes).
    MeasuredValues,
    SetValues,
    RunPatterns,
    ProgramSetValues,  // set values read in an alternate pass, kept for the program display
    RemainSeconds,
    Output1Levels,
    Output2Levels,
    LampStatus,
    HeaterCurrents,
    ChangeIndicator,
    RunSteps,
    TemperatureUnit,
    SetValuesAgain,  // step 5's set values above access level 0: only the program displays refresh
    RemainMinutes,
    AccessLevel,
    // Password block.
    PasswordLevelSelect,
    PasswordCode,
    UnlockLevel,
    UnlockPassword,
    LevelCodes,
    // Parameter block.
    RunStates,
    ControlMethods,
    Output1Modes,
    Output2Modes,
    InputTypes,
    RangeHigh,
    RangeLow,
    InputOffsets,
    ProportionalBands,
    IntegralTimes,
    DerivativeTimes,
    IntegralOffsets,
    PdOffsets,
    CycleTimes1,
    CycleTimes2,
    OutputLimitsHigh,
    OutputLimitsLow,
    DeadBands,
    CoolingCoefficients,
    Hysteresis1,
    Hysteresis2,
    StartPatterns,
    StartSteps,
    AlarmModes,
    AlarmHighLimits,
    AlarmLowLimits,
    AlarmDelays,
    ManualOutputs1,
    ManualOutputs2,
    AutoTuning,
    SetValueEdits,
    AnalogTuneHigh,
    AnalogTuneLow,
    ProportionalFactors,
    EventSettings,
    ChannelSwitches,
    // Calibration dialog (one register each; index 0..12 in the row).
    Calibration,
    // Pattern set.
    ProgMaxSteps,
    ProgExecCounts,
    ProgLinks,
    ProgSetValues,  // index = pattern
    ProgTimes,      // index = pattern
    // Firmware version.
    FirmwareVersion,
};
constexpr int kBlockIdCount = static_cast<int>(BlockId::FirmwareVersion) + 1;

// A count of kOnePerChannel asks for one register per channel the controller has.
constexpr int kOnePerChannel = 0;

struct PollBlock {
    BlockId id;
    int step;
    uint16_t reg;
    int count;
    BlockDecoder decoder;
    PassKind pass = PassKind::Every;
    int variant = -1;  // alternate-pass variant 0..2, -1 any
    LevelCondition level = LevelCondition::Any;
    int index = 0;  // calibration item, or pattern of a pattern block
};

// The pass a request belongs to, from the poll state.
struct PassKey {
    bool alternate = false;
    int variant = 0;
    int accessLevel = 0;
};

// Every row, in step order.
std::span<const PollBlock> PollBlocks();
// The block that the given step reads in the given pass. Steps outside 0..80 read the version block.
const PollBlock& PollBlockAt(int step, const PassKey& pass);
// Register count of a block's request with n channels present.
inline int RequestCount(const PollBlock& block, int channelCount) {
    return block.count == kOnePerChannel ? channelCount : block.count;
}

// First step whose row holds the given block, and that row.
int StepOf(BlockId id);
const PollBlock& RowOf(BlockId id);

// Step bounds of the blocks, which the schedule's rules and the reply dispatch use; the table's rows are
// checked against them when it is built.
namespace steps {
constexpr int kLiveFirst = 0;
constexpr int kPasswordFirst = 7;
constexpr int kParamFirst = 12;
constexpr int kCalibFirst = 48;
constexpr int kProgFirst = 61;  // also the end of a pass that reads no program
constexpr int kProgLast = 79;   // the last step of a pass
constexpr int kVersion = 80;    // read once, first, after connect
constexpr int kCount = 81;
}  // namespace steps

}  // namespace krv
