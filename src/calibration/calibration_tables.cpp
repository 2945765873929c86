/*
 * Ties the calibration dialog's controls to registers and to the words they send, and looks rows
 * up. An operator's action comes in by tag, a poll reply by register, and the window builder joins
 * its positions by tag. The rows are constants that live as long as the program, so the spans and
 * row pointers handed out stay valid and nobody has to free them.
 */
#include "calibration/calibration_tables.h"

#include <QCoreApplication>

#include <array>

#include "model/register_map.h"

namespace krv::tune {

namespace {

using enum ValueKind;
using enum CommandValue;

// Offsets of the thermocouple inputs are whole counts; every other value is in tenths.
constexpr std::array<ValueEdit, 11> kValueEdits = {{
    {1, "TCAOffset", "TC_AOffsetLb", QT_TRANSLATE_NOOP("Calibration", "TC_A 补偿"), reg::kTcaOffset, Whole},
    {2, "TCAGain", "TC_AGainLb", QT_TRANSLATE_NOOP("Calibration", "TC_A 增益"), reg::kTcaGain, Tenths},
    {3, "TCBOffset", "TC_BOffsetLb", QT_TRANSLATE_NOOP("Calibration", "TC_B 补偿"), reg::kTcbOffset, Whole},
    {4, "TCBGain", "TC_BGainLb", QT_TRANSLATE_NOOP("Calibration", "TC_B 增益"), reg::kTcbGain, Tenths},
    {5, "TCACold", "TC_AColdLb", QT_TRANSLATE_NOOP("Calibration", "TC_A冷接点补偿"), reg::kTcaCold, Tenths},
    {6, "TCBCold", "TC_BColdLb", QT_TRANSLATE_NOOP("Calibration", "TC_B冷接点补偿"), reg::kTcbCold, Tenths},
    {7, "RTDAOFFSET", "RTDAOffsetLb", QT_TRANSLATE_NOOP("Calibration", "RTD_A 补偿"), reg::kRtdaOffset,
     Tenths},
    {8, "RTDAGAIN", "RTDAGAINLb", QT_TRANSLATE_NOOP("Calibration", "RTD_A 增益"), reg::kRtdaGain, Tenths},
    {9, "RTDBOffset", "RTDBOffsetLb", QT_TRANSLATE_NOOP("Calibration", "RTD_B 补偿"), reg::kRtdbOffset,
     Tenths},
    {10, "RTDBGain", "RTDBGainLb", QT_TRANSLATE_NOOP("Calibration", "RTD_B 增益"), reg::kRtdbGain, Tenths},
    {11, "OUTINVERT", "OUTINVERTLb", QT_TRANSLATE_NOOP("Calibration", "输出_反向"), reg::kOutInvert, Hex4},
}};

// The adjustment commands 9, 13, 10, 14 start the controller's own measurement of an input.
constexpr std::array<CommandButton, 8> kCommandButtons = {{
    {12, "Button1", QT_TRANSLATE_NOOP("Calibration", "TC_A补偿调整"), reg::kCalibCommand, Fixed, 9},
    {13, "Button3", QT_TRANSLATE_NOOP("Calibration", "TC_A增益调整"), reg::kCalibCommand, Fixed, 13},
    {14, "Button4", QT_TRANSLATE_NOOP("Calibration", "TC_B补偿调整"), reg::kCalibCommand, Fixed, 10},
    {15, "Button2", QT_TRANSLATE_NOOP("Calibration", "TC_B增益调整"), reg::kCalibCommand, Fixed, 14},
    {16, "RestoreBt", QT_TRANSLATE_NOOP("Calibration", "回复出厂设定值"), reg::kFactoryCommand, RestoreCode,
     0},
    {17, "AdjustBt", QT_TRANSLATE_NOOP("Calibration", "清除调整值"), reg::kClearAdjust, ClearAdjustCode, 0},
    {18, "PowerRstBt", QT_TRANSLATE_NOOP("Calibration", "电源重置"), reg::kPowerReset, Fixed, 1},
    {19, "SecretRstBt", QT_TRANSLATE_NOOP("Calibration", "密码重置"), reg::kFactoryCommand, PasswordResetCode,
     0},
}};

// The tag is tested against the register value, so 0x0005 ticks FuncCb1 and FuncCb3. The EVT and
// CT weights, 2 and 4, must together stay equal to kEvtCtBits, or the exclusion in FuncCb1Click
// guards the wrong boxes.
constexpr std::array<OptionBox, 4> kOptionBoxes = {{
    {1, "FuncCb1", "SPEC"},
    {2, "FuncCb2", "EVT"},
    {4, "FuncCb3", "CT"},
    {8, "FuncCb4", "PSAVE"},
}};

}  // namespace

std::span<const ValueEdit> ValueEdits() {
    return kValueEdits;
}
// Rows whose source is a command code carry 0 as fixedValue; CommandWord does not read it for
// them.
std::span<const CommandButton> CommandButtons() {
    return kCommandButtons;
}
std::span<const OptionBox> OptionBoxes() {
    return kOptionBoxes;
}

// Null for a tag that is no edit's, such as 12, which is a button's. ValueTuneKeyPress ignores
// such an event, but TuneControls counts on a match.
const ValueEdit* EditByTag(int tag) {
    for (const auto& e : kValueEdits)
        if (e.tag == tag) return &e;
    return nullptr;
}

// The first match wins, so a second edit on the same register would never be painted. Paint deals
// with the function options and the command register before it asks here.
const ValueEdit* EditByRegister(uint16_t reg) {
    for (const auto& e : kValueEdits)
        if (e.reg == reg) return &e;
    return nullptr;
}

// Looks up by tag because registers repeat: four buttons write kCalibCommand and two write
// kFactoryCommand.
const CommandButton* ButtonByTag(int tag) {
    for (const auto& b : kCommandButtons)
        if (b.tag == tag) return &b;
    return nullptr;
}

}  // namespace krv::tune
