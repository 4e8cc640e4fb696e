// Buttons built by a real dialog from its XML: the factory's classes, the dialog's mouse
// routing and its 30 ms animation tick driving the hover fade, read back from the screen.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "controls/basic/CImageButton.h"
#include "windows/CDlgBase.h"
#include "tests/support/MessagePump.h"

namespace {

using namespace ButtonTestSkin;

// Straight to the dialog, as a bare loop serves it: the tick and the routing are under test here.
const testpump::Route kRoute = testpump::Route::Direct;
const DWORD kWait = 3000;

// Reads what has been painted so far, so a test that expects a change polls this inside PumpUntil
// instead of reading once. The DC from GetDC has to go back through ReleaseDC.
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

TEST(ButtonInDialogTest, HoverFadeRunsOnTheDialogTick) {
    auto* dialog = new CDlgBase(102, nullptr);
    dialog->SetXmlContent(
        L"<dlg width='120' height='80'><body>"
        L"<button name='plain' id='21' pos='10,10,26,22' image='skin:btn_strip'/>"
        L"<imgbtn name='fade' id='22' pos='40,10,56,22' image='skin:btn_strip'/>"
        L"</body></dlg>");
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    HWND hwnd = dialog->GetSafeHwnd();
    auto* plain = dynamic_cast<COrvButton*>(dialog->GetControl(21u));
    auto* fade = dynamic_cast<CImageButton*>(dialog->GetControl(22u));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fade, nullptr);
    // The cast to COrvButton above also accepts derived classes, so this check is what tells the
    // plain button from the fading one.
    EXPECT_EQ(dynamic_cast<CImageButton*>(plain), nullptr);

    // Each button is probed at its centre: pos 10,10,26,22 gives (18, 16) and pos 40,10,56,22
    // gives (48, 16).
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 18, 16) == kNormal; }, kWait, kRoute));
    EXPECT_EQ(ScreenPixel(hwnd, 48, 16), kNormal);

    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(48, 16));
    // Waiting for the hover state first matters: before the posted move is handled no fade is
    // running, and the next wait would end at once.
    ASSERT_TRUE(testpump::PumpUntil([&] { return fade->GetButtonState() == COrvButton::STATE_HOVER; }, kWait, kRoute));
    EXPECT_TRUE(testpump::PumpUntil([&] { return !fade->IsFadeRunning(); }, kWait, kRoute));
    EXPECT_EQ(fade->GetFadeIndex(), 10);
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 48, 16) == kHover; }, kWait, kRoute));
    EXPECT_EQ(ScreenPixel(hwnd, 18, 16), kNormal);

    // One move does two things: it enters the plain button and leaves the fading one, whose index
    // runs back from 10 to 0.
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(18, 16));
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 18, 16) == kHover; }, kWait, kRoute));
    EXPECT_TRUE(
        testpump::PumpUntil([&] { return fade->GetFadeIndex() == 0 && !fade->IsFadeRunning(); }, kWait, kRoute));
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 48, 16) == kNormal; }, kWait, kRoute));

    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(18, 16));
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 18, 16) == kPressed; }, kWait, kRoute));
    // Posted only after the pressed colour was seen; with both messages queued together the
    // pressed look could pass unread.
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(18, 16));
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 18, 16) == kHover; }, kWait, kRoute));

    // The dialog goes before the last pump, which then serves messages still in the queue.
    delete dialog;
    testpump::Pump(20, kRoute);
}

}  // namespace
