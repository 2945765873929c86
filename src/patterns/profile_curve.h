// The set-value profile a channel would follow from its start pattern and start step: each pattern runs
// its execution count plus one times, links lead from pattern to pattern, and each step is a straight
// line to its set value at the end of its time. A chain either ends (link 8 or 9) or closes on a
// pattern met before; a closed chain repeats until the right edge. Green is the lead-in (or the whole
// of an ending chain), blue the first pass through the closing loop, navy every later pass, olive the
// flat tail after the end.
#pragma once

#include <QImage>

#include "model/app_state.h"

namespace krv {

class ProfileCurve {
public:
    static constexpr int kImageWidth = 593;
    static constexpr int kImageHeight = 95;
    static constexpr int kMaxVisits = 560;  // bound on pattern visits of a closed loop whose times are 0

    ProfileCurve();

    // Draws the curve into the image; false, and the image as it was, when there is nothing to draw
    // (no start pattern or step chosen, or every time of the chain 0).
    bool DrawCurve(const PatternState& patterns, int startPattern, int startStep);

    const QImage& Image() const { return image_; }

private:
    QImage image_;
};

}  // namespace krv
