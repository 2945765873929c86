// Top-level widgets of the forms. They tell the form when they are shown and closed so that its
// FormShow and FormClose handlers run; minimising and restoring by the desktop do not count.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

namespace krv {

// The main window: shown once, closed by the operator.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(QWidget* parent = nullptr);
    ~FormWindow() override;

    std::function<void()> onFirstShow;
    std::function<void()> onClose;

    // A line kept at the foot of the window, never over the designed form (formHeight pixels high):
    // the window grows by the line's height.
    void SetFoot(QWidget* foot, int formHeight);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceFoot();

    bool shown_ = false;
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
