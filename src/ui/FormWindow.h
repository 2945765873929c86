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

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool shown_ = false;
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
