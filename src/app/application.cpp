/*
 * Builds and connects the program's objects in one constructor, whose statement order is the order
 * of dependence: prompts and configuration, forms, the modules that work on them, port and link,
 * hooks and schedule, then monitor, backup and recording. Modules share one state object and reach
 * each other through references or through callbacks that capture raw pointers to the members.
 * Such a pointer is good only while its member lives, so a new callback must not be called after
 * its target is destroyed. The destructor therefore takes the backup, the link and the schedule
 * down by hand before the members go in reverse order of declaration.
 */
#include "app/application.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>

#include "app/app_hooks.h"
#include "app/config.h"
#include "app/language.h"
#include "backup/backup_session.h"
#include "backup/backup_window.h"
#include "calibration/calibration_dialog.h"
#include "calibration/calibration_form.h"
#include "link/poll_schedule.h"
#include "link/port_list.h"
#include "link/port_switch.h"
#include "link/qt_window_timer.h"
#include "link/serial_link.h"
#include "model/register_map.h"
#include "monitor/link_tap.h"
#include "monitor/monitor_window.h"
#include "monitor/status_feed.h"
#include "monitor/traffic_monitor.h"
#include "patterns/pattern_editor.h"
#include "patterns/pattern_editor_form.h"
#include "patterns/program_file_commands.h"
#include "patterns/program_transfer.h"
#include "record/trend_recording.h"
#include "ui/forms/form_access.h"
#include "ui/forms/form_builder.h"
#include "ui/forms/form_host.h"
#include "ui/forms/form_scaling.h"
#include "ui/forms/image_box.h"
#include "ui/forms/qt_prompts.h"
#include "ui/screens/access_view.h"
#include "ui/screens/comm_settings_dialog.h"
#include "ui/screens/freshness_presenter.h"
#include "ui/screens/live_presenter.h"
#include "ui/screens/main_window.h"
#include "ui/screens/main_window_texts.h"
#include "ui/screens/parameter_entry.h"
#include "ui/screens/parameter_presenter.h"
#include "ui/screens/password_dialog.h"
#include "ui/screens/password_lock.h"

namespace krv {

namespace {

constexpr int kLivePaintIntervalMs = 50;

// The controls are built before scaling and tab ordering, because both work on what the form
// already holds. A scale of exactly 1.0 leaves the design sizes as they are.
std::unique_ptr<FormHost> MakeDialog(const FormSpec& design, const std::vector<ControlSpec>& controls,
                                     QWidget* owner, double scale) {
    auto host = std::make_unique<FormHost>(design, owner);
    BuildForm(*host, controls);
    if (scale != 1.0) ScaleForm(*host, scale);
    OrderTabsByRows(*host);
    return host;
}

// The order of the list is the priority: the first path that exists wins. An empty string means
// that none does.
QString FirstExisting(const QStringList& paths) {
    for (const QString& p : paths)
        if (QFileInfo::exists(p)) return p;
    return {};
}

}  // namespace

Application::Application(const AppOptions& options) {
    // Prompts passed in are borrowed, so the caller must keep them alive as long as this object;
    // otherwise ownPrompts_ holds the pair's only owner. The rest of the code uses prompts_ and
    // need not know which it is.
    if (options.prompts) {
        prompts_ = options.prompts;
    } else {
        ownPrompts_ = std::make_unique<QtPrompts>();
        prompts_ = ownPrompts_.get();
    }

    // A defaults file named in the options is taken without checking that it exists; only the
    // candidates are searched.
    const QString defaults =
        options.defaultsFile.isEmpty() ? FirstExisting(DefaultsFileCandidates()) : options.defaultsFile;
    const Config config =
        LoadConfig(defaults, options.userConfigFile.isEmpty() ? UserConfigFile() : options.userConfigFile);
    state_.codes = config.codes;
    // Before the first form: each text is translated as it is assigned.
    translations_ =
        std::make_unique<Translations>(options.language.isEmpty() ? config.language : options.language);
    // With discoverDevices off the system is not asked for its ports, and only those from the
    // options and the configuration are assigned.
    const PortAssignment ports = AssignPorts(
        options.ports, config.ports, options.discoverDevices ? DiscoverSerialDevices() : QStringList());

    // The main window first, then the dialogs, all hidden until asked for.
    main_ = std::make_unique<TMainProg>(options.scale);
    // The program's own prompts are made before any window exists, so they get their parent only
    // now. Prompts passed in are left as they are.
    if (ownPrompts_) ownPrompts_->SetParent(main_->Window());
    QWidget* owner = main_->Window();
    // options.scale may be empty, so the dialogs take the scale the main window really applied and
    // match it.
    const double scale = main_->ScaleApplied();
    commHost_ = MakeDialog(MzqFormSpec(), MzqControls(), owner, scale);
    tuneHost_ = MakeDialog(TuneFormSpec(), TuneControls(), owner, scale);
    secretHost_ = MakeDialog(SecretFormSpec(), SecretControls(), owner, scale);
    progHost_ = MakeDialog(ProgFormSpec(), ProgControls(), owner, scale);

    WindowFields& mainFields = main_->Fields();
    comm_ = std::make_unique<TMZQ1>(state_, commHost_->Fields(), mainFields, *prompts_);
    tune_ = std::make_unique<TTUNE>(state_, tuneHost_->Fields(), *prompts_);
    secret_ = std::make_unique<TSECRET>(state_, secretHost_->Fields(), mainFields, *prompts_);
    // The callback keeps the host's pointer, not a reference to a local that ends with the
    // constructor. progHost_ is declared before prog_ and so outlives it. If the control is
    // missing or is no ImageBox, the cast gives null and the image is dropped.
    FormHost* progHost = progHost_.get();
    prog_ = std::make_unique<TProg>(state_, progHost_->Fields(), *prompts_, [progHost](const QImage& image) {
        if (auto* box = qobject_cast<ImageBox*>(progHost->Find(QStringLiteral("ProgCurve"))))
            box->SetImage(image);
    });
    transfer_ = std::make_unique<ProgramTransfer>(state_, progHost_->Fields(), *prompts_);
    files_ = std::make_unique<ProgramFileCommands>(state_, progHost_->Fields(), *prompts_);
    access_ = std::make_unique<AccessView>(state_, mainFields);
    live_ = std::make_unique<StatusDecoder>(state_, mainFields, *access_);
    // The live display follows the model at most 20 times a second, after the next request is out.
    live_->SetPaintInterval(kLivePaintIntervalMs);
    // The first listener of the model: values the controller has not confirmed lately look stale.
    freshness_ = std::make_unique<FreshnessPresenter>(state_, mainFields, &main_->Notes());
    // The curve is drawn in one place, the editor; the transfer, the file commands and the
    // parameter decoder are each handed a call to it.
    TProg* prog = prog_.get();
    transfer_->SetDrawCurve([prog] { prog->DrawCurve(); });
    files_->SetDrawCurve([prog] { prog->DrawCurve(); });
    params_ = std::make_unique<ParamDecoder>(state_, mainFields, &progHost_->Fields(),
                                             [prog] { prog->DrawCurve(); });
    ParamDecoder* params = params_.get();
    // The entry reaches the decoder only through these two calls, so params_ has to exist first.
    // RowOf turns the block's id into the row that Paint wants.
    entry_ = std::make_unique<ParameterEntry>(
        state_, mainFields, *prompts_, [params](int g, int c, int v) { params->UpdateModePanels(g, c, v); },
        [params](BlockId id) { params->Paint(RowOf(id)); });

    port_ = std::make_unique<PortSwitch>(ports);
    timer1_ = std::make_unique<QtWindowTimer>(500, true);
    timer2_ = std::make_unique<QtWindowTimer>(1000, false);
    link_ = std::make_unique<SerialLink>(state_, *port_, mainFields, *prompts_, *timer1_, *timer2_);
    hooks_ = std::make_unique<AppHooks>(*live_, *params_, *secret_, *tune_, *comm_, *transfer_, mainFields);
    StatusNotes& notes = main_->Notes();
    entry_->SetNotes(&notes);
    hooks_->notes = &notes;
    secret_->SetNotes(&notes);
    comm_->SetNotes(&notes);
    transfer_->SetNotes(&notes);
    ParameterEntry* entry = entry_.get();
    TTUNE* tuneDialog = tune_.get();
    // Chooses how a refused write is named to the operator. The settings register is tested first,
    // then the tune dialog is asked whether the write was its own, and what neither claims is
    // passed on with register, value and code alone.
    hooks_->onWriteRefused = [entry, tuneDialog](uint16_t reg, uint16_t value, int code) {
        QString setting;
        QString valueText;
        // A name before :: is looked up only among namespaces, types and templates, so the
        // parameter reg does not hide the namespace reg.
        if (reg == reg::kCommSettings)
            // No field shows the settings word: it is named by the settings it asked for, no value shown.
            entry->WriteRefused(reg, value, code,
                                QStringLiteral("%1 (%2)").arg(MainText(QStringLiteral("CommSetupBt")),
                                                              CommSettingsText(value)));
        else if (tuneDialog->Refused(reg, value, &setting, &valueText))
            entry->WriteRefused(reg, value, code, setting, valueText);
        else
            entry->WriteRefused(reg, value, code);
    };
    // Link and schedule need each other: the schedule takes the link by reference when it is made,
    // and the link gets the schedule and the hooks afterwards through setters.
    schedule_ = std::make_unique<PollSchedule>(state_, *link_, mainFields, *hooks_);
    link_->SetSchedule(schedule_.get());
    link_->SetHooks(hooks_.get());
    SerialLink* link = link_.get();
    // The link took both timers when it was made, so their timeouts can be tied to it only now.
    timer1_->onTimeout = [link] { link->Timer1Timer(); };
    timer2_->onTimeout = [link] { link->Timer2Timer(); };

    FormHost* commHost = commHost_.get();
    TTUNE* tune = tune_.get();
    // The lock opens the dialogs without knowing their classes. The communication and program
    // forms have no Show call here: each is shown by setting the field that bears the form's own
    // name visible.
    lock_ = std::make_unique<PasswordLock>(
        state_, mainFields, *prompts_,
        PasswordLock::Dialogs{
            .showTune = [tune] { tune->Show(); },
            .closeTune = [tune] { tune->Close(); },
            .showCommSettings = [commHost] { commHost->Fields().SetVisible(commHost->Name(), true); },
            .showProgEditor = [progHost] { progHost->Fields().SetVisible(progHost->Name(), true); },
        });

    lock_->SetNotes(&notes);

    // Handlers of every form.
    FormEvents& events = main_->Events();
    entry_->Bind(events);
    lock_->Bind(events);
    events.Bind(QStringLiteral("StartBtClick"), [link](const ControlEvent&) { link->StartBtClick(); });
    events.Bind(QStringLiteral("FormClose"), [link](const ControlEvent&) { link->FormClose(); });
    TMZQ1* comm = comm_.get();
    // What the configuration files hold that could not be taken, in the window's language.
    QStringList problems;
    for (const ConfigProblem& p : config.problems)
        problems << ConfigProblemText(p);
    StatusNotes* notesOf = &notes;
    // The problems are captured by value, since the constructor's list is gone when the window is
    // shown.
    events.Bind(QStringLiteral("FormShow"), [comm, notesOf, problems](const ControlEvent&) {
        // A settings file that is there but was not used is told with the configuration's problems.
        const QString notUsed = comm->ReadSettingsFile();
        // Nothing is told here when the settings file raised no complaint, as the constructor has
        // already told the problems. Otherwise both go into one message: problems A and B with
        // complaint C give "A; B; C".
        if (!notUsed.isEmpty())
            notesOf->Tell(QStringList(problems + QStringList{notUsed}).join(QStringLiteral("; ")));
    });
    comm_->Bind(commHost_->Events());
    // The link's configuration is fetched at each change, not when the handler is bound.
    events.Bind(QStringLiteral("LinkBarChange"),
                [comm, link](const ControlEvent&) { comm->LinkBarChanged(link->Config()); });
    tune_->Bind(tuneHost_->Events());
    secret_->Bind(secretHost_->Events());
    prog_->Bind(progHost_->Events());
    transfer_->Bind(progHost_->Events());
    files_->Bind(progHost_->Events());

    // The traffic monitor: statistics for the status line always, its window on the button or Ctrl+M.
    monitor_ = std::make_unique<TrafficMonitor>();
    monitorWindow_ = std::make_unique<MonitorWindow>(*monitor_, *prompts_, main_->Window());
    statusFeed_ = std::make_unique<StatusFeed>(*monitor_, Notes());
    linkTap_ = std::make_unique<LinkTap>(*monitor_, state_);
    link_->AddListener(linkTap_.get());
    MonitorWindow* monitorWindow = monitorWindow_.get();
    // show alone does not bring a window that is already open but covered to the front; raise and
    // activateWindow do that.
    auto showMonitor = [monitorWindow] {
        monitorWindow->show();
        monitorWindow->raise();
        monitorWindow->activateWindow();
    };
    events.Bind(QStringLiteral("MonitorBtClick"), [showMonitor](const ControlEvent&) { showMonitor(); });
    // The main window owns the shortcut and deletes it. The application-wide context lets the keys
    // work while a dialog or another window of the program is active.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), main_->Window());
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, shortcut, showMonitor);
    StatusFeed* feed = statusFeed_.get();
    // Whatever kind of port it is, why it would not open or was lost: status line and monitor.
    port_->onProblem = [feed](const PortProblem& problem) { feed->TellPortProblem(problem.Text()); };
    TrafficMonitor* monitor = monitor_.get();
    PortSwitch* port = port_.get();
    FreshnessPresenter* freshness = freshness_.get();
    // Runs at every start of a connection, so port number and device path are read then; number 3
    // is recorded as "COM3" followed by its path.
    hooks_->onConnectionStarting = [monitor, port, feed, freshness] {
        const int n = port->Line().portNumber;
        monitor->ConnectionOpened(QStringLiteral("COM%1 %2").arg(n).arg(port->DevicePath(n)));
        feed->ConnectionOpened();
        // Other programs reading the device: told now, and again with the silence they cause.
        const PortProblem shared = port->Sharing();
        // Set even when nothing shares the port, so that the cause found for an earlier connection
        // is replaced. The status line hears only of a real problem.
        freshness->SetSilenceCause(shared.Text());
        if (shared.kind != PortProblemKind::None) feed->TellPortProblem(shared.Text());
    };

    // Back up, restore and compare the whole controller, in a window of its own.
    backup_ = std::make_unique<backup::BackupSession>(state_, [link] { return link->SlaveAddress(); });
    backup::BackupSession* backup = backup_.get();
    hooks_->onWriteAcknowledged = [backup](uint16_t reg, uint16_t value) {
        backup->WriteAcknowledged(reg, value);
    };
    // onWriteRefused already serves the parameter entry, so the backup listens on the second
    // callback and both hear of each refusal.
    hooks_->onWriteRefusedToo = [backup](uint16_t reg, uint16_t value, int code) {
        backup->WriteRefused(reg, value, code);
    };
    hooks_->onReadRefused = [backup](const PollBlock& block, int code) { backup->ReadRefused(block, code); };
    backupWindow_ = std::make_unique<backup::BackupWindow>(*backup_, *prompts_, main_->Window());
    backup::BackupWindow* backupWindow = backupWindow_.get();
    events.Bind(QStringLiteral("BackupBtClick"), [backupWindow](const ControlEvent&) {
        backupWindow->show();
        backupWindow->raise();
        backupWindow->activateWindow();
    });

    // Recording gets the same defaults and user file paths that the configuration was loaded from.
    recording_ = std::make_unique<TrendRecording>(TrendRecording::Wiring{
        state_, main_->Window(), events, main_->Notes(), *prompts_, *port_, *link_, defaults,
        options.userConfigFile.isEmpty() ? UserConfigFile() : options.userConfigFile});

    // Creating the window lists the ports and puts the schedule at its start.
    link_->FillPortList(ports.present);

    if (!problems.isEmpty()) notes.Tell(problems.join(QStringLiteral("; ")));
}

// The backup window goes before the session it refers to. Resetting the link here, not leaving it
// to the member order, keeps its listener linkTap_, its hooks and its schedule alive until it is
// gone; linkTap_ is declared later and would otherwise be destroyed first.
Application::~Application() {
    backupWindow_.reset();
    backup_.reset();
    // The link goes before the port it talks to; the dialogs before the window that owns them.
    link_.reset();
    schedule_.reset();
    // The callback points at the status feed, which is destroyed before the port, so it is cleared
    // while both still exist.
    port_->onProblem = nullptr;
}

// The constructor calls this too, so main_ must be made before the first use.
StatusNotes& Application::Notes() {
    return main_->Notes();
}

void Application::Show() {
    main_->Show();
}

}  // namespace krv
