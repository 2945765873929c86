/*
 * Holds the table of per-channel parameters and the list of readable ranges, and answers address
 * questions from them by linear search. RuleForWrite and RuleForRead share Find, which differs
 * only in the base it compares; RuleOf searches by parameter instead. IsReadable uses its own
 * range list, not the rules, so a new parameter with a new read block needs an entry in both
 * tables.
 */
#include "register_layout.h"

#include <array>
#include <utility>

#include "model/register_map.h"

namespace krvsim {

namespace r = krv::reg;

namespace {
// With kAnyLow this spans every signed 16-bit word, so such a rule refuses nothing by range alone.
constexpr int kAny = 32767;
constexpr int kAnyLow = -32768;

// Each row gives parameter, write base, read base, lowest and highest word, factory value and
// alarm-slot flag. Limits are signed: the input offset's -1999 arrives as word 0xF831. Blocks of
// the same direction must not overlap, since the first matching row wins. SetValue must stay first
// as long as RuleOf falls back on it. The lookups hand out pointers and references into this
// vector; it is const, so they stay valid until the program's static objects are destroyed.
const std::vector<ParamRule> kRules = {
    // Set value and range limits are checked against each other as well.
    {Param::SetValue, r::kSetValueWrite, r::kSetValue, kAnyLow, kAny, 1000, false},
    {Param::RangeHigh, r::kRangeHiWrite, r::kRangeHiRead, kAnyLow, kAny, 13700, false},
    {Param::RangeLow, r::kRangeLoWrite, r::kRangeLoRead, kAnyLow, kAny, -2000, false},
    {Param::InputOffset, r::kInputOfsWrite, r::kInputOfsRead, -1999, 1999, 0, false},
    {Param::Band, r::kPBWrite, r::kPBRead, 1, 9999, 300, false},
    {Param::IntegralTime, r::kTIWrite, r::kTIRead, 0, 3600, 240, false},
    {Param::DerivativeTime, r::kTDWrite, r::kTDRead, 0, 3600, 60, false},
    {Param::IntegralDefault, r::kIOFSWrite, r::kIOFSRead, 0, 1000, 0, false},
    {Param::PdOffset, r::kPDOFSWrite, r::kPDOFSRead, -1000, 1000, 0, false},
    {Param::Coefficient, r::kCoeffWrite, r::kCoeffRead, 1, 9999, 100, false},
    {Param::DeadBand, r::kDeadWrite, r::kDeadRead, -999, 999, 0, false},
    {Param::Hysteresis1, r::kHyst1Write, r::kHyst1Read, 0, 9999, 10, false},
    {Param::Hysteresis2, r::kHyst2Write, r::kHyst2Read, 0, 9999, 10, false},
    {Param::Out1Level, r::kOut1LevelWrite, r::kOutput1Level, 0, 1000, 0, false},
    {Param::Out2Level, r::kOut2LevelWrite, r::kOutput2Level, 0, 1000, 0, false},
    {Param::AlarmHigh, r::kAlarmHiWrite, r::kAlarmHiRead, kAnyLow, kAny, 100, true},
    {Param::AlarmLow, r::kAlarmLoWrite, r::kAlarmLoRead, kAnyLow, kAny, 100, true},
    {Param::TuneHigh, r::kTuneHWrite, r::kTuneHRead, kAnyLow, kAny, 0, false},
    {Param::TuneLow, r::kTuneLWrite, r::kTuneLRead, kAnyLow, kAny, 0, false},
    {Param::InputType, r::kInputTypeWrite, r::kInputTypeRead, 0, 14, 0, false},
    {Param::Out1Mode, r::kOut1ModeWrite, r::kOut1ModeRead, 0, 3, 0, false},
    {Param::Out2Mode, r::kOut2ModeWrite, r::kOut2ModeRead, 0, 3, 2, false},
    {Param::Method, r::kCtrlMethodWrite, r::kCtrlMethodRead, 0, 3, 0, false},
    // Mode 13 (heater current) only in the slots of channels 1..4; checked by the controller.
    {Param::AlarmMode, r::kAlarmModeWrite, r::kAlarmModeRead, 0, 13, 0, true},
    {Param::Cycle1, r::kCycTime1Write, r::kCycTime1Read, 1, 100, 20, false},
    {Param::Cycle2, r::kCycTime2Write, r::kCycTime2Read, 1, 100, 20, false},
    {Param::RunState, r::kRunStateWrite, r::kRunStateRead, 0, 3, 1, false},
    {Param::AutoTune, r::kAutoTuneWrite, r::kAutoTuneRead, 0, 1, 0, false},
    {Param::Ratio, r::kPropWrite, r::kPropRead, kAnyLow, kAny, 100, false},
    {Param::OutMax, r::kCtlMax, r::kCtlMax, 0, 1000, 1000, false},
    {Param::OutMin, r::kCtlMin, r::kCtlMin, 0, 1000, 0, false},
    {Param::AlarmDelay, r::kAlarmDelayWrite, r::kAlarmDelayRead, 0, 9999, 0, true},
    {Param::StartPattern, r::kStartPattern, r::kStartPattern, 0, 7, 0, false},
    {Param::StartStep, r::kStartStep, r::kStartStep, 0, 7, 0, false},
    {Param::EventSet, r::kEventSet, r::kEventSet, kAnyLow, kAny, 0, false},
};

// Inclusive ranges of readable registers.
constexpr std::array<std::pair<uint16_t, uint16_t>, 21> kReadable{{
    {0x2000, 0x203F},  // program set values
    {0x2080, 0x20BF},  // program step times
    {r::kTempUnit, r::kTempUnit},
    {r::kEventSet, r::kEventSet + 7},
    {0x4600, 0x462F},  // remaining time, running pattern and step, start pattern and step
    {r::kLampStatus, r::kLampStatus + 7},
    {0x4640, 0x464C},  // password and access
    {0x4668, 0x467F},  // last steps, execution counts, links
    {0x4700, 0x47EF},  // per-channel blocks
    {r::kFirmwareVersion, r::kFirmwareVersion},
    {r::kChannelOffRead, r::kChannelOffRead},
    {r::kCalibCommand, r::kCalibCommand},
    {r::kTcaCold, r::kTcbCold},
    {r::kTcaOffset, r::kTcaGain},
    {r::kTcbOffset, r::kTcbGain},
    {r::kRtdaOffset, r::kRtdbGain},
    {r::kChangeIndicator, r::kChangeIndicator},
    {r::kCommSettings, r::kOutInvert},
    {r::kFunctionOptions, r::kFunctionOptions},
    {r::kHeaterCurrent, r::kHeaterCurrent + 3},
    {r::kCtlMax, r::kAlarmDelayRead + 7},
}};

// Returns the row whose eight registers contain reg, and sets channel to 1..8: an address 3 above
// the base gives 4. For rows marked alarmSlot that number is a slot, so the caller must look at
// the flag before using it as a channel. Without a match channel is left untouched, so test the
// pointer first.
const ParamRule* Find(uint16_t reg, int& channel, bool write) {
    for (const auto& rule : kRules) {
        const uint16_t base = write ? rule.writeBase : rule.readBase;
        // base + 8 is computed as int, so a block near 0xFFFF would not wrap round.
        if (reg >= base && reg < base + 8) {
            channel = reg - base + 1;
            return &rule;
        }
    }
    return nullptr;
}
}  // namespace

const std::vector<ParamRule>& ParamRules() {
    return kRules;
}

const ParamRule* RuleForWrite(uint16_t reg, int& channel) {
    return Find(reg, channel, true);
}
const ParamRule* RuleForRead(uint16_t reg, int& channel) {
    return Find(reg, channel, false);
}

const ParamRule& RuleOf(Param param) {
    for (const auto& rule : kRules) {
        if (rule.param == param) return rule;
    }
    // A parameter without a row gets the SetValue rule, not an error; add the row together with
    // the enum value.
    return kRules.front();
}

// Both ends of a range count, which lets a single register stand as a range with equal ends:
// 0x203F is in the first range, 0x2040 is not. The array's size is fixed at 21, so after removing
// a row lower it too; a leftover entry would be 0..0 and make register 0 readable.
bool IsReadable(uint16_t reg) {
    for (const auto& [first, last] : kReadable) {
        if (reg >= first && reg <= last) return true;
    }
    return false;
}

}  // namespace krvsim
