// CRgn: one call per method over the GDI region functions.
#include "platform/CRgn.h"

// Creates, combines and queries GDI regions. The creation methods pass the new handle to the
// inherited Attach, which turns a null handle into FALSE. The changing methods work on the region
// already held, so one must be created first, even as the destination of CombineRgn or CopyRgn.
BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return rect ? Attach(::CreateRectRgnIndirect(rect)) : FALSE; }

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateEllipticRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    return Attach(::CreateRoundRectRgn(left, top, right, bottom, ellipseWidth, ellipseHeight));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (points == nullptr || count < 2) return FALSE;
    return Attach(::CreatePolygonRgn(points, count, fillMode));
}

BOOL CRgn::CreateFromData(const XFORM* xform, int count, const RGNDATA* data) {
    // count is in bytes, and anything shorter than the header cannot describe a region.
    if (data == nullptr || count < (int)sizeof(RGNDATAHEADER)) return FALSE;
    return Attach(::ExtCreateRegion(xform, (DWORD)count, data));
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    // b may be null for RGN_COPY, which uses only the first source; a is needed in every mode.
    if (m_hObject == nullptr || a == nullptr) return ERROR;
    return ::CombineRgn(m_hObject, a->m_hObject, b ? b->m_hObject : nullptr, mode);
}

int CRgn::CopyRgn(const CRgn* src) {
    if (m_hObject == nullptr || src == nullptr) return ERROR;
    // Replaces the contents of the held region and keeps its handle, so the two regions stay
    // independent.
    return ::CombineRgn(m_hObject, src->m_hObject, nullptr, RGN_COPY);
}

int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(m_hObject, dx, dy); }

BOOL CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    return ::SetRectRgn(m_hObject, left, top, right, bottom);
}

BOOL CRgn::SetRectRgn(LPCRECT rect) {
    return rect ? ::SetRectRgn(m_hObject, rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

int CRgn::GetRgnBox(LPRECT rect) const { return rect ? ::GetRgnBox(m_hObject, rect) : ERROR; }

BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(m_hObject, x, y); }

BOOL CRgn::RectInRegion(LPCRECT rect) const { return rect ? ::RectInRegion(m_hObject, rect) : FALSE; }

BOOL CRgn::EqualRgn(const CRgn* other) const { return other ? ::EqualRgn(m_hObject, other->m_hObject) : FALSE; }

// A null data returns the size needed in bytes; a second call with a buffer of that size fills it,
// and CreateFromData can rebuild the region from it.
int CRgn::GetRegionData(RGNDATA* data, int size) const { return (int)::GetRegionData(m_hObject, (DWORD)size, data); }
