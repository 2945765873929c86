// The main window against the simulator: every parameter field shows what the controller holds, changes
// the controller makes by itself reach the window, and the window follows the controller's layout.
#include <gtest/gtest.h>

#include <QSet>
#include <array>

#include "app_fixture.h"
#include "link/serial_link.h"

namespace krv::test {
namespace {

// 38400 8N1 ASCII at address 1 (a pty carries 8N1 only), and 115200 8N1 RTU for the long runs.
const QStringList kAscii = {"--settings", "321"};
const QStringList kRtuFast = {"--settings", "355"};

void LinkBarAscii(AppFixture& f) {
    f.SetLinkBar(4, 1, 0, 0, true, 1);
}
void LinkBarRtuFast(AppFixture& f) {
    f.SetLinkBar(6, 1, 0, 0, false, 1);
}

QString At(const char* family, int c) {
    return QString::fromLatin1(family).arg(c);
}

// An entry typed into the parameter field of channel c, and what the controller then holds as the
// window shows it: the typed texts carry one digit more than the field has decimals, so the value shown
// can only have come back from the controller.
struct EditCase {
    const char* field;
    QString (*typed)(int c);
    QString (*shown)(int c);
};

// Values inside what the simulated controller accepts for every channel, different for every channel.
const EditCase kEdits[] = {
    {"RangeHi%1", [](int c) { return QStringLiteral("%1.07").arg(300 + c); },
     [](int c) { return QStringLiteral("%1.0").arg(300 + c); }},
    {"RangeLo%1", [](int c) { return QStringLiteral("%1.55").arg(c); },
     [](int c) { return QStringLiteral("%1.5").arg(c); }},
    {"InputSV%1", [](int c) { return QStringLiteral("5%1.25").arg(c); },
     [](int c) { return QStringLiteral("5%1.2").arg(c); }},
    {"InputOfs%1", [](int c) { return QStringLiteral("-%1.12").arg(c); },
     [](int c) { return QStringLiteral("-%1.1").arg(c); }},
    {"PB%1", [](int c) { return QStringLiteral("1%1.34").arg(c); },
     [](int c) { return QStringLiteral("1%1.3").arg(c); }},
    {"TI%1", [](int c) { return QStringLiteral("20%1.9").arg(c); },
     [](int c) { return QStringLiteral("20%1").arg(c); }},
    {"TD%1", [](int c) { return QStringLiteral("3%1.5").arg(c); },
     [](int c) { return QStringLiteral("3%1").arg(c); }},
    {"IOFS%1", [](int c) { return QStringLiteral("%1.99").arg(c); },
     [](int c) { return QStringLiteral("%1.9").arg(c); }},
    {"PDOFS%1", [](int c) { return QStringLiteral("-1%1.55").arg(c); },
     [](int c) { return QStringLiteral("-1%1.5").arg(c); }},
    {"CycTime1%1", [](int c) { return QStringLiteral("1%1.7").arg(c); },
     [](int c) { return QStringLiteral("1%1").arg(c); }},
    {"CycTime2%1", [](int c) { return QStringLiteral("2%1.2").arg(c); },
     [](int c) { return QStringLiteral("2%1").arg(c); }},
    {"CtlMax%1", [](int c) { return QStringLiteral("9%1.04").arg(c); },
     [](int c) { return QStringLiteral("9%1.0").arg(c); }},
    {"CtlMin%1", [](int c) { return QStringLiteral("%1.07").arg(c); },
     [](int c) { return QStringLiteral("%1.0").arg(c); }},
    {"DEAD%1", [](int c) { return QStringLiteral("-%1.33").arg(c); },
     [](int c) { return QStringLiteral("-%1.3").arg(c); }},
    {"COEFF%1", [](int c) { return QStringLiteral("%1.234").arg(c); },
     [](int c) { return QStringLiteral("%1.23").arg(c); }},
    {"Hyst1%1", [](int c) { return QStringLiteral("%1.45").arg(c); },
     [](int c) { return QStringLiteral("%1.4").arg(c); }},
    {"Hyst2%1", [](int c) { return QStringLiteral("1%1.05").arg(c); },
     [](int c) { return QStringLiteral("1%1.0").arg(c); }},
    {"StartPatt%1", [](int c) { return QStringLiteral("%1.9").arg(c - 1); },
     [](int c) { return QString::number(c - 1); }},
    {"StartStep%1", [](int c) { return QString::number(8 - c); },
     [](int c) { return QString::number(8 - c); }},
    {"ALM1Hi%1", [](int c) { return QStringLiteral("1%1.19").arg(c); },
     [](int c) { return QStringLiteral("1%1.1").arg(c); }},
    {"ALM1Lo%1", [](int c) { return QStringLiteral("-%1.21").arg(c); },
     [](int c) { return QStringLiteral("-%1.2").arg(c); }},
    {"ALM1DLY%1", [](int c) { return QStringLiteral("%1.5").arg(3 * c); },
     [](int c) { return QString::number(3 * c); }},
    {"TuneH%1", [](int c) { return QString::number(100 * c); },
     [](int c) { return QString::number(100 * c); }},
    {"TuneL%1", [](int c) { return QString::number(-10 * c); },
     [](int c) { return QString::number(-10 * c); }},
    {"Prop%1", [](int c) { return QString::number(7 * c); }, [](int c) { return QString::number(7 * c); }},
    {"EvtSet%1", [](int c) { return QString::number(-11 * c); },
     [](int c) { return QString::number(-11 * c); }},
};

// Input types that measure the ambient temperature, one per channel (index into the input-type list).
constexpr std::array<int, 8> kInputTypes = {0, 1, 2, 3, 4, 8, 9, 12};

// Mode panels by group (1 run state, 2 control method, 3 output 1, 4 output 2) and panel value.
struct ModePanel {
    const char* family;
    Colour lit;
};
const ModePanel kModePanels[5][4] = {
    {},
    {{"STOP%1", colour::kGreen},
     {"RUN%1", colour::kMaroon},
     {"END%1", colour::kTeal},
     {"HOLD%1", colour::kNavy}},
    {{"PID%1", colour::kBlue},
     {"ONF%1", colour::kPurple},
     {"MAN%1", colour::kGreen},
     {"PRG%1", colour::kOlive}},
    {{"HEAT%1", colour::kRed}, {"COOL%1", colour::kNavy}, {"LIN%1", colour::kMaroon}, {nullptr, 0}},
    {{"HEAT2%1", colour::kRed}, {"COOL2%1", colour::kNavy}, {"ALM%1", colour::kOrange}, {nullptr, 0}},
};
constexpr std::array<int, 5> kGroupSize = {0, 4, 4, 3, 3};

// The panel values chosen per channel (index c - 1); programs stay out of it (their own test runs one).
constexpr std::array<int, 8> kMethod = {1, 2, 3, 1, 2, 3, 1, 2};
constexpr std::array<int, 8> kRunState = {2, 1, 4, 3, 2, 1, 4, 3};
constexpr std::array<int, 8> kOut1Mode = {1, 2, 3, 1, 2, 3, 1, 2};
constexpr std::array<int, 8> kOut2Mode = {2, 3, 1, 2, 3, 1, 2, 3};

void ExpectModeGroup(const Operator& op, int g, int c, int v) {
    for (int i = 1; i <= kGroupSize[g]; ++i) {
        const QString panel = At(kModePanels[g][i - 1].family, c);
        if (i == v)
            EXPECT_TRUE(op.Lit(panel, kModePanels[g][i - 1].lit)) << panel.toStdString() << " not lit";
        else
            EXPECT_TRUE(op.Dark(panel)) << panel.toStdString() << " not dark";
    }
}

// One operator action whose write the controller must take before the next one is made.
::testing::AssertionResult Sent(AppFixture& f, const QString& what) {
    if (WaitFor([&] { return !f.State().writes.Pending(); }, 3000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what.toStdString() << " was never acknowledged";
}

TEST(MainWindowE2E, EveryParameterFieldOfEveryChannelShowsWhatTheControllerHolds) {
    AppFixture f;
    ASSERT_TRUE(f.Start(kRtuFast));
    LinkBarRtuFast(f);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());

    // Every setting of every channel changed from the window, one write at a time.
    Operator op = f.MainWindow();
    for (int c = 1; c <= 8; ++c) {
        op.Choose(At("Input%1", c), kInputTypes[c - 1]);  // a new sensor brings its own range: first
        ASSERT_TRUE(Sent(f, At("Input%1", c)));
    }
    for (const EditCase& e : kEdits) {
        for (int c = 1; c <= 8; ++c) {
            op.Enter(At(e.field, c), e.typed(c));
            ASSERT_TRUE(Sent(f, At(e.field, c)));
        }
    }
    for (int c = 1; c <= 8; ++c) {
        op.Choose(At("ALM1Mode%1", c), c + 2);
        ASSERT_TRUE(Sent(f, At("ALM1Mode%1", c)));
        const std::array<std::pair<int, int>, 4> modes = {
            {{2, kMethod[c - 1]}, {1, kRunState[c - 1]}, {3, kOut1Mode[c - 1]}, {4, kOut2Mode[c - 1]}}};
        for (const auto& [g, v] : modes) {
            // Clicking the lit output mode switches the output off; the form starts with the factory modes.
            if (f.State().params.ModeState[g][c] == v) continue;
            op.Click(At(kModePanels[g][v - 1].family, c));
            ASSERT_TRUE(Sent(f, At(kModePanels[g][v - 1].family, c)));
        }
    }
    op.Click("AT1");  // channel 1 runs PID: tuning starts
    ASSERT_TRUE(Sent(f, "AT1"));
    op.Click("Ch3EnPL");
    ASSERT_TRUE(Sent(f, "Ch3EnPL"));
    op.Click("DEGF");
    ASSERT_TRUE(Sent(f, "DEGF"));
    ASSERT_TRUE(f.WaitParamsRead());

    // A program that knows nothing yet, against the same controller: all it shows it has read.
    f.RestartApp();
    LinkBarRtuFast(f);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    Operator fresh = f.MainWindow();
    WindowFields& w = f.Main();
    for (const EditCase& e : kEdits) {
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(w.Text(At(e.field, c)), e.shown(c)) << At(e.field, c).toStdString();
    }
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(w.Text(At("ON_OFF_DEAD%1", c)), w.Text(At("DEAD%1", c)));
        EXPECT_EQ(w.SelectedIndex(At("Input%1", c)), kInputTypes[c - 1]);
        EXPECT_EQ(w.SelectedIndex(At("ALM1Mode%1", c)), c + 2);
        ExpectModeGroup(fresh, 1, c, kRunState[c - 1]);
        ExpectModeGroup(fresh, 2, c, kMethod[c - 1]);
        ExpectModeGroup(fresh, 3, c, kOut1Mode[c - 1]);
        ExpectModeGroup(fresh, 4, c, kOut2Mode[c - 1]);
        const bool off = c == 3;
        EXPECT_EQ(fresh.Background(At("Ch%1EnPL", c)), off ? colour::kGray : colour::kGreen);
        EXPECT_EQ(fresh.TextColour(At("Ch%1EnPL", c)), off ? colour::kSilver : colour::kWhite);
        EXPECT_EQ(fresh.Background(At("AT%1", c)), c == 1 ? colour::kGreen : colour::kGray);
    }
    EXPECT_EQ(w.Text("PV3"), "信道禁能");  // the switched-off channel reports it instead of a value
    // The unit comes with the alternate passes.
    EXPECT_TRUE(WaitFor([&] { return fresh.Background("DEGF") == colour::kBlue; }, 5000));
    EXPECT_EQ(fresh.Background("DEGC"), colour::kGray);
    EXPECT_TRUE(f.prompts.Messages().isEmpty()) << f.prompts.Messages().join(",").toStdString();
}

TEST(MainWindowE2E, WhatTheControllerChangesByItselfReachesTheWindow) {
    AppFixture f;
    // Twenty model seconds a second; auto-tuning ends after one second.
    ASSERT_TRUE(f.Start(kAscii + QStringList{"--speed", "20", "--at-seconds", "20"}));
    LinkBarAscii(f);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.WaitParamsRead());
    WindowFields& w = f.Main();
    Operator op = f.MainWindow();
    ASSERT_EQ(w.Text("PB2"), "30.0");
    ASSERT_EQ(w.Text("TI2"), "240");
    ASSERT_EQ(w.Text("TD2"), "60");

    // The measured value follows the heating channel, pass after pass.
    QStringList seen;
    EXPECT_TRUE(WaitFor(
        [&] {
            const QString pv = w.Text("PV1");
            if (seen.isEmpty() || seen.last() != pv) seen << pv;
            return seen.size() >= 4 && pv.toDouble() > 30.0;
        },
        5000))
        << seen.join(" ").toStdString();
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].toDouble(), seen[i - 1].toDouble()) << seen.join(" ").toStdString();

    // Auto-tuning: the controller reports it running, then writes its own PID values and says so with
    // its change indicator; the window reads them without being asked.
    op.Click("AT2");
    EXPECT_TRUE(WaitFor([&] { return f.State().params.ATRunning[2] != 0; }, 3000));
    // Channel 2's heated mass: time constant 300 s + 10 %.
    EXPECT_TRUE(WaitFor(
        [&] { return w.Text("PB2") == "40.0" && w.Text("TI2") == "330" && w.Text("TD2") == "41"; }, 5000))
        << w.Text("PB2").toStdString() << " " << w.Text("TI2").toStdString() << " "
        << w.Text("TD2").toStdString();
    // The AT panel (register 0x47E0) and the lamp flag (the lamp word) are read at different steps of
    // the pass, so the one may clear a pass before the other: wait for each.
    EXPECT_TRUE(WaitFor([&] { return op.Background("AT2") == colour::kGray; }, 3000));
    EXPECT_TRUE(WaitFor([&] { return f.State().link.AtFlags[2] == 0; }, 3000));
    EXPECT_EQ(w.Text("PB1"), "30.0") << "only the tuned channel changes";
}

// ---- layouts ---------------------------------------------------------------------------------------

// The lamps follow the outputs' on/off cycles, so they are left out of the comparisons.
bool IsLamp(const QString& name) {
    for (const char* prefix : {"ATLED", "OUT1LED", "OUT2LED", "ALMLED", "ALM2LED"}) {
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    }
    return false;
}

QSet<QString> ShownControls(AppFixture& f) {
    const Operator op = f.MainWindow();
    QSet<QString> shown;
    for (const QString& name : f.MainHost().Names()) {
        if (!IsLamp(name) && op.Shown(name)) shown.insert(name);
    }
    return shown;
}

// The named controls, and every control inside one of them.
QSet<QString> Within(AppFixture& f, const QSet<QString>& among, const QStringList& containers) {
    QSet<QString> inside;
    for (const QString& name : among) {
        QWidget* w = f.MainHost().Find(name);
        for (const QString& container : containers) {
            QWidget* box = f.MainHost().Find(container);
            if (box && (box == w || box->isAncestorOf(w))) inside.insert(name);
        }
    }
    return inside;
}

// Names compare without regard to letter case, as the window looks them up ("CH2OUT2" is "CH2Out2").
std::string Sorted(const QSet<QString>& names) {
    QStringList list;
    for (const QString& name : names)
        list << name.toLower();
    list.sort();
    return list.join(QLatin1Char(' ')).toStdString();
}

// Connects to a controller of the given layout and waits for the first full reading.
bool ConnectAndRead(AppFixture& f, int channels) {
    LinkBarAscii(f);
    return f.Connect() && f.WaitParamsRead() &&
           WaitFor([&] { return f.State().poll.iChannelCount == channels; }, 3000) && f.WaitParamsRead();
}

QSet<QString> EightChannelView() {
    AppFixture f;
    if (!f.Start(kAscii)) return {};
    if (!ConnectAndRead(f, 8)) return {};
    return ShownControls(f);
}

const QStringList kGroupBPanels = {"StatusPL2", "OPBox2", "LevelBox2", "InputPL2", "CTRLPL2", "ALM1PL2"};

// The second-alarm row of channels 1..4; and their output-2 bars, which an eight-channel controller hides
// while output 2 is an alarm (the factory mode) but a four-channel one leaves as the connect showed them.
QSet<QString> SecondAlarmRow() {
    QSet<QString> row = {"ALM2PL", "ALM2ModeLb", "ALM2HiLoLb"};
    for (int c = 1; c <= 4; ++c) {
        for (const char* family : {"ALM2Mode%1", "ALM2Hi%1", "ALM2Lo%1", "ALM2DLY%1", "CH%1Out2"})
            row.insert(At(family, c));
    }
    return row;
}

TEST(MainWindowE2E, FourChannelControllerHidesGroupBAndShowsTheSecondAlarms) {
    const QSet<QString> eight = EightChannelView();
    ASSERT_FALSE(eight.isEmpty());
    AppFixture f;
    ASSERT_TRUE(f.Start(kAscii + QStringList{"--channels", "4"}));
    ASSERT_TRUE(ConnectAndRead(f, 4));
    const QSet<QString> four = ShownControls(f);

    EXPECT_EQ(Sorted(eight - four), Sorted(Within(f, eight, kGroupBPanels)));
    EXPECT_EQ(Sorted(four - eight), Sorted(SecondAlarmRow()));
    // Channels 5..8 keep their heading and value display, which tell that group B is missing.
    for (int c = 5; c <= 8; ++c)
        EXPECT_EQ(f.Main().Text(At("PV%1", c)), "没有B群组");
    EXPECT_TRUE(f.State().live.bNoGroupB);
}

TEST(MainWindowE2E, ThreeChannelControllerAlsoHidesChannelFourButItsValueDisplay) {
    AppFixture four;
    ASSERT_TRUE(four.Start(kAscii + QStringList{"--channels", "4"}));
    ASSERT_TRUE(ConnectAndRead(four, 4));
    const QSet<QString> fourView = ShownControls(four);

    AppFixture f;
    ASSERT_TRUE(f.Start(kAscii + QStringList{"--channels", "3"}));
    ASSERT_TRUE(ConnectAndRead(f, 3));
    const QSet<QString> three = ShownControls(f);

    // Everything of channel 4 goes, its value frame, switch panel and heading stay; channels 7 and 8
    // (the short group) go altogether.
    QStringList gone = {"PSVPL7", "Ch7EnPL", "Ch7Lb", "PSVPL8", "Ch8EnPL", "Ch8Lb"};
    for (const char* family : {"PIDPL%1",    "CycleTimePL%1", "OutputPL%1",     "AnalogTunePL%1",
                               "HystPL%1",   "StartRampPL%1", "ProgDispSV%1",   "LevelProgDispSV%1",
                               "Input%1",    "ALM1Mode%1",    "ProgPL%1",       "PID%1",
                               "ONF%1",      "MAN%1",         "PRG%1",          "HEAT%1",
                               "COOL%1",     "LIN%1",         "HEAT2%1",        "COOL2%1",
                               "ALM%1",      "LEDPL%1",       "LevelAT%1",      "LevelProgPL%1",
                               "SV%1",       "CH%1Out1",      "CH%1Out2",       "ALM1Hi%1",
                               "ALM1Lo%1",   "ALM1DLY%1",     "RangeHi%1",      "RangeLo%1",
                               "InputOfs%1", "InputSV%1",     "LevelInputSV%1", "Prop%1",
                               "EvtSet%1",   "ALM2Mode%1",    "ALM2Hi%1",       "ALM2Lo%1",
                               "ALM2DLY%1",  "CTPL%1"}) {
        for (int c : {4, 7, 8})
            gone << At(family, c);
    }
    EXPECT_EQ(Sorted(fourView - three), Sorted(Within(f, fourView, gone)));
    EXPECT_EQ(Sorted(three - fourView), "");
    for (const char* kept : {"PSVPL4", "PV4", "Ch4EnPL", "Ch4Lb"})
        EXPECT_TRUE(three.contains(QString::fromLatin1(kept))) << kept;
    // Channel 4 is read no more: its display keeps the status of the first reading.
    EXPECT_EQ(f.Main().Text("PV4"), "未知的错误");
    EXPECT_TRUE(f.State().live.bShortLayout);
}

TEST(MainWindowE2E, EightChannelControllerAfterAThreeChannelOneShowsAllEightAgain) {
    const QSet<QString> eight = EightChannelView();
    ASSERT_FALSE(eight.isEmpty());

    AppFixture f;
    ASSERT_TRUE(f.Start(kAscii + QStringList{"--channels", "3"}));
    ASSERT_TRUE(ConnectAndRead(f, 3));
    f.app->Link().StartBtClick();
    ASSERT_FALSE(f.State().link.bConnected);
    f.sim.Stop();
    // Another controller on the same adapter.
    ASSERT_TRUE(f.StartSim(kAscii));
    ASSERT_TRUE(ConnectAndRead(f, 8));
    EXPECT_EQ(Sorted(ShownControls(f) - eight), "");
    EXPECT_EQ(Sorted(eight - ShownControls(f)), "");
    for (int c = 1; c <= 8; ++c) {
        bool number = false;
        f.Main().Text(At("PV%1", c)).toDouble(&number);
        EXPECT_TRUE(number) << "PV" << c << " " << f.Main().Text(At("PV%1", c)).toStdString();
        EXPECT_FALSE(f.Main().Text(At("RangeHi%1", c)).isEmpty());
    }
}

}  // namespace
}  // namespace krv::test
