// The mode panels of the main window: four groups of mutually exclusive choices per channel (run state,
// control method, output 1 mode, output 2 mode). Panels are found by composed name; the run-state group
// points at the reduced view's copies while access level 2 is in force.
#pragma once

#include <QString>

#include "model/app_state.h"
#include "model/colours.h"

namespace krv {

constexpr int kModeRunState = 1;
constexpr int kModeControlMethod = 2;
constexpr int kModeOutput1 = 3;
constexpr int kModeOutput2 = 4;

// Number of panels in group g: four for run state and control method, three for the output modes.
int ModePanelCount(int g);

// Name of panel v of group g for channel c ("RUN3", "LevelSTOP2", "HEAT27"); empty when the group has
// no choice v (an output mode clicked again while lit, a word the controller should not report).
QString ModePanelName(const ParamState& params, int g, int c, int v);

// Background of panel v of group g when it is the lit choice; white when there is no such panel.
Colour ModePanelLitColour(int g, int v);

}  // namespace krv
