// The demo program as a child process: a tray double-click opens the sign-in dialog, and opening
// and closing it many times leaves the process's windows, handles and memory where they were.
#include <gtest/gtest.h>
#include "tests/demo/DemoProcessKit.h"
#include <windows.h>
#include <psapi.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace demokit;

const UINT kTrayCallback = WM_USER + 4;
const UINT kEndDialog = WM_USER + 5;
const WPARAM kTrayId = 1;

struct CountQuery {
    DWORD pid;
    int count;
};

BOOL CALLBACK CountChild(HWND, LPARAM param) {
    ++reinterpret_cast<CountQuery*>(param)->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND wnd, LPARAM param) {
    CountQuery* q = reinterpret_cast<CountQuery*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid != q->pid) return TRUE;
    ++q->count;
    EnumChildWindows(wnd, CountChild, param);
    return TRUE;
}

// Every window of the process, top-level and child, visible or not.
int WindowCount(DWORD pid) {
    CountQuery q{pid, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&q));
    return q.count;
}

struct Usage {
    int windows = 0;
    DWORD gdi = 0;
    DWORD user = 0;
    SIZE_T privateBytes = 0;
};

Usage Measure(HANDLE process, DWORD pid) {
    Usage u;
    u.windows = WindowCount(pid);
    u.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    u.user = GetGuiResources(process, GR_USEROBJECTS);
    PROCESS_MEMORY_COUNTERS_EX pmc = {};
    pmc.cb = sizeof(pmc);
    if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc)))
        u.privateBytes = pmc.PrivateUsage;
    // Some hosts fill only the basic record: its committed bytes are the private ones.
    if (u.privateBytes == 0) {
        PROCESS_MEMORY_COUNTERS basic = {};
        basic.cb = sizeof(basic);
        if (K32GetProcessMemoryInfo(process, &basic, sizeof(basic))) u.privateBytes = basic.PagefileUsage;
    }
    return u;
}

// The demo (program and skin) copied into a folder of its own and started from there.
class DemoRun {
public:
    DemoRun() {
        ok = CopyDemo(L"orv-tray", folder, exe);
        if (!ok) return;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        std::wstring cmd = L"\"" + exe + L"\"";
        ok = CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi) !=
             FALSE;
        if (!ok) return;
        WaitFor([&] {
            main = FindProcessDialog(pi.dwProcessId, L"Kestamo ", true);
            return main != nullptr || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
        });
    }
    ~DemoRun() {
        if (pi.hProcess) {
            if (main && IsWindow(main)) PostMessageW(main, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
                TerminateProcess(pi.hProcess, 1);
                WaitForSingleObject(pi.hProcess, 5000);
            }
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        DeleteFileW(exe.c_str());
        DeleteFileW((folder + L"Kestamo.ui").c_str());
        DeleteFileW((folder + L"Kestamo.log").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    bool Running() const { return pi.hProcess && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }

    // Posts the tray double-click and waits for the sign-in dialog.
    HWND OpenLogin() {
        PostMessageW(main, kTrayCallback, kTrayId, WM_LBUTTONDBLCLK);
        HWND login = nullptr;
        WaitFor([&] {
            login = FindProcessDialog(pi.dwProcessId, L"Sign in to Kestamo", false);
            return login != nullptr || !Running();
        });
        return login;
    }

    bool ok = false;
    std::wstring folder, exe;
    PROCESS_INFORMATION pi = {};
    HWND main = nullptr;
};

}  // namespace

TEST(DemoTrayLogin, TrayDoubleClickOpensLoginAndCancelClosesIt) {
    DemoRun demo;
    ASSERT_TRUE(demo.ok);
    ASSERT_NE(demo.main, nullptr) << "no main window";
    // Another tray message is no double-click.
    PostMessageW(demo.main, kTrayCallback, kTrayId, WM_RBUTTONDOWN);
    HWND login = demo.OpenLogin();
    ASSERT_NE(login, nullptr) << "no sign-in dialog after the tray double-click";
    RECT rc;
    GetClientRect(login, &rc);
    EXPECT_EQ(rc.right, 340);
    EXPECT_EQ(rc.bottom, 250);
    EXPECT_TRUE(demo.Running());

    // The account field, (88, 78) to 24 from the right edge and 26 high: a click starts editing in a
    // native edit over its text area, and typed keys land there.
    HWND native = nullptr;
    for (int attempt = 0; attempt < 3 && !native; ++attempt) {
        ClickAt(login, POINT{150, 91});
        WaitFor(
            [&] {
                native = FindWindowExW(login, nullptr, L"Edit", nullptr);
                return native != nullptr && IsWindowVisible(native);
            },
            kDeadlineMs / 3);
    }
    ASSERT_NE(native, nullptr) << "a click on the account field started no editing";
    // Keys go to the foreground window: the dialog's process is another one.
    SetForegroundWindow(login);
    WaitFor([&] { return GetForegroundWindow() == login; }, 2000);
    for (WORD vk : {WORD('A'), WORD('D'), WORD('A')}) {
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = vk;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, keys, sizeof(INPUT));
    }
    EXPECT_TRUE(WaitFor([&] {
        // The window of another process: its text is asked for, not its caption read.
        wchar_t typed[16] = {};
        SendMessageW(native, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(typed));
        return wcscmp(typed, L"ada") == 0;
    })) << "the typed keys did not reach the account field";

    // "button.cancel": 84 x 28, 108 from the right and 42 from the bottom. The X server may map the
    // new window a moment after it reports visible, and a click before that reaches the window
    // below: while the dialog stays, the click is given again.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed && IsWindow(login); ++attempt) {
        ClickAt(login, POINT{rc.right - 108 + 42, rc.bottom - 42 + 14});
        closed = WaitFor([&] { return !IsWindow(login); }, kDeadlineMs / 3);
    }
    EXPECT_TRUE(closed) << "the cancel button did not close the dialog";
    EXPECT_TRUE(demo.Running());
    EXPECT_TRUE(IsWindow(demo.main));
}

TEST(DemoTrayLogin, HundredOpenAndCloseCyclesLeakNothing) {
    DemoRun demo;
    ASSERT_TRUE(demo.ok);
    ASSERT_NE(demo.main, nullptr);
    // One cycle first, so caches filled on the first showing count as the baseline.
    HWND login = demo.OpenLogin();
    ASSERT_NE(login, nullptr);
    PostMessageW(login, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(login); }));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(demo.main) != FALSE; }));
    Usage before = Measure(demo.pi.hProcess, demo.pi.dwProcessId);

    DWORD start = GetTickCount();
    for (int i = 0; i < 100; ++i) {
        login = demo.OpenLogin();
        ASSERT_NE(login, nullptr) << "cycle " << i;
        // By turns: WM_CLOSE (the close button's way) and the end-dialog message with Cancel.
        if (i % 2 == 0)
            PostMessageW(login, WM_CLOSE, 0, 0);
        else
            PostMessageW(login, kEndDialog, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(login); })) << "cycle " << i;
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(demo.main) != FALSE; })) << "cycle " << i;
        ASSERT_TRUE(demo.Running());
        if (GetTickCount() - start > 40000) {
            ADD_FAILURE() << "too slow: " << i << " cycles in 40 s";
            break;
        }
    }
    Usage after = Measure(demo.pi.hProcess, demo.pi.dwProcessId);
    printf("100 cycles in %lu ms; windows %d -> %d, GDI %lu -> %lu, USER %lu -> %lu, private %lu -> %lu KiB\n",
           static_cast<unsigned long>(GetTickCount() - start), before.windows, after.windows,
           static_cast<unsigned long>(before.gdi), static_cast<unsigned long>(after.gdi),
           static_cast<unsigned long>(before.user), static_cast<unsigned long>(after.user),
           static_cast<unsigned long>(before.privateBytes / 1024),
           static_cast<unsigned long>(after.privateBytes / 1024));
    if (before.gdi == 0 && after.gdi == 0)
        printf("GetGuiResources reports 0 here: the GDI and USER counts are not checked\n");

    EXPECT_GT(before.windows, 0);
    EXPECT_LE(after.windows, before.windows + 1);
    EXPECT_LE(after.gdi, before.gdi + 20);
    EXPECT_LE(after.user, before.user + 20);
    if (before.privateBytes == 0) {
        printf("the private memory of the child process is not reported here\n");
    } else {
        EXPECT_LE(after.privateBytes, before.privateBytes + 2u * 1024 * 1024);
    }
}
