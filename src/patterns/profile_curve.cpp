#include "patterns/profile_curve.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdint>

#include "model/colours.h"
#include "model/pattern_walk.h"

namespace krv {

namespace {

using namespace pattern_walk;

QColor Rgb(Colour c) {
    return QColor::fromRgb(static_cast<QRgb>(c));
}

int64_t CeilDiv(int64_t a, int64_t b) {
    return (a + b - 1) / b;
}

// One axis: values 0..extent spread over size pixels, stretched by a whole factor when they fit, else
// squeezed by a whole divisor.
struct Scale {
    int64_t extent;
    int64_t size;
    int64_t operator()(int64_t v) const {
        return extent <= size ? v * (size / extent) : v / CeilDiv(extent, size);
    }
};

struct Extent {
    int64_t total = 0;
    int64_t hi = 0;
    int64_t lo = 0;
    int stop = kEnd;
};

// Pass 1: how long the chain runs once through and how far its set values reach; stop is 8 when the
// chain ends, else the pattern at which it closes.
Extent MeasureChain(const PatternState& ps, int p0, int s0) {
    Extent e;
    e.hi = e.lo = ps.ProgSV[p0][s0];
    std::array<bool, 8> visited{};
    int p = p0;
    bool first = true;
    auto runSteps = [&](int p, int from) {
        int64_t sum = 0;
        for (int s = from; s <= LastStep(ps, p); ++s) {
            sum += StepTime(ps, p, s);
            e.hi = std::max<int64_t>(e.hi, ps.ProgSV[p][s]);
            e.lo = std::min<int64_t>(e.lo, ps.ProgSV[p][s]);
        }
        return sum;
    };
    while (p != kEnd && !visited[p]) {
        visited[p] = true;
        const int64_t runs = Runs(ps, p);
        if (runs > 0) {
            // Every run after the first covers the whole pattern, so it need not be walked again.
            e.total += runSteps(p, first ? s0 : 0);
            if (runs > 1) e.total += (runs - 1) * runSteps(p, 0);
        }
        first = false;
        p = NextPattern(ps, p);
    }
    e.stop = p;
    return e;
}

}  // namespace

ProfileCurve::ProfileCurve() : image_(kImageWidth, kImageHeight, QImage::Format_RGB32) {
    image_.fill(Qt::white);
}

bool ProfileCurve::DrawCurve(const PatternState& ps, int p0, int s0) {
    if (p0 < 0 || p0 > 7 || s0 < 0 || s0 > 7) return false;
    const int width = ps.iCurveWidth;
    const int h = ps.iCurveHeight - 5;
    if (width <= 0 || h <= 0) return false;

    const Extent e = MeasureChain(ps, p0, s0);
    if (e.total == 0) return false;
    const int64_t range = e.hi == e.lo ? 1 : e.hi - e.lo;
    const Scale xScale{e.total, width};
    const Scale yScale{range, h};
    auto yOf = [&](int64_t v) { return static_cast<int>(yScale(e.hi - v) + 2); };
    auto xOf = [&](int64_t t) { return static_cast<int>(std::min<int64_t>(xScale(t), 1 << 20)); };

    // The frame is narrower than the image: the whole image is cleared, or the right edge keeps
    // pieces of the last curve.
    image_.fill(Qt::white);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Rgb(colour::kBlack), 1));
    painter.setBrush(Rgb(colour::kWhite));
    painter.drawRect(0, 0, width - 1, ps.iCurveHeight - 1);

    QPen pen(Rgb(p0 == e.stop ? colour::kBlue : colour::kGreen), 2);
    painter.setPen(pen);
    QPoint pen0(0, yOf(ps.ProgSV[p0][s0]));
    auto lineTo = [&](QPoint to) {
        painter.drawLine(pen0, to);
        pen0 = to;
    };

    // Pass 2. Once the pen is past the image nothing more shows but the height at which the chain ends,
    // so the remaining runs of a pattern are skipped, keeping the height of its last drawn step.
    const int beyond = kImageWidth + 4;
    std::array<bool, 8> visited{};
    int p = p0;
    bool first = true;
    int64_t t = 0;
    int x = 0;
    int visits = 0;
    do {
        ++visits;
        visited[p] = true;
        const int64_t runs = Runs(ps, p);
        for (int64_t run = 0; run < runs; ++run) {
            const int from = first ? s0 : 0;
            first = false;
            bool drew = false;
            for (int s = from; s <= LastStep(ps, p); ++s) {
                const int64_t dt = StepTime(ps, p, s);
                if (dt == 0) continue;
                t += dt;
                x = xOf(t);
                lineTo(QPoint(x, yOf(ps.ProgSV[p][s])));
                drew = true;
            }
            // Later runs start at step 0 and are all alike: one that draws nothing means none will, and
            // past the image only the last step's height is left to matter.
            if (run + 1 < runs && (x >= beyond || (!drew && from == 0))) {
                if (x >= beyond) {
                    for (int s = LastStep(ps, p); s >= 0; --s)
                        if (StepTime(ps, p, s) != 0) {
                            pen0 = QPoint(x, yOf(ps.ProgSV[p][s]));
                            break;
                        }
                }
                break;
            }
        }
        first = false;  // the start step applies to the start pattern only, even when it runs no times
        p = NextPattern(ps, p);
        if (p < kEnd) {
            if (visited[p])
                pen.setColor(Rgb(colour::kNavy));
            else if (p == e.stop)
                pen.setColor(Rgb(colour::kBlue));
            painter.setPen(pen);
        }
    } while (x < width && p != kEnd && visits < kMaxVisits);

    if (p == kEnd) {
        pen.setColor(Rgb(colour::kOlive));
        painter.setPen(pen);
        lineTo(QPoint(width - 2, pen0.y()));
    }
    return true;
}

}  // namespace krv
