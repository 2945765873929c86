#include "record/trend_recording.h"

#include <QDateTime>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "model/AppState.h"
#include "model/StatusNotes.h"
#include "record/trend_window.h"
#include "ui/FormEvents.h"

namespace krv {

TrendRecording::TrendRecording(const Wiring& w) {
    QStringList problems;
    const RecorderSettings settings = LoadRecorderSettings(w.defaultsFile, w.userConfigFile, &problems);
    recorder_ = std::make_unique<Recorder>(settings);
    StatusNotes* notes = &w.notes;
    recorder_->SetProblemSink([notes](const QString& text) { notes->Tell(text); });
    for (const QString& p : problems)
        qWarning("%s", qPrintable(p));

    AppState* state = &w.state;
    TrendWindow::Sources sources;
    // The editor's tables count only when they hold a whole pattern set (read from the controller or a
    // file); a half-filled grid would plan a program the controller does not run.
    sources.patterns = [state]() -> const PatternState* {
        return state->patterns.bPatternSetShown ? &state->patterns : nullptr;
    };
    window_ = std::make_unique<TrendWindow>(recorder_->DatabasePath(), w.prompts, sources, w.mainWindow);
    TrendWindow* window = window_.get();
    QObject::connect(recorder_.get(), &Recorder::Written, window, &TrendWindow::OnWritten);
    w.mainEvents.Bind(QStringLiteral("TrendBtClick"),
                      [window](const ControlEvent&) { window->ShowWindow(); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), w.mainWindow);
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window] { window->ShowWindow(); });
}

TrendRecording::~TrendRecording() {
    window_.reset();
    recorder_.reset();
}

void TrendRecording::ConnectionStarted(const ConnectionInfo& info) {
    recorder_->ConnectionStarted(info, QDateTime::currentMSecsSinceEpoch());
}

void TrendRecording::FirmwareKnown(int versionWord) {
    recorder_->FirmwareKnown(versionWord);
}

void TrendRecording::ConnectionEnded() {
    recorder_->ConnectionEnded();
}

void TrendRecording::OnLivePass(const LiveSample& sample) {
    recorder_->OnLivePass(sample);
    window_->OnLivePass(sample);
}

}  // namespace krv
