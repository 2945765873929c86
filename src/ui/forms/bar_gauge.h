// A horizontal bar gauge: a position 0..max drawn as a filled bar with the percentage written across
// it (italic), the text inverted where the bar covers it.
#pragma once

#include <QColor>
#include <QWidget>

namespace krv {

class BarGauge : public QWidget {
    Q_OBJECT
public:
    explicit BarGauge(QWidget* parent = nullptr);

    void SetMaximum(int maximum);
    int Maximum() const { return maximum_; }
    // Clamped to 0..max.
    void SetPosition(int position);
    int Position() const { return position_; }
    int Percent() const;
    QString PercentText() const;

    void SetBarColour(const QColor& colour);
    QColor BarColour() const { return bar_; }
    void SetBackColour(const QColor& colour);
    QColor BackColour() const { return back_; }
    void SetTextColour(const QColor& colour);
    void SetBorder(bool border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximum_ = 100;
    int position_ = 0;
    QColor bar_ = Qt::darkBlue;
    QColor back_ = Qt::white;
    QColor text_ = Qt::black;
    bool border_ = true;
};

}  // namespace krv
