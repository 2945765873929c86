// The communication-settings dialog MZQ1: the controller's own serial settings, sent to it as one
// word. The main window takes the same settings over only once the controller has acknowledged them.
#pragma once

#include <QString>
#include <vector>

#include <optional>

#include "link/comm_settings.h"
#include "link/link_config.h"
#include "model/app_state.h"
#include "model/operator_prompts.h"
#include "model/status_notes.h"
#include "model/window_fields.h"
#include "ui/forms/control_spec.h"
#include "ui/forms/form_events.h"
#include "ui/forms/form_host.h"

namespace krv {

class TMZQ1 {
public:
    static constexpr const char* kFormName = "MZQ1";

    // dialog: the fields of this dialog (the form itself under kFormName); mainWindow: the main
    // window, whose link bar follows the dialog and whose ErrMessage takes file diagnostics too.
    TMZQ1(AppState& state, WindowFields& dialog, WindowFields& mainWindow, OperatorPrompts& prompts,
          CommSettingsFile file = CommSettingsFile());

    void Bind(FormEvents& events);
    // Where the operator is told of a settings file that was not used or could not be updated.
    void SetNotes(StatusNotes* notes) { notes_ = notes; }

    void FormShow();
    void ModBusClick();
    // Writes the file and queues the word; while not connected it only tells the operator.
    void OKBt1Click();
    void CopyCommSettings();

    // The controller took this word: dialog and link bar show it, not choices made since and not sent
    // (the dialog is modeless and may have been changed again while the word was on the line).
    void CommSettingsAcknowledged(int word);
    // The main window's first show: the settings the controller was last given, into dialog and link bar.
    // Returns why a settings file that is there was not used, in the operator's words (the defaults
    // are then shown); empty when it was used or there is none. The caller tells it.
    QString ReadSettingsFile();
    // After an acknowledged factory restore: file and dialog back to the defaults. Returns, in the
    // operator's words, why the file could not be reset; empty when it was.
    QString FactoryRestoreReset();
    // The controller refused the settings word: the file gets back the word it held before OK
    // (previousWord -1: there was no file).
    void CommSettingsRefused(int previousWord);
    // A settings word sent but never acknowledged was dropped with the connection: the file goes back
    // as after a refusal, and the operator is told that the controller may use the word now.
    void CommSettingsUnconfirmed(int sentWord, int previousWord);
    // A settings word the controller acknowledged while a later one waited (now dropped, unsent): the
    // file and the dialog hold the acknowledged one again, so the bar gets it next.
    void LaterCommSettingsDropped(int acknowledgedWord);

    // The operator changed the link bar. While connected the connection keeps what it took at connect
    // (connection): the status line says so, once for each state of the bar that differs from it.
    void LinkBarChanged(const LinkConfig& connection);

    CommSettings Selected() const;

private:
    void Select(const CommSettings& settings);
    void ApplyProtocolLock();
    QString NotUpdated(const QString& error);

    AppState& state_;
    WindowFields& dialog_;
    WindowFields& main_;
    OperatorPrompts& prompts_;
    CommSettingsFile file_;
    StatusNotes* notes_ = nullptr;
    std::optional<LinkConfig> barTold_;  // the bar as last told to wait for the next connection
};

// The settings of a communication settings word in the operator's words: "位址 2, 38400 8N1 ASCII".
QString CommSettingsText(int word);

// The dialog's window as data: a modeless, always-on-top dialog of the main window and its controls at
// their designed places, with the handler names their events raise.
FormSpec MzqFormSpec();
std::vector<ControlSpec> MzqControls();

}  // namespace krv
