// A UI plug-in DLL hosted by a panel: it is loaded from the program folder, draws, receives the
// mouse and reads strings through the host interface; bad plug-ins are logged and leave a plain panel.
#include <gtest/gtest.h>
#include "controls/containers/COrvPanel.h"
#include "controls/containers/IOrvPluginPanel.h"
#include "core/xml/CXmlDocument.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/containers/plugin/TestPluginState.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <memory>

namespace {

using testpump::PumpUntil;

// Keeps the working plug-in loaded for the whole test, so its record outlives the panels that
// load and free it.
class KeptPlugin {
public:
    KeptPlugin() : m_module(LoadLibraryW(ContainersTestSkin::Folder() + L"test_plugin_panel.dll")) {
        auto proc = reinterpret_cast<TestPluginStateProc>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, "GetTestPluginState")));
        m_state = proc ? proc() : nullptr;
        if (m_state) *m_state = TestPluginState();
    }
    ~KeptPlugin() {
        if (m_module) FreeLibrary(m_module);
    }
    TestPluginState* operator->() const { return m_state; }
    TestPluginState* get() const { return m_state; }

private:
    HMODULE m_module;
    TestPluginState* m_state = nullptr;
};

TEST(PluginPanelTest, PluginDrawsTakesTheMouseAndReadsTheHost) {
    KeptPlugin state;
    ASSERT_NE(state.get(), nullptr);
    auto* dialog = new CDlgBase(102, nullptr);
    dialog->SetXmlContent(
        L"<dlg width='240' height='180' crbk='FFFFFF'><body>"
        L"<div name='plug' id='60' pos='20,20,180,120' plugin='test_plugin_panel.dll'>"
        L"<rect name='over' pos='100,60,140,90' color='00FF00'/></div></body></dlg>");
    ASSERT_TRUE(dialog->Create(102u, nullptr));
    HWND hwnd = dialog->GetSafeHwnd();
    SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
    auto* panel = dynamic_cast<COrvPanel*>(dialog->GetControl(60u));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetPlugin(), nullptr);
    EXPECT_EQ(panel->GetPluginFile(), CString(L"test_plugin_panel.dll"));
    EXPECT_EQ(state->created, 1);
    EXPECT_EQ(state->inits, 1);
    EXPECT_EQ(state->templateId, 102u);
    EXPECT_STREQ(state->panelName, L"plug");
    EXPECT_STREQ(state->appName, L"Panel Host");
    EXPECT_EQ(CString(state->exePath), ContainersTestSkin::Folder());
    EXPECT_GE(state->setRects, 1);
    EXPECT_EQ(CRect(state->rect), CRect(20, 20, 180, 120));

    auto pixel = [&](int x, int y) {
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    };
    // The plug-in paints the panel; the panel's children draw over it.
    EXPECT_TRUE(PumpUntil([&] { return pixel(40, 40) == kPluginColour; }));
    EXPECT_TRUE(PumpUntil([&] { return pixel(130, 95) == RGB(0, 255, 0); }));
    EXPECT_GE(state->draws, 1);

    realinput::Click(hwnd, POINT{60, 50}, realinput::Approach{true, realinput::Rounding::Down, 500});
    ASSERT_TRUE(PumpUntil([&] { return state->lButtonUps == 1; }));
    EXPECT_EQ(state->lButtonDowns, 1);
    EXPECT_EQ(state->lastDown.x, 60);
    EXPECT_EQ(state->lastDown.y, 50);
    EXPECT_GT(state->mouseMoves, 0);
    EXPECT_TRUE(PumpUntil([&] { return pixel(60, 50) == kPluginPressColour; }));

    delete dialog;
    testpump::Pump(20);
    EXPECT_EQ(state->released, 1);
}

// A second "plugin" on the same panel used to overwrite the first without releasing it: its object
// and its module were never given back.
TEST(PluginPanelTest, SecondPluginReleasesTheFirst) {
    KeptPlugin state;
    ASSERT_NE(state.get(), nullptr);
    CDlgBase dialog(102, nullptr);
    {
        COrvPanel panel(nullptr, &dialog);
        EXPECT_EQ(panel.SetAttribute(L"plugin", L"test_plugin_panel.dll", FALSE), 0);
        IOrvPluginPanel* first = panel.GetPlugin();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(panel.SetAttribute(L"plugin", L"test_plugin_panel.dll", TRUE), 1);
        EXPECT_EQ(state->created, 2);
        EXPECT_EQ(state->released, 1);
        EXPECT_NE(panel.GetPlugin(), nullptr);
        // A later plug-in that does not load leaves the panel without one, and the earlier one released.
        panel.SetAttribute(L"plugin", L"absent.dll", TRUE);
        EXPECT_EQ(panel.GetPlugin(), nullptr);
        EXPECT_EQ(panel.GetPluginModule(), nullptr);
        EXPECT_EQ(state->released, 2);
    }
    EXPECT_EQ(state->released, 2);
}

TEST(PluginPanelTest, BadPluginsAreLoggedAndLeaveAPlainPanel) {
    struct Case {
        LPCWSTR file;
        LPCWSTR logged;
    } cases[] = {
        {L"absent.dll", L"Load UI plugin absent.dll failed"},
        {L"test_plugin_noentry.dll", L"Load UI plugin test_plugin_noentry.dll failed, not found CreateObject function"},
        {L"test_plugin_null.dll", L"Create UI plugin test_plugin_null.dll - IOrvPluginPanel object failed"},
        {L"..\\test_plugin_panel.dll", L"Load UI plugin ..\\test_plugin_panel.dll refused"},
        {L"..\\..\\windows\\system32\\kernel32.dll", L"refused, the path leaves the program folder"},
    };
    for (const Case& c : cases) {
        CDlgBase dialog(102, nullptr);
        CString xml;
        xml.Format(L"<div pos='0,0,100,100' plugin='%s'><rect name='child' pos='0,0,50,50'/></div>", c.file);
        CXmlDocument doc;
        doc.LoadText(xml);
        COrvPanel panel(nullptr, &dialog);
        EXPECT_TRUE(panel.Load(doc.GetChild(L"div"), TRUE));
        EXPECT_EQ(panel.GetPlugin(), nullptr) << CString(c.file).ToUtf8();
        EXPECT_EQ(panel.GetPluginModule(), nullptr) << CString(c.file).ToUtf8();
        EXPECT_TRUE(panel.GetPluginFile().IsEmpty());
        EXPECT_NE(panel.GetControl(CString(L"child")), nullptr);
        EXPECT_GE(ContainersTestSkin::LogText().Find(c.logged), 0) << CString(c.file).ToUtf8();
        // Without a plug-in the panel's own behaviour applies.
        EXPECT_TRUE(panel.OnCheckMouseResponse(0, CPoint(10, 10)));
        EXPECT_FALSE(panel.OnControlLButtonDown(0, CPoint(10, 10)));
    }
    EXPECT_EQ(GetModuleHandleW(L"test_plugin_null.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"test_plugin_noentry.dll"), nullptr);
}

}  // namespace
