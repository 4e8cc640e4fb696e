// Panels nested deep: routing a move, a press, a double click, the wheel or a key costs in
// proportion to the depth, and a skin nested as deep as controls load draws, takes real input and
// closes.
#include <gtest/gtest.h>
#include "controls/containers/COrvPanel.h"
#include "core/system/SkinNestingLimit.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <functional>
#include <memory>

namespace {

// A panel that counts what the routers ask of it: its class (each step of a walk up the parent
// chain asks it) and its key hook.
class CountingPanel : public COrvPanel {
public:
    CountingPanel(COrvObject* parent, long& calls) : COrvPanel(nullptr, parent), m_calls(calls) {}
    BOOL IsClass(LPCTSTR className) override {
        ++m_calls;
        return COrvPanel::IsClass(className);
    }
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        ++m_calls;
        return COrvPanel::OnControlKeyDown(nChar, nRepCnt, nFlags);
    }

private:
    long& m_calls;
};

// depth panels, each inside the one before, all over (0, 0, 400, 400) under a dialog object.
struct PanelChain {
    explicit PanelChain(int depth) {
        root.reset(new CountingPanel(&dialog, calls));
        root->SetControlRect(CRect(0, 0, 400, 400));
        CControlBase* outer = root.get();
        for (int i = 1; i < depth; ++i) {
            auto* inner = new CountingPanel(outer, calls);
            inner->SetControlRect(CRect(0, 0, 400, 400));
            outer->AddControl(inner);
            outer = inner;
        }
    }
    long Count(const std::function<void(COrvPanel&)>& event) {
        calls = 0;
        event(*root);
        return calls;
    }
    CDlgBase dialog{102, nullptr};
    long calls = 0;
    std::unique_ptr<CountingPanel> root;
};

TEST(NestedPanelTest, EveryEventCostsInProportionToTheDepth) {
    const CPoint in(150, 150);
    struct Case {
        const char* what;
        std::function<void(COrvPanel&)> event;
    } cases[] = {
        {"move", [&](COrvPanel& p) { p.OnMouseMove(0, in); }},
        {"press", [&](COrvPanel& p) { p.OnLButtonDown(MK_LBUTTON, in); }},
        {"release", [&](COrvPanel& p) { p.OnLButtonUp(0, in); }},
        {"double click", [&](COrvPanel& p) { p.OnLButtonDblClk(MK_LBUTTON, in); }},
        {"wheel", [&](COrvPanel& p) { p.OnScroll(TRUE, 1, in); }},
        {"key", [&](COrvPanel& p) { p.OnKeyDown('A', 1, 0); }},
    };
    // Deep enough that a cost of the square of the depth, or of 2 to its power, stands out.
    const int depth = 16;
    PanelChain chain(depth);
    // A press first, so every level has its current child, as after real input.
    chain.root->OnMouseMove(0, in);
    chain.root->OnLButtonDown(MK_LBUTTON, in);
    chain.root->OnLButtonUp(0, in);
    for (const Case& c : cases) EXPECT_LE(chain.Count(c.event), 4L * depth) << c.what;
}

CString NestedSkin(int depth) {
    CString xml = L"<dlg width='420' height='420' crbk='FFFFFF'><body>";
    for (int i = 0; i < depth; ++i) xml += L"<div pos='0,0,400,400'>";
    xml += L"<rect name='leaf' pos='100,100,300,300' color='FF0000'/>";
    for (int i = 0; i < depth; ++i) xml += L"</div>";
    xml += L"</body></dlg>";
    return xml;
}

TEST(NestedPanelTest, TheDeepestSkinThatLoadsDrawsTakesRealInputAndCloses) {
    auto* dialog = new CDlgBase(102, nullptr);
    // The leaf inside the last panel is as deep as a control loads.
    dialog->SetXmlContent(NestedSkin(SkinNestingLimit::kMaxDepth - 1));
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    const HWND hwnd = dialog->GetSafeHwnd();
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    ::UpdateWindow(hwnd);
    HDC dc = ::GetDC(hwnd);
    EXPECT_EQ(::GetPixel(dc, 200, 200), RGB(255, 0, 0));
    ::ReleaseDC(hwnd, dc);
    EXPECT_TRUE(realinput::MoveTo(hwnd, {150, 150}, {true, realinput::Rounding::Down, 2000}));
    EXPECT_TRUE(realinput::Click(hwnd, {160, 160}));
    EXPECT_TRUE(realinput::Click(hwnd, {160, 160}));
    realinput::Key('A', false);
    realinput::Key('A', true);
    testpump::Pump(200);
    EXPECT_TRUE(::IsWindow(hwnd));
    delete dialog;
    EXPECT_FALSE(::IsWindow(hwnd));
}

}  // namespace
