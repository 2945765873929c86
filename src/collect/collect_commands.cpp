/*
 * Runs the two commands that work without a window and returns their exit status. Collecting reads
 * the plant file, then leaves the work to a Collector inside the application's event loop until a
 * stop signal. Scanning turns the options and the settings word into one open line, then asks the
 * addresses one after another, waiting in a local event loop for each outcome. Both need the
 * application object to exist already. Results go to stdout, mistakes and progress to stderr, so
 * the output can be piped.
 */
#include "collect/collect_commands.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <cstdio>

#include "collect/collector.h"
#include "collect/line_poller.h"
#include "collect/modbus_line.h"
#include "link/comm_settings.h"
#include "link/port_list.h"
#include "model/poll_blocks.h"

namespace krv::collect {

namespace {

// Uses fputs, not a printf format, so a percent sign in a path or message is printed as it stands.
void Err(const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// Flushed per line because stdout to a pipe or file is block-buffered: a scan's finds would
// otherwise appear only at the end.
void Out(const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Returns the exit status so that callers can report and leave in one statement. Both texts go
// into a single arg call, which fills the places in one pass; a "%1" typed by the user inside
// message is therefore not replaced.
int Usage(const QString& command, const QString& message) {
    Err(QStringLiteral("krvset %1: %2\nTry 'krvset %1 --help' for more information.").arg(command, message));
    return 2;
}

// Indexed by the baud index of the unpacked settings word, so the order is fixed and the index
// must lie in 0 to 6. The default word's 38400 baud is entry 4.
constexpr int kBauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

QString CollectHelp() {
    return QStringLiteral(
        "Usage: krvset collect --config PLANT.INI [--check]\n"
        "\n"
        "Polls every station of every line in PLANT.INI without a window, publishes their live values\n"
        "to MQTT (krv/<line>/<address>/live, retained .../online), takes set values from .../set when\n"
        "[mqtt] AllowWrites=true and answers each on .../result, and records each station in its own\n"
        "database when [record] Folder= is given. SIGTERM or SIGINT stops it cleanly.\n"
        "\n"
        "Options:\n"
        "  --config FILE          the plant file (see the README and data/plant.ini)\n"
        "  --check                read the plant file, report mistakes and exit\n"
        "\n"
        "Exit status: 0 after a stop signal or a good --check, 2 for a wrong command line or plant file,\n"
        "1 when it cannot run.");
}

// The defaults named in this text are written by hand; RunScan holds the real ones, so change both
// together.
QString ScanHelp() {
    return QStringLiteral(
        "Usage: krvset scan --port COMn=PATH [--settings WORD] [--timeout MS] [--first A] [--last B]\n"
        "\n"
        "Asks every station address from A to B (1 to 247) on the line for its firmware version and\n"
        "prints the addresses that answer.\n"
        "\n"
        "Options:\n"
        "  --port COMn=PATH       the line: a serial device, tcp://HOST:PORT or rfc2217://HOST:PORT\n"
        "  --settings WORD        the line settings and framing as the controller's settings word\n"
        "                         (default 453: 38400 baud, 7 data bits, even parity, 1 stop bit, ASCII)\n"
        "  --timeout MS           reply time-out per address (default 100)\n"
        "  --first A, --last B    the addresses to ask (default 1 and 247)\n"
        "\n"
        "Exit status: 0 when some station answers, 1 when none does or the port cannot be opened,\n"
        "2 for a wrong command line.");
}

// Arguments are taken from left to right: --help ends the run as soon as it is reached, but an
// unknown argument before it is reported first. A repeated --config replaces the earlier one.
int RunCollect(const QStringList& arguments) {
    QString configPath;
    bool checkOnly = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--help" || a == u"-h") {
            Out(CollectHelp());
            return 0;
        }
        if (a == u"--check") {
            checkOnly = true;
        } else if (a == u"--config") {
            if (i + 1 >= arguments.size())
                return Usage(QStringLiteral("collect"),
                             QStringLiteral("--config needs a file: --config PLANT.INI"));
            // Takes the next argument whatever it looks like, so "--config --check" names a file
            // called --check.
            configPath = arguments[++i];
        } else if (a.startsWith(QStringLiteral("--config="))) {
            // 9 is the length of "--config=". With nothing after it the path stays empty and is
            // refused below like a missing option.
            configPath = a.mid(9);
        } else {
            return Usage(QStringLiteral("collect"), QStringLiteral("unknown argument: %1").arg(a));
        }
    }
    if (configPath.isEmpty())
        return Usage(QStringLiteral("collect"), QStringLiteral("--config PLANT.INI is needed"));
    const PlantConfigResult read = ReadPlantConfig(configPath);
    if (!read.config) {
        // The reader may give several mistakes; printing them all lets the operator correct the
        // file in one go.
        for (const QString& e : read.errors)
            Err(e);
        return 2;
    }
    // Stands before the Collector is built, so a check starts no polling.
    if (checkOnly) {
        int stations = 0;
        for (const LineConfig& l : read.config->lines)
            stations += static_cast<int>(l.stations.size());
        Out(QStringLiteral("%1: %2 line(s), %3 station(s)")
                .arg(configPath)
                .arg(read.config->lines.size())
                .arg(stations));
        return 0;
    }
    Collector collector(*read.config);
    // Set before Start so that messages from the start-up are shown too.
    collector.onLog = [](const QString& m) { Err(QStringLiteral("krvset collect: ") + m); };
    int exitCode = 0;
    // Stops the collector before ending the loop, and the 0 given to exit is what exec returns
    // below. The reference to the local collector holds because this function stays in exec until
    // then.
    OnStopSignal(&collector, [&collector] {
        collector.Stop();
        QCoreApplication::exit(0);
    });
    QString why;
    if (!collector.Start(&why)) {
        Err(QStringLiteral("krvset collect: ") + why);
        return 1;
    }
    exitCode = QCoreApplication::exec();
    return exitCode;
}

// Scans a single line. The ports handed in and a --port option are merged by COM number: with COM1
// handed in, --port COM1=... replaces its path, while --port COM2=... makes two entries and is
// refused.
int RunScan(const QStringList& arguments, const QMap<int, QString>& ports) {
    const QString cmd = QStringLiteral("scan");
    QMap<int, QString> given = ports;
    int word = kDefaultCommSettingsWord;
    int timeoutMs = 100;
    int first = 1;
    int last = kMaxSlaveAddress;
    int portOptions = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--help" || a == u"-h") {
            Out(ScanHelp());
            return 0;
        }
        const bool hasValue = i + 1 < arguments.size();
        // Catches an option that stands last without its value. Without this, a trailing --first
        // would fall through to "unknown argument" instead of saying what it needs.
        const struct {
            const char* option;
            const char* value;
        } needing[] = {{"--port", "COMn=PATH"},
                       {"--settings", "the settings word"},
                       {"--timeout", "milliseconds"},
                       {"--first", "an address"},
                       {"--last", "an address"}};
        for (const auto& n : needing)
            if (!hasValue && a == QLatin1String(n.option))
                return Usage(cmd, QStringLiteral("%1 needs %2").arg(a, QLatin1String(n.value)));
        bool ok = false;
        if (a == u"--port" && hasValue) {
            int n = 0;
            QString path;
            QString why;
            if (!ParsePortOption(arguments[++i], &n, &path, &why))
                return Usage(cmd, PortOptionError(arguments[i], why));
            // A second one for the same COM number would quietly replace the first.
            if (++portOptions > 1) return Usage(cmd, QStringLiteral("one line at a time: give one --port"));
            given[n] = path;
        } else if (a == u"--settings" && hasValue) {
            QString why;
            // There are two ways to fail: an empty reason means the text is no number in range, a
            // filled one that the number stands for no setting the controller has.
            if (!ParseSettingsWord(arguments[++i], &word, &why))
                return Usage(cmd,
                             why.isEmpty()
                                 ? QStringLiteral("--settings wants the settings word 0 to 65535, not: %1")
                                       .arg(arguments[i])
                                 : QStringLiteral("--settings %1 is no setting of the controller: %2")
                                       .arg(arguments[i], why));
        } else if (a == u"--timeout" && hasValue) {
            timeoutMs = arguments[++i].toInt(&ok);
            // toInt refuses trailing text, so "100ms" fails here. The limit matters for the whole
            // run: 247 silent addresses at the default 100 ms take about 25 seconds.
            if (!ok || timeoutMs < 10 || timeoutMs > 10000)
                return Usage(
                    cmd,
                    QStringLiteral("--timeout wants milliseconds 10 to 10000, not: %1").arg(arguments[i]));
        } else if ((a == u"--first" || a == u"--last") && hasValue) {
            // Serves both options: the conditional below yields the variable itself, so the
            // assignment lands in first or last. 0 is refused because Modbus uses it for
            // broadcasts, which no station answers.
            const int v = arguments[++i].toInt(&ok);
            if (!ok || v < 1 || v > kMaxSlaveAddress)
                return Usage(cmd,
                             QStringLiteral("%1 wants an address 1 to 247, not: %2").arg(a, arguments[i]));
            (a == u"--first" ? first : last) = v;
        } else {
            return Usage(cmd, QStringLiteral("unknown argument: %1").arg(a));
        }
    }
    if (given.isEmpty()) return Usage(cmd, QStringLiteral("--port COMn=PATH names the line to scan"));
    if (given.size() > 1) return Usage(cmd, QStringLiteral("one line at a time: give one --port"));
    // Checked after the loop because the two options may come in either order. Equal values are
    // fine and scan one address.
    if (first > last)
        return Usage(cmd, QStringLiteral("--first %1 lies after --last %2").arg(first).arg(last));
    const QString path = given.first();
    const CommSettings s = UnpackCommSettingsWord(word);
    LineSettings line;
    line.baud = kBauds[s.baudIndex];
    // Index 0 means 7 data bits, no parity, 1 stop bit and ASCII. The default settings differ from
    // that only in parity, where index 1 gives even.
    line.dataBits = s.dataBitsIndex == 0 ? 7 : 8;
    line.parity = s.parityIndex == 0 ? Parity::None : (s.parityIndex == 1 ? Parity::Even : Parity::Odd);
    line.stopBits = s.stopBitsIndex == 0 ? 1 : 2;
    const bool ascii = s.protocolIndex == 0;
    // RTU frames carry full bytes, whose top bit 7 data bits would lose; ASCII sends hexadecimal
    // characters, which fit.
    if (!ascii && line.dataBits == 7)
        return Usage(cmd, QStringLiteral("RTU needs 8 data bits: the settings word says 7"));

    ModbusLine bus(path, line, ascii, timeoutMs);
    // A server's connection is made after Open: one that fails before then was never open.
    bool opened = false;
    // Set before Open so that a connection made during the call is noticed as well.
    bus.onOpened = [&opened] { opened = true; };
    if (!bus.Open()) {
        Err(QStringLiteral("krvset scan: ") + bus.Problem());  // it names the port
        return 1;
    }
    // Before "No station answers": it may be the reason.
    if (const PortProblem shared = bus.Sharing(); shared.kind != PortProblemKind::None)
        Err(QStringLiteral("krvset scan: ") + shared.Text());
    const QString framing = ascii ? QStringLiteral("ASCII") : QStringLiteral("RTU");
    const QString parity = line.parity == Parity::None
                               ? QStringLiteral("N")
                               : (line.parity == Parity::Even ? QStringLiteral("E") : QStringLiteral("O"));
    Out(QStringLiteral("Scanning %1 (%2 %3%4%5 %6), addresses %7 to %8:")
            .arg(path)
            .arg(line.baud)
            .arg(line.dataBits)
            .arg(parity)
            .arg(line.stopBits)
            .arg(framing)
            .arg(first)
            .arg(last));
    // Progress is shown on a terminal only; in a log file the carriage returns would leave one
    // long jumbled line.
    const bool progress = ::isatty(STDERR_FILENO) == 1;
    QList<int> found;
    QString lost;
    // Addresses are asked strictly one at a time; a lost line ends the scan before the next one.
    for (int a = first; a <= last && lost.isEmpty(); ++a) {
        if (progress) std::fprintf(stderr, "\r  asking %d ...", a);
        // Start reports through a callback, and this loop waits for it. The callback must come
        // from within exec, since a quit before exec has no effect. It writes to locals of this
        // round, which live until exec returns.
        QEventLoop loop;
        TransactionResult result;
        // Only notes the reason. The waiting loop is ended by the request's own callback, so a
        // request under way must still be completed when the line is lost.
        bus.onLost = [&lost](const QString& why) { lost = why; };
        bus.Start({a, false, RowOf(BlockId::FirmwareVersion).reg, 1}, [&](const TransactionResult& r) {
            result = r;
            loop.quit();
        });
        loop.exec();
        if (result.outcome == modbus::ReplyOutcome::Accepted) {
            if (progress) std::fputs("\r", stderr);
            Out(QStringLiteral("  %1  firmware %2").arg(a, 3).arg(VersionText(result.words[0])));
            found << a;
        } else if (result.outcome == modbus::ReplyOutcome::Exception) {
            if (progress) std::fputs("\r", stderr);
            Out(QStringLiteral("  %1  answers, but without its firmware version (%2)")
                    .arg(a, 3)
                    .arg(ExceptionWords(result.exceptionCode)));
            // A station that refuses the read is still present at this address, so it counts as
            // found and the scan can end with status 0.
            found << a;
        } else if (result.outcome != modbus::ReplyOutcome::TimedOut &&
                   result.outcome != modbus::ReplyOutcome::Cancelled) {
            // Something is there but its frames cannot be taken: the line's settings, another station
            // answering for it, a second master.
            if (progress) std::fputs("\r", stderr);
            // Shown but not added to found: if nothing better turns up, the scan still says that
            // no station answers and returns 1. Time-outs and cancelled requests print nothing.
            Out(QStringLiteral("  %1  a reply came, but no answer (%2: %3)")
                    .arg(a, 3)
                    .arg(QLatin1String(modbus::OutcomeName(result.outcome)),
                         QString::fromStdString(result.why)));
        }
    }
    // Blanks out the last progress text, which is 16 characters long for a three-digit address.
    if (progress) std::fputs("\r                    \r", stderr);
    // Comes before the look at found: a scan cut short returns 1 even if stations answered
    // earlier. Their lines are printed already, but the closing summary is left out.
    if (!lost.isEmpty()) {
        Err((opened ? QStringLiteral("krvset scan: the line was lost: ")
                    : QStringLiteral("krvset scan: could not connect: ")) +
            lost);
        return 1;
    }
    if (found.isEmpty()) {
        Out(QStringLiteral("No station answers."));
        return 1;
    }
    QStringList list;
    for (int a : found)
        list << QString::number(a);
    Out(QStringLiteral("%1 station(s) answer: %2").arg(found.size()).arg(list.join(QStringLiteral(", "))));
    return 0;
}

}  // namespace krv::collect
