// Scroll bars: class answers, the thumb geometry and model operations against the worked figures,
// arrow clicks, and hostile ranges and strips, which stay drawn, logged and safe.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "controls/basic/CImageButton.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/system/OrvSystem.h"
#include <memory>

namespace {

using namespace ButtonTestSkin;

// Both kinds come back as the common base, which lets tests treat them alike. The result is null
// if the factory makes something else.
std::unique_ptr<COrvScroll> Make(LPCWSTR element, COrvObject* parent) {
    return std::unique_ptr<COrvScroll>(
        dynamic_cast<COrvScroll*>(OrvSystem::CreateControlByName(element, nullptr, parent)));
}

TEST(COrvScrollTest, FactoryMakesBothKindsAndTheirArrows) {
    RecordingParent parent;
    auto v = Make(L"scrollv", &parent);
    auto h = Make(L"scrollh", &parent);
    ASSERT_NE(dynamic_cast<COrvScrollVertical*>(v.get()), nullptr);
    ASSERT_NE(dynamic_cast<COrvScrollHorizontal*>(h.get()), nullptr);
    EXPECT_STREQ(v->GetBaseClassName(), L"scroll");
    // A bar answers to its own name and to the shared base name, but not to its sibling's.
    EXPECT_TRUE(v->IsClass(L"scrollv") && v->IsClass(L"scroll") && !v->IsClass(L"scrollh"));
    EXPECT_TRUE(h->IsClass(L"scrollh") && h->IsClass(L"scroll"));
    // The base name is an answer to IsClass, not an element, so the factory makes nothing from it.
    EXPECT_EQ(OrvSystem::CreateControlByName(L"scroll", nullptr, &parent), nullptr);
    // These ids matter beyond lookup: they are the first argument of OnMessage, by which a bar
    // tells its back arrow from its forward one.
    EXPECT_EQ(v->GetBackArrow()->GetID(), 1u);
    EXPECT_EQ(v->GetForwardArrow()->GetID(), 2u);
    EXPECT_EQ(h->GetBackArrow()->GetID(), 3u);
    EXPECT_EQ(h->GetForwardArrow()->GetID(), 4u);
    EXPECT_FALSE(v->GetBackArrow()->GetTabStop());
    // Built before its rectangle is known: page 40 from the default maximum.
    EXPECT_EQ(v->GetPageRange(), 40);
}

TEST(COrvScrollTest, ThumbLengthFollowsTheWorkedFigures) {
    // The share page / maximum of the length gives 300 * 500 / 1000 = 150 in the last row. In the
    // other two it gives just 30 and 12, and the longer thumbs of 100 and 70 are used, so the
    // least length depends on the length of the bar.
    struct Case {
        int length, maximum, page, thumb;
    } cases[] = {{300, 1000, 100, 100}, {120, 1000, 100, 70}, {300, 1000, 500, 150}};
    RecordingParent parent;
    for (const Case& c : cases) {
        auto v = Make(L"scrollv", &parent);
        auto h = Make(L"scrollh", &parent);
        for (COrvScroll* bar : {v.get(), h.get()}) {
            bar->SetScrollInfo(c.maximum, 0, c.page, 0);
            const bool vertical = bar == v.get();
            // The same length is laid along y or x, so both kinds must reach the same figure.
            bar->SetRect(vertical ? CRect(0, 0, 10, c.length) : CRect(0, 0, c.length, 10));
            const CRect t = bar->GetThumbRect();
            EXPECT_EQ(vertical ? t.Height() : t.Width(), c.thumb) << c.length << " " << c.page;
            EXPECT_TRUE(bar->IsThumbShown());
        }
    }
}

TEST(COrvScrollTest, PositionsAreClampedWhenStoredAndRowsStepWithinTheRange) {
    RecordingParent parent;
    auto bar = Make(L"scrollv", &parent);
    bar->SetRect(CRect(0, 0, 10, 300));
    bar->SetScrollInfo(1000, 0, 100, 10);
    bar->SetScrollCurrentPos(5000);
    // The position is cut when stored, so reading it back gives 1000 and the thumb ends exactly at
    // the bar's end.
    EXPECT_EQ(bar->GetScrollCurrentPos(), 1000);
    EXPECT_EQ(bar->GetThumbRect().bottom, 300);  // the far limit
    // False means that nothing moved, as the bar is already at its far limit.
    EXPECT_FALSE(bar->ScrollRow(1));
    bar->SetScrollCurrentPos(20);
    // Three rows back from 20 would pass the start. The position stops at 0, and the result is
    // true because it did move.
    EXPECT_TRUE(bar->ScrollRow(-3));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
    bar->SetScrollCurrentPos(-7);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
    bar->SetScrollCurrentPos(900);
    bar->SetScrollMaxRange(500);  // a smaller maximum takes the position with it
    EXPECT_EQ(bar->GetScrollCurrentPos(), 500);
    EXPECT_TRUE(parent.messages.empty());  // the model operations report nothing
}

TEST(COrvScrollTest, XmlPositionBeforeItsMaximumIsKept) {
    RecordingParent parent;
    auto bar = Make(L"scrollh", &parent);
    // The position comes before its maximum, as XML attributes may. It has to be held as given
    // until OnAttributesLoaded, when the range is known and the cut can be made.
    bar->SetAttribute(L"curpos", L"700", TRUE);
    bar->SetAttribute(L"maxrange", L"1000", TRUE);
    bar->OnAttributesLoaded();
    EXPECT_EQ(bar->GetScrollCurrentPos(), 700);
    bar->SetAttribute(L"curpos", L"4000", TRUE);
    bar->OnAttributesLoaded();
    // The delayed check still applies the limit: 4000 becomes 1000.
    EXPECT_EQ(bar->GetScrollCurrentPos(), 1000);
    EXPECT_EQ(bar->SetAttribute(L"curpos", L"", TRUE), E_FAIL);
    EXPECT_EQ(bar->SetAttribute(L"maxrange", L"5", FALSE), 0);
    EXPECT_EQ(bar->SetAttribute(L"upimg", L"skin:scroll_v", TRUE), E_FAIL);  // a vertical arrow
    EXPECT_EQ(bar->SetAttribute(L"leftimg", L"skin:btn_gone", TRUE), E_FAIL);
    // Neither refused image may reserve room at the ends of the bar.
    EXPECT_EQ(bar->GetArrowLength(), 0);
    EXPECT_EQ(bar->SetAttribute(L"leftimg", L"skin:btn_strip", TRUE), 1);
    // One arrow image is enough to give the arrows their length of 20.
    EXPECT_EQ(bar->GetArrowLength(), 20);
}

TEST(COrvScrollTest, ArrowClicksMoveTheThumbByTheRowStepAndReport) {
    RecordingParent parent;
    auto bar = Make(L"scrollv", &parent);
    ASSERT_EQ(bar->SetAttribute(L"upimg", L"skin:btn_strip", TRUE), 1);
    ASSERT_EQ(bar->SetAttribute(L"downimg", L"skin:btn_strip", TRUE), 1);
    bar->SetScrollInfo(1000, 0, 100, 10);
    // With both images loaded, the layout gives 20 pixels to each arrow and leaves the thumb a
    // track from 20 to 280.
    bar->SetRect(CRect(0, 0, 12, 300));
    EXPECT_EQ(bar->GetBackArrow()->GetRect(), CRect(0, 0, 12, 20));
    EXPECT_EQ(bar->GetForwardArrow()->GetRect(), CRect(0, 280, 12, 300));
    const int top = bar->GetThumbRect().top;
    EXPECT_EQ(top, 20);
    parent.Clear();
    // Id 2 is the forward arrow of a vertical bar. The step happens on release and moves the thumb
    // by the row step of 10 pixels.
    bar->OnMessage(2, MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(bar->GetThumbRect().top, top + 10);
    bar->OnMessage(2, MSG_BUTTON_DOWN, 0, 0);  // a press alone moves nothing
    EXPECT_EQ(bar->GetThumbRect().top, top + 10);
    bar->OnMessage(1, MSG_BUTTON_UP, 0, 0);
    // The thumb is back at the arrow after the first release, so this one moves nothing and sends
    // no report. That is why two messages are expected below after three releases.
    bar->OnMessage(1, MSG_BUTTON_UP, 0, 0);  // stops at the arrow
    EXPECT_EQ(bar->GetThumbRect().top, top);
    // track 260, thumb 100: 10 pixels of travel are 1000 x 10 / 160 = 62.
    ASSERT_EQ(parent.Codes(), std::vector<UINT>({MSG_SCROLL_CHANGE, MSG_SCROLL_CHANGE}));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
}

// Every computation that divides by the maximum, or by the thumb's travel, meets a zero there.
TEST(COrvScrollTest, ZeroRangeLeavesTheThumbHiddenAndDividesByNothing) {
    // The rows cover zero and negative ranges, bars of no or negative length, and one too short
    // for comfort at 30. The maximum of 2000000000 almost fills a 32-bit int, so multiplying it by
    // just 2 pixels would already overflow one.
    struct Case {
        LPCWSTR maxrange, pagerange;
        int length;
    } cases[] = {{L"0", L"0", 300},  {L"-50", L"0", 300},   {L"100", L"-20", 300}, {L"2000000000", L"1", 300},
                 {L"1000", L"0", 0}, {L"1000", L"100", 30}, {L"1000", L"100", -40}};
    RecordingParent parent;
    TestCanvas canvas(40, 320, RGB(0, 0, 0));
    for (const Case& c : cases) {
        auto bar = Make(L"scrollv", &parent);
        bar->SetAttribute(L"image", L"skin:scroll_v", TRUE);
        bar->SetAttribute(L"maxrange", c.maxrange, TRUE);
        bar->SetAttribute(L"pagerange", c.pagerange, TRUE);
        bar->SetRect(CRect(0, 0, 10, c.length));
        // Negative attributes must be stored as 0, because later limits are taken from these
        // values.
        EXPECT_GE(bar->GetScrollMaxRange(), 0);
        EXPECT_GE(bar->GetPageRange(), 0);
        // For the length of -40 the half would be -20, so the point is held at 0.
        const CPoint inside(5, std::max(c.length / 2, 0));
        // A full drag of press, move by 500 and release runs the hit test and the conversion from
        // pixels to position. The large moves after it push past both ends.
        bar->OnControlLButtonDown(0, inside);
        bar->OnControlMouseMove(MK_LBUTTON, CPoint(5, inside.y + 500));
        bar->OnControlLButtonUp(0, inside);
        bar->MoveThumb(-100000);
        bar->MoveThumb(100000);
        bar->ScrollRow(1000);
        // Whatever the input was, the position must lie between 0 and the stored maximum.
        EXPECT_GE(bar->GetScrollCurrentPos(), 0);
        EXPECT_LE(bar->GetScrollCurrentPos(), bar->GetScrollMaxRange());
        bar->Draw(canvas.DC(), CRect(0, 0, 40, 320));
    }
    auto zero = Make(L"scrollh", &parent);
    zero->SetScrollInfo(0, 0, 0, 0);
    zero->SetRect(CRect(0, 0, 300, 10));
    EXPECT_FALSE(zero->IsThumbShown());
    // MoveThumb reports the distance really moved, which is 0 when there is no thumb to move.
    EXPECT_EQ(zero->MoveThumb(50), 0);
    // False leaves the press unhandled, since there is no range to scroll.
    EXPECT_FALSE(zero->OnControlLButtonDown(0, CPoint(150, 5)));
    // The log must quote the value as it was written, -50, and not just the 0 that replaced it.
    EXPECT_NE(LogText().Find(L"maxrange -50 taken as 0"), -1);
    EXPECT_NE(LogText().Find(L"pagerange -20 taken as 0"), -1);
}

TEST(COrvScrollTest, StripTooSmallForItsCellsDrawsOnlyTheBackground) {
    RecordingParent parent;
    auto bar = Make(L"scrollv", &parent);
    // The image itself loads, so the attribute succeeds. The strip is found unusable when it is
    // divided into cells, which leaves a frame size of 0 x 0.
    EXPECT_EQ(bar->SetAttribute(L"image", L"skin:scroll_tiny", TRUE), 1);
    EXPECT_EQ(bar->GetImageFrameSize(), CSize(0, 0));
    bar->SetScrollInfo(1000, 0, 100, 10);
    bar->SetRect(CRect(0, 0, 10, 300));
    TestCanvas canvas(20, 300, RGB(7, 7, 7));
    bar->Draw(canvas.DC(), CRect(0, 0, 20, 300));
    // The bar draws nothing of its own, so the canvas still has its fill colour over the full
    // rectangle.
    EXPECT_EQ(canvas.CountDiffering(CRect(0, 0, 10, 300), RGB(7, 7, 7), 0), 0);
    EXPECT_NE(LogText().Find(L"too small"), -1);
}

TEST(COrvScrollTest, ThumbDrawnFromItsColumnOverTheBackground) {
    RecordingParent parent;
    auto bar = Make(L"scrollv", &parent);
    ASSERT_EQ(bar->SetAttribute(L"image", L"skin:scroll_v", TRUE), 1);
    bar->SetScrollInfo(1000, 0, 100, 10);
    // The bar starts at x 10, not 0, so drawing that ignored its offset would miss the probes at x
    // 15. The thumb is 100 long and starts at the top, so y 50 is on it and y 200 is below it.
    bar->SetRect(CRect(10, 0, 20, 300));
    TestCanvas canvas(40, 300, RGB(7, 7, 7));
    bar->Draw(canvas.DC(), CRect(0, 0, 40, 300));
    EXPECT_EQ(canvas.Pixel(15, 50), kThumb);
    EXPECT_EQ(canvas.Pixel(15, 200), RGB(7, 7, 7));  // no track without hover
    // Mouse points use the same coordinates as the rectangle. This one is on the bar but off the
    // thumb, which is enough to bring out the track.
    bar->OnControlMouseMove(0, CPoint(15, 200));
    EXPECT_TRUE(bar->IsBarHover());
    bar->Draw(canvas.DC(), CRect(0, 0, 40, 300));
    EXPECT_EQ(canvas.Pixel(15, 200), kTrack);
    // Moving onto the thumb has to change its own look, not just the bar's hover state.
    bar->OnControlMouseMove(0, CPoint(15, 50));
    bar->Draw(canvas.DC(), CRect(0, 0, 40, 300));
    EXPECT_EQ(canvas.Pixel(15, 50), kThumbHover);
    parent.Clear();
    // The pointer moves one pixel within the thumb, so the hover state stays the same and the
    // parent must see no update.
    bar->OnControlMouseMove(0, CPoint(15, 51));  // nothing changed: nothing rebuilt
    EXPECT_EQ(parent.updates, 0);
}

}  // namespace
