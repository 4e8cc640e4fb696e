// MemFileInfo: one cached archive entry (the bytes belong to the cache).
#pragma once
#include <windows.h>

struct MemFileInfo {
    BYTE* data = nullptr;  // allocated with new[]; freed by the cache
    int size = 0;
};
