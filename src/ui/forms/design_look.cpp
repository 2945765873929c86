#include "ui/forms/design_look.h"

#include <QApplication>
#include <QStringList>
#include <QStyleFactory>

#include "ui/forms/design_style.h"

namespace krv {

QFont DesignFont(double pointSize, bool bold, bool italic) {
    QFont font;
    // Fontconfig would find a CJK face on its own, but naming it keeps the choice the same on every
    // machine that has the font (Debian: fonts-wqy-microhei).
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize > 0 ? pointSize : kDesignPointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void ApplyDesignLook(QApplication& app) {
    app.setStyle(new DesignStyle(QStringLiteral("Fusion")));
    app.setFont(DesignFont());
}

QColor ToQColor(Colour colour, const QPalette& palette) {
    if (colour == colour::kButtonFace) return palette.color(QPalette::Button);
    if (colour == colour::kMenu) return palette.color(QPalette::Window);
    return QColor::fromRgb(static_cast<QRgb>(colour & 0xFFFFFFu));
}

QColor ToQColor(Colour colour) {
    return ToQColor(colour, QApplication::palette());
}

}  // namespace krv
