// The popup window with real windows under Xvfb: its face read back from the screen, closing on
// lost activation with the owner told through the popup notification, self-deletion only once its
// own code has left the stack, and weak references that forget it.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/PumpedInput.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/windows/PopupTestSupport.h"
#include "tests/windows/TestBox.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "controls/basic/COrvRadioButton.h"
#include "controls/containers/COrvRichEdit.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include "windows/CPopupRef.h"
#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace testpump;
using popuptest::OwnerWindow;
using popuptest::ScreenPixel;

const wchar_t kPopupXml[] =
    L"<popup name='pop' width='120' height='80'>"
    L" <testbox name='black' id='21' pos='10,10,50,40' color='000000'/>"
    L" <testbox name='red' id='22' pos='60,10,100,40' color='FF0000'/>"
    L" <testbox name='button.close' id='902' pos='10,50,40,70' color='00FF00'/>"
    L"</popup>";

class CDlgPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        TestBox::Register();
        owner.Open(300, 300);
    }
    void TearDown() override {
        owner.Close();
        Pump(20, Route::Direct);
        OrvSystem::Release();
    }
    CDlgPopup* OpenPopup(const wchar_t* xml, CPoint at, BOOL autoClose = FALSE) {
        auto* popup = new CDlgPopup;
        popup->LoadXmlText(xml);
        popup->SetAutoClose(autoClose);
        EXPECT_TRUE(popup->Create(owner.hwnd, CRect(at.x, at.y, at.x + 10, at.y + 10), 1029));
        ShowWindow(popup->GetSafeHwnd(), SW_SHOW);
        PumpUntil([&] { return popup->GetPaintCount() > 0; }, 2000, Route::Direct);
        Pump(30, Route::Direct);
        return popup;
    }
    OwnerWindow owner;
};

// The face is white inside a one-pixel RGB(0,147,209) border; the black control stays black on
// the screen (a black colour key would have cut a hole there and shown the owner through it).
TEST_F(CDlgPopupTest, WithoutPictureShowsBorderedWhiteFaceAndKeepsBlackOpaque) {
    CDlgPopup* popup = OpenPopup(kPopupXml, CPoint(40, 40));
    HWND hwnd = popup->GetSafeHwnd();
    CRect wr;
    GetWindowRect(hwnd, &wr);
    EXPECT_EQ(wr, CRect(40, 40, 160, 120));  // "width" and "height" win over the rectangle
    EXPECT_NE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(ScreenPixel(40, 40), RGB(0, 147, 209));
    EXPECT_EQ(ScreenPixel(159, 119), RGB(0, 147, 209));
    EXPECT_EQ(ScreenPixel(40 + 105, 40 + 60), RGB(255, 255, 255));
    EXPECT_EQ(ScreenPixel(40 + 20, 40 + 20), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(40 + 80, 40 + 20), RGB(255, 0, 0));
    popup->ClosePopup();
    Pump(50, Route::Direct);
}

// A picture whose edge fades out, pushed with per-pixel alpha: a composing desktop shows the owner
// beneath through the fading band, each step of it at its own alpha. A bare X server shows the
// premultiplied pixels as they stand, darker towards the edge instead of greyer.
TEST_F(CDlgPopupTest, FadingPictureEdgeShowsTheOwnerBeneathThrough) {
    if (!screenpixels::Composited()) GTEST_SKIP() << screenpixels::kNotComposited;
    // 120 x 80 blue; its outer 16 pixels fade in four steps of 4 pixels, alpha 51 at the edge.
    const int w = 120, h = 80, step = 4;
    auto alphaAt = [&](int x, int y) {
        const int in = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
        return in < 4 * step ? 51 * (in / step + 1) : 255;
    };
    const CString folder = testfiles::TempFolder(L"popupfade");
    ASSERT_TRUE(testfiles::WriteBytes(folder + L"fade.png", testimages::Png(w, h, [&](int x, int y) {
                                          return static_cast<DWORD>(alphaAt(x, y)) << 24 | 0x0000FFu;
                                      })));
    const CString xml = L"<popup name='fade' bkmode='image' bkimg='" + folder + L"fade.png'/>";
    CDlgPopup* popup = OpenPopup(xml.GetString(), CPoint(60, 60));
    CRect wr;
    GetWindowRect(popup->GetSafeHwnd(), &wr);
    EXPECT_EQ(wr, CRect(60, 60, 60 + w, 60 + h));
    const COLORREF grey = RGB(128, 128, 128), blue = RGB(0, 0, 255);
    // The middle of each step along the left edge, and the opaque inside.
    for (const int x : {2, 6, 10, 14, w / 2}) {
        const POINT at = {wr.left + x, wr.top + h / 2};
        const COLORREF want = screenpixels::Over(blue, alphaAt(x, h / 2), grey);
        const COLORREF seen = screenpixels::Awaited(at, want, 4);
        EXPECT_TRUE(screenpixels::Near(seen, want, 4))
            << "alpha " << alphaAt(x, h / 2) << ": " << screenpixels::Text(seen) << " on the screen, "
            << screenpixels::Text(want) << " expected";
    }
    popup->ClosePopup();
    Pump(50, Route::Direct);
    testfiles::RemoveFolder(folder);
}

// The owner hears of the close through the one popup notification, with the message id 1029 as a
// parameter: sent as a message of its own, 1029 would end a dialog.
TEST_F(CDlgPopupTest, LostActivationClosesAndOwnerGetsNotificationNotTheId) {
    const int before = CDlgPopup::GetLiveCount();
    CDlgPopup* popup = OpenPopup(kPopupXml, CPoint(40, 40), TRUE);
    CPopupRef ref(popup);
    HWND hwnd = popup->GetSafeHwnd();
    SetForegroundWindow(hwnd);
    Pump(30, Route::Direct);
    owner.messages.clear();
    SetForegroundWindow(owner.hwnd);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 2000, Route::Direct));
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), before);
    bool notified = false;
    for (const MSG& m : owner.messages) {
        EXPECT_NE(m.message, 1029u);
        if (m.message == WM_ORV_POPUP && m.wParam == 1029 && m.lParam == POPUP_NOTIFY_CLOSED) notified = true;
    }
    EXPECT_TRUE(notified);
}

TEST_F(CDlgPopupTest, PressOnCloseButtonClosesIt) {
    CDlgPopup* popup = OpenPopup(kPopupXml, CPoint(40, 40));
    HWND hwnd = popup->GetSafeHwnd();
    pumpedinput::ClickAt(hwnd, POINT{20, 60});
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 2000, Route::Direct));
}

// A handler run from the popup's own click destroys the popup's window: the object must live on
// until that click's dispatch has returned, then go.
struct DestroyingHandler : COrvHandler {
    std::function<void()> onUp;
    LRESULT OnOrvMessage(UINT, CString, UINT msg, WPARAM, LPARAM) override {
        if (msg == MSG_BUTTON_UP && onUp) onUp();
        return 0;
    }
};

TEST_F(CDlgPopupTest, PopupDestroyedByItsOwnHandlerIsDeletedOnlyAfterTheDispatch) {
    CDlgPopup* popup = OpenPopup(kPopupXml, CPoint(40, 40));
    CPopupRef ref(popup);
    HWND hwnd = popup->GetSafeHwnd();
    auto* handler = new DestroyingHandler;
    OrvSystem::Instance()->AddOrvHandler(handler);
    popup->SetHandler(handler);
    bool aliveInside = false;
    handler->onUp = [&] {
        DestroyWindow(hwnd);
        aliveInside = ref.Get() != nullptr;  // still there: its click is still running
    };
    pumpedinput::ClickAt(hwnd, POINT{80, 20});
    Pump(30, Route::Direct);
    EXPECT_TRUE(aliveInside);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(ref.Get(), nullptr);
}

// The opener goes while its popup is open: the popup forgets it and closes, and nothing touches
// the deleted opener afterwards (a deactivation or a close would otherwise walk to it).
TEST_F(CDlgPopupTest, OpenerDeletedWhilePopupOpenIsForgotten) {
    auto* opener = new TestBox(owner.hwnd, nullptr);
    CDlgPopup* popup = OpenPopup(kPopupXml, CPoint(40, 40), TRUE);
    CPopupRef ref(popup);
    popup->SetParentObject(opener);
    HWND hwnd = popup->GetSafeHwnd();
    delete opener;
    EXPECT_EQ(popup->GetParentObject(), nullptr);
    SetForegroundWindow(owner.hwnd);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 2000, Route::Direct));
    EXPECT_EQ(ref.Get(), nullptr);
}

// A popup whose window cannot be made is deleted by the opener and reported, not leaked.
struct RefusingPopup : CDlgPopup {
    int OnCreate(LPCREATESTRUCTW) override { return -1; }
};

TEST_F(CDlgPopupTest, PopupThatCannotBeCreatedIsDeletedAndReported) {
    CDlgBase dlg;
    dlg.SetSafeHwnd(owner.hwnd);
    const int before = CDlgPopup::GetLiveCount();
    auto* popup = new RefusingPopup;
    owner.messages.clear();
    dlg.OpenDlgPopup(popup, CRect(0, 0, 20, 20), 1044, TRUE);
    EXPECT_EQ(dlg.GetDlgPopup(), nullptr);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), before);
    Pump(20, Route::Direct);
    bool reported = false;
    for (const MSG& m : owner.messages)
        if (m.message == WM_ORV_POPUP && m.wParam == 1044 && m.lParam == POPUP_NOTIFY_NOT_CREATED) reported = true;
    EXPECT_TRUE(reported);
    dlg.SetSafeHwnd(nullptr);
}

TEST_F(CDlgPopupTest, AnimationTicksArriveOnTheUiThread) {
    CDlgPopup* popup = OpenPopup(kPopupXml, CPoint(40, 40));
    auto* box = static_cast<TestBox*>(popup->GetControl(CString(L"red")));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return box->ticks >= 2; }, 2000, Route::Direct));
    EXPECT_EQ(box->tickThread, GetCurrentThreadId());
    popup->ClosePopup();
    Pump(50, Route::Direct);
}

// Radio buttons inside a popup form their group over the popup's control list.
TEST_F(CDlgPopupTest, RadioGroupInsidePopupKeepsOneChecked) {
    CDlgPopup popup;
    popup.LoadXmlText(
        L"<popup width='100' height='60'>"
        L" <radiobtn name='r1' group='g' value='one' check='true' pos='0,0,50,20'/>"
        L" <radiobtn name='r2' group='g' value='two' pos='0,20,50,40'/>"
        L"</popup>");
    auto* r1 = dynamic_cast<COrvRadioButton*>(popup.GetControl(CString(L"r1")));
    auto* r2 = dynamic_cast<COrvRadioButton*>(popup.GetControl(CString(L"r2")));
    ASSERT_TRUE(r1 && r2);
    EXPECT_TRUE(r1->GetCheck());
    r2->SetCheck(TRUE);
    EXPECT_FALSE(r1->GetCheck());
    EXPECT_TRUE(r2->GetCheck());
    EXPECT_EQ(r2->GetGroupValue(), L"two");
}

// Invalidating a rectangle from a control inside a popup asks nothing of the popup: the control
// stays in its list, drawn and owned, and keeps the focus.
TEST_F(CDlgPopupTest, InvalidateRectInsidePopupKeepsTheControl) {
    CDlgPopup popup;
    popup.LoadXmlText(kPopupXml);
    CControlBase* red = popup.GetControl(CString(L"red"));
    ASSERT_TRUE(red);
    const size_t count = popup.GetControls().size();
    popup.SetFocusControl(red);
    const CRect area(0, 0, 10, 10);
    red->InvalidateRect(&area, TRUE);
    red->InvalidateRect(nullptr, FALSE);
    EXPECT_EQ(popup.GetControls().size(), count);
    EXPECT_EQ(popup.GetControl(CString(L"red")), red);
    EXPECT_EQ(popup.GetFocusControl(), red);
}

}  // namespace

// Regression: a rich edit inside a popup got no keyboard input: the popup offered neither keys nor
// characters to its focus control, and a click in the text sent the focus to another window.
TEST(CDlgPopupTextInputTest, RichEditInsideAPopupTakesTypedKeysRegression) {
    OrvSystem::Release();
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    OwnerWindow owner;
    owner.Open(300, 300);
    auto* popup = new CDlgPopup;
    popup->LoadXmlText(
        L"<popup name='pop' width='200' height='100'>"
        L" <richedit name='rich' id='31' pos='10,10,190,90' multiline='1' fontname='Tahoma' fontwidth='16' "
        L"title='ab'/></popup>");
    popup->SetAutoClose(FALSE);
    ASSERT_TRUE(popup->Create(owner.hwnd, CRect(40, 40, 50, 50), 1031));
    const HWND hwnd = popup->GetSafeHwnd();
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    PumpUntil([&] { return popup->GetPaintCount() > 0; }, 2000);
    auto* rich = dynamic_cast<COrvRichEdit*>(popup->GetControl(31u));
    ASSERT_NE(rich, nullptr);
    ASSERT_NE(rich->GetTextServices(), nullptr);
    realinput::Approach how;
    how.waitMs = 1000;
    realinput::Click(hwnd, POINT{150, 30}, how);
    EXPECT_TRUE(PumpUntil([&] { return rich->GetFocusFlag() && popup->GetFocusControl() == rich; }));
    EXPECT_EQ(GetFocus(), hwnd);
    for (WORD vk : {WORD('X'), WORD('Y'), WORD(VK_BACK), WORD('Z')}) {
        realinput::Key(vk, false);
        realinput::Key(vk, true);
        Pump(30);
    }
    EXPECT_TRUE(PumpUntil([&] { return rich->GetText() == L"abxz"; })) << rich->GetText().ToUtf8();
    DestroyWindow(hwnd);
    Pump(20, Route::Direct);
    owner.Close();
    Pump(20, Route::Direct);
    OrvSystem::Release();
}
