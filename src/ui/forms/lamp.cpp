/*
 * Paints one outlined shape in the current fill colour, and repaints only when that colour really
 * changes.
 */
#include "ui/forms/lamp.h"

#include <QPainter>
#include <algorithm>

namespace krv {

Lamp::Lamp(LampShape shape, QWidget* parent) : QWidget(parent), shape_(shape) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void Lamp::SetFill(const QColor& colour) {
    if (fill_ == colour) return;
    fill_ = colour;
    update();
}

void Lamp::SetStateText(const QString& text) {
    if (toolTip() == text) return;  // set on every tick of the blink
    setToolTip(text);
    setAccessibleDescription(text);
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(fill_);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the outline inside the
    // widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (shape_ == LampShape::Circle) {
        painter.drawEllipse(area);
    } else {
        // A 21 x 13 widget leaves an area of 20 x 12 and gets corners of radius 3.
        const double radius = std::min(area.width(), area.height()) / 4.0;
        painter.drawRoundedRect(area, radius, radius);
    }
}

}  // namespace krv
