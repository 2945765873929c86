// A filled shape: the round connection lamp and the rounded square it sits in.
#pragma once

#include <QColor>
#include <QWidget>

#include "ui/forms/control_spec.h"

namespace krv {

class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(LampShape shape, QWidget* parent = nullptr);

    void SetFill(const QColor& colour);
    QColor Fill() const { return fill_; }
    LampShape Shape() const { return shape_; }
    // The state the colour shows, for those who cannot tell the colour: tooltip and accessible
    // description.
    void SetStateText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LampShape shape_;
    QColor fill_ = Qt::gray;
};

}  // namespace krv
