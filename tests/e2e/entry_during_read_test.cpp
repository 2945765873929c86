// Entries made while the controller's parameter block is on the line, and entries made with no
// connection: what the window shows and what the controller ends up holding. The controller answers
// after 60 ms, so the test can act at the moment a given read has gone out and its reply is still due.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "link/serial_link.h"
#include "model/register_map.h"
#include "tcp_sim_fixture.h"
#include "ui/screens/main_window.h"
#include "ui/screens/parameter_entry.h"
#include "ui/screens/status_line.h"

namespace krv::test {
namespace {

constexpr int kTurnaroundMs = 60;
constexpr uint16_t kPB1 = 0x4728;  // proportional band, channel 1 (one decimal)
constexpr uint16_t kChannelSwitches = 0x47F6;
constexpr uint16_t kStartPatterns = 0x4620;  // + channel - 1
constexpr uint16_t kStartSteps = 0x4628;
constexpr uint16_t kAlarmHighLimits = 0x4780;

// Runs act() once, at the moment the first read of reg goes on the line.
class AtRead {
public:
    AtRead(AppFixture& f, uint16_t reg, std::function<void()> act)
        : watch_(f, [this, reg, act = std::move(act)](const SentFrame& s) {
              if (armed_ && s.request.function == 3 && s.request.reg == reg) {
                  armed_ = false;
                  QTimer::singleShot(0, act);
              }
          }) {}
    bool Done() const { return !armed_; }

private:
    bool armed_ = true;
    WatchSent watch_;
};

// The reply to the read that was out when Enter was pressed carries the value from before the entry.
// Shown, it would put the old value back in the field for a pass; the field keeps the entry and then
// shows what the controller took.
TEST(EntryDuringRead, AnEntryIsNotUndoneByTheReadThatWasOnTheLine) {
    TcpSimRig r(8, kTurnaroundMs);
    ASSERT_TRUE(r.Start());
    ASSERT_EQ(r.f.Main().Text(QStringLiteral("PB1")), QStringLiteral("30.0"));
    QStringList shown;  // every text PB1 showed after the entry, in order
    bool entered = false;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        if (!entered) return;
        const QString t = r.f.Main().Text(QStringLiteral("PB1"));
        if (shown.isEmpty() || shown.last() != t) shown << t;
    });
    sample.start(2);
    AtRead at(r.f, kPB1, [&] {
        r.TypeKeys(QStringLiteral("PB1"), QStringLiteral("55.5"));
        r.PressEnter(QStringLiteral("PB1"));
        entered = true;
    });
    r.Reread();
    ASSERT_TRUE(WaitFor([&] { return at.Done() && entered; }, 5000));
    ASSERT_TRUE(r.Settle());
    RunFor(100);
    EXPECT_EQ(r.Sim().Holding(kPB1), 555);
    EXPECT_EQ(shown, QStringList{QStringLiteral("55.5")}) << shown.join(QStringLiteral(" > "));
}

// Switching channels off one after another: each click builds on the mask the last click made, not on
// a reply that was read before it.
TEST(EntryDuringRead, ChannelSwitchesClickedWhileTheMaskIsReadAddUp) {
    TcpSimRig r(8, kTurnaroundMs);
    ASSERT_TRUE(r.Start());
    ASSERT_EQ(r.Sim().Holding(kChannelSwitches), 0);
    Operator op = r.f.MainWindow();
    AtRead at(r.f, kChannelSwitches, [&] { op.Click(QStringLiteral("Ch3EnPL")); });
    r.Reread();
    ASSERT_TRUE(WaitFor([&] { return at.Done(); }, 5000));
    ASSERT_TRUE(WaitFor([&] { return r.Sim().Holding(kChannelSwitches) == 4; }, 3000));
    RunFor(200);
    EXPECT_EQ(op.Background(QStringLiteral("Ch3EnPL")), colour::kGray) << "channel 3 is shown on again";
    op.Click(QStringLiteral("Ch5EnPL"));
    ASSERT_TRUE(r.Settle());
    EXPECT_EQ(r.Sim().Holding(kChannelSwitches), 4 | 16) << "channel 3 was switched on again";
}

// The program editor's channel chosen while the parameter block is being read, at two moments: between
// the start-pattern and start-step reads, and after both. Either way the start lists come back with
// the chosen channel's own start pattern and step.
TEST(EntryDuringRead, TheEditorShowsTheStartOfTheChannelChosenWhileTheBlockIsRead) {
    for (const uint16_t at : {kStartSteps, kAlarmHighLimits}) {
        SCOPED_TRACE(at == kStartSteps ? "chosen while the start steps are read"
                                       : "chosen after the start blocks were read");
        TcpSimRig r(8, kTurnaroundMs);
        ASSERT_TRUE(r.Start());
        r.Sim().SetHolding(kStartPatterns, 3);      // channel 1 starts at pattern 3
        r.Sim().SetHolding(kStartPatterns + 1, 5);  // channel 2 at pattern 5, step 2
        r.Sim().SetHolding(kStartSteps + 1, 2);
        r.f.MainWindow().Click(QStringLiteral("ProgramBt"));
        FormHost& editor = r.f.app->ProgDialog();
        r.Reread();
        ASSERT_TRUE(r.Settle());
        ASSERT_EQ(editor.Fields().SelectedIndex(QStringLiteral("ProgStart")), 3);
        AtRead act(r.f, at, [&] { Operator(editor).Choose(QStringLiteral("ChooseChannel"), 1); });
        r.Reread();
        ASSERT_TRUE(WaitFor([&] { return act.Done(); }, 5000));
        ASSERT_TRUE(WaitFor([&] { return editor.Fields().IsVisible(QStringLiteral("ProgStart")); }, 8000))
            << "the start lists stay hidden";
        EXPECT_EQ(r.f.State().patterns.iProgChannel, 1);
        EXPECT_EQ(editor.Fields().SelectedIndex(QStringLiteral("ProgStart")), 5);
        EXPECT_EQ(editor.Fields().SelectedIndex(QStringLiteral("ProgStartStep")), 2);
    }
}

// With no connection an entry, a drop-down choice or a panel click writes nothing: the operator is told
// so at once, the control shows the controller's value again, and the next connection writes nothing.
TEST(EntryDuringRead, WithoutAConnectionNothingIsTakenAndTheOperatorIsTold) {
    TcpSimRig r;
    ASSERT_TRUE(r.Start());
    const StatusLine& status = r.f.app->Main().Status();
    Operator op = r.f.MainWindow();
    const int inputBefore = r.f.Main().SelectedIndex(QStringLiteral("Input1"));
    ASSERT_GE(inputBefore, 0);
    r.f.app->Link().StartBtClick();  // disconnect
    ASSERT_FALSE(r.f.State().link.bConnected);

    struct Case {
        uint16_t written;  // the register it would have written
        std::function<void()> act;
        std::function<bool()> shownAsBefore;
    };
    const Case cases[] = {
        {reg::kPBWrite,
         [&] {
             r.TypeKeys(QStringLiteral("PB1"), QStringLiteral("77"));
             r.PressEnter(QStringLiteral("PB1"));
         },
         [&] { return r.f.Main().Text(QStringLiteral("PB1")) == QStringLiteral("30.0"); }},
        {reg::kInputTypeWrite, [&] { op.Choose(QStringLiteral("Input1"), inputBefore == 0 ? 1 : 0); },
         [&] { return r.f.Main().SelectedIndex(QStringLiteral("Input1")) == inputBefore; }},
        {reg::kChannelOffWrite, [&] { op.Click(QStringLiteral("Ch2EnPL")); },
         [&] { return op.Background(QStringLiteral("Ch2EnPL")) != colour::kGray; }},
    };
    for (const Case& c : cases) {
        const QString setting = ParameterEntry::SettingOf(c.written);
        SCOPED_TRACE(setting.toStdString());
        c.act();
        QCoreApplication::processEvents();
        EXPECT_TRUE(status.Message().contains(setting + QStringLiteral(" 没有写入"))) << status.Message();
        EXPECT_TRUE(c.shownAsBefore());
        EXPECT_FALSE(r.f.State().writes.Pending());
    }
    ASSERT_TRUE(r.f.Connect());
    ASSERT_TRUE(r.f.WaitParamsRead());
    EXPECT_EQ(r.Sim().Holding(kPB1), 300);
    EXPECT_EQ(r.Sim().Holding(kChannelSwitches), 0);
}

}  // namespace
}  // namespace krv::test
