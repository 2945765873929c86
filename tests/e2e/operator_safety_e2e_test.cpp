// The operator's safety against the simulator: typing survives a parameter re-read and the word
// written is the one typed; a write the controller refuses is told on the status line and its field
// shows the controller's value again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

#include "app_fixture.h"
#include "pattern_sets.h"
#include "patterns/program_file.h"
#include "support/write_view.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv::test {
namespace {

const QStringList kAscii = {"--settings", "321"};  // 38400 8N1 ASCII, address 1

bool StartAndConnect(AppFixture& f, const QStringList& simOptions = kAscii) {
    if (!f.Start(simOptions)) return false;
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    return f.Connect() && f.WaitParamsRead();
}

void Key(QWidget* w, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void TypeKeys(QLineEdit* edit, const QString& keys) {
    for (const QChar ch : keys)
        Key(edit, Qt::Key_unknown, QString(ch));
}

QLineEdit* EditOf(AppFixture& f, const char* name) {
    return qobject_cast<QLineEdit*>(f.MainHost().Find(QString::fromLatin1(name)));
}

void FocusWindow(AppFixture& f) {
    QWidget* window = f.MainHost().Root();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

TEST(OperatorSafetyE2E, TypingSurvivesAParameterReReadAndTheTypedWordIsWritten) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f));
    FocusWindow(f);
    QLineEdit* ti1 = EditOf(f, "TI1");
    ASSERT_TRUE(ti1);
    const QString before = ti1->text();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_NE(before, "12");

    ti1->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(ti1->hasFocus());
    ti1->selectAll();
    TypeKeys(ti1, "1");
    // A write on another channel (a click takes no focus) makes the poll read every parameter again.
    f.MainWindow().Click("STOP2");
    ASSERT_TRUE(WaitFor([&] { return !f.State().writes.Pending(); }, 3000));
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_EQ(ti1->text(), "1") << "the re-read overwrote the typing";

    TypeKeys(ti1, "2");
    Key(ti1, Qt::Key_Return, "\r");
    ASSERT_TRUE(f.State().writes.Pending());
    EXPECT_EQ(test::WriteReg(f.State().writes), 0x1030);
    EXPECT_EQ(test::WriteValue(f.State().writes), 12);
    ASSERT_TRUE(WaitFor([&] { return !f.State().writes.Pending(); }, 3000));
    ASSERT_TRUE(f.WaitParamsRead());
    // Read back from the controller, with the field still holding the focus.
    EXPECT_TRUE(ti1->hasFocus());
    EXPECT_EQ(ti1->text(), "12");
    EXPECT_EQ(f.State().link.iRepliesRefused, 0);
}

TEST(OperatorSafetyE2E, ARefusedSetValueIsToldAndTheFieldShowsTheControllersValue) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f));
    FocusWindow(f);
    QLineEdit* sv = EditOf(f, "InputSV1");
    ASSERT_EQ(sv->text(), "100.0");
    sv->setFocus(Qt::MouseFocusReason);
    sv->selectAll();
    TypeKeys(sv, "2000");  // above the input range's upper limit of 1370.0
    Key(sv, Qt::Key_Return, "\r");
    StatusLine& line = f.app->Main().Status();
    ASSERT_TRUE(WaitFor([&] { return line.Message().contains("被控制器拒绝"); }, 5000)) << line.Message();
    EXPECT_TRUE(
        line.Message().endsWith("第一通道 设定值: 2000.0 被控制器拒绝 (异常码 03: 数值不被接受), "
                                "已显示控制器的值"))
        << line.Message();
    EXPECT_EQ(sv->text(), "100.0");
    EXPECT_TRUE(f.prompts.Messages().isEmpty());
    if (const QString dir = qEnvironmentVariable("KRV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        RunFor(300);
        f.MainHost().Root()->grab().save(dir + "/status-line-refused-write.png");
    }
}

TEST(OperatorSafetyE2E, AWrongUnlockPasswordIsTold) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f));
    Operator op = f.MainWindow();
    StatusLine& line = f.app->Main().Status();
    op.Click("SecretSetupBt");
    op.Enter("LockPassword", "95");  // no level 9
    EXPECT_TRUE(line.Message().contains("阶层须为 1 至 8")) << line.Message();
    EXPECT_FALSE(f.State().writes.Pending());

    op.Click("SecretSetupBt");
    op.Enter("LockPassword", "39999");  // level 3 with a password it does not have
    ASSERT_TRUE(WaitFor([&] { return line.Message().contains("密码错误"); }, 5000)) << line.Message();
    EXPECT_FALSE(line.Message().contains("9999"));
    EXPECT_EQ(f.Main().Text("LevelBt"), "阶层_0");

    // The right one opens the lock and tells nothing of a wrong password.
    f.app->Notes().Tell({});
    op.Click("SecretSetupBt");
    op.Enter("LockPassword", "33333");
    ASSERT_TRUE(WaitFor([&] { return f.Main().Text("LevelBt") == "阶层_2"; }, 5000));
    ASSERT_TRUE(f.WaitParamsRead());
    EXPECT_FALSE(line.Message().contains("密码错误")) << line.Message();
}

std::vector<int> Words(const PatternState& p) {
    std::vector<int> w(p.ProgMaxStep.begin(), p.ProgMaxStep.end());
    w.insert(w.end(), p.ProgExecCount.begin(), p.ProgExecCount.end());
    w.insert(w.end(), p.ProgLink.begin(), p.ProgLink.end());
    for (int pattern = 0; pattern < 8; ++pattern) {
        for (int step = 0; step < 8; ++step) {
            w.push_back(p.ProgSV[pattern][step]);
            w.push_back(p.ProgTime[pattern][step]);
        }
    }
    return w;
}

QString WriteSetFile(AppFixture& f, const QString& name, const PatternState& set) {
    const QString path = f.WorkDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(prog::FormatProgramFile(set, 0));
    return path;
}

// A file loaded while an upload runs cannot reach the controller: the upload's words are those of the
// set shown when it started, and the buttons that change the set are off until it ends.
TEST(OperatorSafetyE2E, AnUploadSendsTheSetItStartedWithWhateverIsLoadedMeanwhile) {
    AppFixture f;
    ASSERT_TRUE(StartAndConnect(f));
    FormHost& editor = f.app->ProgDialog();
    Operator op(editor);
    f.MainWindow().Click("ProgramBt");
    const PatternState setA = MadeSet(1);
    const PatternState setB = MadeSet(2);
    f.prompts.fileAnswers.push_back(WriteSetFile(f, "a.txt", setA));
    op.Click("ReadFBt");
    ASSERT_EQ(Words(f.State().patterns), Words(setA));

    // Midway, as the 20th word goes out: the buttons that change the set are off, and even a load that
    // got through (here by the handler itself) does not change what goes out.
    bool midway = false;
    WatchSent watch(f, [&](const SentFrame& sent) {
        if (midway || sent.request.function != 6 || !test::ProgramUpload(f.State().writes) ||
            f.State().writes.UploadWordsSent() != 20)
            return;
        midway = true;
        for (const char* button : {"ReadFBt", "ReadSBt", "WrBt", "EditPBt", "POKBt"})
            EXPECT_FALSE(editor.Find(button)->isEnabled()) << button;
        f.prompts.fileAnswers.push_back(WriteSetFile(f, "b.txt", setB));
        editor.Fire("ReadFBtClick", {});
        EXPECT_EQ(Words(f.State().patterns), Words(setB));
    });
    op.Click("WrBt");
    ASSERT_TRUE(test::ProgramUpload(f.State().writes));
    ASSERT_TRUE(WaitFor([&] { return !test::ProgramUpload(f.State().writes); }, 30000));
    EXPECT_TRUE(midway);
    for (const char* button : {"ReadFBt", "ReadSBt", "WrBt", "EditPBt", "POKBt"})
        EXPECT_TRUE(editor.Find(button)->isEnabled()) << button;

    // What the controller holds now, read back: set A, word for word.
    f.State().patterns = PatternState{};
    op.Click("ReadSBt");
    ASSERT_TRUE(WaitFor([&] { return !f.State().poll.bProgramRead; }, 20000));
    EXPECT_EQ(Words(f.State().patterns), Words(setA));
}

}  // namespace
}  // namespace krv::test
