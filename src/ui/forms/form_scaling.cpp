/*
 * Derives one ratio from the monitor's size and applies it to every registered control, always
 * starting from the designed values and not from the current ones. Geometry and fonts are set
 * first, then FitTexts shrinks the texts that do not fit.
 */
#include "ui/forms/form_scaling.h"

#include <QScreen>
#include <cmath>

#include "ui/forms/form_host.h"
#include "ui/forms/form_window.h"
#include "ui/forms/string_grid.h"
#include "ui/forms/text_fit.h"

namespace krv {

// 1280x1024 gives 12800 < 14336, so the width rules: 1280 / 1024 = 1.25. 1920x1080 gives 19200
// against 15120, so the height rules: 1080 / 768 = 1.40625. Whole numbers keep the comparison
// exact at 1.4.
double ScaleRatio(int screenWidth, int screenHeight) {
    if (static_cast<long long>(screenWidth) * 10 < static_cast<long long>(screenHeight) * 14)
        return screenWidth / 1024.0;
    return screenHeight / 768.0;
}

double ScaleRatio(const QScreen& screen) {
    const QSize size = screen.size();
    return ScaleRatio(size.width(), size.height());
}

namespace {

int Scaled(int value, double ratio) {
    return static_cast<int>(std::lround(value * ratio));
}

// Edges are scaled, not sizes, so that panels designed to touch still touch.
QRect ScaledRect(const QRect& designed, double ratio) {
    // At ratio 1.25 a panel at x 10, 26 wide, runs from 13 to 45, where a neighbour designed at 36
    // starts. Scaling the width by itself would give 33 and end at 46.
    const int left = Scaled(designed.x(), ratio);
    const int top = Scaled(designed.y(), ratio);
    const int right = Scaled(designed.x() + designed.width(), ratio);
    const int bottom = Scaled(designed.y() + designed.height(), ratio);
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

}  // namespace

void ScaleForm(FormHost& host, double ratio) {
    // Written as a negation so that NaN is refused along with zero and negative ratios.
    if (!(ratio > 0)) return;
    for (const QString& name : host.Names()) {
        const FormControl* control = host.Control(name);
        if (!control) continue;
        QWidget* widget = control->widget;
        QFont font = widget->font();
        font.setPointSizeF(control->fontSize * ratio);
        widget->setFont(font);
        if (control->kind == ControlKind::Form) {
            const QRect size = ScaledRect(control->designed, ratio);
            widget->resize(size.width(), size.height());
            // The form keeps its position; only its size changes, and a main window's canvas needs
            // the same size.
            if (auto* window = qobject_cast<FormWindow*>(widget)) window->SetFormSize(size.size());
            continue;
        }
        widget->setGeometry(ScaledRect(control->designed, ratio));
        if (auto* grid = qobject_cast<StringGrid*>(widget)) grid->ApplyScale(ratio);
    }
    // Has to come last: it measures the room in the new geometry and takes the fonts just set as
    // the full sizes.
    FitTexts(host);
}

}  // namespace krv
