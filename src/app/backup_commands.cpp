#include "app/backup_commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

#include "app/application.h"
#include "app/config.h"
#include "app/language.h"
#include "backup/backup_texts.h"
#include "backup/headless_link.h"
#include "collect/collector.h"
#include "collect/plant_config.h"
#include "link/comm_settings.h"
#include "link/modbus_frame.h"
#include "link/port_list.h"
#include "model/operator_prompts.h"

namespace krv {

namespace {

using namespace backup;

enum class Kind { Backup, Restore, Compare };

void Out(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void Err(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// Nothing is ever asked. The link's one message, the box that the port does not exist, is not
// repeated: the command tells the port's own reason instead, which the box would contradict for a
// device that is there but may not be opened or is held.
class StderrPrompts : public OperatorPrompts {
public:
    void Message(const QString&, const QString&) override {}
    bool Confirm(const QString&, const QString&) override { return false; }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&) override { return {}; }
};

// Tells when a live pass has been read (from then on the layout and the access level are known) and
// when the connection ends.
class LinkWatch : public ModelListener {
public:
    LinkWatch(ControllerModel& model, std::function<void()> onLivePass, std::function<void()> onLost)
        : model_(model), onLivePass_(std::move(onLivePass)), onLost_(std::move(onLost)) {
        model_.AddListener(this);
    }
    ~LinkWatch() override { model_.RemoveListener(this); }
    LinkWatch(const LinkWatch&) = delete;
    LinkWatch& operator=(const LinkWatch&) = delete;

    void OnLivePass(const ControllerModel&) override { onLivePass_(); }
    void OnConnectionChanged(const ControllerModel& model) override {
        if (!model.Connected()) onLost_();
    }

private:
    ControllerModel& model_;
    std::function<void()> onLivePass_;
    std::function<void()> onLost_;
};

QString Name(Kind kind) {
    switch (kind) {
        case Kind::Backup:
            return QStringLiteral("backup");
        case Kind::Restore:
            return QStringLiteral("restore");
        case Kind::Compare:
            return QStringLiteral("compare");
    }
    return {};
}

int Usage(Kind kind, const QString& message) {
    Err(QStringLiteral("krvset %1: %2\nTry 'krvset %1 --help' for more information.")
            .arg(Name(kind), message));
    return 2;
}

QString HelpOf(Kind kind) {
    QString usage;
    switch (kind) {
        case Kind::Backup:
            usage = QStringLiteral(
                "Usage: krvset backup --port COMn=DEVICE [--settings WORD] [--calibration] FILE\n"
                "Reads every setting of the controller (parameters of every channel, the 152 pattern words,\n"
                "the program start settings) into the controller file FILE (JSON).\n");
            break;
        case Kind::Restore:
            usage = QStringLiteral(
                "Usage: krvset restore --port COMn=DEVICE [--settings WORD] [--map F=CHANNELS]... [--force] "
                "FILE\n"
                "Writes every setting of FILE that differs from the controller, reads everything back and\n"
                "verifies it; names every register refused or not verified. Another firmware or layout, "
                "or a\n"
                "file without the temperature unit, stops it before anything is written, unless --force is "
                "given.\n");
            break;
        case Kind::Compare:
            usage = QStringLiteral(
                "Usage: krvset compare --port COMn=DEVICE [--settings WORD] [--map F=CHANNELS]... FILE\n"
                "Lists every setting of FILE that differs on the controller, and what could not be "
                "compared\n"
                "(another layout: the controller's channels the file has nothing for).\n");
            break;
    }
    return usage +
           QStringLiteral(
               "\nOptions:\n"
               "  --port COMn=DEVICE   the controller's port: a serial device, tcp://HOST:PORT or\n"
               "                       rfc2217://HOST:PORT (or only COMn for a port given before)\n"
               "  --settings WORD      the controller's communication settings word (station address,\n"
               "                       baud rate, framing); default: the settings file, else 453\n"
               "  --calibration        backup: add the calibration values, for reference only\n"
               "  --map F=CHANNELS     restore, compare: file channel F onto CHANNELS (2, 1-4 or 1,3);\n"
               "                       repeatable; default: every channel onto itself\n"
               "  --force              restore: go on when firmware or layout differ, or the file\n"
               "                       has no temperature unit\n"
               "  --timeout SECONDS    give up when the controller does not answer for so long, or\n"
               "                       answers but does not give what is still to be read (15)\n"
               "\nExit status: 0 when everything was read (backup), written and verified (restore) or\n"
               "the same (compare); 1 otherwise; 2 for a wrong command line.");
}

int Run(Kind kind, const QStringList& arguments, const AppOptions& options) {
    // Scripts read English unless Chinese is asked for (--language zh).
    const Translations translations(options.language.isEmpty() ? QStringLiteral("en") : options.language);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("COMn=DEVICE"));
    const QCommandLineOption settings(QStringLiteral("settings"), QString(), QStringLiteral("WORD"));
    const QCommandLineOption calibration(QStringLiteral("calibration"));
    const QCommandLineOption map(QStringLiteral("map"), QString(), QStringLiteral("F=CHANNELS"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS"));
    parser.addOptions({help, port, settings, timeout});
    if (kind == Kind::Backup) parser.addOption(calibration);
    if (kind != Kind::Backup) parser.addOption(map);
    if (kind == Kind::Restore) parser.addOption(force);
    if (!parser.parse(QStringList{QStringLiteral("krvset")} + arguments))
        return Usage(kind, parser.errorText());
    if (parser.isSet(help)) {
        Out(HelpOf(kind));
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) return Usage(kind, QStringLiteral("give exactly one FILE"));
    const QString path = files.first();

    // Which COM number: the one this command's --port names, else the only one given before it. A
    // second one would be passed over without a word, and a restore meant for both would reach one.
    if (parser.values(port).size() > 1)
        return Usage(kind, QStringLiteral("give one --port: the command works on one controller at a time"));
    QMap<int, QString> ports = options.ports;
    int portNumber = 0;
    for (const QString& value : parser.values(port)) {
        int n = 0;
        QString device;
        QString why;
        if (ParsePortOption(value, &n, &device, &why)) {
            ports[n] = device;
        } else if (!why.isEmpty()) {
            return Usage(kind, QStringLiteral("--port ") + why);
        } else {
            bool ok = false;
            n = value.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) ? value.mid(3).toInt(&ok) : 0;
            if (!ok || n < 1 || n > 20)
                return Usage(
                    kind, QStringLiteral("--port wants COMn=DEVICE with n from 1 to 20, not: %1").arg(value));
        }
        portNumber = n;
    }
    if (portNumber == 0 && options.ports.size() == 1) portNumber = options.ports.firstKey();
    if (portNumber == 0) return Usage(kind, QStringLiteral("say which port: --port COMn=DEVICE"));

    const CommSettingsFileRead fromFile = CommSettingsFile().Read();
    int word = fromFile.word;
    if (parser.isSet(settings)) {
        // Decimal or 0x hex, as scan and the plant file take it: "0453" is 453, not octal.
        if (!collect::ParseSettingsWord(parser.value(settings), &word) ||
            PackCommSettingsWord(UnpackCommSettingsWord(word)) != word)
            return Usage(kind, QStringLiteral("--settings wants a communication settings word, not: %1")
                                   .arg(parser.value(settings)));
    } else if (!fromFile.diagnostic.isEmpty()) {
        // The defaults may not be what the controller speaks: say why they were taken.
        Err(QStringLiteral("krvset %1: %2 (%3)").arg(Name(kind), fromFile.diagnostic).arg(word));
    }
    // A word in the settings file that is none the controller can hold (written there by hand) would
    // be unpacked into the nearest choices, another address or baud rate, and the controller's silence
    // would be all that is told.
    if (!parser.isSet(settings) && PackCommSettingsWord(UnpackCommSettingsWord(word)) != word) {
        int checked = 0;
        QString why = QStringLiteral("no settings word 0 to 65535");
        // In range, it names the bits at fault; when those are sound, the address is.
        if (word >= 0 && word <= 0xFFFF && collect::ParseSettingsWord(QString::number(word), &checked, &why))
            why = QStringLiteral("its station address (bits 15..8) is %1: 1 to 247").arg(word >> 8);
        Err(QStringLiteral("krvset %1: %2 holds %3: %4; give --settings WORD")
                .arg(Name(kind), QString::fromLatin1(CommSettingsFile::kFileName))
                .arg(word)
                .arg(why));
        return 1;
    }
    // No controller answers RTU in 7-bit characters.
    if (const CommSettings asked = UnpackCommSettingsWord(word);
        asked.protocolIndex == 1 && asked.dataBitsIndex == 0) {
        const QString why = QStringLiteral("RTU needs 8 data bits: the settings word says 7");
        if (parser.isSet(settings)) return Usage(kind, why);
        Err(QStringLiteral("krvset %1: %2 holds %3: %4; give --settings WORD")
                .arg(Name(kind), QString::fromLatin1(CommSettingsFile::kFileName))
                .arg(word)
                .arg(why));
        return 1;
    }
    int stallSeconds = 15;
    if (parser.isSet(timeout)) {
        bool ok = false;
        stallSeconds = parser.value(timeout).toInt(&ok);
        if (!ok || stallSeconds < 1 || stallSeconds > 3600)
            return Usage(kind, QStringLiteral("--timeout wants 1 to 3600 seconds"));
    }

    std::optional<ControllerImage> file;
    ChannelMap channelMap;
    if (kind != Kind::Backup) {
        // A bad file is refused before the port is even opened: nothing is written.
        ParsedFile parsed = ReadControllerFile(path);
        if (!parsed.image) {
            Err(QStringLiteral("krvset %1: %2: %3").arg(Name(kind), path, parsed.error));
            return 1;
        }
        file = std::move(parsed.image);
        if (parser.isSet(map)) {
            QString error;
            if (!ParseChannelMap(parser.values(map), &channelMap, &error)) return Usage(kind, error);
        }
    }

    QString defaults;
    for (const QString& candidate : DefaultsFileCandidates())
        if (defaults.isEmpty() && QFileInfo::exists(candidate)) defaults = candidate;
    const Config config = LoadConfig(defaults, UserConfigFile());
    for (const ConfigProblem& p : config.problems)
        Err(QStringLiteral("krvset %1: ").arg(Name(kind)) + ConfigProblemText(p));
    const PortAssignment assigned = AssignPorts(ports, config.ports, {});
    if (!assigned.present[static_cast<std::size_t>(portNumber)])
        return Usage(kind,
                     QStringLiteral("COM%1 stands for no device: give --port COM%1=DEVICE").arg(portNumber));

    StderrPrompts prompts;
    HeadlessLink link(assigned, prompts);
    link.State().codes = config.codes;
    BackupSession& session = link.Session();
    session.stallMs = stallSeconds * 1000;
    const bool forced = kind == Kind::Restore && parser.isSet(force);
    session.confirmMismatches = [forced](const QStringList& mismatches) {
        for (const QString& m : mismatches)
            Err(QStringLiteral("krvset restore: ") + m);
        if (!forced) Err(QStringLiteral("krvset restore: nothing written; --force restores anyway"));
        return forced;
    };
    // A port lost while connected (a device pulled, a server that refused the connection it was
    // opening) is told as it happens; one that does not open at all, below.
    // A server's connection that failed before it was ever up (refused, no such host, the line settings
    // not taken) was never made: it is not called lost.
    bool neverConnected = false;
    link.onPortProblem = [&link, kind, &neverConnected](const PortProblem& problem) {
        if (!link.State().link.bConnected) return;
        neverConnected = problem.kind == PortProblemKind::Other;
        Err(QStringLiteral("krvset %1: ").arg(Name(kind)) + problem.Text());
    };
    if (!link.Connect(portNumber, word)) {
        Err(QStringLiteral("krvset %1: COM%2 (%3) could not be opened: %4")
                .arg(Name(kind))
                .arg(portNumber)
                .arg(assigned.paths[static_cast<std::size_t>(portNumber)], link.PortError()));
        return 1;
    }
    // Before the controller's silence is told: it may be the reason.
    if (const PortProblem shared = link.PortSharing(); shared.kind != PortProblemKind::None)
        Err(QStringLiteral("krvset %1: ").arg(Name(kind)) + shared.Text());

    QEventLoop loop;
    std::optional<Outcome> outcome;
    session.onFinished = [&](const Outcome& o) {
        outcome = o;
        loop.quit();
    };
    // The job starts once a live pass has shown the layout and the access level (the temperature unit,
    // say, is read only at level 0). Until then a controller that does not answer, or a connection that
    // ends, ends the command as it would during the job.
    bool started = false;
    QTimer noAnswer;
    noAnswer.setSingleShot(true);
    const auto start = [&] {
        if (outcome) return;
        noAnswer.stop();
        switch (kind) {
            case Kind::Backup:
                session.StartBackup(parser.isSet(calibration));
                break;
            case Kind::Restore:
                session.StartRestore(*file, channelMap);
                break;
            case Kind::Compare:
                session.StartCompare(*file, channelMap);
                break;
        }
    };
    const auto endBeforeStart = [&](const QString& why) {
        if (started || outcome) return;
        Outcome o;
        o.summary = why;
        outcome = o;
        loop.quit();
    };
    LinkWatch watch(
        link.State().model,
        [&] {
            if (started || outcome) return;
            started = true;
            QTimer::singleShot(0, &noAnswer, start);  // outside the reply handling
        },
        [&] { endBeforeStart(Text(neverConnected ? "NotConnected" : "ConnectionLost")); });
    QObject::connect(&noAnswer, &QTimer::timeout, [&] { endBeforeStart(Text("NoAnswerReading")); });
    // Ctrl-C or a service manager's SIGTERM ends the job as a cancel does: a restore broken off still
    // says what was written and what was not. A second signal ends the program at once.
    collect::OnStopSignal(&noAnswer, [&] {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        if (session.Busy()) {
            session.Cancel();
        } else if (!outcome) {
            Outcome o;
            o.summary = Text("Cancelled");
            outcome = o;
            loop.quit();
        }
    });
    noAnswer.start(session.stallMs);
    loop.exec();
    link.Disconnect();

    // Replies came, but none was taken: not silence. What the last one was (another station's, a broken
    // frame, another master's request) points at the address, the line settings or the wiring.
    const auto& line = link.State().link;
    long wrong = 0;
    for (const auto kind :
         {modbus::ReplyOutcome::Checksum, modbus::ReplyOutcome::WrongAddress, modbus::ReplyOutcome::Mismatch})
        wrong += line.iRefusedByKind[static_cast<std::size_t>(kind)];
    if (!outcome->ok && line.iRepliesAccepted == 0 && wrong > 0)
        outcome->details << Text("RepliesRefused").arg(wrong).arg(line.LastWrongReply);
    for (const QString& detail : outcome->details)
        Err(QStringLiteral("krvset %1: ").arg(Name(kind)) + detail);
    if (kind == Kind::Backup && outcome->ok) {
        QString error;
        if (!SaveControllerFile(path, outcome->image, &error)) {
            Err(QStringLiteral("krvset backup: ") + error);
            return 1;
        }
    }
    Out(outcome->summary);
    return outcome->ok ? 0 : 1;
}

}  // namespace

int RunBackupCommand(const QStringList& arguments, const AppOptions& options) {
    return Run(Kind::Backup, arguments, options);
}
int RunRestoreCommand(const QStringList& arguments, const AppOptions& options) {
    return Run(Kind::Restore, arguments, options);
}
int RunCompareCommand(const QStringList& arguments, const AppOptions& options) {
    return Run(Kind::Compare, arguments, options);
}

}  // namespace krv
