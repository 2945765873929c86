// The whole program against the controller simulator over a real pseudo-terminal: krvsim runs as its
// own process, the application is built in-process with COM1 pointing at the simulator's pty, in a
// fresh working directory (for its settings file) and configuration folder. Operator prompts are
// recorded, never shown.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <ostream>

#include "app/application.h"
#include "link/link_listener.h"
#include "link/serial_link.h"
#include "model/colours.h"
#include "model/window_fields.h"
#include "support/record_prompts.h"
#include "ui/forms/form_host.h"

// Window texts in test messages as text, not as arrays of characters.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace krv::test {

class SimProcess {
public:
    ~SimProcess() { Stop(); }
    // Starts krvsim with the given options; path is its pseudo-terminal. False when it did not start.
    bool Start(const QStringList& options, QString* path);
    void Stop();
    bool Running() const { return process_ && process_->state() == QProcess::Running; }
    qint64 Pid() const { return process_ ? process_->processId() : 0; }  // to freeze it (SIGSTOP)
    QString Output() const;  // what it wrote on stderr so far (its summary lines)
    // With --log among the options: the frame log lines (direction, framing, bytes in hex) so far.
    QStringList LogLines() const;

private:
    std::unique_ptr<QProcess> process_;
    mutable QString err_;
};

// Runs the event loop until pred holds or timeoutMs passed; returns pred().
bool WaitFor(const std::function<bool()>& pred, int timeoutMs);
void RunFor(int ms);

// Asks a child to end, then kills it if it has not within 3 s.
void EndProcess(QProcess& process);

// Acts on one form's controls as the operator does, through the widgets' own events (key presses,
// clicks, choices), so the handler names and Tags that reach the handlers are those of the form's
// tables. Also reads what the operator sees: whether a control is on screen and a panel's look.
class Operator {
public:
    explicit Operator(FormHost& host) : host_(host) {}

    void Type(const QString& name, const QString& text);  // an edit's change handler runs as typed
    void PressEnter(const QString& name);
    void Enter(const QString& name, const QString& text) {
        Type(name, text);
        PressEnter(name);
    }
    void Click(const QString& name);              // click panel, button or check box
    void DoubleClick(const QString& name);        // click panel, or any control with a double-click handler
    void Choose(const QString& name, int index);  // drop-down entry or radio-group item
    void ChooseCell(const QString& name, int col, int row);
    void SetSpin(const QString& name, int value);

    // On screen within the form: the control and every container up to the form are shown.
    bool Shown(const QString& name) const;
    Colour Background(const QString& name) const;  // a panel's own background (0 when it has none)
    Colour TextColour(const QString& name) const;
    Bevel BevelOf(const QString& name) const;
    // A mode panel's lit look: raised, in the given colour, white text.
    bool Lit(const QString& name, Colour colour) const;
    bool Dark(const QString& name) const;  // lowered, medium gray, silver text

private:
    QWidget* Widget(const QString& name) const;
    FormHost& host_;
};

class AppFixture {
public:
    AppFixture();
    ~AppFixture();

    // Starts the simulator and the program (shown, settings file read). False when either failed.
    bool Start(const QStringList& simOptions = {});
    bool StartSim(const QStringList& simOptions);  // (again) under the same terminal link
    // The program alone, started afresh (the simulator keeps running): a window that knows nothing of
    // the controller yet, with the same working directory and configuration.
    void RestartApp();
    // Sets the link bar, then presses connect; true once the firmware version has been read.
    bool Connect(int timeoutMs = 5000);
    // Presses connect; true once replies are being accepted (the version read may have been lost).
    bool ConnectPolling(int timeoutMs = 5000);
    void SetLinkBar(int baudIndex, int dataIndex, int parityIndex, int stopIndex, bool ascii, int address);

    WindowFields& Main();
    AppState& State() { return app->State(); }
    QString WorkDir() const { return work_.path(); }
    QString ConfigDir() const { return config_.path(); }  // where the program's krvset.ini is read

    FormHost& MainHost();
    Operator MainWindow() { return Operator(MainHost()); }
    // Disconnects when connected, then Connect().
    bool Reconnect(int timeoutMs = 5000);
    // Until the write slot is empty and no pass is due to read the parameter block.
    bool WaitParamsRead(int timeoutMs = 10000);
    // Until the live display shows every block decoded so far (it is painted at most 20 times a second).
    bool WaitDisplayed(int timeoutMs = 3000);
    // The first line of a file in the working directory ("" when there is none).
    QString WorkFileLine(const QString& name) const;

    SimProcess sim;
    QString simPath;
    QString com1;  // what COM1 stands for; empty: the simulator's terminal
    RecordPrompts prompts;
    std::unique_ptr<Application> app;

private:
    void StartApp();

    QTemporaryDir work_;
    QTemporaryDir config_;
    QString previousDir_;
};

// Calls back for every request the program's link puts on the line, while it lives: how a test follows
// the poll steps and writes as they go out.
class WatchSent : public LinkListener {
public:
    WatchSent(AppFixture& f, std::function<void(const SentFrame&)> onSent)
        : link_(f.app->Link()), onSent_(std::move(onSent)) {
        link_.AddListener(this);
    }
    ~WatchSent() override { link_.RemoveListener(this); }
    WatchSent(const WatchSent&) = delete;
    WatchSent& operator=(const WatchSent&) = delete;
    void FrameSent(const SentFrame& frame) override { onSent_(frame); }

private:
    SerialLink& link_;
    std::function<void(const SentFrame&)> onSent_;
};

}  // namespace krv::test
