// The 备份/还原 window of the running program: opened from the main window's button, a backup saved
// to the chosen file, a restore into a controller that refuses one register with the table naming it,
// and a compare.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include "app_fixture.h"
#include "backup/backup_session.h"
#include "backup/backup_window.h"
#include "ui/screens/main_window.h"

namespace krv::test {
namespace {

// Sets the word of every entry called name in a controller file; channel 0: every channel.
void EditFile(const QString& path, const QString& name, int channel, int word) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonArray params = root[QStringLiteral("parameters")].toArray();
    for (qsizetype i = 0; i < params.size(); ++i) {
        QJsonObject o = params[i].toObject();
        if (o.value(QStringLiteral("name")).toString() != name) continue;
        if (channel && o.value(QStringLiteral("channel")).toInt() != channel) continue;
        o[QStringLiteral("word")] = word;
        o.remove(QStringLiteral("value"));
        params[i] = o;
    }
    root[QStringLiteral("parameters")] = params;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
}

// A controller file of six channels from one of eight: the places of channels 7 and 8 left out.
void MakeSixChannels(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    root[QStringLiteral("channels")] = 6;
    QJsonArray params = root[QStringLiteral("parameters")].toArray();
    for (qsizetype i = params.size() - 1; i >= 0; --i)
        if (params[i].toObject().value(QStringLiteral("channel")).toInt() > 6) params.removeAt(i);
    root[QStringLiteral("parameters")] = params;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
}

void DropEntry(const QString& path, const QString& name) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonArray params = root[QStringLiteral("parameters")].toArray();
    for (qsizetype i = params.size() - 1; i >= 0; --i)
        if (params[i].toObject().value(QStringLiteral("name")).toString() == name) params.removeAt(i);
    root[QStringLiteral("parameters")] = params;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson());
}

void Press(backup::BackupWindow& window, const char* name) {
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
}

TEST(BackupWindowE2E, BackUpRestoreWithARefusedRegisterAndCompareFromTheWindow) {
    AppFixture f;
    ASSERT_TRUE(f.Start({QStringLiteral("--refuse-write"), QStringLiteral("0x1029")}));
    ASSERT_TRUE(f.Connect());
    f.MainWindow().Click(QStringLiteral("BackupBt"));
    backup::BackupWindow& window = f.app->BackupView();
    ASSERT_TRUE(window.isVisible());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("unit.json"));
    f.prompts.fileAnswers.push_back(path);
    Press(window, "BackupRunBt");
    ASSERT_TRUE(WaitFor([&] { return !f.app->Backup().Busy(); }, 20000));
    ASSERT_TRUE(QFile::exists(path)) << window.Status().toStdString();
    EXPECT_TRUE(window.Status().contains(path)) << window.Status().toStdString();

    // Bands 1 and 2 changed in the file; the controller refuses band 2 (0x1029).
    EditFile(path, QStringLiteral("proportional_band"), 1, 111);
    EditFile(path, QStringLiteral("proportional_band"), 2, 222);
    f.prompts.fileAnswers.push_back(path);
    Press(window, "RestoreRunBt");
    ASSERT_TRUE(WaitFor([&] { return !f.app->Backup().Busy(); }, 20000));
    QStringList rows = window.Rows();
    ASSERT_EQ(rows.size(), 1) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[0].contains(QLatin1String("|0x1029|22.2|30.0|"))) << rows[0].toStdString();
    // The main window shows what the controller holds: band 1 went in.
    EXPECT_TRUE(WaitFor([&] { return f.Main().Text(QStringLiteral("PB1")) == QLatin1String("11.1"); }, 10000))
        << f.Main().Text(QStringLiteral("PB1")).toStdString();

    if (const QString shots = qEnvironmentVariable("KRV_SCREENSHOT_DIR"); !shots.isEmpty()) {
        window.resize(720, 360);
        RunFor(200);
        window.grab().toImage().save(shots + QStringLiteral("/backup-window-refused.png"));
        f.app->Main().Window()->grab().toImage().save(shots +
                                                      QStringLiteral("/main-window-backup-button.png"));
    }

    f.prompts.fileAnswers.push_back(path);
    Press(window, "CompareRunBt");
    ASSERT_TRUE(WaitFor([&] { return !f.app->Backup().Busy(); }, 20000));
    rows = window.Rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(QLatin1String("0x1029")));

    // The file made into one of six channels, and without the temperature unit (as a backup above access
    // level 0 is): the list says first what the compare could not look at as it is.
    const QString six = dir.filePath(QStringLiteral("six.json"));
    ASSERT_TRUE(QFile::copy(path, six));
    MakeSixChannels(six);
    DropEntry(six, QStringLiteral("temperature_unit"));
    f.prompts.fileAnswers.push_back(six);
    Press(window, "CompareRunBt");
    ASSERT_TRUE(WaitFor([&] { return !f.app->Backup().Busy(); }, 20000));
    rows = window.Rows();
    ASSERT_EQ(rows.size(), 4) << rows.join(QLatin1Char('\n')).toStdString();
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(rows[r].endsWith(QLatin1String("||||"))) << rows[r].toStdString();  // a note of its own
    EXPECT_TRUE(rows[0].contains(QLatin1String("6")) && rows[0].contains(QLatin1String("8")));
    EXPECT_TRUE(rows[1].contains(QString::fromUtf8("摄氏"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].contains(QLatin1String("7, 8"))) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].contains(QLatin1String("0x1029")));

    // A file that is not one is refused with a message and nothing starts.
    QFile bad(dir.filePath(QStringLiteral("bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not json");
    bad.close();
    f.prompts.fileAnswers.push_back(bad.fileName());
    Press(window, "RestoreRunBt");
    EXPECT_FALSE(f.app->Backup().Busy());
    ASSERT_FALSE(f.prompts.Messages().isEmpty());
    EXPECT_TRUE(f.prompts.Messages().last().contains(QLatin1String("JSON")))
        << f.prompts.Messages().last().toStdString();
}

// From the keyboard: Enter on the focused 备份 button backs up; Enter typed in the channel map starts
// nothing.
TEST(BackupWindowE2E, EnterOnTheFocusedButtonStartsItsJobButNotFromTheChannelMap) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Connect());
    f.MainWindow().Click(QStringLiteral("BackupBt"));
    backup::BackupWindow& window = f.app->BackupView();
    QApplication::setActiveWindow(&window);
    const auto enter = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &release);
    };

    auto* map = window.findChild<QWidget*>(QStringLiteral("ChannelMap"));
    ASSERT_NE(map, nullptr);
    map->setFocus(Qt::TabFocusReason);
    enter(map);
    EXPECT_FALSE(f.app->Backup().Busy());
    EXPECT_TRUE(f.prompts.log.empty()) << f.prompts.log.front().kind;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("unit.json"));
    f.prompts.fileAnswers.push_back(path);
    auto* backUp = window.findChild<QWidget*>(QStringLiteral("BackupRunBt"));
    ASSERT_NE(backUp, nullptr);
    backUp->setFocus(Qt::TabFocusReason);
    enter(backUp);
    EXPECT_TRUE(f.app->Backup().Busy());
    ASSERT_TRUE(WaitFor([&] { return !f.app->Backup().Busy(); }, 20000));
    EXPECT_TRUE(QFile::exists(path)) << window.Status();
}

// Escape or the close box while a job runs asks first: stopping ends the job as 取消 does (nothing more
// is written into the controller) and closes the window; keeping it leaves the window open and the job
// running.
TEST(BackupWindowE2E, ClosingDuringARestoreStopsItOrKeepsTheWindow) {
    AppFixture f;
    ASSERT_TRUE(f.Start({QStringLiteral("--pace")}));  // a restore lasts long enough to close it midway
    ASSERT_TRUE(f.Connect());
    f.MainWindow().Click(QStringLiteral("BackupBt"));
    backup::BackupWindow& window = f.app->BackupView();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("unit.json"));
    f.prompts.fileAnswers.push_back(path);
    Press(window, "BackupRunBt");
    ASSERT_TRUE(WaitFor([&] { return !f.app->Backup().Busy(); }, 60000));
    ASSERT_TRUE(QFile::exists(path)) << window.Status();

    int writes = 0;
    WatchSent watch(f, [&](const SentFrame& sent) {
        if (sent.request.function == 6 || sent.request.function == 16) ++writes;
    });
    const auto escape = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window.focusWidget() ? window.focusWidget() : &window, &key);
    };
    const auto closeBox = [&] { window.close(); };
    struct Case {
        const char* name;
        std::function<void()> close;
        bool stop;
    };
    const Case cases[] = {{"Escape, stop", escape, true},
                          {"Escape, keep", escape, false},
                          {"close box, stop", closeBox, true},
                          {"close box, keep", closeBox, false}};
    int band = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every channel's band and integral time differ from what the controller holds.
        EditFile(path, QStringLiteral("proportional_band"), 0, ++band);
        EditFile(path, QStringLiteral("integral_time"), 0, band);
        f.MainWindow().Click(QStringLiteral("BackupBt"));
        ASSERT_TRUE(window.isVisible());
        f.prompts.fileAnswers.push_back(path);
        Press(window, "RestoreRunBt");
        ASSERT_TRUE(WaitFor([&] { return writes > 0; }, 20000)) << window.Status();
        f.prompts.log.clear();
        f.prompts.confirmAnswers = {c.stop};
        c.close();
        const int writesAtClose = writes;
        const bool asked = f.prompts.log.size() == 1 && f.prompts.log[0].kind == "confirm" &&
                           f.prompts.log[0].text.contains(QStringLiteral("工作仍在进行"));
        EXPECT_TRUE(asked) << "no question asked";
        if (c.stop) {
            EXPECT_FALSE(window.isVisible());
            ASSERT_TRUE(WaitFor([&] { return !f.app->Backup().Busy(); }, 5000));
            RunFor(500);
            EXPECT_EQ(writes, writesAtClose) << "written after the stop";
            EXPECT_TRUE(window.Status().contains(QStringLiteral("已取消"))) << window.Status();
        } else {
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(f.app->Backup().Busy());
            EXPECT_TRUE(WaitFor([&] { return writes > writesAtClose; }, 10000)) << "the restore goes on";
            Press(window, "BackupCancelBt");
            ASSERT_TRUE(WaitFor([&] { return !f.app->Backup().Busy(); }, 5000));
        }
        // Once the job is over the window closes without a question.
        f.prompts.log.clear();
        if (window.isVisible()) c.close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(f.prompts.log.empty());
        writes = 0;
    }
}

}  // namespace
}  // namespace krv::test
