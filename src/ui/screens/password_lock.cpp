/*
 * Runs the main window's unlock entry, its hidden code entry and the buttons that open other
 * dialogs. Bind ties the form's event names to the methods here. Unlocking takes two events: the
 * button swaps itself for the entry field, and Enter in that field splits the number, queues level
 * and password as one write in the shared AppState and swaps the two back. The hidden entry swaps
 * two panels in the same way, but compares its text with the codes in AppState at each change.
 * Other dialogs are reached only through the callbacks given at construction.
 */
#include "ui/screens/password_lock.h"

#include <utility>

#include "model/numeric_entry.h"
#include "model/register_map.h"
#include "ui/screens/main_window_texts.h"

namespace krv {

namespace {

constexpr int kEnter = 13;
const QString kCaption = QStringLiteral("krvset");

// The entry is masked: the digits typed are the password and are not repeated in clear in a message.
QString MaskedDigits(QString text) {
    for (QChar& c : text)
        if (c.isDigit()) c = QLatin1Char('#');
    return text;
}

// Calling an empty std::function throws, so a callback left unset in Dialogs is skipped here.
void Call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

PasswordLock::PasswordLock(AppState& state, WindowFields& mainWindow, OperatorPrompts& prompts,
                           Dialogs dialogs)
    : state_(state), main_(mainWindow), prompts_(prompts), dialogs_(std::move(dialogs)) {}

void PasswordLock::Bind(FormEvents& events) {
    events.Bind("SecretSetupBtClick", [this](const ControlEvent&) { SecretSetupBtClick(); });
    events.Bind("LockPasswordKeyPress", [this](const ControlEvent& e) { LockPasswordKeyPress(e); });
    events.Bind("VersionPLDblClick", [this](const ControlEvent&) { VersionPLDblClick(); });
    events.Bind("PasswordChange", [this](const ControlEvent&) { PasswordChange(); });
    events.Bind("CommSetupBtClick", [this](const ControlEvent&) { CommSetupBtClick(); });
    events.Bind("ProgramBtClick", [this](const ControlEvent&) { ProgramBtClick(); });
}

void PasswordLock::SecretSetupBtClick() {
    main_.SetVisible("LockPassword", true);
    main_.SetVisible("SecretSetupBt", false);
    main_.SetFocus("LockPassword");
}

void PasswordLock::LockPasswordKeyPress(const ControlEvent& e) {
    if (e.key != kEnter) return;
    // The operator types the level digit and the four-digit password as one number.
    const QString text = main_.Text("LockPassword");
    bool conversionFailed = false;
    const int a = ParseNumericEntry(text, 0, true, &conversionFailed);
    // The early return skips the lines at the end that hide and clear the field, so the entry
    // stays there to be corrected.
    if (conversionFailed) {
        prompts_.Message(InvalidIntegerMessage(MaskedDigits(text)), kCaption);
        return;
    }
    // 31234 gives level 3 and password 1234; 30007 gives level 3 and password 7. A short entry
    // such as 1234 gives level 0 and 91234 gives level 9: neither is queued, and the operator gets
    // the note instead.
    const int level = a / 10000;
    const int password = a % 10000;
    if (level >= 1 && level <= 8) {
        static_assert(reg::kUnlockPassword == reg::kUnlockLevel + 1, "a password pair writes two neighbours");
        state_.writes.QueueWrite(WriteRequest::PasswordPair(reg::kUnlockLevel, static_cast<uint16_t>(level),
                                                            static_cast<uint16_t>(password)));
        state_.password.bUnlockSent = true;
    } else {
        notes_->Tell(MainText(QStringLiteral("UnlockLevel")));
    }
    main_.SetVisible("SecretSetupBt", true);
    main_.SetVisible("LockPassword", false);
    main_.SetText("LockPassword", QString());
}

void PasswordLock::VersionPLDblClick() {
    main_.SetVisible("PasswordPL", true);
    main_.SetVisible("VersionPL", false);
    main_.SetFocus("Password");
}

void PasswordLock::PasswordChange() {
    const QString text = main_.Text("Password");
    const ControllerCodes& codes = state_.codes;
    // The isEmpty tests keep an unset code from matching an emptied field. The open code is
    // compared first, so it wins if both codes are the same.
    if (!codes.OpenCode.isEmpty() && text == codes.OpenCode) {
        main_.SetVisible("PasswordPL", false);
        main_.SetVisible("VersionPL", true);
        main_.SetText("Password", QString());
        if (state_.link.bConnected) Call(dialogs_.showTune);
    } else if (!codes.CloseCode.isEmpty() && text == codes.CloseCode) {
        Call(dialogs_.closeTune);
        main_.SetVisible("PasswordPL", false);
        main_.SetVisible("VersionPL", true);
    }
}

void PasswordLock::CommSetupBtClick() {
    if (state_.link.bConnected) Call(dialogs_.showCommSettings);
}

void PasswordLock::ProgramBtClick() {
    Call(dialogs_.showProgEditor);
}

}  // namespace krv
