// A program of another project: it sees the framework's compile definitions through the orvane
// target alone and links with it into a program that needs no MinGW runtime DLL.
#if !defined(UNICODE) || !defined(_UNICODE) || !defined(WIN32_LEAN_AND_MEAN) || !defined(NOMINMAX)
#error "the framework's compile definitions did not reach the consumer"
#endif
#if _WIN32_WINNT != 0x0601 || WINVER != 0x0601
#error "the framework's Windows version did not reach the consumer"
#endif
#include "core/system/OrvSystem.h"
#include <cstdio>

int main() {
    CString folder = OrvSystem::GetExePath();
    if (OrvSystem::HasInstance() || folder.IsEmpty()) {
        std::printf("consumer: the framework answered wrongly\n");
        return 1;
    }
    std::printf("consumer: linked with the framework, running from %ls\n", folder.GetString());
    return 0;
}
