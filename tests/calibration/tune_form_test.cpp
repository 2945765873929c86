// The calibration dialog on its real widgets (offscreen): the form as designed, and the handlers
// reached through the widgets' own events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "calibration/calibration_dialog.h"
#include "calibration/calibration_form.h"
#include "support/record_prompts.h"
#include "support/write_view.h"
#include "ui/forms/form_builder.h"

namespace krv {
namespace {

// Drives the calibration dialog through real Qt widgets, with no window shown until a test calls
// Show(). The fixture builds the form, binds the dialog to the host's events, and then acts as the
// operator: clicks and key events go in through the widgets, and the queued register write is read
// back from the shared state. RefreshTune covers the opposite direction, controller values
// arriving in the widgets. Both directions meet in state, so a test that wants to see only its
// next write has to clear the previous one first.
class TuneFormTest : public ::testing::Test {
protected:
    TuneFormTest() : host(TuneFormSpec()), tune(state, host.Fields(), prompts) {
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(BuildForm(host, TuneControls()));
        tune.Bind(host.Events());
    }

    template <typename W>
    W* Widget(const char* name) {
        // Null when the control is missing or is of another widget class, so a wrong type in the
        // form shows up here too.
        return qobject_cast<W*>(host.Find(QString::fromLatin1(name)));
    }

    // The ASSERT ends only this helper; the calling test runs on after a failure.
    void TypeAndEnter(const char* edit, const QString& text) {
        QLineEdit* field = Widget<QLineEdit>(edit);
        ASSERT_NE(field, nullptr) << edit;
        field->clear();
        for (const QChar c : text)
            Key(field, 0, QString(c));
        Key(field, Qt::Key_Return, QStringLiteral("\r"));
    }

    // sendEvent delivers synchronously, so the handlers have run by the time this returns, and the
    // events can live on the stack. QLineEdit inserts from the text, which is why plain characters
    // can pass key 0, while Return needs its key code.
    static void Key(QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    // Declaration order matters: tune is constructed from state, host and prompts, so it must come
    // after them, and is then destroyed before them.
    AppState state;
    test::RecordPrompts prompts;
    FormHost host;
    TTUNE tune;
};

TEST_F(TuneFormTest, BuiltHiddenAtDesignedPlacesWithPlaceholders) {
    EXPECT_FALSE(host.Root()->isVisible());
    const struct {
        const char* name;
        int x, y, w, h;
    } places[] = {
        {"Button1", 8, 219, 97, 25},          {"Button3", 126, 219, 97, 25},
        {"Button4", 8, 250, 97, 25},          {"Button2", 126, 250, 97, 25},
        {"RestoreBt", 8, 289, 153, 25},       {"AdjustBt", 8, 320, 153, 25},
        {"SecretRstBt", 190, 288, 96, 25},    {"PowerRstBt", 242, 336, 96, 25},
        {"FunctionItemsGb", 8, 367, 330, 41},
    };
    for (const auto& p : places) {
        const FormControl* c = host.Control(QString::fromLatin1(p.name));
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->designed, QRect(p.x, p.y, p.w, p.h)) << p.name;
    }
    // Rows of the value edits: left column offsets and compensations, right column gains.
    const struct {
        const char* edit;
        int y;
        bool right;
    } rows[] = {
        {"TCAOffset", 24, false},   {"TCAGain", 24, true},     {"TCBOffset", 51, false},
        {"TCBGain", 51, true},      {"TCACold", 78, false},    {"TCBCold", 78, true},
        {"RTDAOFFSET", 112, false}, {"RTDAGAIN", 112, true},   {"RTDBOffset", 139, false},
        {"RTDBGain", 139, true},    {"OUTINVERT", 179, false},
    };
    for (const auto& r : rows) {
        const QRect place = host.Control(QString::fromLatin1(r.edit))->designed;
        EXPECT_EQ(place.y(), r.y) << r.edit;
        if (r.right) {
            EXPECT_TRUE(place.x() >= 255 && place.x() <= 256) << r.edit;
        } else {
            EXPECT_TRUE(place.x() >= 84 && place.x() <= 96) << r.edit;
        }
        // The std::string makes this compare characters; two const char* would compare addresses.
        EXPECT_EQ(Widget<QLineEdit>(r.edit)->text(), r.edit == std::string("OUTINVERT") ? "0" : "0.0");
    }
    for (const char* label : {"TC_AOffsetLb", "TC_AColdLb", "RTDBGainLb", "OUTINVERTLb"}) {
        ASSERT_NE(Widget<QLabel>(label), nullptr) << label;
        EXPECT_TRUE(Widget<QLabel>(label)->font().bold()) << label;
    }
}

TEST_F(TuneFormTest, ShowingRaisesFormShowAndClosingEndsPendingCommand) {
    tune.Show();
    EXPECT_TRUE(host.Root()->isVisible());
    EXPECT_TRUE(state.writes.bTuneWrite);
    EXPECT_EQ(host.Root()->windowTitle(), QStringLiteral("参数调整"));
    EXPECT_EQ(Widget<QLabel>("TC_BColdLb")->text(), QStringLiteral("TC_B冷接点补偿"));
    EXPECT_EQ(Widget<QPushButton>("RestoreBt")->text(), QStringLiteral("回复出厂设定值"));

    Widget<QPushButton>("Button1")->click();
    EXPECT_EQ(test::WriteReg(state.writes), 0x4808);
    EXPECT_EQ(test::WriteValue(state.writes), 9);
    EXPECT_TRUE(state.tune.bTuneCmdPending);

    // The click above left a command pending, so this shows that closing is what ends it.
    host.Root()->close();  // the close box
    EXPECT_FALSE(host.Root()->isVisible());
    EXPECT_FALSE(state.tune.bTuneCmdPending);
}

TEST_F(TuneFormTest, TypedValueIsQueuedOnEnterOnly) {
    tune.Show();
    QLineEdit* gain = Widget<QLineEdit>("TCAGain");
    gain->clear();
    for (const char* c : {"-", "1", ".", "5"})
        Key(gain, 0, QString::fromLatin1(c));
    EXPECT_EQ(gain->text(), "-1.5");
    EXPECT_FALSE(state.writes.Pending());

    Key(gain, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(state.writes.Pending());
    EXPECT_TRUE(test::PreWrite(state.writes));
    EXPECT_EQ(test::WriteReg(state.writes), 0x4812);
    // Tenths in two's complement: -1.5 becomes -15, and 65536 - 15 = 0xFFF1.
    EXPECT_EQ(test::WriteValue(state.writes), 0xFFF1);

    TypeAndEnter("OUTINVERT", "1A");
    EXPECT_EQ(test::WriteReg(state.writes), 0x4821);
    // This box is read as hex, and two typed digits land in the high byte: 1A gives 0x1A00.
    EXPECT_EQ(test::WriteValue(state.writes), 0x1A00);
}

TEST_F(TuneFormTest, RefreshedBoxesWriteNothingAndOperatorsClickStillDoes) {
    tune.RefreshTune(59, 4);  // CT on, while the dialog is hidden
    EXPECT_TRUE(Widget<QCheckBox>("FuncCb3")->isChecked());
    // A refresh sets the box from code; if that counted as a click, values read from the
    // controller would be written back to it.
    EXPECT_FALSE(state.writes.Pending());

    tune.Show();
    Widget<QCheckBox>("FuncCb2")->click();  // EVT while CT is on: the unchanged word goes out
    EXPECT_TRUE(state.writes.Pending());
    EXPECT_EQ(test::WriteReg(state.writes), 0x4824);
    EXPECT_EQ(test::WriteValue(state.writes), 4);

    // Without this the earlier click's write would still be pending and hide whether the refresh
    // queued one.
    state.writes.Clear();
    tune.RefreshTune(59, 4);  // the controller kept CT: EVT goes back
    EXPECT_FALSE(Widget<QCheckBox>("FuncCb2")->isChecked());
    EXPECT_FALSE(state.writes.Pending());

    Widget<QCheckBox>("FuncCb4")->click();
    EXPECT_TRUE(state.writes.Pending());
    // The kept word 4 plus this box's bit 8 gives 12.
    EXPECT_EQ(test::WriteValue(state.writes), 12);
}

TEST_F(TuneFormTest, RefreshFillsEditsWhileHidden) {
    tune.RefreshTune(49, 0xFFF6);
    tune.RefreshTune(58, 0x00A5);
    // 0xFFF6 is -10 as a signed 16-bit value, shown in tenths as -1.0.
    EXPECT_EQ(Widget<QLineEdit>("TCAGain")->text(), "-1.0");
    EXPECT_EQ(Widget<QLineEdit>("OUTINVERT")->text(), "00A5");
}

}  // namespace
}  // namespace krv
