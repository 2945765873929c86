/*
 * Turns Qt's show, close and hide events into the callbacks a form host sets, leaving out the
 * spontaneous ones that come from the window system. FormWindow also divides its area between a
 * scroll area holding the canvas and an optional foot line, again at each resize. FormDialog
 * reports every showing and hiding by the program, where FormWindow reports its first show only.
 */
#include "ui/forms/form_window.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <algorithm>

namespace krv {

FormWindow::FormWindow(QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)), canvas_(new QWidget) {
    scroll_->setObjectName(QStringLiteral("FormScroller"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);  // not a stop of its own on the Tab way
    // The canvas keeps the size SetFormSize gives it, and scroll bars appear when the viewport is
    // smaller.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setBackgroundRole(QPalette::Window);
    canvas_->setObjectName(QStringLiteral("FormCanvas"));
    scroll_->setWidget(canvas_);
    scroll_->setGeometry(rect());
}

void FormWindow::SetFormSize(const QSize& size) {
    canvas_->resize(size);
    if (formHeight_ > 0) formHeight_ = size.height();
}

FormWindow::~FormWindow() {
    // Nothing may be called back while the window is being taken apart.
    onFirstShow = nullptr;
    onClose = nullptr;
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || shown_) return;
    // Set before the callback, so that a show caused by the handler does not run it again.
    shown_ = true;
    if (onFirstShow) onFirstShow();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Runs while the window is still visible, before the base class handles the event.
    if (onClose) onClose();
    QWidget::closeEvent(event);
}

// The foot must already be a child of this window: it is placed in window coordinates and not
// reparented here.
void FormWindow::SetFoot(QWidget* foot, int formHeight) {
    foot_ = foot;
    formHeight_ = formHeight;
    const int footHeight = foot_->sizeHint().height();
    resize(width(), formHeight_ + footHeight);
    // A resize to the same size sends no event, and a hidden window gets its event only when
    // shown, so the foot is placed directly.
    PlaceFoot();
    foot_->show();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int footHeight = foot_ ? foot_->sizeHint().height() : 0;
    // With a height of 500 and a foot of 20 the form gets 480 pixels and scrolls within them.
    scroll_->setGeometry(0, 0, width(), std::max(0, height() - footHeight));
    PlaceFoot();
}

// Always at the bottom: in a window smaller than form and line the form scrolls above it.
void FormWindow::PlaceFoot() {
    if (!foot_) return;
    const int footHeight = foot_->sizeHint().height();
    foot_->setGeometry(0, std::max(0, height() - footHeight), width(), footHeight);
    foot_->raise();
}

FormDialog::FormDialog(QWidget* parent) : QDialog(parent) {}

FormDialog::~FormDialog() {
    onShow = nullptr;
    onClose = nullptr;
}

void FormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && onShow) onShow();
}

void FormDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hiding is the common end of close, accept, reject and hide, so each of them is reported
    // here.
    if (!event->spontaneous() && onClose) onClose();
}

}  // namespace krv
