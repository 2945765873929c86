/*
 * Passes the poll schedule's events on, within the same call, to the modules given at
 * construction; its own state is whether a connection has started before. The modules are held by
 * reference, so they must outlive this object. Refusals, acknowledgements and connection starts go
 * to callbacks that may be empty, so each is tested before it is called. A finished reset or
 * restore also closes the tune dialog and swaps two panels of the main window.
 */
#include "app/app_hooks.h"

#include "calibration/calibration_dialog.h"
#include "model/status_notes.h"
#include "patterns/program_transfer.h"
#include "ui/screens/comm_settings_dialog.h"
#include "ui/screens/live_presenter.h"
#include "ui/screens/main_window_texts.h"
#include "ui/screens/parameter_presenter.h"
#include "ui/screens/password_dialog.h"

namespace krv {

AppHooks::AppHooks(StatusDecoder& live, ParamDecoder& params, TSECRET& secret, TTUNE& tune, TMZQ1& comm,
                   ProgramTransfer& transfer, WindowFields& main)
    : live_(live),
      params_(params),
      secret_(secret),
      tune_(tune),
      comm_(comm),
      transfer_(transfer),
      main_(main) {}

void AppHooks::DecodeLiveStatus() {
    live_.DecodeLiveStatus();
}
void AppHooks::DecodePasswordStep() {
    secret_.DecodePasswordStep();
}
void AppHooks::DecodeParameters() {
    params_.DecodeParameters();
}
void AppHooks::RefreshTune(int step, uint16_t value) {
    tune_.RefreshTune(step, value);
}
void AppHooks::DecodeProgReply(int step) {
    transfer_.DecodeProgReply(step);
}
void AppHooks::ProgramBlockRefused(int step) {
    transfer_.ProgramBlockRefused(step);
}
void AppHooks::ProgramPassEnded() {
    transfer_.ProgramPassEnded();
}
void AppHooks::ReadRefused(const PollBlock& block, int code) {
    if (onReadRefused) onReadRefused(block, code);
}

// Either callback may be unset, and the second is told even when the first has already handled the
// refusal.
void AppHooks::WriteRefused(uint16_t reg, uint16_t value, int code) {
    if (onWriteRefused) onWriteRefused(reg, value, code);
    if (onWriteRefusedToo) onWriteRefusedToo(reg, value, code);
}
void AppHooks::WriteAcknowledged(uint16_t reg, uint16_t value) {
    if (onWriteAcknowledged) onWriteAcknowledged(reg, value);
}
void AppHooks::UploadProgress(int percent) {
    transfer_.UploadProgress(percent);
}
void AppHooks::UploadEnded(UploadEnd how) {
    transfer_.UploadEnded(how);
}
void AppHooks::CopyCommSettings(int acknowledgedWord) {
    comm_.CommSettingsAcknowledged(acknowledgedWord);
}
void AppHooks::LaterCommSettingsDropped(int acknowledgedWord) {
    comm_.LaterCommSettingsDropped(acknowledgedWord);
}
void AppHooks::CommSettingsRefused(int previousWord) {
    comm_.CommSettingsRefused(previousWord);
}
void AppHooks::CommSettingsUnconfirmed(int sentWord, int previousWord) {
    comm_.CommSettingsUnconfirmed(sentWord, previousWord);
}

void AppHooks::PowerResetDone() {
    tune_.Close();
    main_.SetVisible(QStringLiteral("PasswordPL"), false);
    main_.SetVisible(QStringLiteral("VersionPL"), true);
}

// FactoryRestoreReset runs while the argument is built, so before the tune dialog closes.
void AppHooks::FactoryRestoreDone() {
    CommandEndedLink(QStringLiteral("FactoryRestored"), comm_.FactoryRestoreReset());
}

void AppHooks::PasswordResetDone() {
    CommandEndedLink(QStringLiteral("PasswordsReset"));
}

// The controller starts afresh after these commands: the calibration dialog goes with the connection.
void AppHooks::CommandEndedLink(const QString& textKey, const QString& alsoTell) {
    tune_.Close();
    main_.SetVisible(QStringLiteral("PasswordPL"), false);
    main_.SetVisible(QStringLiteral("VersionPL"), true);
    // Without notes only the message is left out. Main text A with extra text B gives "A; B"; with
    // no extra text it is A alone.
    if (notes)
        notes->Tell(alsoTell.isEmpty() ? MainText(textKey)
                                       : MainText(textKey) + QStringLiteral("; ") + alsoTell);
}

void AppHooks::ConnectionStarting() {
    // Nothing was hidden before the first connection; afterwards the last controller's layout is undone.
    if (connectedBefore_) live_.RestoreFullLayout();
    // Set after the test above and not cleared again: the first call leaves the layout alone,
    // later ones restore it before the callback runs.
    connectedBefore_ = true;
    if (onConnectionStarting) onConnectionStarting();
}

// This is the transfer's own ConnectionStarting, not the hook above, so the layout and
// onConnectionStarting are not touched.
void AppHooks::TransfersCleared() {
    transfer_.ConnectionStarting();
}

}  // namespace krv
