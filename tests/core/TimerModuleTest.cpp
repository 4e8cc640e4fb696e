// Tests of the timers in a DLL that links the framework (tests/core/object): it is loaded, runs
// timers, and is freed with its owners left alive and no timer running. Freeing it must end without
// a hang and leave no thread of it running. Each case runs in a process of its own (this program,
// asked for one case), so that a hang under the loader lock fails the case, not the whole suite.
#include <gtest/gtest.h>
#include "tests/support/TestFiles.h"
#include <windows.h>
#include "tests/support/ProcessCounters.h"
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

const wchar_t kModuleName[] = L"test_timer_module.dll";

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring ModulePath() {
    std::wstring path = ProgramPath();
    return path.substr(0, path.find_last_of(L"\\/") + 1) + kModuleName;
}

DWORD WINAPI FreeOnThisThread(void* module) {
    FreeLibrary(static_cast<HMODULE>(module));
    return 0;
}

// Loads the DLL, runs timers in it and frees it on a thread of its own, within a time limit; then
// the DLL is to be unmapped and every thread it started gone.
void LoadRunAndFree(BOOL leakOwner) {
    // Started by the steps below and left when they end: the threads of this process before.
    const std::set<DWORD> before = processcounters::ThreadsOfThisProcess();
    HMODULE module = LoadLibraryW(ModulePath().c_str());
    ASSERT_NE(module, nullptr);
    using Open = BOOL (*)(BOOL);
    using Run = int (*)(int, UINT, DWORD);
    using Close = void (*)();
    auto open = reinterpret_cast<Open>(reinterpret_cast<void*>(GetProcAddress(module, "TimerModuleOpen")));
    auto run = reinterpret_cast<Run>(reinterpret_cast<void*>(GetProcAddress(module, "TimerModuleRun")));
    auto close = reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(module, "TimerModuleClose")));
    ASSERT_TRUE(open && run && close);
    ASSERT_TRUE(open(leakOwner));
    EXPECT_GT(run(20, 5, 200), 0);
    // Stopped and started again, as a plug-in does between pages.
    EXPECT_GT(run(5, 2, 100), 0);
    close();

    HANDLE freer = CreateThread(nullptr, 0, &FreeOnThisThread, module, 0, nullptr);
    ASSERT_NE(freer, nullptr);
    const DWORD waited = WaitForSingleObject(freer, 5000);
    CloseHandle(freer);
    // A hang under the loader lock: nothing more can load or end here; the process is ended and
    // the test that started it reports the failure.
    if (waited != WAIT_OBJECT_0) {
        std::fprintf(stderr, "FreeLibrary of %ls did not return in 5 s\n", kModuleName);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    // The scheduler thread leaves by itself soon after the last timer stopped; the DLL goes with it.
    const DWORD end = GetTickCount() + 3000;
    while (GetModuleHandleW(kModuleName) && static_cast<LONG>(end - GetTickCount()) > 0) Sleep(10);
    EXPECT_EQ(GetModuleHandleW(kModuleName), nullptr);
    // No thread of the DLL runs on: a thread that outlived the module would run in unmapped code.
    std::set<DWORD> left;
    for (DWORD end2 = GetTickCount() + 1000; static_cast<LONG>(end2 - GetTickCount()) > 0; Sleep(10)) {
        left.clear();
        for (DWORD id : processcounters::ThreadsOfThisProcess()) {
            if (!before.count(id)) left.insert(id);
        }
        if (left.empty()) break;
    }
    EXPECT_TRUE(left.empty()) << left.size() << " threads started since the load still run";
}

// Runs one case of the child suite below in a process of its own, within a time limit.
void RunInChildProcess(const char* childCase) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    wchar_t outPath[MAX_PATH] = {};
    GetTempFileNameW(temp, L"otm", 0, outPath);
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileW(outPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    std::wstring filter(childCase, childCase + std::strlen(childCase));
    std::wstring command = L"\"" + ProgramPath() +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=DISABLED_TimerModuleChild." + filter;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(out);
    ASSERT_TRUE(started);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 4);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::string text = testfiles::ReadBytes(outPath);
    DeleteFileW(outPath);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the case hung for 60 s:\n" << text;
    EXPECT_EQ(code, 0u) << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

TEST(TimerModule, FreedWithItsOwnersLeftAndNoTimerRunning) { RunInChildProcess("OwnersLeft"); }

TEST(TimerModule, FreedWithAnOwnerLeftOnTheHeap) { RunInChildProcess("OwnerLeftOnTheHeap"); }

// The cases, run only in a process of their own (above). Each loads and frees the DLL a few times:
// the process goes on after each.
TEST(DISABLED_TimerModuleChild, OwnersLeft) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        LoadRunAndFree(FALSE);
    }
}

TEST(DISABLED_TimerModuleChild, OwnerLeftOnTheHeap) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        LoadRunAndFree(TRUE);
    }
}

}  // namespace
