/*
 * Keeps the last image set and repaints on each change; while the image is null nothing is drawn.
 */
#include "ui/forms/image_box.h"

#include <QPainter>

namespace krv {

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

void ImageBox::SetImage(const QImage& image) {
    image_ = image;
    update();
}

void ImageBox::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace krv
