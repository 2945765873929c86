// The main window's lock entries: the unlock field behind the password button, the hidden code field
// behind the firmware version that opens the calibration dialog, and the bottom-row buttons that show
// the other dialogs.
#pragma once

#include <functional>

#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/status_notes.h"
#include "model/window_fields.h"
#include "ui/forms/form_events.h"

namespace krv {

class PasswordLock {
public:
    struct Dialogs {
        std::function<void()> showTune;
        std::function<void()> closeTune;
        std::function<void()> showCommSettings;
        std::function<void()> showProgEditor;
    };

    PasswordLock(AppState& state, WindowFields& mainWindow, OperatorPrompts& prompts, Dialogs dialogs);

    void Bind(FormEvents& events);
    void SetNotes(StatusNotes* notes) { notes_ = notes ? notes : &silent_; }

    void SecretSetupBtClick();
    void LockPasswordKeyPress(const ControlEvent& e);
    void VersionPLDblClick();
    void PasswordChange();
    void CommSetupBtClick();
    void ProgramBtClick();

private:
    AppState& state_;
    WindowFields& main_;
    SilentNotes silent_;
    StatusNotes* notes_ = &silent_;
    OperatorPrompts& prompts_;
    Dialogs dialogs_;
};

}  // namespace krv
