// The password dialog SECRET: opened when the controller reports the lock open, it shows the codes of
// the eight password levels and changes them. Every entry queues a pair of writes (the level number,
// then the code); the dialog changes only when the controller's answer is read back.
#pragma once

#include <vector>

#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/poll_blocks.h"
#include "model/status_notes.h"
#include "model/window_fields.h"
#include "ui/forms/control_spec.h"
#include "ui/forms/form_events.h"
#include "ui/forms/form_host.h"

namespace krv {

class TSECRET {
public:
    static constexpr const char* kFormName = "SECRET";

    // dialog: this dialog's fields (the form itself under kFormName: shown, an already shown dialog is
    // brought to the front); mainWindow: for the unlock button that comes back when the controller
    // reports the lock shut.
    TSECRET(AppState& state, WindowFields& dialog, WindowFields& mainWindow, OperatorPrompts& prompts);
    void SetNotes(StatusNotes* notes) { notes_ = notes ? notes : &silent_; }

    void Bind(FormEvents& events);

    void FormShow();
    void Secret_Code1KeyPress(const ControlEvent& e);
    void ChangeSecretKeyPress(const ControlEvent& e);
    void CloseBtClick();
    // An accepted read reply of the password block (RegValues and iScanStep in the state).
    // The poll schedule's hook for the password block: the decoder into the model
    // (model/password_decoder.h), then the dialog paints it.
    void DecodePasswordStep();
    void Paint(const PollBlock& block);
    // The password-change state (PasswordCode) or the level codes (LevelCodes) into the dialog.
    void RefreshPasswordDialog(BlockId block);

private:
    void QueuePair(int level, int code);

    SilentNotes silent_;
    StatusNotes* notes_ = &silent_;
    AppState& state_;
    WindowFields& dialog_;
    WindowFields& main_;
    OperatorPrompts& prompts_;
};

// The dialog's window as data: a modeless dialog of the main window and its controls at their
// designed places, with the handler names their events raise.
FormSpec SecretFormSpec();
std::vector<ControlSpec> SecretControls();

}  // namespace krv
