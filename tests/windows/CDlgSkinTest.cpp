// The skin chooser's own picture with real windows under Xvfb: the dialog's skin button opens the
// chooser, its "skin.button.customize" press asks the dialog for a file (skin message 1002), the
// system's open-file dialog comes up and is answered by typing into it, and a chosen picture
// becomes the background of every dialog.
#include <gtest/gtest.h>
#include "tests/support/FileDialogInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PumpedInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/windows/PopupTestSupport.h"
#include "tests/windows/TestBox.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include <string>
#include <vector>

namespace {

using namespace testpump;
using popuptest::BkKeeper;
using popuptest::Near;
using popuptest::ScreenPixel;

// The dialog's skin button (a test box reporting its release like a button) and the chooser's
// file button, each at a known place. No "crbk": a dialog's own colour wins over the chosen
// background.
const wchar_t kDialogXml[] =
    L"<dlg title='Skinned' width='240' height='160'>"
    L" <base><testbox name='button.skin' id='904' pos='180,4,208,26' color='00FF00'/></base>"
    L" <body/>"
    L"</dlg>";
const char kChooserXml[] =
    "<popup width='120' height='60' autoclose='1'>"
    " <testbox name='skin.button.customize' id='6' pos='60,10,110,40' color='FF8000'/>"
    "</popup>";
const POINT kSkinButton = {194, 15};
const POINT kCustomize = {85, 25};
const COLORREF kPictureColour = RGB(20, 180, 60);
// Where the dialogs' background is read: clear of the skin button.
const POINT kBackground = {60, 100};

// Runs inside the file dialog's own modal loop (a thread timer is served by any loop of the
// thread): finds the dialog the owner opened, notes what it shows, types the path into its file
// name box and presses a key there. One that stays open after that is cancelled at the deadline.
struct FileDialogDriver {
    HWND owner = nullptr;
    std::wstring typed;
    WPARAM key = VK_RETURN;
    // What was seen.
    HWND dialog = nullptr;
    std::wstring title;
    std::wstring firstFilter;
    bool typedIn = false;
    DWORD foundAt = 0;
};
FileDialogDriver* g_driver = nullptr;

BOOL CALLBACK FindFileDialog(HWND w, LPARAM found) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == g_driver->owner) {
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK DriveFileDialog(HWND, UINT, UINT_PTR, DWORD) {
    FileDialogDriver* d = g_driver;
    if (!d) return;
    if (!d->dialog) {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindFileDialog, reinterpret_cast<LPARAM>(&found));
        if (!found) return;
        d->dialog = found;
        d->foundAt = GetTickCount();
        wchar_t text[256] = {};
        GetWindowTextW(found, text, 256);
        d->title = text;
        d->firstFilter = filedialoginput::FirstFileType(found);
    }
    if (!IsWindow(d->dialog)) return;
    if (GetTickCount() - d->foundAt > 5000) {
        PostMessageW(d->dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // Typed as the keyboard would, through the dialog's own loop and its keyboard handling.
    if (!d->typedIn) d->typedIn = filedialoginput::TypeAndPress(d->dialog, d->typed, d->key);
}

COLORREF ClientPixel(HWND w, POINT p) {
    UpdateWindow(w);
    ClientToScreen(w, &p);
    return ScreenPixel(p.x, p.y);
}

class CDlgSkinCustomiseTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        TestBox::Register();
        keeper = new BkKeeper;
        sys->AddOrvHandler(keeper);
        folder = testfiles::TempFolder(L"skinfile");
        const CString chooser = folder + L"chooser.xml";
        ASSERT_TRUE(testfiles::WriteBytes(chooser, kChooserXml, sizeof(kChooserXml) - 1));
        char path[MAX_PATH * 3] = {};
        WideCharToMultiByte(CP_UTF8, 0, chooser.GetString(), -1, path, sizeof(path), nullptr, nullptr);
        const CString index = folder + L"resource.xml";
        ASSERT_TRUE(testfiles::WriteBytes(
            index, std::string("<root><res type='xml' name='dlg_skin' file='") + path + "'/></root>"));
        ASSERT_TRUE(sys->ParseResourceXml(index, L""));
        for (int i = 0; i < 2; ++i) {
            auto* d = new CDlgBase(102, nullptr);
            d->SetXmlContent(kDialogXml);
            sys->AddOrvDialog(d);
            ASSERT_TRUE(d->Create(102u, nullptr));
            d->SetWindowPos(nullptr, 100 + i * 300, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            dialogs.push_back(d);
        }
        Pump(60);
    }
    void TearDown() override {
        KillTimer(nullptr, timer);
        g_driver = nullptr;
        OrvSystem::Release();  // deletes the dialogs and the handler it holds
        Pump(10);
        testfiles::RemoveFolder(folder);
    }

    // Opens the chooser from the first dialog's skin button, presses its file button, and lets
    // the driver answer the file dialog that comes up; the driver tells what it met.
    void PickThroughTheFileDialog(FileDialogDriver& driver) {
        CDlgBase* d = dialogs[0];
        HWND hwnd = d->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        Pump(30);
        CDlgPopup* chooser = nullptr;
        for (int attempt = 0; attempt < 3 && !chooser; ++attempt) {
            pumpedinput::ClickAt(hwnd, kSkinButton);
            PumpUntil([&] {
                chooser = d->GetDlgPopup();
                return chooser && IsWindowVisible(chooser->GetSafeHwnd()) && chooser->GetPaintCount() > 0;
            });
        }
        ASSERT_NE(chooser, nullptr) << "the skin button opened no chooser";
        EXPECT_EQ(chooser->GetMessageId(), WM_ORV_SKIN);
        driver.owner = hwnd;
        g_driver = &driver;
        timer = SetTimer(nullptr, 0, 20, DriveFileDialog);
        // The press posts the request; the file dialog's loop runs in the pumping that follows.
        pumpedinput::ClickAt(chooser->GetSafeHwnd(), kCustomize);
        PumpUntil([&] { return driver.dialog && !IsWindow(driver.dialog); }, 8000);
        KillTimer(nullptr, timer);
        timer = 0;
        g_driver = nullptr;
        ASSERT_NE(driver.dialog, nullptr) << "no file dialog opened";
        EXPECT_FALSE(IsWindow(driver.dialog));
        EXPECT_TRUE(driver.typedIn) << "no file name box found";
        EXPECT_EQ(driver.title, L"Open");
        EXPECT_EQ(driver.firstFilter, L"Skin picture(*.bmp;*.png;*.jpg)");
        Pump(60);
    }

    OrvSystem* sys = nullptr;
    BkKeeper* keeper = nullptr;
    CString folder;
    std::vector<CDlgBase*> dialogs;
    UINT_PTR timer = 0;
};

// Cancelled, or a file that is not a picture by its name: nothing changes and nothing is stored.
// A picture confirmed with Return is the background of every dialog and is stored as kind 2 with
// its path.
TEST_F(CDlgSkinCustomiseTest, CustomisePressOpensTheFileDialogAndAChosenPictureBecomesEveryBackground) {
    const CString picture = folder + L"own.bmp";
    ASSERT_TRUE(testfiles::WriteBytes(picture, testimages::Bmp(240, 160, [](int, int) { return kPictureColour; })));
    // A real picture, but not one the chooser takes by its name.
    const CString gif = folder + L"own.gif";
    ASSERT_TRUE(testfiles::WriteBytes(gif, testimages::GifBuilder(240, 160).Frame({1, -1}).Bytes()));
    std::vector<COLORREF> before;
    for (CDlgBase* d : dialogs) before.push_back(ClientPixel(d->GetSafeHwnd(), kBackground));
    ASSERT_FALSE(Near(before[0], kPictureColour, 30));

    const struct {
        const char* what;
        CString typed;
        WPARAM key;
        bool applied;
    } cases[] = {
        {"Escape", picture, VK_ESCAPE, false},
        {"a GIF", gif, VK_RETURN, false},
        {"a BMP", picture, VK_RETURN, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogDriver driver;
        driver.typed = c.typed.GetString();
        driver.key = c.key;
        PickThroughTheFileDialog(driver);
        for (size_t i = 0; i < dialogs.size(); ++i) {
            HWND w = dialogs[i]->GetSafeHwnd();
            if (c.applied) {
                EXPECT_TRUE(PumpUntil([&] { return Near(ClientPixel(w, kBackground), kPictureColour, 10); }))
                    << "dialog " << i << ": " << std::hex << ClientPixel(w, kBackground);
            } else {
                EXPECT_EQ(ClientPixel(w, kBackground), before[i]) << "dialog " << i;
            }
        }
        EXPECT_EQ(keeper->kind, c.applied ? 2 : -1);
        EXPECT_EQ(keeper->file, c.applied ? picture : CString());
    }
}

}  // namespace
