// The notification window is made hidden: its window exists and is listed at once but is never
// shown on the way, and showing a notification later still works.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "platform/AfxWin.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgBase.h"
#include <vector>

using namespace testfiles;
using namespace testpump;

namespace {

std::vector<HWND>* g_shown = nullptr;
HHOOK g_hook = nullptr;

// Every window told to show itself on this thread.
LRESULT CALLBACK RecordShows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && g_shown) {
        const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (m->message == WM_SHOWWINDOW && m->wParam) g_shown->push_back(m->hwnd);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

class NotifyWindowCreationTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(DataFolder(L"msgboxskin"));
        new OrvSystem(nullptr, 0x0409, L"", 7, 102, L"");
        g_shown = &shown;
        g_hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordShows, nullptr, GetCurrentThreadId());
    }
    void TearDown() override {
        if (g_hook) UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        g_shown = nullptr;
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        Pump(10);
    }
    bool WasShown(HWND wnd) const {
        for (HWND w : shown)
            if (w == wnd) return true;
        return false;
    }
    std::vector<HWND> shown;
};

TEST_F(NotifyWindowCreationTest, WindowIsMadeWithoutEverShowing) {
    ASSERT_NE(g_hook, nullptr);
    OrvSystem* sys = OrvSystem::Instance();
    sys->CreateNotifyMsgBox(L"dlg_notifymsg", CString());
    CDlgBase* box = sys->GetNotifyMsgBox();
    ASSERT_NE(box, nullptr);
    HWND w = box->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(w));
    EXPECT_TRUE(box->IsInit());
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(sys->GetOrvDialog(sys->GetOrvDialogCount() - 1), box);
    Pump(20);
    EXPECT_FALSE(WasShown(w)) << "the notification window was shown while it was made";

    // It still shows when a notification asks for it, and a replacement is hidden too.
    OrvSystem::ShowNotifyMsgBox(0);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(OrvSystem::HideNotifyMsgBox());
    shown.clear();
    sys->CreateNotifyMsgBox(L"dlg_notifymsg", CString());
    CDlgBase* next = sys->GetNotifyMsgBox();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindowVisible(next->GetSafeHwnd()));
    EXPECT_FALSE(WasShown(next->GetSafeHwnd()));
}

// Other dialogs still show themselves at the end of their initialisation.
TEST_F(NotifyWindowCreationTest, OtherModelessDialogsStillShow) {
    CDlgBase* d = OrvSystem::CreateOrvDialog(L"<?xml version=\"1.0\"?><dlg title='Shown' width='80' height='60'/>",
                                             nullptr, CString(), FALSE, 102, TRUE);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsWindowVisible(d->GetSafeHwnd()));
    EXPECT_TRUE(WasShown(d->GetSafeHwnd()));
}

}  // namespace
