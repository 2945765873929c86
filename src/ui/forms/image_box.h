// Shows a picture that another module paints (the profile curve), drawn from the top left, unscaled.
#pragma once

#include <QImage>
#include <QWidget>

namespace krv {

class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace krv
