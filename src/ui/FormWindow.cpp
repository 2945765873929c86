#include "ui/FormWindow.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>

namespace krv {

FormWindow::FormWindow(QWidget* parent) : QWidget(parent) {}

FormWindow::~FormWindow() {
    // Nothing may be called back while the window is being taken apart.
    onFirstShow = nullptr;
    onClose = nullptr;
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    if (onFirstShow) onFirstShow();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (onClose) onClose();
    QWidget::closeEvent(event);
}

void FormWindow::SetFoot(QWidget* foot, int formHeight) {
    foot_ = foot;
    formHeight_ = formHeight;
    const int footHeight = foot_->sizeHint().height();
    resize(width(), formHeight_ + footHeight);
    PlaceFoot();
    foot_->show();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceFoot();
}

// At the bottom of a window taller than form and line; right below the form in a smaller one.
void FormWindow::PlaceFoot() {
    if (!foot_) return;
    const int footHeight = foot_->sizeHint().height();
    foot_->setGeometry(0, std::max(formHeight_, height() - footHeight), width(), footHeight);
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
    if (!event->spontaneous() && onClose) onClose();
}

}  // namespace krv
