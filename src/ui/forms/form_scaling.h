// Proportional scaling of a form for the monitor it opens on: positions, sizes and font sizes of every
// control times one ratio, applied once before the form is first shown.
#pragma once

class QScreen;

namespace krv {

class FormHost;

// The ratio for a monitor of w x h pixels: below an aspect ratio of 1.4 the width rules (w / 1024),
// otherwise the height (h / 768).
double ScaleRatio(int screenWidth, int screenHeight);
double ScaleRatio(const QScreen& screen);

// Sets every control to its designed place and font size times ratio (so applying it again with the
// same ratio changes nothing).
void ScaleForm(FormHost& host, double ratio);

}  // namespace krv
