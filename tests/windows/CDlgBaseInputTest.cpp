// The dialog's input handling with real windows and real input: a press that comes back to a window
// whose activation changed, the Tab walk through nested panels and tab pages, and what lies inside a
// disabled panel.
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

// The codes the control named "ok" reports (its pointer reports apart).
class OkRecorder : public COrvHandler {
public:
    LRESULT OnOrvMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
        if (name != L"ok") return 0;
        if (msg == MSG_MOUSE_MOVE || msg == MSG_MOUSE_LEAVE)
            ++pointerReports;
        else
            codes.push_back(msg);
        return 0;
    }
    std::vector<UINT> codes;
    int pointerReports = 0;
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

// A disabled panel shuts off everything inside it, however deep, whether it was disabled in the skin
// or from code while the button had the focus: no Tab stop either way round, no Space or Return
// (with the focus given from code), no hover and no click. The enabled panel shows each of them.
TEST_F(CDlgBaseInputTest, ControlsInsideADisabledPanelTakeNoInput) {
    struct Case {
        const char* name;
        const wchar_t* open;  // the panels around the button, and their ends
        const wchar_t* close;
        bool disableFromCode;  // "outer" is disabled after a real Tab gave the button the focus
        bool reachable;
    };
    const Case cases[] = {
        {"enabled", L"<div name='outer' pos='100,40,260,200'>", L"</div>", false, true},
        {"disabled", L"<div name='outer' pos='100,40,260,200' disable='1'>", L"</div>", false, false},
        {"in a panel inside a disabled one",
         L"<div name='outer' pos='100,40,260,200' disable='1'><div pos='0,0,-0,-0'>", L"</div></div>", false, false},
        {"disabled inside an enabled panel",
         L"<div name='outer' pos='100,40,260,200'><div pos='0,0,-0,-0' disable='1'>", L"</div></div>", false, false},
        {"disabled from code while focused", L"<div name='outer' pos='100,40,260,200'><div pos='0,0,-0,-0'>",
         L"</div></div>", true, false},
    };
    const std::vector<UINT> kClick = {MSG_BUTTON_DOWN, MSG_BUTTON_UP};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* handler = new OkRecorder;
        std::wstring xml = L"<dlg width='380' height='220'><body><button name='before' pos='10,10,80,30'/>";
        xml += c.open;
        xml += L"<button name='ok' pos='10,10,90,40' shortcut='Return' orvmsg='mousemove'/>";
        xml += c.close;
        xml += L"<button name='after' pos='300,10,370,30'/></body></dlg>";
        CDlgBase* d = Open(xml.c_str(), handler);
        const HWND hwnd = d->GetSafeHwnd();
        CControlBase* ok = d->GetControl(CString(L"ok"));
        CControlBase* before = d->GetControl(CString(L"before"));
        ASSERT_TRUE(ok && before);
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        realinput::MoveTo(nullptr, POINT{1200, 1000});
        ASSERT_TRUE(PumpUntil([&] { return d->GetHoverControl() == nullptr && GetFocus() == hwnd; }));
        if (c.disableFromCode) {
            d->SetFocusControl(before);
            realinput::Tap(VK_TAB);
            ASSERT_TRUE(PumpUntil([&] { return d->GetFocusControl() == ok; }));
            d->SetControlDisable(d->GetControl(CString(L"outer")), TRUE);
        }

        // Space while focused, then its Return shortcut.
        d->SetFocusControl(ok);
        for (WORD key : {WORD(VK_SPACE), WORD(VK_RETURN)}) {
            realinput::Tap(key);
            Pump(40);
        }
        std::vector<UINT> expected;
        if (c.reachable) expected = {MSG_BUTTON_DOWN, MSG_BUTTON_UP, MSG_BUTTON_DOWN, MSG_BUTTON_UP};
        EXPECT_EQ(handler->codes, expected) << "Space and Return";

        // A click, the pointer coming from beside the button.
        handler->codes.clear();
        realinput::Approach how;
        how.waitMs = 1000;
        realinput::MoveTo(hwnd, POINT{154, 62}, how);
        Pump(30);
        realinput::Click(hwnd, POINT{150, 65}, how);
        PumpUntil([&] { return handler->codes.size() >= 2; }, c.reachable ? 1000 : 300);
        EXPECT_EQ(handler->codes, c.reachable ? kClick : std::vector<UINT>()) << "click";
        EXPECT_EQ(handler->pointerReports > 0, c.reachable) << "hover";
        realinput::MoveTo(nullptr, POINT{1200, 1000});
        Pump(30);

        // Tab three times from "before", then Shift+Tab three times.
        d->SetFocusControl(before);
        std::vector<std::wstring> names;
        for (bool back : {false, false, false, true, true, true}) {
            realinput::Tap(VK_TAB, back);
            Pump(30);
            CControlBase* focus = d->GetFocusControl();
            names.push_back(focus ? focus->GetName().GetString() : L"-");
        }
        if (c.reachable)
            EXPECT_EQ(names, (std::vector<std::wstring>{L"ok", L"after", L"before", L"after", L"ok", L"before"}));
        else
            EXPECT_EQ(names,
                      (std::vector<std::wstring>{L"after", L"before", L"after", L"before", L"after", L"before"}));
        d->DestroyWindow();
        Pump(20);
    }
}

}  // namespace
