// The main window as the decoders and handlers use it: every name they compose exists (whatever its
// letter case), controls carry the Tags the handlers decode, events reach the handler names, and the
// window starts with the looks and texts it was designed with.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <vector>

#include "ui/forms/bar_gauge.h"
#include "ui/forms/click_panel.h"
#include "ui/forms/form_scaling.h"
#include "ui/screens/main_window.h"
#include "ui/screens/status_line.h"

namespace krv {
namespace {

// Names as the rest of the program composes them: family prefix (or prefix and suffix) and channel.
QStringList ComposedNames() {
    // A family added to the window by channel has to be listed here as well, since the look-up
    // test asks only for the names this function returns.
    QStringList names;
    // Families present on all eight channels; the channel digit is appended straight to the
    // prefix. A prefix that ends in a digit therefore gives names such as HEAT22 (HEAT2, channel
    // 2) or CycTime26 (CycTime2, channel 6), where only the last digit is the channel.
    const char* eight[] = {
        // live status
        "PSVPL", "PV", "SV", "LEDPL", "ATLED", "OUT1LED", "OUT2LED", "ALMLED",
        // output parameters and reduced view
        "ProgPL", "RUN", "STOP", "HOLD", "END", "PID", "ONF", "MAN", "PRG", "HEAT", "COOL", "LIN", "HEAT2",
        "COOL2", "ALM", "LevelProgPL", "LevelRUN", "LevelSTOP", "LevelHOLD", "LevelEND", "LevelInputSV",
        "LevelProgDispSV", "LevelAT",
        // input parameters
        "Input", "RangeHi", "RangeLo", "InputSV", "ProgDispSV", "InputOfs", "EvtSet", "Prop",
        // control parameters
        "PIDPL", "CycleTimePL", "OutputPL", "AnalogTunePL", "HystPL", "StartRampPL", "AT", "COEFF", "DEAD",
        "PB", "TI", "TD", "PDOFS", "IOFS", "CycTime1", "CycTime2", "CtlMax", "CtlMin", "Out1", "Out2",
        "TuneH", "TuneL", "Hyst1", "Hyst2", "ON_OFF_DEAD", "StartPatt", "StartStep",
        // alarm parameters
        "ALM1Mode", "ALM1Hi", "ALM1Lo", "ALM1DLY"};
    // Families that are asked for on channels 1 to 4 only.
    const char* four[] = {"ALM2LED", "CTPL", "ALM2Mode", "ALM2Hi", "ALM2Lo", "ALM2DLY"};
    for (int c = 1; c <= 8; ++c) {
        for (const char* prefix : eight)
            names << QString("%1%2").arg(prefix).arg(c);
        // In these names the channel stands in the middle, so they cannot come from the prefix
        // lists. The spelling differs too, Ch for the label and the enable panel, CH for the two
        // output bars.
        names << QString("Ch%1Lb").arg(c) << QString("Ch%1EnPL").arg(c) << QString("CH%1Out1").arg(c)
              << QString("CH%1Out2").arg(c);
        // Channels 5 to 8 end here, so ALM2Mode5 or ALM5CTHi is not expected to exist.
        if (c > 4) continue;
        for (const char* prefix : four)
            names << QString("%1%2").arg(prefix).arg(c);
        // ALM3CTHi is channel 3, not a third alarm: the digit is the channel, unlike in ALM1Hi3,
        // where 1 belongs to the family and 3 is the channel.
        names << QString("ALM%1CTHi").arg(c) << QString("ALM%1CTLo").arg(c) << QString("ALM%1CT").arg(c);
    }
    // Names without a channel of their own, each asked for once. MainProg is the window itself,
    // whose text is its title, so the look-up has to cover it like a control.
    names << "MainProg"
          // link bar
          << "COMPL"
          << "ComPort"
          << "BaudPL"
          << "ComBaudrate"
          << "LengthPL"
          << "ComDataLen"
          << "ParityPL"
          << "ComParity"
          << "StopBitPL"
          << "ComStopBit"
          << "ComProtocol"
          << "ComAddrPL"
          << "ComAddr"
          << "LEDBaseShape"
          << "ConnectStatus"
          << "StartBt"
          // regions, sub-panels of channels 5..8, row labels
          << "STATUSBox"
          << "OPBox"
          << "LevelBox"
          << "InputBox"
          << "CtrlBox"
          << "ALMBox"
          << "StatusPL2"
          << "OPBox2"
          << "LevelBox2"
          << "InputPL2"
          << "CTRLPL2"
          << "ALMPL2"
          << "ALM1PL2"
          << "ALM2PL"
          << "DEGC"
          << "DEGF"
          << "PVLb"
          << "SVLb"
          << "LEDLb"
          << "Out1Lb"
          << "Out2Lb"
          << "RUNLb"
          << "CtrlMethodLb"
          << "OutMode1Lb"
          << "OutMode2Lb"
          << "LevelRUNLb"
          << "LevelSVLb"
          << "InputLb"
          << "HiLimitLb"
          << "LoLimitLb"
          << "EvtLb"
          << "ATLb"
          << "PIDLb"
          << "PDOfsLb"
          << "CycTimeLb"
          << "OutputQtyLb"
          << "AnalogTuneLb"
          << "HystLb"
          << "StartRampLb"
          << "ALM1ModeLb"
          << "ALM1HiLoLb"
          << "ALM2ModeLb"
          << "ALM2HiLoLb"
          // bottom row
          << "CommSetupBt"
          << "SecretSetupBt"
          << "LockPassword"
          << "ProgramBt"
          << "ErrMessage"
          << "LevelBt"
          << "VersionPL"
          << "VersionLB"
          << "Version"
          << "PasswordPL"
          << "PasswordLb"
          << "Password";
    return names;
}

// The same name in another letter case, so that the look-up has to ignore it.
QString OtherCase(const QString& name, int variant) {
    // The caller counts variant up by one for each name, so neighbouring names go through upper,
    // lower and swapped case in turn.
    if (variant % 3 == 0) return name.toUpper();
    if (variant % 3 == 1) return name.toLower();
    // Swapping turns Ch1Lb into cH1lB. Digits and underscores are not upper case and have no upper
    // form, so they pass through unchanged.
    QString swapped = name;
    for (QChar& ch : swapped)
        ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
    return swapped;
}

// Takes the "#RRGGBB" form. An empty string would give an invalid colour, so rows that leave their
// colour empty must not be passed here.
QColor Hex(const char* rgb) {
    return QColor(QString::fromLatin1(rgb));
}

// Each test gets a freshly built window at design size and a recorder bound to the handler names.
// A test acts on a control through real Qt events or through Fields(), then reads from fired which
// handlers ran, in what order and with what event.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An event whose handler name is missing from this list leaves no trace in fired, so a
        // test that expects a new handler has to add it here first.
        for (const char* handler :
             {"StartBtClick", "RangeHi1KeyPress", "Input1Change", "RUN1Click", "AT1Click", "Ch1EnPLClick",
              "DEGCClick", "ProgDispSV2Change", "SecretSetupBtClick", "LockPasswordKeyPress",
              "VersionPLDblClick", "PasswordChange", "CommSetupBtClick", "ProgramBtClick", "FormClose",
              "FormShow"}) {
            const QString name = QString::fromLatin1(handler);
            // The name is captured by value because the loop variable is gone by the time the
            // event arrives. One handler name serves many controls, so the event is stored whole,
            // with sender, tag and key.
            main.Events().Bind(name, [this, name](const ControlEvent& e) { fired.push_back({name, e}); });
        }
    }

    // Null when the name is unknown and also when the control is of another class, so callers
    // assert on the result before they use it.
    ClickPanel* Panel(const QString& name) { return qobject_cast<ClickPanel*>(main.Host().Find(name)); }

    // Sends the press alone, without a release. sendEvent returns only after the widget has dealt
    // with the key, so the effects can be checked on the next line without running an event loop.
    static void Key(QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }

    // Plays the sequence Qt delivers for a real mouse: press and release for a click, and for a
    // double click the same pair followed by a double-click event and a second release. The first
    // half of a double click is thus a full click of its own.
    static void Click(QWidget* target, bool twice = false) {
        const QPointF at(2, 2);
        // A point just inside the top left corner, which even the narrow mode panels of 25 pixels
        // contain.
        const QPointF global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        if (!twice) return;
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &dbl);
        QApplication::sendEvent(target, &release);
    }

    // One handler call: the name it was bound under, and the event as it was passed.
    struct Fired {
        QString handler;
        ControlEvent event;
    };

    TMainProg main{1.0};
    // Filled in the order of the calls. Tests that check several actions clear it in between.
    std::vector<Fired> fired;
};

TEST_F(MainWindowTest, EveryComposedNameIsFoundWhateverItsLetterCase) {
    QStringList missing;
    // Runs on across all names, so the case pattern does not start again with each family.
    int variant = 0;
    for (const QString& name : ComposedNames()) {
        const QString asked = OtherCase(name, variant++);
        // Both look-ups are asked, since decoders go through Fields() and widget code through
        // Host(). Misses are collected rather than asserted one by one, so that a failure lists
        // every missing name at once.
        if (!main.Fields().Has(asked) || !main.Host().Find(asked)) missing << asked;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

TEST_F(MainWindowTest, EventsCarryTheTagsTheHandlersDecode) {
    // What the operator does to the control. It decides which Qt events are sent below, and for
    // Enter also that the key code is checked.
    enum class Act { Click, Enter, Choose, DoubleClick };
    const struct {
        const char* name;
        Act act;
        const char* handler;
        // For RUN1Click the tag is group, channel, choice: RUN3 is 132 (group 1, channel 3, choice
        // 2) and HEAT22 is 421. For RangeHi1KeyPress the last digit is the channel slot and the
        // rest the parameter: CycTime26 is 146, parameter 14 of channel 6. The second alarm of
        // channels 1 to 4 uses slots 5 to 8, so ALM2Lo4 is 228. AT panels carry the plain channel,
        // enable panels the channel less one.
        int tag;
    } cases[] = {
        {"Input3", Act::Choose, "Input1Change", 13},  // shares 10 + c with RangeHi
        {"RangeHi3", Act::Enter, "RangeHi1KeyPress", 13},
        {"ALM1Mode2", Act::Choose, "Input1Change", 22},  // shares 20 + c with RangeLo
        {"RangeLo2", Act::Enter, "RangeHi1KeyPress", 22},
        {"ALM2Mode1", Act::Choose, "Input1Change", 25},  // the alarm slot of channel 5
        {"ALM2Hi1", Act::Enter, "RangeHi1KeyPress", 215},
        {"ALM2Lo4", Act::Enter, "RangeHi1KeyPress", 228},
        {"ALM2DLY4", Act::Enter, "RangeHi1KeyPress", 288},
        {"ALM1DLY5", Act::Enter, "RangeHi1KeyPress", 285},
        {"ALM3CTHi", Act::Enter, "RangeHi1KeyPress", 213},
        {"ALM3CTLo", Act::Enter, "RangeHi1KeyPress", 223},
        {"COEFF2", Act::Enter, "RangeHi1KeyPress", 42},
        {"DEAD8", Act::Enter, "RangeHi1KeyPress", 108},
        {"ON_OFF_DEAD8", Act::Enter, "RangeHi1KeyPress", 108},  // the same parameter as DEAD8
        {"CycTime26", Act::Enter, "RangeHi1KeyPress", 146},
        {"Out17", Act::Enter, "RangeHi1KeyPress", 177},
        {"LevelInputSV3", Act::Enter, "RangeHi1KeyPress", 233},
        {"InputSV3", Act::Enter, "RangeHi1KeyPress", 233},
        {"EvtSet1", Act::Enter, "RangeHi1KeyPress", 291},
        {"Prop8", Act::Enter, "RangeHi1KeyPress", 278},
        {"TuneL5", Act::Enter, "RangeHi1KeyPress", 255},
        {"StartStep4", Act::Enter, "RangeHi1KeyPress", 204},
        {"RUN3", Act::Click, "RUN1Click", 132},
        {"STOP3", Act::Click, "RUN1Click", 131},
        {"END8", Act::Click, "RUN1Click", 183},
        {"HOLD1", Act::Click, "RUN1Click", 114},
        {"LevelRUN3", Act::Click, "RUN1Click", 132},  // the reduced view's panels: the same Tags
        {"LevelHOLD6", Act::Click, "RUN1Click", 164},
        {"PRG4", Act::Click, "RUN1Click", 244},
        {"LIN7", Act::Click, "RUN1Click", 373},
        {"HEAT22", Act::Click, "RUN1Click", 421},  // output 2, channel 2
        {"ALM5", Act::Click, "RUN1Click", 453},
        {"AT6", Act::Click, "AT1Click", 6},
        {"LevelAT7", Act::Click, "AT1Click", 7},
        {"Ch1EnPL", Act::Click, "Ch1EnPLClick", 0},  // Tag 0: bit 0
        {"Ch8EnPL", Act::Click, "Ch1EnPLClick", 7},
        {"DEGC", Act::Click, "DEGCClick", 1},
        {"DEGF", Act::Click, "DEGCClick", 0},  // Tag 0: Fahrenheit
        {"StartBt", Act::Click, "StartBtClick", 0},
        {"SecretSetupBt", Act::Click, "SecretSetupBtClick", 0},
        {"CommSetupBt", Act::Click, "CommSetupBtClick", 0},
        {"ProgramBt", Act::Click, "ProgramBtClick", 0},
        {"LockPassword", Act::Enter, "LockPasswordKeyPress", 0},
        {"VersionPL", Act::DoubleClick, "VersionPLDblClick", 0},
        {"VersionLB", Act::DoubleClick, "VersionPLDblClick", 0},
        {"Version", Act::DoubleClick, "VersionPLDblClick", 0},
    };
    for (const auto& c : cases) {
        // Drops what the previous case raised, or its calls would be counted for this one.
        fired.clear();
        QWidget* w = main.Host().Find(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        switch (c.act) {
            case Act::Click:
                // Push buttons are clicked through their own method; panels and other plain
                // widgets have none and get mouse events instead.
                if (auto* button = qobject_cast<QAbstractButton*>(w))
                    button->click();
                else
                    Click(w);
                break;
            case Act::Enter:
                // The carriage return text goes along with the key, as from a real keyboard; the
                // handler is expected to see its code, 13.
                Key(w, Qt::Key_Return, "\r");
                break;
            case Act::Choose:
                // Starts from the first entry so that the Down key has a next one to move to. This
                // selection by the program raises no event itself, which is why exactly one is
                // expected afterwards.
                main.Fields().SelectEntry(c.name, 0);
                Key(w, Qt::Key_Down, QString());  // the operator steps to the next entry
                break;
            case Act::DoubleClick:
                Click(w, true);
                break;
        }
        // Only calls of the expected handler count. An action may raise another event on the way,
        // but it must reach this handler exactly once: none means a lost binding, two would carry
        // out the operator's command twice.
        std::vector<Fired> relevant;
        for (const Fired& f : fired)
            if (f.handler == c.handler) relevant.push_back(f);
        ASSERT_EQ(relevant.size(), 1u) << c.name << " -> " << c.handler;
        EXPECT_EQ(relevant[0].event.tag, c.tag) << c.name;
        // The sender may be spelled in the window's own letter case, so only the letters are
        // compared.
        EXPECT_EQ(relevant[0].event.sender.toLower(), QString(c.name).toLower());
        if (c.act == Act::Enter) {
            EXPECT_EQ(relevant[0].event.key, 13) << c.name;
        }
    }
}

TEST_F(MainWindowTest, ProgramSelectionsRaiseNoChangeButTheOperatorsDo) {
    for (int c = 1; c <= 8; ++c) {
        // 14 is the last of the fifteen inputs. The selections in this loop differ from the
        // starting ones where the test below reads a start of 0, so silence is not just the result
        // of nothing having changed.
        main.Fields().SelectEntry(QString("Input%1").arg(c), 14);
        main.Fields().SelectEntry(QString("ALM1Mode%1").arg(c), 12);
        main.Fields().SelectEntry(QString("ProgDispSV%1").arg(c), 2);
        main.Fields().SelectEntry(QString("LevelProgDispSV%1").arg(c), 1);
    }
    main.Fields().SelectEntry("ALM2Mode4", 99);  // outside the list: none selected
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(main.Fields().SelectedIndex("input8"), 14);
    // An index outside the list clears the selection instead of being clamped to the last entry.
    EXPECT_EQ(main.Fields().SelectedIndex("ALM2MODE4"), -1);

    // The loop left entry 2 selected, so Up moves to entry 1. The single event that follows is the
    // operator's, and its tag 2 is the channel, not the entry.
    Key(main.Host().Find("ProgDispSV2"), Qt::Key_Up, QString());
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].handler, "ProgDispSV2Change");
    EXPECT_EQ(fired[0].event.tag, 2);
    EXPECT_EQ(main.Fields().SelectedIndex("ProgDispSV2"), 1);
}

TEST_F(MainWindowTest, EnterReachesTheHandlerBeforeInsertionAndOtherCharactersAreTyped) {
    auto* edit = qobject_cast<QLineEdit*>(main.Host().Find("LevelInputSV3"));
    ASSERT_NE(edit, nullptr);
    QStringList textsSeen;
    // The handler reads the field while the key is still being handled, so each record shows the
    // text as it was before that character went in.
    main.Events().Bind("RangeHi1KeyPress", [&](const ControlEvent& e) {
        textsSeen << QString("%1:%2").arg(e.key).arg(main.Fields().Text(e.sender));
    });
    // Removes the designed text, or the first record would not show an empty field.
    edit->clear();
    for (const QChar ch : QString("100"))
        Key(edit, 0, QString(ch));
    Key(edit, Qt::Key_Return, "\r");
    // Character code, then the text before it: 1 (49) meets an empty field, the zeros (48) meet
    // "1" and "10", and Enter (13) finds the complete "100". A handler called after insertion
    // would see "1" at the first key.
    EXPECT_EQ(textsSeen, (QStringList{"49:", "48:1", "48:10", "13:100"}));
    // Enter adds no character of its own.
    EXPECT_EQ(edit->text(), "100");
}

TEST_F(MainWindowTest, PasswordChangeFiresOnEveryChangeAlsoWhenTheProgramClearsIt) {
    main.Fields().SetText("Password", "7");
    main.Fields().SetText("password", "");
    // One call for the 7 and one for the clearing. A handler that clears the field itself must
    // therefore expect to be called again.
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1].handler, "PasswordChange");
    auto* password = qobject_cast<QLineEdit*>(main.Host().Find("Password"));
    auto* lock = qobject_cast<QLineEdit*>(main.Host().Find("LockPassword"));
    ASSERT_TRUE(password && lock);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(lock->echoMode(), QLineEdit::Password);
    main.Fields().SetText("LockPassword", "20123");
    // Five characters show as five marks, while the text itself stays readable to the program.
    EXPECT_EQ(lock->displayText(), "#####");
}

TEST_F(MainWindowTest, OutputBarsClampToTheirThousand) {
    auto* bar = qobject_cast<BarGauge*>(main.Host().Find("ch3out1"));
    ASSERT_NE(bar, nullptr);
    // One above the full scale of 1000 is cut to 1000, not wrapped or refused.
    main.Fields().SetBarPosition("CH3Out1", 1001);
    EXPECT_EQ(bar->Position(), 1000);
    // 500 of 1000 is half the bar. Going back down also shows that the clamp above has not stuck.
    main.Fields().SetBarPosition("CH3Out1", 500);
    EXPECT_EQ(bar->PercentText(), "50%");
    // 65535 would be over 6000 percent if it were not clamped.
    main.Fields().SetBarPosition("CH3Out1", 0xFFFF);  // a word above 1000 fills the bar
    EXPECT_EQ(bar->PercentText(), "100%");
}

TEST_F(MainWindowTest, ModePanelsStartLitAsDesigned) {
    // Exactly one panel of each choice starts lit, for example RUN among RUN, STOP, HOLD and END.
    // The colour is read for lit rows only, so the others leave it empty.
    const struct {
        const char* name;
        bool lit;
        const char* colour;
    } cases[] = {
        {"RUN", true, "#800000"}, {"STOP", false, ""},      {"HOLD", false, ""},
        {"END", false, ""},       {"PID", true, "#0000FF"}, {"ONF", false, ""},
        {"MAN", false, ""},       {"PRG", false, ""},       {"HEAT", true, "#FF0000"},
        {"COOL", false, ""},      {"LIN", false, ""},       {"HEAT2", true, "#FF0000"},
        {"COOL2", false, ""},     {"ALM", false, ""},       {"LevelRUN", true, "#800000"},
        {"LevelSTOP", false, ""}, {"LevelEND", false, ""},
    };
    for (int c = 1; c <= 8; ++c) {
        for (const auto& row : cases) {
            const QString name = QString("%1%2").arg(row.name).arg(c);
            ClickPanel* panel = Panel(name);
            ASSERT_NE(panel, nullptr) << name.toStdString();
            // The background is optional and is dereferenced below, so a panel without one has to
            // stop the test here.
            ASSERT_TRUE(panel->Background().has_value());
            if (row.lit) {
                EXPECT_EQ(panel->BevelKind(), Bevel::Raised) << name.toStdString();
                EXPECT_EQ(*panel->Background(), Hex(row.colour)) << name.toStdString();
                EXPECT_EQ(panel->TextColour(), Hex("#FFFFFF")) << name.toStdString();
            } else {
                // Unlit panels look the same in every family: sunken, with light grey text on a
                // darker grey. State is thus told by bevel and colours together.
                EXPECT_EQ(panel->BevelKind(), Bevel::Lowered) << name.toStdString();
                EXPECT_EQ(*panel->Background(), Hex("#A0A0A4")) << name.toStdString();
                EXPECT_EQ(panel->TextColour(), Hex("#C0C0C0")) << name.toStdString();
            }
        }
    }
    EXPECT_EQ(main.Fields().Text("RUN5"), "执行");
    EXPECT_EQ(main.Fields().Text("PID5"), "PID");
    EXPECT_EQ(main.Fields().Text("ALM8"), "警报");
    EXPECT_EQ(main.Fields().Text("LevelHOLD2"), "暂停");
}

TEST_F(MainWindowTest, ClickPanelsShowTheirStartingState) {
    const struct {
        const char* name;
        const char* text;
        const char* background;
        const char* textColour;
    } cases[] = {
        {"DEGC", "C", "#0000FF", "#FFFFFF"},
        {"DEGF", "F", "#808080", "#FFFFFF"},
        {"AT1", "AT", "#808080", "#C0C0C0"},
        {"AT8", "AT", "#808080", "#C0C0C0"},
        {"LevelAT4", "AT", "#808080", "#C0C0C0"},
        {"Ch1EnPL", "ON", "#0000FF", "#FFFFFF"},
        {"Ch6EnPL", "ON", "#0000FF", "#FFFFFF"},
        {"COMPL", "通讯埠", "#808000", "#FFFFFF"},
        {"ComAddrPL", "通讯位址", "#800080", "#FFFFFF"},
        {"PSVPL2", "", "#000080", "#000000"},
    };
    // Captions and colours are checked before anything has been decoded or clicked, so these are
    // the looks the operator sees without a controller.
    for (const auto& c : cases) {
        ClickPanel* panel = Panel(c.name);
        ASSERT_NE(panel, nullptr) << c.name;
        EXPECT_EQ(panel->Caption(), QString(c.text)) << c.name;
        ASSERT_TRUE(panel->Background().has_value()) << c.name;
        EXPECT_EQ(*panel->Background(), Hex(c.background)) << c.name;
        EXPECT_EQ(panel->TextColour(), Hex(c.textColour)) << c.name;
    }
}

TEST_F(MainWindowTest, TextsListsAndVisibilityAtStart) {
    WindowFields& f = main.Fields();
    EXPECT_EQ(f.Text("MainProg"), "VeyroKRV 通讯协议(1.90版)");
    EXPECT_EQ(f.Text("StartBt"), "通讯连接");
    EXPECT_EQ(f.Text("STATUSBox"), "内部状态显示");
    EXPECT_EQ(f.Text("LevelBox"), "输出参数设定");
    EXPECT_EQ(f.Text("Ch1Lb"), "第一通道");
    EXPECT_EQ(f.Text("Ch8Lb"), "第八通道");
    EXPECT_EQ(f.Text("CycTimeLb"), "控制周1/2 输出 上/下限");
    EXPECT_EQ(f.Text("LevelBt"), "阶层_0");
    EXPECT_EQ(f.Text("Version"), "0.40");
    EXPECT_EQ(f.Text("RangeLo4"), "-200.0");  // longer than the field lets the operator type
    EXPECT_EQ(f.Text("COEFF1"), "1.00");
    EXPECT_EQ(f.Text("ALM1DLY7"), "4.0");
    EXPECT_EQ(f.SpinValue("ComAddr"), 1);
    EXPECT_TRUE(f.IsChecked("ComProtocol"));

    // Gives an empty list when the name is missing or is no combo box, and value() gives an empty
    // string past the end, so a wrong name fails a comparison instead of crashing the test.
    auto items = [&](const QString& name) {
        auto* box = qobject_cast<QComboBox*>(main.Host().Find(name));
        QStringList list;
        for (int i = 0; box && i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    // The fourteenth entry, index 13, is the current sensor alarm. It comes last, so the shorter
    // lists keep the same index for every other mode.
    EXPECT_EQ(items("ALM1Mode1").size(), 14);
    EXPECT_EQ(items("ALM1Mode4").value(13), "CT警报上下限");
    EXPECT_EQ(items("ALM1Mode1").value(0), "无警报功能");
    EXPECT_EQ(items("ALM1Mode5").size(), 13);  // no current sensor on channels 5..8
    EXPECT_EQ(items("ALM2Mode3").size(), 13);
    EXPECT_EQ(items("ALM2Mode3").value(12), "磁滞下限警报");
    EXPECT_EQ(items("Input2").size(), 15);
    EXPECT_EQ(items("Input2").value(10), "Txk Type");
    EXPECT_EQ(items("Input2").value(14), "Cu50");
    EXPECT_EQ(items("ProgDispSV6"), (QStringList{"程序_步骤", "设定值", "剩余时间"}));
    EXPECT_EQ(items("LevelProgDispSV6"), (QStringList{"程序_步骤", "设定值", "剩余时间"}));
    EXPECT_EQ(f.SelectedIndex("ProgDispSV6"), 0);
    EXPECT_EQ(f.SelectedIndex("LevelProgDispSV1"), 0);
    EXPECT_EQ(items("ComBaudrate").value(6), "115200bps");
    EXPECT_EQ(items("ComDataLen"), (QStringList{"7 位元", "8 位元"}));
    EXPECT_EQ(items("ComParity"), (QStringList{"无同位", "偶同位", "奇同位"}));
    EXPECT_EQ(items("ComStopBit"), (QStringList{"1 位元", "2 位元"}));

    // Show() is not called in this test, so IsVisible has to answer from the control's own setting
    // and not from whether it is on screen.
    for (const char* hidden : {"ErrMessage", "PasswordPL", "LevelBox", "StatusPL2", "LEDLb", "Out1Lb",
                               "Out2Lb", "CH1Out1", "CH8OUT2", "ATLED3", "ALM2LED4", "ALMLED8", "ProgDispSV1",
                               "LevelProgDispSV8", "OutputPL2", "HystPL7", "StartRampPL1", "LockPassword"})
        EXPECT_FALSE(f.IsVisible(hidden)) << hidden;
    for (const char* shown : {"VersionPL", "SecretSetupBt", "OPBox", "InputBox", "CtrlBox", "ALMBox", "CTPL4",
                              "ALM2PL", "ALM1PL2", "OPBox2", "InputSV3", "PIDPL8", "CycleTimePL5", "LEDPL5"})
        EXPECT_TRUE(f.IsVisible(shown)) << shown;
    // The program writes this line, and the operator cannot type into it.
    auto* err = qobject_cast<QLineEdit*>(main.Host().Find("ErrMessage"));
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(err->isReadOnly());
}

// The diagnostic line changes at every request and is never on screen: its text is kept and laid out
// only when the line is shown, yet reads back at once. Entries the operator types into are not held.
TEST_F(MainWindowTest, HiddenDiagnosticLineKeepsItsTextUntilShown) {
    // The window is shown first, so that the line is off screen by its own setting and making it
    // visible takes effect at once.
    main.Show();
    WindowFields& f = main.Fields();
    auto* err = qobject_cast<QLineEdit*>(main.Host().Find("ErrMessage"));
    ASSERT_NE(err, nullptr);
    const QString before = err->text();
    int laidOut = 0;
    // Counts how often the widget itself receives a new text, which is the work that holding the
    // text back saves.
    QObject::connect(err, &QLineEdit::textChanged, err, [&] { ++laidOut; });

    f.SetText("ErrMessage", "Read iScanStep = 3");
    f.SetText("ErrMessage", "Read iScanStep = 4");
    // Reading has to go to the held text, in either letter case, although the widget still has the
    // old one.
    EXPECT_EQ(f.Text("ErrMessage"), "Read iScanStep = 4");
    EXPECT_EQ(f.Text("errmessage"), "Read iScanStep = 4");
    EXPECT_EQ(err->text(), before);
    EXPECT_EQ(laidOut, 0);

    // Showing the line passes on the last held text only; "iScanStep = 3" never reaches the
    // widget.
    f.SetVisible("ErrMessage", true);
    EXPECT_EQ(err->text(), "Read iScanStep = 4");
    f.SetText("ErrMessage", "Timeout error");  // shown: straight to the line
    EXPECT_EQ(err->text(), "Timeout error");
    // One change from showing the line and one from the direct write. The two writes made while it
    // was hidden added none of their own.
    EXPECT_EQ(laidOut, 2);

    f.SetVisible("ErrMessage", false);
    // Hiding the line again starts the holding again, so the widget keeps "Timeout error" until
    // the next showing.
    f.SetText("ErrMessage", "Write iScanStep = 1");
    EXPECT_EQ(err->text(), "Timeout error");
    // The other letter case must find the same held text, or the line would come up with the old
    // one.
    f.SetVisible("errMessage", true);
    EXPECT_EQ(err->text(), "Write iScanStep = 1");
    EXPECT_EQ(f.Text("ErrMessage"), "Write iScanStep = 1");

    f.SetText("LockPassword", "12");  // hidden, but an entry
    EXPECT_EQ(qobject_cast<QLineEdit*>(main.Host().Find("LockPassword"))->text(), "12");
}

TEST_F(MainWindowTest, ShowAndCloseRaiseFormShowOnceAndFormClose) {
    main.Show();
    // Hiding and showing again must not raise FormShow a second time, or whatever its handler does
    // at start would be repeated.
    main.Window()->hide();
    main.Window()->show();
    main.Window()->close();
    std::vector<QString> handlers;
    for (const Fired& e : fired)
        handlers.push_back(e.handler);
    // The whole record is compared, so the order counts and so does any other bound handler that
    // might fire while the window opens or closes.
    EXPECT_EQ(handlers, (std::vector<QString>{"FormShow", "FormClose"}));
}

// The width decides while ten times it is less than fourteen times the height, and gives width /
// 1024; otherwise the height gives height / 768. The two disagree at the border: 1400 x 1000 gives
// 1.302 by height, where the width would give 1.367.
TEST(ScaleRatio, WidthRuleBelowAspectOnePointFourHeightRuleFromIt) {
    const struct {
        int w;
        int h;
        double ratio;
    } cases[] = {
        {1024, 768, 1.0},             // 10240 < 10752: width
        {1280, 1024, 1.25},           // width
        {1920, 1080, 1080.0 / 768},   // 19200 >= 15120: height
        {1400, 1000, 1000.0 / 768},   // exactly 1.4: height
        {1399, 1000, 1399.0 / 1024},  // just below: width
        {800, 600, 800.0 / 1024},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ScaleRatio(c.w, c.h), c.ratio) << c.w << "x" << c.h;
}

TEST(MainWindowScaling, PlacesSizesAndFontsFollowTheRatio) {
    TMainProg main(1.25);
    // 1000 x 738 designed, and the status line below.
    EXPECT_EQ(main.Window()->size(), QSize(1250, 923 + main.Status().height()));
    // The run panel of channel 2 lies at column 207 of OPBox (8, 177) inside ProgPL2.
    const QWidget* run = main.Host().Find("RUN2");
    const QWidget* progPanel = main.Host().Find("ProgPL2");
    ASSERT_TRUE(run && progPanel);
    // Edges are scaled and rounded, and the size is their difference: left 258.75 becomes 259,
    // right 307 x 1.25 = 383.75 becomes 384, which leaves a width of 125.
    EXPECT_EQ(progPanel->geometry(), QRect(259, 20, 125, 25));    // (207, 16, 100, 20) x 1.25
    EXPECT_EQ(run->geometry(), QRect(0, 0, 31, 25));              // edges 0..25 -> 0..31
    // Both panels round the same edge, 25 x 1.25 = 31.25, to 31. Rounding positions and widths
    // separately could open gaps or overlaps along the row.
    EXPECT_EQ(main.Host().Find("STOP2")->geometry().left(), 31);  // touching panels still touch
    // 8 points at design size, times 1.25.
    EXPECT_DOUBLE_EQ(run->font().pointSizeF(), 10.0);
    EXPECT_DOUBLE_EQ(main.Host().Find("PV1")->font().pointSizeF(), 15.0);  // 12 pt designed

    // At ratio 1 the designed numbers must come back unchanged. The first window still exists
    // here, so the ratio has to belong to each window and not be shared between them.
    TMainProg design(1.0);
    EXPECT_EQ(design.Window()->size(), QSize(1000, 738 + design.Status().height()));
    EXPECT_EQ(design.Host().Find("ProgPL2")->geometry(), QRect(207, 16, 100, 20));
    EXPECT_EQ(design.Host().Find("StartBt")->geometry(), QRect(913, 8, 79, 29));
}

}  // namespace
}  // namespace krv
