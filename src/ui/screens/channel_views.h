// Per-channel field names and the views that the live and parameter presenters apply: which control
// sub-panels a control method shows, whether the output-2 bar belongs on screen, and the group-B /
// second-alarm switch.
#pragma once

#include <QString>

#include "model/app_state.h"
#include "model/window_fields.h"

namespace krv {

// "PV" + 3 -> "PV3"; "Ch" + 3 + "EnPL" -> "Ch3EnPL".
QString ChannelField(const char* prefix, int c, const char* suffix = "");

// Shows channel c's control sub-panels for control-method panel value v (1 PID, 2 on/off, 3 manual,
// 4 program) and records the method in ProgramMode and ViewMethod. Any other v has no view: nothing
// changes and false is returned.
bool ApplyControlMethodView(WindowFields& fields, ParamState& params, int c, int v);

// Output-2 bar of channel c for output-2 panel value v: hidden while output 2 is an alarm output (3),
// shown for heating, cooling and no mode (1, 2, 4); other values leave it as it is and give false.
bool ApplyOutput2BarView(WindowFields& fields, int c, int v);

// Channels 5..8 sub-panels (eight- and six-channel layouts) or the second-alarm row of channels 1..4
// (four- and three-channel layouts).
void ApplyGroupBView(WindowFields& fields, bool shown);

}  // namespace krv
