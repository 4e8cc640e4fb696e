// Skins nested far past the limit: a dialog (modal and modeless) and a popup of 12,000 panels one
// inside the other, and a menu file of 40,000 items one inside the other searched for a sub-menu.
// Each loads down to the limit, logs the first element it leaves out with its file and line, and
// then paints, takes a click on its deepest control and walks Tab as any other window. Before the
// limit the load, the first paint or the sub-menu search overflowed the stack, which under Wine
// leaves the test program hanging for ever.
#include <gtest/gtest.h>
#include "core/system/OrvSystem.h"
#include "core/system/SkinNestingLimit.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PressCounter.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/windows/PopupTestSupport.h"
#include "tests/windows/TestBox.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include "windows/COrvMenu.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace {

using namespace testpump;

const int kLimit = SkinNestingLimit::kMaxDepth;
const int kPanels = 12000;
const int kMenuLevels = 40000;

// The panel at depth k stands on line k + 2, under a box "top" on line 2; a box "deep" is in the
// panel at depth kLimit - 1, as deep as a control loads.
std::string DeepPanels(const std::string& open, const std::string& close) {
    std::string s = open + "\n<testbox name='top' tabstop='1' pos='10,10,60,30'/>\n";
    for (int k = 1; k <= kPanels; ++k) s += "<div name='d" + std::to_string(k) + "' pos='0,0,-0,-0'>\n";
    for (int k = kPanels; k >= 1; --k) {
        s += "</div>";
        if (k == kLimit) s += "<testbox name='deep' tabstop='1' color='00FF00' pos='100,100,200,140'/>";
    }
    return s + close + "\n";
}

// The item at level k stands on line k + 1.
std::string DeepMenu() {
    std::string s = "<menu width='120'>\n";
    for (int k = 1; k <= kMenuLevels; ++k) s += "<menuitem name='m" + std::to_string(k) + "' title='item'>\n";
    for (int k = 1; k <= kMenuLevels; ++k) s += "</menuitem>";
    return s + "</menu>\n";
}

CString LeftOutLine(const CString& file, int line, LPCWSTR element, LPCWSTR what) {
    CString text;
    text.Format(L"Skin: <%s> (%s, line %d) is left out %s: nested deeper than %d levels", element, file.GetString(),
                line, what, kLimit);
    return text;
}

int Count(const CString& text, LPCWSTR part) {
    int n = 0;
    for (int at = text.Find(part); at >= 0; at = text.Find(part, at + 1)) ++n;
    return n;
}

class SkinNestingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testfiles::TempFolder(L"nesting");
        OrvSystem::Release();
        OrvSystem::SetExePath(folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        TestBox::Register();
        owner.Open(300, 200);
    }
    void TearDown() override {
        owner.Close();
        Pump(20);
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        testfiles::RemoveFolder(folder);
        Pump(10);
    }
    CString Write(LPCWSTR name, const std::string& text) {
        const CString file = folder + name;
        EXPECT_TRUE(testfiles::WriteBytes(file, text));
        return file;
    }
    CString folder;
    popuptest::OwnerWindow owner;
};

// Shown in front and painted at once, with the pointer away from it.
void ShowInFront(HWND wnd) {
    ::SetWindowPos(wnd, HWND_TOP, 20, 20, 320, 240, SWP_SHOWWINDOW);
    ::SetForegroundWindow(wnd);
    ::SetFocus(wnd);
    realinput::MoveTo(nullptr, POINT{1250, 1000});
    ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(50);
}

// A press on the deepest box reaches it through every panel above it. Drawn and pressed there, it
// finds most of the stack still free: the limit leaves room for walks dearer than these.
void ClickDeepest(CControlHost& host, HWND wnd) {
    auto* top = dynamic_cast<TestBox*>(host.GetControl(CString(L"top")));
    auto* deep = dynamic_cast<TestBox*>(host.GetControl(CString(L"deep")));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(deep, nullptr);
    PressCounter counter;
    deep->SetHandler(&counter);
    realinput::Click(wnd, POINT{150, 120});
    EXPECT_TRUE(PumpUntil([&] { return counter.presses == 1; })) << "the click did not reach the deepest box";
    deep->SetHandler(nullptr);
    // A quarter of 1 MB, the least a program's main thread is given by its linker's default.
    const size_t reserve = TestBox::StackReserve();
    EXPECT_GT(deep->deepestStack, top->deepestStack);
    EXPECT_LT(deep->deepestStack, static_cast<size_t>(256 * 1024)) << "of " << reserve;
    const size_t perLevel = (deep->deepestStack - std::min(deep->deepestStack, top->deepestStack)) / (kLimit - 1);
    std::printf("stack at level %d: %zu bytes (level 1: %zu; %zu a level) of %zu\n", kLimit, deep->deepestStack,
                top->deepestStack, perLevel, reserve);
}

// Tab walks between the two boxes, the one at the top and the one as deep as a control loads.
void WalkTab(CDlgBase* d) {
    std::vector<CString> seen;
    for (int i = 0; i < 4; ++i) {
        realinput::Tap(VK_TAB);
        Pump(40);
        if (CControlBase* focus = d->GetFocusControl()) seen.push_back(focus->GetName());
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), CString(L"top")), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), CString(L"deep")), seen.end());
}

void Exercise(CDlgBase* d) {
    ShowInFront(d->GetSafeHwnd());
    ClickDeepest(*d, d->GetSafeHwnd());
    WalkTab(d);
}

CDlgBase* g_modal = nullptr;
// Runs the user's part inside the modal loop, then ends it.
void CALLBACK ExerciseModal(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    if (!g_modal) return;
    Exercise(g_modal);
    g_modal->EndModalLoop(IDOK);
}

TEST_F(SkinNestingTest, DeepDialogsLoadToTheLimitSayWhereAndStayResponsive) {
    const CString file =
        Write(L"deep_dlg.xml", DeepPanels("<dlg name='deep' width='320' height='240'><body>", "</body></dlg>"));
    const CString expected = LeftOutLine(file, kLimit + 3, L"div", L"with the controls after it");
    for (const BOOL modal : {TRUE, FALSE}) {
        SCOPED_TRACE(modal ? "modal" : "modeless");
        testfiles::LogCapture log(modal ? L"nesting_modal.log" : L"nesting_modeless.log");
        CDlgBase* d = OrvSystem::CreateOrvDialog(file, nullptr, CString(), modal, 102, TRUE);
        ASSERT_NE(d, nullptr);
        if (modal) {
            g_modal = d;
            ::SetTimer(nullptr, 0, 100, &ExerciseModal);
            EXPECT_EQ(d->DoModal(), IDOK);
            g_modal = nullptr;
        } else {
            Exercise(d);
        }
        OrvSystem::Instance()->RemoveOrvDialog(d);
        Pump(20);
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"end of capture");
        const CString text = log.Text();
        EXPECT_GE(text.Find(expected), 0) << text.ToUtf8();
        EXPECT_EQ(Count(text, L"is left out"), 1) << text.ToUtf8();
    }
}

TEST_F(SkinNestingTest, DeepPopupLoadsToTheLimitSaysWhereAndTakesAClick) {
    const CString file =
        Write(L"deep_popup.xml", DeepPanels("<popup name='deep' width='320' height='240'>", "</popup>"));
    testfiles::LogCapture log(L"nesting_popup.log");
    auto* popup = new CDlgPopup;
    popup->LoadXmlFile(file);
    ASSERT_TRUE(popup->Create(owner.hwnd, CRect(20, 20, 340, 260), 1029));
    const HWND wnd = popup->GetSafeHwnd();
    ShowInFront(wnd);
    EXPECT_GT(popup->GetPaintCount(), 0);
    ClickDeepest(*popup, wnd);
    popup->ClosePopup();
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }));
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"end of capture");
    const CString text = log.Text();
    EXPECT_GE(text.Find(LeftOutLine(file, kLimit + 3, L"div", L"with the controls after it")), 0) << text.ToUtf8();
    EXPECT_EQ(Count(text, L"is left out"), 1) << text.ToUtf8();
}

// The deepest control under the window, the window's own controls at level 1; the walk keeps a
// stack of its own.
int DeepestLevel(std::vector<CControlBase*>& top) {
    int deepest = 0;
    std::vector<std::pair<CControlBase*, int>> open;
    for (CControlBase* c : top) open.push_back({c, 1});
    while (!open.empty()) {
        const auto [c, level] = open.back();
        open.pop_back();
        deepest = std::max(deepest, level);
        for (CControlBase* child : c->GetControls()) open.push_back({child, level + 1});
    }
    return deepest;
}

// Each container kind, nested step by step on lines of their own: one step adds `levels` levels of
// controls (a tab page is one below its tab control, a division one below its layout).
TEST_F(SkinNestingTest, EveryContainerKindStopsAtTheLimitAndPaints) {
    struct Kind {
        const char* open;
        const char* close;
        int levels;
    } kinds[] = {
        {"<tabctrl pos='0,0,-0,-0' tab-height='20' item-width='40'><tab name='t'>", "</tab></tabctrl>", 2},
        {"<layout pos='0,0,-0,-0'><layout-div div-pos='-0'>", "</layout-div></layout>", 2},
        {"<listctrl pos='0,0,-0,-0'>", "</listctrl>", 1},
        {"<gridctrl pos='0,0,-0,-0'>", "</gridctrl>", 1},
    };
    const int steps = 3000;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.open);
        std::string skin = "<popup width='320' height='240'>\n";
        for (int s = 0; s < steps; ++s) skin += std::string(k.open) + "\n";
        for (int s = 0; s < steps; ++s) skin += k.close;
        const CString file = Write(L"deep_kind.xml", skin + "</popup>\n");
        testfiles::LogCapture log(L"nesting_kind.log");
        auto* popup = new CDlgPopup;
        popup->LoadXmlFile(file);
        ASSERT_TRUE(popup->Create(owner.hwnd, CRect(20, 20, 340, 260), 1029));
        const HWND wnd = popup->GetSafeHwnd();
        EXPECT_LE(DeepestLevel(popup->GetControls()), kLimit + 2);
        ShowInFront(wnd);
        EXPECT_GT(popup->GetPaintCount(), 0);
        realinput::Click(wnd, POINT{160, 120});
        Pump(50);
        popup->ClosePopup();
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }));
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"end of capture");
        const CString text = log.Text();
        // Step s (from 1) is on line s + 1 and holds its controls at level s * levels: the first step
        // whose container is at the limit leaves out the next one.
        const int full = (kLimit + k.levels - 1) / k.levels;
        const std::string name(k.open + 1, std::strcspn(k.open + 1, " >"));
        const CString element(std::wstring(name.begin(), name.end()).c_str());
        EXPECT_GE(text.Find(LeftOutLine(file, full + 2, element, L"with the controls after it")), 0) << text.ToUtf8();
        EXPECT_EQ(Count(text, L"is left out"), 1) << text.ToUtf8();
    }
}

// The sub-menu search goes through the whole file; a sub-menu nested past the limit is not opened.
TEST_F(SkinNestingTest, SubMenuSearchCrossesAnyDepthAndOpensOnlyToTheLimit) {
    const CString file = Write(L"deep_menu.xml", DeepMenu());
    auto item = [](int level) { return L"m" + CString(std::to_wstring(level).c_str()); };
    struct Case {
        CString subMenu;
        bool opens;
        int loggedLine;  // 0: nothing left out
    } cases[] = {
        {item(kLimit), true, 0},
        {item(kLimit + 1), false, kLimit + 2},
        {item(kMenuLevels), false, kMenuLevels + 1},
        {L"absent", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subMenu.ToUtf8());
        testfiles::LogCapture log(L"nesting_menu.log");
        auto* menu = new COrvMenu(OrvSystem::GetDefaultFont(CString()), 12, 0);
        menu->SetAutoClose(FALSE);
        const BOOL opened = menu->LoadXmlFile(file, owner.hwnd, CPoint(60, 60), 1044, c.subMenu);
        EXPECT_EQ(opened != FALSE, c.opens);
        if (const HWND wnd = menu->GetSafeHwnd()) {
            ShowInFront(wnd);
            EXPECT_GT(menu->GetPaintCount(), 0);
            EXPECT_NE(menu->GetControl(item(kLimit + 1)), nullptr) << "the sub-menu's item is missing";
            menu->ClosePopup();
            EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }));
        } else {
            delete menu;
        }
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"end of capture");
        const CString text = log.Text();
        EXPECT_EQ(Count(text, L"is left out"), c.loggedLine ? 1 : 0) << text.ToUtf8();
        if (c.loggedLine)
            EXPECT_GE(text.Find(LeftOutLine(file, c.loggedLine, L"menuitem", L"as a sub-menu")), 0) << text.ToUtf8();
    }
}

}  // namespace
