// The main window TMainProg (instance MainProg): built from its tables, every text assigned and the
// whole form scaled for the monitor once, at creation. It holds no timers, ports or shared state: the
// modules that act on it bind their handlers by name to Events() and write through Fields().
#pragma once

#include <optional>

#include "ui/forms/form_host.h"

namespace krv {

class StatusLine;
class StatusNotes;

class TMainProg {
public:
    static constexpr const char* kFormName = "MainProg";
    static constexpr int kClientWidth = 1000;  // designed at 96 dpi
    static constexpr int kClientHeight = 738;

    // scaleRatio: none applies the monitor rule to the primary screen; tests give 1 for the design.
    explicit TMainProg(std::optional<double> scaleRatio = std::nullopt);

    FormHost& Host() { return host_; }
    WindowFields& Fields() { return host_.Fields(); }
    FormEvents& Events() { return host_.Events(); }
    QWidget* Window() const { return host_.Root(); }
    double ScaleApplied() const { return scale_; }
    // The status line below the designed form.
    StatusLine& Status() const { return *status_; }
    StatusNotes& Notes() const;

    // Opens the window maximized.
    void Show();

private:
    FormHost host_;
    double scale_ = 1.0;
    StatusLine* status_ = nullptr;  // a child of the window
};

}  // namespace krv
