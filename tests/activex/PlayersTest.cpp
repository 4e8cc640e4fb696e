// The Flash and media player kinds: no Flash Player makes no "flash" control and the skin still
// loads; the media player's window goes with the control's visibility.
#include <gtest/gtest.h>
#include "controls/containers/COrvPanel.h"
#include "controls/basic/COrvScrollVertical.h"
#include "activex/COrvFlashCtrl.h"
#include "activex/COrvMediaPlayer.h"
#include "core/system/FlashAvailability.h"
#include "core/system/OrvSystem.h"
#include "tests/activex/ActiveXTestEnv.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"
#include <memory>

namespace {

COLORREF ScreenPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

TEST(PlayersTest, WithoutFlashPlayerNoFlashControlIsMadeAndTheSkinLoads) {
    if (FlashAvailability::FlashPlayerAvailable()) GTEST_SKIP() << "this machine has the Flash Player";
    std::unique_ptr<CControlBase> made(OrvSystem::CreateControlByName(L"flash", nullptr, nullptr));
    EXPECT_EQ(made, nullptr);
    auto* dialog = new CDlgBase(102, nullptr);
    dialog->SetXmlContent(
        L"<dlg width='160' height='100'><body>"
        L"<flash name='fl' id='61' url='intro.swf' transparent='1' pos='10,10,80,60'/>"
        L"<rect name='r' id='62' pos='100,10,140,50' color='0000FF'/>"
        L"</body></dlg>");
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    dialog->ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_EQ(dialog->GetControl(61u), nullptr);
    EXPECT_NE(dialog->GetControl(62u), nullptr);
    HWND hwnd = dialog->GetSafeHwnd();
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 120, 30) == RGB(0, 0, 255); }, 3000));
    delete dialog;
    testpump::Pump(20);
}

TEST(PlayersTest, FlashAttributes) {
    if (!FlashAvailability::FlashPlayerAvailable()) GTEST_SKIP() << "no Flash Player on this machine";
    std::unique_ptr<COrvFlashCtrl> f(new COrvFlashCtrl(nullptr, nullptr));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SetAttribute(L"transparent", L"1", TRUE), 1);
    EXPECT_TRUE(f->IsTransparent());
    EXPECT_EQ(f->SetAttribute(L"transparent", L"yes", TRUE), 1);
    EXPECT_FALSE(f->IsTransparent());
    EXPECT_EQ(f->SetAttribute(L"vars", L"a=1", TRUE), 1);
    EXPECT_EQ(f->GetFlashVars(), CString(L"a=1"));
}

// The media player's own calls on a hosted object of the test's: the kind keeps the test object's
// class instead of the system player's (Wine's partial player is not hosted here, see the report).
class TestObjectPlayer : public COrvMediaPlayer {
public:
    TestObjectPlayer(HWND hWnd, COrvObject* parent) : COrvMediaPlayer(hWnd, parent) {}
    void OnBeforeCreate() override {}
};

// Regression: hiding the control only switched the player's interface off and left its window
// on screen.
TEST(PlayersTest, HidingTheMediaPlayerHidesItsWindow) {
    auto* dialog = new CDlgBase(102, nullptr);
    dialog->SetXmlContent(L"<dlg width='200' height='150'><body><rect name='r' id='70' pos='0,0,1,1'/></body></dlg>");
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    dialog->ShowWindow(SW_SHOWNOACTIVATE);
    auto* anchor = dialog->GetControl(70u);
    ASSERT_NE(anchor, nullptr);
    auto* mp = new TestObjectPlayer(dialog->GetSafeHwnd(), dialog);
    ASSERT_TRUE(ActiveXTestEnv::HostTestObject(mp, dialog, 71, CRect(10, 10, 190, 140)));
    HWND wnd = mp->GetControlWnd();
    ASSERT_TRUE(IsWindow(wnd));
    EXPECT_EQ(mp->GetPlayer(), nullptr);  // made through the module: no player interface
    EXPECT_EQ(mp->Navigate(L""), 1);
    EXPECT_TRUE(IsWindowVisible(wnd));
    mp->SetControlVisible(FALSE);
    EXPECT_FALSE(IsWindowVisible(wnd));
    mp->SetControlVisible(TRUE);
    EXPECT_TRUE(IsWindowVisible(wnd));
    delete dialog;
    testpump::Pump(20);
    EXPECT_EQ(ActiveXTestEnv::Alive(), 0);
}

// Regression: the player's own visibility override showed its window wherever the control was
// shown, also where a scrolling panel had moved it out of sight.
TEST(PlayersTest, AMediaPlayerScrolledOutOfSightStaysHiddenWhenShown) {
    auto* dialog = new CDlgBase(102, nullptr);
    dialog->SetXmlContent(
        L"<dlg width='200' height='150'><body><div name='p' id='60' pos='0,0,200,150' scroll-width='12'>"
        L"<rect name='tall' id='70' pos='0,0,180,900'/></div></body></dlg>");
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    dialog->ShowWindow(SW_SHOWNOACTIVATE);
    auto* panel = dynamic_cast<COrvPanel*>(dialog->GetControl(60u));
    ASSERT_NE(panel, nullptr);
    auto* mp = new TestObjectPlayer(dialog->GetSafeHwnd(), panel);
    ASSERT_TRUE(ActiveXTestEnv::HostTestObject(mp, panel, 71, CRect(10, 10, 170, 100)));
    HWND wnd = mp->GetControlWnd();
    ASSERT_TRUE(IsWindow(wnd));
    ASSERT_TRUE(IsWindowVisible(wnd));
    // The content scrolled far down: the player lies above the view.
    panel->UpdatePosition();
    ASSERT_NE(panel->GetVScroll(), nullptr);
    panel->GetVScroll()->SetScrollCurrentPos(900);
    panel->OnViewMoved();
    ASSERT_GT(panel->GetOffsetY(), 100);
    CRect visible;
    COrvPanel::MapToWindow(mp, mp->GetRect(), visible);
    ASSERT_TRUE(visible.IsRectEmpty());
    EXPECT_FALSE(IsWindowVisible(wnd));
    mp->SetControlVisible(FALSE);
    mp->SetControlVisible(TRUE);
    EXPECT_FALSE(IsWindowVisible(wnd)) << "shown out of sight";
    delete dialog;
    testpump::Pump(20);
}

}  // namespace
