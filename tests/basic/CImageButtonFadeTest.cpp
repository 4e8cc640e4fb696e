// The hover fade: its progress over animation ticks, the cell it shows, and the edge fade counts.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "controls/basic/CImageButton.h"
#include <memory>

namespace {

using namespace ButtonTestSkin;

const COLORREF kBack = RGB(30, 30, 30);
// 16 x 12 pixels with kInside at its exact centre: (4 + 20) / 2 = 12 and (4 + 16) / 2 = 10.
// kOutside lies beyond the right and bottom edges but still on the canvas.
const CRect kRect(4, 4, 20, 16);
const CPoint kInside(12, 10);
const CPoint kOutside(40, 30);

// Drives one button with mouse events and direct OnTimer calls in place of a real timer, so each
// test decides exactly how many ticks pass. Results are read from the fade position, the shown
// cell and the painted centre pixel.
class CImageButtonFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        button.reset(new CImageButton(nullptr, &parent));
        button->SetAttribute(L"image", L"skin:btn_strip", TRUE);
        button->SetRect(kRect);
        // Loading the image and placing the button already ask for repaints; clearing the counters
        // here keeps them out of what the tests count.
        parent.Clear();
    }

    COLORREF Paint() {
        // The canvas is refilled before each draw, so half-transparent cells always blend over the
        // same colour and not over the previous picture.
        canvas.Fill(kBack);
        button->Draw(canvas.DC(), CRect(0, 0, 48, 32));
        return canvas.Pixel(kInside.x, kInside.y);
    }

    // Fade positions seen after each tick until the fade stops.
    std::vector<int> RunTicks() {
        std::vector<int> seen;
        // A position is recorded only for ticks that report a change, so the starting position is
        // not in the list. The limit of 50 ends the loop if a fade should fail to stop.
        for (int i = 0; i < 50 && button->OnTimer(); ++i) seen.push_back(button->GetFadeIndex());
        return seen;
    }

    RecordingParent parent;
    TestCanvas canvas{48, 32, kBack};
    std::unique_ptr<CImageButton> button;
};

TEST_F(CImageButtonFadeTest, HoverFadesInFromHalfWayInFiveTicks) {
    EXPECT_FALSE(button->OnTimer());  // nothing runs before the pointer comes
    button->OnMouseMove(0, kInside);
    // The fade-in starts at half of the default count of 10, not at 0, which is why it needs five
    // ticks while a full fade-out needs ten.
    EXPECT_EQ(button->GetFadeIndex(), 5);
    EXPECT_TRUE(button->IsFadeRunning());
    // While a fade runs, the shown cell is the position plus 3. When it ends, the button goes back
    // to the cell of its state, which is 1 for hover.
    EXPECT_EQ(button->GetShownCell(), 3 + 5);
    EXPECT_EQ(RunTicks(), std::vector<int>({6, 7, 8, 9, 10}));
    EXPECT_FALSE(button->IsFadeRunning());
    EXPECT_EQ(button->GetShownCell(), 1);
    EXPECT_EQ(Paint(), kHover);
}

TEST_F(CImageButtonFadeTest, LeavingFadesOutOverTenTicks) {
    button->OnMouseMove(0, kInside);
    // Lets the fade-in reach 10 first, so that the fade-out is measured over its full length.
    RunTicks();
    button->OnMouseMove(0, kOutside);
    EXPECT_TRUE(button->IsFadeRunning());
    EXPECT_EQ(RunTicks(), std::vector<int>({9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(Paint(), kNormal);
}

TEST_F(CImageButtonFadeTest, MidFadeCellBlendsNormalAndHover) {
    button->OnMouseMove(0, kInside);
    // Position 5 of 10. The checks use wide ranges because only the mixture matters here: red and
    // green both clearly present, and blue still close to the background's 30.
    COLORREF mid = Paint();
    // Frame 0 (red) and frame 1 (green) at half opacity each over the dark background.
    EXPECT_GT(GetRValue(mid), 45);
    EXPECT_LT(GetRValue(mid), 200);
    EXPECT_GT(GetGValue(mid), 80);
    EXPECT_LT(GetGValue(mid), 220);
    EXPECT_LT(GetBValue(mid), 40);
    // Two ticks move the position from 5 to 7, so the mixture must shift towards the green hover
    // frame and away from the red one.
    button->OnTimer();
    button->OnTimer();
    COLORREF later = Paint();
    EXPECT_GT(GetGValue(later), GetGValue(mid));
    EXPECT_LT(GetRValue(later), GetRValue(mid));
}

TEST_F(CImageButtonFadeTest, TicksOnlyCopyCells) {
    button->OnMouseMove(0, kInside);
    // Painting first deals with whatever the hover left to be rendered, and Clear then drops its
    // request, so the counts below belong to the ticks alone.
    Paint();
    parent.Clear();
    RunTicks();
    // No tick may ask for new rendering; each of the five only asks for another finished cell to
    // be copied.
    EXPECT_EQ(parent.staleUpdates, 0);
    EXPECT_EQ(parent.updates, 5);
}

TEST_F(CImageButtonFadeTest, DirectionFollowsTheStateMidFade) {
    button->OnMouseMove(0, kInside);
    button->OnTimer();  // 6
    button->OnMouseMove(0, kOutside);
    // Turning round neither restarts nor jumps: the fade-out goes on from position 6, where the
    // fade-in was, and takes six ticks.
    EXPECT_EQ(button->GetFadeIndex(), 6);
    EXPECT_EQ(RunTicks(), std::vector<int>({5, 4, 3, 2, 1, 0}));
}

TEST_F(CImageButtonFadeTest, PressStopsTheFadeReleaseOutsideFadesFromFullHover) {
    button->OnMouseMove(0, kInside);
    button->OnLButtonDown(0, kInside);
    EXPECT_FALSE(button->IsFadeRunning());
    // Pressing ends the fade by setting it to full hover instead of leaving it at 5. The release
    // outside therefore has a complete fade of ten ticks before it.
    EXPECT_EQ(button->GetFadeIndex(), 10);
    EXPECT_EQ(Paint(), kPressed);
    button->OnLButtonUp(0, kOutside);
    EXPECT_TRUE(button->IsFadeRunning());
    EXPECT_EQ(button->GetFadeIndex(), 10);
    EXPECT_EQ(RunTicks().size(), 10u);
    EXPECT_EQ(Paint(), kNormal);
}

TEST_F(CImageButtonFadeTest, FadeCountZeroEndsAtTheFirstTick) {
    button->SetAttribute(L"maxindex", L"0", TRUE);
    button->SetUpdate(FALSE, 0);
    button->OnMouseMove(0, kInside);
    // With a count of 0 the start is already the end, yet the fade still counts as running until a
    // tick closes it. That tick returns TRUE, and the one after it returns FALSE because nothing
    // runs any more.
    EXPECT_TRUE(button->IsFadeRunning());
    EXPECT_EQ(button->GetShownCell(), 1);
    EXPECT_TRUE(button->OnTimer());
    EXPECT_FALSE(button->IsFadeRunning());
    EXPECT_FALSE(button->OnTimer());
    EXPECT_EQ(Paint(), kHover);
}

TEST_F(CImageButtonFadeTest, FadeCountOneKeepsPositionZeroThenReachesOne) {
    button->SetAttribute(L"maxindex", L"1", TRUE);
    button->SetUpdate(FALSE, 0);
    button->OnMouseMove(0, kInside);
    // Half of 1 is 0 in integer division, so the fade starts at the very beginning and a single
    // tick completes it.
    EXPECT_EQ(button->GetFadeIndex(), 0);
    EXPECT_EQ(RunTicks(), std::vector<int>({1}));
    EXPECT_EQ(Paint(), kHover);
}

TEST_F(CImageButtonFadeTest, AnimateOffShowsStateCellsOnly) {
    // Animation is switched off by the last constructor argument. Hovering then goes straight to
    // the hover cell and leaves nothing for the timer to do.
    CImageButton still(nullptr, &parent, 3, kRect, FALSE);
    still.OnMouseMove(0, kInside);
    EXPECT_FALSE(still.IsFadeRunning());
    EXPECT_FALSE(still.OnTimer());
    EXPECT_EQ(still.GetShownCell(), 1);
}

TEST_F(CImageButtonFadeTest, DisablingStopsAFadeAndShowsTheDisabledLook) {
    button->OnMouseMove(0, kInside);
    // Called while the fade is at position 5, so a fade left running would mix the hover look into
    // the disabled one.
    button->SetControlDisable(TRUE);
    EXPECT_FALSE(button->IsFadeRunning());
    EXPECT_EQ(Paint(), kDisabled);
}

TEST_F(CImageButtonFadeTest, TicksReachTheButtonThroughItsParentControl) {
    // A button inside another control gets its tick from the parent's timer router.
    CImageButton* child = new CImageButton(nullptr, button.get());
    button->AddControl(child);
    child->SetRect(CRect(0, 0, 8, 8));
    child->OnMouseMove(0, CPoint(2, 2));
    // The outer button was never hovered and has no fade of its own, so TRUE can only come from
    // the child, whose position moves from 5 to 6.
    EXPECT_TRUE(button->OnTimer());
    EXPECT_EQ(child->GetFadeIndex(), 6);
}

}  // namespace
