// The pattern editor's window as data: the form and its controls at their designed places, with the
// handler names their events raise.
#pragma once

#include <vector>

#include "ui/ControlSpec.h"
#include "ui/FormHost.h"

namespace krv {

FormSpec ProgFormSpec();
std::vector<ControlSpec> ProgControls();

}  // namespace krv
