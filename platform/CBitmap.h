// CBitmap: owns one GDI bitmap handle (HBITMAP); deleted with the wrapper unless detached.
#pragma once
#include <windows.h>

class CDC;

class CBitmap {
public:
    CBitmap() : m_hObject(nullptr) {}
    ~CBitmap() { DeleteObject(); }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    CBitmap(CBitmap&& o) noexcept : m_hObject(o.Detach()) {}
    CBitmap& operator=(CBitmap&& o) noexcept;

    // Takes ownership of h; FALSE (and nothing taken) when a handle is already held or h is null.
    BOOL Attach(HBITMAP h);
    HBITMAP Detach() {
        HBITMAP h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject();
    HBITMAP GetSafeHandle() const { return m_hObject; }
    operator HBITMAP() const { return m_hObject; }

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

    HBITMAP m_hObject;
};
