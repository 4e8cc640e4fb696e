// The private bytes of the process, from whichever record the host fills.
#include "tests/support/ProcessCounters.h"
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

namespace processcounters {

namespace {

// FALSE when the host left PrivateUsage out: it answers with the basic record's size.
bool Read(PROCESS_MEMORY_COUNTERS_EX& pmc) {
    pmc = {};
    pmc.cb = sizeof(pmc);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc)))
        pmc = {};
    return pmc.cb >= sizeof(pmc) && pmc.PrivateUsage != 0;
}

}  // namespace

size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX pmc;
    return Read(pmc) ? pmc.PrivateUsage : pmc.PagefileUsage;
}

const char* PrivateBytesCounter() {
    PROCESS_MEMORY_COUNTERS_EX pmc;
    return Read(pmc) ? "PrivateUsage" : "PagefileUsage (no PrivateUsage on this host)";
}

std::set<DWORD> ThreadsOfThisProcess() {
    std::set<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) threads.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return threads;
}

}  // namespace processcounters
