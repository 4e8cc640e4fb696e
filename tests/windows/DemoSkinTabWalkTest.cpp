// The Tab walk on the demo's own skin, read as loose files from its sources: the main window, all
// nested panels and tab pages, and the sign-in dialog. A keyboard user reaches every tab stop that
// is shown, with the pointer away from the controls.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "core/model/CControlBase.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace testpump;

class DemoSkinTabWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        const CString folder = testfiles::WinPath(ORV_TEST_DATA "/../../demo/skin/");
        // The skin's index starts its log beside it: a log this test made goes with the test.
        logPath = folder + L"Kestamo.log";
        logWasThere = ::GetFileAttributesW(logPath) != INVALID_FILE_ATTRIBUTES;
        OrvSystem::SetExePath(folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 102, L"");
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        if (!logWasThere) ::DeleteFileW(logPath);
        Pump(10);
    }
    // Tab (or Shift+Tab) until the focus comes back to the first control it reached: that round.
    static std::vector<CControlBase*> Round(CDlgBase* d, bool back) {
        std::vector<CControlBase*> round;
        for (int i = 0; i < 120; ++i) {
            realinput::Tap(VK_TAB, back);
            Pump(20);
            CControlBase* focus = d->GetFocusControl();
            if (!focus || (!round.empty() && focus == round.front())) break;
            round.push_back(focus);
        }
        return round;
    }
    static CDlgBase* Show(LPCWSTR name) {
        CDlgBase* d = OrvSystem::CreateOrvDialog(name, nullptr, CString(), FALSE, 102, TRUE);
        if (!d) return nullptr;
        ::MoveWindow(d->GetSafeHwnd(), 20, 20, d->GetMinSize().cx, d->GetMinSize().cy, TRUE);
        d->ShowWindow(SW_SHOW);
        ::SetForegroundWindow(d->GetSafeHwnd());
        ::SetFocus(d->GetSafeHwnd());
        realinput::MoveTo(nullptr, POINT{1250, 1000});
        PumpUntil([&] { return d->GetHoverControl() == nullptr && ::GetFocus() == d->GetSafeHwnd(); });
        return d;
    }
    // Every tab stop shown, enabled, in tree order: each control before the controls inside it.
    static void ShownStops(std::vector<CControlBase*>& list, std::vector<CControlBase*>& out) {
        for (CControlBase* c : list) {
            if (!c) continue;
            if (c->GetTabStop() && c->IsVisible() && !c->GetDisable()) out.push_back(c);
            ShownStops(c->GetControls(), out);
        }
    }
    CString logPath;
    bool logWasThere = false;

    static std::vector<std::wstring> Names(const std::vector<CControlBase*>& round) {
        std::vector<std::wstring> names;
        for (CControlBase* c : round) names.push_back(c->GetName().GetString());
        return names;
    }
};

// The main window: every control is inside a panel or a tab page; Tab reaches each stop shown, in
// tree order, and Shift+Tab the same round backwards.
TEST_F(DemoSkinTabWalkTest, MainWindowReachesTheStopsInsideItsNestedPanels) {
    CDlgBase* d = Show(L"dlg_main");
    ASSERT_NE(d, nullptr);
    const std::vector<CControlBase*> round = Round(d, false);
    const std::vector<std::wstring> names = Names(round);
    ASSERT_GE(round.size(), 3u) << "reached: " << names.size();
    int nested = 0;
    for (CControlBase* c : round) {
        SCOPED_TRACE(CString(c->GetName()).ToUtf8());
        EXPECT_TRUE(c->IsVisible()) << "a stop of a page or panel not shown";
        EXPECT_FALSE(c->GetDisable());
        EXPECT_TRUE(c->GetTabStop());
        if (c->GetParent() != static_cast<COrvObject*>(d)) ++nested;
    }
    EXPECT_GT(nested, 0);
    std::vector<CControlBase*> stops;
    ShownStops(d->GetControls(), stops);
    EXPECT_EQ(names, Names(stops)) << "not every tab stop shown, or not in tree order";
    // Each stop once in a round, and Shift+Tab walks the same round the other way.
    std::vector<CControlBase*> sorted = round;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    std::vector<CControlBase*> back = Round(d, true);
    // The backward round starts one before the control the forward round ended on.
    ASSERT_EQ(back.size(), round.size());
    std::vector<CControlBase*> reversed(round.rbegin(), round.rend());
    std::rotate(reversed.begin(), std::find(reversed.begin(), reversed.end(), back.front()), reversed.end());
    EXPECT_EQ(Names(back), Names(reversed));
}

// The sign-in dialog: its two edits, then its buttons, in the order the skin lists them.
TEST_F(DemoSkinTabWalkTest, SignInDialogReachesItsEditsAndButtonsInOrder) {
    CDlgBase* d = Show(L"dlg_login");
    ASSERT_NE(d, nullptr);
    const std::vector<std::wstring> names = Names(Round(d, false));
    auto at = [&](const wchar_t* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(names.size());
    ASSERT_LT(at(L"login.account"), n);
    ASSERT_LT(at(L"login.password"), n);
    ASSERT_LT(at(L"button.ok"), n);
    ASSERT_LT(at(L"button.cancel"), n);
    EXPECT_LT(at(L"login.account"), at(L"login.password"));
    EXPECT_LT(at(L"login.password"), at(L"button.ok"));
    EXPECT_LT(at(L"button.ok"), at(L"button.cancel"));
}

}  // namespace
