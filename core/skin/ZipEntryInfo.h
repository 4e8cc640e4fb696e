// What FindZipEntry tells about one archive entry.
#pragma once
#include <windows.h>

struct ZipEntryInfo {
    int index;         // entry number in directory order; -1 when not found
    WCHAR name[260];   // stored name from the ANSI code page, truncated but always terminated
    DWORD attributes;  // Windows file attributes
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME modificationTime;
    DWORD compressedSize;
    DWORD uncompressedSize;  // saturates at 0xFFFFFFFF for larger entries
};
