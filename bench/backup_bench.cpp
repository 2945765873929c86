// The whole backup and the whole restore with its read-back, timed against a controller on a serial
// line (krvsim paced at the line's speed): a backup, then a restore in which nearly every setting and
// every pattern word differs, then the restore back to where it started. Prints RESULT lines for
// scripts/bench-backup.sh.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "backup/backup_session.h"
#include "backup/headless_link.h"
#include "model/operator_prompts.h"

namespace {

using namespace krv;
using namespace krv::backup;

// Stands in for the operator so that a run never waits for an answer: it agrees to every question
// and gives an empty name whenever a file is asked for.
class NoPrompts : public OperatorPrompts {
public:
    // Goes to stderr, apart from the RESULT lines on stdout; the caption is dropped.
    void Message(const QString& text, const QString&) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool Confirm(const QString&, const QString&) override { return true; }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&) override { return {}; }
};

// Makes a session job, which reports its end through a callback, look like a plain call: it runs a
// local event loop until onFinished has stored the outcome. The handler refers to this call's own
// locals, so it serves this one job, and the next call must put its own in place before it starts
// anything.
Outcome RunJob(BackupSession& session, const std::function<void()>& start) {
    std::optional<Outcome> outcome;
    QEventLoop loop;
    session.onFinished = [&](const Outcome& o) {
        outcome = o;
        loop.quit();
    };
    // Posted, not called directly, so that the job begins once the loop is running. Were it to
    // finish before exec(), quit() would have no loop to end and exec() would then wait for ever.
    QTimer::singleShot(0, start);
    loop.exec();
    // The outcome is set by then, because the handler stores it before it ends the loop.
    return *outcome;
}

// Settings the controller takes, each unlike the factory's: every writable value of every channel
// except the input type, the modes and the control method (which would change what the others mean),
// and all 152 pattern words.
ControllerImage Changed(ControllerImage img) {
    // Gives the new word for a named setting, or nothing for a name outside the table, which
    // leaves that setting as the backup read it.
    const auto value = [](const QString& name, int channel) -> std::optional<int> {
        static const QHash<QString, int> values = {{"input_offset", 5},
                                                   {"proportional_band", 456},
                                                   {"integral_time", 123},
                                                   {"derivative_time", 45},
                                                   {"integral_default", 100},
                                                   {"pd_offset", 50},
                                                   {"cycle_time1", 10},
                                                   {"cycle_time2", 12},
                                                   {"output_limit_low", 50},
                                                   {"output_limit_high", 950},
                                                   {"dead_band", 20},
                                                   {"p_coefficient", 150},
                                                   {"hysteresis1", 30},
                                                   {"hysteresis2", 40},
                                                   {"analog_adjust_high", 5},
                                                   {"analog_adjust_low", 3},
                                                   {"ratio", 90},
                                                   {"event_setting", 3},
                                                   {"alarm_mode", 6},
                                                   {"alarm_high", 123},
                                                   {"alarm_low", 77},
                                                   {"alarm_delay", 12},
                                                   {"set_value", 555},
                                                   {"start_pattern", 1},
                                                   {"start_step", 1}};
        const auto it = values.constFind(name);
        if (it == values.constEnd()) return std::nullopt;
        // Odd channels get one more than the table's number, so neighbouring channels differ:
        // set_value becomes 555 on channel 2 and 556 on channel 3.
        return *it + channel % 2;  // alarm mode 13 and start 8 would be refused
    };
    for (FileValue& v : img.values)
        if (const auto w = value(QLatin1String(v.spec->name), v.channel)) v.word = static_cast<uint16_t>(*w);
    // The first 24 words take one constant for each group of eight. After them large and small
    // numbers alternate, each containing its own position so that a misplaced word would differ:
    // word 24 becomes 1024, word 25 becomes 30, word 26 becomes 1026.
    for (int pos = 0; pos < kPatternWords; ++pos) {
        auto& w = img.patterns[static_cast<std::size_t>(pos)];
        if (pos < 8)
            w = 7;
        else if (pos < 16)
            w = 2;
        else if (pos < 24)
            w = 8;
        else
            w = static_cast<uint16_t>((pos - 24) % 2 == 0 ? 1000 + pos : 5 + pos);
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOption({"port", "the controller's terminal", "path"});
    cli.addOption({"settings", "its communication settings word", "word", "453"});
    cli.addOption({"rounds", "backup, restore, restore back: this many times", "n", "3"});
    cli.process(app);
    PortAssignment ports;
    // Index 1 must match the port number given to Connect below.
    ports.paths[1] = cli.value("port");
    ports.present[1] = true;
    NoPrompts prompts;
    HeadlessLink link(ports, prompts);
    // Base 0 lets the settings word be given in decimal or, with a 0x prefix, in hexadecimal. A
    // failed connection ends the run before any RESULT line is printed.
    if (!link.Connect(1, cli.value("settings").toInt(nullptr, 0))) return 1;
    BackupSession& session = link.Session();
    // Answers yes to whatever mismatches the session lists, as nobody is there to decide.
    session.confirmMismatches = [](const QStringList&) { return true; };
    const int rounds = cli.value("rounds").toInt();
    // Counts failed jobs, up to three a round; a failure does not stop the run but makes the exit
    // code 1.
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const Outcome backup = RunJob(session, [&] { session.StartBackup(false); });
        const double backupS = t.nsecsElapsed() / 1e9;
        failures += backup.ok ? 0 : 1;
        std::printf("RESULT label=backup seconds=%.3f ok=%d values=%zu\n", backupS, backup.ok ? 1 : 0,
                    backup.image.values.size());
        // Works on a copy, so backup.image keeps the words read from the controller for the way
        // back. It is built before the timer restarts and is not part of the restore's time.
        const ControllerImage changed = Changed(backup.image);
        // The order matters: the changed file goes first so that the second restore has
        // differences to write too, and the controller ends the round with the settings it began
        // with, ready for the next backup.
        for (const auto& [label, file] :
             {std::pair{"restore_changed", changed}, std::pair{"restore_back", backup.image}}) {
            t.restart();
            // The link's counter runs on through all jobs, so the difference from here gives this
            // restore alone. It counts accepted replies; refused ones and time-outs have counters
            // of their own.
            const long before = link.State().link.iRepliesAccepted;
            const Outcome o = RunJob(session, [&] { session.StartRestore(file, {}); });
            const double s = t.nsecsElapsed() / 1e9;
            failures += o.ok ? 0 : 1;
            std::printf("RESULT label=%s seconds=%.3f ok=%d written=%d transactions=%ld\n", label, s,
                        o.ok ? 1 : 0, o.written, link.State().link.iRepliesAccepted - before);
            if (!o.ok)
                std::fprintf(stderr, "%s\n%s\n", qPrintable(o.summary), qPrintable(o.details.join('\n')));
        }
    }
    link.Disconnect();
    return failures == 0 ? 0 : 1;
}
