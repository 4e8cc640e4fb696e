// Buttons built by a real dialog from its XML: the factory's classes, the dialog's mouse
// routing and its 30 ms animation tick driving the hover fade, read back from the screen.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "controls/basic/CImageButton.h"
#include "windows/CDlgBase.h"
#include <functional>

namespace {

using namespace ButtonTestSkin;

BOOL PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return TRUE;
        if (GetTickCount() - start > timeoutMs) return FALSE;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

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
    EXPECT_EQ(dynamic_cast<CImageButton*>(plain), nullptr);

    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(hwnd, 18, 16) == kNormal; }));
    EXPECT_EQ(ScreenPixel(hwnd, 48, 16), kNormal);

    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(48, 16));
    ASSERT_TRUE(PumpUntil([&] { return fade->GetButtonState() == COrvButton::STATE_HOVER; }));
    EXPECT_TRUE(PumpUntil([&] { return !fade->IsFadeRunning(); }));
    EXPECT_EQ(fade->GetFadeIndex(), 10);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(hwnd, 48, 16) == kHover; }));
    EXPECT_EQ(ScreenPixel(hwnd, 18, 16), kNormal);

    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(18, 16));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(hwnd, 18, 16) == kHover; }));
    EXPECT_TRUE(PumpUntil([&] { return fade->GetFadeIndex() == 0 && !fade->IsFadeRunning(); }));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(hwnd, 48, 16) == kNormal; }));

    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(18, 16));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(hwnd, 18, 16) == kPressed; }));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(18, 16));
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(hwnd, 18, 16) == kHover; }));

    delete dialog;
    PumpUntil([] { return false; }, 20);
}

}  // namespace
