/*
 * Connects the controller model to the recorder and the trend window. A ModelFeed listening on the
 * model calls back into the four methods at the end, which hand connection events to the recorder
 * and each live pass to both recorder and window. The window is also given the database path and
 * the recorder's Written signal, and reads the pattern state through callbacks. The constructor
 * builds recorder, window and feed in that order, since each needs the ones before it, and the
 * destructor detaches the feed first.
 */
#include "record/trend_recording.h"

#include <QDateTime>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "link/port_switch.h"
#include "link/serial_link.h"
#include "model/app_state.h"
#include "model/status_notes.h"
#include "record/model_feed.h"
#include "record/trend_window.h"
#include "ui/forms/form_events.h"

namespace krv {

namespace {

ConnectionInfo LineOf(const PortSwitch& port, const SerialLink& link) {
    const LineSettings line = port.Line();
    ConnectionInfo info;
    info.port = QStringLiteral("COM%1 %2").arg(line.portNumber).arg(port.DevicePath(line.portNumber));
    info.address = link.SlaveAddress();
    info.baud = line.baud;
    info.dataBits = line.dataBits;
    // Any parity other than None or Even is recorded as O.
    info.parity = line.parity == Parity::None   ? QStringLiteral("N")
                  : line.parity == Parity::Even ? QStringLiteral("E")
                                                : QStringLiteral("O");
    info.stopBits = line.stopBits;
    info.framing = link.Ascii() ? QStringLiteral("ASCII") : QStringLiteral("RTU");
    return info;
}

}  // namespace

TrendRecording::TrendRecording(const Wiring& w) : state_(w.state) {
    QStringList problems;
    const RecorderSettings settings = LoadRecorderSettings(w.defaultsFile, w.userConfigFile, &problems);
    recorder_ = std::make_unique<Recorder>(settings);
    // The lambdas capture pointers to the wired objects, not w itself, which need not outlive the
    // constructor; the objects must.
    StatusNotes* notes = &w.notes;
    recorder_->SetProblemSink([notes](const QString& text) { notes->Tell(text); });
    for (const QString& p : problems)
        qWarning("%s", qPrintable(p));

    AppState* state = &w.state;
    TrendWindow::Sources sources;
    // The editor's tables count only when they hold a whole pattern set (read from the controller or a
    // file); a half-filled grid would plan a program the controller does not run.
    sources.patterns = [state]() -> const PatternState* {
        // The flag is read at each call, and the pointer is to the live tables, not a copy.
        return state->patterns.bPatternSetShown ? &state->patterns : nullptr;
    };
    // The chain of a planned curve starts at the channel's start pattern and step, as last read.
    auto parameter = [state](BlockId block, int channel) -> std::optional<int> {
        const Stamped<uint16_t>* word = state->model.Parameter(block, channel);
        // A word that is absent, never stamped or above 7 yields no value: 7 passes, 8 does not.
        if (!word || !word->at.Known() || word->value > 7) return std::nullopt;
        return int(word->value);
    };
    sources.startPattern = [parameter](int c) { return parameter(BlockId::StartPatterns, c); };
    sources.startStep = [parameter](int c) { return parameter(BlockId::StartSteps, c); };
    sources.recordIntervalMs = settings.intervalMs;
    window_ = std::make_unique<TrendWindow>(recorder_->DatabasePath(), w.prompts, sources, w.mainWindow);
    TrendWindow* window = window_.get();
    QObject::connect(recorder_.get(), &Recorder::Written, window, &TrendWindow::OnWritten);
    w.mainEvents.Bind(QStringLiteral("TrendBtClick"),
                      [window](const ControlEvent&) { window->ShowWindow(); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), w.mainWindow);
    // Without this the shortcut would work only while the main window is the active one.
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window] { window->ShowWindow(); });

    // The line is read when the feed asks for it, not here. The other callbacks use recorder_ and
    // window_, so both must exist before the listener is added.
    feed_ = std::make_unique<ModelFeed>(ModelFeed::Sinks{
        .line = [port = &w.port, link = &w.link] { return LineOf(*port, *link); },
        .opened = [this](const ConnectionInfo& info) { ConnectionStarted(info); },
        .firmware = [this](int word) { FirmwareKnown(word); },
        .closed = [this] { ConnectionEnded(); },
        .pass = [this](const LiveSample& sample) { OnLivePass(sample); },
    });
    state_.model.AddListener(feed_.get());
}

TrendRecording::~TrendRecording() {
    // Must come first: a model event arriving after the resets would reach null pointers through
    // the feed's callbacks.
    state_.model.RemoveListener(feed_.get());
    window_.reset();
    recorder_.reset();
}

void TrendRecording::ConnectionStarted(const ConnectionInfo& info) {
    // The start is wall-clock time in UTC milliseconds, taken at this call.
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
    // The window gets the pass directly, without waiting for the recorder's Written signal.
    window_->OnLivePass(sample);
}

}  // namespace krv
