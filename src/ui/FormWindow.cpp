#include "ui/FormWindow.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>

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
