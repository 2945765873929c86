#include "ui/forms/bar_gauge.h"

#include <QPainter>
#include <algorithm>

namespace krv {

BarGauge::BarGauge(QWidget* parent) : QWidget(parent) {
    // The bar paints its whole area (border, background, bar): nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BarGauge::SetMaximum(int maximum) {
    maximum_ = std::max(1, maximum);
    position_ = std::clamp(position_, 0, maximum_);
    update();
}

void BarGauge::SetPosition(int position) {
    const int clamped = std::clamp(position, 0, maximum_);
    if (clamped == position_) return;
    const Shown before = ShownAt(position_);
    position_ = clamped;
    // Repainted only when the bar or its text moves: a step within the same pixel and percent looks the same.
    if (ShownAt(position_) != before) update();
}

int BarGauge::PercentAt(int position) const {
    return static_cast<int>(static_cast<long long>(position) * 100 / maximum_);
}

QRect BarGauge::BarArea() const {
    return border_ ? rect().adjusted(1, 1, -1, -1) : rect();
}

int BarGauge::FilledAt(int position, const QRect& area) const {
    return static_cast<int>(static_cast<long long>(std::max(0, area.width())) * position / maximum_);
}

BarGauge::Shown BarGauge::ShownAt(int position) const {
    return {FilledAt(position, BarArea()), PercentAt(position)};
}

QString BarGauge::PercentText() const {
    return QString::number(Percent()) + QLatin1Char('%');
}

void BarGauge::SetBarColour(const QColor& colour) {
    bar_ = colour;
    update();
}

void BarGauge::SetBackColour(const QColor& colour) {
    back_ = colour;
    setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    update();
}

void BarGauge::SetTextColour(const QColor& colour) {
    text_ = colour;
    update();
}

void BarGauge::SetBorder(bool border) {
    border_ = border;
    update();
}

void BarGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (border_) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect area = BarArea();
    painter.fillRect(area, back_);
    const QRect barArea(area.left(), area.top(), FilledAt(position_, area), area.height());
    painter.fillRect(barArea, bar_);

    QFont italic = font();
    italic.setItalic(true);
    painter.setFont(italic);
    const QString text = PercentText();
    painter.setClipRect(area);
    painter.setPen(text_);
    painter.drawText(area, Qt::AlignCenter, text);
    // Where the bar lies under the text, the text takes the background colour so it stays readable.
    painter.setClipRect(barArea);
    painter.setPen(back_);
    painter.drawText(area, Qt::AlignCenter, text);
}

}  // namespace krv
