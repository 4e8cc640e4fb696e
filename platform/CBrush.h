// CBrush: owns one GDI brush handle (HBRUSH); deleted with the wrapper unless detached.
#pragma once
#include "platform/CGdiHandle.h"

class CBitmap;

class CBrush : public CGdiObjectT<HBRUSH> {
public:
    CBrush() = default;
    // Owns the new solid brush (null when it could not be made).
    explicit CBrush(COLORREF color) : CGdiObjectT(::CreateSolidBrush(color)) {}

    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int style, COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* logBrush);
    int GetLogBrush(LOGBRUSH* out) const;
};
