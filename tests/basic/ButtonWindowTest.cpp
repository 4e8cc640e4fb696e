// A fading button in a real window under the display server: posted mouse messages, the 30 ms
// tick, and the looks read back from the screen.
#include <gtest/gtest.h>
#include "tests/basic/ButtonHostWindow.h"
#include "tests/basic/ButtonTestSkin.h"
#include "tests/support/MessagePump.h"
#include "controls/basic/CImageButton.h"

namespace {

using namespace ButtonTestSkin;

// Matches none of the strip's colours, so a background pixel cannot pass for a button look.
const COLORREF kBack = RGB(40, 40, 40);
// The button is 16 x 12 pixels. kInside is its exact centre, and kOutside misses it but still lies
// in the 100 x 60 window.
const CRect kRect(20, 20, 36, 32);
const CPoint kInside(28, 26);
const CPoint kOutside(70, 50);

// A bare window, not a dialog: nothing pre-translates its messages.
const testpump::Route kRoute = testpump::Route::Direct;
const DWORD kWait = 3000;

LPARAM At(CPoint p) { return MAKELPARAM(p.x, p.y); }

// Each test gets a fresh host and button, so no hover, press or recorded message carries over.
class ButtonWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset(new ButtonHostWindow(100, 60, kBack));
        ASSERT_NE(host->Hwnd(), nullptr);
        // The host must exist first, as the button takes both its window and the host as parent.
        // SetControl then hands the button over; the member pointer only borrows it and is good as
        // long as the host lives.
        button = new CImageButton(host->Hwnd(), host.get());
        button->SetAttribute(L"image", L"skin:btn_strip", TRUE);
        button->SetRect(kRect);
        host->SetControl(button);
        host->Settle();
        // Drops whatever the set-up recorded, so the tests can compare the whole message list.
        host->Clear();
    }
    // Settles first so that a waiting paint reaches the screen before the pixel is read. It does
    // not wait for a fade, so tests check IsFadeRunning beforehand.
    COLORREF Shown() {
        host->Settle();
        return host->ScreenPixel(kInside.x, kInside.y);
    }

    std::unique_ptr<ButtonHostWindow> host;
    CImageButton* button = nullptr;
};

TEST_F(ButtonWindowTest, HoverFadesInOnTheTimerAndAClickIsReported) {
    EXPECT_EQ(Shown(), kNormal);
    EXPECT_EQ(host->ScreenPixel(kRect.left - 2, kRect.top), kBack);

    PostMessageW(host->Hwnd(), WM_MOUSEMOVE, 0, At(kInside));
    // The fade runs on the window's timer; it ends on the hover look.
    ASSERT_TRUE(testpump::PumpUntil([this] { return button->GetButtonState() == 1 && !button->IsFadeRunning(); }, kWait,
                                    kRoute));
    EXPECT_EQ(button->GetFadeIndex(), 10);
    EXPECT_EQ(Shown(), kHover);

    PostMessageW(host->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(kInside));
    ASSERT_TRUE(testpump::PumpUntil([this] { return !host->messages.empty(); }, kWait, kRoute));
    EXPECT_EQ(Shown(), kPressed);
    PostMessageW(host->Hwnd(), WM_LBUTTONUP, 0, At(kInside));
    // The press is already in the list, so the release is the second entry.
    ASSERT_TRUE(testpump::PumpUntil([this] { return host->messages.size() >= 2; }, kWait, kRoute));
    EXPECT_EQ(host->Codes(), std::vector<UINT>({MSG_BUTTON_DOWN, MSG_BUTTON_UP}));
    EXPECT_EQ(host->messages[1].id, button->GetID());
    EXPECT_EQ(Shown(), kHover);
}

// The press is reported but the release outside is not, so the list holds a single code at the
// end.
TEST_F(ButtonWindowTest, DragOffAndReleaseOutsideFadesBackWithoutAClick) {
    PostMessageW(host->Hwnd(), WM_MOUSEMOVE, 0, At(kInside));
    PostMessageW(host->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(kInside));
    PostMessageW(host->Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(kOutside));
    // State 2 can be reached before the move outside has been handled. Shown pumps the rest of the
    // queue, so the pressed colour is read with the pointer already off the button.
    ASSERT_TRUE(testpump::PumpUntil([this] { return button->GetButtonState() == 2; }, kWait, kRoute));
    EXPECT_EQ(Shown(), kPressed);
    PostMessageW(host->Hwnd(), WM_LBUTTONUP, 0, At(kOutside));
    ASSERT_TRUE(testpump::PumpUntil([this] { return button->GetButtonState() == 0 && !button->IsFadeRunning(); }, kWait,
                                    kRoute));
    EXPECT_EQ(host->Codes(), std::vector<UINT>({MSG_BUTTON_DOWN}));
    EXPECT_EQ(Shown(), kNormal);
}

TEST_F(ButtonWindowTest, DisabledButtonTakesNoClick) {
    button->SetControlDisable(TRUE);
    EXPECT_EQ(Shown(), kDisabled);
    PostMessageW(host->Hwnd(), WM_MOUSEMOVE, 0, At(kInside));
    PostMessageW(host->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(kInside));
    PostMessageW(host->Hwnd(), WM_LBUTTONUP, 0, At(kInside));
    // Nothing should happen here, so there is no condition to wait for; a fixed pump gives the
    // three posted messages time to arrive.
    testpump::Pump(150, kRoute);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_EQ(Shown(), kDisabled);
}

}  // namespace
