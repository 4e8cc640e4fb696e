// Sliders: thumb geometry, clicks and their one message per change, hostile maxima, and a real
// drag with the pointer in a window under the display server, the thumb read back from the screen.
#include <gtest/gtest.h>
#include "tests/basic/ButtonHostWindow.h"
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "controls/basic/COrvSlider.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <memory>

namespace {

using namespace ButtonTestSkin;

// Checks a slider in two ways. The first group makes one through the control factory, hands it
// mouse events directly and reads back its value, its thumb rectangle and the messages its parent
// recorded. The window test puts a slider in a real host window, moves the system pointer, and
// pumps messages until the slider has reacted before it reads state or pixels. Both drag across
// 200 pixels at a maximum of 100, so one value step is two pixels.
const CRect kRect(0, 0, 200, 12);

std::unique_ptr<COrvSlider> Make(RecordingParent& parent, CRect rc = kRect) {
    // The cast gives null for any other kind of control. Callers declare the parent before the
    // slider, so the slider that reports to it is destroyed first.
    std::unique_ptr<COrvSlider> s(
        dynamic_cast<COrvSlider*>(OrvSystem::CreateControlByName(L"slider", nullptr, &parent)));
    if (!s) return s;
    s->SetAttribute(L"thumb-width", L"10", TRUE);
    s->SetAttribute(L"thumb-height", L"12", TRUE);
    s->SetRect(rc);
    parent.Clear();
    return s;
}

TEST(COrvSliderTest, ThumbSitsByTheValueAndStaysInsideTheSlider) {
    RecordingParent parent;
    auto s = Make(parent);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetClassName(), L"slider");
    // The thumb is centred on value * 200 / 100 and then kept within 0 to 190. Value 50 gives 100
    // - 5 = 95, value 1 gives 2 - 5 = -3 and so 0, value 99 gives 198 - 5 = 193 and so 190.
    const struct { int value, left; } cases[] = {{0, 0}, {50, 95}, {100, 190}, {1, 0}, {99, 190}};
    for (const auto& c : cases) {
        s->SetValue(c.value);
        EXPECT_EQ(s->GetThumbRect().left, c.left) << c.value;
        EXPECT_EQ(s->GetThumbRect().Width(), 10);
    }
    EXPECT_TRUE(parent.messages.empty());
}

TEST(COrvSliderTest, AClickPlacesTheValueAndReportsEachChangeOnce) {
    RecordingParent parent;
    auto s = Make(parent);
    // 150 * 100 / 200 = 75. The second click at this point finds 75 already set and must add no
    // message.
    s->OnLButtonDown(0, CPoint(150, 6));
    s->OnLButtonUp(0, CPoint(150, 6));
    EXPECT_EQ(s->GetValue(), 75);
    ASSERT_EQ(parent.Codes(), std::vector<UINT>({MSG_SCROLL_CHANGE}));
    s->OnLButtonDown(0, CPoint(150, 6));
    s->OnLButtonUp(0, CPoint(150, 6));
    EXPECT_EQ(parent.messages.size(), 1u);
    // Pressed on the thumb, dragged beyond both ends: the value stops at 0 and at the maximum.
    s->OnMouseMove(0, CPoint(150, 6));
    s->OnLButtonDown(0, CPoint(150, 6));
    EXPECT_EQ(s->GetThumbState(), COrvSlider::THUMB_HELD);
    // y 40 lies below the 12-pixel slider, yet the held thumb keeps following. The three messages
    // counted below are the click to 75, then 0, then 100.
    s->OnMouseMove(MK_LBUTTON, CPoint(-500, 40));
    EXPECT_EQ(s->GetValue(), 0);
    s->OnMouseMove(MK_LBUTTON, CPoint(900, 40));
    EXPECT_EQ(s->GetValue(), 100);
    s->OnLButtonUp(0, CPoint(900, 40));
    EXPECT_EQ(s->GetThumbState(), COrvSlider::THUMB_NORMAL);
    EXPECT_EQ(parent.messages.size(), 3u);
}

TEST(COrvSliderTest, HoverChangesOnlyShowAnotherCellOfTheCache) {
    RecordingParent parent;
    auto s = Make(parent);
    EXPECT_TRUE(s->OnMouseMove(0, CPoint(5, 6)));
    EXPECT_EQ(s->GetThumbState(), COrvSlider::THUMB_HOVER);
    EXPECT_TRUE(s->OnMouseMove(0, CPoint(100, 6)));
    EXPECT_EQ(s->GetThumbState(), COrvSlider::THUMB_NORMAL);
    EXPECT_EQ(parent.staleUpdates, 0);
}

TEST(COrvSliderTest, ValuesAreClampedWhenStoredAndAMaximumOfZeroIsSafe) {
    RecordingParent parent;
    auto s = Make(parent);
    s->SetAttribute(L"value", L"500", TRUE);
    EXPECT_EQ(s->GetValue(), 100);
    s->SetAttribute(L"max-value", L"255", TRUE);
    // The 500 set above read as 100 under the old maximum and must read as 255 under this one, so
    // the lower limit must not have cut the request for good.
    EXPECT_EQ(s->GetValue(), 255);
    EXPECT_EQ(s->SetValue(-1), 255);
    s->SetAttribute(L"max-value", L"0", TRUE);
    s->SetAttribute(L"image", L"skin:btn_strip", TRUE);
    s->SetAttribute(L"show-text", L"true", TRUE);
    EXPECT_EQ(s->GetValue(), 0);
    EXPECT_EQ(s->SetValueFromPoint(150), 0);
    s->OnLButtonDown(0, CPoint(150, 6));
    s->OnMouseMove(MK_LBUTTON, CPoint(190, 6));
    s->OnLButtonUp(0, CPoint(190, 6));
    EXPECT_TRUE(parent.messages.empty());
    TestCanvas canvas(220, 20, RGB(0, 0, 0));
    s->Draw(canvas.DC(), CRect(0, 0, 220, 20));
    EXPECT_EQ(canvas.Pixel(2, 2), kNormal);
    // A slider of no width takes no value from a point either.
    auto empty = Make(parent, CRect(10, 10, 10, 22));
    // The drag arithmetic divides by the width, so a width of 0 has to be caught before the
    // division.
    EXPECT_EQ(empty->SetValueFromPoint(40), 0);
    empty->Draw(canvas.DC(), CRect(0, 0, 220, 20));
}

TEST(COrvSliderTest, ImageValuesThatDoNotLoadFail) {
    RecordingParent parent;
    auto s = Make(parent);
    EXPECT_EQ(s->SetAttribute(L"img-thumb", L"skin:btn_strip", TRUE), 1);
    EXPECT_EQ(s->SetAttribute(L"img-back", L"", TRUE), E_FAIL);
    EXPECT_EQ(s->SetAttribute(L"img-fore", L"skin:btn_broken", TRUE), E_FAIL);
    EXPECT_EQ(s->SetAttribute(L"img-thumb", L"nowhere.png", FALSE), E_FAIL);
    EXPECT_EQ(s->SetAttribute(L"show-text", L"", TRUE), E_FAIL);
    EXPECT_EQ(s->SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
}

// The pointer pressed on the thumb and dragged in steps across a real window.
TEST(COrvSliderWindowTest, ThumbFollowsARealDragAndEachChangeIsReportedOnce) {
    const COLORREF back = RGB(40, 40, 40);
    ButtonHostWindow host(260, 60, back);
    ASSERT_NE(host.Hwnd(), nullptr);
    // The test never deletes the slider; it is handed to the host through SetControl below.
    auto* s = new COrvSlider(host.Hwnd(), &host);
    s->SetAttribute(L"img-thumb", L"skin:btn_strip", TRUE);  // four 12 x 12 cells
    s->SetAttribute(L"image", L"skin:btn_strip", TRUE);
    s->SetAttribute(L"thumb-top", L"4", TRUE);
    s->SetAttribute(L"slider-height", L"4", TRUE);
    s->SetRect(CRect(20, 20, 220, 32));
    host.SetControl(s);
    SetForegroundWindow(host.Hwnd());
    host.Settle();
    host.Clear();
    ASSERT_EQ(s->GetThumbRect(), CRect(20, 20, 32, 32));

    realinput::MoveTo(host.Hwnd(), POINT{26, 26});
    ASSERT_TRUE(host.PumpUntil([&] { return s->GetThumbState() == COrvSlider::THUMB_HOVER; }));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    ASSERT_TRUE(host.PumpUntil([&] { return s->GetThumbState() == COrvSlider::THUMB_HELD; }));
    // The press itself lands at value 3 (x 26 of 200 at maximum 100).
    const int steps[] = {60, 120, 120, 180, 250};
    // The press may itself move the value, so the count starts from what it did. With the press at
    // 3, the steps give 20, 50, 50, 80 and 100: five messages in all, because the repeated 120
    // changes nothing.
    int expectedMessages = s->GetValue() != 0 ? 1 : 0;
    int last = s->GetValue();
    for (int x : steps) {
        realinput::MoveTo(host.Hwnd(), POINT{x, 40});
        const int want = std::min(std::max((x - 20) * 100 / 200, 0), 100);
        ASSERT_TRUE(host.PumpUntil([&] { return s->GetValue() == want; })) << x;
        if (want != last) ++expectedMessages;
        last = want;
        host.Settle();
        // The held thumb (the pressed cell) is drawn where the value puts it.
        const CRect thumb = s->GetThumbRect();
        EXPECT_EQ(host.ScreenPixel(thumb.left + 6, 26), kPressed) << x;
        // Two pixels left of the thumb must not show the pressed cell, which catches a thumb drawn
        // too wide or too far left. At the slider's left end that pixel would lie outside the
        // slider.
        if (thumb.left > 22) {
            EXPECT_NE(host.ScreenPixel(thumb.left - 2, 22), kPressed) << x;
        }
    }
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(host.PumpUntil([&] { return s->GetThumbState() != COrvSlider::THUMB_HELD; }));
    EXPECT_EQ(s->GetValue(), 100);
    ASSERT_EQ(static_cast<int>(host.messages.size()), expectedMessages);
    for (const auto& m : host.messages) EXPECT_EQ(m.msg, static_cast<UINT>(MSG_SCROLL_CHANGE));
    host.Settle();
    // At the maximum the 12-pixel thumb ends at the slider's right edge.
    EXPECT_EQ(s->GetThumbRect(), CRect(208, 20, 220, 32));
    // The pointer was released at (250, 40), off the thumb, so the normal cell is back and not the
    // hover one.
    EXPECT_EQ(host.ScreenPixel(214, 26), kNormal);
}

}  // namespace
