// The demo program's popups as a child process: the tray menu opened by the tray icon's right click
// and the skin chooser of the main window's caption, both used with real clicks and read back from
// the screen.
#include <gtest/gtest.h>
#include "tests/demo/DemoProcessKit.h"
#include "tests/demo/RegistryKeyGuard.h"
#include "tests/support/FileDialogInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include <windows.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace demokit;

const UINT kTrayCallback = WM_USER + 4;
const WPARAM kTrayId = 1;

// The demo (program and skin) copied into a folder of its own; each Start runs it from there.
class PopupDemo {
public:
    PopupDemo() { copied = CopyDemo(L"orv-popup", folder, exe); }
    ~PopupDemo() {
        Stop();
        DeleteFileW(exe.c_str());
        DeleteFileW((folder + L"Kestamo.ui").c_str());
        DeleteFileW((folder + L"Kestamo.log").c_str());
        RemoveDirectoryW(folder.c_str());
    }

    // Starts the program and waits for its main window; whether it showed.
    bool Start() {
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        std::wstring cmd = L"\"" + exe + L"\"";
        if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
            return false;
        WaitFor([&] {
            main = FindProcessDialog(pi.dwProcessId, L"Kestamo ", true);
            return main != nullptr || !Running();
        });
        return main != nullptr;
    }
    // Closes the main window and waits for the end (ended by force when it does not come).
    void Stop() {
        if (!pi.hProcess) return;
        if (main && IsWindow(main)) PostMessageW(main, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        pi = PROCESS_INFORMATION{};
        main = nullptr;
    }
    bool Running() const { return pi.hProcess && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }

    bool copied = false;
    std::wstring folder, exe;
    PROCESS_INFORMATION pi = {};
    HWND main = nullptr;
};

struct PopupQuery {
    DWORD pid;
    SIZE size;
    HWND found;
};

BOOL CALLBACK FindPopup(HWND wnd, LPARAM param) {
    PopupQuery* q = reinterpret_cast<PopupQuery*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid != q->pid || !IsWindowVisible(wnd)) return TRUE;
    if (!(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED)) return TRUE;
    // The drop shadows are layered too, and never of a popup's size.
    wchar_t cls[64] = {};
    GetClassNameW(wnd, cls, 64);
    if (std::wstring(cls) == L"ZavikShadowWnd") return TRUE;
    RECT rc;
    GetWindowRect(wnd, &rc);
    if (rc.right - rc.left != q->size.cx || rc.bottom - rc.top != q->size.cy) return TRUE;
    q->found = wnd;
    return FALSE;
}

// A visible layered popup window of the process of that size, or null.
HWND ProcessPopup(DWORD pid, SIZE size) {
    PopupQuery q{pid, size, nullptr};
    EnumWindows(FindPopup, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

struct ShadowQuery {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindShadow(HWND wnd, LPARAM param) {
    ShadowQuery* q = reinterpret_cast<ShadowQuery*>(param);
    wchar_t cls[64] = {};
    GetClassNameW(wnd, cls, 64);
    if (std::wstring(cls) != L"ZavikShadowWnd" || GetWindow(wnd, GW_OWNER) != q->owner) return TRUE;
    q->found = wnd;
    return FALSE;
}

// The drop shadow window that a window owns, or null.
HWND ShadowOf(HWND owner) {
    ShadowQuery q{owner, nullptr};
    EnumWindows(FindShadow, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

HWND WaitPopup(DWORD pid, SIZE size) {
    HWND popup = nullptr;
    WaitFor([&] { return (popup = ProcessPopup(pid, size)) != nullptr; }, kDeadlineMs / 3);
    return popup;
}

// The distinct colours of a window's screen pixels on a grid of steps, as the screen shows them.
size_t DistinctScreenColours(HWND wnd, int step) {
    RECT rc;
    GetWindowRect(wnd, &rc);
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> seen;
    for (int y = rc.top + 1; y < rc.bottom - 1; y += step) {
        for (int x = rc.left + 1; x < rc.right - 1; x += step) {
            const COLORREF c = GetPixel(screen, x, y);
            bool known = false;
            for (COLORREF s : seen) known = known || s == c;
            if (!known) seen.push_back(c);
        }
    }
    ReleaseDC(nullptr, screen);
    return seen.size();
}

COLORREF ScreenPixel(HWND wnd, POINT client) {
    ClientToScreen(wnd, &client);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, client.x, client.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// The green cell of the chooser (27AE60), allowing for the screen's rounding.
bool Greenish(COLORREF c) {
    return c != CLR_INVALID && GetRValue(c) < 0x50 && GetGValue(c) > 0x90 && GetBValue(c) > 0x40 && GetBValue(c) < 0x80;
}

// menu_tray.xml: 160 wide; items 30 high from y 2 (show, sign in, mode), a separator of 4, exit.
const SIZE kTrayMenuSize = {160, 2 + 3 * 30 + 4 + 30 + 2};
const POINT kTrayLoginItem = {80, 2 + 30 + 15};

// dlg_skin.xml: 200 x 130, opened under "button.skin" (28 x 22 at 116 from the right, 2 from the
// top); its colour grid is 6 x 3 cells of 30 x 30 from (10, 32), the fourth cell green.
const SIZE kSkinSize = {200, 130};
const POINT kSkinGreenCell = {10 + 3 * 30 + 15, 32 + 15};
const COLORREF kGreen = RGB(0x27, 0xAE, 0x60);

// Plain background left of the content panel, below the caption.
const POINT kBackground = {8, 240};

// dlg_skin.xml's "skin.button.customize" ("File...", 52 x 18 at 140, 6).
const POINT kSkinFileButton = {140 + 26, 6 + 9};

// Clicks the main window's "button.skin" (28 x 22 at 116 from the right, 2 from the top) until the
// chooser shows; null when it never does.
HWND OpenSkinChooser(PopupDemo& demo) {
    RECT client;
    GetClientRect(demo.main, &client);
    const POINT skinButton{client.right - 116 + 14, 13};
    HWND chooser = nullptr;
    for (int attempt = 0; attempt < 3 && !chooser; ++attempt) {
        ClickAt(demo.main, skinButton);
        chooser = WaitPopup(demo.pi.dwProcessId, kSkinSize);
    }
    return chooser;
}

// A folder of the test's own, gone with everything in it however the test ends.
struct TempFolderGuard {
    explicit TempFolderGuard(LPCWSTR tag) : path(testfiles::TempFolder(tag)) {}
    ~TempFolderGuard() { testfiles::RemoveFolder(path); }
    CString path;
};

}  // namespace

TEST(DemoPopup, TrayRightClickOpensTheTrayMenuAndItsSignInItemOpensTheDialog) {
    PopupDemo demo;
    ASSERT_TRUE(demo.copied);
    ASSERT_TRUE(demo.Start()) << "no main window";
    const DWORD pid = demo.pi.dwProcessId;
    ASSERT_EQ(ProcessPopup(pid, kTrayMenuSize), nullptr);

    HWND menu = nullptr;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        PostMessageW(demo.main, kTrayCallback, kTrayId, WM_RBUTTONUP);
        menu = WaitPopup(pid, kTrayMenuSize);
    }
    ASSERT_NE(menu, nullptr) << "no tray menu after the right click";
    // Drawn: its frame picture, the item texts and the separator give more than a flat area.
    EXPECT_TRUE(WaitFor([&] { return DistinctScreenColours(menu, 3) >= 3; }, 10000));

    HWND login = nullptr;
    for (int attempt = 0; attempt < 3 && !login; ++attempt) {
        if (IsWindow(menu) && IsWindowVisible(menu)) ClickAt(menu, kTrayLoginItem);
        WaitFor([&] { return (login = FindProcessDialog(pid, L"Sign in to Kestamo", false)) != nullptr; },
                kDeadlineMs / 3);
    }
    ASSERT_NE(login, nullptr) << "the sign-in item did not open the sign-in dialog";
    // Both dialogs cast a computed shadow reaching 8 pixels beyond them on every side, centred.
    for (HWND dlg : {demo.main, login}) {
        RECT d, sh = {};
        GetWindowRect(dlg, &d);
        InflateRect(&d, 8, 8);
        EXPECT_TRUE(WaitFor(
            [&] {
                HWND shadow = ShadowOf(dlg);
                if (!shadow || !IsWindowVisible(shadow)) return false;
                GetWindowRect(shadow, &sh);
                return EqualRect(&sh, &d) != FALSE;
            },
            10000))
            << "shadow at " << sh.left << "," << sh.top << "," << sh.right << "," << sh.bottom;
    }
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }, 10000))
        << "a choice closes the menu";
    EXPECT_TRUE(demo.Running());
    // Its "Cancel" (84 x 28 at 108 from the right, 42 from the bottom) closes it again.
    RECT rc;
    GetClientRect(login, &rc);
    ClickAt(login, POINT{rc.right - 108 + 42, rc.bottom - 42 + 14});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(login) || !IsWindowVisible(login); }));
}

TEST(DemoPopup, SkinChooserColourPaintsTheMainWindowIsStoredAndShownAfterARestart) {
    // The demo stores the choice in its own process, beyond a private hive: the user's values are
    // saved here and put back however the test ends.
    RegistryKeyGuard keep(HKEY_CURRENT_USER, L"Software\\Kestamo");
    ASSERT_TRUE(keep.Saved()) << "the user's key could not be saved; it is left alone";
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kestamo\\Orvane\\Config");

    PopupDemo demo;
    ASSERT_TRUE(demo.copied);
    ASSERT_TRUE(demo.Start()) << "no main window";
    ASSERT_FALSE(Greenish(ScreenPixel(demo.main, kBackground))) << "the default background is a picture";

    RECT client;
    GetClientRect(demo.main, &client);
    HWND chooser = OpenSkinChooser(demo);
    ASSERT_NE(chooser, nullptr) << "the skin button opened no chooser";
    // It opens 95 pixels left of the button, just below it.
    RECT rc;
    GetWindowRect(chooser, &rc);
    POINT expected{client.right - 116 - 95, 2 + 22};
    ClientToScreen(demo.main, &expected);
    EXPECT_EQ(rc.left, expected.x);
    EXPECT_EQ(rc.top, expected.y);
    EXPECT_TRUE(WaitFor([&] { return Greenish(ScreenPixel(chooser, kSkinGreenCell)); }, 10000))
        << std::hex << ScreenPixel(chooser, kSkinGreenCell);

    bool painted = false;
    for (int attempt = 0; attempt < 3 && !painted; ++attempt) {
        if (IsWindow(chooser) && IsWindowVisible(chooser)) ClickAt(chooser, kSkinGreenCell);
        painted = WaitFor([&] { return Greenish(ScreenPixel(demo.main, kBackground)); }, kDeadlineMs / 3);
    }
    EXPECT_TRUE(painted) << std::hex << ScreenPixel(demo.main, kBackground);

    HKEY h = nullptr;
    DWORD kind = 0, colour = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kestamo\\Orvane\\Config", 0, KEY_READ, &h) == ERROR_SUCCESS) {
        DWORD size = sizeof(kind);
        RegQueryValueExW(h, L"BkType", nullptr, nullptr, reinterpret_cast<BYTE*>(&kind), &size);
        size = sizeof(colour);
        RegQueryValueExW(h, L"BkColor", nullptr, nullptr, reinterpret_cast<BYTE*>(&colour), &size);
        RegCloseKey(h);
    }
    EXPECT_EQ(kind, 1u) << "a colour is stored as kind 1";
    EXPECT_EQ(colour, static_cast<DWORD>(kGreen));

    demo.Stop();
    ASSERT_TRUE(demo.Start()) << "no main window after the restart";
    EXPECT_TRUE(WaitFor([&] { return Greenish(ScreenPixel(demo.main, kBackground)); }, 10000))
        << std::hex << ScreenPixel(demo.main, kBackground);
}

TEST(DemoPopup, MenuButtonOfTheButtonsPageOpensTheTrayMenu) {
    PopupDemo demo;
    ASSERT_TRUE(demo.copied);
    ASSERT_TRUE(demo.Start()) << "no main window";
    const DWORD pid = demo.pi.dwProcessId;
    // "btn.menu": 110 x 28 at (158, 200) of the "Buttons" page, which begins at (12, 70).
    const POINT button{12 + 158 + 55, 70 + 200 + 14};
    HWND menu = nullptr;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        ClickAt(demo.main, button);
        menu = WaitPopup(pid, kTrayMenuSize);
    }
    ASSERT_NE(menu, nullptr) << "the menu button opened no menu";
    EXPECT_TRUE(WaitFor([&] { return DistinctScreenColours(menu, 3) >= 3; }, 10000));
}

// The chooser's "File..." button opens the system's open-file dialog over the main window; a
// picture typed into it and confirmed with Return is the main window's background and is stored as
// kind 2 with its path.
TEST(DemoPopup, SkinChooserFileButtonOpensTheFileDialogAndTheChosenPictureIsTheBackground) {
    RegistryKeyGuard keep(HKEY_CURRENT_USER, L"Software\\Kestamo");
    ASSERT_TRUE(keep.Saved()) << "the user's key could not be saved; it is left alone";
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kestamo\\Orvane\\Config");
    TempFolderGuard folder(L"demoskinfile");
    const CString picture = folder.path + L"own.bmp";
    const COLORREF kOwn = RGB(200, 40, 160);
    ASSERT_TRUE(testfiles::WriteBytes(picture, testimages::Bmp(900, 700, [&](int, int) { return kOwn; })));
    auto isOwn = [&](COLORREF c) {
        return c != CLR_INVALID && std::abs(GetRValue(c) - 200) < 12 && std::abs(GetGValue(c) - 40) < 12 &&
               std::abs(GetBValue(c) - 160) < 12;
    };

    PopupDemo demo;
    ASSERT_TRUE(demo.copied);
    ASSERT_TRUE(demo.Start()) << "no main window";
    const DWORD pid = demo.pi.dwProcessId;
    ASSERT_FALSE(isOwn(ScreenPixel(demo.main, kBackground)));
    HWND chooser = OpenSkinChooser(demo);
    ASSERT_NE(chooser, nullptr) << "the skin button opened no chooser";

    HWND open = nullptr;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        if (IsWindow(chooser) && IsWindowVisible(chooser)) ClickAt(chooser, kSkinFileButton);
        WaitFor([&] { return (open = FindProcessDialog(pid, L"Open", false)) != nullptr; }, kDeadlineMs / 3);
    }
    ASSERT_NE(open, nullptr) << "the file button opened no file dialog";
    EXPECT_EQ(GetWindow(open, GW_OWNER), demo.main);
    EXPECT_EQ(filedialoginput::FirstFileType(open), L"Skin picture(*.bmp;*.png;*.jpg)");
    ASSERT_TRUE(WaitFor([&] { return filedialoginput::FileNameBox(open) != nullptr; }, 10000));
    ASSERT_TRUE(filedialoginput::TypeAndPress(open, picture.GetString(), VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(open); }, 10000)) << "the file dialog stayed open";
    EXPECT_TRUE(WaitFor([&] { return isOwn(ScreenPixel(demo.main, kBackground)); }, 10000))
        << std::hex << ScreenPixel(demo.main, kBackground);

    HKEY h = nullptr;
    DWORD kind = 0;
    wchar_t file[MAX_PATH] = {};
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kestamo\\Orvane\\Config", 0, KEY_READ, &h) == ERROR_SUCCESS) {
        DWORD size = sizeof(kind);
        RegQueryValueExW(h, L"BkType", nullptr, nullptr, reinterpret_cast<BYTE*>(&kind), &size);
        size = sizeof(file) - sizeof(wchar_t);
        RegQueryValueExW(h, L"BkPicFile", nullptr, nullptr, reinterpret_cast<BYTE*>(file), &size);
        RegCloseKey(h);
    }
    EXPECT_EQ(kind, 2u) << "a picture file is stored as kind 2";
    EXPECT_STREQ(file, picture.GetString());
    demo.Stop();
}
