/*
 * Tests the window class on real windows: binding of object and handle, decoding and routing of
 * messages, subclassing, the order of destruction, colour requests, modal loops and style changes.
 * Small derived classes override handlers to record what arrives or to return chosen values, and
 * the tests compare those records. A sent message has been handled when SendMessage returns, while
 * a posted one needs a pump or a modal loop to be running. The modal loop tests drain the queue
 * first, because the tests share it.
 */
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "platform/AfxWin.h"
#include <string>
#include <vector>

namespace {

LPCWSTR PopupClass() { return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW)); }

// Records what reaches the object, in order.
class RecordingWnd : public CWnd {
public:
    std::vector<std::string> log;
    std::vector<UINT> messages;
    bool boundInCreate = false;
    bool* deletedFlag = nullptr;
    bool selfDelete = false;
    // Starts as a non-null value, so a null found later proves that PostNcDestroy ran and read the
    // handle.
    HWND postHwndSeen = (HWND)1;
    // Filled in OnNcDestroy, not in PostNcDestroy: it tells whether the handle was still bound to
    // this object at that time.
    bool mappedAtPost = true;

    ~RecordingWnd() override {
        // The flag lives outside the object, because an object that has deleted itself can no
        // longer be asked.
        if (deletedFlag) *deletedFlag = true;
    }
    BOOL CreatePopup(int x, int y, int w, int h, DWORD exStyle = WS_EX_TOOLWINDOW) {
        return CreateEx(exStyle, PopupClass(), L"rec", WS_POPUP, x, y, w, h, nullptr, nullptr);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before the base call, so messages sent while this one is handled are listed
        // after it.
        messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PreSubclassWindow() override { log.push_back("presubclass"); }
    int OnCreate(LPCREATESTRUCTW cs) override {
        log.push_back("create");
        boundInCreate = FromHandlePermanent(m_hWnd) == this;
        return CWnd::OnCreate(cs);
    }
    void OnNcCalcSize(BOOL calc, NCCALCSIZE_PARAMS* p) override {
        // The client area can be calculated several times in a row; repeats are folded into one
        // entry to keep the log short.
        if (log.empty() || log.back() != "nccalcsize") log.push_back("nccalcsize");
        CWnd::OnNcCalcSize(calc, p);
    }
    void OnDestroy() override {
        log.push_back("destroy");
        CWnd::OnDestroy();
    }
    void OnNcDestroy() override {
        log.push_back("ncdestroy");
        // Looked up before the base call, since m_hWnd is null by the time PostNcDestroy runs.
        mappedAtPost = FromHandlePermanent(m_hWnd) == this;  // still bound here
        CWnd::OnNcDestroy();
    }
    void PostNcDestroy() override {
        log.push_back("post");
        postHwndSeen = m_hWnd;
        // This has to stay the last statement: after it no member may be used.
        if (selfDelete) delete this;
    }
};

// Returns the position of the first match, or the size of the list when there is none. A missing
// step therefore compares as later than the present ones, so a test of order must also show that
// the last step is below the size.
size_t IndexOf(const std::vector<std::string>& v, const char* s) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == s) return i;
    return v.size();
}

}  // namespace

TEST(CWnd, ObjectIsBoundBeforeTheWindowsFirstMessage) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreatePopup(10, 10, 100, 80));
    ASSERT_FALSE(w.messages.empty());
    // The very first message of a window is WM_GETMINMAXINFO or WM_NCCREATE.
    EXPECT_TRUE(w.messages.front() == WM_NCCREATE || w.messages.front() == WM_GETMINMAXINFO);
    ASSERT_LT(IndexOf(w.log, "presubclass"), IndexOf(w.log, "nccalcsize"));
    ASSERT_LT(IndexOf(w.log, "nccalcsize"), IndexOf(w.log, "create"));
    // This proves that the create step is in the log; the two steps before it have smaller
    // positions and so are present as well.
    EXPECT_LT(IndexOf(w.log, "create"), w.log.size());
    EXPECT_TRUE(w.boundInCreate);
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
}

TEST(CWnd, RegisteredPopupClassGetsDoubleClicksAndTheScreenRectangle) {
    LPCWSTR a = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    LPCWSTR b = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);  // one registration, one name
    // The names are compared as text, since two different pointers could still hold the same name.
    EXPECT_NE(std::wstring(a), std::wstring(AfxRegisterWndClass(0)));
    CWnd w;
    // This overload takes edges while the system's creation call wants a size, so 30 to 230 and 40
    // to 140 must become 200 by 100.
    ASSERT_TRUE(w.CreateEx(WS_EX_TOOLWINDOW, a, L"", WS_POPUP, CRect(30, 40, 230, 140), nullptr, 0));
    EXPECT_TRUE(::GetClassLongPtrW(w.m_hWnd, GCL_STYLE) & CS_DBLCLKS);
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(30, 40, 230, 140));
}

namespace {
// Handlers that report their decoded arguments and return chosen results.
class DecodingWnd : public CWnd {
public:
    UINT flags = 0;
    CPoint point;
    short delta = 0;
    UINT key = 0, repeat = 0, keyFlags = 0;
    CDC* eraseDc = nullptr;
    HDC eraseHdc = nullptr;

    LRESULT OnNcHitTest(CPoint p) override {
        point = p;
        return HTCAPTION;
    }
    BOOL OnEraseBkgnd(CDC* dc) override {
        // The handle is copied out because the CDC object may not outlive the call.
        eraseHdc = dc ? dc->GetSafeHdc() : nullptr;
        return TRUE;
    }
    BOOL OnMouseWheel(UINT f, short d, CPoint p) override {
        flags = f;
        delta = d;
        point = p;
        // The result follows the sign of the delta, which lets the test see both TRUE and FALSE
        // come back.
        return d < 0 ? TRUE : FALSE;
    }
    void OnLButtonDown(UINT f, CPoint p) override {
        flags = f;
        point = p;
    }
    void OnKeyDown(UINT k, UINT r, UINT f) override {
        key = k;
        repeat = r;
        keyFlags = f;
    }
    BOOL OnNcActivate(BOOL active) override { return CWnd::OnNcActivate(active); }
};
}  // namespace

TEST(CWnd, HandlersGetDecodedArgumentsAndTheirResultsComeBack) {
    DecodingWnd w;
    ASSERT_TRUE(w.CreateEx(WS_EX_TOOLWINDOW, PopupClass(), L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));

    // Hit test: screen point with a negative coordinate, result passed back exactly.
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(-5, 300)), HTCAPTION);
    EXPECT_EQ(w.point, CPoint(-5, 300));

    HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(w.SendMessage(WM_ERASEBKGND, (WPARAM)screen, 0), TRUE);
    EXPECT_EQ(w.eraseHdc, screen);
    ::ReleaseDC(nullptr, screen);

    struct WheelCase {
        short delta;
        LRESULT result;
    };
    for (WheelCase c : {WheelCase{-240, TRUE}, WheelCase{120, FALSE}}) {
        // The keys travel in the low word of wParam and the signed delta in the high word: -240 is
        // sent as 0xFF10 and must arrive as -240. The point is in lParam, again with a negative
        // coordinate.
        LRESULT r = w.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)c.delta), MAKELPARAM(-20, 700));
        EXPECT_EQ(r, c.result) << c.delta;
        EXPECT_EQ(w.delta, c.delta);
        EXPECT_EQ(w.flags, (UINT)MK_CONTROL);
        EXPECT_EQ(w.point, CPoint(-20, 700));
    }

    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20));
    EXPECT_EQ(w.flags, (UINT)(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(w.point, CPoint(10, 20));

    // The low word of lParam is the repeat count and the high word holds the flags, here 3 and
    // 0x4F.
    w.SendMessage(WM_KEYDOWN, VK_TAB, MAKELPARAM(3, 0x4F));
    EXPECT_EQ(w.key, (UINT)VK_TAB);
    EXPECT_EQ(w.repeat, 3u);
    EXPECT_EQ(w.keyFlags, 0x4Fu);
}

namespace {
// Gives two messages results of its own, so that 1234 or HTBOTTOMRIGHT shows that this procedure
// was reached.
LRESULT CALLBACK OldProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER + 7) return 1234;
    if (m == WM_NCHITTEST) return HTBOTTOMRIGHT;
    return ::DefWindowProcW(h, m, wp, lp);
}

LPCWSTR OldProcClass() {
    // A class name can be registered only once in a module, so the flag limits the registration to
    // the first call.
    static bool done = false;
    if (!done) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = OldProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvTestOldProc";
        ::RegisterClassW(&wc);
        done = true;
    }
    return L"OrvTestOldProc";
}

class DefaultingWnd : public CWnd {
public:
    LRESULT seen = 0;
    LRESULT OnNcHitTest(CPoint) override {
        // Default takes no arguments: it passes on the message being handled right now, so it
        // makes sense only inside a handler.
        seen = Default();
        return seen;
    }
};
}  // namespace

TEST(CWnd, UnhandledMessagesGoToThePreviousProcedure) {
    // The window is created without the class, so a foreign procedure is already in place when
    // SubclassWindow takes over.
    HWND h = ::CreateWindowExW(0, OldProcClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(h);
    DefaultingWnd w;
    ASSERT_TRUE(w.SubclassWindow(h));
    // DefaultingWnd has no handler for this message, so it goes straight through to OldProc.
    EXPECT_EQ(::SendMessageW(h, WM_USER + 7, 0, 0), 1234);
    EXPECT_EQ(::SendMessageW(h, WM_NCHITTEST, 0, 0), HTBOTTOMRIGHT);
    EXPECT_EQ(w.seen, HTBOTTOMRIGHT);
    EXPECT_EQ(w.UnsubclassWindow(), h);
    // The old procedure must be back in place, or the window would keep calling code whose object
    // has let go of it.
    EXPECT_EQ((WNDPROC)::GetWindowLongPtrW(h, GWLP_WNDPROC), (WNDPROC)OldProc);
    // With the binding gone the object no longer looks after the window, so the test destroys it
    // itself.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    ::DestroyWindow(h);
}

namespace {
// The number is assigned at run time, in the range 0xC000 to 0xFFFF, so WindowProc has to compare
// it with an if; it cannot be a case label.
const UINT kRegistered = ::RegisterWindowMessageW(L"OrvTest.CWnd.Registered");

class RegisteredWnd : public CWnd {
public:
    WPARAM got = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRegistered) {
            got = wParam;
            return 77;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
}  // namespace

TEST(CWnd, RegisteredMessagesReachTheObject) {
    RegisteredWnd w;
    ASSERT_TRUE(w.CreateEx(0, PopupClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(w.SendMessage(kRegistered, 42, 0), 77);
    EXPECT_EQ(w.got, 42u);
}

TEST(CWnd, DestructionRunsNcDestroyThenUnbindsThenPostNcDestroy) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreatePopup(0, 0, 20, 20));
    // Saved first, because the object's own handle is null after the destruction.
    HWND h = w.m_hWnd;
    ASSERT_TRUE(w.DestroyWindow());
    size_t d = IndexOf(w.log, "destroy"), n = IndexOf(w.log, "ncdestroy"), p = IndexOf(w.log, "post");
    // A missing step would count as the end of the log. With post present and the other two before
    // it, all three are proved to have run.
    ASSERT_LT(p, w.log.size());
    EXPECT_LT(d, n);
    EXPECT_LT(n, p);
    EXPECT_TRUE(w.mappedAtPost);
    EXPECT_EQ(w.postHwndSeen, (HWND) nullptr);  // unbound before PostNcDestroy
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_FALSE(::IsWindow(h));
}

TEST(CWnd, APopupDeletesItselfInPostNcDestroy) {
    bool deleted = false;
    RecordingWnd* w = new RecordingWnd;
    w->deletedFlag = &deleted;
    w->selfDelete = true;
    ASSERT_TRUE(w->CreatePopup(0, 0, 20, 20));
    HWND h = w->m_hWnd;
    // Closing through the queue: the default WM_CLOSE destroys the window during dispatch.
    ::PostMessageW(h, WM_CLOSE, 0, 0);
    // The condition reads the local flag and not the object, which no longer exists once the
    // condition is true.
    EXPECT_TRUE(testpump::PumpUntil([&] { return deleted; }, 2000, testpump::Route::Direct));
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(CWnd, DeletingTheObjectDestroysItsWindow) {
    RecordingWnd* w = new RecordingWnd;
    ASSERT_TRUE(w->CreatePopup(0, 0, 20, 20));
    HWND h = w->m_hWnd;
    // The window is destroyed by the CWnd destructor. The RecordingWnd part, its log and its
    // overrides are gone by then, so only the handle can be checked.
    delete w;
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(CWnd, FailedCreationLeavesTheObjectToItsCaller) {
    struct Refusing : RecordingWnd {
        // Returning -1 from WM_CREATE makes the system destroy the window and the creation call
        // fail.
        int OnCreate(LPCREATESTRUCTW) override { return -1; }
    };
    bool deleted = false;
    Refusing* w = new Refusing;
    w->selfDelete = true;  // must not happen for a window that never got created
    w->deletedFlag = &deleted;
    EXPECT_FALSE(w->CreatePopup(0, 0, 20, 20));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(w->m_hWnd, (HWND) nullptr);
    // The caller still owns the object; had it deleted itself during the failed creation, this
    // would delete it twice.
    delete w;
    EXPECT_TRUE(deleted);
}

namespace {
// A second procedure installed above ours, as a drop shadow does.
WNDPROC g_below = nullptr;
int g_aboveCalls = 0;
LRESULT CALLBACK AboveProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    ++g_aboveCalls;
    // CallWindowProcW is needed because a procedure value read from a window can be a special
    // handle instead of a function address.
    return ::CallWindowProcW(g_below, h, m, wp, lp);
}
}  // namespace

TEST(CWnd, AnotherSubclasserAboveUsDoesNotHideTheObject) {
    DecodingWnd* w = new DecodingWnd;
    ASSERT_TRUE(w->CreateEx(0, PopupClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND h = w->m_hWnd;
    g_aboveCalls = 0;
    g_below = (WNDPROC)::SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)AboveProc);
    // The message passes AboveProc first and then the class's own procedure, which must still find
    // the object and call its handler.
    EXPECT_EQ(::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(4, 5)), HTCAPTION);
    EXPECT_EQ(w->point, CPoint(4, 5));
    EXPECT_GT(g_aboveCalls, 0);
    // Unbinding while the other procedure stays: its calls still reach the class procedure.
    EXPECT_EQ(w->Detach(), h);
    // HTCLIENT shows that the handler is out of the path, since it would have answered HTCAPTION.
    EXPECT_EQ(::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(4, 5)), HTCLIENT);
    delete w;
    EXPECT_TRUE(::IsWindow(h));  // a detached window is not ours to destroy
    ::DestroyWindow(h);

    // Destroyed while the other procedure sits above: the usual end, through the chain.
    RecordingWnd r;
    ASSERT_TRUE(r.CreatePopup(0, 0, 10, 10));
    h = r.m_hWnd;
    g_below = (WNDPROC)::SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)AboveProc);
    EXPECT_TRUE(r.DestroyWindow());
    EXPECT_LT(IndexOf(r.log, "post"), r.log.size());
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(r.m_hWnd, (HWND) nullptr);
}

namespace {
class ColorEditChild : public CEdit {
public:
    HBRUSH brush = ::CreateSolidBrush(RGB(255, 0, 0));
    int asked = 0;
    ~ColorEditChild() override {
        // The window goes first, while this class's CtlColor and brush still exist. Left to the
        // base destructor, it would outlive the brush it paints with.
        DestroyWindow();
        ::DeleteObject(brush);
    }

protected:
    HBRUSH CtlColor(CDC* dc, UINT kind) override {
        // Only requests for an edit field are counted and answered with the brush.
        if (kind != CTLCOLOR_EDIT) return nullptr;
        ++asked;
        // The colour behind the text has to match the brush, or written text would stand on
        // patches of another colour.
        dc->SetBkColor(RGB(255, 0, 0));
        return brush;
    }
};
}  // namespace

TEST(CWnd, CtlColorEditIsReflectedToTheChildObject) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, PopupClass(), L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr));
    ColorEditChild edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 10, 190, 60), &parent, 5));
    edit.SetWindowText(L"");
    edit.Invalidate();
    // UpdateWindow paints at once if anything is invalid; the pump after it gives a late request
    // for the brush time to arrive.
    edit.UpdateWindow();
    testpump::PumpUntil([&] { return edit.asked > 0; }, 1000, testpump::Route::Direct);
    EXPECT_GT(edit.asked, 0);
    // The edit's face is painted with the reflected brush.
    HDC dc = ::GetDC(edit.m_hWnd);
    // The point is in client coordinates of an edit 180 wide and 50 high, so it lies well inside
    // the face.
    COLORREF c = ::GetPixel(dc, 120, 25);
    ::ReleaseDC(edit.m_hWnd, dc);
    EXPECT_EQ(c, RGB(255, 0, 0));
    // Sent directly, the parent answers with the child's brush.
    HDC screen = ::GetDC(nullptr);
    // The child's handle travels in lParam; the parent finds the object from it and returns what
    // its CtlColor gives.
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLOREDIT, (WPARAM)screen, (LPARAM)edit.m_hWnd), (LRESULT)edit.brush);
    ::ReleaseDC(nullptr, screen);
}

namespace {
class LoopWnd : public CWnd {
public:
    int preTranslated = 0;
    HWND lastTarget = nullptr;
    // Watches only: FALSE lets the message go on to be dispatched.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_USER + 20) {
            ++preTranslated;
            lastTarget = msg->hwnd;
        }
        return FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 21) {
            // Called from inside a dispatched message; wParam becomes the result that RunModalLoop
            // returns.
            EndModalLoop(static_cast<int>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
}  // namespace

TEST(CWnd, RunModalLoopEndsOnEndModalLoopWithItsResult) {
    // A message left over from an earlier test, a quit above all, could end the loop too soon.
    testpump::Drain();
    LoopWnd w;
    ASSERT_TRUE(w.CreateEx(0, PopupClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create(PopupClass(), L"", 0, CRect(0, 0, 5, 5), &w, 1));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, PopupClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    w.PostMessage(WM_USER + 20);
    child.PostMessage(WM_USER + 20);
    other.PostMessage(WM_USER + 20);  // aimed elsewhere: not offered to w
    // Posted last, because the loop handles the messages in order and would end before the others
    // were seen.
    w.PostMessage(WM_USER + 21, 5);
    EXPECT_EQ(w.RunModalLoop(), 5);
    // One for the window itself and one for its child; the child's came second, so it is the last
    // target.
    EXPECT_EQ(w.preTranslated, 2);
    EXPECT_EQ(w.lastTarget, child.m_hWnd);
}

TEST(CWnd, RunModalLoopEndsOnQuitAndPostsItAgain) {
    testpump::Drain();
    LoopWnd w;
    ASSERT_TRUE(w.CreateEx(0, PopupClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ::PostQuitMessage(3);
    EXPECT_EQ(w.RunModalLoop(), -1);
    MSG msg;
    // The loop takes WM_QUIT out of the queue to end, so it has to post it again for an outer
    // loop, with the exit code 3 unchanged. Removing it here keeps it from reaching later tests.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(CWnd, RunModalLoopSurvivesTheObjectBeingDeletedByAMessage) {
    testpump::Drain();
    struct Doomed : LoopWnd {
        bool* deleted = nullptr;
        ~Doomed() override { *deleted = true; }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_USER + 22) {
                // The return must follow at once, since the base WindowProc would work on a
                // destroyed object.
                delete this;
                return 0;
            }
            return LoopWnd::WindowProc(message, wParam, lParam);
        }
    };
    bool deleted = false;
    Doomed* w = new Doomed;
    w->deleted = &deleted;
    ASSERT_TRUE(w->CreateEx(0, PopupClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    w->PostMessage(WM_USER + 22);
    // With the object gone there is no result from EndModalLoop, so the loop returns -1 as it does
    // for a quit. After each dispatch it has to know whether the object still exists before it
    // uses a member.
    EXPECT_EQ(w->RunModalLoop(), -1);
    EXPECT_TRUE(deleted);
}

TEST(CWnd, FromHandleGivesTheBoundObjectOrAWrapper) {
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, PopupClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandle(w.m_hWnd), &w);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    HWND desk = ::GetDesktopWindow();
    // A handle without an object of its own still gets a usable CWnd. That wrapper is no permanent
    // binding, so FromHandlePermanent gives null for the same handle, and the test does not delete
    // it.
    CWnd* temp = CWnd::FromHandle(desk);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, desk);
    EXPECT_EQ(CWnd::FromHandlePermanent(desk), nullptr);
}

TEST(CWnd, StyleChangesAndCentring) {
    CWnd w;
    ASSERT_TRUE(
        w.CreateEx(WS_EX_APPWINDOW, PopupClass(), L"title", WS_POPUP | WS_CAPTION, 0, 0, 100, 60, nullptr, nullptr));
    // The first argument lists the bits to remove and the second those to add; the result tells
    // whether the style changed.
    EXPECT_TRUE(w.ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW));
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(w.GetExStyle() & WS_EX_APPWINDOW);
    EXPECT_FALSE(w.ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW));  // nothing changes
    // A changed caption style shows in the frame only after the system recalculates it, which
    // SWP_FRAMECHANGED asks for.
    EXPECT_TRUE(w.ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED));
    EXPECT_FALSE(w.GetStyle() & WS_CAPTION);
    EXPECT_EQ(w.GetWindowText(), L"title");
    // Z-order by handle, by marker object and with no insert-after window at all.
    EXPECT_TRUE(w.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_TRUE(w.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_FALSE(w.GetExStyle() & WS_EX_TOPMOST);
    // SWP_NOZORDER makes the null insert-after window irrelevant, and without SWP_NOSIZE the size
    // 100 by 60 is applied.
    EXPECT_TRUE(w.SetWindowPos(nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    w.CenterWindow();
    CRect r, work;
    w.GetWindowRect(&r);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The window has no owner, so it is centred in the work area of the screen. Halving whole
    // numbers can round, hence the tolerance of one pixel.
    EXPECT_NEAR((r.left + r.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, (work.top + work.bottom) / 2, 1);
}
