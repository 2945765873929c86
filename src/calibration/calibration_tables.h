// The calibration dialog's controls as data: each edit, command button and option box by its Tag,
// with the register it writes and how its value is shown and typed. Texts are translated where they
// are shown (context "Calibration").
#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <span>

#include "model/register_map.h"

namespace krv::tune {

// How a calibration value is shown and typed.
enum class ValueKind { Whole, Tenths, Hex4 };

struct ValueEdit {
    int tag;
    const char* edit;
    const char* label;
    const char* labelText;
    uint16_t reg;  // also the block that brings its value (poll-block table)
    ValueKind kind;
};

// Where a command button takes its value from: a fixed number, or one of the controller's command
// codes, which the controller fixes and the configuration holds.
enum class CommandValue { Fixed, RestoreCode, ClearAdjustCode, PasswordResetCode };

struct CommandButton {
    int tag;
    const char* button;
    const char* text;
    uint16_t reg;
    CommandValue source;
    uint16_t fixedValue;  // used with CommandValue::Fixed
};

struct OptionBox {
    int tag;  // the bit's weight in the function-options register
    const char* box;
    const char* text;
};

std::span<const ValueEdit> ValueEdits();
std::span<const CommandButton> CommandButtons();
std::span<const OptionBox> OptionBoxes();

const ValueEdit* EditByTag(int tag);
const ValueEdit* EditByRegister(uint16_t reg);
const CommandButton* ButtonByTag(int tag);

inline constexpr const char* kDialogCaption = QT_TRANSLATE_NOOP("Calibration", "参数调整");
inline constexpr const char* kOptionsGroup = "FunctionItemsGb";
inline constexpr const char* kOptionsTitle = QT_TRANSLATE_NOOP("Calibration", "功能选项");
// The unlock code sent before every calibration write, as the operator is told of it.
inline constexpr const char* kUnlockName = QT_TRANSLATE_NOOP("Calibration", "校正解锁码");

// The adjustment command register reads above this once the controller has finished a command.
constexpr uint16_t kCommandDone = reg::kCalibCommandDone;
// The function options EVT (bit 1) and CT (bit 2) exclude each other.
constexpr uint16_t kEvtCtBits = 0x0006;

}  // namespace krv::tune
