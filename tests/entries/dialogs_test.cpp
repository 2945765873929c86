// The communication-settings and password dialogs on their real widgets (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

#include "support/record_fields.h"
#include "support/record_prompts.h"
#include "support/write_view.h"
#include "ui/forms/form_builder.h"
#include "ui/screens/comm_settings_dialog.h"
#include "ui/screens/password_dialog.h"

namespace krv {
namespace {

using test::RecordFields;
using test::RecordPrompts;

// sendEvent returns only after the handlers have run, so a test can check the outcome on the next
// line. It takes no ownership, which is why the event may live on the stack.
void PressEnter(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(target, &press);
}

// Radio button `index` of a radio group, as the operator would click it.
QRadioButton* RadioItem(QWidget* group, int index) {
    // Direct children only, so the index counts just this group's own buttons. An index past the
    // last one gives null, and the callers use the result unchecked, so a test must ask for a
    // button that exists.
    const auto buttons = group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    return index < buttons.size() ? buttons[index] : nullptr;
}

// Runs TMZQ1 on a form with real widgets, while the main window is only a RecordFields. Each test
// works in a temporary directory of its own because the settings file has a bare name, so no file
// carries over from one test to the next.
class MzqDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        ASSERT_TRUE(BuildForm(*host, MzqControls()));
        mzq.Bind(host->Events());
        state.link.bConnected = true;  // OK sends over a connection only
    }
    void TearDown() override {
        // The widgets go first, then the process leaves the temporary directory before dir's
        // destructor removes it; some platforms refuse to delete a directory that is still
        // current.
        host.reset();
        QDir::setCurrent(previous);
    }

    QTemporaryDir dir;
    QString previous;
    AppState state;
    RecordFields main;
    RecordPrompts prompts;
    std::unique_ptr<FormHost> host = std::make_unique<FormHost>(MzqFormSpec());
    TMZQ1 mzq{state, host->Fields(), main, prompts};
};

TEST_F(MzqDialogTest, FormIsAnAlwaysOnTopDialogWithEveryControl) {
    QWidget* root = host->Root();
    EXPECT_EQ(root->size(), QSize(316, 262));
    EXPECT_TRUE(root->windowFlags() & Qt::WindowStaysOnTopHint);
    for (const char* name :
         {"ComBaudRate", "ComParity", "ComBitLen", "ComStopBit", "OKBt1", "ModBus", "ComAddrPL", "ComAddr"})
        EXPECT_NE(host->Find(name), nullptr) << name;
    // Every control lies inside the client area.
    for (const QString& name : host->Names()) {
        const FormControl* c = host->Control(name);
        // Only direct children of the root are compared. The rectangle covers x 0 to 315 and y 0
        // to 261, so a control 100 wide still fits at x 216 but not at 217.
        if (c->kind == ControlKind::Form || !c->widget->parentWidget() || c->widget->parentWidget() != root)
            continue;
        EXPECT_TRUE(QRect(0, 0, 316, 262).contains(c->designed)) << name.toStdString();
    }
}

TEST_F(MzqDialogTest, ShowingFillsTextsAndKeepsTheChoices) {
    WindowFields& f = host->Fields();
    // Chosen before the first show, because showing fills in the captions and that must not reset
    // a choice. Bit length and address are left alone and still read 0 and 1.
    f.SelectEntry("ComParity", 2);
    f.SelectEntry("ComStopBit", 1);
    f.SetVisible("MZQ1", true);
    EXPECT_TRUE(f.IsVisible("MZQ1"));
    EXPECT_EQ(f.Text("MZQ1"), "通讯协议设定");
    EXPECT_EQ(f.Text("ComStopBit"), "停止位元");
    EXPECT_EQ(RadioItem(host->Find("ComParity"), 1)->text(), "偶同位(Even)");
    EXPECT_EQ(RadioItem(host->Find("ComBaudRate"), 6)->text(), "115200bps");
    EXPECT_EQ(f.SelectedIndex("ComParity"), 2);
    EXPECT_EQ(f.SelectedIndex("ComStopBit"), 1);
    EXPECT_EQ(f.SelectedIndex("ComBitLen"), 0);
    EXPECT_EQ(f.SpinValue("ComAddr"), 1);
}

TEST_F(MzqDialogTest, OperatorChoosesRtuThenOk) {
    WindowFields& f = host->Fields();
    f.SetVisible("MZQ1", true);
    RadioItem(host->Find("ModBus"), 1)->click();
    EXPECT_EQ(f.SelectedIndex("ComBitLen"), 1);
    EXPECT_FALSE(host->Find("ComBitLen")->isEnabled());
    RadioItem(host->Find("ComBaudRate"), 6)->click();
    RadioItem(host->Find("ComParity"), 2)->click();
    f.SetSpinValue("ComAddr", 300);  // the spin edit keeps the address within 1..247
    static_cast<QPushButton*>(host->Find("OKBt1"))->click();

    EXPECT_FALSE(f.IsVisible("MZQ1"));
    // 247 * 256 + 6 * 16 + 8 + 2 + 1: the address limited to 247, baud index 6, then 8 for odd
    // parity, 2 for RTU and 1 for one stop bit. Seven data bits would add 128, which RTU rules
    // out.
    EXPECT_EQ(test::CommSetWord(state.writes), 63339);
    EXPECT_TRUE(test::CommSetWrite(state.writes));
    EXPECT_TRUE(state.writes.Pending());
    QFile file("SETHVX.$$$");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("63339\r\n"));

    // Back to ASCII: the data bits are free again and keep their choice.
    f.SetVisible("MZQ1", true);
    RadioItem(host->Find("ModBus"), 0)->click();
    EXPECT_TRUE(host->Find("ComBitLen")->isEnabled());
    EXPECT_EQ(f.SelectedIndex("ComBitLen"), 1);
}

TEST_F(MzqDialogTest, SettingsFileReadAtStartSelectsAndLocks) {
    QFile file("SETHVX.$$$");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("63339\r\n");
    // Closing flushes the buffered bytes; ReadSettingsFile opens the file by name on its own and
    // could otherwise find it still empty.
    file.close();
    mzq.ReadSettingsFile();
    EXPECT_EQ(mzq.Selected(), (CommSettings{247, 1, 6, 2, 1, 0}));
    EXPECT_FALSE(host->Find("ComBitLen")->isEnabled());
    EXPECT_EQ(main.SelectedIndex("ComBaudrate"), 6);
    EXPECT_FALSE(main.IsChecked("ComProtocol"));
}

class SecretDialogTest : public ::testing::Test {
protected:
    SecretDialogTest() {
        // EXPECT rather than ASSERT, because googletest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(BuildForm(*host, SecretControls()));
        secret.Bind(host->Events());
    }

    // Plays a controller reply by filling the start of RegValues and running the decoder directly,
    // with no link involved. Registers beyond the given words keep their earlier contents. The
    // list must fit in RegValues, since std::copy does not check the destination's end.
    void Reply(int step, std::initializer_list<uint16_t> words) {
        state.poll.iScanStep = step;
        std::copy(words.begin(), words.end(), state.poll.RegValues.begin());
        secret.DecodePasswordStep();
    }
    QLineEdit* Edit(const char* name) { return static_cast<QLineEdit*>(host->Find(name)); }

    AppState state;
    RecordFields main;
    RecordPrompts prompts;
    std::unique_ptr<FormHost> host = std::make_unique<FormHost>(SecretFormSpec());
    TSECRET secret{state, host->Fields(), main, prompts};
};

TEST_F(SecretDialogTest, DesignedFormAndFields) {
    EXPECT_EQ(host->Root()->size(), QSize(354, 357));
    EXPECT_EQ(host->Control("Secret_Code3")->designed, QRect(60, 104, 81, 21));
    EXPECT_EQ(host->Control("Secret_Code3")->tag, 2);
    EXPECT_TRUE(Edit("Secret_Code3")->isReadOnly());
    EXPECT_EQ(Edit("Secret_Code3")->text(), "0");
    EXPECT_EQ(Edit("ChangeSecret")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit("CheckSecret")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(host->Control("CloseBt")->designed.topLeft(), QPoint(248, 302));
}

TEST_F(SecretDialogTest, OpenedByTheControllerResetOnlyWhenItBecomesVisible) {
    WindowFields& f = host->Fields();
    f.SetText("ChangeSecret", "stale");
    Reply(10, {1});
    EXPECT_TRUE(f.IsVisible("SECRET"));
    EXPECT_EQ(f.Text("SECRET"), "密码设定");
    EXPECT_EQ(f.Text("ChangeSecret"), "");
    EXPECT_FALSE(f.IsVisible("CheckSecret"));
    EXPECT_EQ(f.Text("Secret5Lb"), "密码_5");

    // Open already: a second report brings it forward without wiping what the operator typed.
    Reply(8, {2});
    EXPECT_TRUE(f.IsVisible("CheckSecret"));
    f.SetText("ChangeSecret", "1234");
    Reply(10, {1});
    EXPECT_EQ(f.Text("ChangeSecret"), "1234");
    EXPECT_TRUE(f.IsVisible("CheckSecret"));

    // Step 10 carries the open state: 1 opened the dialog above, 0 closes it and leaves the setup
    // button visible in the main window.
    Reply(10, {0});
    EXPECT_FALSE(f.IsVisible("SECRET"));
    EXPECT_TRUE(main.IsVisible("SecretSetupBt"));
}

TEST_F(SecretDialogTest, EnterInTheFieldsQueuesThePairs) {
    WindowFields& f = host->Fields();
    Reply(10, {1});
    Reply(11, {0, 0, 4711, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.Text("Secret_Code1"), "****");
    EXPECT_EQ(f.Text("Secret_Code3"), "4711");

    // Code 1 was read as zero and shows asterisks, so Enter there queues nothing. Code 3 queues a
    // pair: 0x4640 takes 2, the same number as the field's tag, and the code 4711 goes with it.
    PressEnter(Edit("Secret_Code1"));
    EXPECT_FALSE(state.writes.Pending());
    PressEnter(Edit("Secret_Code3"));
    EXPECT_TRUE(test::PasswordWrite(state.writes));
    EXPECT_EQ(test::PreWriteReg(state.writes), 0x4640);
    EXPECT_EQ(test::PreWriteValue(state.writes), 2);
    EXPECT_EQ(test::WriteValue(state.writes), 4711);

    state.writes = WriteQueue{};
    f.SetText("ChangeSecret", "30815");
    PressEnter(Edit("ChangeSecret"));
    // 30815 is split into its leading digit 3, the pre-write value, and the remaining 0815,
    // written as 815 to 0x4641.
    EXPECT_EQ(test::PreWriteValue(state.writes), 3);
    EXPECT_EQ(test::WriteReg(state.writes), 0x4641);
    EXPECT_EQ(test::WriteValue(state.writes), 815);

    static_cast<QPushButton*>(host->Find("CloseBt"))->click();
    EXPECT_FALSE(f.IsVisible("SECRET"));
}

}  // namespace
}  // namespace krv
