// The pattern editor's window as data: the form and its controls at their designed places, with the
// handler names their events raise.
#pragma once

#include <QImage>
#include <functional>
#include <vector>

#include "ui/forms/control_spec.h"
#include "ui/forms/form_host.h"

namespace krv {

FormSpec ProgFormSpec();
std::vector<ControlSpec> ProgControls();

// What TProg calls with a freshly drawn curve: puts it into the built form's ProgCurve image.
std::function<void(const QImage&)> CurveShower(FormHost& host);

}  // namespace krv
