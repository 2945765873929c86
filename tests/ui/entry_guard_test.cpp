// An entry the operator is typing in is not overwritten by a re-read: on the real main window with
// its parameter entries, the value a decoder sets while the operator types is held back until the
// edit ends. Enter sends what was typed; Esc or leaving the field shows the controller's value; an
// entry that cannot be sent is told on the status line and the field shows the controller's value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "model/app_state.h"
#include "support/record_notes.h"
#include "support/record_prompts.h"
#include "support/write_view.h"
#include "ui/forms/form_host.h"
#include "ui/screens/main_window.h"
#include "ui/screens/parameter_entry.h"

namespace krv {
namespace {

void Key(QWidget* w, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Typed key by key, as the operator does (a program's setText would not count as typing).
void TypeKeys(QLineEdit* edit, const QString& keys) {
    for (const QChar ch : keys)
        Key(edit, Qt::Key_unknown, QString(ch));
}

class EntryGuardTest : public testing::Test {
protected:
    void SetUp() override {
        state.link.bConnected = true;
        main.Window()->setWindowState(Qt::WindowNoState);
        main.Window()->show();
        main.Window()->activateWindow();
        QApplication::setActiveWindow(main.Window());
        entry.Bind(main.Events());
        entry.SetNotes(&notes);
        ti1 = Edit("TI1");
        pb1 = Edit("PB1");
        ASSERT_TRUE(ti1 && pb1);
        main.Fields().SetText("TI1", "240");  // the controller's value, as the decoder shows it
        main.Fields().SetText("PB1", "3.0");
    }
    QLineEdit* Edit(const char* name) { return qobject_cast<QLineEdit*>(main.Host().Find(name)); }
    // The operator clicks into the field, clears it and types.
    void StartTyping(QLineEdit* edit, const QString& keys) {
        edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();
        TypeKeys(edit, keys);
    }

    TMainProg main{1.0};
    AppState state;
    test::RecordPrompts prompts;
    test::RecordNotes notes;
    ParameterEntry entry{state, main.Fields(), prompts, nullptr};
    QLineEdit* ti1 = nullptr;
    QLineEdit* pb1 = nullptr;
};

// The operator glances at another window (the traffic monitor, a dialog, another program) in the middle
// of an entry: the field has lost the keyboard only with its window, and is still being typed in.
TEST_F(EntryGuardTest, ReReadWhileAnotherWindowIsInFrontIsHeldToo) {
    StartTyping(ti1, "1");
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    main.Fields().SetText("TI1", "240");  // a re-read meanwhile
    EXPECT_EQ(ti1->text(), "1");
    QApplication::setActiveWindow(main.Window());
    QApplication::processEvents();
    TypeKeys(ti1, "2");
    Key(ti1, Qt::Key_Return, "\r");
    ASSERT_TRUE(state.writes.Pending());
    EXPECT_EQ(test::WriteReg(state.writes), 0x1030);
    EXPECT_EQ(test::WriteValue(state.writes), 12);
}

TEST_F(EntryGuardTest, ReReadWhileTypingIsHeldAndEnterSendsWhatWasTyped) {
    StartTyping(ti1, "1");
    main.Fields().SetText("TI1", "240");  // auto-tuning ended: the parameters are read again
    EXPECT_EQ(ti1->text(), "1");
    TypeKeys(ti1, "2");
    EXPECT_EQ(ti1->text(), "12");
    Key(ti1, Qt::Key_Return, "\r");
    EXPECT_TRUE(state.writes.Pending());
    EXPECT_EQ(test::WriteReg(state.writes), 0x1030);
    EXPECT_EQ(test::WriteValue(state.writes), 12);
    // Once entered, the next re-read shows what the controller holds, focus or not.
    main.Fields().SetText("TI1", "12");
    EXPECT_EQ(ti1->text(), "12");
    main.Fields().SetText("TI1", "11");
    EXPECT_EQ(ti1->text(), "11");
}

TEST_F(EntryGuardTest, EscOrLeavingTheFieldShowsTheControllersValue) {
    StartTyping(ti1, "99");
    main.Fields().SetText("TI1", "250");
    Key(ti1, Qt::Key_Escape);
    EXPECT_EQ(ti1->text(), "250");
    EXPECT_FALSE(state.writes.Pending());

    StartTyping(ti1, "77");
    main.Fields().SetText("TI1", "260");
    pb1->setFocus(Qt::TabFocusReason);  // the operator goes on to the next field
    EXPECT_EQ(ti1->text(), "260");
    EXPECT_FALSE(state.writes.Pending());
    // A field with the focus but no typing in it follows the controller as before.
    main.Fields().SetText("PB1", "4.5");
    EXPECT_EQ(pb1->text(), "4.5");
}

TEST_F(EntryGuardTest, RejectedEntriesAreToldAndTheFieldShowsTheControllersValue) {
    struct Case {
        const char* field;
        const char* typed;
        const char* told;  // what the status line must contain
    };
    const Case cases[] = {
        {"TI1", "abc", "第一通道 积分时间: \"abc\" 不是数值"},
        {"PB1", "5000", "第一通道 比例带: 5000 超出范围 (-3276.8 至 3276.7)"},
        {"TI1", "+12", "不是数值"},
        {"PB1", "", "不是数值"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* edit = Edit(c.field);
        const QString before = edit->text();
        StartTyping(edit, QString::fromUtf8(c.typed));
        if (QString::fromUtf8(c.typed).isEmpty()) Key(edit, Qt::Key_Backspace);
        Key(edit, Qt::Key_Return, "\r");
        EXPECT_FALSE(state.writes.Pending());
        EXPECT_TRUE(notes.Last().contains(QString::fromUtf8(c.told))) << notes.Last().toStdString();
        EXPECT_EQ(edit->text(), before);
    }
    EXPECT_TRUE(prompts.Messages().isEmpty());
}

TEST_F(EntryGuardTest, AWriteTheControllerRefusesIsToldAndItsFieldShowsTheControllersValue) {
    main.Fields().SetText("InputSV1", "100.0");
    QLineEdit* sv = Edit("InputSV1");
    StartTyping(sv, "2000");
    Key(sv, Qt::Key_Return, "\r");
    ASSERT_TRUE(state.writes.Pending());
    EXPECT_EQ(sv->text(), "2000");  // sent; the controller has not answered yet
    entry.WriteRefused(test::WriteReg(state.writes), test::WriteValue(state.writes), 3);
    EXPECT_EQ(notes.Last(),
              "第一通道 设定值: 2000.0 被控制器拒绝 (异常码 03: 数值不被接受), 已显示控制器的值");
    EXPECT_EQ(sv->text(), "100.0");

    // Writes that come from no entry name their setting, or the register when it is none of ours.
    entry.WriteRefused(0x10C5, 13, 2);
    EXPECT_TRUE(notes.Last().startsWith("第六通道 警报模式: 13 被控制器拒绝 (异常码 02"))
        << notes.Last().toStdString();
    entry.WriteRefused(0x4999, 1, 0x0B);
    EXPECT_TRUE(notes.Last().startsWith("位址 0x4999: 1 被控制器拒绝 (异常码 0B)"))
        << notes.Last().toStdString();
}

}  // namespace
}  // namespace krv
