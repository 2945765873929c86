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
    int Percent() const { return PercentAt(position_); }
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
    // What the bar shows of a position: the filled pixels and the percentage written across it. A
    // controller's output moves in 0.1 % steps, most of which change neither.
    struct Shown {
        int filled;
        int percent;
        bool operator==(const Shown&) const = default;
    };
    int PercentAt(int position) const;
    QRect BarArea() const;
    int FilledAt(int position, const QRect& area) const;
    Shown ShownAt(int position) const;

    int maximum_ = 100;
    int position_ = 0;
    QColor bar_ = Qt::darkBlue;
    QColor back_ = Qt::white;
    QColor text_ = Qt::black;
    bool border_ = true;
};

}  // namespace krv
