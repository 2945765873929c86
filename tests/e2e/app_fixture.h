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

#include "app/Application.h"
#include "model/WindowFields.h"
#include "support/RecordPrompts.h"

namespace krv::test {

class SimProcess {
public:
    ~SimProcess() { Stop(); }
    // Starts krvsim with the given options; path is its pseudo-terminal. False when it did not start.
    bool Start(const QStringList& options, QString* path);
    void Stop();
    bool Running() const { return process_ && process_->state() == QProcess::Running; }
    QString Output() const;  // what it wrote on stderr so far (its summary lines)

private:
    std::unique_ptr<QProcess> process_;
    mutable QString err_;
};

// Runs the event loop until pred holds or timeoutMs passed; returns pred().
bool WaitFor(const std::function<bool()>& pred, int timeoutMs);
void RunFor(int ms);

class AppFixture {
public:
    AppFixture();
    ~AppFixture();

    // Starts the simulator and the program (shown, settings file read). False when either failed.
    bool Start(const QStringList& simOptions = {});
    bool StartSim(const QStringList& simOptions);  // (again) under the same terminal link
    // Sets the link bar, then presses connect; true once the firmware version has been read.
    bool Connect(int timeoutMs = 5000);
    void SetLinkBar(int baudIndex, int dataIndex, int parityIndex, int stopIndex, bool ascii, int address);

    WindowFields& Main();
    AppState& State() { return app->State(); }
    QString WorkDir() const { return work_.path(); }

    SimProcess sim;
    QString simPath;
    RecordPrompts prompts;
    std::unique_ptr<Application> app;

private:
    QTemporaryDir work_;
    QTemporaryDir config_;
    QString previousDir_;
};

}  // namespace krv::test
