// The calibration dialog's window as data: the form and its controls at their designed places, with
// the handler names their events raise.
#pragma once

#include <vector>

#include "ui/forms/control_spec.h"
#include "ui/forms/form_host.h"

namespace krv {

FormSpec TuneFormSpec();
std::vector<ControlSpec> TuneControls();

}  // namespace krv
