// CRgn: owns one GDI region handle (HRGN); deleted with the wrapper unless detached
// (detach before handing it to SetWindowRgn, which takes it over).
#pragma once
#include "platform/CGdiHandle.h"

class CRgn : public CGdiObjectT<HRGN> {
public:
    CRgn() = default;

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL CreateFromData(const XFORM* xform, int count, const RGNDATA* data);

    // Region results: ERROR, NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* src);
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    BOOL SetRectRgn(int left, int top, int right, int bottom);
    BOOL SetRectRgn(LPCRECT rect);
    int GetRgnBox(LPRECT rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const;
    BOOL EqualRgn(const CRgn* other) const;
    int GetRegionData(RGNDATA* data, int size) const;
};
