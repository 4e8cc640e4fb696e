/*
 * Runs real dialogs from numbered templates through modal and modeless life cycles and checks what
 * each step sees. TestDialog overrides the framework's hooks, logs the order in which they run and
 * samples window state during initialisation. The tests drive it by posting messages, which wait
 * in the thread's queue until DoModal, RunModalLoop or a test pump takes them. Because that queue
 * is shared by the tests of one thread, most tests drain it first, and the quit tests take their
 * WM_QUIT out again.
 */
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "platform/AfxWin.h"
#include <string>
#include <vector>

namespace {

const UINT kEnd = WM_USER + 5;

LPCWSTR OwnerClass() { return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW)); }

// A dialog that records its steps and ends on kEnd with wParam as result.
class TestDialog : public CDialog {
public:
    explicit TestDialog(UINT id, CWnd* parent = nullptr) : CDialog(id, parent) {}
    std::vector<std::string> log;
    // These start values are ones the tests do not expect, so a run that never reached
    // OnInitDialog cannot pass for a good one.
    bool visibleInInit = true;
    // Stays -1 without an owner; otherwise 0 for disabled and 1 for enabled during initialisation.
    int ownerEnabledInInit = -1;
    HWND ownerInInit = nullptr;
    int endInInit = 0;
    int preTranslated = 0;
    HWND preTarget = nullptr;
    int dblClicks = 0;

    void PreSubclassWindow() override {
        log.push_back("presubclass");
        // Needs an attached handle, so the WS_EX_ACCEPTFILES style it leaves behind proves that
        // m_hWnd was already usable in this step.
        DragAcceptFiles(TRUE);
    }
    int OnCreate(LPCREATESTRUCTW cs) override {
        log.push_back("create");
        return CDialog::OnCreate(cs);
    }
    void OnNcCalcSize(BOOL calc, NCCALCSIZE_PARAMS* p) override {
        // The system may ask for the size repeatedly; a run of such calls is logged once, to keep
        // the log short.
        if (log.empty() || log.back() != "nccalcsize") log.push_back("nccalcsize");
        CDialog::OnNcCalcSize(calc, p);
    }
    BOOL OnInitDialog() override {
        log.push_back("init");
        CDialog::OnInitDialog();
        visibleInInit = IsWindowVisible() != FALSE;
        ownerInInit = ::GetWindow(m_hWnd, GW_OWNER);
        if (ownerInInit) ownerEnabledInInit = ::IsWindowEnabled(ownerInInit) ? 1 : 0;
        // Zero means the dialog stays open, so only a nonzero result can be requested from here.
        if (endInInit) EndDialog(endInInit);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        // Returning TRUE consumes the message, so it is counted here and not dispatched to its
        // window.
        if (msg->message == WM_USER + 30) {
            ++preTranslated;
            preTarget = msg->hwnd;
            return TRUE;
        }
        return CDialog::PreTranslateMessage(msg);
    }
    void OnLButtonDblClk(UINT, CPoint) override { ++dblClicks; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kEnd) {
            EndDialog(static_cast<int>(wParam));
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// A timer callback gets no user pointer, so the dialog is handed to EndLater through this global.
TestDialog* g_dialog = nullptr;

// Runs only when some loop dispatches the owner's WM_TIMER, which here is the dialog's modal loop.
// The timer is killed first so that the end message is posted once, and the dialog's handle is
// read at that moment because it does not exist when the timer is set.
void CALLBACK EndLater(HWND h, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(h, id);
    ::PostMessageW(g_dialog->m_hWnd, kEnd, IDYES, 0);
}

// Gives the first position of a step, or size() when it is missing. A missing step therefore
// compares as later than all logged ones, and an order check that expects it first fails.
size_t IndexOf(const std::vector<std::string>& v, const char* s) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == s) return i;
    return v.size();
}

}  // namespace

TEST(CDialog, ModalRunsOurLoopDisablesTheOwnerAndReturnsTheResult) {
    testpump::Drain();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, OwnerClass(), L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    TestDialog dlg(102, &owner);
    // The end message goes through the dialog's own queue once its loop runs.
    g_dialog = &dlg;
    ::SetTimer(owner.m_hWnd, 1, 50, EndLater);
    INT_PTR r = dlg.DoModal();
    EXPECT_EQ(r, IDYES);
    EXPECT_EQ(dlg.ownerInInit, owner.m_hWnd);
    EXPECT_EQ(dlg.ownerEnabledInInit, 0);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_FALSE(dlg.visibleInInit);
    EXPECT_EQ(dlg.m_hWnd, (HWND) nullptr);
    // Create, non-client size and pre-subclass reach the object before initialisation.
    ASSERT_LT(IndexOf(dlg.log, "init"), dlg.log.size());
    EXPECT_LT(IndexOf(dlg.log, "presubclass"), IndexOf(dlg.log, "nccalcsize"));
    EXPECT_LT(IndexOf(dlg.log, "nccalcsize"), IndexOf(dlg.log, "create"));
    EXPECT_LT(IndexOf(dlg.log, "create"), IndexOf(dlg.log, "init"));
}

// With endInInit set, the result is stored before the loop has started; nothing else is posted
// that could end this run.
TEST(CDialog, EndDialogDuringInitialisationEndsTheModalRunAtOnce) {
    testpump::Drain();
    TestDialog dlg(102);
    dlg.endInInit = IDNO;
    EXPECT_EQ(dlg.DoModal(), IDNO);
    EXPECT_EQ(dlg.m_hWnd, (HWND) nullptr);
}

TEST(CDialog, MissingTemplateFailsAndLeavesTheOwnerEnabled) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, OwnerClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    TestDialog dlg(4321, &owner);
    // No template has this number, so creation fails and DoModal reports -1, which must not leave
    // the owner disabled.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(owner.IsWindowEnabled());
    TestDialog modeless(4321);
    EXPECT_FALSE(modeless.Create(4321));
    EXPECT_EQ(modeless.m_hWnd, (HWND) nullptr);
}

TEST(CDialog, ModelessDialogRunsTheLoopUntilEndDialog) {
    testpump::Drain();
    TestDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102, nullptr));
    EXPECT_LT(IndexOf(dlg.log, "init"), dlg.log.size());
    EXPECT_TRUE(dlg.GetExStyle() & WS_EX_ACCEPTFILES);  // set in the pre-subclass step
    // Posted before the loop runs, so it waits in the queue; its wParam, 1029, comes back as the
    // loop's result.
    dlg.PostMessage(kEnd, 1029);
    EXPECT_EQ(dlg.RunModalLoop(0), 1029);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));  // the window stays; its owner decides
}

TEST(CDialog, ModelessLoopEndsOnQuitAndPassesItOn) {
    testpump::Drain();
    TestDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102, nullptr));
    ::PostQuitMessage(9);
    EXPECT_EQ(dlg.RunModalLoop(0), -1);
    MSG msg;
    // The loop consumed the quit message to end itself, so finding one here shows that it was
    // posted again with its exit code, 9. Removing it keeps it from ending the loop of a later
    // test.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 9u);
}

TEST(CDialog, PreTranslateSeesMessagesForTheDialogAndItsChildren) {
    testpump::Drain();
    TestDialog dlg(103);
    ASSERT_TRUE(dlg.Create(103, nullptr));
    HWND edit = ::GetDlgItem(dlg.m_hWnd, 1001);
    ASSERT_TRUE(edit);
    ::PostMessageW(edit, WM_USER + 30, 0, 0);
    dlg.PostMessage(WM_USER + 30);
    // Queued behind the two test messages, so both have passed through PreTranslateMessage before
    // the loop ends.
    dlg.PostMessage(kEnd, 1);
    EXPECT_EQ(dlg.RunModalLoop(0), 1);
    EXPECT_EQ(dlg.preTranslated, 2);
}

TEST(CDialog, EscapeReachesOnCancelThroughTheDialogKeys) {
    testpump::Drain();
    TestDialog dlg(103);
    ASSERT_TRUE(dlg.Create(103, nullptr));
    ::PostMessageW(::GetDlgItem(dlg.m_hWnd, 1001), WM_KEYDOWN, VK_ESCAPE, 1);
    // No kEnd is posted here: the key, sent to the edit child, is the one thing that ends the
    // loop.
    EXPECT_EQ(dlg.RunModalLoop(0), IDCANCEL);
}

TEST(CDialog, DoubleClicksReachTheDialog) {
    testpump::Drain();
    TestDialog dlg(102);
    ASSERT_TRUE(dlg.Create(102, nullptr));
    EXPECT_TRUE(::GetClassLongPtrW(dlg.m_hWnd, GCL_STYLE) & CS_DBLCLKS);
    // Topmost and shown, so that the real pointer input lands on this window and not on another
    // one above it.
    dlg.SetWindowPos(HWND_TOPMOST, 200, 200, 300, 200, SWP_SHOWWINDOW);
    dlg.SetForegroundWindow();
    CRect r;
    dlg.GetClientRect(&r);
    dlg.ClientToScreen(&r);
    realinput::PlacePointer(nullptr, r.CenterPoint());
    // Both clicks go in as one batch, which keeps the second press within the system's
    // double-click time.
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    testpump::PumpUntil([&] { return dlg.dblClicks != 0; }, 2000, testpump::Route::Direct);
    EXPECT_EQ(dlg.dblClicks, 1);
}

TEST(CDialog, QuitDuringAModalRunEndsItCleansUpAndPassesTheQuitOn) {
    testpump::Drain();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, OwnerClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    TestDialog dlg(102, &owner);
    ::PostQuitMessage(4);
    // The quit is pending before the dialog exists, yet the window is still created and
    // initialised with its owner disabled; only then does the loop meet the quit and return -1.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.ownerEnabledInInit, 0);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.m_hWnd, (HWND) nullptr);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
}
