// The password dialog SECRET: opened when the controller reports the lock open, it shows the codes of
// the eight password levels and changes them. Every entry queues a pair of writes (the level number,
// then the code); the dialog changes only when the controller's answer is read back.
#pragma once

#include <functional>

#include "model/AppState.h"
#include "model/OperatorPrompts.h"
#include "model/WindowFields.h"
#include "ui/FormEvents.h"

namespace krv {

class TSECRET {
public:
    static constexpr const char* kFormName = "SECRET";

    // dialog: this dialog's fields (the form itself under kFormName); mainWindow: for the unlock
    // button that comes back when the controller reports the lock shut. raiseDialog brings an already
    // shown dialog to the front (may be empty).
    TSECRET(AppState& state, WindowFields& dialog, WindowFields& mainWindow, OperatorPrompts& prompts,
            std::function<void()> raiseDialog = {});

    void Bind(FormEvents& events);

    void FormShow();
    void Secret_Code1KeyPress(const ControlEvent& e);
    void ChangeSecretKeyPress(const ControlEvent& e);
    void CloseBtClick();
    // An accepted read reply of poll steps 7..11 (RegValues and iScanStep in the state).
    void DecodePasswordStep();
    void RefreshPasswordDialog(int step);

private:
    void QueuePair(int level, int code);
    void ShowDialog();

    AppState& state_;
    WindowFields& dialog_;
    WindowFields& main_;
    OperatorPrompts& prompts_;
    std::function<void()> raiseDialog_;
};

}  // namespace krv
