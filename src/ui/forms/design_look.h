// The look the windows were designed with: Tahoma 8 pt at 96 dpi, the named colours, "#" as the
// masking character. Tahoma is rarely present here, so the design font is the desktop's sans serif
// with a CJK fallback that draws every Chinese text.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "model/colours.h"

class QApplication;

namespace krv {

constexpr double kDesignPointSize = 8.0;

QFont DesignFont(double pointSize = kDesignPointSize, bool bold = false, bool italic = false);

// Application font and style (Fusion, so that the named colours are drawn as given on every desktop,
// with the details of DesignStyle).
void ApplyDesignLook(QApplication& app);

// A named colour; the desktop's button face and menu colours come from the palette.
QColor ToQColor(Colour colour, const QPalette& palette);
QColor ToQColor(Colour colour);  // against the application palette

}  // namespace krv
