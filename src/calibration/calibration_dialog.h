// The factory calibration dialog TUNE: shows the controller's input calibration values, output
// inversion and function options, and queues their writes and the factory commands. Every write from
// here takes the calibration path: the poll schedule sends the unlock code first, then the value.
// Nothing here transmits; the dialog fills the write slot only.
#pragma once

#include <QString>
#include <cstdint>

#include "calibration/calibration_tables.h"
#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/window_fields.h"
#include "ui/forms/form_events.h"

namespace krv {

class TTUNE {
public:
    // The form's own name among its fields (show or hide it, its caption).
    static constexpr const char* kFormName = "TUNE";

    TTUNE(AppState& state, WindowFields& fields, OperatorPrompts& prompts);

    // Binds the dialog's handlers by the names its controls raise.
    void Bind(FormEvents& events);

    // Shown modeless from the hidden code field (brought to the front when shown already); closed by
    // the other code, the close box, or after an acknowledged power reset.
    void Show();
    void Close();

    void FormShow();
    void FormClose();
    void ValueTuneKeyPress(const ControlEvent& event);
    void PowerRstBtClick(const ControlEvent& event);
    void FuncCb1Click(const ControlEvent& event);

    // A calibration read reply (steps 48..60) with its one register value; runs whether the dialog is
    // shown or not. The poll schedule's hook for the calibration block: the decoder into the model
    // (model/calibration_decoder.h), then the dialog paints it.
    void RefreshTune(int step, uint16_t value);
    void Paint(const PollBlock& block);

    // A calibration-path write the controller refused: the setting it concerned and its value as the
    // dialog shows it (empty for the unlock and command codes, which are never shown); false when reg
    // is none of the dialog's. The refused value's field shows the controller's value again. Refused at
    // the unlock code, the setting names the write that was not made, with its value, and the unlock code.
    bool Refused(uint16_t reg, uint16_t value, QString* setting, QString* valueText);

private:
    // The setting of one of the dialog's registers and the value as shown; an edit is put back.
    bool Describe(uint16_t reg, uint16_t value, QString* setting, QString* valueText);
    void QueueCalibrationWrite(uint16_t reg, uint16_t value);
    uint16_t CommandWord(const tune::CommandButton& button) const;
    void RefreshOptionBoxes(uint16_t value);

    AppState& state_;
    WindowFields& fields_;
    OperatorPrompts& prompts_;
};

}  // namespace krv
