// MemFileInfo: one cached archive entry (the bytes belong to the cache).
#pragma once
#include <windows.h>

struct MemFileInfo {
    BYTE* data = nullptr;  // owned by the cache (entries it unpacked, or new[] blocks handed to it)
    int size = 0;
};
