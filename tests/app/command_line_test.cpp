// krvset's and krvsim's command lines: what each option leads to, the headless commands' dispatch,
// and the programs themselves run without a display (exit codes, stdout, stderr).
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/subcommands.h"

namespace krv {
namespace {

using Action = CommandLine::Action;

QStringList Args(std::initializer_list<const char*> words) {
    // The program name goes in front, where argv has it, so the tests list only the words after
    // it.
    QStringList out{QStringLiteral("krvset")};
    for (const char* w : words)
        out << QString::fromUtf8(w);
    return out;
}

TEST(CommandLine, OptionsAndTheirActions) {
    // A row with an empty inText checks the action alone, because every string contains the empty
    // one.
    const struct {
        std::initializer_list<const char*> args;
        Action action;
        const char* inText;  // part of the help, version or error text
    } cases[] = {
        {{}, Action::Window, ""},
        {{"--help"}, Action::Help, "Usage: krvset [options]"},
        {{"-h"}, Action::Help, "--language LANG"},
        {{"--version"}, Action::Version, "krvset " KRV_VERSION},
        {{"-v"}, Action::Version, "krvset " KRV_VERSION},
        {{"--port", "COM3=/dev/ttyUSB0", "--version"}, Action::Version, "krvset"},
        {{"--bogus"}, Action::Error, "bogus"},
        {{"-x"}, Action::Error, "'x'"},
        {{"--port"}, Action::Error, "port"},  // the value is missing
        {{"--port", "COM0=/dev/ttyS0"}, Action::Error, "COMn=DEVICE"},
        {{"--port", "/dev/ttyUSB0"}, Action::Error, "not: /dev/ttyUSB0"},
        {{"--language", "fr"}, Action::Error, "en or zh, not: fr"},
        {{"--help=yes"}, Action::Error, "help"},
        {{"scan"}, Action::Error, "unknown command 'scan'"},
        // Qt's own window options pass to QApplication.
        {{"-platform", "offscreen", "-style=fusion", "-reverse"}, Action::Window, ""},
    };
    for (const auto& c : cases) {
        const QStringList args = Args(c.args);
        const CommandLine line = ParseCommandLine(args, {});
        EXPECT_EQ(line.action, c.action) << args.join(' ').toStdString();
        EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.inText)))
            << args.join(' ').toStdString() << " gave: " << line.text.toStdString();
        if (line.action == Action::Error) {
            // An error has to name the program first, so that it can be told apart among other
            // output on a terminal.
            EXPECT_TRUE(line.text.startsWith(QStringLiteral("krvset: "))) << line.text.toStdString();
        }
    }
}

TEST(CommandLine, PortsAndLanguageReachTheWindow) {
    // The two spellings of an option's value, as the next word and after '=', are mixed on
    // purpose: both must add to the same map, keyed by the COM number. EN_gb has to come out as
    // en, with the case and the region dropped.
    const CommandLine line = ParseCommandLine(
        Args({"--port", "COM3=/dev/ttyUSB0", "--port=COM12=/dev/pts/4", "--language", "EN_gb"}), {});
    ASSERT_EQ(line.action, Action::Window) << line.text.toStdString();
    EXPECT_EQ(line.options.ports.value(3), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(line.options.ports.value(12), QStringLiteral("/dev/pts/4"));
    // The count shows that the second --port did not replace the first and that no other entry
    // came in.
    EXPECT_EQ(line.options.ports.size(), 2);
    EXPECT_EQ(line.options.language, QStringLiteral("en"));
}

TEST(CommandLine, CommandsGetTheirOwnArguments) {
    QStringList seen;
    // The handlers only fill the table; parsing is expected to pick a command, and nothing here
    // runs one. The table has to outlive the parsed line, which points into it.
    const std::vector<Subcommand> commands = {
        {QStringLiteral("backup"), QStringLiteral("Save the settings of a controller."),
         [](const QStringList&, const AppOptions&) { return 0; }},
        {QStringLiteral("compare"), QStringLiteral("Compare a controller with a file."),
         [](const QStringList&, const AppOptions&) { return 0; }},
    };
    // The command's options are its own, even where they look like the window's.
    const CommandLine line = ParseCommandLine(
        Args({"--port", "COM1=/dev/ttyUSB1", "compare", "--port", "x", "-v", "file.krv"}), commands);
    ASSERT_EQ(line.action, Action::Command) << line.text.toStdString();
    // This compares addresses: the result must be the table's own entry, not a copy of it.
    EXPECT_EQ(line.command, &commands[1]);
    // Parsing for the window stops at the command's name. Had it gone on, "--port x" would have
    // been an error for want of COMn=DEVICE, and -v would have asked for the version; both must
    // arrive untouched and in order.
    EXPECT_EQ(line.commandArguments, (QStringList{"--port", "x", "-v", "file.krv"}));
    EXPECT_EQ(line.options.ports.value(1), QStringLiteral("/dev/ttyUSB1"));

    // The error lists the commands in the order of the table, so a mistyped name shows what could
    // have been meant.
    const CommandLine unknown = ParseCommandLine(Args({"restore"}), commands);
    EXPECT_EQ(unknown.action, Action::Error);
    EXPECT_TRUE(
        unknown.text.contains(QStringLiteral("unknown command 'restore' (commands: backup, compare)")))
        << unknown.text.toStdString();

    const QString help = HelpText(commands);
    EXPECT_TRUE(help.contains(QStringLiteral("backup")) &&
                help.contains(QStringLiteral("Compare a controller")))
        << help.toStdString();
    EXPECT_FALSE(HelpText({}).contains(QStringLiteral("Commands")))
        << "no list of commands when there is none";
}

// File names come on the command line as bytes. One that is not UTF-8 would be decoded into another
// name (a backup written elsewhere, a restore reading some other file), so it is refused and shown.
TEST(CommandLine, AnArgumentThatIsNotUtf8IsRefusedAndShown) {
    // The text in shown is the argument as the error prints it: valid UTF-8 stays as it is, and
    // each byte that does not decode becomes \x with two upper-case hex digits. In the last row
    // the first Chinese character is whole and stays, while the two bytes left of the second are
    // escaped.
    const struct {
        const char* argument;
        const char* shown;  // empty: taken as it is
    } cases[] = {
        {"unit 1.json", ""},
        {"\xe5\xa4\x87\xe4\xbb\xbd 'a\"b.json", ""},                       // 备份, quotes and a space
        {"lat\xe9n.json", "lat\\xE9n.json"},                               // Latin-1
        {"\xb1\xb8\xb7\xdd.json", "\\xB1\\xB8\\xB7\\xDD.json"},            // 备份 in GBK
        {"ok-\xe6\x8e\xa7-cut\xe6\x8e", "ok-\xe6\x8e\xa7-cut\\xE6\\x8E"},  // a character cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const char* argv[] = {"krvset", "backup", c.argument};
        QStringList arguments;
        QString error;
        const bool taken = ArgumentsAsText(3, argv, &arguments, &error);
        if (*c.shown == '\0') {
            ASSERT_TRUE(taken) << error.toStdString();
            // Turning the text back into UTF-8 must give the very bytes that came in, so a file
            // name reaches the disk unchanged.
            EXPECT_EQ(arguments.value(2).toUtf8(), QByteArray(c.argument));
            EXPECT_EQ(arguments.size(), 3);
        } else {
            EXPECT_FALSE(taken);
            // The number is the index in argv: krvset is 0, backup is 1 and the name is 2.
            EXPECT_EQ(error.toStdString(), std::string("krvset: argument 2 is not UTF-8 text: ") + c.shown +
                                               " (give the file or folder a UTF-8 name)");
        }
    }
}

// The exit code stays at -1 when the program did not start, crashed or ran out of time. No case
// expects -1, so such a run fails its test.
struct Outcome {
    int exitCode = -1;
    QString out, err;
};

// The program run as a user would, with no display at all.
Outcome RunProgram(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both display variables are removed and the xcb platform is forced, so a program that created
    // its GUI application before handling the option would fail here. Forcing it also overrides a
    // platform such as offscreen inherited from the test run, which would hide that failure.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    Outcome r;
    // On a timeout the process may still be running; the QProcess destructor kills it when this
    // function returns.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(Programs, HelpVersionAndErrorsWithoutADisplay) {
    const QString krvset = QStringLiteral(KRV_TEST_BUILD_DIR "/src/krvset");
    const QString krvsim = QStringLiteral(KRV_TEST_BUILD_DIR "/sim/krvsim");
    // The exit codes follow one rule in both programs: 0 when help or the version was asked for, 2
    // when the command line is wrong.
    const struct {
        QString program;
        QStringList args;
        int exitCode;
        const char* out;  // the start of stdout
        const char* err;  // part of stderr
    } cases[] = {
        {krvset, {"--version"}, 0, "krvset " KRV_VERSION "\n", ""},
        {krvset, {"-v"}, 0, "krvset " KRV_VERSION "\n", ""},
        {krvset, {"--help"}, 0, "Usage: krvset", ""},
        {krvset, {"-h"}, 0, "Usage: krvset", ""},
        {krvset, {"--frobnicate"}, 2, "", "Unknown option 'frobnicate'"},
        {krvset, {"--port", "COM99=/dev/null"}, 2, "", "--port wants COMn=DEVICE"},
        {krvset,
         {"frobnicate"},
         2,
         "",
         "unknown command 'frobnicate' (commands: collect, scan, backup, restore, compare)"},
        {krvset, {"backup", "--all"}, 2, "", "krvset backup: Unknown option 'all'"},
        {krvset, {"backup", "--help"}, 0, "Usage: krvset backup --port COMn=DEVICE", ""},
        {krvset, {"compare", "--port", "COM1=/dev/null", "a.json", "b.json"}, 2, "", "give exactly one FILE"},
        {krvset,
         {"restore", "--port", "COM1=/dev/null", "--port", "COM2=/dev/zero", "a.json"},
         2,
         "",
         "krvset restore: give one --port: the command works on one controller at a time"},
        {krvsim, {"--version"}, 0, "krvsim " KRV_VERSION "\n", ""},
        {krvsim, {"-v"}, 0, "krvsim " KRV_VERSION "\n", ""},
        {krvsim, {"--help"}, 0, "usage: krvsim [options]", ""},
        {krvsim, {"--frobnicate"}, 2, "", "unknown option --frobnicate"},
    };
    for (const auto& c : cases) {
        const std::string what = (c.program + ' ' + c.args.join(' ')).toStdString();
        const Outcome r = RunProgram(c.program, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err.toStdString();
        EXPECT_TRUE(*c.out == '\0' || r.out.startsWith(QString::fromUtf8(c.out)))
            << what << " printed: " << r.out.toStdString();
        // Errors go to stderr alone and requested text to stdout alone, so a script can capture
        // one without finding the other in it.
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.out.isEmpty()) << what;
        }
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << what << " said: " << r.err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(r.err.isEmpty()) << what << " said: " << r.err.toStdString();
        }
    }
}

// A backup to a file name that is not UTF-8 writes nothing under a look-alike name: it is refused at
// once. The name is made by the shell, as a user's own would be.
TEST(Programs, ABackupToANameThatIsNotUtf8IsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess p;
    // The program runs inside the empty temporary folder, so a file written under any relative
    // name would show up in the listing at the end.
    p.setWorkingDirectory(dir.path());
    // QProcess takes its arguments as QString, which cannot carry a lone byte, so the shell's
    // printf makes it: octal 351 is hex E9. The word after the script becomes $0, here the path of
    // krvset, and exec puts krvset in the shell's place, so the exit code and stderr are its own.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" backup --port COM1=/dev/null \"$(printf 'lat\\351n.json')\""),
             QStringLiteral(KRV_TEST_BUILD_DIR "/src/krvset")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The name is argument 4, after backup, --port and COM1=/dev/null.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_EQ(
        p.readAllStandardError().toStdString(),
        "krvset: argument 4 is not UTF-8 text: lat\\xE9n.json (give the file or folder a UTF-8 name)\n");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

// The commands speak English, the system's reasons included, on a German or Chinese desktop too: they
// said "/dev/null cannot be opened: Unpassender IOCTL (I/O-Control) für das Gerät" there. The desktop
// is German by its message language alone, so no German locale need be installed.
TEST(Programs, TheSystemsReasonsAreEnglishOnAGermanDesktop) {
    const QByteArray language = qgetenv("LANGUAGE");
    // The name is copied into a string because later setlocale calls may overwrite the buffer it
    // points to.
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
    // This probe asks the C library for one message under the language settings the programs get
    // below. If it comes back in English, no German text could appear there and the test would
    // prove nothing, so it is skipped.
    qputenv("LANGUAGE", "de");
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    const std::string german = std::strerror(ENOTTY);
    // The locale and the variable are put back before the skip, which leaves the function, so that
    // other tests in this process do not run in German.
    std::setlocale(LC_MESSAGES, messages.c_str());
    // A null value means that LANGUAGE was not set at all, which differs from being set to
    // nothing, so it is removed again rather than emptied.
    if (language.isNull())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", language);
    if (german == "Inappropriate ioctl for device")
        GTEST_SKIP() << "the C library has no German messages here (Debian: libc-l10n)";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString krvset = QStringLiteral(KRV_TEST_BUILD_DIR "/src/krvset");
    // /dev/null opens but is no terminal, so setting it up as a serial port fails with ENOTTY, the
    // error probed above. The missing file brings in a second system message, ENOENT.
    const struct {
        QStringList args;
        const char* said;
    } cases[] = {
        {{"backup", "--port", "COM1=/dev/null", "unit.json"},
         "krvset backup: COM1 (/dev/null) could not be opened: /dev/null cannot be opened: Inappropriate "
         "ioctl "
         "for device\n"},
        {{"scan", "--port", "COM1=/dev/null"},
         "krvset scan: /dev/null cannot be opened: Inappropriate ioctl for device\n"},
        {{"restore", "--port", "COM1=/dev/null", "none.json"},
         "krvset restore: none.json: Cannot read none.json: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides the other locale variables of the machine running the test, which
        // leaves LANGUAGE alone to ask for German.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(krvset, c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        // The whole of stderr is compared, so an added line or a single translated word fails the
        // case.
        EXPECT_EQ(p.readAllStandardError().toStdString(), c.said);
    }
}

// A --port entry whose server address is wrong is told with what is wrong with the address, in the
// window's command line and in the backup commands'; the COM number is blamed only when it is at fault.
TEST(Programs, APortEntryThatNamesNoServerIsToldWhy) {
    const QString krvset = QStringLiteral(KRV_TEST_BUILD_DIR "/src/krvset");
    // The first six entries have a good COM number and a bad address, and the message must speak
    // of the address. COM21 has a good address but a number past 20, and "COM1=" has no device, so
    // these two get the general form.
    const struct {
        const char* entry;
        const char* told;  // after "krvset: " or "krvset backup: "
    } cases[] = {
        {"COM5=tcp://192.168.1.20", "--port COM5=tcp://192.168.1.20: the port must be 1 to 65535"},
        {"COM1=tcp://127.0.0.1:70000", "--port COM1=tcp://127.0.0.1:70000: the port must be 1 to 65535"},
        {"COM2=tcp://::1:4001",
         "--port COM2=tcp://::1:4001: an IPv6 address goes in brackets: tcp://[ADDRESS]:PORT"},
        {"COM6=tcp://gw:4001/x", "--port COM6=tcp://gw:4001/x: write tcp://HOST:PORT"},
        {"COM3=rfc2217://gw:0", "--port COM3=rfc2217://gw:0: the port must be 1 to 65535"},
        {"COM4=telnet://gw:23", "--port COM4=telnet://gw:23: only tcp:// and rfc2217:// name a server"},
        {"COM21=tcp://gw:4001", "--port wants COMn=DEVICE with n from 1 to 20, not: COM21=tcp://gw:4001"},
        {"COM1=", "--port wants COMn=DEVICE with n from 1 to 20, not: COM1="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString told = QString::fromUtf8(c.told);
        // Each entry goes through both ways in: the window's parser, called directly, and the
        // backup command, run as a program. The wording must be the same, with only the prefix
        // differing.
        const CommandLine line = ParseCommandLine(Args({"--port", c.entry}), {});
        EXPECT_EQ(line.action, CommandLine::Action::Error);
        // The newline is part of the comparison, so told has to be the complete first line and not
        // just its beginning; what follows that line is left open.
        EXPECT_TRUE(line.text.startsWith(QStringLiteral("krvset: ") + told + QLatin1Char('\n')))
            << line.text.toStdString();
        const Outcome r = RunProgram(krvset, {QStringLiteral("backup"), QStringLiteral("--port"),
                                              QString::fromUtf8(c.entry), QStringLiteral("unit.json")});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("krvset backup: ") + told + QLatin1Char('\n')))
            << r.err.toStdString();
    }
}

}  // namespace
}  // namespace krv
