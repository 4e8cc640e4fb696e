// The process's private bytes for the tests that check a repetition leaves memory alone, and its
// threads for the tests that check what a piece started has ended.
#pragma once
#include <windows.h>
#include <cstddef>
#include <set>

namespace processcounters {

// Bytes the process has committed privately: PrivateUsage, or the basic record's PagefileUsage
// where the host fills only that record (Wine does; on Windows the two are the same count).
size_t PrivateBytes();
// The name of the counter PrivateBytes reads on this host, for the figures a test prints.
const char* PrivateBytesCounter();
// The ids of this process's threads now, for tests that check the threads something started end.
std::set<DWORD> ThreadsOfThisProcess();

}  // namespace processcounters
