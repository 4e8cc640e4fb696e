// The "activex" control hosting the test object in real dialogs: creation by module and by class,
// the call order the object sees, windowed and windowless activation, input, and release.
#include <gtest/gtest.h>
#include "activex/CActiveXCtrl.h"
#include "activex/COrvActiveX.h"
#include "controls/containers/COrvRichEdit.h"
#include "controls/containers/COrvTabCtrl.h"
#include "tests/activex/ActiveXTestEnv.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PressCounter.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <memory>

namespace {

using namespace ActiveXTestEnv;
using TestActiveXObject::kClickedColour;
using TestActiveXObject::kClsidText;
using TestActiveXObject::kDrawColour;
using TestActiveXObject::kWindowColour;

const DWORD kWait = 3000;

COLORREF ScreenPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

CRect ChildRectInParent(HWND child) {
    CRect rc;
    GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

CString Himetric(int cx, int cy) {
    SIZE px = {cx, cy}, hm = {};
    PixelToHiMetric(px, hm);
    CString s;
    s.Format(L"SetExtent(1,%ld,%ld)", hm.cx, hm.cy);
    return s;
}

// One dialog holding one "activex" element written by the test.
class ActiveXDialog {
public:
    explicit ActiveXDialog(const CString& element, int width = 200, int height = 140) {
        CString xml;
        xml.Format(L"<dlg width='%d' height='%d'><body>%s</body></dlg>", width, height, element.GetString());
        m_dialog = new CDlgBase(102, nullptr);
        m_dialog->SetXmlContent(xml);
        m_created = m_dialog->Create(102u, nullptr) != FALSE;
        if (m_created) {
            m_dialog->ShowWindow(SW_SHOWNOACTIVATE);
            testpump::Pump(30);
        }
    }
    ~ActiveXDialog() { Destroy(); }
    void Destroy() {
        delete m_dialog;
        m_dialog = nullptr;
        testpump::Pump(20);
    }
    bool Created() const { return m_created; }
    HWND Hwnd() const { return m_dialog ? m_dialog->GetSafeHwnd() : nullptr; }
    COrvActiveX* Control(UINT id = 31) { return dynamic_cast<COrvActiveX*>(Any(id)); }
    CControlBase* Any(UINT id) { return m_dialog ? m_dialog->GetControl(id) : nullptr; }

private:
    CDlgBase* m_dialog = nullptr;
    bool m_created = false;
};

// The extra attributes come before "clsid": they are applied before the object is made.
CString ModuleElement(LPCWSTR extra = L"", LPCWSTR pos = L"20,30,120,80") {
    CString e;
    e.Format(L"<activex name='ax' id='31' %s modulename='%s' clsid='%s' pos='%s'/>", extra, TestActiveXObject::kDllName,
             kClsidText, pos);
    return e;
}

TEST(ActiveXHostTest, ModuleObjectIsMadeInOrderAndItsWindowFollowsTheControl) {
    Reset(0);
    ActiveXDialog dlg(ModuleElement());
    ASSERT_TRUE(dlg.Created());
    COrvActiveX* ax = dlg.Control();
    ASSERT_NE(ax, nullptr);
    ASSERT_EQ(Alive(), 1);

    // "clsid" comes before "pos": the object is made and activated on an empty rectangle, then
    // gets its extent and rectangles when the position is applied.
    const CString expected = CString(
                                 L"Created;GetMiscStatus;InitNew;SetClientSite(1);SetHostNames(UIActiveX);"
                                 L"DoVerb(-5,0,0,0,0);SetObjectRects(0,0,0,0);OnInPlaceActivate(0,0);GetWindow(0,1);") +
                             L"GetWindowContext(0,cb=" + CString(std::to_wstring(sizeof(OLEINPLACEFRAMEINFO)).c_str()) +
                             L",accel=0,entries=0,pos=0,0,0,0);" + Himetric(100, 50) + L";SetObjectRects(0,0,100,50);";
    EXPECT_EQ(Log().Left(expected.GetLength()), expected) << Log().ToUtf8();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    if (dpi == 96) {
        EXPECT_EQ(Himetric(100, 50), CString(L"SetExtent(1,2646,1323)"));
    }

    HWND host = ax->GetControlWnd();
    ASSERT_TRUE(IsWindow(host));
    wchar_t cls[32] = {};
    GetClassNameW(host, cls, 32);
    EXPECT_STREQ(cls, L"ActiveXWnd");
    EXPECT_EQ(GetParent(host), dlg.Hwnd());
    EXPECT_EQ(ChildRectInParent(host), CRect(20, 30, 120, 80));
    HWND objectWnd = ObjectWindow();
    ASSERT_TRUE(IsWindow(objectWnd));
    EXPECT_EQ(GetParent(objectWnd), host);
    EXPECT_EQ(ChildRectInParent(objectWnd), CRect(0, 0, 100, 50));
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), 70, 55) == kWindowColour; }, kWait));
    EXPECT_NE(ScreenPixel(dlg.Hwnd(), 10, 10), kWindowColour);

    ax->SetRect(CRect(60, 40, 140, 100));
    EXPECT_EQ(ChildRectInParent(host), CRect(60, 40, 140, 100));
    EXPECT_EQ(ChildRectInParent(objectWnd), CRect(0, 0, 80, 60));
    EXPECT_TRUE(Log().Find(Himetric(80, 60) + L";SetObjectRects(0,0,80,60);") >= 0) << Log().ToUtf8();
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), 130, 95) == kWindowColour; }, kWait));

    // Hiding the control hides the object's window with it.
    ax->SetControlVisible(FALSE);
    EXPECT_FALSE(IsWindowVisible(host));
    ax->SetControlVisible(TRUE);
    EXPECT_TRUE(IsWindowVisible(host));

    // Destroying the dialog closes the object, takes the site back and lets the object go.
    Reset(0);
    dlg.Destroy();
    EXPECT_FALSE(IsWindow(host));
    EXPECT_EQ(Alive(), 0);
    EXPECT_EQ(Log(), CString(L"Close(1);SetClientSite(0);Destroyed;")) << Log().ToUtf8();
}

// Regression: showing the control showed its object's window by the control's own flag, also
// inside a hidden panel, where nothing of the control is drawn.
TEST(ActiveXHostTest, ObjectWindowShowsOnlyWhileTheControlIsVisibleInItsParents) {
    Reset(0);
    CString element = L"<div name='holder' id='40' pos='0,0,200,140'>" + ModuleElement() + L"</div>";
    ActiveXDialog dlg(element);
    ASSERT_TRUE(dlg.Created());
    COrvActiveX* ax = dlg.Control();
    ASSERT_NE(ax, nullptr);
    HWND host = ax->GetControlWnd();
    ASSERT_TRUE(IsWindow(host));
    ASSERT_TRUE(testpump::PumpUntil([&] { return IsWindowVisible(host) != FALSE; }, kWait));
    auto* holder = dynamic_cast<CControlBase*>(ax->GetParent());
    ASSERT_NE(holder, nullptr);
    holder->SetVisible(FALSE);
    EXPECT_FALSE(IsWindowVisible(host));
    ax->SetVisible(FALSE);
    ax->SetVisible(TRUE);
    EXPECT_FALSE(IsWindowVisible(host)) << "shown inside a hidden panel";
    holder->SetVisible(TRUE);
    EXPECT_TRUE(IsWindowVisible(host));
}

// Regression: a hosted object's window kept the keyboard focus when its control was hidden (and an
// object may take the focus back on its own later, as the system's web browser does), so keys
// typed into the dialog's rich edit went to the hidden window; and a click on a windowless control
// left the focus in the object's window.
TEST(ActiveXHostTest, AHiddenObjectWindowGivesItsKeysToTheDialogAndAClickTakesTheFocusBack) {
    Reset(0);
    // The pointer goes back where it was: later tests take their hover from where it rests.
    POINT pointerWas = {};
    GetCursorPos(&pointerWas);
    struct PointerBack {
        POINT at;
        ~PointerBack() { SetCursorPos(at.x, at.y); }
    } pointerBack{pointerWas};
    ActiveXDialog dlg(ModuleElement() + L"<richedit name='rich' id='32' pos='20,90,180,130' multiline='1'/>", 200, 140);
    ASSERT_TRUE(dlg.Created());
    SetForegroundWindow(dlg.Hwnd());
    COrvActiveX* ax = dlg.Control();
    ASSERT_NE(ax, nullptr);
    HWND objectWnd = ObjectWindow();
    ASSERT_TRUE(IsWindow(objectWnd));
    auto* rich = dynamic_cast<COrvRichEdit*>(dlg.Any(32));
    ASSERT_NE(rich, nullptr);
    ASSERT_TRUE(testpump::PumpUntil([&] { return IsWindowVisible(objectWnd) != FALSE; }, kWait));

    // A click on the dialog's bare background takes the focus from the object's window.
    SetFocus(objectWnd);
    ASSERT_EQ(GetFocus(), objectWnd);
    const realinput::Approach settle{true, realinput::Rounding::Down, 500};
    POINT at = {160, 20};
    ClientToScreen(dlg.Hwnd(), &at);
    ASSERT_EQ(WindowFromPoint(at), dlg.Hwnd());
    realinput::Click(dlg.Hwnd(), POINT{160, 20}, settle);
    EXPECT_TRUE(testpump::PumpUntil([&] { return GetFocus() == dlg.Hwnd(); }, kWait)) << GetFocus();

    // The rich edit has the focus; the object hides, and its window takes the keyboard focus.
    realinput::Click(dlg.Hwnd(), POINT{100, 110}, settle);
    ASSERT_TRUE(testpump::PumpUntil([&] { return GetFocus() == dlg.Hwnd(); }, kWait));
    ax->SetControlVisible(FALSE);
    ASSERT_FALSE(IsWindowVisible(objectWnd) && IsWindowVisible(GetParent(objectWnd)));
    SetFocus(objectWnd);
    ASSERT_EQ(GetFocus(), objectWnd);
    realinput::Key('K', false);
    realinput::Key('K', true);
    EXPECT_TRUE(testpump::PumpUntil([&] { return rich->GetText() == L"k"; }, kWait)) << rich->GetText().ToUtf8();
    EXPECT_EQ(GetFocus(), dlg.Hwnd());
}

// Regression: keys typed into a windowed object went through the dialog's own key handling: Return
// and Escape were eaten, Tab moved the framework's focus, shortcuts fired, and the object's
// accelerators were never offered. The object now sees each key first, and its window gets what
// the object leaves.
TEST(ActiveXHostTest, KeysTypedIntoAnObjectGoToTheObjectFirstAndThenToItsWindow) {
    Reset(0);
    ActiveXDialog dlg(ModuleElement() +
                          L"<button name='enter' id='33' pos='20,100,90,130' shortcut='RETURN'/>"
                          L"<button name='tab' id='34' pos='100,100,170,130' shortcut='TAB'/>",
                      200, 140);
    ASSERT_TRUE(dlg.Created());
    PressCounter counter;
    dlg.Any(33)->SetHandler(&counter);
    dlg.Any(34)->SetHandler(&counter);
    HWND objectWnd = ObjectWindow();
    ASSERT_TRUE(IsWindow(objectWnd));
    SetForegroundWindow(dlg.Hwnd());
    SetFocus(objectWnd);
    ASSERT_EQ(GetFocus(), objectWnd);
    Reset(0);
    auto press = [](WORD vk) {
        realinput::Key(vk, false);
        realinput::Key(vk, true);
    };
    press(VK_RETURN);
    press(VK_F5);
    press(VK_TAB);
    EXPECT_TRUE(testpump::PumpUntil([] { return Log().Find(L"WindowKey(9)") >= 0; }, kWait)) << Log().ToUtf8();
    EXPECT_EQ(Log(), CString(L"Accelerator(d);WindowKey(d);Accelerator(74);Accelerator(9);WindowKey(9);"))
        << Log().ToUtf8();
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(GetFocus(), objectWnd);
    dlg.Any(33)->SetHandler(nullptr);
    dlg.Any(34)->SetHandler(nullptr);
}

// Regression: a windowed object was closed only when the control was deleted, after the dialog's
// child windows (its own among them) were gone; the dialog's OnHostWindowDestroy, called while they
// exist, closes it now.
TEST(ActiveXHostTest, DestroyingTheDialogWindowClosesTheObjectWhileItsWindowExists) {
    Reset(0);
    ActiveXDialog dlg(ModuleElement());
    ASSERT_NE(dlg.Control(), nullptr);
    ASSERT_NE(ObjectWindow(), nullptr);
    Reset(0);
    // The window goes first; the C++ objects stay until the dialog object is deleted.
    ::DestroyWindow(dlg.Hwnd());
    EXPECT_EQ(Log().Find(L"WindowGoneBeforeClose"), -1) << Log().ToUtf8();
    EXPECT_EQ(Log(), CString(L"Close(1);SetClientSite(0);Destroyed;")) << Log().ToUtf8();
    EXPECT_EQ(Alive(), 0);
    dlg.Destroy();
    EXPECT_EQ(Log(), CString(L"Close(1);SetClientSite(0);Destroyed;")) << Log().ToUtf8();
}

TEST(ActiveXHostTest, ClientSiteComesFirstWhenTheObjectAsksForIt) {
    Reset(TestActiveXObject::MODE_SETCLIENTSITEFIRST);
    ActiveXDialog dlg(ModuleElement());
    ASSERT_NE(dlg.Control(), nullptr);
    const CString order = L"Created;GetMiscStatus;SetClientSite(1);InitNew;SetHostNames(UIActiveX);";
    EXPECT_EQ(Log().Left(order.GetLength()), order) << Log().ToUtf8();
    dlg.Destroy();
    EXPECT_EQ(Alive(), 0);
}

// The class registered for the run is found by CLSID and by ProgID through CoCreateInstance.
TEST(ActiveXHostTest, RegisteredClassIsMadeByClsidAndByProgId) {
    for (LPCWSTR clsid : {kClsidText, TestActiveXObject::kProgId}) {
        Reset(0);
        CString e;
        e.Format(L"<activex name='ax' id='31' clsid='%s' pos='20,30,120,80'/>", clsid);
        ActiveXDialog dlg(e);
        COrvActiveX* ax = dlg.Control();
        ASSERT_NE(ax, nullptr);
        EXPECT_EQ(ax->GetCLSID(), TestActiveXObject::kClsid) << CString(clsid).ToUtf8();
        // Made by COM from the registered file: its window shows the object's colour. (After Wine's
        // browser object ran in this process, COM may map the file a second time, so the counters
        // of the copy this test reads are not asked here.)
        ASSERT_NE(ax->GetSite(), nullptr);
        EXPECT_TRUE(IsWindow(ax->GetControlWnd()));
        EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), 70, 55) == kWindowColour; }, kWait));
        dlg.Destroy();
    }
}

TEST(ActiveXHostTest, DelayedCreationWaitsForThePosition) {
    Reset(0);
    CString e;
    e.Format(L"<activex name='ax' id='31' delaycreate='true' modulename='%s' clsid='%s' pos='20,30,120,80'/>",
             TestActiveXObject::kDllName, kClsidText);
    ActiveXDialog dlg(e);
    ASSERT_NE(dlg.Control(), nullptr);
    // Made once the rectangle is known: the object is activated on it.
    EXPECT_TRUE(Log().Find(L"DoVerb(-5,20,30,120,80)") >= 0) << Log().ToUtf8();
    EXPECT_EQ(ChildRectInParent(dlg.Control()->GetControlWnd()), CRect(20, 30, 120, 80));
}

// Watches this thread's "ActiveXWnd" windows and keeps where the first one was, in its parent's
// coordinates, when it first became visible.
class FirstShowWatch {
public:
    FirstShowWatch() {
        s_self = this;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    ~FirstShowWatch() {
        if (m_hook) UnhookWindowsHookEx(m_hook);
        s_self = nullptr;
    }
    bool Hooked() const { return m_hook != nullptr; }
    int Shows() const { return m_shows; }
    CRect FirstRect() const { return m_first; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Shown by ShowWindow (or made visible) it hears WM_SHOWWINDOW; shown by SetWindowPos,
        // WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW.
        bool shown = false;
        if (code == HC_ACTION && s_self && msg) {
            if (msg->message == WM_SHOWWINDOW) shown = msg->wParam != FALSE;
            if (msg->message == WM_WINDOWPOSCHANGED) {
                const auto* pos = reinterpret_cast<const WINDOWPOS*>(msg->lParam);
                shown = pos && (pos->flags & SWP_SHOWWINDOW);
            }
        }
        if (shown) {
            wchar_t cls[32] = {};
            GetClassNameW(msg->hwnd, cls, 32);
            if (wcscmp(cls, L"ActiveXWnd") == 0 && s_self->m_shows++ == 0)
                s_self->m_first = ChildRectInParent(msg->hwnd);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static FirstShowWatch* s_self;
    HHOOK m_hook = nullptr;
    int m_shows = 0;
    CRect m_first;
};
FirstShowWatch* FirstShowWatch::s_self = nullptr;

// Regression: the object's child window was made visible at the dialog's origin with no size and
// only then moved to the control, each step a repaint of its own.
TEST(ActiveXHostTest, ObjectWindowFirstShowsWhereTheControlIs) {
    const struct {
        const wchar_t* name;
        const wchar_t* extra;
    } cases[] = {
        {L"created before its position", L""},
        {L"created at its position", L"delaycreate='true'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        Reset(0);
        CString e;
        e.Format(L"<activex name='ax' id='31' %s modulename='%s' clsid='%s' pos='20,30,120,80'/>", c.extra,
                 TestActiveXObject::kDllName, kClsidText);
        FirstShowWatch watch;
        ASSERT_TRUE(watch.Hooked());
        ActiveXDialog dlg(e);
        ASSERT_NE(dlg.Control(), nullptr);
        HWND host = dlg.Control()->GetControlWnd();
        ASSERT_TRUE(IsWindow(host));
        EXPECT_TRUE(IsWindowVisible(host));
        EXPECT_GE(watch.Shows(), 1);
        EXPECT_EQ(watch.FirstRect(), CRect(20, 30, 120, 80));
        EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), 70, 55) == kWindowColour; }, kWait));
    }
}

TEST(ActiveXHostTest, WindowlessObjectDrawsIntoTheDialogAndGetsItsClicks) {
    Reset(TestActiveXObject::MODE_WINDOWLESS);
    ActiveXDialog dlg(ModuleElement());
    COrvActiveX* ax = dlg.Control();
    ASSERT_NE(ax, nullptr);
    ASSERT_NE(ax->GetSite(), nullptr);
    EXPECT_TRUE(ax->GetSite()->IsWindowless());
    EXPECT_TRUE(ax->GetSite()->IsInPlace());
    EXPECT_EQ(ax->GetControlWnd(), dlg.Hwnd());  // no window of its own
    EXPECT_EQ(ObjectWindow(), nullptr);
    EXPECT_TRUE(Log().Find(L"CanWindowlessActivate(0);SetObjectRects(0,0,0,0);OnInPlaceActivateEx(0);") >= 0)
        << Log().ToUtf8();
    EXPECT_TRUE(Log().Find(L"SetObjectRects(20,30,120,80)") >= 0) << Log().ToUtf8();

    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), 70, 55) == kDrawColour; }, kWait));
    EXPECT_NE(ScreenPixel(dlg.Hwnd(), 10, 10), kDrawColour);
    EXPECT_GT(DrawCount(), 0);
    EXPECT_EQ(CRect(LastDraw()), CRect(20, 30, 120, 80));

    PostMessageW(dlg.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 55));
    PostMessageW(dlg.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(70, 55));
    EXPECT_TRUE(testpump::PumpUntil([&] { return Log().Find(L"OnWindowMessage(0x202,70,55)") >= 0; }, kWait));
    EXPECT_TRUE(Log().Find(L"OnWindowMessage(0x201,70,55);Site(focus=0,capture=0,dc=0,invalidate=0)") >= 0)
        << Log().ToUtf8();
    EXPECT_TRUE(ax->GetSite()->IsFocused());
    EXPECT_FALSE(ax->GetSite()->IsCaptured());
    // The site's repaint request redraws the object in its new colour.
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), 70, 55) == kClickedColour; }, kWait));

    // Hidden, it is no longer drawn.
    ax->SetControlVisible(FALSE);
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), 70, 55) != kClickedColour; }, kWait));

    dlg.Destroy();
    EXPECT_EQ(Alive(), 0);
    EXPECT_TRUE(Log().Find(L"Close(1);SetClientSite(0);Destroyed;") >= 0) << Log().ToUtf8();
}

// Regression: the site's ShowObject drew into the object's child window with the control's
// rectangle in the dialog, so a windowed object's drawing landed displaced by the control's offset.
TEST(ActiveXHostTest, ShowObjectDrawsTheObjectOverTheControlsRectangle) {
    const struct {
        const wchar_t* name;
        int mode;
        CRect bounds;  // in the client coordinates of the window drawn into
    } cases[] = {
        {L"windowed, into its child window", TestActiveXObject::MODE_NOWINDOW, CRect(0, 0, 100, 50)},
        {L"windowless, into the dialog", TestActiveXObject::MODE_WINDOWLESS, CRect(20, 30, 120, 80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        Reset(c.mode);
        ActiveXDialog dlg(ModuleElement());
        COrvActiveX* ax = dlg.Control();
        ASSERT_NE(ax, nullptr);
        ASSERT_NE(ax->GetSite(), nullptr);
        ASSERT_EQ(ax->GetSite()->IsWindowless(), c.mode == TestActiveXObject::MODE_WINDOWLESS);
        HWND target = ax->GetControlWnd();
        ASSERT_TRUE(testpump::PumpUntil([&] { return IsWindowVisible(target) != FALSE; }, kWait));
        IOleClientSite* site = static_cast<IOleClientSite*>(ax->GetSite());
        // Both corners of the control show the drawing, seen in the dialog.
        EXPECT_TRUE(testpump::PumpUntil(
            [&] {
                return site->ShowObject() == S_OK && ScreenPixel(dlg.Hwnd(), 22, 32) == kDrawColour &&
                       ScreenPixel(dlg.Hwnd(), 117, 77) == kDrawColour;
            },
            kWait))
            << ScreenPixel(dlg.Hwnd(), 22, 32);
        EXPECT_EQ(CRect(LastDraw()), c.bounds);
    }
}

// Regression: an object activated while its control was hidden got no window from the site (its
// GetWindow answers S_FALSE) and was never activated again, so the control, once shown, showed an
// empty child window.
TEST(ActiveXHostTest, ObjectHiddenWhenActivatedGetsItsWindowWhenTheControlShows) {
    const CString tabs =
        L"<tabctrl name='tabs' id='41' pos='0,0,200,140' tab-height='20' item-width='60'>"
        L"<tab name='first' title='First' pos='0,20,-0,-0'/>"
        L"<tab name='second' title='Second' pos='0,20,-0,-0'>" +
        ModuleElement(L"", L"20,10,120,60") + L"</tab></tabctrl>";
    const struct {
        const wchar_t* name;
        CString element;
        UINT shown;   // the control made visible: the activex itself, its panel or its tab control
        bool remake;  // the object is made again once the dialog stands (a tab hides its pages then)
    } cases[] = {
        {L"hidden itself", ModuleElement(L"show='0'"), 31, false},
        {L"in a hidden panel", L"<div name='holder' id='40' show='0' pos='0,0,200,140'>" + ModuleElement() + L"</div>",
         40, false},
        {L"on a tab page not selected", tabs, 41, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        Reset(0);
        ActiveXDialog dlg(c.element);
        ASSERT_TRUE(dlg.Created());
        COrvActiveX* ax = dlg.Control();
        ASSERT_NE(ax, nullptr);
        if (c.remake) {
            Reset(0);
            ASSERT_TRUE(ax->SetCLSIDString(kClsidText));
        }
        ASSERT_EQ(Alive(), 1);
        ASSERT_FALSE(ax->IsVisible());
        ASSERT_GE(Log().Find(L"GetWindow(1,0)"), 0) << Log().ToUtf8();  // S_FALSE, no window
        ASSERT_EQ(ObjectWindow(), nullptr);

        if (auto* tab = dynamic_cast<COrvTabCtrl*>(dlg.Any(c.shown)))
            tab->SetSelectItem(1);
        else
            dlg.Any(c.shown)->SetControlVisible(TRUE);
        ASSERT_TRUE(ax->IsVisible());
        // Every case puts the control at the same place in the dialog.
        const CRect rc = ax->GetRect();
        ASSERT_EQ(rc, CRect(20, 30, 120, 80));
        HWND host = ax->GetControlWnd();
        ASSERT_TRUE(IsWindow(host));
        EXPECT_TRUE(IsWindowVisible(host));
        EXPECT_EQ(ChildRectInParent(host), rc);
        HWND objectWnd = ObjectWindow();
        EXPECT_TRUE(IsWindow(objectWnd));
        EXPECT_EQ(GetParent(objectWnd), host);
        EXPECT_TRUE(IsWindowVisible(objectWnd));
        EXPECT_EQ(ChildRectInParent(objectWnd), CRect(0, 0, 100, 50));
        const CPoint middle = rc.CenterPoint();
        EXPECT_TRUE(
            testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), middle.x, middle.y) == kWindowColour; }, kWait));
    }
}

TEST(ActiveXHostTest, SecondClsidReleasesTheFirstObjectBeforeMakingTheNext) {
    Reset(0);
    ActiveXDialog dlg(ModuleElement());
    COrvActiveX* ax = dlg.Control();
    ASSERT_NE(ax, nullptr);
    HWND firstHost = ax->GetControlWnd();
    Reset(0);
    EXPECT_TRUE(ax->SetCLSIDString(kClsidText));
    // The first object is closed and let go (the UI activation in between is the focus the dialog
    // hands back) before the next is made.
    const CString log = Log();
    EXPECT_EQ(log.Left(9), CString(L"Close(1);")) << log.ToUtf8();
    EXPECT_LT(log.Find(L"SetClientSite(0);Destroyed;"), log.Find(L"Created;")) << log.ToUtf8();
    EXPECT_GE(log.Find(L"SetClientSite(0);Destroyed;"), 0) << log.ToUtf8();
    EXPECT_FALSE(IsWindow(firstHost));
    EXPECT_EQ(Alive(), 1);
    EXPECT_TRUE(IsWindow(ax->GetControlWnd()));
    EXPECT_EQ(ChildRectInParent(ax->GetControlWnd()), CRect(20, 30, 120, 80));
}

// Regression: a class nobody registered was logged again on every resize; the control stays empty
// and the dialog keeps working.
TEST(ActiveXHostTest, MissingClassIsLoggedOnceAndLeavesAWorkingDialog) {
    const CString missing = L"{0B4C1D2E-3F40-4A5B-8C6D-7E8F90A1B2C3}";
    const CString line = L"CoCreateInstance " + missing + L" failed";
    const int before = LogCount(line);
    ActiveXDialog dlg(L"<activex name='ax' id='31' clsid='" + missing +
                      L"' pos='20,30,120,80'/><rect name='r' id='32' pos='130,10,150,30' color='00FF00'/>");
    COrvActiveX* ax = dlg.Control();
    ASSERT_NE(ax, nullptr);
    for (int i = 0; i < 4; ++i) ax->SetRect(CRect(20 + i, 30, 120 + i, 80));
    EXPECT_EQ(LogCount(line), before + 1);
    EXPECT_EQ(ax->GetSite(), nullptr);
    EXPECT_EQ(ax->GetControlWnd(), nullptr);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(ax->GetControl(IID_IOleObject, &out), E_PENDING);
    EXPECT_EQ(out, nullptr);
    // The rest of the dialog still paints.
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(dlg.Hwnd(), 140, 20) == RGB(0, 255, 0); }, kWait));
}

// Regression: the DLL a skin names was loaded by its bare name through the default search.
TEST(ActiveXHostTest, ModuleOutsideTheProgramFolderIsRefused) {
    Reset(0);
    const int before = LogCount(L"refused");
    CString e;
    e.Format(L"<activex name='ax' id='31' modulename='..\\%s' clsid='%s' pos='20,30,120,80'/>",
             TestActiveXObject::kDllName, kClsidText);
    ActiveXDialog dlg(e);
    ASSERT_NE(dlg.Control(), nullptr);
    EXPECT_EQ(LogCount(L"refused"), before + 1);
    // The registered class is made the ordinary way instead.
    EXPECT_NE(dlg.Control()->GetSite(), nullptr);
    EXPECT_TRUE(IsWindow(dlg.Control()->GetControlWnd()));
}

TEST(ActiveXHostTest, AttributesWithEmptyValuesAreRefused) {
    COrvActiveX ax(nullptr, nullptr);
    for (LPCWSTR name : {L"clsid", L"url", L"delaycreate"}) EXPECT_EQ(ax.SetAttribute(name, L"", TRUE), E_FAIL);
    EXPECT_EQ(ax.SetAttribute(L"clsid", L"not a class at all", TRUE), 1);
    EXPECT_EQ(ax.GetCLSID(), GUID_NULL);
    EXPECT_FALSE(ax.IsCreated());
    EXPECT_EQ(ax.SetAttribute(L"show-scroll", L"0", TRUE), 1);
    EXPECT_FALSE(ax.IsShowScroll());
    EXPECT_EQ(ax.SetAttribute(L"show-contextmenu", L"true", TRUE), 1);
    EXPECT_TRUE(ax.IsShowContextMenu());
    EXPECT_EQ(ax.SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
    EXPECT_TRUE(ax.IsClass(L"activex"));
    EXPECT_STREQ(ax.GetClassName(), L"activex");
}

}  // namespace
