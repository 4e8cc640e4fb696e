// Point over the Win32 POINT.
#pragma once
#include <windows.h>
#include "platform/CSize.h"

// Adds construction, translation and comparison to the Win32 POINT without adding fields, so a
// CPoint can be passed wherever a POINT is expected. The named methods and compound operators
// change the point in place, while the plain operators return a new one.
class CPoint : public tagPOINT {
public:
    CPoint() {
        x = 0;
        y = 0;
    }
    CPoint(int px, int py) {
        x = px;
        y = py;
    }
    CPoint(POINT p) {
        x = p.x;
        y = p.y;
    }
    // Point packed in an LPARAM (signed 16-bit coordinates).
    explicit CPoint(LPARAM lp) {
        // The cast to short keeps the sign: a word of 0xFFF6 becomes -10, as happens with
        // coordinates left of the primary monitor.
        x = static_cast<short>(LOWORD(lp));
        y = static_cast<short>(HIWORD(lp));
    }
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) {
        x += p.x;
        y += p.y;
    }
    void SetPoint(int px, int py) {
        x = px;
        y = py;
    }
    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
    CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(const POINT& p) const { return CPoint(x - p.x, y - p.y); }
    // A SIZE operand moves the point by a distance: (10, 20) plus (3, 4) gives (13, 24).
    CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint& operator+=(const POINT& p) {
        x += p.x;
        y += p.y;
        return *this;
    }
    CPoint& operator-=(const POINT& p) {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    CPoint& operator+=(const SIZE& s) {
        x += s.cx;
        y += s.cy;
        return *this;
    }
    CPoint& operator-=(const SIZE& s) {
        x -= s.cx;
        y -= s.cy;
        return *this;
    }
};
