// Areas and rectangles: the factory's classes, attributes, and the fades and fills they draw over
// a known background (pixels read back), with hostile values.
#include <gtest/gtest.h>
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "controls/basic/CArea.h"
#include "controls/basic/CRectangle.h"
#include "core/system/OrvSystem.h"
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

const COLORREF kBack = RGB(0, 0, 200);
const CRect kRect(10, 10, 50, 110);  // 40 x 100
// The whole canvas, larger than the control on each side, so drawing past the control's edges
// would show.
const CRect kAll(0, 0, 64, 128);

// The limit is inclusive and holds for each channel by itself: with tolerance 3, 127 against 130
// passes and 127 against 131 fails. The byte values are promoted to int before the subtraction, so
// a negative difference does not wrap.
bool Near(COLORREF a, COLORREF b, int tolerance = 3) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Gives null when the factory's control is not a T, so a wrong class behind an element name shows
// up as a null pointer in the test.
template <class T>
std::unique_ptr<T> Make(LPCWSTR element, RecordingParent& parent) {
    std::unique_ptr<T> c(dynamic_cast<T*>(OrvSystem::CreateControlByName(element, nullptr, &parent)));
    if (c) c->SetRect(kRect);
    return c;
}

// The controls are locals of the tests and so are destroyed before the parent and canvas held
// here.
class CAreaRectangleTest : public ::testing::Test {
protected:
    // Refills the canvas each time, so a translucent control is blended with the plain background
    // and not with an earlier drawing.
    void Paint(CControlBase& c) {
        canvas.Fill(kBack);
        c.Draw(canvas.DC(), kAll);
    }
    RecordingParent parent;
    TestCanvas canvas{64, 128, kBack};
};

TEST_F(CAreaRectangleTest, FactoryMakesBothShapesAndOnlyTheAreaGoesToTheAreaList) {
    auto area = Make<CArea>(L"area", parent);
    auto rect = Make<CRectangle>(L"rect", parent);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_STREQ(area->GetClassName(), L"area");
    EXPECT_STREQ(rect->GetClassName(), L"rect");
    EXPECT_TRUE(area->IsClass(L"area"));
    EXPECT_FALSE(rect->IsClass(L"area"));
    EXPECT_EQ(area->GetFadeDirection(), 1);
    EXPECT_EQ(area->GetBeginTransparent(), 50);
    EXPECT_EQ(area->GetColor(), RGB(255, 255, 255));
    EXPECT_EQ(rect->GetBeginTransparent(), 100);
    EXPECT_EQ(rect->GetFrameWidth(), 1);
    // The fill's alpha is 254, not 255, which is why pixel checks on the default fill allow a
    // small tolerance.
    EXPECT_EQ(rect->GetFillColor().GetValue(), Gdiplus::Color::MakeARGB(254, 255, 255, 255));
    // An ARGB value of 0 has alpha 0, so the frame has a width of 1 by default but cannot be seen.
    EXPECT_EQ(rect->GetFrameColor().GetValue(), 0u);
}

TEST_F(CAreaRectangleTest, AreaDefaultsShowTheColourAtHalfStrength) {
    auto area = Make<CArea>(L"area", parent);
    Paint(*area);
    // White at alpha 127 over (0, 0, 200).
    EXPECT_TRUE(Near(canvas.Pixel(20, 20), RGB(127, 127, 227)));
    EXPECT_TRUE(Near(canvas.Pixel(45, 100), RGB(127, 127, 227)));
    EXPECT_EQ(canvas.Pixel(5, 5), kBack);
    // The right edge of a CRect is exclusive: column 49 is the control's last and column 50 is
    // already background.
    EXPECT_EQ(canvas.Pixel(50, 60), kBack);
}

// One direction word with the two pixels between which the fade is measured.
struct FadeCase {
    LPCWSTR direction;
    CPoint first, last;  // pixels at the start and the end of the fade
};

TEST_F(CAreaRectangleTest, AreaFadesFromTheFullColourToTheBackgroundAlongItsDirection) {
    // The last pixels are 109 and 49 because the edges 110 and 50 are exclusive.
    const FadeCase cases[] = {{L"vertical", CPoint(30, 10), CPoint(30, 109)},
                              {L"horizontal", CPoint(10, 60), CPoint(49, 60)}};
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.direction);
        auto area = Make<CArea>(L"area", parent);
        EXPECT_EQ(area->SetAttribute(L"color", L"FF0000", TRUE), 1);
        EXPECT_EQ(area->SetAttribute(L"transparent-type", c.direction, TRUE), 1);
        // For an area the number is transparency: 0 is the full colour and 100 lets only the
        // background through.
        EXPECT_EQ(area->SetAttribute(L"begin-transparent", L"0", TRUE), 1);
        EXPECT_EQ(area->SetAttribute(L"end-transparent", L"100", TRUE), 1);
        Paint(*area);
        EXPECT_TRUE(Near(canvas.Pixel(c.first.x, c.first.y), RGB(255, 0, 0)));
        // Needs a wider tolerance because the last pixel lies just short of the fade's end: across
        // 40 pixels one step of red is about 255 / 40, or 6.
        EXPECT_TRUE(Near(canvas.Pixel(c.last.x, c.last.y), kBack, 8));
        // For the vertical case this is (30, 59), half way down, where red should be near 128; the
        // bounds of 100 and 160 leave room for rounding.
        const CPoint mid((c.first.x + c.last.x) / 2, (c.first.y + c.last.y) / 2);
        const COLORREF m = canvas.Pixel(mid.x, mid.y);
        EXPECT_GT(GetRValue(m), 100);
        EXPECT_LT(GetRValue(m), 160);
    }
}

TEST_F(CAreaRectangleTest, RectangleDefaultsShowTheFillWithNoVisibleBorder) {
    auto rect = Make<CRectangle>(L"rect", parent);
    Paint(*rect);
    // Counts the pixels further than 2 from white, so 0 means that the whole control is filled.
    // White at alpha 254 over a red of 0 comes out as 254, hence the tolerance.
    EXPECT_EQ(canvas.CountDiffering(kRect, RGB(255, 255, 255), 2), 0);
    EXPECT_EQ(canvas.Pixel(9, 9), kBack);
}

TEST_F(CAreaRectangleTest, RectangleAtZeroPercentShowsTheBackgroundInsideItsFrameWidth) {
    auto rect = Make<CRectangle>(L"rect", parent);
    rect->SetAttribute(L"color", L"00FF00", TRUE);
    rect->SetAttribute(L"frame-width", L"3", TRUE);
    // The number works the other way round than for an area: a rectangle starts at 100 with its
    // fill showing, and 0 at both ends hides the fill.
    rect->SetAttribute(L"begin-transparent", L"0", TRUE);
    rect->SetAttribute(L"end-transparent", L"0", TRUE);
    Paint(*rect);
    // The see-through part begins 3 pixels in, at 10 + 3 = 13, and reaches the right and bottom
    // edges. The strip to the left of it and above it keeps the solid fill, as the next two pixels
    // show.
    EXPECT_EQ(canvas.CountDiffering(CRect(13, 13, 50, 110), kBack, 2), 0);
    EXPECT_TRUE(Near(canvas.Pixel(10, 10), RGB(0, 255, 0)));
    EXPECT_TRUE(Near(canvas.Pixel(49, 11), RGB(0, 255, 0)));
}

TEST_F(CAreaRectangleTest, RectangleStrokesItsFrameInTheFrameColour) {
    auto rect = Make<CRectangle>(L"rect", parent);
    rect->SetAttribute(L"crframe", L"FF0000", TRUE);
    rect->SetAttribute(L"frame-width", L"2", TRUE);
    Paint(*rect);
    // The pen of width 2 runs along (2, 2) to (38, 98) of the control.
    EXPECT_TRUE(Near(canvas.Pixel(10 + 2, 60), RGB(255, 0, 0), 40));
    EXPECT_TRUE(Near(canvas.Pixel(30, 10 + 2), RGB(255, 0, 0), 40));
    EXPECT_TRUE(Near(canvas.Pixel(30, 60), RGB(255, 255, 255)));
}

// Regression: the frame lay one pixel inside at the left and top but on the edge at the right and
// bottom. Read from each side along the middle row and column: the same gap, the same width.
TEST_F(CAreaRectangleTest, RectangleFrameLiesAlikeOnAllFourSides) {
    // Odd and even widths are both tried, since a centred pen splits them differently around its
    // line.
    for (int fw : {1, 2, 3}) {
        auto rect = Make<CRectangle>(L"rect", parent);
        rect->SetAttribute(L"crframe", L"FF0000", TRUE);
        CString width;
        width.Format(L"%d", fw);
        rect->SetAttribute(L"frame-width", width, TRUE);
        Paint(*rect);
        auto red = [&](int x, int y) { return Near(canvas.Pixel(x, y), RGB(255, 0, 0), 60); };
        // Gap to the first red pixel and the run of red pixels, walking in from a side.
        auto walk = [&](int x, int y, int dx, int dy) {
            // Both loops stop after 10 pixels, so a missing frame ends the walk with a gap of 10
            // and a run of 0. One fill pixel followed by two red ones gives (1, 2).
            int gap = 0, run = 0;
            while (gap < 10 && !red(x + dx * gap, y + dy * gap)) ++gap;
            while (run < 10 && red(x + dx * (gap + run), y + dy * (gap + run))) ++run;
            return std::make_pair(gap, run);
        };
        const int midX = kRect.CenterPoint().x, midY = kRect.CenterPoint().y;
        // The walks from the right and bottom start one pixel inside the exclusive edge, at column
        // 49 and row 109, and step backwards.
        const auto left = walk(kRect.left, midY, 1, 0), right = walk(kRect.right - 1, midY, -1, 0);
        const auto top = walk(midX, kRect.top, 0, 1), bottom = walk(midX, kRect.bottom - 1, 0, -1);
        EXPECT_EQ(left, right) << "width " << fw << ": left " << left.first << "+" << left.second << ", right "
                               << right.first << "+" << right.second;
        EXPECT_EQ(top, bottom) << "width " << fw << ": top " << top.first << "+" << top.second << ", bottom "
                               << bottom.first << "+" << bottom.second;
        // With left equal to right and top equal to bottom, this comparison ties all four sides
        // together.
        EXPECT_EQ(left, top) << "width " << fw;
        EXPECT_EQ(left.second, fw) << "width " << fw;
    }
}

TEST_F(CAreaRectangleTest, WordsOutsideTheirListFailAndKeepTheOldValue) {
    auto area = Make<CArea>(L"area", parent);
    auto rect = Make<CRectangle>(L"rect", parent);
    EXPECT_EQ(rect->SetAttribute(L"dashstyle", L"dot", TRUE), 1);
    EXPECT_EQ(rect->GetDashStyle(), 2);
    // The list covers a wrong case, a longer word, an empty value and the number that the getter
    // returns for the accepted word.
    for (LPCWSTR bad : {L"Dot", L"dotted", L"", L"2"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(rect->SetAttribute(L"dashstyle", bad, TRUE), E_FAIL);
        EXPECT_EQ(rect->GetDashStyle(), 2);
        EXPECT_EQ(area->SetAttribute(L"transparent-type", bad, TRUE), E_FAIL);
        EXPECT_EQ(rect->SetAttribute(L"transparent-type", bad, TRUE), E_FAIL);
        EXPECT_EQ(area->GetFadeDirection(), 1);
    }
    EXPECT_EQ(area->SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
    EXPECT_EQ(rect->SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
}

TEST_F(CAreaRectangleTest, HostileValuesAreKeptInRangeAndDrawSafely) {
    auto area = Make<CArea>(L"area", parent);
    area->SetAttribute(L"begin-transparent", L"500", TRUE);
    area->SetAttribute(L"end-transparent", L"-40", TRUE);
    // Values outside 0 to 100 are moved to the nearer limit and not refused: 500 becomes 100 and
    // -40 becomes 0.
    EXPECT_EQ(area->GetBeginTransparent(), 100);
    EXPECT_EQ(area->GetEndTransparent(), 0);
    Paint(*area);

    auto rect = Make<CRectangle>(L"rect", parent);
    rect->SetAttribute(L"frame-width", L"2147483647", TRUE);
    // With 0 at the beginning, white everywhere can only come from the solid strip of frame width,
    // which here covers the whole control.
    rect->SetAttribute(L"begin-transparent", L"0", TRUE);
    EXPECT_LE(rect->GetFrameWidth(), 0x4000);
    Paint(*rect);
    // A border wider than the control leaves only the fill.
    EXPECT_EQ(canvas.CountDiffering(kRect, RGB(255, 255, 255), 2), 0);
    rect->SetAttribute(L"frame-width", L"-3", TRUE);
    EXPECT_EQ(rect->GetFrameWidth(), 0);
    Paint(*rect);

    // Empty and inverted rectangles draw nothing.
    area->SetRect(CRect(30, 30, 30, 30));
    // Inverted: the right edge lies left of the left edge, and the bottom lies above the top.
    rect->SetRect(CRect(40, 40, 20, 20));
    Paint(*area);
    Paint(*rect);
    EXPECT_EQ(canvas.CountDiffering(kAll, kBack, 0), 0);
}

}  // namespace
