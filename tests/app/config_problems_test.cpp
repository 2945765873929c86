// Values of krvset.ini that cannot be taken are told where the operator looks: at the foot of the
// window when it opens, in its language, and on stderr by the headless commands; each names the file
// and the key, and never the value of a code.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "app/application.h"
#include "support/record_prompts.h"
#include "ui/screens/main_window.h"

namespace krv {
namespace {

std::string Str(const QString& text) {
    return text.toStdString();
}

constexpr const char* kBadIni =
    "[controller]\nUnlockCode=0x1G00\n[ui]\nLanguage=fr\n[ports]\nCOM1=tcp://10.0.0.5\n";

class ConfigProblems : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));  // the settings file SETHVX.$$$ goes here
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("krvset")));
    }

    QString IniPath() const { return dir_.filePath(QStringLiteral("krvset/krvset.ini")); }

    void WriteIni(const QByteArray& text) {
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
    }

    // The status line's message of a window opened with that language.
    QString StatusAtStart(const QString& language) {
        AppOptions o;
        o.prompts = &prompts_;
        o.scale = 1.0;
        o.discoverDevices = false;
        o.defaultsFile = QStringLiteral(KRV_TEST_SOURCE_DIR "/data/krvset-defaults.ini");
        o.userConfigFile = IniPath();
        o.language = language;
        Application app(o);
        const auto* message = app.Main().Window()->findChild<QLabel*>(QStringLiteral("StatusMessage"));
        return message ? message->text() : QStringLiteral("(no status line)");
    }

    QTemporaryDir dir_;
    test::RecordPrompts prompts_;
};

TEST_F(ConfigProblems, AreToldInTheWindowsStatusLineAtStartInItsLanguage) {
    WriteIni(kBadIni);
    const QString english = StatusAtStart(QStringLiteral("en"));
    for (const QString& part :
         {IniPath() +
              ": [controller] UnlockCode is not a 16-bit code (decimal or 0x hex); the default is kept",
          IniPath() + ": [ui] Language=fr is neither en nor zh, so it is not used",
          IniPath() + ": [ports] COM1=tcp://10.0.0.5 is not used: it wants COM1 to COM20 with a device"})
        EXPECT_TRUE(english.contains(part)) << Str(english);
    EXPECT_FALSE(english.contains("1G00")) << Str(english);  // a code is never shown

    const QString chinese = StatusAtStart({});
    EXPECT_TRUE(chinese.contains(IniPath() + ": [controller] UnlockCode 不是 16 位的代码")) << Str(chinese);
    EXPECT_TRUE(chinese.contains("[ui] Language=fr")) << Str(chinese);
    EXPECT_TRUE(chinese.contains("[ports] COM1=tcp://10.0.0.5")) << Str(chinese);

    WriteIni("[controller]\nUnlockCode=0x1A00\n[ui]\nLanguage=en\n[ports]\nCOM1=tcp://10.0.0.5:4001\n");
    EXPECT_FALSE(StatusAtStart({}).contains(IniPath())) << Str(StatusAtStart({}));
}

TEST_F(ConfigProblems, AreToldOnStderrByAHeadlessCommandInEnglish) {
    WriteIni(kBadIni);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KRV_BUILD_DIR") + QStringLiteral("/src/krvset"),
            {QStringLiteral("backup"), QStringLiteral("--port"), QStringLiteral("COM1"),
             dir_.filePath(QStringLiteral("out.json"))});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split('\n');
    EXPECT_EQ(p.exitCode(), 2);
    ASSERT_GE(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(
        lines.mid(0, 3),
        (QStringList{
            "krvset backup: " + IniPath() +
                ": [controller] UnlockCode is not a 16-bit code (decimal or 0x hex); the "
                "default is kept",
            "krvset backup: " + IniPath() + ": [ui] Language=fr is neither en nor zh, so it is not used",
            "krvset backup: " + IniPath() +
                ": [ports] COM1=tcp://10.0.0.5 is not used: it wants COM1 to COM20 with a device, "
                "tcp://HOST:PORT or rfc2217://HOST:PORT"}))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.value(3).contains("COM1 stands for no device")) << lines.join('\n').toStdString();
}

// What stands in krvset.ini's place and is no file is told and not read: a FIFO held up every command
// and the window at their start, without a word, waiting for a writer; a folder was passed over silently.
TEST_F(ConfigProblems, AnIniThatIsNoRegularFileIsToldNotWaitedOn) {
    const struct {
        const char* what;
        bool fifo;
    } cases[] = {{"a FIFO", true}, {"a folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(IniPath());
        QDir().rmdir(IniPath());
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(IniPath()).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkpath(IniPath()));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KRV_BUILD_DIR") + QStringLiteral("/src/krvset"),
                {QStringLiteral("backup"), QStringLiteral("--port"), QStringLiteral("COM1"),
                 dir_.filePath(QStringLiteral("out.json"))});
        const bool ended = p.waitForFinished(10000);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "still waiting after 10 s";
        const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split('\n');
        EXPECT_EQ(Str(lines.value(0)),
                  Str("krvset backup: " + IniPath() + " is not a regular file, so it is not read"));
        EXPECT_TRUE(lines.value(1).contains("COM1 stands for no device")) << Str(lines.join('\n'));
        // The window opens and says it at its foot.
        const QString status = StatusAtStart(QStringLiteral("en"));
        EXPECT_TRUE(status.contains(IniPath() + " is not a regular file, so it is not read")) << Str(status);
    }
    QFile::remove(IniPath());
    QDir().rmdir(IniPath());
}

// A krvset.ini that cannot be read, or is no settings file, would otherwise leave every port and code
// at its default without a word: the operator is told which file, as for a single value. A file Qt
// calls malformed but still reads ('#' comments, a byte-order mark) is used without a word, and one of
// nothing but comments holds nothing to tell.
TEST_F(ConfigProblems, AFileThatCannotBeReadOrIsNoSettingsFileIsTold) {
    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary += static_cast<char>((i * 73 + 11) & 0xFF);
    const struct {
        const char* name;
        bool unreadable;  // no permission to read it (root reads it all the same: skipped there)
        QByteArray bytes;
        QString told;     // empty: nothing about the file
        QString reached;  // then: what the command goes on to say
    } cases[] = {
        {"no permission to read it",
         true,
         "[ports]\nCOM1=/dev/ttyUSB-none-here\n",
         IniPath() + " cannot be read; none of its settings are used",
         {}},
        {"binary bytes", false, binary, IniPath() + " is not a settings file", {}},
        {"rows without '='",
         false,
         "[ports]\nCOM1 /dev/ttyUSB0\n",
         IniPath() + " is not a settings file",
         {}},
        {"'#' comments and a byte-order mark",
         false,
         "\xef\xbb\xbf# the hall's adapter\n[ports]\nCOM1=/dev/ttyUSB-none-here\n",
         {},
         "/dev/ttyUSB-none-here does not exist"},
        {"nothing but comments", false, "# no ports yet\n; none\n", {}, "COM1 stands for no device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unreadable && ::geteuid() == 0) continue;
        QFile::remove(IniPath());
        WriteIni(c.bytes);
        if (c.unreadable) {
            ASSERT_TRUE(QFile::setPermissions(IniPath(), QFileDevice::WriteOwner));
        }
        const QString english = StatusAtStart(QStringLiteral("en"));
        if (c.told.isEmpty())
            EXPECT_FALSE(english.contains(IniPath())) << Str(english);
        else
            EXPECT_TRUE(english.contains(c.told)) << Str(english);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KRV_BUILD_DIR") + QStringLiteral("/src/krvset"),
                {QStringLiteral("backup"), QStringLiteral("--port"), QStringLiteral("COM1"),
                 dir_.filePath(QStringLiteral("out.json"))});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        if (c.told.isEmpty()) {
            EXPECT_FALSE(err.contains(IniPath())) << Str(err);
            EXPECT_TRUE(err.contains(c.reached)) << Str(err);
        } else {
            EXPECT_EQ(p.exitCode(), 2);
            EXPECT_TRUE(err.startsWith("krvset backup: " + c.told)) << Str(err);
        }
    }
    QFile::remove(IniPath());
}

}  // namespace
}  // namespace krv
