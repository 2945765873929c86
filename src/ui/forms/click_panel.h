// A panel with a caption, a background and text colour and a bevel (raised, lowered or none). It is
// the container panel of the forms and, with a click handler, the mode and switch panels whose colours
// and bevel show a state. Without a background it lets its parent's colour through.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "model/window_fields.h"

namespace krv {

class ClickPanel : public QWidget {
    Q_OBJECT
public:
    explicit ClickPanel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetBackground(const QColor& colour);
    std::optional<QColor> Background() const { return background_; }
    void SetTextColour(const QColor& colour);
    QColor TextColour() const { return textColour_; }
    void SetBevel(Bevel bevel);
    Bevel BevelKind() const { return bevel_; }
    void SetAlignment(Qt::Alignment alignment);
    // A panel the operator clicks: it takes the keyboard focus and Space or Enter click it.
    void SetClickable(bool clickable);
    // What the caption stands for, added to the accessible name ("执行/停止 第三通道").
    void SetAccessibleContext(const QString& context);

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString caption_;
    std::optional<QColor> background_;
    QColor textColour_ = Qt::black;
    Bevel bevel_ = Bevel::Raised;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    bool pressed_ = false;
    QString context_;

    void UpdateAccessibleName();
};

}  // namespace krv
