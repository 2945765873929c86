// The form builder and the widget fields on real widgets (offscreen): events reach the handlers named
// in the table exactly when they should, and the fields behave as decoders and handlers rely on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <vector>

#include "support/qt_warnings.h"
#include "support/wait_until.h"
#include "ui/forms/bar_gauge.h"
#include "ui/forms/click_panel.h"
#include "ui/forms/form_builder.h"
#include "ui/forms/string_grid.h"

namespace krv {
namespace {

// One handler call as the fixture recorded it. The tests compare lists of these, so the order of
// calls counts as well as their number.
struct Fired {
    QString handler;
    ControlEvent event;
    QString textAtEvent;  // the sender's text when the handler ran
};

// Builds one dialog with a control of each kind the tests need and binds the same recording lambda
// to every handler name. A test clears fired, acts on a control through host.Fields() or through
// raw Qt events, and then compares Handlers() with the calls it expects. Acting through the fields
// stands for the program and raw events stand for the operator, a difference several controls have
// to respect.
class FormBuilderTest : public ::testing::Test {
protected:
    // The table is built first and the handlers are bound after it, so changes made while the
    // controls get their first texts and selections are not recorded.
    void SetUp() override {
        BuildForm(host, {
                            {.name = "Box",
                             .kind = ControlKind::GroupBox,
                             .x = 0,
                             .y = 0,
                             .w = 380,
                             .h = 280,
                             .text = "box"},
                            {.name = "Value1",
                             .kind = ControlKind::Edit,
                             .parent = "Box",
                             .x = 8,
                             .y = 20,
                             .w = 60,
                             .h = 20,
                             .tag = 11,
                             .text = "1300.0",
                             .maxLength = 5,
                             .onKeyPress = "ValueKeyPress",
                             .onChange = "ValueChange"},
                            {.name = "Secret",
                             .kind = ControlKind::Edit,
                             .parent = "Box",
                             .x = 8,
                             .y = 44,
                             .w = 60,
                             .h = 20,
                             .masked = true},
                            {.name = "Mode1",
                             .kind = ControlKind::DropDown,
                             .parent = "Box",
                             .x = 80,
                             .y = 20,
                             .w = 90,
                             .h = 21,
                             .tag = 21,
                             .items = {"a", "b", "c"},
                             .selected = 0,
                             .onChange = "ModeChange"},
                            {.name = "Kind1",
                             .kind = ControlKind::DropDown,
                             .parent = "Box",
                             .x = 80,
                             .y = 44,
                             .w = 90,
                             .h = 21,
                             .items = {"K Type", "J Type"},
                             .selected = 0,
                             .editable = true,
                             .onChange = "ModeChange"},
                            {.name = "Run1",
                             .kind = ControlKind::ClickPanel,
                             .parent = "Box",
                             .x = 180,
                             .y = 20,
                             .w = 30,
                             .h = 20,
                             .tag = 0,
                             .text = "ON",
                             .onClick = "RunClick",
                             .onDblClick = "RunDblClick"},
                            {.name = "Opt",
                             .kind = ControlKind::CheckBox,
                             .parent = "Box",
                             .x = 180,
                             .y = 44,
                             .w = 80,
                             .h = 20,
                             .text = "ASCII",
                             .checked = true,
                             .onClick = "OptClick"},
                            {.name = "CH1Out1",
                             .kind = ControlKind::BarGauge,
                             .parent = "Box",
                             .x = 8,
                             .y = 70,
                             .w = 100,
                             .h = 12,
                             .maxValue = 1000},
                            {.name = "Addr",
                             .kind = ControlKind::SpinEdit,
                             .parent = "Box",
                             .x = 120,
                             .y = 70,
                             .w = 50,
                             .h = 20,
                             .text = "1",
                             .minValue = 1,
                             .maxValue = 247,
                             .maxDigits = 3},
                            {.name = "Choice",
                             .kind = ControlKind::RadioGroup,
                             .parent = "Box",
                             .x = 8,
                             .y = 100,
                             .w = 200,
                             .h = 60,
                             .text = "rate",
                             .items = {"2400", "4800", "9600"},
                             .columns = 3,
                             .onClick = "ChoiceClick"},
                            {.name = "Grid",
                             .kind = ControlKind::StringGrid,
                             .parent = "Box",
                             .x = 8,
                             .y = 170,
                             .w = 200,
                             .h = 80,
                             .cols = 3,
                             .rows = 3,
                             .colWidth = 60,
                             .rowHeight = 20,
                             .onClick = "GridClick"},
                            {.name = "OkBt",
                             .kind = ControlKind::Button,
                             .x = 300,
                             .y = 282,
                             .w = 80,
                             .h = 16,
                             .text = "OK",
                             .onClick = "OkClick"},
                        });
        // Has to list every handler named in the table and in the form's own description. A name
        // left out here would never show up in fired, and a test that expects silence would pass
        // without proving it.
        for (const char* name :
             {"ValueKeyPress", "ValueChange", "ModeChange", "RunClick", "RunDblClick", "OptClick",
              "ChoiceClick", "GridClick", "OkClick", "FormShow", "FormClose"}) {
            const QString handler = QString::fromLatin1(name);
            // The name is captured by value because the loop variable is gone by the time an event
            // arrives.
            host.Events().Bind(handler, [this, handler](const ControlEvent& e) {
                // The sender's text is read inside the handler, not afterwards, which is what lets
                // a test tell whether a key press arrives before or after its character is
                // inserted. An event without a sender gets an empty text.
                fired.push_back({handler, e, e.sender.isEmpty() ? QString() : host.Fields().Text(e.sender)});
            });
        }
    }

    // The handler names in the order they ran. Comparing the whole list makes a test fail on an
    // extra call as well as on a missing or misplaced one.
    std::vector<QString> Handlers() const {
        std::vector<QString> names;
        for (const Fired& f : fired)
            names.push_back(f.handler);
        return names;
    }

    // Gives nullptr when the control found under the name is not a W, because qobject_cast checks
    // the real class.
    template <typename W>
    W* Widget(const char* name) {
        return qobject_cast<W*>(host.Find(QString::fromLatin1(name)));
    }

    // sendEvent delivers at once and straight to the target, so the handlers have run when this
    // returns and the target needs no keyboard focus to receive the key. An edit inserts the text,
    // not the key code, which is why some callers pass 0 as the key.
    static void Type(QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    // Sends the events a mouse would cause at a point just inside the target's corner. The release
    // carries NoButton as its held buttons, since the left one is no longer down at that moment.
    static void Click(QWidget* target, bool doubleClick = false) {
        const QPointF at(3, 3);
        const QPointF global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        // Qt reports a double click as press, release, double click, release. The second press is
        // replaced by the double click event, so only that and one more release are still to be
        // sent.
        if (!doubleClick) return;
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &dbl);
        QApplication::sendEvent(target, &release);
    }

    // The form itself answers to the name Probe in host.Fields(), beside its controls: its text is
    // the window title, and its visibility opens and closes it.
    FormHost host{{.name = "Probe",
                   .kind = FormKind::Dialog,
                   .clientWidth = 400,
                   .clientHeight = 300,
                   .caption = "probe",
                   .onShow = "FormShow",
                   .onClose = "FormClose"}};
    std::vector<Fired> fired;
};

TEST_F(FormBuilderTest, KeyPressArrivesBeforeTheCharacterWhichIsStillTyped) {
    auto* edit = Widget<QLineEdit>("Value1");
    // Emptying the edit is itself a text change and calls ValueChange, so the record is cleared
    // after it and not before.
    edit->clear();
    fired.clear();
    Type(edit, Qt::Key_4, "4");
    Type(edit, Qt::Key_Return, "\r");

    std::vector<Fired> keys;
    // Typing "4" also changes the text and records a ValueChange, so only the key presses are
    // picked out. Two remain, one for the digit and one for Enter.
    for (const Fired& f : fired)
        if (f.handler == "ValueKeyPress") keys.push_back(f);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].event.key, '4');
    EXPECT_EQ(keys[0].textAtEvent, "");  // not inserted yet when the handler runs
    // Enter arrives as 13, the code of the carriage return in its text. The handler sees "4" in
    // the edit by then, because the earlier key has been inserted.
    EXPECT_EQ(keys[1].event.key, 13);
    EXPECT_EQ(keys[1].event.tag, 11);
    EXPECT_EQ(keys[1].event.sender, "Value1");
    EXPECT_EQ(keys[1].textAtEvent, "4");
    EXPECT_EQ(edit->text(), "4");
}

TEST_F(FormBuilderTest, TypingStopsAtTheLimitButTheProgramSetsLongerTexts) {
    auto* edit = Widget<QLineEdit>("Value1");
    EXPECT_EQ(edit->text(), "1300.0");  // six characters in a five-character field, as designed
    // The names differ in case from the table's Value1 on purpose: fields are looked up without
    // regard to case. The text has six characters, one more than maxLength, and must still be kept
    // whole.
    host.Fields().SetText("value1", "-200.0");
    EXPECT_EQ(host.Fields().Text("VALUE1"), "-200.0");
    edit->setFocus();
    edit->end(false);
    // With six characters already there the typed 5 is refused, and the text that is too long is
    // not cut down to five either.
    Type(edit, Qt::Key_5, "5");
    EXPECT_EQ(edit->text(), "-200.0");
    // Two backspaces leave "-200", four characters. The next 5 fits and makes "-2005", which is
    // the full five, so the 6 after it is refused.
    edit->backspace();
    edit->backspace();
    Type(edit, Qt::Key_5, "5");
    EXPECT_EQ(edit->text(), "-2005");
    Type(edit, Qt::Key_6, "6");
    EXPECT_EQ(edit->text(), "-2005");
}

TEST_F(FormBuilderTest, EditChangeFiresOnEveryTextChangeTheProgramsToo) {
    fired.clear();
    host.Fields().SetText("Value1", "");
    // Exactly one call for one SetText: unlike a drop-down's selection, an edit's text reports the
    // program's changes too. A handler that sets its own edit's text would therefore be called
    // again.
    ASSERT_EQ(Handlers(), std::vector<QString>{"ValueChange"});
    EXPECT_EQ(fired[0].event.tag, 11);
}

TEST_F(FormBuilderTest, MaskedEditShowsHashes) {
    auto* edit = Widget<QLineEdit>("Secret");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The mask character comes from the widget's style, so the hint is asked for as the edit
    // itself would ask. The last check shows the effect: three characters give three hashes, while
    // Text still returns the real content.
    EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), '#');
    host.Fields().SetText("Secret", "VQN");
    EXPECT_EQ(host.Fields().Text("Secret"), "VQN");
    EXPECT_EQ(edit->displayText(), "###");
}

TEST_F(FormBuilderTest, SelectEntryIsSilentWhileTheOperatorsChoiceFires) {
    fired.clear();
    // Both drop-downs share ModeChange, so one empty record proves that neither the plain nor the
    // editable one fired.
    host.Fields().SelectEntry("MODE1", 2);
    host.Fields().SelectEntry("Kind1", 1);
    EXPECT_EQ(host.Fields().SelectedIndex("mode1"), 2);
    EXPECT_TRUE(fired.empty());

    // Mode1 has the entries 0 to 2, so 3 is the first index past the end. It clears the selection
    // instead of keeping the old entry or stopping at the last one, and a negative index does the
    // same.
    host.Fields().SelectEntry("Mode1", 3);  // outside the list
    EXPECT_EQ(host.Fields().SelectedIndex("Mode1"), -1);
    host.Fields().SelectEntry("Mode1", -5);
    EXPECT_EQ(host.Fields().SelectedIndex("Mode1"), -1);
    EXPECT_TRUE(fired.empty());

    auto* box = Widget<QComboBox>("Mode1");
    // Brings the selection back from -1 to the first entry, again without an event, so that the
    // Down key has a known step to make: from 0 to 1.
    host.Fields().SelectEntry("Mode1", 0);
    Type(box, Qt::Key_Down, QString());  // the operator steps to the next entry
    ASSERT_EQ(Handlers(), std::vector<QString>{"ModeChange"});
    EXPECT_EQ(fired[0].event.tag, 21);
    EXPECT_EQ(host.Fields().SelectedIndex("Mode1"), 1);
}

TEST_F(FormBuilderTest, TypedEntryOfATypingDropDownFiresOnlyWhenItNamesAnEntry) {
    auto* box = Widget<QComboBox>("Kind1");
    fired.clear();
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    // Selecting everything first makes the first character replace "K Type". The typed text
    // matches no entry, so Enter leaves index 0 standing and puts its text back.
    for (const QChar c : QString("X Type"))
        Type(box->lineEdit(), 0, QString(c));
    Type(box->lineEdit(), Qt::Key_Return, "\r");
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(host.Fields().SelectedIndex("Kind1"), 0);
    EXPECT_EQ(host.Fields().Text("Kind1"), "K Type");  // the entry that stands, not the typed text

    box->lineEdit()->selectAll();
    for (const QChar c : QString("J Type"))
        Type(box->lineEdit(), 0, QString(c));
    Type(box->lineEdit(), Qt::Key_Return, "\r");
    // One call for the whole entry: the single characters report nothing, and only Enter on a text
    // that names entry 1 does.
    EXPECT_EQ(Handlers(), std::vector<QString>{"ModeChange"});
    EXPECT_EQ(host.Fields().SelectedIndex("Kind1"), 1);
}

TEST_F(FormBuilderTest, PanelClickAndDoubleClick) {
    auto* panel = Widget<ClickPanel>("Run1");
    fired.clear();
    Click(panel);
    ASSERT_EQ(Handlers(), std::vector<QString>{"RunClick"});
    EXPECT_EQ(fired[0].event.tag, 0);  // Tag 0 is a real Tag
    fired.clear();
    Click(panel, true);
    // The first press and release give RunClick, and the double click then adds RunDblClick and
    // another RunClick. A click handler thus runs twice for one double click, which matters for a
    // handler that toggles something.
    EXPECT_EQ(Handlers(), (std::vector<QString>{"RunClick", "RunDblClick", "RunClick"}));
}

// A button with the focus is pressed by Enter as by Space; Enter in an edit of the same dialog goes to
// the edit's handler and presses no button.
TEST_F(FormBuilderTest, EnterClicksTheFocusedButtonButNeverFromAnEdit) {
    // A widget gets the keyboard focus only in the active window, so the form is shown and
    // activated before setFocus. The two ASSERT_EQ checks on focusWidget stop the test if that did
    // not work.
    host.Root()->show();
    QApplication::setActiveWindow(host.Root());
    auto* ok = Widget<QPushButton>("OkBt");
    ASSERT_NE(ok, nullptr);
    ok->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), ok);
    // Keypad Enter carries KeypadModifier and must still click. A key held down repeats with
    // autoRepeat set and must not click again, and Enter with Ctrl is left alone.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool clicks;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, false, true},       {Qt::Key_Enter, Qt::KeypadModifier, false, true},
        {Qt::Key_Space, Qt::NoModifier, false, true},        {Qt::Key_Return, Qt::NoModifier, true, false},
        {Qt::Key_Return, Qt::ControlModifier, false, false}, {Qt::Key_A, Qt::NoModifier, false, false},
    };
    for (const auto& c : cases) {
        fired.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
        QApplication::sendEvent(ok, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.autoRepeat);
        QApplication::sendEvent(ok, &release);
        // The press and release together may give one click at most, so a button that reacted to
        // both would fail the comparison.
        EXPECT_EQ(Handlers(), c.clicks ? std::vector<QString>{"OkClick"} : std::vector<QString>{})
            << "key " << c.key << " modifiers " << c.modifiers << " repeat " << c.autoRepeat;
    }
    // The event is sent straight to the button, so it is the disabled state that has to keep it
    // silent, not a lack of focus.
    ok->setEnabled(false);
    fired.clear();
    Type(ok, Qt::Key_Return, "\r");
    EXPECT_TRUE(fired.empty());
    ok->setEnabled(true);

    auto* edit = Widget<QLineEdit>("Value1");
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    fired.clear();
    Type(edit, Qt::Key_Return, "\r");
    // Only the key press is recorded: Enter inserts nothing, so there is no ValueChange, and
    // OkClick is absent although the button is enabled again. The form also has to stay open,
    // since a dialog may otherwise take Enter as its answer.
    EXPECT_EQ(Handlers(), std::vector<QString>{"ValueKeyPress"});
    EXPECT_TRUE(host.Root()->isVisible());
}

TEST_F(FormBuilderTest, CheckBoxClickFiresOnEveryChangeOfState) {
    // Opt starts checked. The first SetChecked changes it and fires, the second changes nothing,
    // and the click turns it back on and fires again: two calls in all, one from the program and
    // one from the operator.
    fired.clear();
    host.Fields().SetChecked("Opt", false);
    host.Fields().SetChecked("Opt", false);  // no change, no click
    Widget<QCheckBox>("Opt")->click();
    EXPECT_EQ(Handlers(), (std::vector<QString>{"OptClick", "OptClick"}));
    EXPECT_TRUE(host.Fields().IsChecked("OPT"));
}

TEST_F(FormBuilderTest, RadioGroupReportsOnlyTheOperatorsChoice) {
    fired.clear();
    host.Fields().SelectEntry("Choice", 1);
    EXPECT_EQ(host.Fields().SelectedIndex("Choice"), 1);
    // The group has the entries 0 to 2. An index outside them clears the choice, as it does for a
    // drop-down.
    host.Fields().SelectEntry("Choice", 7);
    EXPECT_EQ(host.Fields().SelectedIndex("Choice"), -1);
    EXPECT_TRUE(fired.empty());
    host.Fields().SetItems("Choice", {"x", "y"});
    EXPECT_EQ(host.Fields().SelectedIndex("Choice"), -1);
    // Looked up only after SetItems, because the group now has buttons for "x" and "y". The count
    // of two shows that the three old ones are no longer among its children.
    auto buttons = host.Find("Choice")->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // click() on the button itself counts as the operator's choice, so this is the first step of
    // the test that may fire.
    buttons[1]->click();
    EXPECT_EQ(Handlers(), std::vector<QString>{"ChoiceClick"});
    EXPECT_EQ(host.Fields().SelectedIndex("Choice"), 1);
}

TEST_F(FormBuilderTest, GaugeClampsToItsRange) {
    auto* gauge = Widget<BarGauge>("ch1OUT1");
    // The percentage is cut off, not rounded: 999 of 1000 is 99.9 % and shows 99%, and 7 is 0.7 %
    // and shows 0%. Only a full bar reads 100%. Positions outside 0 to 1000 are pulled to the
    // nearer end.
    const struct {
        int position;
        int shown;
        const char* text;
    } cases[] = {{500, 500, "50%"}, {1000, 1000, "100%"}, {1500, 1000, "100%"}, {65535, 1000, "100%"},
                 {-1, 0, "0%"},     {7, 7, "0%"},         {999, 999, "99%"}};
    for (const auto& c : cases) {
        host.Fields().SetBarPosition("CH1Out1", c.position);
        EXPECT_EQ(gauge->Position(), c.shown) << c.position;
        EXPECT_EQ(gauge->PercentText(), c.text) << c.position;
    }
}

using test::WaitUntil;

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false passes the event on, so the gauge still paints as usual while being
        // counted.
        return false;
    }
    int paints = 0;
};

// An output moves in 0.1 % steps; the bar is repainted only when its filled width or its percentage
// changes. The bar's inside is 200 px wide (a 1 px border each side), five positions to a pixel.
TEST(BarGaugeRepaint, AStepThatMovesNeitherTheBarNorItsTextIsNotRepainted) {
    // Position 500 of 1000 fills 100 of the 200 inner pixels, which is where the steps below start
    // from.
    BarGauge gauge;
    gauge.SetMaximum(1000);
    gauge.SetPosition(500);
    gauge.resize(202, 20);
    gauge.show();
    PaintCounter counter;
    gauge.installEventFilter(&counter);
    // The paint caused by show() has to arrive before the counter is set to zero, or it would be
    // counted against the first step.
    ASSERT_TRUE(WaitUntil([&] { return counter.paints > 0; }, 2000)) << "never painted";
    counter.paints = 0;

    // The steps build on one another, each judged against the position before it. Position 505
    // fills 101 px and still reads 50%, 509 fills the same 101 px, and 510 reaches 102 px and 51%.
    // Going back to 499 gives 99 px and 49%.
    const struct {
        int position;
        bool repainted;
    } steps[] = {
        {501, false},   // same pixel, same 50 %
        {504, false},   // still the same pixel
        {505, true},    // one pixel more, still 50 %
        {509, false},   // same pixel, same 50 %
        {510, true},    // 51 %, and a pixel more
        {510, false},   // the same position again
        {499, true},    // back below 50 %
        {1200, true},   // clamped to the full bar
        {1300, false},  // still clamped
    };
    // Running total of paints, never reset between steps, so an extra paint that arrives late
    // still makes a following check fail.
    int expected = 0;
    for (const auto& s : steps) {
        gauge.SetPosition(s.position);
        if (s.repainted) {
            ++expected;
            // A repaint is delivered later through the event loop, so the test waits for it
            // instead of looking at the counter straight after SetPosition.
            EXPECT_TRUE(WaitUntil([&] { return counter.paints >= expected; }, 2000)) << s.position;
        } else {
            // Nothing is expected here, so there is no condition to wait for. The pending events
            // are delivered instead, so that an unwanted repaint has its chance to be counted.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(counter.paints, expected) << "after " << s.position;
    }
    EXPECT_EQ(gauge.Position(), 1000);
    EXPECT_EQ(gauge.PercentText(), "100%");
}

TEST_F(FormBuilderTest, SpinAndGridFields) {
    // Addr takes 1 to 247, so 300 is held at the upper limit, not ignored.
    host.Fields().SetSpinValue("addr", 300);
    EXPECT_EQ(host.Fields().SpinValue("Addr"), 247);
    host.Fields().SetSpinValue("addr", 12);
    EXPECT_EQ(host.Fields().SpinValue("Addr"), 12);

    host.Fields().SetCellText("grid", 2, 1, "257.5");
    EXPECT_EQ(host.Fields().CellText("Grid", 2, 1), "257.5");
    // The grid is 3 by 3. A cell outside it reads as empty text.
    EXPECT_EQ(host.Fields().CellText("Grid", 9, 9), "");
    auto* grid = Widget<StringGrid>("Grid");
    fired.clear();
    grid->SetCurrent(1, 2);  // the program's choice
    EXPECT_TRUE(fired.empty());
    // The signal is raised by hand so that the test does not depend on where the cell lies on the
    // screen. It passes the row first, while the event names col and row separately, so a swap of
    // the two would show here.
    emit grid->cellClicked(2, 1);  // what a mouse click on column 1, row 2 delivers
    ASSERT_EQ(Handlers(), std::vector<QString>{"GridClick"});
    EXPECT_EQ(fired[0].event.col, 1);
    EXPECT_EQ(fired[0].event.row, 2);
}

TEST_F(FormBuilderTest, VisibilityIsTheControlsOwnFlagAndTheFormShowsAndCloses) {
    // Box contains Value1. Qt's own isVisible() would be false for a control in a hidden
    // container, so the field has to report the control's own setting for the next checks to hold.
    host.Fields().SetVisible("Box", false);
    EXPECT_FALSE(host.Fields().IsVisible("box"));
    EXPECT_TRUE(host.Fields().IsVisible("Value1"));  // its own flag, though its container is hidden
    host.Fields().SetVisible("Value1", false);
    EXPECT_FALSE(host.Fields().IsVisible("Value1"));

    fired.clear();
    host.Fields().SetText("probe", "新标题");
    EXPECT_EQ(host.Root()->windowTitle(), "新标题");
    host.Fields().SetVisible("PROBE", true);
    EXPECT_TRUE(host.Fields().IsVisible("Probe"));
    host.Fields().SetVisible("Probe", true);  // shown already: raised, no second FormShow
    host.Fields().SetVisible("Probe", false);
    EXPECT_FALSE(host.Fields().IsVisible("Probe"));
    // The title change and the second request to show leave no trace: only the real opening and
    // the real closing call a handler.
    EXPECT_EQ(Handlers(), (std::vector<QString>{"FormShow", "FormClose"}));
    EXPECT_EQ(fired[0].event.sender, "Probe");
}

TEST_F(FormBuilderTest, UnknownNamesAndWrongKindsAreIgnored) {
    // Each mistake is told once as a warning.
    test::ExpectQtWarnings noControl(QStringLiteral("has no control \"NoSuchControl\""));
    test::ExpectQtWarnings wrongKind(QStringLiteral("does not take"));
    WindowFields& f = host.Fields();
    EXPECT_FALSE(f.Has("NoSuchControl"));
    EXPECT_TRUE(f.Has("GRID"));
    f.SetText("NoSuchControl", "x");
    f.SetVisible("NoSuchControl", false);
    f.SetBackground("NoSuchControl", colour::kRed);
    f.SelectEntry("NoSuchControl", 1);
    // Value1 is an edit and has neither a bar nor a bevel. Both calls have to leave it as it was,
    // which the check of its text at the end confirms.
    f.SetBarPosition("Value1", 10);
    f.SetBevel("Value1", Bevel::Lowered);
    // Reading an unknown name gives a neutral value a caller can go on with: an empty text, index
    // -1, not visible.
    EXPECT_EQ(f.Text("NoSuchControl"), "");
    EXPECT_EQ(f.SelectedIndex("NoSuchControl"), -1);
    EXPECT_FALSE(f.IsVisible("NoSuchControl"));
    EXPECT_EQ(f.Text("Value1"), "1300.0");
}

TEST(FormBuilderTable, RowsWithATakenNameOrAnUnknownParentAreTold) {
    test::ExpectQtWarnings secondName(QStringLiteral("a second control named"));
    test::ExpectQtWarnings unknownParent(QStringLiteral("names an unknown container \"Missing\""));
    FormHost host({.name = "Other", .kind = FormKind::Dialog});
    // "A" and "a" are the same name, since case does not count. The second row is refused, the
    // first keeps its text, and the result is false.
    EXPECT_FALSE(BuildForm(host, {{.name = "A", .kind = ControlKind::Label, .text = "first"},
                                  {.name = "a", .kind = ControlKind::Label, .text = "second"}}));
    EXPECT_EQ(host.Fields().Text("A"), "first");
    // False does not mean that nothing was built: the row with the unknown container still gets
    // its control, placed directly on the form.
    EXPECT_FALSE(BuildForm(host, {{.name = "B", .kind = ControlKind::Label, .parent = "Missing"}}));
    EXPECT_EQ(host.Find("b")->parentWidget(), host.Root());
    EXPECT_FALSE(BuildForm(host, {{.name = "other", .kind = ControlKind::Label}}));  // the form's own name
}

}  // namespace
}  // namespace krv
