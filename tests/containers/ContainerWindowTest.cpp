// Panels and split layouts in real dialogs under the display server, driven by real mouse input:
// the content scrolls by the wheel and by the bars, clicks reach children in scrolled content, a
// split bar dragged resizes both divisions live and stops at its limits; pixels are read back.
#include <gtest/gtest.h>
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/containers/COrvLayout.h"
#include "controls/containers/COrvPanel.h"
#include "core/system/COrvHandler.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <vector>

namespace {

using namespace ContainersTestSkin;
using testpump::PumpUntil;

const COLORREF kBands[6] = {RGB(0, 200, 0),   RGB(0, 0, 120),   RGB(200, 200, 0),
                            RGB(0, 200, 200), RGB(200, 0, 200), RGB(120, 60, 0)};

class RecordingHandler : public COrvHandler {
public:
    LRESULT OnOrvMessage(UINT id, CString, UINT msg, WPARAM, LPARAM) override {
        seen.push_back({id, msg});
        return 0;
    }
    struct Seen {
        UINT id, msg;
    };
    std::vector<Seen> seen;
};

class ContainerWindowTest : public ::testing::Test {
protected:
    void Open(const CString& body, int width = 320, int height = 240) {
        dialog = new CDlgBase(102, nullptr);
        CString xml;
        xml.Format(L"<dlg width='%d' height='%d' crbk='FFFFFF'><body>", width, height);
        xml += body;
        xml += L"</body></dlg>";
        dialog->SetXmlContent(xml);
        ASSERT_TRUE(dialog->Create(102u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(100);
    }
    void TearDown() override {
        delete dialog;
        testpump::Pump(20);
    }
    void Settle() {
        PumpUntil([this] { return !GetUpdateRect(hwnd, nullptr, FALSE); }, 2000);
    }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    }
    bool PixelBecomes(int x, int y, COLORREF c) {
        return PumpUntil([&] { return Pixel(x, y) == c; }, 2000);
    }

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
};

// Six bands of 100 pixels in a panel 160 pixels high at (20, 20); a button below the fourth band.
CString BandPanel() {
    CString body = L"<div name='panel' id='50' pos='20,20,220,180' img-scroll='skin:scroll_v' scroll-width='12'>";
    for (int i = 0; i < 6; ++i) {
        CString band;
        band.Format(L"<rect name='band%d' pos='0,%d,180,%d' color='%02X%02X%02X'/>", i, i * 100, i * 100 + 100,
                    GetRValue(kBands[i]), GetGValue(kBands[i]), GetBValue(kBands[i]));
        body += band;
    }
    body += L"<button name='target' id='77' pos='20,305' width='100' height='30' title='Target'/>";
    body += L"</div>";
    return body;
}

// The band colour a window row shows at vertical offset v.
COLORREF BandAt(int windowY, int v) { return kBands[(windowY - 20 + v) / 100]; }

TEST_F(ContainerWindowTest, WheelAndBarScrollTheContentAndThePixelsFollow) {
    Open(BandPanel());
    auto* panel = dynamic_cast<COrvPanel*>(dialog->GetControl(50u));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetVirtualHeight(), 600);
    ASSERT_TRUE(panel->GetVScroll()->IsVisible());
    Settle();
    EXPECT_TRUE(PixelBecomes(100, 110, BandAt(110, 0)));
    EXPECT_TRUE(PixelBecomes(100, 130, BandAt(130, 0)));

    // Over a band (a child that takes no wheel) the panel itself scrolls: 3 notches, 3 rows of 10.
    for (int i = 0; i < 3; ++i) realinput::Wheel(hwnd, POINT{100, 100}, -120);
    ASSERT_TRUE(PumpUntil([&] { return panel->GetVScroll()->GetScrollCurrentPos() == 30; }));
    const int v = panel->GetOffsetY();
    EXPECT_EQ(v, 440 * 30 / 600);
    Settle();
    for (int y : {30, 100, 110, 125, 170}) EXPECT_TRUE(PixelBecomes(100, y, BandAt(y, v))) << y;

    // The thumb dragged down by 40 pixels moves the content further.
    const CRect thumb = panel->GetVScroll()->GetThumbRect();
    const POINT grab = {thumb.CenterPoint().x, thumb.CenterPoint().y};
    realinput::MoveTo(hwnd, grab, realinput::Approach{true, realinput::Rounding::Down, 500});
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    ASSERT_TRUE(PumpUntil([&] { return panel->GetVScroll()->GetThumbState() == COrvScroll::THUMB_PRESSED; }));
    realinput::MoveTo(hwnd, POINT{grab.x, grab.y + 40});
    ASSERT_TRUE(PumpUntil([&] { return panel->GetVScroll()->GetThumbRect().top == thumb.top + 40; }));
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return panel->GetVScroll()->GetThumbState() != COrvScroll::THUMB_PRESSED; }));
    const int dragged = panel->GetOffsetY();
    EXPECT_GT(dragged, v);
    Settle();
    for (int y : {30, 100, 170}) EXPECT_TRUE(PixelBecomes(100, y, BandAt(y, dragged))) << y;
    // The bar itself does not scroll: its thumb shows where it was dragged to.
    EXPECT_TRUE(PixelBecomes(214, panel->GetVScroll()->GetThumbRect().CenterPoint().y, kThumbHover));
}

TEST_F(ContainerWindowTest, ClickOnAChildInScrolledContentReachesThatChild) {
    Open(BandPanel());
    auto* panel = dynamic_cast<COrvPanel*>(dialog->GetControl(50u));
    ASSERT_NE(panel, nullptr);
    CControlBase* target = panel->GetControl(77u);
    ASSERT_NE(target, nullptr);
    RecordingHandler handler;
    target->SetHandler(&handler);
    Settle();
    // Not scrolled, the window point shows the third band: nothing is reported.
    realinput::Click(hwnd, POINT{60, 240 - 100}, realinput::Approach{true, realinput::Rounding::Down, 500});
    testpump::Pump(150);
    EXPECT_TRUE(handler.seen.empty());

    // Scrolled by 200 pixels the button (content 325..355) shows at window 125..155.
    panel->GetVScroll()->SetScrollCurrentPos(273);
    panel->GetVScroll()->UpdateControl(TRUE, FALSE);
    ASSERT_EQ(panel->GetOffsetY(), 200);
    Settle();
    realinput::Click(hwnd, POINT{60, 140}, realinput::Approach{true, realinput::Rounding::Down, 500});
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& s : handler.seen)
            if (s.id == 77u && s.msg == static_cast<UINT>(MSG_BUTTON_UP)) return true;
        return false;
    }));
    target->SetHandler(nullptr);
}

// Only a change of the vertical offset used to render the children again, so after a horizontal
// scroll alone a translucent child still showed what had been behind it before.
TEST_F(ContainerWindowTest, HorizontalScrollAloneRendersWhatComesIntoViewAgain) {
    Open(
        L"<rect name='red' pos='0,0,120,240' color='FF0000'/><rect name='blue' pos='120,0,320,240' color='0000FF'/>"
        L"<div name='panel' id='51' pos='20,20,220,180' img-scrollh='skin:scroll_h' scroll-width='12'>"
        L"<rect name='veil' pos='0,0,600,100' color='FFFFFF' begin-transparent='50' end-transparent='50'/></div>");
    auto* panel = dynamic_cast<COrvPanel*>(dialog->GetControl(51u));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->GetHScroll()->IsVisible());
    ASSERT_FALSE(panel->GetVScroll()->IsVisible());
    Settle();
    const COLORREF overRed = Pixel(100, 60);
    const COLORREF overBlue = Pixel(200, 60);
    ASSERT_NE(overRed, overBlue);

    panel->GetHScroll()->SetScrollCurrentPos(300);
    panel->GetHScroll()->UpdateControl(TRUE, FALSE);
    ASSERT_GT(panel->GetOffsetX(), 100);
    ASSERT_EQ(panel->GetOffsetY(), 0);
    Settle();
    EXPECT_EQ(Pixel(100, 60), overRed);
    EXPECT_EQ(Pixel(200, 60), overBlue);
}

// Two divisions split by a 6-pixel bar at 100; the first may be 50 to 200 pixels high.
CString SplitLayout(LPCWSTR imm) {
    CString body;
    body.Format(
        L"<layout name='split' id='60' pos='0,0,-0,-0' img-split='skin:split' split-imm='%s'>"
        L"<layout-div div-pos='100' min-pos='50' max-pos='200'><rect name='top' pos='0,0,-0,-0' color='00A000'/>"
        L"</layout-div>"
        L"<layout-div><rect name='bottom' pos='0,0,-0,-0' color='A0A000'/></layout-div></layout>",
        imm);
    return body;
}

TEST_F(ContainerWindowTest, SplitBarDraggedResizesBothDivisionsLiveAndStopsAtItsLimits) {
    Open(SplitLayout(L"1"), 240, 300);
    auto* layout = dynamic_cast<COrvLayout*>(dialog->GetControl(60u));
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetSplitWidth(), 6);
    ASSERT_EQ(layout->GetDiv(0)->splitRect, CRect(0, 100, 240, 106));
    Settle();
    const COLORREF top = RGB(0, 0xA0, 0), bottom = RGB(0xA0, 0xA0, 0);
    EXPECT_TRUE(PixelBecomes(120, 103, kSplit));
    EXPECT_TRUE(PixelBecomes(120, 98, top));
    EXPECT_TRUE(PixelBecomes(120, 108, bottom));

    const realinput::Approach settled{true, realinput::Rounding::Down, 500};
    realinput::MoveTo(hwnd, POINT{120, 103}, settled);
    ASSERT_TRUE(PumpUntil([&] { return layout->IsOverSplit() != FALSE; }));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    ASSERT_TRUE(PumpUntil([&] { return layout->GetSplitState() == COrvLayout::SPLIT_DRAG; }));
    // Live: both divisions change while the button is still held.
    realinput::MoveTo(hwnd, POINT{120, 150});
    ASSERT_TRUE(PumpUntil([&] { return layout->GetDiv(0)->splitRect.top == 150; }));
    EXPECT_EQ(layout->GetDiv(0)->panel->GetRect(), CRect(0, 0, 240, 149));
    EXPECT_EQ(layout->GetDiv(1)->panel->GetRect(), CRect(0, 156, 240, 300));
    Settle();
    EXPECT_TRUE(PixelBecomes(120, 140, top));
    EXPECT_TRUE(PixelBecomes(120, 153, kSplit));
    EXPECT_TRUE(PixelBecomes(120, 160, bottom));
    // Past its limits the bar stops at the minimum and the maximum.
    realinput::MoveTo(hwnd, POINT{120, 10});
    ASSERT_TRUE(PumpUntil([&] { return layout->GetDiv(0)->splitRect.top == 50; }));
    realinput::MoveTo(hwnd, POINT{120, 290});
    ASSERT_TRUE(PumpUntil([&] { return layout->GetDiv(0)->splitRect.top == 200; }));
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return layout->GetSplitState() != COrvLayout::SPLIT_DRAG; }));
    Settle();
    EXPECT_TRUE(PixelBecomes(120, 195, top));
    EXPECT_TRUE(PixelBecomes(120, 203, kSplit));
    EXPECT_TRUE(PixelBecomes(120, 210, bottom));
}

TEST_F(ContainerWindowTest, WithoutLiveDragTheDivisionsTakeTheReleasePosition) {
    Open(SplitLayout(L"0"), 240, 300);
    auto* layout = dynamic_cast<COrvLayout*>(dialog->GetControl(60u));
    ASSERT_NE(layout, nullptr);
    Settle();
    const realinput::Approach settled{true, realinput::Rounding::Down, 500};
    realinput::MoveTo(hwnd, POINT{120, 102}, settled);
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    ASSERT_TRUE(PumpUntil([&] { return layout->GetSplitState() == COrvLayout::SPLIT_DRAG; }));
    // The press itself puts the bar under the pointer.
    EXPECT_EQ(layout->GetDiv(0)->splitRect.top, 102);
    realinput::MoveTo(hwnd, POINT{120, 170}, settled);
    testpump::Pump(100);
    EXPECT_EQ(layout->GetDiv(0)->splitRect.top, 102);
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return layout->GetDiv(0)->splitRect.top == 170; }));
}

}  // namespace
