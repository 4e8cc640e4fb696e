// Rectangle over the Win32 RECT; right and bottom edges lie outside it.
#pragma once
#include <windows.h>
#include "platform/CPoint.h"
#include "platform/CSize.h"

// Does rectangle arithmetic directly on the four RECT fields, with nothing stored besides them.
// Edges may be in any order until NormalizeRect is called, and a rectangle whose right or bottom
// does not exceed its left or top counts as empty. Moving and resizing go through OffsetRect and
// InflateRect, and the set operators go through IntersectRect and UnionRect.
class CRect : public tagRECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& rc) {
        left = rc.left;
        top = rc.top;
        right = rc.right;
        bottom = rc.bottom;
    }
    CRect(const RECT* rc) {
        // A null pointer gives the all-zero rectangle instead of being read.
        if (rc)
            *this = *rc;
        else
            left = top = right = bottom = 0;
    }
    CRect(POINT tl, SIZE sz) {
        left = tl.x;
        top = tl.y;
        right = tl.x + sz.cx;
        bottom = tl.y + sz.cy;
    }
    CRect(POINT tl, POINT br) {
        left = tl.x;
        top = tl.y;
        right = br.x;
        bottom = br.y;
    }
    CRect& operator=(const RECT& rc) {
        left = rc.left;
        top = rc.top;
        right = rc.right;
        bottom = rc.bottom;
        return *this;
    }

    // Negative when the edges are swapped; NormalizeRect makes it usable as an extent.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half: edges 0 and 5 give 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // With left 0 and right 10, x = 9 is inside and x = 10 is not, so a point on the edge shared
    // by two adjacent rectangles belongs to one of them.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToX(int x) { OffsetRect(x - left, 0); }
    void MoveToY(int y) { OffsetRect(0, y - top); }
    // Each side moves, so the width grows by twice dx: edges 10 and 20 with dx 3 become 7 and 23,
    // width 16.
    void InflateRect(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect() {
        if (left > right) {
            LONG t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            LONG t = top;
            top = bottom;
            bottom = t;
        }
    }
    // Both return FALSE and leave an empty rectangle when the result is empty.
    BOOL IntersectRect(const RECT& a, const RECT& b) {
        // The larger of the near edges and the smaller of the far ones: 0..10 with 5..15 gives
        // 5..10. Disjoint spans cross over, as 0..10 with 20..30 gives left 20 and right 10, which
        // the emptiness test below catches.
        left = a.left > b.left ? a.left : b.left;
        top = a.top > b.top ? a.top : b.top;
        right = a.right < b.right ? a.right : b.right;
        bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
        if (IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        return TRUE;
    }
    BOOL UnionRect(const RECT& a, const RECT& b) {
        CRect ra(a), rb(b);
        // An empty operand adds nothing. Otherwise an all-zero rectangle joined with 50..60 would
        // stretch the result to 0..60.
        if (ra.IsRectEmpty()) {
            *this = rb;
        } else if (rb.IsRectEmpty()) {
            *this = ra;
        } else {
            left = a.left < b.left ? a.left : b.left;
            top = a.top < b.top ? a.top : b.top;
            right = a.right > b.right ? a.right : b.right;
            bottom = a.bottom > b.bottom ? a.bottom : b.bottom;
        }
        // Reached with an empty result when both operands were empty; their leftover coordinates
        // are cleared.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        return TRUE;
    }
    CRect operator&(const RECT& o) const {
        CRect r;
        r.IntersectRect(*this, o);
        return r;
    }
    CRect operator|(const RECT& o) const {
        CRect r;
        r.UnionRect(*this, o);
        return r;
    }
    CRect& operator&=(const RECT& o) {
        IntersectRect(CRect(*this), o);
        return *this;
    }
    CRect& operator|=(const RECT& o) {
        UnionRect(CRect(*this), o);
        return *this;
    }
    // Compares the edges exactly, so two empty rectangles with different coordinates are not
    // equal.
    bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
    // The pointer refers to this object, so an API call that writes through it changes the
    // rectangle directly.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};
