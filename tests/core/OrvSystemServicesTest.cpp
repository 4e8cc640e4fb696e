// Service object services: window-background exchange, programs and paths, UI plug-in loading,
// application timers, tray icon, single-instance hand-over (also against hostile mappings) and
// deferred notification tasks.
#include <gtest/gtest.h>
#include "tests/support/TestFiles.h"
#include "tests/support/MessagePump.h"
#include "core/system/OrvSystem.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"
#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Checks the services of OrvSystem against real system facilities: child processes, DLL loading,
// window timers, tray data, a named file mapping and worker threads. Each fixture test gets a
// fresh service object and records what handlers receive. Tests that need a UI thread add dialog 0
// with a hidden window, whose procedure passes tasks, ticks and hand-over broadcasts back to
// OrvSystem while the test pumps messages. Tests that read the log rebuild the object under a
// capture and release it before reading. The class here adds entries to the live object's file
// table.
class OrvSystemServicesTestAccess {
public:
    // Works on the current instance without checking for one, so the service object has to exist
    // when it is called.
    static void ListXmlFile(LPCWSTR name, LPCWSTR file) { OrvSystem::instance->xmlFileTable.SetAt(name, file); }
};

namespace {

using namespace testfiles;

CString SkinFolder() { return DataFolder(L"sysskin"); }

// The running test program itself, which the process tests start again as their child.
CString ModulePath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return CString(path);
}

// One recorded call. Timer ticks use the same record with the last three fields at 0.
struct Call {
    UINT id;
    CString name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every notification; answers with the values a test sets.
class RecordingHandler : public COrvHandler {
public:
    // Plays the storing side of the background exchange. Message 1 asks for the kind, which is
    // written to the address in wParam; message 2 asks for the value, which is written to the
    // address in lParam. Calls are recorded whether or not something is written.
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
        calls.push_back({id, name, msg, wParam, lParam});
        if (msg == 1 && wParam) *reinterpret_cast<int*>(wParam) = storedKind;
        if (msg == 2 && lParam) {
            // The kind in wParam decides what lParam points to: an int for 0, a COLORREF for 1 and
            // a CString for 2. These types have to agree with the caller's variables, because the
            // write goes through a bare address.
            if (wParam == 0) *reinterpret_cast<int*>(lParam) = 42;
            if (wParam == 1) *reinterpret_cast<COLORREF*>(lParam) = RGB(9, 8, 7);
            if (wParam == 2) *reinterpret_cast<CString*>(lParam) = L"stored.png";
        }
        // Background calls carry id 905. Under another id a non-zero lParam is taken as the
        // address of an InterprocessMsg, so a test must pass a real record or 0 there. The text is
        // copied so that it can be compared after the call.
        if (id != 905 && lParam) lastText = reinterpret_cast<const InterprocessMsg*>(lParam)->text;
        return answer;
    }
    // Both lists grow together, so ticks[i] and tickThreads[i] belong to the same call.
    void OnTimer(UINT timerId, CString timerName) override {
        ticks.push_back({timerId, timerName, 0, 0, 0});
        tickThreads.push_back(GetCurrentThreadId());
    }
    std::vector<Call> calls;
    std::vector<Call> ticks;
    std::vector<DWORD> tickThreads;
    // A non-zero answer to message 1 lets a background read go on to the value; 0 means that
    // nothing is stored.
    LRESULT answer = 1;
    int storedKind = 2;
    CString lastText;
};

// A hidden top-level window standing for the main dialog's: it runs handed-over tasks and
// receives the hand-over broadcast.
const UINT WM_TEST_PING = WM_APP + 77;
std::vector<BYTE> g_rawRecord;
// Set up by the test of the waiting child and null otherwise, which the window procedure checks
// before it signals.
HANDLE g_pingEvent = nullptr;

// Runs on the thread that created the window, which is what brings forwarded tasks, ticks and
// hand-overs to the test's thread. The instance is checked first because TearDown releases the
// service object before it destroys the window, and messages may still arrive in between.
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ORV_RUNTASK && OrvSystem::HasInstance())
        return OrvSystem::Instance()->GetTaskQueue()->RunHandedOverTask(wParam, lParam);
    if (msg == WM_ORVANE_APPLICATION) {
        HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, INTERPROCESS_MAPPING_NAME);
        if (m) {
            const BYTE* view = static_cast<const BYTE*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, sizeof(InterprocessMsg)));
            if (view) {
                // Copied before the receiver is called below, so the layout test sees the record
                // as the sender wrote it and not as reading leaves it.
                g_rawRecord.assign(view, view + sizeof(InterprocessMsg));
                UnmapViewOfFile(view);
            }
            CloseHandle(m);
        }
        return OrvSystem::HasInstance() ? OrvSystem::Instance()->ReceiveInterprocessMessage(wParam) : 0;
    }
    if (msg == CTimer::WM_TIMER_TICK) {
        // Ticks reach this window as messages; without this forward the timer handlers would not
        // be called.
        CTimer::DispatchTimerMessage(wParam, lParam);
        return 0;
    }
    if (msg == WM_TEST_PING) {
        if (g_pingEvent) SetEvent(g_pingEvent);
        // The default procedure would answer 0, so a 1 tells the sender that the ping was handled
        // here.
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// May run many times in one process. From the second call on the class name is already registered
// and the window is made from the existing class, so the result of the registration is not looked
// at.
HWND MakeMainWindow() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &MainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvSvcTestMain";
    RegisterClassExW(&wc);
    // A popup without an owner is a top-level window and so receives broadcasts, which a
    // message-only window would not. Without WS_VISIBLE it stays hidden.
    return CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"svc", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// Messages go straight to their windows, without the dialogs' pre-translation.
const testpump::Route kRoute = testpump::Route::Direct;

// Gives each test a service object of its own and, where asked for, a main dialog with a window.
// The hand-over tests rely on the 7 given to the constructor, which they send as the matching
// application id.
class OrvSystemServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        // Set before the object is built, so that the constructor already finds the test folder as
        // the program folder.
        OrvSystem::SetExePath(SkinFolder());
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }
    void TearDown() override {
        // The object goes first, since dialog 0, its timers and the task queue refer to mainWnd;
        // the window is destroyed when nothing uses it any more.
        OrvSystem::Release();
        if (mainWnd) DestroyWindow(mainWnd);
        OrvSystem::SetExePath(CString());
    }
    // The registry takes the handler over, so the returned pointer is good until the handler is
    // removed or the service object is released.
    RecordingHandler* AddHandler() {
        RecordingHandler* h = new RecordingHandler;
        sys->AddOrvHandler(h);
        return h;
    }
    // Dialog 0 with a real window.
    void AddMainDialog() {
        mainWnd = MakeMainWindow();
        ASSERT_NE(mainWnd, nullptr);
        CDlgBase* dlg = new CDlgBase;
        // The fixture keeps the handle as well, because TearDown is what destroys the window.
        dlg->SetSafeHwnd(mainWnd);
        dlg->SetTimerWindow(mainWnd);
        // Added once its window is set, since the registry passes the window of dialog 0 on to the
        // task queue. It has to be the first dialog added to become number 0.
        sys->AddOrvDialog(dlg);
    }
    OrvSystem* sys = nullptr;
    // Stays null in tests that do not call AddMainDialog, and TearDown then has no window to
    // destroy.
    HWND mainWnd = nullptr;
};

// ---------------------------------------------------------------- window background

TEST_F(OrvSystemServicesTest, BackgroundExchangeWithoutHandlerYieldsZero) {
    // No kind has the value -1, so finding it unchanged afterwards shows that the call wrote
    // nothing.
    int kind = -1, pic = -1;
    COLORREF colour = 0;
    CString file;
    EXPECT_EQ(sys->SetWindowBkInfo(1, 0, RGB(1, 2, 3), CString()), 0);
    EXPECT_EQ(sys->GetWindowBkInfo(kind, pic, colour, file), 0);
    EXPECT_EQ(kind, -1);
}

// Two handlers are listed, but the store is put to the one at position 0 alone, and its answer of
// 7 is what the caller gets back.
TEST_F(OrvSystemServicesTest, BackgroundStoreGoesToHandlerZeroOnly) {
    RecordingHandler* first = AddHandler();
    RecordingHandler* second = AddHandler();
    first->answer = 7;
    EXPECT_EQ(sys->SetWindowBkInfo(0, 12, 0, CString()), 7);
    EXPECT_EQ(sys->SetWindowBkInfo(1, 0, RGB(1, 2, 3), CString()), 7);
    EXPECT_EQ(sys->SetWindowBkInfo(2, 0, 0, L"C:\\pic.png"), 7);
    // The 1 comes from the service itself, as the handler would have answered 7; four stores
    // therefore make three calls.
    EXPECT_EQ(sys->SetWindowBkInfo(5, 3, 4, L"x"), 1);  // unknown kind: no call
    ASSERT_EQ(first->calls.size(), 3u);
    EXPECT_TRUE(second->calls.empty());
    struct Expected {
        WPARAM kind;
        LPARAM value;
    } table[] = {{0, 12}, {1, static_cast<LPARAM>(RGB(1, 2, 3))}};
    // Covers the two kinds that travel by value; the file travels as an address and is checked
    // separately below.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(first->calls[i].id, 905u);
        EXPECT_EQ(first->calls[i].name, L"skin.wnd");
        EXPECT_EQ(first->calls[i].msg, 3u);
        EXPECT_EQ(first->calls[i].wParam, table[i].kind);
        EXPECT_EQ(first->calls[i].lParam, table[i].value);
    }
    EXPECT_EQ(first->calls[2].wParam, 2u);
    // The file reaches the handler by address, valid during the call; only its value is kept here.
    EXPECT_NE(first->calls[2].lParam, 0);
}

// A read takes two steps: message 1 fetches the kind, then message 2 with that kind in wParam
// fetches the value. For the unknown kind 7 the exchange ends after the first step, hence one call
// instead of two.
TEST_F(OrvSystemServicesTest, BackgroundReadAsksKindThenValue) {
    RecordingHandler* h = AddHandler();
    struct Case {
        int storedKind;
        size_t calls;
    } table[] = {{0, 2}, {1, 2}, {2, 2}, {7, 1}};
    for (const Case& c : table) {
        h->calls.clear();
        h->storedKind = c.storedKind;
        int kind = -1, pic = 0;
        COLORREF colour = 0;
        CString file;
        LRESULT r = sys->GetWindowBkInfo(kind, pic, colour, file);
        EXPECT_EQ(kind, c.storedKind);
        ASSERT_EQ(h->calls.size(), c.calls) << c.storedKind;
        EXPECT_EQ(h->calls[0].msg, 1u);
        // The address is that of the caller's own variable, so the handler's write lands there
        // without a copy in between.
        EXPECT_EQ(h->calls[0].wParam, reinterpret_cast<WPARAM>(&kind));
        if (c.storedKind == 0) {
            EXPECT_EQ(pic, 42);
        } else if (c.storedKind == 1) {
            EXPECT_EQ(colour, RGB(9, 8, 7));
        } else if (c.storedKind == 2) {
            EXPECT_EQ(file, L"stored.png");
        }
        // Once the value has been asked for, the handler's answer of 1 comes back; a kind without
        // a value yields 0.
        EXPECT_EQ(r, c.calls == 2 ? 1 : 0);
        if (c.calls == 2) {
            EXPECT_EQ(h->calls[1].msg, 2u);
            EXPECT_EQ(h->calls[1].wParam, static_cast<WPARAM>(c.storedKind));
        }
    }
    // A handler that has nothing stored gets no second question.
    h->calls.clear();
    h->answer = 0;
    int kind = 0, pic = 0;
    COLORREF colour = 0;
    CString file;
    EXPECT_EQ(sys->GetWindowBkInfo(kind, pic, colour, file), 0);
    EXPECT_EQ(h->calls.size(), 1u);
}

// ---------------------------------------------------------------- programs and paths

// Runs only when started by the tests below as a child program.
TEST(OrvSystemServicesChild, Run) {
    // Inherited from the parent test's environment. An ordinary run of the whole suite finds no
    // such variable and skips.
    wchar_t mode[32] = {};
    if (!GetEnvironmentVariableW(L"ORV_SVC_CHILD", mode, 32)) GTEST_SKIP() << "child mode only";
    wchar_t out[MAX_PATH] = {};
    GetEnvironmentVariableW(L"ORV_SVC_OUT", out, MAX_PATH);
    if (wcscmp(mode, L"cmdline") == 0) {
        // Takes the raw command line and not the parsed arguments, because the parent compares the
        // quoting character by character.
        std::string line = CString(GetCommandLineW()).ToUtf8();
        HANDLE f = CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD put = 0;
        WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
        CloseHandle(f);
    } else if (wcscmp(mode, L"wait") == 0) {
        // The parent creates this event before it starts the child, so opening it must succeed;
        // the child does not create one itself.
        HANDLE e = OpenEventW(SYNCHRONIZE, FALSE, L"OrvSvcTestPing");
        ASSERT_NE(e, nullptr);
        // Bounded, so that a parent that does not signal still gets its child back.
        WaitForSingleObject(e, 10000);
        CloseHandle(e);
    }
}

TEST_F(OrvSystemServicesTest, ExecuteMissingProgramFailsAndLogs) {
    OrvSystem::Release();
    LogCapture log;
    // Built under the capture and released again before the text is read; the other tests that
    // read the log keep the same order.
    sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    EXPECT_FALSE(OrvSystem::ExecuteProcess(L"C:\\no\\such\\program.exe", L"-x", FALSE, TRUE));
    // An empty program name fails like a missing one, here with the waiting turned off.
    EXPECT_FALSE(OrvSystem::ExecuteProcess(CString(), CString(), FALSE, FALSE));
    OrvSystem::Release();
    CString text = log.Text();
    EXPECT_GE(text.Find(L"ExecuteProcess C:\\no\\such\\program.exe failed"), 0) << text.ToUtf8();
}

TEST_F(OrvSystemServicesTest, ExecutedProgramGetsQuotedPathAndParameters) {
    CString out = TempFolder(L"exec") + L"cmdline.txt";
    // Output left over from an earlier run would otherwise pass for that of this child.
    DeleteFileW(out);
    SetEnvironmentVariableW(L"ORV_SVC_CHILD", L"cmdline");
    SetEnvironmentVariableW(L"ORV_SVC_OUT", out);
    // Limits the child to the one test that acts in child mode; the environment variable then
    // selects what it does.
    CString params = L"--gtest_filter=OrvSystemServicesChild.Run";
    // The last argument makes the call wait for the child to end, so the output file is complete
    // when it is read.
    BOOL ok = OrvSystem::ExecuteProcess(ModulePath(), params, FALSE, TRUE);
    // Cleared before an assertion can leave the test; otherwise the child test of this process and
    // later children would act in child mode.
    SetEnvironmentVariableW(L"ORV_SVC_CHILD", nullptr);
    SetEnvironmentVariableW(L"ORV_SVC_OUT", nullptr);
    ASSERT_TRUE(ok);
    std::string line = ReadBytes(out);
    // The program path stands in quotes, followed by one space and the parameters exactly as
    // passed.
    EXPECT_EQ(line, (L"\"" + ModulePath() + L"\" " + params).ToUtf8());
    DeleteFileW(out);
}

// Restores the current folder however a test ends.
class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const CString& folder) {
        // The old folder has to be read before the change, as the destructor has nothing else to
        // go back to.
        GetCurrentDirectoryW(MAX_PATH, saved);
        SetCurrentDirectoryW(folder);
    }
    ~CurrentFolderGuard() { SetCurrentDirectoryW(saved); }

private:
    wchar_t saved[MAX_PATH] = {};
};

// The system call returns the folder without a closing backslash; one is added so that a file name
// can be appended directly.
CString SystemFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetSystemDirectoryW(buffer, MAX_PATH);
    return CString(buffer) + L"\\";
}

// Filled by RecordLaunch. The count tells a single call from none or several, which the last
// program name alone would not show.
struct SeenLaunch {
    CString program;
    BOOL elevated = FALSE;
    int count = 0;
};
SeenLaunch g_seenLaunch;

// Takes the place of the real start. Its TRUE makes the run action report success although no
// process was created, so an elevated start can be checked without a prompt.
BOOL RecordLaunch(const CString& program, const CString&, BOOL elevated, BOOL) {
    g_seenLaunch.program = program;
    g_seenLaunch.elevated = elevated;
    g_seenLaunch.count++;
    return TRUE;
}

// Each child writes its own command line to a file, so a case shows not just whether something
// started but which of the two copies did.
TEST_F(OrvSystemServicesTest, RelativeProgramIsSearchedBesideTheExecutableAndOnThePathNeverInTheCurrentFolder) {
    const CString exeFolder = TempFolder(L"runbeside");
    const CString currentFolder = TempFolder(L"runcurrent");
    const CString out = TempFolder(L"runout") + L"cmdline.txt";
    // The same child program lies in the current folder only, and beside the executable too.
    ASSERT_TRUE(CopyFileW(ModulePath(), currentFolder + L"orv_current_only.exe", FALSE));
    ASSERT_TRUE(CopyFileW(ModulePath(), currentFolder + L"orv_both.exe", FALSE));
    ASSERT_TRUE(CopyFileW(ModulePath(), exeFolder + L"orv_both.exe", FALSE));
    // Changed after the fixture has built the service object; the search goes by the folder that
    // is set when a program is started.
    OrvSystem::SetExePath(exeFolder);
    SetEnvironmentVariableW(L"ORV_SVC_CHILD", L"cmdline");
    SetEnvironmentVariableW(L"ORV_SVC_OUT", out);
    const CString child = L"--gtest_filter=OrvSystemServicesChild.Run";
    struct Case {
        const char* what;
        CString argument;  // "run:" argument, or a program for ExecuteProcess when direct
        bool direct;
        BOOL started;
        CString ran;  // the program whose command line the child wrote; empty: none ran
    } cases[] = {
        {"only in the current folder, through run:", L"orv_current_only.exe|" + child + L"&", false, FALSE, L""},
        {"only in the current folder, started directly", L"orv_current_only.exe", true, FALSE, L""},
        {"beside the executable and in the current folder", L"orv_both.exe|" + child + L"&", false, TRUE,
         exeFolder + L"orv_both.exe"},
        {"beside the executable, started directly", L"orv_both.exe", true, TRUE, exeFolder + L"orv_both.exe"},
    };
    {
        // Scoped so that the previous folder is current again before the copied programs are
        // deleted.
        CurrentFolderGuard inCurrent(currentFolder);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // In a case where nothing starts, the line of the child before it would otherwise be
            // read.
            DeleteFileW(out);
            // The run action takes program and parameters as one string, split at the bar and
            // ended by an ampersand, while ExecuteProcess takes them as separate arguments.
            BOOL started = c.direct ? OrvSystem::ExecuteProcess(c.argument, child, FALSE, TRUE)
                                    : OrvSystem::RunProgramAction(c.argument);
            EXPECT_EQ(started, c.started);
            std::string line = ReadBytes(out);
            if (c.ran.IsEmpty())
                EXPECT_TRUE(line.empty()) << line;
            else
                EXPECT_EQ(line, (L"\"" + c.ran + L"\" " + child).ToUtf8());
        }
        // A program on the system path is found there, elevated or not.
        EXPECT_TRUE(OrvSystem::RunProgramAction(L"cmd.exe|/c exit 0&"));
        // From here on starts are recorded instead of carried out; what counts is the full path
        // that a bare name resolves to.
        OrvSystem::runProgramHook = &RecordLaunch;
        for (LPCWSTR argument : {L"cmd.exe|/c exit 0", L"admin@cmd.exe"}) {
            // Reset for each argument, so that a count of 1 belongs to this call alone.
            g_seenLaunch = SeenLaunch();
            EXPECT_TRUE(OrvSystem::RunProgramAction(argument));
            EXPECT_EQ(g_seenLaunch.count, 1);
            // Compared without regard to case, because the two sources may spell the system folder
            // differently.
            EXPECT_EQ(g_seenLaunch.program.CompareNoCase(SystemFolder() + L"cmd.exe"), 0)
                << g_seenLaunch.program.ToUtf8();
        }
        // The hook is static and would otherwise keep swallowing the program starts of later
        // tests.
        OrvSystem::runProgramHook = nullptr;
        EXPECT_TRUE(g_seenLaunch.elevated);  // the last one
    }
    SetEnvironmentVariableW(L"ORV_SVC_CHILD", nullptr);
    SetEnvironmentVariableW(L"ORV_SVC_OUT", nullptr);
    for (LPCWSTR f : {L"orv_current_only.exe", L"orv_both.exe"}) DeleteFileW(currentFolder + f);
    DeleteFileW(exeFolder + L"orv_both.exe");
    DeleteFileW(out);
}

TEST_F(OrvSystemServicesTest, WaitForProgramKeepsServingSentMessages) {
    AddMainDialog();
    // Named so that the child can open it, and manual-reset so that it stays set if the ping comes
    // before the child starts to wait.
    g_pingEvent = CreateEventW(nullptr, TRUE, FALSE, L"OrvSvcTestPing");
    ASSERT_NE(g_pingEvent, nullptr);
    // The child waits for the event, which only this thread's window sets, on a message sent
    // from another thread while this thread waits for the child.
    std::atomic<bool> served{false};
    HWND wnd = mainWnd;
    std::thread sender([&] {
        // Gives the test time to get into ExecuteProcess. A message sent to another thread's
        // window then blocks the sender until that thread serves it.
        Sleep(50);
        DWORD_PTR r = 0;
        // Checks the answer as well as the delivery: the window procedure returns 1 for a ping it
        // has handled.
        served = SendMessageTimeoutW(wnd, WM_TEST_PING, 0, 0, SMTO_NORMAL, 20000, &r) && r == 1;
    });
    SetEnvironmentVariableW(L"ORV_SVC_CHILD", L"wait");
    DWORD start = GetTickCount();
    // Parent and child depend on each other here. The wait for the child has to let the sent
    // message in, the window procedure then sets the event, and that lets the child end.
    BOOL ok = OrvSystem::ExecuteProcess(ModulePath(), L"--gtest_filter=OrvSystemServicesChild.Run", FALSE, TRUE);
    DWORD elapsed = GetTickCount() - start;
    SetEnvironmentVariableW(L"ORV_SVC_CHILD", nullptr);
    // The thread writes to a local of this test, so it has to be finished before the result is
    // read and the event is closed.
    sender.join();
    CloseHandle(g_pingEvent);
    g_pingEvent = nullptr;
    EXPECT_TRUE(ok);
    EXPECT_TRUE(served.load());
    // Below the 10 seconds after which the child gives up by itself, so a longer run would mean
    // that the ping was not served during the wait.
    EXPECT_LT(elapsed, 9000u);
}

// The path is changed in place: a single dot is dropped and a double dot takes the folder before
// it away, so C:\a\.\b\..\c loses b and becomes C:\a\c.
TEST_F(OrvSystemServicesTest, CanonicalizePath) {
    struct Case {
        LPCWSTR in;
        BOOL ok;
        LPCWSTR out;
    } table[] = {
        {L"C:\\a\\.\\b\\..\\c", TRUE, L"C:\\a\\c"},
        {L"C:\\a\\b\\..\\..\\d.txt", TRUE, L"C:\\d.txt"},
        {L"C:\\plain", TRUE, L"C:\\plain"},
    };
    for (const Case& c : table) {
        CString path = c.in;
        EXPECT_EQ(OrvSystem::CanonicalizePath(path), c.ok) << CString(c.in).ToUtf8();
        EXPECT_EQ(path, c.out) << CString(c.in).ToUtf8();
    }
    // With 403 characters this exceeds MAX_PATH, which is 260. A failed call has to leave the
    // caller's string as it was.
    CString tooLong = L"C:\\" + CString(L'x', 400);
    CString before = tooLong;
    EXPECT_FALSE(OrvSystem::CanonicalizePath(tooLong));
    EXPECT_EQ(tooLong, before);
}

// ---------------------------------------------------------------- UI plug-ins

TEST_F(OrvSystemServicesTest, PluginOutsideTheProgramFolderIsRefused) {
    OrvSystem::Release();
    LogCapture log;
    sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    // The four names leave the program folder in different ways: directly, after first going down
    // into xml, into a sibling folder, and with a leading backslash. The sibling sysskin_twin
    // begins with the name of the program folder, so a plain comparison of prefixes would let it
    // through.
    const CString cases[] = {L"..\\evil.dll", L"xml\\..\\..\\evil.dll", L"..\\sysskin_twin\\x.dll", L"\\..\\evil.dll"};
    for (const CString& file : cases) {
        // Both outputs start out non-null, so that the null checks below prove that the call
        // cleared them.
        HMODULE module = reinterpret_cast<HMODULE>(1);
        void* object = &module;
        EXPECT_FALSE(sys->LoadPluginFile(file, L"IOrvPluginPanel", module, object)) << file.ToUtf8();
        EXPECT_EQ(module, nullptr);
        EXPECT_EQ(object, nullptr);
    }
    OrvSystem::Release();
    CString text = log.Text();
    // The refusal is logged under the name as it was passed in, leading backslash included.
    EXPECT_GE(text.Find(L"Load UI plugin ..\\evil.dll refused"), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"Load UI plugin \\..\\evil.dll refused"), 0) << text.ToUtf8();
}

// A path with a drive or a UNC prefix is the skin's own choice and is loaded as written, also
// outside the program folder; a relative one stays below the program folder.
TEST_F(OrvSystemServicesTest, PluginWithAnAbsolutePathIsLoadedAsWritten) {
    OrvSystem::Release();
    LogCapture log;
    const CString programFolder = TempFolder(L"plugprog");
    const CString outside = TempFolder(L"plugelsewhere");
    // Changed between release and rebuild, so that the new object works with this folder as the
    // program folder.
    OrvSystem::SetExePath(programFolder);
    sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    // A DLL without the export: reaching "not found CreateObject" proves that it was loaded.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // An ordinary system DLL serves as the file to load, since it can be loaded but lacks the
    // function a plug-in has to export.
    ASSERT_TRUE(CopyFileW(CString(system) + L"\\msimg32.dll", outside + L"elsewhere.dll", FALSE));
    // The log texts separate two outcomes: a missing export means that the DLL was loaded, while
    // error code 2, file not found, means that the load itself failed.
    struct Case {
        CString file;
        LPCWSTR logged;  // what the log says of it
    } cases[] = {
        {outside + L"elsewhere.dll", L"failed, not found CreateObject function"},
        {outside + L"sub\\..\\elsewhere.dll", L"failed, not found CreateObject function"},
        {CString(system) + L"\\version.dll", L"failed, not found CreateObject function"},
        {outside + L"missing.dll", L"failed, errorcode is 2"},
        // Not absolute: below the program folder, where it is not.
        {L"elsewhere.dll", L"failed, errorcode is 2"},
        {L"\\elsewhere.dll", L"failed, errorcode is 2"},
    };
    for (const Case& c : cases) {
        HMODULE module = reinterpret_cast<HMODULE>(1);
        void* object = &module;
        // FALSE in each case, so the result does not tell a loaded DLL from a missing file; the
        // comparison with the log below does.
        EXPECT_FALSE(sys->LoadPluginFile(c.file, L"IOrvPluginPanel", module, object)) << c.file.ToUtf8();
        EXPECT_EQ(module, nullptr);
        EXPECT_EQ(object, nullptr);
    }
    OrvSystem::Release();
    OrvSystem::SetExePath(SkinFolder());
    DeleteFileW(outside + L"elsewhere.dll");
    CString text = log.Text();
    for (const Case& c : cases) {
        // Built from the argument, so the log has to show the caller's spelling, including the
        // double dot of the second case.
        CString line = L"Load UI plugin " + c.file + L" " + c.logged;
        EXPECT_GE(text.Find(line), 0) << line.ToUtf8() << "\n" << text.ToUtf8();
    }
}

TEST_F(OrvSystemServicesTest, PluginMissingOrWithoutCreateObjectFails) {
    OrvSystem::Release();
    LogCapture log;
    CString folder = TempFolder(L"plugin");
    OrvSystem::SetExePath(folder);
    sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    // Any DLL without the export will do; the index may list it under a name.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_TRUE(CopyFileW(CString(system) + L"\\msimg32.dll", folder + L"plain.dll", FALSE));
    // Needs the instance built above. The log is later searched for plain.dll, which shows that
    // the listed name was translated into its file before loading.
    OrvSystemServicesTestAccess::ListXmlFile(L"listedPlugin", L"plain.dll");
    HMODULE module = nullptr;
    void* object = nullptr;
    EXPECT_FALSE(sys->LoadPluginFile(L"absent.dll", L"IOrvPluginPanel", module, object));
    EXPECT_FALSE(sys->LoadPluginFile(L"listedPlugin", L"IOrvPluginPanel", module, object));
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(object, nullptr);
    OrvSystem::Release();
    OrvSystem::SetExePath(SkinFolder());
    DeleteFileW(folder + L"plain.dll");
    CString text = log.Text();
    EXPECT_GE(text.Find(L"Load UI plugin absent.dll failed, errorcode is 2"), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"Load UI plugin plain.dll failed, not found CreateObject function"), 0) << text.ToUtf8();
}

// ---------------------------------------------------------------- application timers

TEST_F(OrvSystemServicesTest, TimersNeedTheMainDialog) {
    // An id of 0 means that no timer was made: there is no dialog 0 whose window could take the
    // ticks.
    EXPECT_EQ(OrvSystem::AddOrvTimer(10, L"none", TRUE), 0u);
    EXPECT_EQ(OrvSystem::RemoveOrvTimerById(1), 0);
    OrvSystem::RemoveOrvTimer(L"none");
}

// Runs two timers side by side of which beat alone was added with the last argument TRUE. Each
// recorded tick carries beat's id, so quiet does not reach the handlers.
TEST_F(OrvSystemServicesTest, NamedTimerTicksReachHandlersOnTheUiThread) {
    AddMainDialog();
    RecordingHandler* a = AddHandler();
    RecordingHandler* b = AddHandler();
    UINT id = OrvSystem::AddOrvTimer(15, L"beat", TRUE);
    ASSERT_NE(id, 0u);
    UINT quiet = OrvSystem::AddOrvTimer(15, L"quiet", FALSE);
    ASSERT_NE(quiet, 0u);
    // Waits for a number of ticks with a generous limit and not for a fixed time, so a loaded
    // machine just takes longer.
    EXPECT_TRUE(testpump::PumpUntil([&] { return a->ticks.size() >= 3 && b->ticks.size() >= 3; }, 5000, kRoute));
    for (RecordingHandler* h : {a, b}) {
        for (size_t i = 0; i < h->ticks.size(); ++i) {
            EXPECT_EQ(h->ticks[i].id, id);
            EXPECT_EQ(h->ticks[i].name, L"beat");
            EXPECT_EQ(h->tickThreads[i], GetCurrentThreadId());
        }
    }
    // Removal by id reports 1 for a timer that existed. The timer quiet is removed by name first,
    // so its id is unknown afterwards and gives 0.
    EXPECT_EQ(OrvSystem::RemoveOrvTimerById(id), 1);
    OrvSystem::RemoveOrvTimer(L"quiet");
    EXPECT_EQ(OrvSystem::RemoveOrvTimerById(quiet), 0);
    // Ticks already posted may still arrive once; after that nothing more.
    testpump::Pump(60, kRoute);
    // Taken after 60 ms of pumping, four periods of 15 ms, so ticks already under way have
    // arrived; a further 120 ms without a new one then shows that the timer has stopped.
    size_t seen = a->ticks.size();
    testpump::Pump(120, kRoute);
    EXPECT_EQ(a->ticks.size(), seen);

    // The timers end with the main dialog.
    UINT again = OrvSystem::AddOrvTimer(15, L"again", TRUE);
    ASSERT_NE(again, 0u);
    // The timer itself is not removed here; taking away dialog 0 has to stop it, and a later
    // request gets 0 as it did before there was a main dialog.
    sys->RemoveOrvDialog(sys->GetOrvDialog(0));
    testpump::Pump(100, kRoute);
    seen = a->ticks.size();
    testpump::Pump(100, kRoute);
    EXPECT_EQ(a->ticks.size(), seen);
    EXPECT_EQ(OrvSystem::AddOrvTimer(15, L"late", TRUE), 0u);
}

// ---------------------------------------------------------------- tray icon

TEST_F(OrvSystemServicesTest, TrayNeedsTheMainDialogAndAnIcon) {
    // Without dialog 0 there is no window for the icon's callbacks. The data stays untouched,
    // which its size of 0 shows.
    EXPECT_FALSE(sys->InitTray(nullptr, L"5203", L"tip"));
    EXPECT_EQ(sys->GetTrayIconData().cbSize, 0u);
    EXPECT_FALSE(sys->SetTrayTip(L"x"));
    EXPECT_FALSE(sys->SetTrayIcon(L"5203"));
    sys->RemoveTray();  // nothing to remove
}

TEST_F(OrvSystemServicesTest, TrayAddModifyRemove) {
    AddMainDialog();
    // All defaults: "IDB_TRAY_ICON" names a missing file, so no icon, but the data and tip are set.
    BOOL added = sys->InitTray();
    // A reference to the live data, so the checks after each later call see its effect without
    // fetching it again.
    const NOTIFYICONDATAW& data = sys->GetTrayIconData();
    EXPECT_EQ(data.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(data.hIcon, nullptr);
    EXPECT_STREQ(data.szTip, L"Demo");

    RecordingHandler* h = AddHandler();
    sys->InitTray(h, L"5203", CString(L'z', 200), L"menu_x");
    EXPECT_EQ(data.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(data.hWnd, mainWnd);
    EXPECT_EQ(data.uID, 1u);
    // The flags say which fields the shell is to take: message 1, icon 2 and tip 4 make 7. A new
    // tip later sends 5, message and tip, and a new icon sends 2 alone.
    EXPECT_EQ(data.uFlags, 7u);
    EXPECT_EQ(data.uCallbackMessage, 1028u);
    EXPECT_NE(data.hIcon, nullptr);
    // The field holds 128 characters with its terminator, so 127 of the 200 remain.
    EXPECT_EQ(CString(data.szTip), CString(L'z', 127));

    BOOL tipped = sys->SetTrayTip(L"more");
    EXPECT_EQ(data.uFlags, 5u);
    // The text is put on a second line below the base text, and an empty text brings the base text
    // back alone.
    EXPECT_STREQ(data.szTip, L"Demo\nmore");
    sys->SetTrayTip(CString());
    EXPECT_STREQ(data.szTip, L"Demo");
    sys->SetTrayTip(CString(L'y', 300));
    // The base text and the line break take 5 characters, which leaves 122 of the 127 for the
    // text.
    EXPECT_EQ(CString(data.szTip), L"Demo\n" + CString(L'y', 122));

    BOOL iconed = sys->SetTrayIcon(L"5203");
    EXPECT_EQ(data.uFlags, 2u);
    EXPECT_NE(data.hIcon, nullptr);
    // The shell's answers depend on whether a notification area runs; each call returns.
    std::printf("tray: add %d tip %d icon %d\n", added, tipped, iconed);

    sys->RemoveTray();
    NOTIFYICONDATAW zero;
    // Cleared as raw memory because memcmp compares padding too, which has to be zero on both
    // sides.
    ZeroMemory(&zero, sizeof(zero));
    EXPECT_EQ(memcmp(&data, &zero, sizeof(zero)), 0);
    EXPECT_FALSE(sys->SetTrayTip(L"gone"));
}

// ---------------------------------------------------------------- single-instance hand-over

TEST_F(OrvSystemServicesTest, HandOverRecordLayout) {
    AddMainDialog();
    // Emptied so that the bytes checked below can come from this hand-over alone.
    g_rawRecord.clear();
    CString key = OrvSystem::GetConfig(L"appMutex");
    ASSERT_FALSE(key.IsEmpty());
    // The broadcast reaches the fixture's own window, whose procedure copies the mapping into
    // g_rawRecord on the way.
    EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, 7, 1, key, L"C:\\prog\\demo.exe"));
    // The record is exchanged between separate processes, so its layout is checked by byte offset;
    // moving or resizing a field makes this test fail.
    ASSERT_EQ(g_rawRecord.size(), sizeof(InterprocessMsg));
    const BYTE* raw = g_rawRecord.data();
    auto i32 = [&](size_t at) { return *reinterpret_cast<const int32_t*>(raw + at); };
    EXPECT_EQ(CString(reinterpret_cast<const wchar_t*>(raw)), key);
    // The key takes 128 characters of 2 bytes, which puts the control id at 256. The control name
    // follows at 260 with 64 characters and ends at 388, and here it is zero throughout.
    EXPECT_EQ(i32(256), 100);
    for (size_t at = 260; at < 388; ++at) EXPECT_EQ(raw[at], 0) << at;
    // The first three arguments of the call, 0, 7 and 1, stand here in order as 32-bit values.
    EXPECT_EQ(i32(388), 0);
    EXPECT_EQ(i32(392), 7);
    EXPECT_EQ(i32(396), 1);
    // The text starts at 400 and takes 10240 characters or 20480 bytes, so the next field begins
    // at 20880.
    EXPECT_EQ(CString(reinterpret_cast<const wchar_t*>(raw + 400)), L"C:\\prog\\demo.exe");
    EXPECT_EQ(i32(20880), 0);
}

TEST_F(OrvSystemServicesTest, HandOverReachesHandlersWhenIdAndKeyMatch) {
    AddMainDialog();
    RecordingHandler* h = AddHandler();
    CString key = OrvSystem::GetConfig(L"appMutex");
    // Long texts are cut to their fields.
    CString longText(L't', 20000);
    ASSERT_TRUE(OrvSystem::SendInterprocessMessage(0, 7, 1, key, longText));
    ASSERT_EQ(h->calls.size(), 1u);
    // The id is the control id stored in the record and the name is its control name, which the
    // sender leaves empty.
    EXPECT_EQ(h->calls[0].id, 100u);
    EXPECT_EQ(h->calls[0].name, L"");
    EXPECT_EQ(h->calls[0].msg, 0u);
    EXPECT_EQ(h->calls[0].wParam, 7u);
    EXPECT_NE(h->calls[0].lParam, 1);  // the record's address, not its lParam field
    // One of the 10240 characters is kept for the terminator, so 10239 of the 20000 arrive.
    EXPECT_EQ(h->lastText, CString(L't', 10239));

    // Each row has one mismatch: another application id, a key with one extra character, and a
    // different key. The sender still returns TRUE, since it does not report whether a receiver
    // accepted the record.
    struct Case {
        WPARAM appId;
        CString key;
    } ignored[] = {{8, key}, {7, key + L"x"}, {7, L"other"}};
    for (const Case& c : ignored) {
        h->calls.clear();
        EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, c.appId, 1, c.key, L"path"));
        EXPECT_TRUE(h->calls.empty()) << c.key.ToUtf8();
    }
    // An over-long key is cut to 127 characters and so no longer matches.
    h->calls.clear();
    EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, 7, 1, key + CString(L'k', 200), L"path"));
    EXPECT_TRUE(h->calls.empty());
}

TEST_F(OrvSystemServicesTest, ReaderNeverCreatesTheMapping) {
    InterprocessMsg record;
    // No sender is active, so there is no mapping to open; the check that follows shows that the
    // read did not make one either.
    EXPECT_FALSE(OrvSystem::ReadInterprocessMessage(record));
    HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, INTERPROCESS_MAPPING_NAME);
    EXPECT_EQ(m, nullptr);
    if (m) CloseHandle(m);
    // The id matches, but without a mapping there is no record to deliver.
    EXPECT_EQ(sys->ReceiveInterprocessMessage(7), 0);
}

// Mappings written by a hostile local process: wrong sizes, no terminators, no key.
TEST_F(OrvSystemServicesTest, HostileMappingsAreRefusedOrTamed) {
    // Each row describes a mapping as another process could have made it, and whether the reader
    // takes a record from it.
    struct Case {
        const char* what;
        DWORD size;
        DWORD protect;
        WCHAR fill;  // every character of the mapping
        bool emptyKey;
        bool accepted;
    } table[] = {
        {"tiny", 64, PAGE_READWRITE, L'A', false, false},
        {"one page short of the record", 20480, PAGE_READWRITE, L'A', false, false},
        {"reserved only", INTERPROCESS_MAPPING_SIZE, PAGE_READWRITE | SEC_RESERVE, 0, false, false},
        {"no terminators", INTERPROCESS_MAPPING_SIZE, PAGE_READWRITE, 0xFFFF, false, true},
        {"empty key", INTERPROCESS_MAPPING_SIZE, PAGE_READWRITE, L'B', true, false},
        {"just the record", sizeof(InterprocessMsg), PAGE_READWRITE, L'C', false, true},
    };
    for (const Case& c : table) {
        // Backed by the paging file and made under the name the reader opens, so the reader finds
        // this mapping.
        HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, c.protect, 0, c.size, INTERPROCESS_MAPPING_NAME);
        ASSERT_NE(m, nullptr) << c.what;
        // A fill of 0 marks the reserved mapping, whose pages are not committed and must not be
        // written to.
        if (c.fill) {
            WCHAR* view = static_cast<WCHAR*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
            ASSERT_NE(view, nullptr) << c.what;
            for (DWORD i = 0; i < c.size / sizeof(WCHAR); ++i) view[i] = c.fill;
            // Clearing the first character is enough to make the key an empty string; the rest of
            // the field stays filled.
            if (c.emptyKey) view[0] = 0;
            UnmapViewOfFile(view);
        }
        InterprocessMsg record;
        EXPECT_EQ(OrvSystem::ReadInterprocessMessage(record) != FALSE, c.accepted) << c.what;
        if (c.accepted) {
            // The accepted mappings hold no zero at all, so the terminators are put in by the
            // reader: fields of 128, 64 and 10240 characters give lengths of 127, 63 and 10239.
            EXPECT_EQ(wcslen(record.key), 127u) << c.what;
            EXPECT_EQ(wcslen(record.controlName), 63u) << c.what;
            EXPECT_EQ(wcslen(record.text), 10239u) << c.what;
        } else {
            // The record was declared without values, so the refused read itself has to leave the
            // key empty.
            EXPECT_EQ(record.key[0], 0) << c.what;
        }
        // Whatever the mapping holds, a key that is not ours delivers nothing.
        EXPECT_EQ(sys->ReceiveInterprocessMessage(7), 0) << c.what;
        // The sender refuses to write into a mapping too small for the record.
        if (c.size < sizeof(InterprocessMsg) && !(c.protect & SEC_RESERVE)) {
            // The small mapping still exists under the shared name while m is open, so the sender
            // meets this one and does not get a new one of full size.
            EXPECT_FALSE(OrvSystem::SendInterprocessMessage(0, 7, 1, L"k", L"t")) << c.what;
        }
        // Closed in each round, because creating a mapping under a name still in use would open
        // the old one with its old size.
        CloseHandle(m);
    }
}

TEST_F(OrvSystemServicesTest, HostileRecordWithOurKeyIsDeliveredTerminated) {
    RecordingHandler* h = AddHandler();
    CString key = OrvSystem::GetConfig(L"appMutex");
    HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, INTERPROCESS_MAPPING_SIZE,
                                  INTERPROCESS_MAPPING_NAME);
    ASSERT_NE(m, nullptr);
    BYTE* view = static_cast<BYTE*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // Equal bytes in both halves make each character non-zero, so no field has a terminator. The
    // 256 bytes of the key field are then cleared and filled with the matching key.
    memset(view, 0x41, INTERPROCESS_MAPPING_SIZE);
    memset(view, 0, 256);
    // Copied without its terminator, which the cleared field supplies as long as the key is
    // shorter than 128 characters.
    memcpy(view, key.GetString(), key.GetLength() * sizeof(WCHAR));
    UnmapViewOfFile(view);
    // The receiver is called directly, so neither a broadcast nor a main window is needed; 1 means
    // that the record was delivered.
    EXPECT_EQ(sys->ReceiveInterprocessMessage(7), 1);
    ASSERT_EQ(h->calls.size(), 1u);
    // The control name of the record arrives as the name of the call, cut to its field of 64
    // characters less the terminator.
    EXPECT_EQ(h->calls[0].name.GetLength(), 63);
    EXPECT_EQ(h->lastText.GetLength(), 10239);
    CloseHandle(m);
}

// A top-level window on a thread of its own standing for a running copy that is busy when the
// broadcast comes: it reads the record only after the sender's 200 ms have passed (a copy that is
// scheduled out under load after taking the message, or one whose queue held it that long).
class BusyReceiver {
public:
    // Returns once the thread has signalled that its window, message queue and id exist, so a
    // broadcast can follow at once.
    explicit BusyReceiver(DWORD busyMs) : ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        // Stored before the thread starts, because the window procedure reads it from there.
        busy = busyMs;
        worker = std::thread([this] { Run(); });
        WaitForSingleObject(ready, 10000);
    }
    ~BusyReceiver() {
        // Ends the loop through the thread's queue. A window procedure that is still sleeping
        // finishes first, so the join also waits for a late read of the record.
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        worker.join();
        CloseHandle(ready);
    }
    BusyReceiver(const BusyReceiver&) = delete;
    BusyReceiver& operator=(const BusyReceiver&) = delete;

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_ORVANE_APPLICATION) {
            // Sleeping inside the window procedure keeps the broadcast unanswered, so its timeout
            // runs out while the record is still unread.
            Sleep(busy);
            // Delivers on this worker thread, though to the service object shared by the whole
            // process, so the test's handler receives the call.
            return OrvSystem::HasInstance() ? OrvSystem::Instance()->ReceiveInterprocessMessage(wParam) : 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    void Run() {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvSvcTestBusy";
        RegisterClassExW(&wc);
        HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"busy", WS_POPUP, 0, 0, 10, 10, nullptr,
                                    nullptr, wc.hInstance, nullptr);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for WM_QUIT
        threadId = GetCurrentThreadId();
        SetEvent(ready);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        if (hwnd) DestroyWindow(hwnd);
    }
    // The window procedure is static and has no object to ask, so the delay is shared by all
    // receivers.
    static inline DWORD busy = 0;
    HANDLE ready;
    // Written by the worker and read by the destructor on another thread.
    std::atomic<DWORD> threadId{0};
    std::thread worker;
};

TEST_F(OrvSystemServicesTest, HandOverToABusyCopyIsNotLostWhenTheBroadcastTimesOut) {
    RecordingHandler* h = AddHandler();
    CString key = OrvSystem::GetConfig(L"appMutex");
    {
        // The inner scope ends before the checks below: the destructor joins the worker, after
        // which the handler's lists can be read without a race.
        BusyReceiver receiver(1000);
        // Succeeds although the broadcast times out, because the sender holds its mapping open
        // while it waits for the record to be read.
        EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, 7, 1, key, L"C:\\late\\file.txt"));
    }
    ASSERT_EQ(h->calls.size(), 1u) << "the record was gone when the busy copy read it";
    EXPECT_EQ(h->calls[0].id, 100u);
    EXPECT_EQ(h->calls[0].wParam, 7u);
    EXPECT_EQ(h->lastText, L"C:\\late\\file.txt");
    // The sender closed its mapping once the record was read.
    HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, INTERPROCESS_MAPPING_NAME);
    EXPECT_EQ(m, nullptr);
    if (m) CloseHandle(m);
}

TEST_F(OrvSystemServicesTest, HandOverNobodyReadsEndsWithinTheSendersBound) {
    RecordingHandler* h = AddHandler();
    // No window of this application id answers: the sender gives up after its bound.
    ULONGLONG start = GetTickCount64();
    // Handing out a record that nobody takes counts as success too; what is measured is how long
    // the sender waits.
    EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, 7, 1, L"a key nobody runs under", L"path"));
    ULONGLONG spent = GetTickCount64() - start;
    // The wait for a reader plus 1.5 seconds for the broadcast and a loaded machine.
    EXPECT_LT(spent, INTERPROCESS_READ_WAIT_MS + 1500ull);
    EXPECT_TRUE(h->calls.empty());
    HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, INTERPROCESS_MAPPING_NAME);
    // The sender gives up its mapping even when the record was not read, so no later start finds
    // it.
    EXPECT_EQ(m, nullptr);
    if (m) CloseHandle(m);
}

TEST_F(OrvSystemServicesTest, HandedOverRecordIsDeliveredOnlyOnce) {
    AddMainDialog();
    RecordingHandler* h = AddHandler();
    CString key = OrvSystem::GetConfig(L"appMutex");
    // The test's own handle keeps the mapping, and the record in it, after the sender has gone.
    HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, INTERPROCESS_MAPPING_SIZE,
                                  INTERPROCESS_MAPPING_NAME);
    ASSERT_NE(m, nullptr);
    // The name is already in use, so the sender writes into the mapping held by m. The bytes stay
    // there afterwards, and the second read has to recognise a record that was already taken.
    EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, 7, 1, key, L"first"));
    ASSERT_EQ(h->calls.size(), 1u);
    EXPECT_EQ(sys->ReceiveInterprocessMessage(7), 0);
    EXPECT_EQ(h->calls.size(), 1u) << "a stale record was read again";
    // The next hand-over is delivered, once.
    EXPECT_TRUE(OrvSystem::SendInterprocessMessage(0, 7, 1, key, L"second"));
    // The same mapping was used again, so writing a new record has to make it readable once more.
    ASSERT_EQ(h->calls.size(), 2u);
    EXPECT_EQ(h->lastText, L"second");
    EXPECT_EQ(sys->ReceiveInterprocessMessage(7), 0);

    // A sender that only writes the record, into a fresh mapping, is read once too.
    CloseHandle(m);
    // The old handle is closed first, so this is a new mapping that starts out zeroed and carries
    // no trace of the earlier reads.
    m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, INTERPROCESS_MAPPING_SIZE,
                           INTERPROCESS_MAPPING_NAME);
    ASSERT_NE(m, nullptr);
    InterprocessMsg* view = static_cast<InterprocessMsg*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    wcsncpy_s(view->key, _countof(view->key), key.GetString(), _TRUNCATE);
    // Key, control id and text are all that is written. The other fields keep the zeros of the
    // fresh mapping, and the receiver has to accept that as an unread record.
    view->controlId = INTERPROCESS_CONTROL_ID;
    wcsncpy_s(view->text, _countof(view->text), L"third", _TRUNCATE);
    UnmapViewOfFile(view);
    EXPECT_EQ(sys->ReceiveInterprocessMessage(7), 1);
    EXPECT_EQ(sys->ReceiveInterprocessMessage(7), 0);
    ASSERT_EQ(h->calls.size(), 3u);
    EXPECT_EQ(h->lastText, L"third");
    CloseHandle(m);
}

// ---------------------------------------------------------------- tasks

struct NotifySeen {
    // Raised after the other fields have been written, so a test that sees the expected count
    // finds them complete.
    std::atomic<int> count{0};
    CString text, title;
    UINT flags = 0;
    int width = 0, height = 0, delay = 0;
    DWORD thread = 0;
};
// The hook is a plain function without a context argument and finds its results through this
// pointer. It points to a local of the test and is cleared before that goes away.
NotifySeen* g_notifySeen = nullptr;

// Installed as the show hook of the notify task. It copies the values out, because the task need
// not exist any longer when the test looks at them.
void RecordNotify(COrvNotifyMsgTask& task) {
    if (!g_notifySeen) return;
    g_notifySeen->text = task.GetText();
    g_notifySeen->title = task.GetTitle();
    g_notifySeen->flags = task.GetFlags();
    g_notifySeen->width = task.GetWidth();
    g_notifySeen->height = task.GetHeight();
    g_notifySeen->delay = task.GetDelay();
    g_notifySeen->thread = GetCurrentThreadId();
    ++g_notifySeen->count;
}

TEST_F(OrvSystemServicesTest, NotifyTaskQueuedFromAnyThreadRunsOnTheUiThread) {
    EXPECT_TRUE(sys->GetTaskQueue()->IsRunning());
    AddMainDialog();
    NotifySeen seen;
    g_notifySeen = &seen;
    // The hook is static and outlives the service object, so the earlier value is put back at the
    // end.
    auto oldHook = COrvNotifyMsgTask::showNotifyMessageHook;
    COrvNotifyMsgTask::showNotifyMessageHook = &RecordNotify;
    // A positive result means queued, not shown: the worker takes the task and hands it to the
    // main window, which this thread serves in the pump below.
    EXPECT_GT(OrvSystem::QueueNotifyMsgTask(L"hello", 0x21, L"title", 3000, 300, 200), 0);
    EXPECT_TRUE(testpump::PumpUntil([&] { return seen.count.load() == 1; }, 5000, kRoute));
    EXPECT_EQ(seen.text, L"hello");
    EXPECT_EQ(seen.title, L"title");
    EXPECT_EQ(seen.flags, 0x21u);
    EXPECT_EQ(seen.width, 300);
    EXPECT_EQ(seen.height, 200);
    EXPECT_EQ(seen.delay, 3000);
    // This thread created the window of dialog 0, which makes it the UI thread for the queue.
    EXPECT_EQ(seen.thread, GetCurrentThreadId());

    std::thread other([] { OrvSystem::QueueNotifyMsgTask(L"from elsewhere", 1, L"t", 0, 0, 0); });
    // The thread can be joined before any message is pumped, because queueing does not wait for
    // the task to run.
    other.join();
    EXPECT_TRUE(testpump::PumpUntil([&] { return seen.count.load() == 2; }, 5000, kRoute));
    EXPECT_EQ(seen.text, L"from elsewhere");
    EXPECT_EQ(seen.thread, GetCurrentThreadId());
    COrvNotifyMsgTask::showNotifyMessageHook = oldHook;
    g_notifySeen = nullptr;
}

TEST_F(OrvSystemServicesTest, RunTaskOnUiThreadWithoutQueueRunsNothing) {
    // Neither call has a task. The second does pass a queue, but there is no main dialog either,
    // so both give 0.
    EXPECT_EQ(OrvSystem::RunTaskOnUiThread(nullptr, nullptr), 0);
    EXPECT_EQ(OrvSystem::RunTaskOnUiThread(nullptr, sys->GetTaskQueue()), 0);
}

// What one task did; kept outside the task, which the queue may delete.
struct TaskSeen {
    // Atomic, like the fields below, because the thread that runs or deletes the task may not be
    // the one that reads the result.
    std::atomic<int> runs{0};
    std::atomic<DWORD> thread{0};
    std::atomic<UINT> lastResult{0};
    // Set by the task's destructor, so a test can learn of the deletion without touching the task.
    std::atomic<bool> deleted{false};
};

// A task marked for the UI thread that reports its run, thread, result and deletion to a TaskSeen.
// It holds that by reference, so the TaskSeen has to outlive the task.
class CountingTask : public Orvane::IBaseTask {
public:
    CountingTask(TaskSeen& seen, BOOL answer = TRUE) : IBaseTask(TASK_TYPE_ACTION), seen(seen), answer(answer) {
        SetRunOnUiThread(TRUE);
    }
    ~CountingTask() override { seen.deleted = true; }
    BOOL Execute(CTaskQueue*) override {
        seen.runs++;
        seen.thread = GetCurrentThreadId();
        return answer;
    }
    // Gets the result made from Execute's answer: succeeded for TRUE and failed for FALSE.
    void OnComplete(CTaskQueue*, UINT result) override { seen.lastResult = result; }

private:
    TaskSeen& seen;
    BOOL answer;
};

TEST_F(OrvSystemServicesTest, RunTaskOnUiThreadRunsTheGivenTaskNotTheWorkers) {
    AddMainDialog();
    // From a thread that is not the worker, while the worker holds nothing.
    for (BOOL answer : {TRUE, FALSE}) {
        SCOPED_TRACE(answer ? "succeeding task" : "failing task");
        TaskSeen seen;
        // Lives on the stack, so the call must run it without deleting it. It is declared after
        // seen and therefore destroyed before it, as its destructor still writes there.
        CountingTask given(seen, answer);
        std::atomic<LRESULT> result{-1};
        std::atomic<bool> returned{false};
        // The call blocks until the main window has run the task, so it is made on another thread
        // while this one pumps.
        std::thread caller([&] {
            result = OrvSystem::RunTaskOnUiThread(&given, sys->GetTaskQueue());
            returned = true;
        });
        EXPECT_TRUE(testpump::PumpUntil([&] { return returned.load(); }, 5000, kRoute));
        caller.join();
        EXPECT_EQ(seen.runs.load(), 1);
        EXPECT_EQ(seen.thread.load(), GetCurrentThreadId());
        EXPECT_EQ(seen.lastResult.load(), answer ? TASK_RESULT_SUCCEEDED : TASK_RESULT_FAILED);
        // Execute's own answer travels back to the caller, 1 for the succeeding task and 0 for the
        // failing one.
        EXPECT_EQ(result.load(), static_cast<LRESULT>(answer));
        // The hand-over has to be closed when the call returns, for a failing task as well.
        EXPECT_FALSE(sys->GetTaskQueue()->IsHandingOver());
    }
}

TEST_F(OrvSystemServicesTest, RunTaskOnUiThreadWhileTheWorkerHandsOverItsOwnTask) {
    AddMainDialog();
    CTaskQueue* queue = sys->GetTaskQueue();
    TaskSeen queuedSeen, givenSeen;
    queue->AddTask(new CountingTask(queuedSeen));  // the queue owns it and deletes it once run
    queue->Signal();
    // This thread serves no message yet: the worker waits in its hand-over.
    DWORD start = GetTickCount();
    while (!queue->IsHandingOver() && GetTickCount() - start < 5000) Sleep(1);
    ASSERT_TRUE(queue->IsHandingOver());

    CountingTask given(givenSeen);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        OrvSystem::RunTaskOnUiThread(&given, queue);
        returned = true;
    });
    // Let the second hand-over be sent as well before either is served.
    Sleep(100);
    // Waits for the deletion as well, since the queue deletes its task after running it, which may
    // come later than the return of the other call.
    EXPECT_TRUE(testpump::PumpUntil([&] { return returned.load() && queuedSeen.deleted.load(); }, 5000, kRoute));
    caller.join();
    // One run each shows that both hand-overs kept to their own task; a mix-up would run one task
    // twice and the other not at all.
    EXPECT_EQ(givenSeen.runs.load(), 1);
    EXPECT_EQ(queuedSeen.runs.load(), 1);
    EXPECT_EQ(givenSeen.thread.load(), GetCurrentThreadId());
    EXPECT_EQ(queuedSeen.thread.load(), GetCurrentThreadId());
    EXPECT_EQ(queuedSeen.lastResult.load(), TASK_RESULT_SUCCEEDED);
}

TEST_F(OrvSystemServicesTest, DialogAndHandlerLists) {
    EXPECT_EQ(sys->GetOrvDialog(0), nullptr);
    EXPECT_EQ(sys->GetOrvHandler(-1), nullptr);
    AddMainDialog();
    EXPECT_EQ(sys->GetTaskQueue()->GetUiWindow(), mainWnd);
    CDlgBase* second = new CDlgBase;
    sys->AddOrvDialog(second);
    EXPECT_EQ(sys->GetOrvDialogCount(), 2);
    CDlgBase* first = sys->GetOrvDialog(0);
    sys->RemoveOrvDialog(first);  // the main dialog goes: the next one becomes dialog 0
    EXPECT_EQ(sys->GetOrvDialog(0), second);
    // The queue follows dialog 0. The dialog that moved up has no window, so the queue is left
    // without one.
    EXPECT_EQ(sys->GetTaskQueue()->GetUiWindow(), nullptr);
    sys->RemoveOrvDialog(new CDlgBase);  // not listed: deleted all the same
    EXPECT_EQ(sys->GetOrvDialogCount(), 1);

    RecordingHandler* h = AddHandler();
    sys->AddOrvHandler(h);  // listed once
    EXPECT_EQ(sys->GetOrvHandler(0), h);
    EXPECT_EQ(sys->GetOrvHandler(1), nullptr);
    // The handler's answer is 1, yet the call to all handlers returns 0. With an lParam of 0 the
    // recording handler writes nothing for message 2.
    EXPECT_EQ(sys->CallOrvHandler(3, L"c", 2, 0, 0), 0);
    EXPECT_EQ(h->calls.size(), 1u);
    EXPECT_TRUE(sys->RemoveOrvHandler(h));
    EXPECT_FALSE(sys->RemoveOrvHandler(h));
    EXPECT_EQ(sys->GetOrvHandler(0), nullptr);
}

}  // namespace
