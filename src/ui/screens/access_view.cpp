/*
 * Maps an access level to the visible regions, two scan requests and the flag for the run panels.
 * Values outside 1 to 4 count as 0. Level 4 shows neither the full regions nor the reduced box.
 */
#include "ui/screens/access_view.h"

#include <QCoreApplication>

#include "ui/screens/channel_views.h"

namespace krv {

AccessView::AccessView(AppState& state, WindowFields& mainWindow) : state_(state), fields_(mainWindow) {}

void AccessView::ApplyAccessView(int level) {
    const int shownLevel = (level >= 1 && level <= 4) ? level : 0;
    const bool fullRegions = shownLevel <= 1;
    const bool reducedView = shownLevel == 2 || shownLevel == 3;

    fields_.SetText(QStringLiteral("LevelBt"),
                    QCoreApplication::translate("MainWindow", "阶层_%1").arg(shownLevel));
    for (const char* region : {"OPBox", "InputBox", "CtrlBox", "ALMBox"})
        fields_.SetVisible(QString::fromLatin1(region), fullRegions);
    fields_.SetVisible(QStringLiteral("LevelBox"), reducedView);
    fields_.SetVisible(QStringLiteral("CommSetupBt"), shownLevel == 0);

    // Level 2 may still run, stop and tune; level 3 only sees set values.
    if (reducedView) ShowReducedRunPanels(shownLevel == 2);
    // Set at each level, unlike the panels: at 0, 1 and 4 it turns false while
    // ShowReducedRunPanels is not called.
    state_.params.bLevelRunPanels = shownLevel == 2;

    if (fullRegions) {
        state_.poll.bScanParams = true;
        state_.poll.bScanCalib = true;
    }
}

void AccessView::ShowReducedRunPanels(bool shown) {
    for (int c = 1; c <= state_.poll.iChannelCount; ++c) {
        fields_.SetVisible(ChannelField("LevelProgPL", c), shown);
        fields_.SetVisible(ChannelField("LevelAT", c), shown);
    }
    fields_.SetVisible(QStringLiteral("LevelRUNLb"), shown);
}

}  // namespace krv
