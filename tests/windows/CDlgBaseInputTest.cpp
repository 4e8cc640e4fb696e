// The dialog's input handling with real windows and real input: a press that comes back to a window
// whose activation changed, and the Tab walk through nested panels and tab pages.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/PumpedInput.h"
#include "tests/support/RealInput.h"
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <string>
#include <vector>

namespace {

using namespace testpump;

// The codes the control named "ok" reports.
class OkRecorder : public COrvHandler {
public:
    LRESULT OnOrvMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
        if (name == L"ok") codes.push_back(msg);
        return 0;
    }
    std::vector<UINT> codes;
};

class CDlgBaseInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }
    void TearDown() override {
        for (CDlgBase* d : owned) delete d;
        owned.clear();
        OrvSystem::Release();
        Pump(10);
    }
    CDlgBase* Open(const wchar_t* xml, COrvHandler* handler = nullptr) {
        auto* d = new CDlgBase(102, nullptr);
        owned.push_back(d);
        d->SetXmlContent(xml);
        if (handler) {
            sys->AddOrvHandler(handler);
            d->SetHandler(handler);
        }
        EXPECT_TRUE(d->Create(102u, nullptr));
        Pump(60);
        return d;
    }
    OrvSystem* sys = nullptr;
    std::vector<CDlgBase*> owned;
};

TEST_F(CDlgBaseInputTest, PressAfterAnotherWindowWasActiveReachesTheControlUnderTheRestingPointer) {
    struct Case {
        const char* name;
        DWORD down, up;
        std::vector<UINT> reports;
    };
    const Case cases[] = {
        {"left", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, {MSG_BUTTON_DOWN, MSG_BUTTON_UP}},
        {"right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, {MSG_MOUSE_RDOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* handler = new OkRecorder;
        CDlgBase* d = Open(
            L"<dlg width='240' height='160'><body>"
            L"<button name='ok' pos='40,40,160,80' orvmsg='mouserdown'/>"
            L"</body></dlg>",
            handler);
        const HWND hwnd = d->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        pumpedinput::MoveTo(hwnd, POINT{10, 10});
        pumpedinput::MoveTo(hwnd, POINT{100, 60});
        ASSERT_NE(d->GetHoverControl(), nullptr);

        // Another window takes the activation, away from the pointer.
        const HWND other = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 1100, 900, 80, 60,
                                           nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(other, nullptr);
        SetForegroundWindow(other);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other && d->GetHoverControl() == nullptr; }));
        Pump(30);

        // Press and release queued together: a press that starts a drag of the window finds its
        // release waiting instead of holding the test in the move loop.
        realinput::Buttons({c.down, c.up});
        PumpUntil([&] { return handler->codes.size() >= c.reports.size(); }, 1000);
        EXPECT_EQ(handler->codes, c.reports);
        DestroyWindow(other);
        d->DestroyWindow();
        Pump(20);
    }
}

// Regression: Tab with the pointer away left the first body control as the hover control; a press on
// another control without a move before it found that one, not under the pointer, and dragged the
// window instead.
TEST_F(CDlgBaseInputTest, PressAfterTabReachesTheControlUnderThePointer) {
    auto* handler = new OkRecorder;
    CDlgBase* d = Open(
        L"<dlg width='240' height='160'><body>"
        L"<button name='first' pos='10,10,80,30'/>"
        L"<button name='ok' pos='40,60,160,100'/>"
        L"</body></dlg>",
        handler);
    const HWND hwnd = d->GetSafeHwnd();
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    realinput::MoveTo(nullptr, POINT{1200, 1000});
    ASSERT_TRUE(PumpUntil([&] { return d->GetHoverControl() == nullptr && GetFocus() == hwnd; }));
    realinput::Key(VK_TAB, false);
    realinput::Key(VK_TAB, true);
    Pump(40);
    ASSERT_NE(d->GetFocusControl(), nullptr);
    // Onto the button without a move the window sees: the moves that putting the pointer there
    // makes are taken away before the window gets them, then the button is pressed.
    POINT at = {100, 80};
    ClientToScreen(hwnd, &at);
    SetCursorPos(at.x, at.y);
    const DWORD until = GetTickCount() + 150;
    while (GetTickCount() < until) {
        MSG m;
        while (PeekMessageW(&m, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {}
        Sleep(5);
    }
    ASSERT_EQ(d->GetHoverControl(), d->GetControl(CString(L"first"))) << "the Tab walk left no other hover control";
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    PumpUntil([&] { return handler->codes.size() >= 2; }, 1000);
    EXPECT_EQ(handler->codes, (std::vector<UINT>{MSG_BUTTON_DOWN, MSG_BUTTON_UP}));
}

TEST_F(CDlgBaseInputTest, TabReachesTheStopsInNestedPanelsAndTheShownPageInTreeOrder) {
    CDlgBase* d = Open(
        L"<dlg width='520' height='260'><body>"
        L"<button name='flat' pos='10,10,80,30'/>"
        L"<div name='outer' pos='10,40,200,250'>"
        L" <button name='o1' pos='10,10,80,30'/>"
        L" <button name='o2' pos='10,40,80,60'/>"
        L" <div name='inner' pos='10,70,180,200'><button name='i1' pos='10,10,80,30'/></div>"
        L" <div name='hidden' show='0' pos='10,160,180,200'><button name='h1' pos='0,0,60,20'/></div>"
        L"</div>"
        L"<tabctrl name='tabs' pos='210,10,420,250' tab-height='30' item-width='80'>"
        L" <tab name='p1' title='One' pos='0,30,-0,-0'><button name='t1' pos='10,10,80,30'/></tab>"
        L" <tab name='p2' title='Two' pos='0,30,-0,-0'><button name='t2' pos='10,10,80,30'/></tab>"
        L"</tabctrl>"
        L"<button name='last' pos='430,10,510,30'/>"
        L"</body></dlg>");
    const HWND hwnd = d->GetSafeHwnd();
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    realinput::MoveTo(nullptr, POINT{1200, 1000});
    ASSERT_TRUE(PumpUntil([&] { return d->GetHoverControl() == nullptr && GetFocus() == hwnd; }));

    auto walk = [&](bool back) {
        std::vector<std::wstring> names;
        for (int i = 0; i < 7; ++i) {
            realinput::Tap(VK_TAB, back);
            Pump(30);
            CControlBase* focus = d->GetFocusControl();
            names.push_back(focus ? focus->GetName().GetString() : L"-");
        }
        return names;
    };
    EXPECT_EQ(walk(false), (std::vector<std::wstring>{L"flat", L"o1", L"o2", L"i1", L"t1", L"last", L"flat"}));
    EXPECT_EQ(walk(true), (std::vector<std::wstring>{L"last", L"t1", L"i1", L"o2", L"o1", L"flat", L"last"}));
}

}  // namespace
