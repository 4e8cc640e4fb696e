// CBrush: one call per method over the GDI brush functions.
#include "platform/CBrush.h"
#include "platform/CBitmap.h"

// Makes GDI brushes and passes them to the base class through Attach, whose answer is returned.
// Null input is refused before GDI is called.
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

BOOL CBrush::CreateHatchBrush(int style, COLORREF color) { return Attach(::CreateHatchBrush(style, color)); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    // A wrapper without a bitmap is treated like a null pointer: no brush is made.
    if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) return FALSE;
    return Attach(::CreatePatternBrush(bitmap->GetSafeHandle()));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) {
    return logBrush ? Attach(::CreateBrushIndirect(logBrush)) : FALSE;
}

int CBrush::GetLogBrush(LOGBRUSH* out) const { return out ? ::GetObjectW(m_hObject, sizeof(LOGBRUSH), out) : 0; }
