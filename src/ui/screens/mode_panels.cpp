/*
 * Turns a mode group, channel and choice into the composed name of a panel and its lit colour,
 * both read from one table indexed by group and choice.
 */
#include "ui/screens/mode_panels.h"

namespace krv {

namespace {

struct PanelChoice {
    const char* prefix;
    Colour lit;
};

// [g][v], index 0 unused in both.
constexpr PanelChoice kPanels[5][5] = {
    {},
    {{}, {"STOP", colour::kGreen}, {"RUN", colour::kMaroon}, {"END", colour::kTeal}, {"HOLD", colour::kNavy}},
    {{}, {"PID", colour::kBlue}, {"ONF", colour::kPurple}, {"MAN", colour::kGreen}, {"PRG", colour::kOlive}},
    {{}, {"HEAT", colour::kRed}, {"COOL", colour::kNavy}, {"LIN", colour::kMaroon}, {}},
    {{}, {"HEAT2", colour::kRed}, {"COOL2", colour::kNavy}, {"ALM", colour::kOrange}, {}},
};

// Guards the indexing of kPanels. The count check also keeps out choice 4 of groups 3 and 4, whose
// empty table entry has a null prefix.
bool HasChoice(int g, int v) {
    return g >= 1 && g <= 4 && v >= 1 && v <= ModePanelCount(g);
}

}  // namespace

int ModePanelCount(int g) {
    return (g == kModeRunState || g == kModeControlMethod) ? 4 : 3;
}

QString ModePanelName(const ParamState& params, int g, int c, int v) {
    if (!HasChoice(g, v) || c < 1 || c > kMaxChannels) return {};
    QString name = QString::fromLatin1(kPanels[g][v].prefix) + QString::number(c);
    if (g == kModeRunState && params.bLevelRunPanels) name.prepend(QStringLiteral("Level"));
    return name;
}

Colour ModePanelLitColour(int g, int v) {
    return HasChoice(g, v) ? kPanels[g][v].lit : colour::kWhite;
}

}  // namespace krv
