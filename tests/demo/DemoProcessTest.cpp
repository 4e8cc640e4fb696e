// End-to-end runs of the demo program as a child process: its main window, real clicks on its
// controls reaching the main handler, closing, and a second start handing over to the running one.
#include <gtest/gtest.h>
#include "tests/demo/DemoProcessKit.h"
#include "tests/demo/RegistryKeyGuard.h"
#include "tests/support/RealInput.h"
#include <windows.h>
#include "demo/CKestamoApp.h"
#include "core/system/OrvSystem.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace demokit;

std::string ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) out.append(buffer, got);
    CloseHandle(file);
    return out;
}

// One copy of the demo (program and skin) in a folder of its own, so its log is its own.
class DemoCopy {
public:
    DemoCopy() { copied = CopyDemo(L"orv-demo", folder, exe); }
    ~DemoCopy() {
        for (PROCESS_INFORMATION& pi : processes) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(pi.hProcess, 1);
                WaitForSingleObject(pi.hProcess, 5000);
            }
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        for (auto it = extraFiles.rbegin(); it != extraFiles.rend(); ++it) {
            if (!DeleteFileW(it->c_str())) RemoveDirectoryW(it->c_str());
        }
        DeleteFileW(exe.c_str());
        DeleteFileW((folder + L"Kestamo.ui").c_str());
        DeleteFileW(LogPath().c_str());
        RemoveDirectoryW(folder.c_str());
    }

    // A skin file on disk beside the program; it wins over the archive entry of that name.
    bool WriteSkinFile(const std::wstring& relative, const std::string& content) {
        size_t sep = relative.find(L'\\');
        if (sep != std::wstring::npos) {
            std::wstring dir = folder + relative.substr(0, sep);
            CreateDirectoryW(dir.c_str(), nullptr);
            extraFiles.push_back(dir);
        }
        std::wstring path = folder + relative;
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                  written == content.size();
        CloseHandle(file);
        extraFiles.push_back(path);
        return ok;
    }

    std::wstring LogPath() const { return folder + L"Kestamo.log"; }
    std::string Log() const { return ReadWholeFile(LogPath()); }

    // Index into processes, or -1.
    int Start() {
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        std::wstring cmd = L"\"" + exe + L"\"";
        // Under a loaded Wine a start now and then fails at once: it is tried again before the
        // test gives up.
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            started = CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                                     &pi) != FALSE;
            if (!started) {
                std::fprintf(stderr, "demo start failed (error %lu)\n", GetLastError());
                Sleep(500);
            }
        }
        if (!started) return -1;
        processes.push_back(pi);
        return static_cast<int>(processes.size()) - 1;
    }
    HANDLE Process(int i) const { return processes[i].hProcess; }
    DWORD ProcessId(int i) const { return processes[i].dwProcessId; }
    bool Ended(int i, DWORD timeoutMs = kDeadlineMs) const {
        return WaitForSingleObject(processes[i].hProcess, timeoutMs) == WAIT_OBJECT_0;
    }
    // The process's exit code (STILL_ACTIVE while it runs).
    DWORD ExitCode(int i) const {
        DWORD code = 0;
        if (!GetExitCodeProcess(processes[i].hProcess, &code)) return static_cast<DWORD>(-1);
        return code;
    }
    HWND WaitMainWindow(int i) const {
        HWND found = nullptr;
        WaitFor([&] {
            found = FindProcessDialog(ProcessId(i), L"Kestamo ", true);
            return found != nullptr || WaitForSingleObject(processes[i].hProcess, 0) == WAIT_OBJECT_0;
        });
        return found;
    }
    bool LogContains(const std::string& text, DWORD timeoutMs = kDeadlineMs) const {
        return WaitFor([&] { return Log().find(text) != std::string::npos; }, timeoutMs);
    }

    bool copied = false;
    std::wstring folder, exe;
    std::vector<PROCESS_INFORMATION> processes;
    std::vector<std::wstring> extraFiles;
};

const char* const kEndLine = "------------------End-------------------";

bool EndsWithEndLine(const std::string& log) {
    std::string trimmed = log;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    size_t line = trimmed.find_last_of('\n');
    std::string last = line == std::string::npos ? trimmed : trimmed.substr(line + 1);
    return last.size() >= strlen(kEndLine) &&
           last.compare(last.size() - strlen(kEndLine), strlen(kEndLine), kEndLine) == 0;
}

// The main window's tab strip (dlg_main.xml): kTabWidth-pixel tabs from (12, 40), 30 high; the
// pages begin at (12, 70).
enum Tab { kTabButtons = 0, kTabTexts = 1, kTabValues = 2, kTabLayout = 3, kTabWeb = 4, kTabEditing = 5 };
const int kTabWidth = 86;
const POINT kPageOrigin = {12, 70};

POINT OnPage(int x, int y) { return POINT{kPageOrigin.x + x, kPageOrigin.y + y}; }

COLORREF ScreenPixel(HWND wnd, POINT client) {
    ClientToScreen(wnd, &client);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, client.x, client.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// A column of screen pixels of the window, from top to bottom (inclusive) at x.
std::vector<COLORREF> ScreenColumn(HWND wnd, int x, int top, int bottom) {
    std::vector<COLORREF> out;
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    HDC screen = GetDC(nullptr);
    for (int y = top; y <= bottom; ++y) out.push_back(GetPixel(screen, origin.x + x, origin.y + y));
    ReleaseDC(nullptr, screen);
    return out;
}

bool NearlyWhite(COLORREF c) {
    return c != CLR_INVALID && GetRValue(c) > 0xE8 && GetGValue(c) > 0xE8 && GetBValue(c) > 0xE8;
}

struct ChildClassQuery {
    const wchar_t* name;
    HWND found;
};

BOOL CALLBACK MatchChildClass(HWND wnd, LPARAM param) {
    ChildClassQuery* q = reinterpret_cast<ChildClassQuery*>(param);
    wchar_t cls[64] = {};
    GetClassNameW(wnd, cls, 64);
    if (wcscmp(cls, q->name) != 0) return TRUE;
    q->found = wnd;
    return FALSE;
}

// A child window of the given class anywhere below parent, or null.
HWND FindChildOfClass(HWND parent, const wchar_t* className) {
    ChildClassQuery q{className, nullptr};
    EnumChildWindows(parent, &MatchChildClass, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

// A window's rectangle in the client coordinates of another.
RECT RectIn(HWND wnd, HWND client) {
    RECT rc = {};
    GetWindowRect(wnd, &rc);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The tab control reports the new current tab as button down (1) with its index; a click on the
// current tab reports nothing, so that one is only clicked.
bool ClickTab(const DemoCopy& demo, HWND main, int tab) {
    const POINT at{12 + kTabWidth * tab + kTabWidth / 2, 55};
    if (tab == kTabButtons) {
        ClickAt(main, at);
        return true;
    }
    const std::string line = "name=main.tabs, msg=1, wParam=" + std::to_string(tab) + ", lParam=0";
    auto count = [&] {
        const std::string log = demo.Log();
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    const size_t before = count();
    for (int attempt = 0; attempt < 3; ++attempt) {
        ClickAt(main, at);
        if (WaitFor([&] { return count() > before; }, kDeadlineMs / 3)) return true;
    }
    return false;
}

// The sign-in dialog, opened by real clicks on "btn.login" (130 x 28 at (16, 200) of the "Buttons"
// page, action "dlg:dlg_login"); null when it did not show.
HWND OpenSignIn(const DemoCopy& demo, HWND main, int process) {
    HWND login = nullptr;
    for (int attempt = 0; attempt < 3 && !login; ++attempt) {
        ClickAt(main, OnPage(16 + 65, 200 + 14));
        WaitFor(
            [&] {
                return (login = FindProcessDialog(demo.ProcessId(process), L"Sign in to Kestamo", false)) != nullptr;
            },
            kDeadlineMs / 3);
    }
    return login;
}

}  // namespace

TEST(DemoProcess, MainWindowShowsThenCloseButtonEndsWithEndLine) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr) << "no main dialog window";
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, 820);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_TRUE(demo.LogContains("Kestamo-1.0 Start"));
    // The demo's skin is valid: its log (at the debug level) names no misspelt kind or attribute
    // and no file that does not parse. The main dialog's file is read before its window shows, so
    // the log is read once, not waited on for a line that should never come.
    const std::string startLog = demo.Log();
    for (const char* complaint : {"unknown element", "unknown attribute or value", "has no usable dlg element"})
        EXPECT_EQ(startLog.find(complaint), std::string::npos) << complaint << "\n" << startLog;

    // The close button sits 32 pixels from the right edge, 28 x 22, 2 from the top.
    ClickAt(main, POINT{client.right - 18, 13});
    ASSERT_TRUE(demo.Ended(first)) << "the close button did not end the program";
    std::string log = demo.Log();
    EXPECT_TRUE(EndsWithEndLine(log)) << log;
    EXPECT_EQ(demo.ExitCode(first), 0u) << "a normal end is a success";
}

TEST(DemoProcess, RealClickOnButtonReachesMainHandler) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    // "btn.normal": 110 x 28 at (16, 36) of the "Buttons" page; button up is message 2.
    ASSERT_TRUE(ClickTab(demo, main, kTabButtons));
    ClickAt(main, OnPage(16 + 55, 36 + 14));
    EXPECT_TRUE(demo.LogContains("COrvHandlerMain::OnOrvMessage:uID=")) << demo.Log();
    EXPECT_TRUE(demo.LogContains("name=btn.normal, msg=2, wParam=0, lParam=0")) << demo.Log();
    // Mouse moves are not logged.
    EXPECT_EQ(demo.Log().find(", msg=7,"), std::string::npos);

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
    EXPECT_TRUE(EndsWithEndLine(demo.Log()));
}

namespace {

// Clicks at a point of the main window until the log holds every expected line. A link's hit area
// is its text as last drawn, and the X server may map the window a moment after it reports
// visible: a click that came too early is given again (each of these controls reports a repeated
// click the same way).
bool ClickUntilLogged(const DemoCopy& demo, HWND main, POINT at, const std::vector<std::string>& lines) {
    auto logged = [&] {
        const std::string log = demo.Log();
        for (const std::string& line : lines)
            if (log.find(line) == std::string::npos) return false;
        return true;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        ClickAt(main, at);
        if (WaitFor(logged, kDeadlineMs / 3)) return true;
    }
    return false;
}

}  // namespace

TEST(DemoProcess, RealClicksOnTheBasicControlsReachTheMainHandler) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    // Positions from dlg_main.xml, on their pages; the handler logs "uID=..., name=..., msg=...,
    // wParam=..., lParam=...".
    struct Case {
        const char* control;
        int tab;
        POINT at;
        std::vector<std::string> lines;
    } cases[] = {
        // A mouse click toggles a check box or sets a radio button: button up (2).
        {"check box", kTabButtons, OnPage(516 + 8, 36 + 9), {"name=chk.autostart, msg=2, wParam=0, lParam=0"}},
        {"radio button", kTabButtons, OnPage(516 + 8, 116 + 9), {"name=radio.small, msg=2, wParam=0, lParam=0"}},
        // A link with an empty "href": button down (1) and up (2), nothing opened.
        {"link, empty href",
         kTabButtons,
         OnPage(312 + 20, 270 + 9),
         {"name=link.log, msg=1, wParam=0, lParam=0", "name=link.log, msg=2, wParam=0, lParam=0"}},
        // Slider 264 wide from x 16, maximum 100: a click 198 in gives 75, as scroll change (5).
        {"slider", kTabValues, OnPage(16 + 198, 172 + 8), {"uID=302, name=slider.volume, msg=5, wParam=75, lParam=0"}},
        // Colour grid of 24 x 20 cells from (16, 36): cell (2, 1) reports button down (1) with the
        // address of its selection record.
        {"select box",
         kTabValues,
         OnPage(16 + 2 * 24 + 12, 36 + 20 + 10),
         {"uID=300, name=sel.colour, msg=1, wParam=0, lParam="}},
        // Scroll bar 476 long, maximum 1000, page 100: a track click pages the 100-pixel thumb by
        // 47 pixels, position 47 x 1000 / (476 - 100) = 125, as scroll change (5).
        {"scroll bar", kTabValues, OnPage(16 + 300, 230 + 5), {"name=scroll.demo, msg=5, wParam=125, lParam=0"}},
    };
    int shown = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        if (c.tab != shown) {
            ASSERT_TRUE(ClickTab(demo, main, c.tab)) << demo.Log();
            shown = c.tab;
        }
        EXPECT_TRUE(ClickUntilLogged(demo, main, c.at, c.lines)) << demo.Log();
    }
    EXPECT_EQ(demo.Log().find(", msg=7,"), std::string::npos) << "mouse moves are not logged";

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
    EXPECT_TRUE(EndsWithEndLine(demo.Log()));
}

TEST(DemoProcess, CheckBoxShortcutReportsTheNewCheck) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    // A click on the "Buttons" tab, the current one (it reports nothing), makes the window the one
    // that takes keys.
    ASSERT_TRUE(ClickTab(demo, main, kTabButtons));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }, 10000));
    // "chk.autostart" has the shortcut Alt+S: button check (4) with the check it now has.
    bool logged = false;
    for (int attempt = 0; attempt < 3 && !logged; ++attempt) {
        realinput::Key(VK_MENU, false);
        realinput::Key('S', false);
        realinput::Key('S', true);
        realinput::Key(VK_MENU, true);
        logged = demo.LogContains("name=chk.autostart, msg=4, wParam=0, lParam=", kDeadlineMs / 3);
    }
    EXPECT_TRUE(logged) << demo.Log();
    EXPECT_TRUE(demo.LogContains("name=chk.autostart, msg=4, wParam=0, lParam=1")) << demo.Log();

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
}

TEST(DemoProcess, SecondStartHandsOverAndExitsAtOnce) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);

    int second = demo.Start();
    ASSERT_GE(second, 0);
    ASSERT_TRUE(demo.Ended(second, 15000)) << "the second start kept running";
    EXPECT_EQ(demo.ExitCode(second), 0u) << "a hand-over is a success";
    EXPECT_EQ(FindProcessDialog(demo.ProcessId(second), L"Kestamo ", true), nullptr);
    EXPECT_TRUE(demo.LogContains("Command line:"));
    EXPECT_TRUE(demo.LogContains("uID=100, name=")) << demo.Log();

    // The running instance answers with its message box.
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        return (box = FindProcessDialog(demo.ProcessId(first), L"Kestamo", false, main)) != nullptr;
    })) << "no message box in the running instance";
    EXPECT_EQ(WaitForSingleObject(demo.Process(first), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    if (box) {
        RECT rc;
        GetClientRect(box, &rc);
        EXPECT_EQ(rc.right, 380);
        EXPECT_EQ(rc.bottom, 180);
        PostMessageW(box, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
    EXPECT_TRUE(EndsWithEndLine(demo.Log()));
}

TEST(DemoProcess, StoredBackgroundColourIsShownAtStart) {
    // The demo reads the store in its own process, beyond a private hive: the user's values are
    // saved here and put back however the test ends.
    RegistryKeyGuard keep(HKEY_CURRENT_USER, L"Software\\Kestamo");
    ASSERT_TRUE(keep.Saved()) << "the user's key could not be saved; it is left alone";
    const wchar_t* key = L"Software\\Kestamo\\Orvane\\Config";
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr), ERROR_SUCCESS);
    DWORD kind = 1, colour = RGB(200, 30, 40);
    RegSetValueExW(h, L"BkType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kind), sizeof(kind));
    RegSetValueExW(h, L"BkColor", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&colour), sizeof(colour));
    RegCloseKey(h);

    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    // Left of the content panel, below the caption: plain background.
    POINT p{8, 240};
    ClientToScreen(main, &p);
    COLORREF seen = CLR_INVALID;
    bool reddish = WaitFor(
        [&] {
            HDC screen = GetDC(nullptr);
            seen = GetPixel(screen, p.x, p.y);
            ReleaseDC(nullptr, screen);
            return seen != CLR_INVALID && GetRValue(seen) > 150 && GetGValue(seen) < 90 && GetBValue(seen) < 90;
        },
        10000);
    EXPECT_TRUE(reddish) << std::hex << seen;
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(demo.Ended(first));
}

namespace {

std::string IndexWith(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
           "  <res type=\"cfg\" name=\"logfile\" value=\"Kestamo.log\"/>\n"
           "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
           "  <res type=\"res\" file=\"xml\\strings.xml\"/>\n" +
           entries + "</root>\n";
}

}  // namespace

TEST(DemoProcess, SkinWithoutMainDialogEndsAtOnceReleased) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    ASSERT_TRUE(demo.WriteSkinFile(L"xml\\resource.xml", IndexWith("")));
    int first = demo.Start();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(demo.Ended(first)) << "the program kept running without dlg_main";
    EXPECT_EQ(demo.ExitCode(first), static_cast<DWORD>(KESTAMO_EXIT_NO_MAIN_DIALOG));
    std::string log = demo.Log();
    EXPECT_NE(log.find("Kestamo-1.0 Start"), std::string::npos) << log;
    EXPECT_TRUE(EndsWithEndLine(log)) << log;
}

// Regression: a main dialog whose XML does not parse left the program running with no window,
// and nothing in the log said why.
TEST(DemoProcess, MalformedMainDialogEndsWithItsFailureCodeAndSaysWhy) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    ASSERT_TRUE(demo.WriteSkinFile(
        L"xml\\resource.xml", IndexWith("  <res type=\"xml\" name=\"dlg_main\" file=\"xml\\broken_main.xml\"/>\n")));
    ASSERT_TRUE(demo.WriteSkinFile(L"xml\\broken_main.xml", "<dlg width=\"300\" height=\"200\"><body></dlg>"));
    int first = demo.Start();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(demo.Ended(first)) << "the program kept running without a window";
    EXPECT_EQ(demo.ExitCode(first), static_cast<DWORD>(KESTAMO_EXIT_NO_MAIN_DIALOG));
    std::string log = demo.Log();
    EXPECT_NE(log.find("The main dialog dlg_main did not load: the program ends"), std::string::npos) << log;
    EXPECT_NE(log.find("has no usable dlg element: "), std::string::npos) << log;
    // Where: the line and the column beside the file's name.
    EXPECT_NE(log.find("broken_main.xml, line 1, column "), std::string::npos) << log;
    EXPECT_NE(log.find(": Start-end tags mismatch at offset "), std::string::npos) << log;
    EXPECT_TRUE(EndsWithEndLine(log)) << log;
}

// Regression: a skin archive that cannot be read ended the program silently with exit code 0.
// Each of these starts the program, which finds no "dlg_main" and ends, without a crash and with
// its failure code, so a script sees that it did not start.
TEST(DemoProcess, UnreadableSkinArchiveEndsWithAFailureCode) {
    const std::string archive = ReadWholeFile(FolderOf(DemoExePath()) + L"Kestamo.ui");
    ASSERT_GT(archive.size(), 1000u);

    std::string flipped = archive;
    for (size_t i = 0; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
    std::string random(archive.size(), '\0');
    unsigned seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", archive.substr(0, archive.size() / 2)},
        {"bit-flipped", flipped},
        {"random", random},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoCopy demo;
        ASSERT_TRUE(demo.copied);
        HANDLE file = CreateFileW((demo.folder + L"Kestamo.ui").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        if (!c.bytes.empty()) WriteFile(file, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, c.bytes.size());
        int run = demo.Start();
        ASSERT_GE(run, 0);
        ASSERT_TRUE(demo.Ended(run)) << "the program kept running";
        EXPECT_EQ(FindProcessDialog(demo.ProcessId(run), L"Kestamo ", true), nullptr);
        // Our own code, not success and not the code of a crash.
        EXPECT_EQ(demo.ExitCode(run), static_cast<DWORD>(KESTAMO_EXIT_NO_MAIN_DIALOG))
            << std::hex << demo.ExitCode(run);
    }
}

TEST(DemoProcess, WithoutAppMutexTwoInstancesRunSideBySide) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    ASSERT_TRUE(demo.WriteSkinFile(L"xml\\resource.xml",
                                   IndexWith("  <res type=\"xml\" name=\"dlg_main\" file=\"xml\\dlg_main.xml\"/>\n")));
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND one = demo.WaitMainWindow(first);
    ASSERT_NE(one, nullptr);
    int second = demo.Start();
    ASSERT_GE(second, 0);
    HWND two = demo.WaitMainWindow(second);
    ASSERT_NE(two, nullptr) << "the second instance did not show its window";
    EXPECT_NE(one, two);
    EXPECT_EQ(demo.Log().find("Command line:"), std::string::npos);
    PostMessageW(two, WM_CLOSE, 0, 0);
    PostMessageW(one, WM_CLOSE, 0, 0);
    EXPECT_TRUE(demo.Ended(second));
    EXPECT_TRUE(demo.Ended(first));
}

TEST(DemoProcess, EmptyHandOverRestoresMainWindowAndWrongIdIsIgnored) {
    // The skin's "appMutex" value: the key every hand-over of the demo carries.
    const CString appKey(L"8E3F5A21-6C4D-4B7E-9A12-3D5F7C9E0B46");
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != FALSE; }, 10000));

    EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, KESTAMO_APP_ID + 1, 1, appKey, L"ignored"));
    EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, KESTAMO_APP_ID, 1, L"another-key", L"ignored too"));
    EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, KESTAMO_APP_ID, 1, appKey, L""));
    EXPECT_TRUE(WaitFor([&] { return !IsIconic(main) && IsWindowVisible(main); })) << "not restored";
    ASSERT_TRUE(demo.LogContains("uID=100, name="));
    std::string log = demo.Log();
    size_t at = log.find("uID=100, name=");
    EXPECT_EQ(log.find("uID=100, name=", at + 1), std::string::npos) << "a foreign hand-over was accepted:\n" << log;
    EXPECT_EQ(FindProcessDialog(demo.ProcessId(first), L"Kestamo", false, main), nullptr) << "a message box showed";

    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(demo.Ended(first));
}

TEST(DemoProcess, RealClickOnATabShowsItsPage) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    // The first colour cell of "Values" (C0392B) lies where "Buttons" shows the blue "Normal" button.
    const POINT cell = OnPage(16 + 12, 36 + 10);
    auto red = [&] {
        COLORREF c = ScreenPixel(main, cell);
        return c != CLR_INVALID && GetRValue(c) > 0xA0 && GetGValue(c) < 0x70 && GetBValue(c) < 0x70;
    };
    ASSERT_TRUE(WaitFor([&] {
        COLORREF c = ScreenPixel(main, cell);
        return c != CLR_INVALID && GetBValue(c) > GetRValue(c) + 0x40;
    })) << std::hex
        << ScreenPixel(main, cell);
    EXPECT_FALSE(red());
    ASSERT_TRUE(ClickTab(demo, main, kTabValues)) << demo.Log();
    EXPECT_TRUE(WaitFor(red, 10000)) << std::hex << ScreenPixel(main, cell);
    // And back: the button again.
    ClickAt(main, POINT{12 + 56, 55});
    EXPECT_TRUE(demo.LogContains("name=main.tabs, msg=1, wParam=0, lParam=0")) << demo.Log();
    EXPECT_TRUE(WaitFor([&] { return !red(); }, 10000));

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
}

// The "Web" page (page_web.xml) holds the system's browser control, navigating to the page the
// program ships beside itself. The browser paints in a child window of its own (under Wine, whose
// HTML engine is off here, it stays blank): that window shows at the control's rectangle only
// while the page is the current one, and the rest of the window goes on working around it.
TEST(DemoProcess, RealClickOnTheWebTabShowsTheBrowserWindowAtItsRectangle) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    // The installed program's page, copied with it.
    const std::wstring page = FolderOf(DemoExePath()) + L"html\\about.html";
    ASSERT_NE(GetFileAttributesW(page.c_str()), INVALID_FILE_ATTRIBUTES) << "the build does not ship html\\about.html";
    const std::wstring htmlFolder = demo.folder + L"html";
    CreateDirectoryW(htmlFolder.c_str(), nullptr);
    demo.extraFiles.push_back(htmlFolder);
    const std::wstring copied = htmlFolder + L"\\about.html";
    ASSERT_TRUE(CopyFileW(page.c_str(), copied.c_str(), FALSE));
    demo.extraFiles.push_back(copied);

    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    // "web.browser": (18, 38) to (779, 479) of the page.
    const RECT expected = {kPageOrigin.x + 18, kPageOrigin.y + 38, kPageOrigin.x + 779, kPageOrigin.y + 479};
    HWND host = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (host = FindChildOfClass(main, L"ActiveXWnd")) != nullptr; }))
        << "the browser control made no window";
    // The page is not the current one: its browser window stays hidden over "Buttons".
    EXPECT_FALSE(IsWindowVisible(host));

    ASSERT_TRUE(ClickTab(demo, main, kTabWeb)) << demo.Log();
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(host) && SameRect(RectIn(host, main), expected); }, 10000))
        << "browser window at " << RectIn(host, main).left << "," << RectIn(host, main).top << ","
        << RectIn(host, main).right << "," << RectIn(host, main).bottom << (IsWindowVisible(host) ? "" : " hidden");
    EXPECT_EQ(GetParent(host), main);
    // The frame the framework draws around the browser shows with it: its grey left edge (a
    // one-pixel frame lies one pixel inside the rectangle's left side), beside the browser window,
    // where "Buttons" has bare panel.
    const POINT edge = OnPage(17, 400);
    auto within = [](int a, int b) { return a - b < 12 && b - a < 12; };
    auto frameShows = [&] {
        const COLORREF c = ScreenPixel(main, edge);
        return c != CLR_INVALID && within(GetRValue(c), 0x7F) && within(GetGValue(c), 0x8C) &&
               within(GetBValue(c), 0x99);
    };
    EXPECT_TRUE(WaitFor(frameShows, 10000)) << std::hex << ScreenPixel(main, edge);

    // Back to "Buttons": the browser window hides and the blue "Normal" button shows where it was.
    // A click given while the window settles after the browser window showed can be lost here (seen
    // in a new prefix): given again, as ClickTab gives the one that went there.
    EXPECT_TRUE(ClickUntilLogged(demo, main, POINT{12 + 56, 55}, {"name=main.tabs, msg=1, wParam=0, lParam=0"}))
        << demo.Log();
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(host); }, 10000));
    const POINT button = OnPage(16 + 12, 36 + 10);
    EXPECT_TRUE(WaitFor([&] {
        COLORREF c = ScreenPixel(main, button);
        return c != CLR_INVALID && GetBValue(c) > GetRValue(c) + 0x40;
    })) << std::hex
        << ScreenPixel(main, button);
    EXPECT_EQ(WaitForSingleObject(demo.Process(first), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
    EXPECT_TRUE(EndsWithEndLine(demo.Log())) << demo.Log();
}

TEST(DemoProcess, RealWheelOverTheScrollingPanelMovesItsContent) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(ClickTab(demo, main, kTabLayout)) << demo.Log();
    // "scroll.panel": (17, 277) to (419, 499) of the page, bands of colour 40 high every 48 pixels,
    // 460 pixels of content. A column through the bands, left of the vertical bar.
    const POINT inside = OnPage(200, 380);
    const int x = inside.x, top = OnPage(0, 280).y, bottom = OnPage(0, 480).y;
    std::vector<COLORREF> before;
    ASSERT_TRUE(WaitFor([&] {
        before = ScreenColumn(main, x, top, bottom);
        COLORREF red = before[OnPage(0, 277 + 20).y - top];
        return GetRValue(red) > 0xA0 && GetGValue(red) < 0x70;
    })) << "the panel's first band is not on screen";
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        SetForegroundWindow(main);
        realinput::Approach how;
        how.place = false;
        how.waitMs = 2000;
        realinput::Wheel(main, inside, -120, how);
        moved = WaitFor([&] { return ScreenColumn(main, x, top, bottom) != before; }, kDeadlineMs / 3);
    }
    EXPECT_TRUE(moved) << "a wheel turn towards the user did not scroll the panel";
    // The split bar above it stays where it was.
    const COLORREF split = ScreenPixel(main, OnPage(17 + 300 + 1, 200));
    EXPECT_TRUE(GetRValue(split) < 0xC0 && GetBValue(split) > GetRValue(split) + 0x10) << std::hex << split;

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
}

TEST(DemoProcess, RealDragOfTheSplitBarMovesIt) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(ClickTab(demo, main, kTabLayout)) << demo.Log();
    // "split.demo" from x 17 of the page: the first division is 300 wide, so its 6-pixel bar
    // begins 300 pixels in. Pressed 303 in, the division ends at the pointer at once; dragged 100
    // pixels further, the bar begins 403 in.
    const int left = OnPage(17, 0).x, y = OnPage(0, 200).y;
    const POINT oldBar{left + 300 + 1, y}, newBar{left + 403 + 1, y};
    // The bar's second column is its blue-grey fill; the frame behind the divisions is near white.
    auto bar = [&](POINT at) {
        COLORREF c = ScreenPixel(main, at);
        return c != CLR_INVALID && GetRValue(c) < 0xC0 && GetBValue(c) > GetRValue(c) + 0x10;
    };
    ASSERT_TRUE(WaitFor([&] { return bar(oldBar) && NearlyWhite(ScreenPixel(main, newBar)); }))
        << std::hex << ScreenPixel(main, oldBar) << " " << ScreenPixel(main, newBar);

    realinput::Approach how;
    how.place = false;
    how.waitMs = 2000;
    // In a new prefix the first drag was once lost whole (the bar never left its place): a drag
    // that moved nothing is given again, as the clicks on the tabs are.
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        SetForegroundWindow(main);
        ASSERT_TRUE(realinput::MoveTo(main, POINT{left + 300 + 3, y}, how));
        realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
        for (int step = 1; step <= 4; ++step) realinput::MoveTo(main, POINT{left + 300 + 3 + 25 * step, y}, how);
        realinput::Buttons({MOUSEEVENTF_LEFTUP});
        moved = WaitFor([&] { return bar(newBar); }, 4000);
        if (!moved && !bar(oldBar)) break;  // it moved somewhere else: that is a failure, not a lost drag
    }
    EXPECT_TRUE(moved || WaitFor([&] { return bar(newBar); }, 4000)) << std::hex << ScreenPixel(main, newBar);
    EXPECT_TRUE(NearlyWhite(ScreenPixel(main, oldBar))) << std::hex << ScreenPixel(main, oldBar);

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
}

TEST(DemoProcess, RealClickOnSignInOpensTheSignInDialog) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(ClickTab(demo, main, kTabButtons));
    HWND login = OpenSignIn(demo, main, first);
    ASSERT_NE(login, nullptr) << demo.Log();
    // Its "Cancel" (84 x 28 at 108 from the right, 42 from the bottom) closes it again.
    RECT rc;
    GetClientRect(login, &rc);
    ClickAt(login, POINT{rc.right - 108 + 42, rc.bottom - 42 + 14});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(login) || !IsWindowVisible(login); }));
    EXPECT_EQ(WaitForSingleObject(demo.Process(first), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
    EXPECT_TRUE(EndsWithEndLine(demo.Log()));
}

TEST(DemoProcess, RealClickOnTheMessageBoxOkEndsTheBox) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    // A second start hands its command line over; the running instance shows it in its message
    // box, an information box with the one "OK" of group 0.
    int second = demo.Start();
    ASSERT_GE(second, 0);
    ASSERT_TRUE(demo.Ended(second, 15000));
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        return (box = FindProcessDialog(demo.ProcessId(first), L"Kestamo", false, main)) != nullptr;
    })) << "no message box";
    // "msgbox.type.0" spans the last 48 rows of the 380 x 180 box; its "button.ok" is 84 x 28 at
    // 96 from the right and 10 into the group.
    RECT rc;
    GetClientRect(box, &rc);
    const POINT ok{rc.right - 96 + 42, rc.bottom - 48 + 10 + 14};
    // The button is drawn from the skin's blue push-button strip.
    ASSERT_TRUE(WaitFor([&] {
        COLORREF c = ScreenPixel(box, POINT{ok.x, ok.y + 6});
        return c != CLR_INVALID && GetBValue(c) > GetRValue(c) + 0x40;
    })) << std::hex
        << ScreenPixel(box, POINT{ok.x, ok.y + 6});
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        ClickAt(box, ok);
        ended = WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kDeadlineMs / 3);
    }
    EXPECT_TRUE(ended) << "the box's OK did not end it";
    // Only the box ended: the main window goes on and still takes clicks.
    EXPECT_EQ(WaitForSingleObject(demo.Process(first), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ClickTab(demo, main, kTabValues)) << demo.Log();

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
    EXPECT_TRUE(EndsWithEndLine(demo.Log()));
}

namespace {

// Pixels of a client rectangle by kind: dark (text of the light controls), nearly white (the
// light controls, and text on the blue one) and blue (the "Sign in" button).
struct Census {
    int dark = 0, white = 0, blue = 0;
};

// The screen's pixels over a client rectangle of the window, row by row.
std::vector<DWORD> ScreenPixels(HWND wnd, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<DWORD> out(static_cast<size_t>(w) * h);
    POINT origin{r.left, r.top};
    ClientToScreen(wnd, &origin);
    // Top-down 32-bit rows, read back from a bitmap the screen was copied into.
    BITMAPINFO bi = {{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, {}};
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, copy);
    BitBlt(mem, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    SelectObject(mem, old);
    GetDIBits(mem, copy, 0, h, out.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(copy);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return out;
}

// One copy of the screen's rectangle, counted: a pixel at a time would be a round trip to the
// X server each under Wine.
Census CountOnScreen(HWND wnd, const RECT& r) {
    Census c;
    for (DWORD p : ScreenPixels(wnd, r)) {
        const COLORREF colour = RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
        if (GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 250) ++c.dark;
        if (NearlyWhite(colour)) ++c.white;
        if (GetBValue(colour) > GetRValue(colour) + 0x40) ++c.blue;
    }
    return c;
}

// A push button as it should show: its picture's colour over most of it, and its title in the
// title's colour (dark text for the light button, white text on the blue one).
bool LooksLikeSignIn(const Census& c, int area) { return c.blue > area / 2 && c.white > 20; }
bool LooksLikeCancel(const Census& c, int area) { return c.white > area / 2 && c.dark > 20; }

}  // namespace

// The sign-in dialog (dlg_login.xml) read back from the real screen, opened by a real click on
// "Sign in..." and typed into with real keys: its buttons show their pictures and titles and the
// native edit its typed letters (the window's own captures are tested with the dialog itself).
TEST(DemoProcess, SignInDialogShowsItsButtonTitlesAndTypedTextOnTheScreen) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    HWND login = OpenSignIn(demo, main, first);
    ASSERT_NE(login, nullptr) << demo.Log();
    RECT rc;
    GetClientRect(login, &rc);
    // 84 x 28 buttons at 200 and 108 from the right, 42 from the bottom; the account field at
    // (88, 78) to (-24, 104).
    const RECT signIn = {rc.right - 200, rc.bottom - 42, rc.right - 200 + 84, rc.bottom - 42 + 28};
    const RECT cancel = {rc.right - 108, rc.bottom - 42, rc.right - 108 + 84, rc.bottom - 42 + 28};
    const RECT account = {88, 78, rc.right - 24, 104};
    const int buttonArea = 84 * 28;
    EXPECT_TRUE(WaitFor([&] { return LooksLikeSignIn(CountOnScreen(login, signIn), buttonArea); }, 10000));
    EXPECT_TRUE(LooksLikeCancel(CountOnScreen(login, cancel), buttonArea));

    // The empty field shows only its grey tip; typed letters show dark.
    const int darkBefore = CountOnScreen(login, account).dark;
    ClickAt(login, POINT{150, 90});
    // The field edits in a native edit window of its own, made by the click: the keys wait for it.
    const DWORD thread = GetWindowThreadProcessId(login, nullptr);
    EXPECT_TRUE(WaitFor(
        [&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            wchar_t cls[16] = {};
            return GetGUIThreadInfo(thread, &info) && info.hwndFocus && GetClassNameW(info.hwndFocus, cls, 16) &&
                   _wcsicmp(cls, L"Edit") == 0;
        },
        10000));
    for (WORD vk : {'A', 'D', 'A'}) {
        realinput::Key(vk, false);
        realinput::Key(vk, true);
        Sleep(50);
    }
    EXPECT_TRUE(WaitFor([&] { return CountOnScreen(login, account).dark > darkBefore + 30; }, 10000))
        << darkBefore << " dark before, " << CountOnScreen(login, account).dark << " after";

    // The dialog is modal: it goes first, by its "Cancel", then the program.
    ClickAt(login, POINT{cancel.left + 42, cancel.top + 14});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(login) || !IsWindowVisible(login); }));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(demo.Ended(first));
}

// The "Editing" page (page_editing.xml), shown by a real click on its tab: the rich edit shows the
// text of the RTF file it loads from the skin archive, dark letters on its white frame.
TEST(DemoProcess, RealClickOnTheEditingTabShowsTheRichEditsText) {
    DemoCopy demo;
    ASSERT_TRUE(demo.copied);
    int first = demo.Start();
    ASSERT_GE(first, 0);
    HWND main = demo.WaitMainWindow(first);
    ASSERT_NE(main, nullptr);
    // "edit.rich": (17, 37) to (419, 299) of the page.
    const POINT from = OnPage(17, 37), to = OnPage(419, 299);
    const RECT rich = {from.x, from.y, to.x, to.y};
    const int before = CountOnScreen(main, rich).dark;
    ASSERT_TRUE(ClickTab(demo, main, kTabEditing)) << demo.Log();
    // The page shows a moment after the tab's report: its white field and dark text are waited
    // for together.
    const int half = (to.x - from.x) * (to.y - from.y) / 2;
    EXPECT_TRUE(WaitFor(
        [&] {
            const Census c = CountOnScreen(main, rich);
            return c.dark > 500 && c.white > half;
        },
        10000))
        << CountOnScreen(main, rich).dark << " dark pixels (" << before << " on the first page), "
        << CountOnScreen(main, rich).white << " white of " << 2 * half;

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
}

namespace {

// Starts the copied demo and waits for its main window; null when either failed.
HWND StartDemo(DemoCopy& demo, int& process) {
    process = demo.copied ? demo.Start() : -1;
    return process >= 0 ? demo.WaitMainWindow(process) : nullptr;
}

// The caret of the window's thread in the window's client coordinates; false while it has none.
bool CaretIn(HWND wnd, RECT& caret) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(wnd, nullptr), &info) || !info.hwndCaret) return false;
    caret = info.rcCaret;
    MapWindowPoints(info.hwndCaret, wnd, reinterpret_cast<POINT*>(&caret), 2);
    return true;
}

// Pixels of r that differ between two of its pictures, leaving out the given client rectangles
// (the caret, which blinks, where it was and where it is).
int ChangedPixels(const RECT& r, const std::vector<DWORD>& a, const std::vector<DWORD>& b,
                  std::initializer_list<RECT> skip) {
    const int w = r.right - r.left;
    int changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        const POINT p{r.left + static_cast<int>(i % w), r.top + static_cast<int>(i / w)};
        bool skipped = false;
        for (RECT s : skip) {
            InflateRect(&s, 2, 2);
            skipped = skipped || PtInRect(&s, p);
        }
        if (!skipped) ++changed;
    }
    return changed;
}

// The text of the window that has the keyboard focus in wnd's thread: another process's control
// gives it to WM_GETTEXT only (GetWindowText reads captions).
std::wstring FocusText(HWND wnd) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    wchar_t text[256] = {};
    DWORD_PTR got = 0;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(wnd, nullptr), &info) && info.hwndFocus)
        SendMessageTimeoutW(info.hwndFocus, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                            &got);
    return text;
}

// A field typed into: where it is clicked, the rectangle it draws in (client coordinates of its
// window), and whether it is a native edit window whose text can be read back.
struct TypedField {
    const char* name;
    POINT at;
    RECT area;
    bool readable;
};

// Clicks into the field, types a word with keys from outside the demo and checks that it arrived:
// the caret moved, the field's pixels changed beyond the caret and a readable field holds the word.
void ClickAndType(const DemoCopy& demo, HWND wnd, const TypedField& field) {
    SCOPED_TRACE(field.name);
    const char* const word = "orvane";
    RECT caret = {};
    auto caretInField = [&] {
        RECT both;
        return CaretIn(wnd, caret) && IntersectRect(&both, &caret, &field.area);
    };
    bool focused = false;
    for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
        ClickAt(wnd, field.at);
        focused = WaitFor(caretInField, kDeadlineMs / 3);
    }
    ASSERT_TRUE(focused) << "no caret in the field after a click";
    // The field as it shows once the click has settled: two pictures alike but for the caret.
    std::vector<DWORD> before = ScreenPixels(wnd, field.area);
    WaitFor(
        [&] {
            std::vector<DWORD> again = ScreenPixels(wnd, field.area);
            const bool settled = ChangedPixels(field.area, before, again, {caret}) == 0;
            before.swap(again);
            return settled;
        },
        10000);
    const RECT caretBefore = caret;

    const std::string typed = TypeFromOutside(demo.folder, word);
    ASSERT_EQ(typed, "") << "the keys could not be sent";
    const std::wstring wide(word, word + strlen(word));
    int changed = 0;
    bool moved = false;
    std::wstring text;
    const bool arrived = WaitFor(
        [&] {
            moved = CaretIn(wnd, caret) && !EqualRect(&caret, &caretBefore);
            changed = ChangedPixels(field.area, before, ScreenPixels(wnd, field.area), {caretBefore, caret});
            text = field.readable ? FocusText(wnd) : wide;
            return moved && changed > 30 && text.find(wide) != std::wstring::npos;
        },
        10000);
    const char* textState = !field.readable                         ? ""
                            : text.find(wide) != std::wstring::npos ? ", in its text"
                                                                    : ", not in its text";
    EXPECT_TRUE(arrived) << "after typing \"" << word << "\": caret " << (moved ? "moved" : "stayed") << ", " << changed
                         << " pixels changed" << textState;
}

}  // namespace

// Keys typed from outside the program (under Wine from the X server, which sends them to Wine's
// focus window) reach the "Editing" page's rich edit, although the "Web" page's hidden browser
// window once took the focus, and its multi-line edit beside it.
TEST(DemoProcess, KeysFromOutsideReachTheEditingPagesEdits) {
    DemoCopy demo;
    int first = -1;
    HWND main = StartDemo(demo, first);
    ASSERT_NE(main, nullptr) << "the demo did not start or showed no main window";
    ASSERT_TRUE(WaitFor([&] { return FindChildOfClass(main, L"ActiveXWnd") != nullptr; }))
        << "the browser control made no window";
    ASSERT_TRUE(ClickTab(demo, main, kTabEditing)) << demo.Log();
    // "edit.rich" (17, 37) to (419, 299) of the page, its text in the upper half; "edit.multi"
    // (440, 36) to (780, 300), a native edit window while it edits. Each is clicked below its text.
    const POINT rich0 = OnPage(17, 37), rich1 = OnPage(419, 299), multi0 = OnPage(440, 36), multi1 = OnPage(780, 300);
    const TypedField fields[] = {
        {"rich edit", OnPage(200, 250), {rich0.x, rich0.y, rich1.x, rich1.y}, false},
        {"multi-line edit", OnPage(600, 250), {multi0.x, multi0.y, multi1.x, multi1.y}, true},
    };
    for (const TypedField& field : fields) ClickAndType(demo, main, field);

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(demo.Ended(first));
}

// The same for the sign-in dialog's account and password fields (the password shows masks only).
TEST(DemoProcess, KeysFromOutsideReachTheSignInDialogsFields) {
    DemoCopy demo;
    int first = -1;
    HWND main = StartDemo(demo, first);
    ASSERT_NE(main, nullptr) << "the demo did not start or showed no main window";
    HWND login = OpenSignIn(demo, main, first);
    ASSERT_NE(login, nullptr) << demo.Log();
    RECT rc;
    GetClientRect(login, &rc);
    // "login.account" (88, 78) to (-24, 104), "login.password" (88, 110) to (-24, 136).
    const TypedField fields[] = {
        {"account", POINT{150, 90}, {88, 78, rc.right - 24, 104}, true},
        {"password", POINT{150, 122}, {88, 110, rc.right - 24, 136}, false},
    };
    for (const TypedField& field : fields) ClickAndType(demo, login, field);

    // Its "Cancel" (84 x 28 at 108 from the right, 42 from the bottom), then the program.
    ClickAt(login, POINT{rc.right - 108 + 42, rc.bottom - 42 + 14});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(login) || !IsWindowVisible(login); }));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(demo.Ended(first));
}
