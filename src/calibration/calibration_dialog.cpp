#include "calibration/calibration_dialog.h"

#include <QCoreApplication>

#include "calibration/hex_word.h"
#include "model/calibration_decoder.h"
#include "model/numeric_entry.h"
#include "model/poll_blocks.h"
#include "model/register_map.h"

namespace krv {

namespace {

constexpr int kEnterKey = 13;
const QString kCaption = QStringLiteral("krvset");

QString Name(const char* name) {
    return QString::fromLatin1(name);
}

}  // namespace

TTUNE::TTUNE(AppState& state, WindowFields& fields, OperatorPrompts& prompts)
    : state_(state), fields_(fields), prompts_(prompts) {}

void TTUNE::Bind(FormEvents& events) {
    events.Bind(QStringLiteral("FormShow"), [this](const ControlEvent&) { FormShow(); });
    events.Bind(QStringLiteral("FormClose"), [this](const ControlEvent&) { FormClose(); });
    events.Bind(QStringLiteral("ValueTuneKeyPress"), [this](const ControlEvent& e) { ValueTuneKeyPress(e); });
    events.Bind(QStringLiteral("PowerRstBtClick"), [this](const ControlEvent& e) { PowerRstBtClick(e); });
    events.Bind(QStringLiteral("FuncCb1Click"), [this](const ControlEvent& e) { FuncCb1Click(e); });
}

// The form raises FormShow when it becomes visible and FormClose when it is closed, so the close box
// and these two take the same road.
void TTUNE::Show() {
    fields_.SetVisible(Name(kFormName), true);
}

void TTUNE::Close() {
    fields_.SetVisible(Name(kFormName), false);
}

void TTUNE::FormShow() {
    // From now on every slot write that is not a password or settings write takes the unlock path.
    state_.writes.bTuneWrite = true;
    fields_.SetText(Name(kFormName), QCoreApplication::translate("Calibration", tune::kDialogCaption));
    for (const auto& edit : tune::ValueEdits())
        fields_.SetText(Name(edit.label), QCoreApplication::translate("Calibration", edit.labelText));
    for (const auto& button : tune::CommandButtons())
        fields_.SetText(Name(button.button), QCoreApplication::translate("Calibration", button.text));
    fields_.SetText(Name(tune::kOptionsGroup),
                    QCoreApplication::translate("Calibration", tune::kOptionsTitle));
    for (const auto& box : tune::OptionBoxes())
        fields_.SetText(Name(box.box), Name(box.text));
}

void TTUNE::FormClose() {
    state_.tune.bTuneCmdPending = false;
}

void TTUNE::ValueTuneKeyPress(const ControlEvent& event) {
    if (event.key != kEnterKey) return;
    const tune::ValueEdit* edit = tune::EditByTag(event.tag);
    if (!edit) return;
    const QString text = fields_.Text(event.sender.isEmpty() ? Name(edit->edit) : event.sender);

    uint16_t word = 0;
    if (edit->kind == tune::ValueKind::Hex4) {
        word = ParseHex4(text);
    } else {
        const int decimals = edit->kind == tune::ValueKind::Whole ? 0 : 1;
        bool conversionFailed = false;
        const int value = ParseNumericEntry(text, decimals, false, &conversionFailed);
        if (conversionFailed) {
            prompts_.Message(InvalidIntegerMessage(text), kCaption);
            return;
        }
        if (value == kRejectEntry) return;
        word = static_cast<uint16_t>(value);
    }
    // The edit keeps the typed text until the register is read again.
    QueueCalibrationWrite(edit->reg, word);
}

void TTUNE::PowerRstBtClick(const ControlEvent& event) {
    const tune::CommandButton* button = tune::ButtonByTag(event.tag);
    if (!button) return;
    QueueCalibrationWrite(button->reg, CommandWord(*button));
    // Keeps the calibration block in the poll until the controller reports the command finished.
    state_.tune.bTuneCmdPending = true;
}

void TTUNE::FuncCb1Click(const ControlEvent& event) {
    if (!state_.tune.bFuncBoxRefresh) {
        const uint16_t old = static_cast<uint16_t>(state_.tune.iFuncOptions);
        const uint16_t bit = static_cast<uint16_t>(event.tag);
        const QString box = event.sender;
        uint16_t value = fields_.IsChecked(box) ? (old | bit) : (old & ~bit);
        // The controller has one input for EVT and CT: a choice of both sends the options unchanged,
        // and the box goes back at the next read.
        if ((value & tune::kEvtCtBits) == tune::kEvtCtBits) value = old;
        QueueCalibrationWrite(reg::kFunctionOptions, value);
    }
    state_.tune.bFuncBoxRefresh = false;
}

void TTUNE::RefreshTune(int step, uint16_t value) {
    const PollBlock& block = PollBlockAt(step, {});
    if (block.decoder != BlockDecoder::Calibration) return;
    DecodeCalibrationWord(block, value, state_);
    Paint(block);
}

void TTUNE::Paint(const PollBlock& block) {
    const CalibrationValues& cal = state_.model.calibration;
    if (block.reg == reg::kFunctionOptions) {
        RefreshOptionBoxes(cal.functionOptions.value);
        return;
    }
    if (block.reg == reg::kCalibCommand) return;
    const tune::ValueEdit* edit = tune::EditByRegister(block.reg);
    if (!edit) return;
    const uint16_t value = cal.words[static_cast<std::size_t>(block.index)].value;
    QString text;
    switch (edit->kind) {
        case tune::ValueKind::Whole:
            text = FormatRegValue(value, 0);
            break;
        case tune::ValueKind::Tenths:
            text = FormatRegValue(value, 1);
            break;
        case tune::ValueKind::Hex4:
            text = FormatHex4(value);
            break;
    }
    fields_.SetText(Name(edit->edit), text);
}

bool TTUNE::Refused(uint16_t reg, uint16_t value, QString* setting, QString* valueText) {
    valueText->clear();
    if (reg == reg::kCalibUnlock) {
        const QString unlock = QCoreApplication::translate("Calibration", tune::kUnlockName);
        *setting = unlock;
        // Refused at the unlock code, the write under way never reached its register: say which setting
        // that was, and put its edit back.
        const WriteRequest* w = state_.writes.Active();
        QString what;
        QString shown;
        if (w && w->kind == WriteKind::Calibration && w->reg != reg::kCalibUnlock &&
            Describe(w->reg, w->Value(), &what, &shown))
            *setting = shown.isEmpty()
                           ? QCoreApplication::translate("Calibration", "%1 未写入, %2").arg(what, unlock)
                           : QCoreApplication::translate("Calibration", "%1: %2 未写入, %3")
                                 .arg(what, shown, unlock);
        return true;
    }
    return Describe(reg, value, setting, valueText);
}

bool TTUNE::Describe(uint16_t reg, uint16_t value, QString* setting, QString* valueText) {
    for (const auto& edit : tune::ValueEdits()) {
        if (edit.reg != reg) continue;
        *setting = QCoreApplication::translate("Calibration", edit.labelText);
        *valueText = edit.kind == tune::ValueKind::Hex4
                         ? FormatHex4(value)
                         : FormatRegValue(value, edit.kind == tune::ValueKind::Whole ? 0 : 1);
        fields_.RestoreEntry(Name(edit.edit));
        return true;
    }
    if (reg == reg::kFunctionOptions) {
        *setting = QCoreApplication::translate("Calibration", tune::kOptionsTitle);
        *valueText = FormatHex4(value);
        return true;
    }
    for (const auto& button : tune::CommandButtons()) {
        // The two commands of one register are told apart by the code sent.
        if (button.reg == reg && CommandWord(button) == value) {
            *setting = QCoreApplication::translate("Calibration", button.text);
            return true;
        }
    }
    return false;
}

void TTUNE::RefreshOptionBoxes(uint16_t value) {
    for (const auto& box : tune::OptionBoxes()) {
        const bool bitSet = (value & box.tag) != 0;
        if (fields_.IsChecked(Name(box.box)) == bitSet) continue;
        // A box that raises its click handler when set from here does so inside SetChecked; the flag
        // keeps that click from writing. It is dropped afterwards all the same, so that a box which
        // raises no click for a change made by the program cannot swallow the operator's next click.
        state_.tune.bFuncBoxRefresh = true;
        fields_.SetChecked(Name(box.box), bitSet);
        state_.tune.bFuncBoxRefresh = false;
    }
}

void TTUNE::QueueCalibrationWrite(uint16_t reg, uint16_t value) {
    state_.writes.QueueWrite(WriteRequest::Calibration(reg, value));
}

uint16_t TTUNE::CommandWord(const tune::CommandButton& button) const {
    switch (button.source) {
        case tune::CommandValue::RestoreCode:
            return state_.codes.RestoreCode;
        case tune::CommandValue::ClearAdjustCode:
            return state_.codes.ClearAdjustCode;
        case tune::CommandValue::PasswordResetCode:
            return state_.codes.PasswordResetCode;
        case tune::CommandValue::Fixed:
            break;
    }
    return button.fixedValue;
}

}  // namespace krv
