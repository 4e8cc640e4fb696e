// The demo's own message box (its skin file with the button groups as panels), run in-process with
// real clicks: each group shows its buttons, and a click on one ends the box with that button's
// code.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "core/model/CControlBase.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"

using namespace testfiles;

namespace {

// The demo's skin files the box needs, copied into a skin folder of the test's own: the demo's
// index would also name a log file beside the skin.
CString DemoSkinFolder() {
    const CString demo = DataFolder(L"..\\..\\demo\\skin");
    const CString folder = TempFolder(L"demo_msgbox");
    CreateDirectoryW(folder + L"xml", nullptr);
    CreateDirectoryW(folder + L"skins", nullptr);
    for (LPCWSTR file : {L"xml\\dlg_msgbox.xml", L"xml\\strings.xml"})
        WriteBytes(folder + file, ReadBytes(demo + file));
    const wchar_t* pictures[][2] = {
        {L"IDB_FRAME", L"frame.png"},           {L"IDB_BTN_PUSH", L"btn_push.png"},
        {L"IDB_BTN_LIGHT", L"btn_light.png"},   {L"IDB_BTN_CLOSE", L"btn_close.png"},
        {L"IDB_ICON_INFO", L"icon_info.png"},   {L"IDB_ICON_QUESTION", L"icon_question.png"},
        {L"IDB_ICON_WARN", L"icon_warn.png"},   {L"IDB_ICON_ERROR", L"icon_error.png"},
        {L"IDB_ICON_CHECK", L"icon_check.png"},
    };
    CString index =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
        L"  <res type=\"res\" file=\"xml\\strings.xml\"/>\n"
        L"  <res type=\"xml\" name=\"dlg_msgbox\" file=\"xml\\dlg_msgbox.xml\"/>\n"
        L"  <res type=\"font\" name=\"default\" font=\"Tahoma\" size=\"12\"/>\n"
        L"  <res type=\"font\" name=\"bold\" font=\"Tahoma\" size=\"12\" bold=\"true\"/>\n";
    for (const auto& p : pictures) {
        WriteBytes(folder + L"skins\\" + p[1], ReadBytes(demo + L"skins\\" + p[1]));
        index += CString(L"  <res type=\"img\" name=\"") + p[0] + L"\" file=\"skins\\" + p[1] + L"\"/>\n";
    }
    index += L"</root>\n";
    const std::string utf8 = index.ToUtf8();
    WriteBytes(folder + L"xml\\resource.xml", utf8);
    return folder;
}

// Thread timer state: the callback runs inside the box's modal loop.
struct Clicker {
    CString group;   // the group that must be the only one shown
    CString button;  // the button of that group to click
    int stage = 0;
    int ticks = 0;
    UINT_PTR timer = 0;
    std::vector<CString> shown;
    bool drawn = false;  // the button's picture was on screen before the click
    CRect buttonRect, groupRect;
};
Clicker* g_clicker = nullptr;

CDlgBase* OpenBox() {
    OrvSystem* sys = OrvSystem::Instance();
    for (int i = sys->GetOrvDialogCount() - 1; i >= 0; --i) {
        CDlgBase* d = sys->GetOrvDialog(i);
        if (d && IsWindow(d->GetSafeHwnd())) return d;
    }
    return nullptr;
}

void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD) {
    Clicker& c = *g_clicker;
    CDlgBase* box = OpenBox();
    if (++c.ticks > 300) {
        KillTimer(nullptr, c.timer);
        if (box) PostMessageW(box->GetSafeHwnd(), WM_ORV_ENDDIALOG, 9999, 0);
        return;
    }
    if (!box || !IsWindowVisible(box->GetSafeHwnd()) || !box->IsInit()) return;
    HWND wnd = box->GetSafeHwnd();
    CControlBase* group = box->GetControl(c.group);
    CControlBase* button = group ? group->GetControl(c.button) : nullptr;
    if (!button) return;
    if (c.stage == 0) {
        c.shown.clear();  // looked at again on every tick until the button is on screen
        for (int n = 0; n <= 9; ++n) {
            CString name;
            name.Format(L"msgbox.type.%d", n);
            CControlBase* g = box->GetControl(name);
            if (g && g->GetShow()) c.shown.push_back(name);
        }
        c.buttonRect = button->GetRect();
        c.groupRect = group->GetRect();
        // The skin's push-button strips are blue (the first button) or light grey: not the box's
        // panel, which lets the frame's dark blue through.
        POINT p = c.buttonRect.CenterPoint();
        p.y += 8;
        ClientToScreen(wnd, &p);
        HDC screen = GetDC(nullptr);
        COLORREF seen = GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
        c.drawn = seen != CLR_INVALID && ((GetBValue(seen) > GetRValue(seen) + 0x40) ||
                                          (GetRValue(seen) > 0xC8 && GetGValue(seen) > 0xC8 && GetBValue(seen) > 0xC8));
        if (!c.drawn) return;  // not painted yet: look again on the next tick
        SetForegroundWindow(wnd);
        realinput::MoveTo(wnd, c.buttonRect.CenterPoint());
        c.stage = 1;
    } else if (c.stage == 1) {
        realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
        c.stage = 2;
    } else if (c.stage == 2) {
        realinput::Buttons({MOUSEEVENTF_LEFTUP});
        c.stage = 3;
    }
}

class DemoMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(DemoSkinFolder());
        new OrvSystem(nullptr, 0x0409, L"", 7, 102, L"");
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        testpump::Pump(10);
    }
};

}  // namespace

TEST_F(DemoMessageBoxTest, RealClickOnAButtonOfTheShownGroupEndsTheBoxWithItsCode) {
    struct Case {
        UINT type;
        const wchar_t* group;
        const wchar_t* button;
        int code;
    } cases[] = {
        {MB_OK | MB_ICONINFORMATION, L"msgbox.type.0", L"button.ok", IDOK},
        {MB_OKCANCEL, L"msgbox.type.1", L"button.cancel", IDCANCEL},
        {MB_OKCANCEL | MB_ICONQUESTION, L"msgbox.type.1", L"button.ok", IDOK},
        {MB_YESNOCANCEL, L"msgbox.type.3", L"button.no", IDNO},
        {MB_YESNO | MB_ICONWARNING, L"msgbox.type.4", L"button.yes", IDYES},
        // Retry, Cancel: "Cancel" is the group's "button.cancel".
        {MB_RETRYCANCEL | MB_ICONERROR, L"msgbox.type.5", L"button.cancel", IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Clicker clicker;
        clicker.group = c.group;
        clicker.button = c.button;
        g_clicker = &clicker;
        clicker.timer = SetTimer(nullptr, 0, 20, &Drive);
        const int result = OrvSystem::OrvMessageBox(nullptr, L"Body text", L"Caption", c.type);
        KillTimer(nullptr, clicker.timer);
        g_clicker = nullptr;
        EXPECT_EQ(result, c.code);
        EXPECT_EQ(clicker.stage, 3) << "the button was never clicked";
        EXPECT_TRUE(clicker.drawn) << "the button was not drawn";
        ASSERT_EQ(clicker.shown.size(), 1u) << clicker.shown.front().ToUtf8() << " " << clicker.shown.back().ToUtf8();
        EXPECT_EQ(clicker.shown.front(), c.group);
        // The groups are the last 48 rows of the 380 x 180 box; their buttons lie inside them.
        EXPECT_EQ(clicker.groupRect, CRect(0, 132, 380, 180));
        EXPECT_TRUE(clicker.groupRect.PtInRect(clicker.buttonRect.TopLeft()) &&
                    clicker.groupRect.PtInRect(CPoint(clicker.buttonRect.right - 1, clicker.buttonRect.bottom - 1)))
            << clicker.buttonRect.left << "," << clicker.buttonRect.top;
    }
}
