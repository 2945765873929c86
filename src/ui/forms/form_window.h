// Top-level widgets of the forms. They tell the form when they are shown and closed so that its
// FormShow and FormClose handlers run; minimising and restoring by the desktop do not count.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace krv {

// The main window: shown once, closed by the operator. The designed form lies on a canvas in a
// scroll area, so that a window smaller than the form scrolls instead of cutting controls off.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(QWidget* parent = nullptr);
    ~FormWindow() override;

    std::function<void()> onFirstShow;
    std::function<void()> onClose;

    // A line kept at the foot of the window, never over the designed form (formHeight pixels high):
    // the window grows by the line's height. It stays in view when the form scrolls.
    void SetFoot(QWidget* foot, int formHeight);

    // Where the form's controls are placed, and its size (the designed size times the scale).
    QWidget* Canvas() const { return canvas_; }
    void SetFormSize(const QSize& size);
    QScrollArea* Scroller() const { return scroll_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceFoot();

    bool shown_ = false;
    QScrollArea* scroll_;
    QWidget* canvas_;
    QWidget* foot_ = nullptr;  // a child, deleted with the window
    int formHeight_ = 0;
};

// A modeless dialog, shown and closed again by the program or the operator.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    explicit FormDialog(QWidget* parent = nullptr);
    ~FormDialog() override;

    std::function<void()> onShow;
    std::function<void()> onClose;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

}  // namespace krv
