// The pattern editor on its real widgets (offscreen): the form as designed, and the handlers reached
// through the widgets' own events. With KRV_SCREENSHOT_DIR set it also saves prog-editor.png there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

#include "patterns/pattern_editor.h"
#include "patterns/pattern_editor_form.h"
#include "patterns/program_file_commands.h"
#include "patterns/program_transfer.h"
#include "support/record_prompts.h"
#include "support/write_view.h"
#include "ui/forms/design_look.h"
#include "ui/forms/form_builder.h"
#include "ui/forms/image_box.h"
#include "ui/forms/string_grid.h"

namespace krv {
namespace {

// Drives the pattern dialog through real Qt widgets and checks what reaches the shared state, the
// grid and the queued writes. The fixture builds the form in a host, then binds the editor, the
// transfer and the file commands to that host's events, so a click or key press travels from
// widget to handler to the one AppState they share. Most tests show the form first, since that
// fills in its texts and lists, and then fill the grid before clicking buttons that start
// disabled. Grid column c holds pattern c - 1, and rows 2 + 2s and 3 + 2s hold the value and time
// of step s.
class ProgDialogTest : public ::testing::Test {
protected:
    ProgDialogTest()
        : host(ProgFormSpec()),
          editor(state, host.Fields(), prompts, CurveShower(host)),
          transfer(state, host.Fields(), prompts),
          files(state, host.Fields(), prompts) {
        // The controls must exist before the handlers are bound and before any test looks one up
        // by name.
        EXPECT_TRUE(BuildForm(host, ProgControls()));
        // Reads and uploads refuse to start without a connection, so the fixture pretends to have
        // one; the test of that refusal clears the flag again.
        state.link.bConnected = true;
        editor.Bind(host.Events());
        transfer.Bind(host.Events());
        files.Bind(host.Events());
    }
    // Hides the window while the handlers and the state are still alive, because members are
    // destroyed only after this body has run.
    ~ProgDialogTest() override { host.Fields().SetVisible("Prog", false); }

    // Looks a control up by its form name and checks its type as well, as qobject_cast gives null
    // for a widget of another class. The failure recorded here does not stop the test, so a caller
    // that dereferences the result needs the name and W to be right.
    template <typename W>
    W* Widget(const char* name) {
        W* w = qobject_cast<W*>(host.Find(QString::fromLatin1(name)));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Shows the form by way of its fields, then lets Qt deliver the pending events, so that the
    // form's show handler has run before the test goes on.
    void Show() {
        host.Fields().SetVisible("Prog", true);
        QApplication::processEvents();
    }
    // The operator chooses a cell (mouse or arrow keys), not the program.
    void ChooseCell(int col, int row) { Widget<StringGrid>("ProgTable")->setCurrentCell(row, col); }
    // Takes the column first, as ChooseCell does, while Qt's own setCurrentCell takes the row
    // first.
    QString Cell(int col, int row) { return host.Fields().CellText("ProgTable", col, row); }

    AppState state;
    test::RecordPrompts prompts;
    // Declared ahead of the three handlers because their constructors take its fields; members are
    // built in this order, whatever the initialiser list says.
    FormHost host;
    TProg editor;
    ProgramTransfer transfer;
    ProgramFileCommands files;
};

TEST_F(ProgDialogTest, BuiltHiddenAtDesignedPlaces) {
    EXPECT_FALSE(host.Root()->isVisible());
    const struct {
        const char* name;
        QRect place;
    } places[] = {
        {"ProgTable", {96, 8, 600, 422}},
        {"ReadSBt", {8, 24, 75, 25}},
        {"WrBt", {8, 117, 75, 25}},
        {"RetBt", {8, 179, 75, 25}},
        {"EditBox", {4, 224, 89, 307}},
        {"ProgCurve", {94, 436, 593, 95}},
        {"UpLoadLabelP", {104, 436, 105, 17}},
        {"UpLoadBarP", {207, 436, 477, 17}},
    };
    // Compares the designed rectangles kept by the host, not the widgets' current geometry.
    for (const auto& p : places) {
        const FormControl* c = host.Control(QString::fromLatin1(p.name));
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->designed, p.place) << p.name;
    }
    // With no pattern set shown yet there is nothing to save, upload or edit, while reading from
    // the controller is already possible.
    for (const char* name : {"SaveFBt", "WrBt", "EditPBt"})
        EXPECT_FALSE(Widget<QPushButton>(name)->isEnabled()) << name;
    EXPECT_TRUE(Widget<QPushButton>("ReadSBt")->isEnabled());
    // isHidden tells whether the control itself was hidden. isVisible would be false for every
    // child here, because the form is not shown yet.
    for (const char* name : {"EditBox", "ProgCurve", "UpLoadLabelP", "UpLoadBarP"})
        EXPECT_TRUE(host.Find(QString::fromLatin1(name))->isHidden()) << name;
}

TEST_F(ProgDialogTest, ShowingRunsFormShow) {
    Show();
    EXPECT_EQ(host.Root()->windowTitle(), QStringLiteral("程序规划设定)"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("有效步骤"));
    EXPECT_EQ(Cell(0, 19), QStringLiteral("连接程序"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("程序 0"));
    // Index -1 means no entry is chosen, so the operator has to pick a start pattern.
    EXPECT_EQ(Widget<QComboBox>("ProgStart")->currentIndex(), -1);
    EXPECT_EQ(Widget<QComboBox>("ChooseChannel")->itemText(7), QStringLiteral("第8通道"));
    EXPECT_EQ(Widget<QLabel>("UpLoadLabelP")->text(), QStringLiteral("读取"));
}

TEST_F(ProgDialogTest, LoadingATimeDoesNotCommitButTypingDoes) {
    // Times are kept in minutes: 125 is 2 hours and 5 minutes, which the editor splits into hour
    // entry 2 and minute value 5.
    state.patterns.ProgTime[1][0] = 125;
    Show();
    editor.FillProgTable();
    Widget<QPushButton>("EditPBt")->click();
    EXPECT_FALSE(host.Find("EditBox")->isHidden());

    // A text no commit would write. If loading the hour and minute editors raised a commit, the
    // cell would turn into a time and the check below would fail.
    host.Fields().SetCellText("ProgTable", 2, 3, "marked");
    ChooseCell(2, 3);
    EXPECT_EQ(state.patterns.iSelCol, 2);
    EXPECT_EQ(state.patterns.iSelRow, 3);
    EXPECT_EQ(Widget<QComboBox>("TimeHour")->currentIndex(), 2);
    EXPECT_EQ(Widget<QSpinBox>("TimeMin")->value(), 5);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("marked"));  // loading the editor committed nothing
    EXPECT_EQ(state.patterns.ProgTime[1][0], 125);

    // The spin box reports each change of its value, and that alone commits: 2 * 60 + 7 = 127.
    Widget<QSpinBox>("TimeMin")->setValue(7);  // as typed
    EXPECT_EQ(state.patterns.ProgTime[1][0], 127);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("02:07"));

    auto* hour = Widget<QComboBox>("TimeHour");
    hour->setCurrentIndex(3);
    // The hour list commits on Enter, taking the minutes from the spin box as they stand: 3 * 60 +
    // 7 = 187. sendEvent returns after the handler has run, so the result can be checked at once.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(hour, &enter);
    EXPECT_EQ(state.patterns.ProgTime[1][0], 187);
    EXPECT_EQ(Cell(2, 3), QStringLiteral("03:07"));
}

TEST_F(ProgDialogTest, StartPatternChoiceQueuesItsWrite) {
    Show();
    auto* start = Widget<QComboBox>("ProgStart");
    start->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, so setting the index above is not
    // enough and the signal is raised by hand.
    emit start->activated(2);  // the operator's choice
    EXPECT_TRUE(state.writes.Pending());
    EXPECT_EQ(test::WriteReg(state.writes), 0x4620);
    EXPECT_EQ(test::WriteValue(state.writes), 2);

    // The earlier write has to be gone, or the check after the selection could not tell whether a
    // new one was queued.
    state.writes.Clear();
    host.Fields().SelectEntry("ProgStartStep", 4);  // the decoder's selection raises nothing
    EXPECT_FALSE(state.writes.Pending());
}

TEST_F(ProgDialogTest, ReadButtonShowsTheRead) {
    Show();
    Widget<QPushButton>("ReadSBt")->click();
    EXPECT_TRUE(state.poll.bProgramRead);
    EXPECT_FALSE(Widget<QPushButton>("ReadFBt")->isEnabled());
    EXPECT_FALSE(host.Find("UpLoadLabelP")->isHidden());
    EXPECT_EQ(Widget<QLabel>("UpLoadLabelP")->text(), QStringLiteral("读中"));
    // Plays the controller's replies for the whole read. Every register holds 1 except in step 64,
    // where 0xFFF6 is -10 as a signed 16-bit word; in tenths that is the -1.0 expected for step 0
    // of pattern 0. The last reply, step 79, ends the read, which enables the upload button and
    // hides the bar.
    for (int step = 61; step <= 79; ++step) {
        state.poll.RegValues.fill(static_cast<uint16_t>(step == 64 ? 0xFFF6 : 1));
        transfer.DecodeProgReply(step);
    }
    EXPECT_EQ(Cell(1, 2), QStringLiteral("-1.0"));
    EXPECT_TRUE(Widget<QPushButton>("WrBt")->isEnabled());
    EXPECT_TRUE(host.Find("UpLoadBarP")->isHidden());
}

// Closed and opened again while a transfer runs, the dialog still says which one.
TEST_F(ProgDialogTest, ReopenedDuringATransferTheLabelStillSaysWhichRuns) {
    const struct {
        const char* button;
        QString label;
    } transfers[] = {{"ReadSBt", QStringLiteral("读中")}, {"WrBt", QStringLiteral("写中")}};
    for (const auto& t : transfers) {
        SCOPED_TRACE(t.button);
        Show();
        // A disabled button ignores click(), and the upload button starts disabled, so a set is
        // marked as shown and the grid filled before either transfer is started.
        state.patterns.bPatternSetShown = true;
        editor.FillProgTable();
        Widget<QPushButton>(t.button)->click();
        Widget<QPushButton>("RetBt")->click();
        EXPECT_TRUE(host.Root()->isHidden());
        Show();
        EXPECT_EQ(Widget<QLabel>("UpLoadLabelP")->text(), t.label);
        EXPECT_FALSE(host.Find("UpLoadLabelP")->isHidden());
        EXPECT_FALSE(host.Find("UpLoadBarP")->isHidden());
        // Both transfers run in the same dialog, so the queued write, the read flag and the
        // transfer's own state are reset before the next button is tried.
        state.writes.Clear();
        state.poll.bProgramRead = false;
        transfer.ConnectionStarting();
    }
}

TEST_F(ProgDialogTest, ReadOrUploadWithoutAConnectionSaysSoAndStartsNothing) {
    Show();
    state.link.bConnected = false;
    state.patterns.bPatternSetShown = true;
    for (const char* button : {"ReadSBt", "WrBt"}) {
        SCOPED_TRACE(button);
        // The upload button would otherwise be disabled and its click ignored, and the handler's
        // own check of the connection would never be reached.
        Widget<QPushButton>(button)->setEnabled(true);
        Widget<QPushButton>(button)->click();
        EXPECT_FALSE(state.poll.bProgramRead);
        EXPECT_FALSE(test::ProgramUpload(state.writes));
        EXPECT_FALSE(state.writes.Pending());
        EXPECT_EQ(Widget<QLabel>("UpLoadLabelP")->text(), QStringLiteral("通讯未连接"));
        EXPECT_FALSE(host.Find("UpLoadLabelP")->isHidden());
        EXPECT_TRUE(host.Find("UpLoadBarP")->isHidden());
        EXPECT_TRUE(Widget<QPushButton>("ReadFBt")->isEnabled());
    }
}

// The value box: Enter commits as 确认 does, and a value the program sets while the operator types
// (a read of the controller's set) waits until the edit ends.
TEST_F(ProgDialogTest, ValueBoxEnterCommitsAndTypingIsNotOverwritten) {
    Show();
    // A widget gets the keyboard focus only in the active window, and the value box has to look as
    // if the operator were typing in it.
    QApplication::setActiveWindow(host.Root());
    state.patterns.bPatternSetShown = true;
    editor.FillProgTable();
    Widget<QPushButton>("EditPBt")->click();
    ChooseCell(1, 2);  // set value of pattern 0, step 0
    auto* box = Widget<QLineEdit>("SPEdit");
    ASSERT_FALSE(box->isHidden());
    box->setFocus(Qt::MouseFocusReason);
    // With the old text selected, the first typed character replaces it instead of being added to
    // it.
    box->selectAll();
    for (const QChar ch : QStringLiteral("12.5")) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &key);
    }
    // Stands for a value arriving from a read. It must not replace the characters typed so far, or
    // Enter would commit 0.0 in place of 12.5.
    host.Fields().SetText("SPEdit", QStringLiteral("0.0"));
    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &enter);
    EXPECT_EQ(state.patterns.ProgSV[0][0], 125);
    EXPECT_EQ(Cell(1, 2), QStringLiteral("12.5"));
}

// While an upload is queued or goes out, the set on screen must stay the one being sent. The confirm
// button is off then; Enter in the value box or the hour list and a change of the minutes, which commit
// as it does, are turned away too: the cell's value goes back into its editor, and the label says why.
TEST_F(ProgDialogTest, AnEditDuringAnUploadIsNotTakenAndTheEditorSaysWhy) {
    Show();
    QApplication::setActiveWindow(host.Root());
    PatternState& ps = state.patterns;
    // Values no edit below would produce: 777 tenths show as 77.7 and 125 minutes as 02:05, so a
    // change that slips through is seen in both the state and the grid.
    ps.ProgSV[2][1] = 777;
    ps.ProgTime[2][1] = 125;
    ps.bPatternSetShown = true;
    editor.FillProgTable();
    Widget<QPushButton>("EditPBt")->click();
    Widget<QPushButton>("WrBt")->click();
    ASSERT_TRUE(test::ProgramUpload(state.writes));
    EXPECT_FALSE(Widget<QPushButton>("POKBt")->isEnabled());

    const auto enter = [](QWidget* w) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(w, &key);
    };
    // The three ways to commit without the confirm button. For the minutes, setValue is itself the
    // commit; for the other two, the new content only counts once Enter is sent.
    const struct {
        const char* what;
        int row;  // of pattern 2, step 1
        std::function<void()> edit;
    } edits[] = {
        {"Enter in the value box", 4,
         [&] {
             Widget<QLineEdit>("SPEdit")->setText(QStringLiteral("12.3"));
             enter(Widget<QLineEdit>("SPEdit"));
         }},
        {"a change of the minutes", 5, [&] { Widget<QSpinBox>("TimeMin")->setValue(40); }},
        {"Enter in the hour list", 5,
         [&] {
             Widget<QComboBox>("TimeHour")->setCurrentIndex(9);
             enter(Widget<QComboBox>("TimeHour"));
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        ChooseCell(3, e.row);
        // Puts the upload's plain label back, so that the refusal text found afterwards comes from
        // this edit and not from the one before.
        host.Fields().SetText("UpLoadLabelP", QStringLiteral("写中"));
        e.edit();
        EXPECT_EQ(ps.ProgSV[2][1], 777);
        EXPECT_EQ(ps.ProgTime[2][1], 125);
        EXPECT_EQ(Cell(3, 4), QStringLiteral("77.7"));
        EXPECT_EQ(Cell(3, 5), QStringLiteral("02:05"));
        // The editor shows the table's value again.
        if (e.row == 4) {
            EXPECT_EQ(Widget<QLineEdit>("SPEdit")->text(), QStringLiteral("77.7"));
        } else {
            EXPECT_EQ(Widget<QComboBox>("TimeHour")->currentIndex(), 2);
            EXPECT_EQ(Widget<QSpinBox>("TimeMin")->value(), 5);
        }
        auto* label = Widget<QLabel>("UpLoadLabelP");
        EXPECT_EQ(label->text(), QStringLiteral("写中, 不能修改"));
        // The refusal text is longer than the usual one, so its width is measured against the room
        // inside the label; otherwise it could be cut off on screen.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                  label->contentsRect().width());
    }

    // Once the upload has ended, the same edit is taken.
    state.writes.Finish();
    // The queue is finished first and the transfer told afterwards; from then on the same Enter
    // commits 12.3 as 123 tenths.
    transfer.UploadEnded(UploadEnd::Complete);
    ChooseCell(3, 4);
    Widget<QLineEdit>("SPEdit")->setText(QStringLiteral("12.3"));
    enter(Widget<QLineEdit>("SPEdit"));
    EXPECT_EQ(ps.ProgSV[2][1], 123);
    EXPECT_EQ(Cell(3, 4), QStringLiteral("12.3"));
}

TEST_F(ProgDialogTest, CurveInTheEditor) {
    ApplyDesignLook(*qApp);
    PatternState& ps = state.patterns;
    // Heat to 150.0, hold, cool to 30.0, then pattern 1 twice at 80.0 and the program ends.
    ps.ProgMaxStep[0] = 3;
    // Set values are tenths of a degree and times are minutes. A count of 1 for pattern 1 below
    // means one repeat, hence two runs.
    ps.ProgSV[0] = {250, 1500, 1500, 300};
    ps.ProgTime[0] = {30, 90, 120, 60};
    ps.ProgLink[0] = 1;
    ps.ProgMaxStep[1] = 1;
    ps.ProgExecCount[1] = 1;
    ps.ProgSV[1] = {800, 800};
    ps.ProgTime[1] = {40, 60};
    ps.ProgLink[1] = 8;
    Show();
    editor.FillProgTable();
    // The curve needs both a start pattern and a start step, and showing the form has cleared
    // these lists, so they are chosen after Show.
    host.Fields().SelectEntry("ProgStart", 0);
    host.Fields().SelectEntry("ProgStartStep", 0);
    host.Fields().SelectEntry("ChooseChannel", 0);
    Widget<QPushButton>("EditPBt")->click();
    ChooseCell(1, 4);
    QApplication::processEvents();

    auto* curve = Widget<ImageBox>("ProgCurve");
    ASSERT_FALSE(curve->isHidden());
    EXPECT_EQ(curve->Image(), editor.Curve().Image());
    // Takes the picture from the rendered window, so the test also proves that the curve is
    // visible at its place in the form; origin turns curve coordinates into window coordinates.
    const QImage shot = host.Root()->grab().toImage();
    const QPoint origin = curve->mapTo(host.Root(), QPoint(0, 0));
    // The start of the ramp: x 0, y at the lowest set value (the bottom of the scale).
    int green = 0;
    // Starts 2 pixels in to stay off the black frame, and counts only the exact green of a curve
    // that ends. The low threshold leaves the precise shape to the curve's own tests.
    for (int x = 2; x < 40; ++x)
        for (int y = 2; y < 93; ++y)
            if ((shot.pixel(origin + QPoint(x, y)) & 0xFFFFFF) == 0x008000) ++green;
    EXPECT_GT(green, 10);

    // The variable reads as empty when it is not set, so an ordinary run writes no file.
    const QString dir = qEnvironmentVariable("KRV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QString file = QDir(dir).filePath(QStringLiteral("prog-editor.png"));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace krv
