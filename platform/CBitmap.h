// CBitmap: owns one GDI bitmap handle (HBITMAP); deleted with the wrapper unless detached.
#pragma once
#include "platform/CGdiHandle.h"

class CDC;

class CBitmap : public CGdiObjectT<HBITMAP> {
public:
    CBitmap() = default;

    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(const BITMAP* bitmap);
    // 32-bit top-down or bottom-up DIB section; bits may be null when the pointer is not wanted.
    BOOL CreateDIBSection(const BITMAPINFO* info, void** bits);
    BOOL LoadBitmap(UINT resourceId);

    int GetBitmap(BITMAP* out) const;
    int GetObject(int size, void* out) const;
    SIZE GetSize() const;
    DWORD GetBitmapBits(DWORD count, void* bits) const;
    DWORD SetBitmapBits(DWORD count, const void* bits);
};
