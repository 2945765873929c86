// Builds a form's controls from a table of ControlSpec rows.
//
// How a dialog module builds its form:
//
//   FormHost host({.name = "SECRET", .kind = FormKind::Dialog, .clientWidth = 354, .clientHeight = 357,
//                  .caption = "...", .onShow = "FormShow"},
//                 mainWindow);
//   BuildForm(host, {
//       {.name = "Secret1Lb", .kind = ControlKind::Label, .x = 3, .y = 27, .w = 50, .h = 13, .bold = true},
//       {.name = "Secret_Code1", .kind = ControlKind::Edit, .x = 60, .y = 24, .w = 81, .h = 21, .tag = 0,
//        .text = "0", .readOnly = true, .onKeyPress = "Secret_Code1KeyPress"},
//       {.name = "CloseBt", .kind = ControlKind::Button, .x = 248, .y = 302, .w = 75, .h = 25,
//        .onClick = "CloseBtClick"},
//   });
//   host.Events().Bind("CloseBtClick", [&](const ControlEvent&) { host.Fields().SetVisible("SECRET", false);
//   }); ScaleForm(host, ratio);  // once, if the form is scaled at all
//
// Rows are built in order; a row's parent (a Panel, GroupBox or ClickPanel) must come before it and
// later rows lie on top of earlier ones. Handlers are looked up by name when the event happens, so they
// may be bound before or after building. The events:
//   onClick     click panels, panels, buttons; check boxes on EVERY change of state (the program's
//               too); radio groups on the operator's choice; grid cells (ControlEvent col/row).
//   onDblClick  any control.
//   onKeyPress  edits, drop-downs, spin edits: each typed character BEFORE it is inserted, with its
//               character code in ControlEvent::key (13 = Enter); the character is then typed as usual.
//   onChange    edits on every text change (the program's too); drop-downs ONLY on the operator's choice
//               (WindowFields::SelectEntry raises nothing); spin edits on every value change.
// The form itself raises FormSpec::onShow and onClose (see form_host.h).
// Widgets: Find(name) and qobject_cast to ImageBox (SetImage), StringGrid (SetCurrent), BarGauge, etc.
#pragma once

#include <vector>

#include "ui/forms/control_spec.h"
#include "ui/forms/form_host.h"

namespace krv {

// False when a row could not be built as given (a taken name, an unknown parent); it is then told with
// qWarning and the rest of the table is still built.
bool BuildForm(FormHost& host, const std::vector<ControlSpec>& table);

}  // namespace krv
