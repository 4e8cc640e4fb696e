// The skinned message box and the notification window of the service object, with real windows:
// presets reaching the box's controls, its end codes, and the notification shown and hidden again.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "platform/AfxWin.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgBase.h"
#include <functional>
#include <vector>

using namespace testfiles;

namespace {

using namespace testpump;

// A control with a title ("mbtext").
class TitleProbe : public CControlBaseFont {
public:
    TitleProbe(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {}
    // Draws nothing: the tests read the title back through GetTitle, not from pixels.
    void DrawControl(CDC&, CRect) override {}
};

// A picture control that remembers every file it was asked to show ("mbicon").
class IconProbe : public CControlBaseFont {
public:
    IconProbe(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {}
    void DrawControl(CDC&, CRect) override {}
    // The request is recorded before the base class handles it, so a file is kept even when the
    // base call returns FALSE.
    BOOL SetImageFile(CString file) override {
        files.push_back(file);
        return CControlBaseFont::SetImageFile(file);
    }
    std::vector<CString> files;
};

LPCTSTR TitleProbeName() { return L"mbtext"; }
LPCTSTR IconProbeName() { return L"mbicon"; }
// Answers for its own element name and gives nullptr for another or a null one; the null test has
// to come first because wcscmp reads its argument.
CControlBase* MakeTitleProbe(LPCTSTR element, HWND host, COrvObject* parent) {
    return element && wcscmp(element, L"mbtext") == 0 ? new TitleProbe(host, parent) : nullptr;
}
CControlBase* MakeIconProbe(LPCTSTR element, HWND host, COrvObject* parent) {
    return element && wcscmp(element, L"mbicon") == 0 ? new IconProbe(host, parent) : nullptr;
}

// What the box looked like while it was up, read from inside its modal loop.
struct Seen {
    // Stays false when the driver never caught the box, in which case the other fields hold only
    // their defaults.
    bool found = false;
    bool visible = false;
    CString title;  // "msgbox.title"
    CString text;   // "msgbox.text"
    std::vector<int> visibleGroups;
    std::vector<CString> iconFiles;
    CRect client;
    // Kept so that a test can check, after the call has returned, that this very window is gone.
    HWND hwnd = nullptr;
};

// The box under test: the newest dialog of the service object with a live window.
CDlgBase* OpenBox() {
    if (!OrvSystem::HasInstance()) return nullptr;
    OrvSystem* sys = OrvSystem::Instance();
    // Walks from the end of the list: with two dialogs, index 1 is tried before index 0.
    for (int i = sys->GetOrvDialogCount() - 1; i >= 0; --i) {
        CDlgBase* d = sys->GetOrvDialog(i);
        if (d && IsWindow(d->GetSafeHwnd()) && d != sys->GetNotifyMsgBox()) return d;
    }
    return nullptr;
}

// Copies plain values out of the live box, since its window no longer exists when the test
// compares them. A control that is missing or of another class makes the cast null and leaves its
// field empty.
void Record(CDlgBase* d, Seen& seen) {
    seen.found = true;
    seen.hwnd = d->GetSafeHwnd();
    seen.visible = IsWindowVisible(seen.hwnd) != FALSE;
    GetClientRect(seen.hwnd, &seen.client);
    if (auto* t = dynamic_cast<CControlBaseFont*>(d->GetBaseControl(CString(L"msgbox.title"))))
        seen.title = t->GetTitle();
    if (auto* t = dynamic_cast<CControlBaseFont*>(d->GetControl(CString(L"msgbox.text")))) seen.text = t->GetTitle();
    for (int n = 0; n <= 9; ++n) {
        CString name;
        name.Format(L"msgbox.type.%d", n);
        CControlBase* group = d->GetControl(name);
        // Every shown group is noted, so a second one left visible by mistake makes the comparison
        // with a single number fail.
        if (group && group->GetShow()) seen.visibleGroups.push_back(n);
    }
    if (auto* icon = dynamic_cast<IconProbe*>(d->GetControl(CString(L"msgbox.icon")))) seen.iconFiles = icon->files;
}

// Thread timer state: the callback runs inside the box's modal loop.
struct BoxDriver {
    enum Action { kPostEnd, kClickOk } action = kPostEnd;
    // Used by kPostEnd only; with kClickOk the box has to find its own end code.
    WPARAM endCode = IDOK;
    Seen seen;
    int ticks = 0;
    // 0: waiting for the box; 1: box recorded, end posted or pointer sent to the button; 2: button
    // pressed; 3: button released.
    int stage = 0;
    UINT_PTR timer = 0;
};
// A timer callback gets no user pointer, so the driver reaches DriveBox through this global. It
// must be set for as long as the timer runs, because DriveBox dereferences it unchecked.
BoxDriver* g_driver = nullptr;

// One step per tick, so the box's modal loop gets to handle messages between the steps.
void CALLBACK DriveBox(HWND, UINT, UINT_PTR, DWORD) {
    BoxDriver& d = *g_driver;
    ++d.ticks;
    CDlgBase* box = OpenBox();
    // Deadline: whatever happened, the loop ends (about 5 s).
    if (d.ticks > 250) {
        KillTimer(nullptr, d.timer);
        if (box) PostMessageW(box->GetSafeHwnd(), WM_ORV_ENDDIALOG, 9999, 0);
        return;
    }
    // Not ready yet: the stage stays as it is and the next tick looks again.
    if (!box || !IsWindowVisible(box->GetSafeHwnd()) || !box->IsInit()) return;
    if (d.stage == 0) {
        // Must come before the end is posted or clicked, while the controls still exist.
        Record(box, d.seen);
        d.stage = 1;
        if (d.action == BoxDriver::kPostEnd) {
            // Posted, not sent: the box takes it from its queue after this callback has returned.
            PostMessageW(box->GetSafeHwnd(), WM_ORV_ENDDIALOG, d.endCode, 0);
        } else {
            CControlBase* ok = box->GetControl(CString(L"button.ok"));
            if (!ok) return;
            HWND w = box->GetSafeHwnd();
            SetForegroundWindow(w);
            // Only the pointer moves on this tick; the press waits for the next one, so the box
            // can see the pointer over the button first.
            realinput::MoveTo(w, ok->GetRect().CenterPoint());
        }
    } else if (d.stage == 1 && d.action == BoxDriver::kClickOk) {
        realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
        d.stage = 2;
    } else if (d.stage == 2) {
        realinput::Buttons({MOUSEEVENTF_LEFTUP});
        d.stage = 3;
    }
}

// Runs OrvMessageBox with a driver posting or clicking from a thread timer.
int RunBox(BoxDriver& driver, LPCTSTR text, LPCTSTR caption, UINT type) {
    g_driver = &driver;
    // With a null window the timer belongs to the thread and SetTimer picks the id, which is kept
    // for KillTimer. The callback runs when a message loop of this thread dispatches WM_TIMER,
    // here the box's own.
    driver.timer = SetTimer(nullptr, 0, 20, &DriveBox);
    int r = OrvSystem::OrvMessageBox(nullptr, text, caption, type);
    // Stopped before the global is cleared, since DriveBox reads it. After a timeout the timer is
    // already gone and this call merely fails.
    KillTimer(nullptr, driver.timer);
    g_driver = nullptr;
    return r;
}

const wchar_t kHostXml[] = L"<?xml version=\"1.0\"?><dlg title='MsgBoxHost' width='120' height='80' crbk='808080'/>";

class OrvMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { OrvSystem::Release(); }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        Pump(10);
    }
    // Starts a service object with or without the box in its skin. The path is set before the
    // object is made, and the probe factories are added before a test opens a dialog. The fixture
    // gives the object up through OrvSystem::Release.
    OrvSystem* StartWithSkin(bool withBoxes) {
        OrvSystem::SetExePath(withBoxes ? DataFolder(L"msgboxskin") : TempFolder(L"msgbox_noskin"));
        OrvSystem* sys = new OrvSystem(nullptr, 0x0409, L"", 7, 102, L"");
        sys->AddControlFactory(new ControlFactoryInfo{&TitleProbeName, &MakeTitleProbe, nullptr});
        sys->AddControlFactory(new ControlFactoryInfo{&IconProbeName, &MakeIconProbe, nullptr});
        return sys;
    }
};

}  // namespace

TEST_F(OrvMessageBoxTest, WithoutTheBoxInTheSkinItReturnsZeroAtOnce) {
    StartWithSkin(false);
    DWORD start = GetTickCount();
    // No driver runs here, so a box that did open would have nothing to end it.
    EXPECT_EQ(OrvSystem::OrvMessageBox(nullptr, L"text", L"caption", MB_OKCANCEL), 0);
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(OrvSystem::Instance()->GetOrvDialogCount(), 0);
}

TEST_F(OrvMessageBoxTest, PresetsReachTheBoxAndThePostedEndCodeIsReturned) {
    StartWithSkin(true);
    // The expected group is the low four bits of the type: MB_YESNO | MB_ICONWARNING is 0x34,
    // giving group 4. Types without an icon flag expect icon_check.bmp. The 4242 shows that an end
    // code comes back unchanged even if it is no standard button id.
    struct Case {
        UINT type;
        int group;
        const wchar_t* icon;
        WPARAM end;
    } cases[] = {
        {MB_OK, 0, L"icon_check.bmp", IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, 1, L"icon_info.bmp", IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, 3, L"icon_question.bmp", IDYES},
        {MB_YESNO | MB_ICONWARNING, 4, L"icon_warn.bmp", IDNO},
        {MB_RETRYCANCEL | MB_ICONERROR, 5, L"icon_error.bmp", 4242},
        {9, 9, L"icon_check.bmp", IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BoxDriver driver;
        driver.endCode = c.end;
        int r = RunBox(driver, L"Body text", L"My caption", c.type);
        EXPECT_EQ(r, static_cast<int>(c.end));
        ASSERT_TRUE(driver.seen.found) << "the box never showed";
        EXPECT_TRUE(driver.seen.visible);
        // No size is passed, so this is the box's own size; CaptionRuleAndSize passes one.
        EXPECT_EQ(driver.seen.client, CRect(0, 0, 300, 160));
        EXPECT_EQ(driver.seen.text, L"Body text");
        EXPECT_EQ(driver.seen.title, L"My caption");
        EXPECT_EQ(driver.seen.visibleGroups, std::vector<int>{c.group});
        ASSERT_FALSE(driver.seen.iconFiles.empty());
        // The last request counts, and only part of the path has to match, as the folder differs
        // between machines.
        EXPECT_NE(driver.seen.iconFiles.back().Find(c.icon), -1) << driver.seen.iconFiles.back().ToUtf8();
        EXPECT_FALSE(IsWindow(driver.seen.hwnd));
        EXPECT_EQ(OrvSystem::Instance()->GetOrvDialogCount(), 0);  // taken off the list again
    }
}

TEST_F(OrvMessageBoxTest, CaptionRuleAndSize) {
    StartWithSkin(true);
    {
        BoxDriver driver;
        EXPECT_EQ(RunBox(driver, L"t", L"", MB_OK), IDOK);
        EXPECT_TRUE(driver.seen.found);
        EXPECT_EQ(driver.seen.title, L"");  // an empty caption clears the title
    }
    {
        BoxDriver driver;
        EXPECT_EQ(RunBox(driver, nullptr, nullptr, MB_OK), IDOK);
        EXPECT_TRUE(driver.seen.found);
        EXPECT_EQ(driver.seen.title, L"Boxed");  // no caption: the skin's own title stays
        EXPECT_EQ(driver.seen.text, L"");        // no text: an empty one
    }
    {
        BoxDriver driver;
        // Set up by hand because RunBox has no parameters for the size.
        g_driver = &driver;
        driver.timer = SetTimer(nullptr, 0, 20, &DriveBox);
        EXPECT_EQ(OrvSystem::OrvMessageBox(nullptr, L"t", nullptr, MB_OK, 360, 200), IDOK);
        KillTimer(nullptr, driver.timer);
        g_driver = nullptr;
        EXPECT_EQ(driver.seen.client, CRect(0, 0, 360, 200));
    }
}

TEST_F(OrvMessageBoxTest, RealClickOnOkEndsTheBoxWithOk) {
    StartWithSkin(true);
    BoxDriver driver;
    // The driver posts no end code in this mode before its deadline, so IDOK can only come from
    // the click.
    driver.action = BoxDriver::kClickOk;
    EXPECT_EQ(RunBox(driver, L"click me", L"c", MB_OK), IDOK);
    EXPECT_TRUE(driver.seen.found);
    EXPECT_EQ(driver.stage, 3);
}

TEST_F(OrvMessageBoxTest, WithoutTheNotifyWindowEveryCallDoesNothing) {
    OrvSystem* sys = StartWithSkin(false);
    sys->CreateNotifyMsgBox(L"dlg_notifymsg", CString());
    EXPECT_EQ(sys->GetNotifyMsgBox(), nullptr);
    OrvSystem::ShowNotifyMsgBox(100);
    // FALSE means there is no window; the queued test gets TRUE from the same call for a window
    // that exists but is already hidden.
    EXPECT_FALSE(OrvSystem::HideNotifyMsgBox());
    OrvSystem::SetNotifyMsgBoxSize(100, 100);
    OrvSystem::SetNotifyMsgBoxControlTitle(L"notify.text", L"x");
    OrvSystem::SetNotifyMsgBoxControlVisible(L"notify.text", FALSE);
    OrvSystem::SetNotifyMsgBoxControlImage(L"notify.icon", L"skin:IDB_ICON_INFO");
    sys->RemoveNotifyMsgBox();
    EXPECT_EQ(sys->GetNotifyMsgBox(), nullptr);
    EXPECT_EQ(sys->GetOrvDialogCount(), 0);
}

TEST_F(OrvMessageBoxTest, QueuedNotificationShowsBottomRightThenHidesItself) {
    OrvSystem* sys = StartWithSkin(true);
    CDlgBase* host = sys->CreateOrvDialog(kHostXml, nullptr, CString(), FALSE, 102, TRUE);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(IsWindow(host->GetSafeHwnd()));
    // Keep the pointer away so hovering never holds the window open.
    realinput::PlacePointer(nullptr, POINT{0, 0});
    ASSERT_GT(OrvSystem::QueueNotifyMsgTask(L"Saved", MB_ICONINFORMATION | MB_OKCANCEL, L"Note", 400, 0, 0), 0);
    CDlgBase* box = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        // Asked again on each round, since the window may not exist until messages have been
        // pumped.
        box = sys->GetNotifyMsgBox();
        return box && IsWindow(box->GetSafeHwnd()) && IsWindowVisible(box->GetSafeHwnd());
    })) << "the notification never showed";
    HWND w = box->GetSafeHwnd();
    CRect rc;
    GetWindowRect(w, &rc);
    EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(rc.bottom, GetSystemMetrics(SM_CYFULLSCREEN));
    EXPECT_EQ(rc.Width(), 220);
    auto* text = dynamic_cast<CControlBaseFont*>(box->GetControl(CString(L"notify.text")));
    auto* title = dynamic_cast<CControlBaseFont*>(box->GetBaseControl(CString(L"notify.title")));
    auto* icon = dynamic_cast<IconProbe*>(box->GetControl(CString(L"notify.icon")));
    // The pointers are dereferenced below, so a missing control has to stop the test here.
    ASSERT_TRUE(text && title && icon);
    EXPECT_EQ(text->GetTitle(), L"Saved");
    EXPECT_EQ(title->GetTitle(), L"Note");
    ASSERT_FALSE(icon->files.empty());
    EXPECT_NE(icon->files.back().Find(L"icon_info.bmp"), -1);
    // The clock starts when the test notices the window, a little after it appeared, so the bound
    // below is looser than the 400 passed above.
    DWORD shown = GetTickCount();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(w); }, 5000)) << "the notification stayed";
    EXPECT_GE(GetTickCount() - shown, 200u);  // not before (most of) its delay
    EXPECT_TRUE(IsWindow(w));                 // hidden, kept for the next one
    EXPECT_TRUE(OrvSystem::HideNotifyMsgBox());
}
