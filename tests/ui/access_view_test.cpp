/*
 * Checks which parts of the screen each access level opens, with RecordFields standing in for real
 * widgets. ApplyAccessView writes visibility into the fields and also sets flags in AppState: the
 * two scan flags and bLevelRunPanels. That last flag is the link to the decoder, because with it
 * set ModePanelName puts "Level" before the name of a run state panel. The view and the decoder
 * therefore share one AppState, and ApplyAccessView has to run before UpdateModePanels for the
 * panels to follow the level.
 */
#include "ui/screens/access_view.h"

#include <gtest/gtest.h>

#include "support/record_fields.h"
#include "ui/screens/mode_panels.h"
#include "ui/screens/parameter_presenter.h"

namespace krv {
namespace {

using test::RecordFields;

struct LevelCase {
    int level;
    const char* caption;
    bool parameterRegions;
    bool reducedView;
    bool commSetup;
    bool reducedRunPanels;
    bool readsAgain;
};

TEST(AccessViewTest, EachLevelShowsItsRegions) {
    // Level 9, beyond the levels 0 to 4, is expected to give exactly what level 0 gives, caption
    // included.
    const LevelCase cases[] = {
        {0, "阶层_0", true, false, true, false, true},    {1, "阶层_1", true, false, false, false, true},
        {2, "阶层_2", false, true, false, true, false},   {3, "阶层_3", false, true, false, false, false},
        {4, "阶层_4", false, false, false, false, false}, {9, "阶层_0", true, false, true, false, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.level);
        AppState state;
        // Both flags start false, so a true afterwards can only come from ApplyAccessView.
        state.poll.bScanParams = false;
        state.poll.bScanCalib = false;
        // Starts as the opposite of what the row expects, so a level that left the flag alone
        // would fail.
        state.params.bLevelRunPanels = !tc.reducedRunPanels;
        RecordFields fields;
        AccessView view{state, fields};
        view.ApplyAccessView(tc.level);
        EXPECT_EQ(fields.Text("LevelBt"), QString::fromUtf8(tc.caption));
        for (const char* region : {"OPBox", "InputBox", "CtrlBox", "ALMBox"})
            EXPECT_EQ(fields.IsVisible(region), tc.parameterRegions) << region;
        EXPECT_EQ(fields.IsVisible("LevelBox"), tc.reducedView);
        EXPECT_EQ(fields.IsVisible("CommSetupBt"), tc.commSetup);
        EXPECT_EQ(state.params.bLevelRunPanels, tc.reducedRunPanels);
        EXPECT_EQ(state.poll.bScanParams, tc.readsAgain);
        EXPECT_EQ(state.poll.bScanCalib, tc.readsAgain);
    }
}

TEST(AccessViewTest, ReducedViewShowsRunAndTuningPanelsAtLevelTwoOnly) {
    AppState state;
    state.poll.iChannelCount = 6;
    RecordFields fields;
    AccessView view{state, fields};

    view.ApplyAccessView(2);
    for (int c = 1; c <= 6; ++c) {
        EXPECT_TRUE(fields.IsVisible(QStringLiteral("LevelProgPL%1").arg(c)));
        EXPECT_TRUE(fields.IsVisible(QStringLiteral("LevelAT%1").arg(c)));
    }
    EXPECT_TRUE(fields.IsVisible("LevelRUNLb"));
    EXPECT_EQ(fields.Find("LevelAT7"), nullptr) << "channels the controller lacks stay as they are";

    view.ApplyAccessView(3);
    for (int c = 1; c <= 6; ++c) {
        EXPECT_FALSE(fields.IsVisible(QStringLiteral("LevelProgPL%1").arg(c)));
        EXPECT_FALSE(fields.IsVisible(QStringLiteral("LevelAT%1").arg(c)));
    }
    EXPECT_FALSE(fields.IsVisible("LevelRUNLb"));

    // Level 3 has just hidden LevelAT1, so a level 0 that showed the panel again would fail here.
    view.ApplyAccessView(0);
    EXPECT_FALSE(fields.IsVisible("LevelAT1")) << "levels without the reduced view leave its panels alone";
}

TEST(AccessViewTest, RunStatePanelsOfTheReducedViewAreLitAtLevelTwo) {
    AppState state;
    RecordFields fields;
    AccessView view{state, fields};
    ParamDecoder decoder{state, fields, nullptr, {}};

    view.ApplyAccessView(2);
    decoder.UpdateModePanels(1, 3, 2);
    EXPECT_EQ(fields["LevelRUN3"].background, colour::kMaroon);
    EXPECT_EQ(fields["LevelSTOP3"].background, colour::kMediumGray);
    // With the flag set only the reduced view's panel was written, so RUN3 has no record at all.
    EXPECT_EQ(fields.Find("RUN3"), nullptr);

    // Level 0 clears the flag: value 4 now lights HOLD3 and greys RUN3, while LevelRUN3 keeps the
    // colour of the earlier call.
    view.ApplyAccessView(0);
    decoder.UpdateModePanels(1, 3, 4);
    EXPECT_EQ(fields["HOLD3"].background, colour::kNavy);
    EXPECT_EQ(fields["RUN3"].background, colour::kMediumGray);
    EXPECT_EQ(fields["LevelRUN3"].background, colour::kMaroon) << "the reduced view is no longer lit";
}

TEST(ModePanelNameTest, NamesByGroupChannelAndValue) {
    ParamState params;
    EXPECT_EQ(ModePanelName(params, 1, 3, 2), "RUN3");
    EXPECT_EQ(ModePanelName(params, 2, 1, 4), "PRG1");
    EXPECT_EQ(ModePanelName(params, 4, 8, 1), "HEAT28");
    EXPECT_EQ(ModePanelName(params, 4, 2, 3), "ALM2");
    EXPECT_EQ(ModePanelName(params, 3, 1, 4), "") << "output modes have no fourth panel";
    EXPECT_EQ(ModePanelName(params, 2, 1, 5), "");
    // Of the two groups tried, the flag changes group 1 alone: value 1 becomes LevelSTOP3, but
    // group 2 still gives PID3.
    params.bLevelRunPanels = true;
    EXPECT_EQ(ModePanelName(params, 1, 3, 1), "LevelSTOP3");
    EXPECT_EQ(ModePanelName(params, 2, 3, 1), "PID3");
}

}  // namespace
}  // namespace krv
