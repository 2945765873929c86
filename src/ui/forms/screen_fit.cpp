/*
 * Shrinks the window first and then moves it, since the place it may take depends on its final
 * size.
 */
#include "ui/forms/screen_fit.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace krv {

void FitToScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = window.frameGeometry().size() - window.size();
    // The minimum size wins over the work area, so such a window may stay larger than its screen.
    const QSize room = (area.size() - frame).expandedTo(window.minimumSize());
    if (window.width() > room.width() || window.height() > room.height())
        window.resize(window.size().boundedTo(room));
    // A window's position is that of its frame.
    const QRect outer(window.pos(), window.size() + frame);
    // QRect::right() is left + width - 1, hence the + 1. The inner max keeps the clamp's bounds in
    // order: a frame wider than the area goes to its left edge.
    const int x = std::clamp(outer.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(outer.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (x != outer.x() || y != outer.y()) window.move(x, y);
}

}  // namespace krv
