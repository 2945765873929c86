#include "ui/forms/click_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace krv {

ClickPanel::ClickPanel(QWidget* parent) : QWidget(parent) {}

void ClickPanel::SetCaption(const QString& caption) {
    if (caption_ == caption) return;  // the poll sets the same look pass after pass: no repaint
    caption_ = caption;
    UpdateAccessibleName();
    update();
}

void ClickPanel::SetClickable(bool clickable) {
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

void ClickPanel::SetAccessibleContext(const QString& context) {
    context_ = context;
    UpdateAccessibleName();
}

void ClickPanel::UpdateAccessibleName() {
    setAccessibleName(context_.isEmpty() || caption_.isEmpty() ? caption_ + context_
                                                               : caption_ + QStringLiteral(", ") + context_);
}

void ClickPanel::SetBackground(const QColor& colour) {
    if (background_ == colour) return;
    background_ = colour;
    // A panel with a solid background paints every pixel: Qt need not paint what lies behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    update();
}

void ClickPanel::SetTextColour(const QColor& colour) {
    if (textColour_ == colour) return;
    textColour_ = colour;
    update();
}

void ClickPanel::SetBevel(Bevel bevel) {
    if (bevel_ == bevel) return;
    bevel_ = bevel;
    update();
}

void ClickPanel::SetAlignment(Qt::Alignment alignment) {
    if (alignment_ == alignment) return;
    alignment_ = alignment;
    update();
}

void ClickPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    if (background_) painter.fillRect(area, *background_);
    if (bevel_ != Bevel::None) {
        // One-pixel bevel: light edges towards the top left for a raised panel, dark for a lowered one.
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor topLeft = bevel_ == Bevel::Raised ? light : dark;
        const QColor bottomRight = bevel_ == Bevel::Raised ? dark : light;
        painter.setPen(topLeft);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    if (!caption_.isEmpty()) {
        painter.setPen(textColour_);
        painter.setFont(font());
        painter.drawText(area.adjusted(2, 0, -2, 0), static_cast<int>(alignment_ | Qt::AlignVCenter),
                         caption_);
    }
    if (hasFocus()) {
        // Dotted, in the caption's colour: seen on every lit and dark look of a mode panel.
        painter.setPen(QPen(textColour_, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.adjusted(1, 1, -2, -2));
    }
}

void ClickPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QWidget::mousePressEvent(event);
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void ClickPanel::keyPressEvent(QKeyEvent* event) {
    const bool click =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (focusPolicy() != Qt::NoFocus && click && !event->isAutoRepeat() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit clicked();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClickPanel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ClickPanel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void ClickPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The second press of a double click still counts as a press: its release is a click as well.
        pressed_ = true;
        emit doubleClicked();
    }
}

}  // namespace krv
