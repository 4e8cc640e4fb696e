// Service object start-up and shutdown: the fixed step orders, the task thread stopped before the
// dialogs and handlers go, release during a task hand-over, and 100 start/release cycles on a
// real skin without hangs or growth in handles or memory.
#include <gtest/gtest.h>
#include "controls/containers/CTxtWinHost.h"
#include "tests/support/TestFiles.h"
#include "tests/support/MessagePump.h"
#include "core/system/OrvSystem.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"
#include <psapi.h>
#include <objbase.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testfiles;

CString SkinFolder() { return DataFolder(L"sysskin"); }

// Shared by the lifecycle hook and the recording destructors, so framework steps and object
// deletions land in one ordered list. A test with several phases clears it in between, or the
// start-up steps would stand in front of the release steps.
std::vector<CString> g_steps;

void RecordStep(LPCWSTR step) { g_steps.push_back(step); }

// Records its deletion and whether the task thread was still running then.
class RecordingDialog : public CDlgBase {
public:
    explicit RecordingDialog(LPCWSTR tag) : tag(tag) {}
    ~RecordingDialog() override {
        // Instance() builds a new service object when none exists, so HasInstance is asked first;
        // otherwise a late deletion would start the system again.
        BOOL running = OrvSystem::HasInstance() && OrvSystem::Instance()->GetTaskQueue()->IsRunning();
        // The tag "main" gives "delete dialog main". The suffix appears if the task thread still
        // runs, and then the exact comparison of the step list fails and shows the reason.
        g_steps.push_back(CString(L"delete dialog ") + tag + (running ? L" (tasks running)" : L""));
    }

private:
    // The pointer is kept without copying the text, so it must outlive the dialog; the tests pass
    // string literals.
    LPCWSTR tag;
};

// The same recorder for handlers. It looks at dialog index 0, because one remaining dialog is
// enough to prove the wrong order.
class RecordingHandler : public COrvHandler {
public:
    explicit RecordingHandler(LPCWSTR tag) : tag(tag) {}
    ~RecordingHandler() override {
        // Every dialog is gone before any handler.
        BOOL dialogsLeft = OrvSystem::HasInstance() && OrvSystem::Instance()->GetOrvDialog(0) != nullptr;
        g_steps.push_back(CString(L"delete handler ") + tag + (dialogsLeft ? L" (dialogs left)" : L""));
    }

private:
    LPCWSTR tag;
};

class OrvSystemStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An object left by an earlier test would keep its old folder and tables, so it goes
        // before the path changes. The path in turn must be set before a test constructs its
        // object, since the index is read during construction.
        OrvSystem::Release();
        OrvSystem::SetExePath(SkinFolder());
        g_steps.clear();
    }
    void TearDown() override {
        // The hook is cleared first, so releasing a leftover object here records nothing.
        OrvSystem::lifecycleHook = nullptr;
        OrvSystem::Release();
        // An empty path ends the override, and GetExePath returns the folder of the running module
        // again.
        OrvSystem::SetExePath(CString());
    }
};

// Converting to CString makes the vectors compare by text; two LPCWSTR values would compare by
// address.
std::vector<CString> Steps(std::initializer_list<LPCWSTR> names) {
    std::vector<CString> out;
    for (LPCWSTR n : names) out.push_back(n);
    return out;
}

// For failure messages: the steps "log" and "dpi" become "log | dpi | ".
std::string Joined(const std::vector<CString>& steps) {
    std::string out;
    for (const CString& s : steps) out += s.ToUtf8() + " | ";
    return out;
}

TEST_F(OrvSystemStartupTest, ConstructionAndReleaseRunInTheFixedOrder) {
    // Set before the constructor runs, because the first step, "fields", is already reported from
    // inside it.
    OrvSystem::lifecycleHook = &RecordStep;
    // The constructor registers the object as the single instance. Release deletes it, so the
    // pointer must not be used after that call.
    OrvSystem* sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    EXPECT_EQ(g_steps,
              Steps({L"fields", L"gdiplus", L"resources", L"log", L"dpi", L"task thread", L"com", L"controls"}))
        << Joined(g_steps);
    EXPECT_TRUE(sys->GetTaskQueue()->IsRunning());
    // The CoInitialize test takes the same count as its sign of a finished start-up, so adding a
    // control factory changes both places.
    EXPECT_EQ(sys->GetControlFactories().size(), 33u);
    EXPECT_EQ(OrvSystem::GetConfig(L"afterInclude"), L"yes");  // the tables are read by then

    // The service object takes ownership: Release deletes dialogs and handlers in the order they
    // were added, and the test deletes none of them.
    sys->AddOrvDialog(new RecordingDialog(L"main"));
    sys->AddOrvDialog(new RecordingDialog(L"second"));
    sys->AddOrvHandler(new RecordingHandler(L"a"));
    sys->AddOrvHandler(new RecordingHandler(L"b"));
    g_steps.clear();
    OrvSystem::Release();
    // Each group's step is reported before its deletions, hence "dialogs" stands ahead of "delete
    // dialog main". "stop tasks" comes first, so no task can reach a dialog that is being deleted.
    EXPECT_EQ(g_steps, Steps({L"stop tasks", L"dialogs", L"delete dialog main", L"delete dialog second", L"handlers",
                              L"delete handler a", L"delete handler b", L"tables", L"cache", L"archive", L"tray",
                              L"rich edit library", L"uninitialize com", L"factories", L"exit"}))
        << Joined(g_steps);
    EXPECT_FALSE(OrvSystem::HasInstance());
}

TEST_F(OrvSystemStartupTest, EmptyReleaseRunsEveryStepOnce) {
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    // Installed after construction, so the list holds release steps alone. The steps for dialogs
    // and handlers are reported even with nothing to delete.
    OrvSystem::lifecycleHook = &RecordStep;
    OrvSystem::Release();
    EXPECT_EQ(g_steps, Steps({L"stop tasks", L"dialogs", L"handlers", L"tables", L"cache", L"archive", L"tray",
                              L"rich edit library", L"uninitialize com", L"factories", L"exit"}))
        << Joined(g_steps);
    EXPECT_FALSE(OrvSystem::HasInstance());
    g_steps.clear();
    OrvSystem::Release();  // nothing left to release
    EXPECT_TRUE(g_steps.empty());
}

TEST_F(OrvSystemStartupTest, WithoutSkinConstructionStillCompletes) {
    // Neither the folder nor the index exists; start-up must still reach its last step and leave
    // the configuration empty.
    OrvSystem::SetExePath(L"C:\\no\\skin\\here\\");
    OrvSystem::lifecycleHook = &RecordStep;
    OrvSystem* sys = new OrvSystem(nullptr, 0x0409, L"missing.ui", 7, 0, L"");
    EXPECT_EQ(g_steps.back(), L"controls");
    EXPECT_EQ(OrvSystem::GetConfig(L"appMutex"), L"");
    EXPECT_TRUE(sys->GetTaskQueue()->IsRunning());
    OrvSystem::Release();
    EXPECT_FALSE(OrvSystem::HasInstance());
}

// CoInitialize on a thread already in the multithreaded apartment fails: logged, nothing else.
TEST_F(OrvSystemStartupTest, CoInitializeFailureIsLoggedAndStartUpGoesOn) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    CString logPath;
    // GetTempPathW returns a path that ends in a backslash, so no separator is added. The process
    // id keeps parallel runs from sharing one file.
    logPath.Format(L"%sorvstart_%lu.log", base, GetCurrentProcessId());
    DeleteFileW(logPath);
    CLogWriter* w = CLogWriter::GetInstance();
    w->SetLogPath(logPath);
    w->SetLogLevel(1);
    bool completed = false;
    // The apartment belongs to the thread, so a separate one is used and the test thread keeps its
    // own COM state. CoInitialize asks for a single-threaded apartment and fails with
    // RPC_E_CHANGED_MODE here.
    std::thread ui([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        OrvSystem* sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        // Written on the other thread and read after join, which orders the two accesses without
        // an atomic.
        completed = sys->GetControlFactories().size() == 33u;
        OrvSystem::Release();
        CoUninitialize();
    });
    ui.join();
    EXPECT_TRUE(completed);
    std::string text;
    HANDLE f =
        CreateFileW(logPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // If the log was never created, the text stays empty and the last check fails.
    if (f != INVALID_HANDLE_VALUE) {
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(f, buf, sizeof(buf), &got, nullptr) && got > 0) text.append(buf, got);
        CloseHandle(f);
    }
    CLogWriter::DestroyInstance();
    DeleteFileW(logPath);
    EXPECT_NE(text.find("CoInitialize failed"), std::string::npos) << text;
}

// ---------------------------------------------------------------- release during a hand-over

LRESULT CALLBACK TaskWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A message that arrives after the release goes to the default procedure; calling Instance()
    // then would create a new service object.
    if (msg == WM_ORV_RUNTASK && OrvSystem::HasInstance())
        return OrvSystem::Instance()->GetTaskQueue()->RunHandedOverTask(wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeTaskWindow() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TaskWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvStartupTestMain";
    // Two tests call this, and the second registration fails because the class exists. The result
    // is ignored since the first registration still serves CreateWindowExW.
    RegisterClassExW(&wc);
    return CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"start", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

std::vector<CString> g_shown;

void RecordShown(COrvNotifyMsgTask& task) {
    // The dialogs still exist while a handed-over task runs.
    BOOL dialog = OrvSystem::HasInstance() && OrvSystem::Instance()->GetOrvDialog(0) != nullptr;
    g_shown.push_back(task.GetText() + (dialog ? L"" : L" (no dialog)"));
}

TEST_F(OrvSystemStartupTest, ReleaseWhileHandingOverFinishesThatTaskAndCancelsTheRest) {
    HWND wnd = MakeTaskWindow();
    ASSERT_NE(wnd, nullptr);
    OrvSystem* sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    CDlgBase* main = new CDlgBase;
    // The test made this window and destroys it itself, after Release has deleted the dialog.
    main->SetSafeHwnd(wnd);
    sys->AddOrvDialog(main);
    g_shown.clear();
    // The hook is static and outlives the service object, so the old value is put back for later
    // tests.
    auto oldHook = COrvNotifyMsgTask::showNotifyMessageHook;
    COrvNotifyMsgTask::showNotifyMessageHook = &RecordShown;
    ASSERT_GT(OrvSystem::QueueNotifyMsgTask(L"first", 0, L"", 0, 0, 0), 0);
    // Without pumping, the worker stays blocked in handing the first task over.
    ASSERT_TRUE(testpump::WaitUntil([&] { return sys->GetTaskQueue()->IsHandingOver() != FALSE; }, 5000));
    // Queued while the worker is blocked on the first task, so it is still waiting when Release
    // runs. It must be cancelled, which is why g_shown ends with one entry.
    OrvSystem::QueueNotifyMsgTask(L"second", 0, L"", 0, 0, 0);
    DWORD start = GetTickCount();
    // The worker waits for this thread while this thread waits for the worker to stop, so Release
    // has to let the pending hand-over finish. The limit catches a wait that ends by a time-out;
    // the unsigned difference stays right when the tick count wraps.
    OrvSystem::Release();
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_FALSE(OrvSystem::HasInstance());
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], L"first");
    COrvNotifyMsgTask::showNotifyMessageHook = oldHook;
    DestroyWindow(wnd);
}

// ---------------------------------------------------------------- repeated start and release

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    // FALSE would end the enumeration at the first window.
    return TRUE;
}

struct Usage {
    int windows = 0;  // this thread's top-level windows (Wine reports no GUI resource counts)
    DWORD gdi = 0;
    DWORD user = 0;
    DWORD kernel = 0;
    SIZE_T privateBytes = 0;
};

Usage Measure() {
    Usage u;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&u.windows));
    u.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    u.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    GetProcessHandleCount(GetCurrentProcess(), &u.kernel);
    typedef BOOL(WINAPI * MemoryInfoProc)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // Looked up at run time, so the test needs no import of it; where it is missing, privateBytes
    // stays 0. The step through void (*)() avoids a warning about casting between unlike function
    // types.
    MemoryInfoProc info = reinterpret_cast<MemoryInfoProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "K32GetProcessMemoryInfo")));
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    // The extended structure is passed as the base type, and the size tells the function which one
    // it gets. PagefileUsage is used if PrivateUsage was left at 0.
    if (info && info(GetCurrentProcess(), reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&counters), sizeof(counters)))
        u.privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    return u;
}

// Releases right after queueing, so the task may be waiting or already being handed over. The
// window is reused by all cycles and does not count as growth.
void OneCycle(HWND wnd) {
    OrvSystem* sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    CDlgBase* main = new CDlgBase;
    main->SetSafeHwnd(wnd);
    sys->AddOrvDialog(main);
    sys->AddOrvHandler(new COrvHandler);
    OrvSystem::QueueNotifyMsgTask(L"cycle", 0, L"", 0, 0, 0);
    OrvSystem::Release();
}

TEST_F(OrvSystemStartupTest, HundredStartsAndReleasesLeakNothing) {
    HWND wnd = MakeTaskWindow();
    ASSERT_NE(wnd, nullptr);
    auto oldHook = COrvNotifyMsgTask::showNotifyMessageHook;
    COrvNotifyMsgTask::showNotifyMessageHook = nullptr;
    // Warm up once: first-use allocations (GDI+, COM, window classes) are not leaks.
    for (int i = 0; i < 3; ++i) OneCycle(wnd);
    Usage before = Measure();
    DWORD start = GetTickCount();
    for (int i = 0; i < 100; ++i) {
        OneCycle(wnd);
        // Stops at the first cycle that leaves an object, since later cycles would build on it.
        ASSERT_FALSE(OrvSystem::HasInstance());
    }
    DWORD elapsed = GetTickCount() - start;
    Usage after = Measure();
    COrvNotifyMsgTask::showNotifyMessageHook = oldHook;
    DestroyWindow(wnd);
    EXPECT_EQ(after.windows, before.windows);
    // One object lost per cycle would add 100, far above the slack of 2 that is left for unrelated
    // changes in the process.
    EXPECT_LE(after.gdi, before.gdi + 2) << before.gdi << " -> " << after.gdi;
    EXPECT_LE(after.user, before.user + 2) << before.user << " -> " << after.user;
    EXPECT_LE(after.kernel, before.kernel + 2) << before.kernel << " -> " << after.kernel;
    // 2 MB over 100 cycles is about 20 KB per cycle, room for heap noise but not for a lost skin
    // table of that size.
    EXPECT_LE(after.privateBytes, before.privateBytes + 2 * 1024 * 1024)
        << before.privateBytes << " -> " << after.privateBytes;
    // This allows 600 ms per cycle on average, so a stop that waits for a time-out of a second
    // each time fails.
    EXPECT_LT(elapsed, 60000u);
    std::printf(
        "100 cycles: %lu ms, windows %d -> %d, GDI %lu -> %lu, USER %lu -> %lu, handles %lu -> %lu, private %llu -> "
        "%llu\n",
        elapsed, before.windows, after.windows, before.gdi, after.gdi, before.user, after.user, before.kernel,
        after.kernel, static_cast<unsigned long long>(before.privateBytes),
        static_cast<unsigned long long>(after.privateBytes));
}

}  // namespace

// The text-services library a rich edit loaded stays for the process until the framework ends.
TEST_F(OrvSystemStartupTest, ReleaseUnloadsTheRichEditLibrary) {
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    ASSERT_TRUE(LoadRichEditDll());
    ASSERT_NE(GetRichEditModule(), nullptr);
    EXPECT_TRUE(LoadRichEditDll());  // a second control does not load it again
    // The module handle is process-wide, so Release must both unload the library and reset the
    // handle; otherwise a later start would take a stale handle for a loaded library.
    OrvSystem::Release();
    EXPECT_EQ(GetRichEditModule(), nullptr);
}
