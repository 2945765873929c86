// Which holding registers the controller has, and how its per-channel parameters are written.
// A per-channel parameter has eight registers (channel or alarm slot c at base + c - 1), read in its
// read block and written at its write base: mostly 0x3700 below the read block; output limits, start
// pattern, start step and event setting are written in their own block, the alarm delay is read at
// 0x4890 and written at 0x1990. Write bases cannot be read and read blocks cannot be written.
#pragma once

#include <cstdint>
#include <vector>

namespace krvsim {

enum class Param {
    SetValue,
    RangeHigh,
    RangeLow,
    InputOffset,
    Band,
    IntegralTime,
    DerivativeTime,
    IntegralDefault,
    PdOffset,
    Coefficient,
    DeadBand,
    Hysteresis1,
    Hysteresis2,
    Out1Level,
    Out2Level,
    AlarmHigh,
    AlarmLow,
    TuneHigh,
    TuneLow,
    InputType,
    Out1Mode,
    Out2Mode,
    Method,
    AlarmMode,
    Cycle1,
    Cycle2,
    RunState,
    AutoTune,
    Ratio,
    OutMax,
    OutMin,
    AlarmDelay,
    StartPattern,
    StartStep,
    EventSet,
};

struct ParamRule {
    Param param;
    uint16_t writeBase;
    uint16_t readBase;
    int low;  // accepted words, taken as signed 16-bit
    int high;
    int factory;     // factory value of every channel
    bool alarmSlot;  // the block is indexed by alarm slot, not channel
};

const std::vector<ParamRule>& ParamRules();
// The rule and channel (or slot) 1..8 of a write address or of a read address; nullptr if none.
const ParamRule* RuleForWrite(uint16_t reg, int& channel);
const ParamRule* RuleForRead(uint16_t reg, int& channel);
const ParamRule& RuleOf(Param param);

// Every register a read may cover.
bool IsReadable(uint16_t reg);

}  // namespace krvsim
