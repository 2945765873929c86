// The profile curve, checked by the colour of pixels on the lines it should draw.
#include <gtest/gtest.h>

#include <QColor>
#include <climits>

#include "patterns/profile_curve.h"

namespace krv {
namespace {

const QRgb kGreen = qRgb(0, 128, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kNavy = qRgb(0, 0, 128);
const QRgb kOlive = qRgb(128, 128, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

struct Pixel {
    int x;
    int y;
    QRgb colour;
};

class ProfileCurveTest : public ::testing::Test {
protected:
    // A pattern of one flat step: set value 100, the given time, then the link.
    void FlatPattern(int p, int minutes, int link) {
        ps.ProgMaxStep[p] = 0;
        ps.ProgTime[p][0] = minutes;
        ps.ProgSV[p][0] = 100;
        ps.ProgLink[p] = link;
    }
    void ExpectPixels(const std::vector<Pixel>& pixels) {
        const QImage& image = curve.Image();
        for (const Pixel& px : pixels)
            EXPECT_EQ(image.pixel(px.x, px.y) & 0xFFFFFF, px.colour & 0xFFFFFF)
                << "at (" << px.x << ", " << px.y << ") got "
                << QColor(image.pixel(px.x, px.y)).name().toStdString();
    }

    PatternState ps;
    ProfileCurve curve;
};

TEST_F(ProfileCurveTest, EndingChainIsGreenWithAnOliveTail) {
    ps.ProgMaxStep[0] = 1;
    ps.ProgTime[0] = {30, 30};
    ps.ProgSV[0] = {100, 130};
    ps.ProgLink[0] = 8;
    ASSERT_TRUE(curve.DrawCurve(ps, 0, 0));
    // total 60, range 30: x = t * 9, y = (130 - v) * 3 + 2.
    ExpectPixels({{135, 92, kGreen},  // (0, 92) .. (270, 92)
                  {405, 47, kGreen},  // .. (540, 2)
                  {549, 2, kOlive},   // (540, 2) .. (558, 2)
                  {300, 0, kBlack},   // frame
                  {559, 50, kBlack},
                  {300, 50, kWhite},
                  {575, 2, kWhite}});  // beyond the tail, outside the frame
}

TEST_F(ProfileCurveTest, RangeAboveTheHeightIsDividedDown) {
    ps.ProgMaxStep[0] = 1;
    ps.ProgTime[0] = {30, 30};
    ps.ProgSV[0] = {100, 200};
    ps.ProgLink[0] = 9;  // execution end draws like program end
    ASSERT_TRUE(curve.DrawCurve(ps, 0, 0));
    // range 100 > 90: y = (200 - v) div 2 + 2.
    ExpectPixels({{135, 52, kGreen}, {405, 27, kGreen}, {549, 2, kOlive}, {135, 80, kWhite}});
}

TEST_F(ProfileCurveTest, PatternLinkedToItselfIsBlueThenNavy) {
    FlatPattern(0, 100, 0);  // total 100: x = t * 5
    ASSERT_TRUE(curve.DrawCurve(ps, 0, 0));
    ExpectPixels({{250, 2, kBlue}, {550, 2, kNavy}, {590, 2, kNavy}});
}

TEST_F(ProfileCurveTest, LoopClosingAtTheStartIsBlueFromTheStart) {
    FlatPattern(0, 100, 1);
    FlatPattern(1, 100, 0);  // total 200: x = t * 2
    ASSERT_TRUE(curve.DrawCurve(ps, 0, 0));
    ExpectPixels({{100, 2, kBlue}, {300, 2, kBlue}, {500, 2, kNavy}});
}

TEST_F(ProfileCurveTest, LeadInIsGreenLoopBlueThenNavy) {
    FlatPattern(0, 100, 1);
    FlatPattern(1, 100, 2);
    FlatPattern(2, 100, 1);  // 0 -> 1 -> 2 -> 1; total 300: x = t
    ASSERT_TRUE(curve.DrawCurve(ps, 0, 0));
    ExpectPixels({{50, 2, kGreen}, {150, 2, kBlue}, {250, 2, kBlue}, {350, 2, kNavy}, {450, 2, kNavy}});
}

TEST_F(ProfileCurveTest, StartStepAndExecutionCount) {
    // Two runs of pattern 0 (steps 0..1), started at step 1: the first run is step 1 only.
    ps.ProgMaxStep[0] = 1;
    ps.ProgExecCount[0] = 1;
    ps.ProgTime[0] = {20, 20};
    ps.ProgSV[0] = {100, 190};
    ps.ProgLink[0] = 8;
    ASSERT_TRUE(curve.DrawCurve(ps, 0, 1));
    // total 60: x = t * 9; range 90: y = (190 - v) + 2. Flat at the top to x 180, down to (360, 92),
    // up to (540, 2), then the tail.
    ExpectPixels({{90, 2, kGreen}, {270, 47, kGreen}, {450, 47, kGreen}, {549, 2, kOlive}, {90, 80, kWhite}});
}

TEST_F(ProfileCurveTest, NothingToDrawLeavesThePreviousCurve) {
    FlatPattern(0, 100, 8);
    ASSERT_TRUE(curve.DrawCurve(ps, 0, 0));
    const QImage before = curve.Image().copy();

    PatternState zero = ps;
    zero.ProgTime[0][0] = 0;
    EXPECT_FALSE(curve.DrawCurve(zero, 0, 0));
    // A start step beyond the last step with one run: nothing runs.
    EXPECT_FALSE(curve.DrawCurve(ps, 0, 3));
    // No start pattern or start step chosen.
    EXPECT_FALSE(curve.DrawCurve(ps, -1, 0));
    EXPECT_FALSE(curve.DrawCurve(ps, 0, -1));
    EXPECT_EQ(curve.Image(), before);
}

TEST_F(ProfileCurveTest, ClosedLoopOfZeroTimesEnds) {
    // Pattern 0 leads into pattern 1, which loops on itself with no time and the largest count a
    // controller word holds: the pen never reaches the right edge, the visits bound ends the drawing.
    FlatPattern(0, 100, 1);
    FlatPattern(1, 0, 1);
    ps.ProgExecCount[1] = 65535;
    ASSERT_TRUE(curve.DrawCurve(ps, 0, 0));
    ExpectPixels({{250, 2, kGreen}, {530, 2, kWhite}});  // total 100: x = t * 5 stops at 500
}

TEST_F(ProfileCurveTest, ValuesOutsideTheEditorsRangesStayInBounds) {
    struct Case {
        const char* what;
        void (*setUp)(PatternState&);
    };
    const Case cases[] = {
        {"link beyond 9 ends the chain", [](PatternState& p) { p.ProgLink[0] = 42; }},
        {"negative link ends the chain", [](PatternState& p) { p.ProgLink[0] = -3; }},
        {"last step beyond 7", [](PatternState& p) { p.ProgMaxStep[0] = 20; }},
        {"negative last step", [](PatternState& p) { p.ProgMaxStep[0] = -1; }},
        {"negative times",
         [](PatternState& p) {
             p.ProgTime[0][1] = -500;
             p.ProgMaxStep[0] = 2;
         }},
        {"negative count in a loop",
         [](PatternState& p) {
             p.ProgLink[0] = 1;
             p.ProgLink[1] = 0;
             p.ProgExecCount[1] = -1;
         }},
        {"negative count everywhere",
         [](PatternState& p) {
             p.ProgLink[0] = 0;
             p.ProgExecCount[0] = -7;
         }},
        {"extreme values",
         [](PatternState& p) {
             p.ProgExecCount[0] = INT_MAX;
             p.ProgTime[0][0] = INT_MAX;
             p.ProgSV[0][0] = INT_MIN;
             p.ProgSV[0][1] = INT_MAX;
             p.ProgMaxStep[0] = 1;
             p.ProgTime[0][1] = INT_MAX;
             p.ProgLink[0] = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatternState p;
        p.ProgTime[0][0] = 100;
        p.ProgSV[0][0] = 100;
        p.ProgLink[0] = 8;
        c.setUp(p);
        ProfileCurve fresh;
        fresh.DrawCurve(p, 0, 0);  // must end, within the tables
    }

    // A link beyond 9 draws like the end of the chain.
    PatternState p;
    FlatPattern(0, 100, 8);
    p = ps;
    p.ProgLink[0] = 42;
    ASSERT_TRUE(curve.DrawCurve(p, 0, 0));
    ExpectPixels({{250, 2, kGreen}, {530, 2, kOlive}});
}

}  // namespace
}  // namespace krv

namespace krv {
namespace {

// The frame is narrower than the image; a curve that ran past it (a loop drawn to the image's edge)
// leaves nothing behind when the next one is drawn.
TEST(ProfileCurveRedraw, TheWholeImageIsClearedBeforeACurve) {
    ProfileCurve curve;
    PatternState loop;
    loop.ProgTime[0][0] = 10;
    loop.ProgSV[0][0] = 100;
    loop.ProgLink[0] = 0;  // runs for ever
    loop.iCurveWidth = ProfileCurve::kImageWidth;
    ASSERT_TRUE(curve.DrawCurve(loop, 0, 0));
    const auto markedBeyond = [&](int fromX) {
        int marked = 0;
        for (int x = fromX; x < ProfileCurve::kImageWidth; ++x)
            for (int y = 0; y < ProfileCurve::kImageHeight; ++y)
                marked += (curve.Image().pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return marked;
    };
    ASSERT_GT(markedBeyond(570), 0) << "the first curve reaches the right edge";

    PatternState ending;
    ending.ProgTime[0][0] = 10;
    ending.ProgSV[0][0] = 100;
    ending.ProgLink[0] = 8;
    ASSERT_TRUE(curve.DrawCurve(ending, 0, 0));
    // Exactly what the same curve gives on a fresh image.
    ProfileCurve fresh;
    ASSERT_TRUE(fresh.DrawCurve(ending, 0, 0));
    EXPECT_EQ(curve.Image(), fresh.Image());
    EXPECT_EQ(markedBeyond(570), 0);
}

}  // namespace
}  // namespace krv
