// The plain window wrapper on real windows: own class and superclass, the object reaching its
// messages from the first one on, painting, subclassing, the modal loop and centring.
#include <gtest/gtest.h>
#include "windows/CWindowWnd.h"
#include "tests/support/MessagePump.h"
#include <new>
#include <cstdio>
#include <set>
#include <vector>

using namespace testpump;

namespace {

// Records what reaches HandleMessage and the final call.
class RecordingWnd : public CWindowWnd {
public:
    // Without a superName the object registers a class of its own. With one, it extends that
    // existing class, as the tests do with EDIT.
    explicit RecordingWnd(LPCTSTR className = L"OrvTestPlainWnd", LPCTSTR superName = nullptr)
        : className_(className), superName_(superName) {}
    LPCTSTR GetWindowClassName() const override { return className_; }
    LPCTSTR GetSuperClassName() const override { return superName_; }
    // The message is recorded before anything else is decided, so Saw and messages also cover the
    // probe answered below and messages that the base hands on.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(uMsg);
        // WM_APP + 1 is the tests' probe. An unbound edit or static window answers it with 0, so a
        // reply of 0x1234 proves that the message passed through this object.
        if (uMsg == WM_APP + 1) {
            // The answer means something only for an owned window. Without an owner GetWindow
            // gives null and IsWindowEnabled says FALSE, so just the modal test reads this field.
            ownerEnabledInLoop = ::IsWindowEnabled(::GetWindow(GetHWND(), GW_OWNER));
            return 0x1234;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    void OnFinalMessage(HWND hWnd) override {
        finalWindow = hWnd;
        // GetHWND is sampled during the call itself, because a check made later could not tell
        // whether the object was unbound before or after it was told.
        handleAtFinal = GetHWND();
    }
    bool Saw(UINT msg) const {
        for (UINT m : messages)
            if (m == msg) return true;
        return false;
    }

    std::vector<UINT> messages;
    HWND finalWindow = nullptr;
    // Starts as a non-null dummy, so a test that expects nullptr here passes only if
    // OnFinalMessage really ran and found the object unbound.
    HWND handleAtFinal = reinterpret_cast<HWND>(1);
    // -1 means that the probe never ran. It differs from both FALSE and TRUE, so a lost message
    // cannot pass for a disabled owner.
    BOOL ownerEnabledInLoop = -1;

private:
    // Both names are kept as bare pointers without a copy, so the strings must outlive the object.
    // The tests pass literals or nullptr.
    LPCTSTR className_;
    LPCTSTR superName_;
};

// Deletes itself when its window ends, as a derived class may.
class SelfDeletingWnd : public CWindowWnd {
public:
    // The counter belongs to the test and must outlive the object, since it is the one thing that
    // can still be read after the object has deleted itself.
    explicit SelfDeletingWnd(int* deletions) : deletions_(deletions) {}
    ~SelfDeletingWnd() override { ++*deletions_; }
    LPCTSTR GetWindowClassName() const override { return L"OrvTestSelfDeletingWnd"; }
    // The object must come from plain new, and after this call the caller may not touch any member
    // of it.
    void OnFinalMessage(HWND) override { delete this; }

private:
    int* deletions_;
};

// Paints itself in one colour when it keeps the paint, else leaves it to the previous procedure.
class PaintingEdit : public CWindowWnd {
public:
    explicit PaintingEdit(bool ownPaint) : ownPaint_(ownPaint) {}
    LPCTSTR GetWindowClassName() const override { return L"OrvTestPaintingEdit"; }
    LPCTSTR GetSuperClassName() const override { return L"EDIT"; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL& bHandled) override {
        // Declining happens before BeginPaint. BeginPaint would validate the update region, and
        // the edit's own procedure would then find nothing left to draw.
        if (!ownPaint_) {
            bHandled = FALSE;
            return 0;
        }
        PAINTSTRUCT ps;
        // BeginPaint also validates the window; without it the window would stay due for painting
        // and WM_PAINT would keep coming back.
        HDC dc = ::BeginPaint(GetHWND(), &ps);
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        RECT rc;
        ::GetClientRect(GetHWND(), &rc);
        ::FillRect(dc, &rc, red);
        ::DeleteObject(red);
        ::EndPaint(GetHWND(), &ps);
        return 0;
    }
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& bHandled) override {
        // Erasing follows the same choice as painting: with ownPaint_ set the message ends here
        // and 1 reports the background as done, otherwise it is marked as not handled.
        bHandled = ownPaint_;
        return 1;
    }

private:
    bool ownPaint_;
};

CString TextOf(HWND w) {
    // Holds at most 63 characters and the terminator, so longer titles come back cut. The zeroed
    // buffer gives an empty string when the window has no text.
    wchar_t buffer[64] = {};
    ::GetWindowTextW(w, buffer, 64);
    return CString(buffer);
}

RECT WindowRect(HWND w) {
    RECT rc = {};
    ::GetWindowRect(w, &rc);
    return rc;
}

RECT WorkArea(HWND w) {
    MONITORINFO info = {};
    // GetMonitorInfoW needs the size filled in beforehand. If the call fails, the zeroed structure
    // yields an empty rectangle.
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// Counts the pixels of the client area far from white (text) and of pure red.
struct PixelCount {
    int dark = 0;
    int red = 0;
};
PixelCount CountPixels(HWND w) {
    PixelCount count;
    RECT rc;
    ::GetClientRect(w, &rc);
    HDC dc = ::GetDC(w);
    for (int y = 0; y < rc.bottom; ++y) {
        for (int x = 0; x < rc.right; ++x) {
            const COLORREF c = ::GetPixel(dc, x, y);
            // GetPixel gives CLR_INVALID for a point it cannot read, such as one outside the
            // clipping region. That is no colour, so it counts for neither total.
            if (c == CLR_INVALID) continue;
            // The limit keeps the two counts apart: pure red adds up to 255 and white to 765, so
            // neither is dark, while black text adds up to 0.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++count.dark;
            if (c == RGB(255, 0, 0)) ++count.red;
        }
    }
    ::ReleaseDC(w, dc);
    return count;
}

class CWindowWndTest : public ::testing::Test {
protected:
    // Runs after the test body, when wrappers local to the test are already gone. Many kept
    // windows have ended by then, hence the IsWindow check before each destroy.
    void TearDown() override {
        for (HWND w : created)
            if (::IsWindow(w)) ::DestroyWindow(w);
        Drain();
    }
    // A null handle is passed through and not stored, so a call can be wrapped in Keep and the
    // test can still assert on the result.
    HWND Keep(HWND w) {
        if (w) created.push_back(w);
        return w;
    }
    // A plain top-level window of the system to act as owner or parent.
    HWND MakeOwner(int x, int y, int cx, int cy, DWORD style = WS_POPUP | WS_VISIBLE) {
        return Keep(::CreateWindowExW(0, L"STATIC", L"owner", style, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr));
    }
    std::vector<HWND> created;
};

}  // namespace

TEST_F(CWindowWndTest, WmNcCreateReachesThePreviousProcedure) {
    // The own class: the default procedure sets the title while handling WM_NCCREATE.
    RecordingWnd own;
    HWND w = Keep(own.Create(nullptr, L"Plain title", WS_POPUP, 0, 10, 10, 100, 60));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TextOf(w), L"Plain title");
    EXPECT_TRUE(own.Saw(WM_NCCREATE));

    // The superclass: the edit allocates its own data in WM_NCCREATE and works afterwards.
    RecordingWnd edit(L"OrvTestEditSuper", L"EDIT");
    HWND e = Keep(edit.Create(nullptr, L"abcdef", WS_POPUP | ES_AUTOHSCROLL, 0, 10, 80, 120, 24));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(TextOf(e), L"abcdef");
    ::SendMessageW(e, EM_SETSEL, 1, 4);
    DWORD start = 0, end = 0;
    ::SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 4u);
}

TEST_F(CWindowWndTest, TheObjectIsFoundFromItsFirstMessageOn) {
    RecordingWnd own;
    // The frame matters: a WS_OVERLAPPEDWINDOW window gets WM_GETMINMAXINFO ahead of WM_NCCREATE,
    // which gives the check on the first recorded message something to catch.
    HWND w = Keep(own.Create(nullptr, L"t", WS_OVERLAPPEDWINDOW, 0, 10, 10, 200, 100));
    ASSERT_NE(w, nullptr);
    // Has to be fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(own.messages.empty());
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO for a framed window) go to the default procedure.
    EXPECT_EQ(own.messages.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(own.GetHWND(), w);
    EXPECT_EQ(::GetWindowLongPtrW(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&own));
    EXPECT_EQ(::SendMessageW(w, WM_APP + 1, 0, 0), 0x1234);

    // The superclass keeps the object in a property and leaves the user data to the class it extends.
    RecordingWnd edit(L"OrvTestEditSuper", L"EDIT");
    HWND e = Keep(edit.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 80, 20));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(::GetPropW(e, L"WndX"), static_cast<HANDLE>(&edit));
    EXPECT_EQ(::GetWindowLongPtrW(e, GWLP_USERDATA), 0);
    EXPECT_EQ(::SendMessageW(e, WM_APP + 1, 0, 0), 0x1234);
}

TEST_F(CWindowWndTest, TwoWindowsOfOneClassAndTheEndOfEach) {
    RecordingWnd first(L"OrvTestTwice"), second(L"OrvTestTwice");
    HWND a = Keep(first.Create(nullptr, L"a", WS_POPUP, 0, 0, 0, 50, 50));
    // This Create meets a class name that the first one has already registered, and it must still
    // produce a window.
    HWND b = Keep(second.Create(nullptr, L"b", WS_POPUP, 0, 60, 0, 50, 50));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The lookup uses the program's own module handle, so it also shows under which instance the
    // class was registered.
    EXPECT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), L"OrvTestTwice", &wc));

    // One window's end unbinds its object only; the object is told after it is unbound.
    first.Destroy();
    EXPECT_FALSE(::IsWindow(a));
    EXPECT_EQ(first.finalWindow, a);
    EXPECT_EQ(first.handleAtFinal, nullptr);
    EXPECT_EQ(first.GetHWND(), nullptr);
    EXPECT_EQ(second.GetHWND(), b);
    EXPECT_EQ(::SendMessageW(b, WM_APP + 1, 0, 0), 0x1234);

    // The object can take a new window afterwards, but never a second one at once.
    EXPECT_NE(Keep(first.Create(nullptr, L"a2", WS_POPUP, 0, 0, 0, 50, 50)), nullptr);
    // The object is bound to the window made just above, so Create must refuse here instead of
    // replacing the handle and losing that window.
    EXPECT_EQ(first.Create(nullptr, L"a3", WS_POPUP, 0, 0, 0, 50, 50), nullptr);
}

TEST_F(CWindowWndTest, ClassesThatCannotBeMadeGiveNoWindow) {
    // Registering a superclass starts from the existing class's data, and no class has this base
    // name. Create must report the same failure as a null handle.
    RecordingWnd unknown(L"OrvTestNoBase", L"OrvNoSuchClassAnywhere");
    EXPECT_FALSE(unknown.RegisterSuperclass());
    EXPECT_EQ(unknown.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    RecordingWnd nameless(nullptr);
    EXPECT_FALSE(nameless.RegisterWindowClass());
    EXPECT_EQ(nameless.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(nameless.GetHWND(), nullptr);
}

TEST_F(CWindowWndTest, BaseDoesNotSwallowPaintWithoutValidating) {
    RecordingWnd own;
    // The window has to be visible, since UpdateWindow brings no WM_PAINT to a hidden one and the
    // test would then prove nothing.
    HWND w = Keep(own.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 20, 20, 120, 80));
    ASSERT_NE(w, nullptr);
    ::InvalidateRect(w, nullptr, TRUE);
    ::UpdateWindow(w);
    // Checked ahead of the update region: an empty region says something about the paint handling
    // only if a WM_PAINT did arrive.
    EXPECT_TRUE(own.Saw(WM_PAINT));
    RECT update = {};
    // GetUpdateRect returns FALSE when nothing is left to paint. A base that reported WM_PAINT as
    // handled without validating would leave a rectangle here.
    EXPECT_FALSE(::GetUpdateRect(w, &update, FALSE)) << "the window is still waiting to be painted";
}

TEST_F(CWindowWndTest, PaintKeptOrLeftToThePreviousProcedure) {
    struct Case {
        bool ownPaint;
        bool expectRed;
        bool expectText;
    };
    // The two cases are opposites: own painting must cover the edit's text with red, and declined
    // painting must show the text and no red.
    const Case cases[] = {{true, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        PaintingEdit edit(c.ownPaint);
        HWND e = Keep(edit.Create(nullptr, L"MMMMMMMM", WS_POPUP | WS_VISIBLE, 0, 30, 30, 160, 30));
        ASSERT_NE(e, nullptr);
        ::InvalidateRect(e, nullptr, TRUE);
        ::UpdateWindow(e);
        Pump(50);
        const PixelCount count = CountPixels(e);
        // The limits are far below what a correct paint gives. A borderless 160 x 30 popup filled
        // with red has 4800 red pixels against the 100 asked for.
        EXPECT_EQ(count.red > 100, c.expectRed) << "own paint " << c.ownPaint << " red " << count.red;
        EXPECT_EQ(count.dark > 10, c.expectText) << "own paint " << c.ownPaint << " dark " << count.dark;
        edit.Destroy();
    }
}

#ifdef _WIN64
TEST_F(CWindowWndTest, WindowWordsKeepPointersAbove4GB) {
    // An object above 4 GB: a 32-bit window word would cut its address.
    void* memory = ::VirtualAlloc(nullptr, 1 << 16, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    ASSERT_NE(memory, nullptr);
    // MEM_TOP_DOWN asks for a high address, and this check confirms it. With an object below 4 GB
    // a cut pointer would still look whole and the test would pass for nothing.
    ASSERT_GT(reinterpret_cast<ULONG_PTR>(memory), 0xFFFFFFFFull) << "no memory above 4 GB to test with";
    // Placement new puts the object into the block reserved above, so it must later be ended by an
    // explicit destructor call and never by delete.
    RecordingWnd* own = new (memory) RecordingWnd(L"OrvTestHighObject");
    HWND w = own->Create(nullptr, L"high", WS_POPUP, 0, 0, 0, 40, 40);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(own));
    EXPECT_EQ(::SendMessageW(w, WM_APP + 1, 0, 0), 0x1234);

    // Subclassing: the object and the previous procedure both survive the round trip.
    RecordingWnd* sub = new (static_cast<char*>(memory) + 4096) RecordingWnd(L"unused");
    HWND edit = Keep(::CreateWindowExW(0, L"EDIT", L"x", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr));
    // Read before subclassing, as it is the value that Unsubclass has to put back.
    const LONG_PTR editProc = ::GetWindowLongPtrW(edit, GWLP_WNDPROC);
    ASSERT_EQ(sub->Subclass(edit), edit);
    EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(sub));
    EXPECT_EQ(::SendMessageW(edit, WM_APP + 1, 0, 0), 0x1234);
    ::SetWindowTextW(edit, L"still an edit");
    EXPECT_EQ(TextOf(edit), L"still an edit");
    sub->Unsubclass();
    EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_WNDPROC), editProc);

    // Order matters from here on: the window ends while its object lives, then both destructors
    // run, and the block is released last.
    own->Destroy();
    EXPECT_EQ(own->finalWindow, w);
    ::DestroyWindow(edit);
    own->~RecordingWnd();
    sub->~RecordingWnd();
    ::VirtualFree(memory, 0, MEM_RELEASE);
}
#endif

TEST_F(CWindowWndTest, SubclassAndUnsubclass) {
    HWND edit =
        Keep(::CreateWindowExW(0, L"EDIT", L"before", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr, nullptr));
    const LONG_PTR editProc = ::GetWindowLongPtrW(edit, GWLP_WNDPROC);
    RecordingWnd sub(L"unused");
    EXPECT_EQ(sub.Subclass(nullptr), nullptr);
    // A handle that names no window is refused like null. Neither refusal may leave the object
    // half bound, because the same object subclasses the real edit next.
    EXPECT_EQ(sub.Subclass(reinterpret_cast<HWND>(0x12345)), nullptr);
    ASSERT_EQ(sub.Subclass(edit), edit);
    EXPECT_EQ(sub.GetHWND(), edit);

    // Our messages are ours, the rest reach the edit's own procedure.
    EXPECT_EQ(::SendMessageW(edit, WM_APP + 1, 0, 0), 0x1234);
    ::SetWindowTextW(edit, L"during");
    EXPECT_TRUE(sub.Saw(WM_SETTEXT));
    EXPECT_EQ(TextOf(edit), L"during");

    sub.Unsubclass();
    EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_WNDPROC), editProc);
    // Emptied because the messages from the subclassed period are still listed. Anything found
    // afterwards would have reached the object despite Unsubclass.
    sub.messages.clear();
    EXPECT_EQ(::SendMessageW(edit, WM_APP + 1, 0, 0), 0);
    ::SetWindowTextW(edit, L"after");
    EXPECT_TRUE(sub.messages.empty());
    EXPECT_EQ(TextOf(edit), L"after");

    // A subclassed window that ends unbinds and tells the object.
    RecordingWnd again(L"unused");
    HWND other = ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(again.Subclass(other), other);
    ::DestroyWindow(other);
    EXPECT_EQ(again.finalWindow, other);
    EXPECT_EQ(again.GetHWND(), nullptr);
}

TEST_F(CWindowWndTest, SelfDeletingObjectEndsWithItsWindow) {
    int deletions = 0;
    SelfDeletingWnd* wnd = new SelfDeletingWnd(&deletions);
    HWND w = wnd->Create(nullptr, L"", WS_POPUP, 0, 0, 0, 30, 30);
    ASSERT_NE(w, nullptr);
    ::DestroyWindow(w);
    // wnd dangles from here until it is assigned again, so the outcome is read from the counter.
    // Exactly 1 rules out both a leak and a second delete.
    EXPECT_EQ(deletions, 1);

    // Also out of a modal loop: the loop touches nothing of the object after the window ends.
    HWND owner = MakeOwner(100, 100, 200, 150);
    wnd = new SelfDeletingWnd(&deletions);
    ASSERT_NE(wnd->Create(owner, L"", WS_POPUP, 0, 0, 0, 30, 30), nullptr);
    // Called before the loop starts, so the test relies on Close queueing its request. Ending the
    // window at once would delete the object before ShowModal is called on it.
    wnd->Close();
    EXPECT_TRUE(wnd->ShowModal());
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(::IsWindowEnabled(owner));
}

TEST_F(CWindowWndTest, ModalLoopEndedByClose) {
    HWND owner = MakeOwner(100, 100, 300, 200);
    RecordingWnd dlg(L"OrvTestModal");
    HWND w = dlg.Create(owner, L"modal", WS_POPUP | WS_CAPTION, 0, 120, 120, 150, 100);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(::GetWindow(w, GW_OWNER), owner);
    // Posted ahead of the close request, so the loop delivers the probe first, while the window
    // and its disabled owner both still exist.
    dlg.PostMessage(WM_APP + 1, 0, 0);
    dlg.Close();
    EXPECT_TRUE(dlg.ShowModal());
    EXPECT_FALSE(::IsWindow(w));
    EXPECT_EQ(dlg.finalWindow, w);
    EXPECT_EQ(dlg.ownerEnabledInLoop, FALSE) << "the owner is disabled while the loop runs";
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_TRUE(dlg.Saw(WM_CLOSE));
}

TEST_F(CWindowWndTest, ModalLoopEndedByQuitPassesItOn) {
    HWND owner = MakeOwner(100, 100, 300, 200);
    RecordingWnd dlg(L"OrvTestModal");
    // Kept for TearDown, unlike the dialog in the close test, because a quit ends the loop but
    // leaves the window standing.
    HWND w = Keep(dlg.Create(owner, L"modal", WS_POPUP, 0, 120, 120, 150, 100));
    ASSERT_NE(w, nullptr);
    ::PostQuitMessage(7);
    EXPECT_TRUE(dlg.ShowModal());
    EXPECT_TRUE(::IsWindow(w));
    EXPECT_TRUE(::IsWindowVisible(w));
    EXPECT_TRUE(::IsWindowEnabled(owner));
    MSG msg = {};
    // The loop took WM_QUIT out of the queue, so finding it here with code 7 shows it was posted
    // again for the outer loop. PM_REMOVE also keeps it from ending a later loop.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(CWindowWndTest, CentredOverOwnerScreenOrParent) {
    HWND probe = MakeOwner(0, 0, 10, 10);
    const RECT work = WorkArea(probe);
    struct Case {
        const char* what;
        bool hasOwner;
        RECT owner;  // screen rectangle
        SIZE size;
        POINT expected;  // top left, screen
    };
    // The middle of the work area. Half the window's size, 100 and 50 for a 200 x 100 window, is
    // taken off it in the case without an owner.
    const LONG cx = (work.left + work.right) / 2, cy = (work.top + work.bottom) / 2;
    // The first owner's middle is (500, 400); less half of 200 x 100 that gives (400, 350). In the
    // left and top case the middle lies 50, 40 inside the corner, so a 300 x 200 window would
    // start 100 and 60 outside and is pushed back. The last case mirrors this.
    const Case cases[] = {
        {"over the owner", true, {300, 200, 700, 600}, {200, 100}, {400, 350}},
        {"over the work area", false, {}, {200, 100}, {cx - 100, cy - 50}},
        {"kept in on the left and top",
         true,
         {work.left, work.top, work.left + 100, work.top + 80},
         {300, 200},
         {work.left, work.top}},
        {"kept in on the right and bottom",
         true,
         {work.right - 100, work.bottom - 80, work.right, work.bottom},
         {300, 200},
         {work.right - 300, work.bottom - 200}},
    };
    for (const Case& c : cases) {
        HWND owner = c.hasOwner ? MakeOwner(c.owner.left, c.owner.top, c.owner.right - c.owner.left,
                                            c.owner.bottom - c.owner.top)
                                : nullptr;
        RecordingWnd wnd(L"OrvTestCentred");
        // Created at 5, 5, away from the expected places, so a CenterWindow that did nothing would
        // be noticed.
        HWND w = Keep(wnd.Create(owner, L"", WS_POPUP, 0, 5, 5, c.size.cx, c.size.cy));
        ASSERT_NE(w, nullptr) << c.what;
        wnd.CenterWindow();
        const RECT rc = WindowRect(w);
        EXPECT_EQ(rc.left, c.expected.x) << c.what;
        EXPECT_EQ(rc.top, c.expected.y) << c.what;
        EXPECT_EQ(rc.right - rc.left, c.size.cx) << c.what << ": size kept";
        wnd.Destroy();
    }

    // A child is centred in its parent's client area.
    HWND parent = MakeOwner(200, 150, 400, 300);
    RecordingWnd child(L"OrvTestCentred");
    HWND w = Keep(child.Create(parent, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 100, 50));
    ASSERT_NE(w, nullptr);
    child.CenterWindow();
    const RECT rc = WindowRect(w);
    // The parent has no border, so its client area is 400 x 300 at (200, 150). The child's offsets
    // are (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125, giving (350, 275) on the screen.
    EXPECT_EQ(rc.left, 200 + 150);
    EXPECT_EQ(rc.top, 150 + 125);
}

// Regression: every SetIcon loaded two icons and destroyed none, neither the pair WM_SETICON handed
// back nor the last pair when the window ended. The icons' own handles are counted: an icon that
// was destroyed no longer answers GetIconInfo.
// Regression: an object that ended while its window lived left the window calling through a dead
// pointer (the next message, its end included, ran on freed memory). Now the object's own windows
// end with it and a subclassed window goes on with its previous procedure.
TEST_F(CWindowWndTest, AnObjectEndingBeforeItsWindowUnbindsIt) {
    // Declared outside the block because the handles are examined after the wrappers have been
    // destroyed.
    HWND own = nullptr, super = nullptr;
    {
        RecordingWnd ownObject(L"OrvTestEndsFirst");
        RecordingWnd superObject(L"OrvTestEditEndsFirst", L"EDIT");
        own = ownObject.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 50, 50);
        super = superObject.Create(nullptr, L"", WS_POPUP, 0, 0, 60, 80, 20);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(super, nullptr);
        // Gives the object icons to look after, so its destructor also has to end a window that
        // has them set.
        ownObject.SetIcon(301);
    }
    EXPECT_FALSE(::IsWindow(own));
    EXPECT_FALSE(::IsWindow(super));

    HWND plain =
        Keep(::CreateWindowExW(0, L"STATIC", L"kept", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(plain, nullptr);
    const LONG_PTR procBefore = ::GetWindowLongPtrW(plain, GWLP_WNDPROC);
    {
        RecordingWnd sub;
        ASSERT_EQ(sub.Subclass(plain), plain);
        EXPECT_EQ(::SendMessageW(plain, WM_APP + 1, 0, 0), 0x1234);
    }
    ASSERT_TRUE(::IsWindow(plain));
    // The destructor must undo all of the binding: the procedure is back, the user data is
    // cleared, the probe gets 0 again and the text is untouched.
    EXPECT_EQ(::GetWindowLongPtrW(plain, GWLP_WNDPROC), procBefore);
    EXPECT_EQ(::GetWindowLongPtrW(plain, GWLP_USERDATA), 0);
    EXPECT_EQ(::SendMessageW(plain, WM_APP + 1, 0, 0), 0);
    EXPECT_EQ(TextOf(plain), L"kept");
}

TEST_F(CWindowWndTest, SetIconDestroysTheIconsItReplacesAndItsLastWithTheWindow) {
    // Tells whether a handle still names an icon. GetIconInfo hands out new bitmaps that the
    // caller owns, so both are deleted, or the hundreds of calls below would pile up GDI objects.
    auto alive = [](HICON icon) {
        ICONINFO info = {};
        if (!icon || !::GetIconInfo(icon, &info)) return false;
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        return true;
    };
    auto shown = [](HWND w, WPARAM kind) { return reinterpret_cast<HICON>(::SendMessageW(w, WM_GETICON, kind, 0)); };
    RecordingWnd wnd(L"OrvTestIcons");
    HWND w = Keep(wnd.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 50, 50, 200, 100));
    ASSERT_NE(w, nullptr);
    wnd.SetIcon(301);
    const HICON big1 = shown(w, ICON_BIG), small1 = shown(w, ICON_SMALL);
    ASSERT_TRUE(alive(big1));
    ASSERT_TRUE(alive(small1));
    wnd.SetIcon(301);
    const HICON big2 = shown(w, ICON_BIG), small2 = shown(w, ICON_SMALL);
    EXPECT_TRUE(alive(big2));
    EXPECT_TRUE(alive(small2));
    EXPECT_FALSE(alive(big1)) << "the big icon handed back was not destroyed";
    EXPECT_FALSE(alive(small1)) << "the small icon handed back was not destroyed";

    // Many calls leave two icons alive, whatever the system's own object count says.
    const DWORD usersBefore = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    // A set, because the system may give a new icon the handle value of a destroyed one. Counting
    // such a value twice would make the number of living icons too high.
    std::set<HICON> made = {big1, small1, big2, small2};
    for (int i = 0; i < 200; ++i) {
        wnd.SetIcon(301);
        made.insert(shown(w, ICON_BIG));
        made.insert(shown(w, ICON_SMALL));
    }
    int living = 0;
    for (HICON icon : made) living += alive(icon) ? 1 : 0;
    // The loop makes 400 icons. Just the pair the window now shows may be alive, whereas a leak
    // would leave hundreds.
    EXPECT_EQ(living, 2) << made.size() << " icons made";
    const DWORD usersAfter = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    if (usersBefore == 0 && usersAfter == 0)
        std::printf(
            "SetIcon: GetGuiResources answers 0 USER objects on this system (Wine), so that count cannot "
            "fail here; the %u icon handles were counted instead (%d alive)\n",
            static_cast<unsigned>(made.size()), living);
    else
        EXPECT_LE(usersAfter, usersBefore + 2) << usersBefore << " -> " << usersAfter;

    // Read while the window exists, as it cannot answer WM_GETICON afterwards. The wrapper object
    // is still alive at the checks, so the icons must go with the window and not wait for the
    // destructor.
    const HICON lastBig = shown(w, ICON_BIG), lastSmall = shown(w, ICON_SMALL);
    ::DestroyWindow(w);
    EXPECT_FALSE(alive(lastBig)) << "the last big icon outlived its window";
    EXPECT_FALSE(alive(lastSmall)) << "the last small icon outlived its window";
}

TEST_F(CWindowWndTest, ShowAndResizeClient) {
    RecordingWnd wnd(L"OrvTestShown");
    HWND w = Keep(wnd.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 50, 50, 300, 200));
    ASSERT_NE(w, nullptr);
    wnd.ShowWindow(TRUE, FALSE);
    EXPECT_TRUE(::IsWindowVisible(w));
    wnd.ShowWindow(FALSE);
    EXPECT_FALSE(::IsWindowVisible(w));
    wnd.ShowWindow(TRUE, TRUE);
    EXPECT_TRUE(::IsWindowVisible(w));

    const RECT before = WindowRect(w);
    // The size is that of the client area, so the outer window becomes larger by its frame and
    // caption while its top left corner stays.
    wnd.ResizeClient(240, 130);
    RECT client = {};
    ::GetClientRect(w, &client);
    EXPECT_EQ(client.right, 240);
    EXPECT_EQ(client.bottom, 130);
    const RECT after = WindowRect(w);
    EXPECT_EQ(after.left, before.left) << "resizing does not move";
    EXPECT_EQ(after.top, before.top);
    // A width of -1 leaves that side as it is: the client area stays 240 wide and only the height
    // changes, from 130 to 90.
    wnd.ResizeClient(-1, 90);
    ::GetClientRect(w, &client);
    EXPECT_EQ(client.right, 240);
    EXPECT_EQ(client.bottom, 90);

    // Nothing happens without a window.
    RecordingWnd none(L"OrvTestShown");
    none.ShowWindow(TRUE);
    none.ResizeClient(10, 10);
    none.CenterWindow();
    none.Close();
    none.Destroy();
    EXPECT_EQ(none.GetHWND(), nullptr);
}
