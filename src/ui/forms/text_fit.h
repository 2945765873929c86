// Keeps every text of a form whole within its control. The designed boxes are sized for the design
// font; the desktop's fonts and the larger monitors' sizes can make a caption, a field's text or a
// list entry wider than its box. Such a control's font is made smaller, in small steps and never below
// kSmallestShare of its size, until its widest text fits. A label designed to take its text's width
// grows with each new text instead.
#pragma once

#include <QString>

class QWidget;

namespace krv {

class FormHost;

inline constexpr double kSmallestShare = 0.6;

// Fits every control of the form (run after building and after scaling).
void FitTexts(FormHost& host);
// Fits one control to its texts now; false when even the smallest font leaves a text cut off.
bool FitControl(QWidget* widget);
// The widest of the control's texts beyond the room it gives them, in pixels (0 when all fit).
int TextOverflow(const QWidget* widget);

}  // namespace krv
