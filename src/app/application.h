// The whole program: the forms created hidden in their order (main window, communication settings,
// calibration, passwords, pattern editor), the shared state, the configuration, the serial link and the
// poll schedule, and every module's handlers bound to its form. Tests build one with their own port
// assignment and operator prompts.
#pragma once

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "model/app_state.h"

namespace krv {

class OperatorPrompts;
class StatusNotes;
class FormHost;
class TMainProg;
class TMZQ1;
class TTUNE;
class TSECRET;
class TProg;
class ProgramTransfer;
class ProgramFileCommands;
class AccessView;
class StatusDecoder;
class FreshnessPresenter;
class ParamDecoder;
class ParameterEntry;
class PasswordLock;
class QtPrompts;
class PortSwitch;
class QtWindowTimer;
class SerialLink;
class PollSchedule;
class AppHooks;
class TrafficMonitor;
class MonitorWindow;
class StatusFeed;
class LinkTap;
class TrendRecording;
class Translations;
namespace backup {
class BackupSession;
class BackupWindow;
}  // namespace backup

struct AppOptions {
    QMap<int, QString> ports;            // --port COMn=PATH (or tcp://, rfc2217://)
    std::optional<double> scale;         // none: the monitor rule
    OperatorPrompts* prompts = nullptr;  // none: message boxes and file dialogs
    QString defaultsFile;                // empty: beside the program
    QString userConfigFile;              // empty: krvset.ini in the configuration folder
    bool discoverDevices = true;         // also number the serial devices the system reports
    QString language;                    // --language: "en" or "zh"; empty: krvset.ini, else Chinese
};

class Application {
public:
    explicit Application(const AppOptions& options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void Show();  // the main window's first show reads the settings file into the link bar

    AppState& State() { return state_; }
    TMainProg& Main() { return *main_; }
    StatusNotes& Notes();  // the main window's status line
    FormHost& CommDialog() { return *commHost_; }
    FormHost& TuneDialog() { return *tuneHost_; }
    FormHost& SecretDialog() { return *secretHost_; }
    FormHost& ProgDialog() { return *progHost_; }
    TProg& ProgEditor() { return *prog_; }
    SerialLink& Link() { return *link_; }
    // The live block's decoder and its paced painting of the window.
    StatusDecoder& LiveDisplay() { return *live_; }
    PollSchedule& Schedule() { return *schedule_; }
    PortSwitch& Port() { return *port_; }
    QtWindowTimer& Timer1() { return *timer1_; }
    QtWindowTimer& Timer2() { return *timer2_; }
    TrafficMonitor& Monitor() { return *monitor_; }
    MonitorWindow& MonitorView() { return *monitorWindow_; }
    TrendRecording& Recording() { return *recording_; }   // the trend recorder and its window
    backup::BackupSession& Backup() { return *backup_; }  // back up, restore and compare the controller
    backup::BackupWindow& BackupView() { return *backupWindow_; }

private:
    AppState state_;
    std::unique_ptr<Translations> translations_;  // first in, last out: every text is read through it
    std::unique_ptr<QtPrompts> ownPrompts_;
    OperatorPrompts* prompts_ = nullptr;
    std::unique_ptr<TMainProg> main_;
    std::unique_ptr<FormHost> commHost_, tuneHost_, secretHost_, progHost_;
    std::unique_ptr<TMZQ1> comm_;
    std::unique_ptr<TTUNE> tune_;
    std::unique_ptr<TSECRET> secret_;
    std::unique_ptr<TProg> prog_;
    std::unique_ptr<ProgramTransfer> transfer_;
    std::unique_ptr<ProgramFileCommands> files_;
    std::unique_ptr<AccessView> access_;
    std::unique_ptr<StatusDecoder> live_;
    std::unique_ptr<FreshnessPresenter> freshness_;
    std::unique_ptr<ParamDecoder> params_;
    std::unique_ptr<ParameterEntry> entry_;
    std::unique_ptr<PasswordLock> lock_;
    std::unique_ptr<PortSwitch> port_;
    std::unique_ptr<QtWindowTimer> timer1_, timer2_;
    std::unique_ptr<SerialLink> link_;
    std::unique_ptr<PollSchedule> schedule_;
    std::unique_ptr<AppHooks> hooks_;
    std::unique_ptr<TrafficMonitor> monitor_;
    std::unique_ptr<MonitorWindow> monitorWindow_;
    std::unique_ptr<StatusFeed> statusFeed_;
    std::unique_ptr<LinkTap> linkTap_;
    std::unique_ptr<backup::BackupSession> backup_;
    std::unique_ptr<backup::BackupWindow> backupWindow_;
    std::unique_ptr<TrendRecording> recording_;  // last: it goes first, before the window it sits on
};

}  // namespace krv
