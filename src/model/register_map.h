// The controller's register map: every holding register the program reads or writes, as named data,
// and the one conversion from a register word to display text. A per-channel parameter occupies eight
// consecutive registers, channel c at base + c - 1. Addresses are the controller's own (hexadecimal).
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace krv::reg {

// Live status (poll steps 0..6).
constexpr uint16_t kMeasuredValue = 0x4700;  // PV, 1 decimal or a status code
constexpr uint16_t kSetValue = 0x4708;       // SV, 1 decimal; written at kSetValueWrite
constexpr uint16_t kOutput1Level = 0x4770;   // 0.1 % steps
constexpr uint16_t kOutput2Level = 0x4778;
constexpr uint16_t kLampStatus = 0x4630;       // bit mask, see kLamp*
constexpr uint16_t kHeaterCurrent = 0x4826;    // 4 words, 1 decimal
constexpr uint16_t kChangeIndicator = 0x481E;  // 1: read all parameters again
constexpr uint16_t kRunPattern = 0x4610;
constexpr uint16_t kRunStep = 0x4618;
constexpr uint16_t kRemainSeconds = 0x4600;
constexpr uint16_t kRemainMinutes = 0x4608;
constexpr uint16_t kTempUnit = 0x10F0;  // not 0 = Celsius; read and written here
constexpr uint16_t kAccessLevel = 0x4644;

constexpr uint16_t kLampAt = 0x80;
constexpr uint16_t kLampOut1 = 0x40;
constexpr uint16_t kLampOut2 = 0x20;
constexpr uint16_t kLampAlarm1 = 0x10;
constexpr uint16_t kLampAlarm2 = 0x02;

// Measured-value status codes: 0x8000..0x8FFF stand for an error text.
constexpr uint16_t kStatusFirst = 0x8000;
constexpr uint16_t kStatusLast = 0x8FFF;
constexpr uint16_t kStatusMemory = 0x8001;
constexpr uint16_t kStatusSensorOpen = 0x8002;
constexpr uint16_t kStatusNoGroupB = 0x8003;
constexpr uint16_t kStatusOutput = 0x8004;
constexpr uint16_t kStatusInput = 0x8005;
constexpr uint16_t kStatusChannelOff = 0x8006;
constexpr uint16_t kStatusShortLayout = 0x8007;

// Mode registers: read block, write base (channel 1).
constexpr uint16_t kRunStateRead = 0x47D8, kRunStateWrite = 0x10D8;
constexpr uint16_t kCtrlMethodRead = 0x47B8, kCtrlMethodWrite = 0x10B8;
constexpr uint16_t kOut1ModeRead = 0x47A8, kOut1ModeWrite = 0x10A8;
constexpr uint16_t kOut2ModeRead = 0x47B0, kOut2ModeWrite = 0x10B0;

// Per-channel parameters: read block and write base (channel or alarm slot 1).
constexpr uint16_t kInputTypeRead = 0x47A0, kInputTypeWrite = 0x10A0;
constexpr uint16_t kRangeHiRead = 0x4710, kRangeHiWrite = 0x1010;
constexpr uint16_t kRangeLoRead = 0x4718, kRangeLoWrite = 0x1018;
constexpr uint16_t kInputOfsRead = 0x4720, kInputOfsWrite = 0x1020;
constexpr uint16_t kPBRead = 0x4728, kPBWrite = 0x1028;
constexpr uint16_t kTIRead = 0x4730, kTIWrite = 0x1030;
constexpr uint16_t kTDRead = 0x4738, kTDWrite = 0x1038;
constexpr uint16_t kIOFSRead = 0x4740, kIOFSWrite = 0x1040;
constexpr uint16_t kPDOFSRead = 0x4748, kPDOFSWrite = 0x1048;
constexpr uint16_t kCycTime1Read = 0x47C8, kCycTime1Write = 0x10C8;
constexpr uint16_t kCycTime2Read = 0x47D0, kCycTime2Write = 0x10D0;
constexpr uint16_t kCtlMax = 0x4880;  // read and written in the same block
constexpr uint16_t kCtlMin = 0x4888;
constexpr uint16_t kDeadRead = 0x4758, kDeadWrite = 0x1058;
constexpr uint16_t kCoeffRead = 0x4750, kCoeffWrite = 0x1050;
constexpr uint16_t kHyst1Read = 0x4760, kHyst1Write = 0x1060;
constexpr uint16_t kHyst2Read = 0x4768, kHyst2Write = 0x1068;
constexpr uint16_t kStartPattern = 0x4620;                             // same block
constexpr uint16_t kStartStep = 0x4628;                                // same block
constexpr uint16_t kAlarmModeRead = 0x47C0, kAlarmModeWrite = 0x10C0;  // 8 slots
constexpr uint16_t kAlarmHiRead = 0x4780, kAlarmHiWrite = 0x1080;
constexpr uint16_t kAlarmLoRead = 0x4788, kAlarmLoWrite = 0x1088;
constexpr uint16_t kAlarmDelayRead = 0x4890, kAlarmDelayWrite = 0x1990;
constexpr uint16_t kOut1LevelWrite = 0x1070;
constexpr uint16_t kOut2LevelWrite = 0x1078;
constexpr uint16_t kAutoTuneRead = 0x47E0, kAutoTuneWrite = 0x10E0;
constexpr uint16_t kSetValueWrite = 0x1008;
constexpr uint16_t kTuneHRead = 0x4790, kTuneHWrite = 0x1090;
constexpr uint16_t kTuneLRead = 0x4798, kTuneLWrite = 0x1098;
constexpr uint16_t kPropRead = 0x47E8, kPropWrite = 0x10E8;
constexpr uint16_t kEventSet = 0x1998;  // same block
constexpr uint16_t kChannelOffRead = 0x47F6, kChannelOffWrite = 0x10F6;

constexpr int kAlarmModeCT = 13;  // current-transformer alarm

// Channel-wide and protocol registers.
constexpr uint16_t kFirmwareVersion = 0x47F1;  // read: version; written: the calibration unlock code
constexpr uint16_t kCalibUnlock = 0x47F1;
constexpr uint16_t kCommSettings = 0x4820;

// Password and access.
constexpr uint16_t kPasswordLevelSelect = 0x4640;  // first word of a password-dialog write
constexpr uint16_t kPasswordCode = 0x4641;         // written: code; read: change-password state
constexpr uint16_t kUnlockLevel = 0x4642;          // first word of an unlock write
constexpr uint16_t kUnlockPassword = 0x4643;       // written: password; read: 1 open, 0 shut
constexpr uint16_t kLevelCodes = 0x4645;           // 8 words, levels 1..8

// Calibration and factory registers.
constexpr uint16_t kTcaOffset = 0x4811, kTcaGain = 0x4812;
constexpr uint16_t kTcbOffset = 0x4814, kTcbGain = 0x4815;
constexpr uint16_t kTcaCold = 0x480A, kTcbCold = 0x480B;
constexpr uint16_t kRtdaOffset = 0x4817, kRtdaGain = 0x4818;
constexpr uint16_t kRtdbOffset = 0x4819, kRtdbGain = 0x481A;
constexpr uint16_t kOutInvert = 0x4821;
constexpr uint16_t kFunctionOptions = 0x4824;  // bit 0 SPEC, 1 EVT, 2 CT, 3 PSAVE
constexpr uint16_t kCalibCommand = 0x4808;     // adjustment commands and status
// The adjustment command register reads above this once the controller has finished a command.
constexpr uint16_t kCalibCommandDone = 16;
constexpr uint16_t kClearAdjust = 0x4809;     // command register
constexpr uint16_t kFactoryCommand = 0x47F2;  // restore factory settings / reset passwords
constexpr uint16_t kPowerReset = 0x481F;      // write 1

// Program patterns.
constexpr uint16_t kProgMaxStep = 0x4668;    // 8 words, read and written
constexpr uint16_t kProgExecCount = 0x4670;  // 8 words
constexpr uint16_t kProgLink = 0x4678;       // 8 words
constexpr uint16_t kProgSVRead = 0x2000;     // + 8p + s
constexpr uint16_t kProgTimeRead = 0x2080;   // + 8p + s
constexpr uint16_t kProgStepWrite = 0x4680;  // 16 words per pattern: SV, time of each step alternating
constexpr uint16_t kUploadFirst = 0x4668;
constexpr uint16_t kUploadLast = 0x46FF;
constexpr int kUploadWords = 152;

// Row of the parameter-entry table: the register of channel (or alarm slot) 1 and the decimals of a
// parameter edit whose Tag is 10 x row + channel.
struct EditRow {
    uint16_t writeBase;  // 0: no edit carries the row
    int decimals;
};
// Index = row k (Tag div 10), 1..29; index 0 unused.
extern const std::array<EditRow, 30> kEditRegisterTable;

}  // namespace krv::reg

namespace krv {

// Register word to display text: signed two's complement with d decimals, no rounding, hyphen-minus.
QString FormatRegValue(uint16_t word, int decimals);
// Text of a measured-value status code (0x8000..0x8FFF); unknown codes give "未知的错误".
// Code 0x8003 also means the controller has no group B: the live decoder marks that itself.
QString StatusCodeText(uint16_t word);
inline bool IsStatusCode(uint16_t word) {
    return word >= reg::kStatusFirst && word <= reg::kStatusLast;
}

}  // namespace krv
