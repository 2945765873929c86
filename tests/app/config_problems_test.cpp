// Values of krvset.ini that cannot be taken are told where the operator looks: at the foot of the
// window when it opens, in its language, and on stderr by the headless commands; each names the file
// and the key, and never the value of a code.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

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

    void WriteIni(const char* text) {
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

}  // namespace
}  // namespace krv
