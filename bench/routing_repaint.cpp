// Benchmark: one mouse move routed through a tree of 1,000 controls, and one repaint of the same tree
// whose render caches are all valid; prints the time per event and per control, and the heap
// allocations each event makes.
#include "bench/BenchClock.h"
#include "core/model/CControlBase.h"
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/AllocationCounter.h"

namespace {
const int kWidth = 1000;
const int kHeight = 600;
const int kRows = 9;
const int kCells = 110;  // 1 root + 9 rows + 990 cells = 1,000 controls

// Fills its cache with one colour on a render, and copies it on every draw; a move inside changes hover.
class CBenchControl : public CControlBase {
public:
    CBenchControl(CControlBase* parent, CRect rc, COLORREF color) : CControlBase(nullptr, parent), m_color(color) {
        SetControlRect(rc);
        if (parent) parent->AddControl(this);
    }
    void DrawControl(CDC& dc, CRect) override {
        const int w = m_rc.Width(), h = m_rc.Height();
        if (!m_bUpdate) {
            UpdateMemDC(dc, w, h);
            m_memDC.FillSolidRect(0, 0, w, h, m_hover ? RGB(255, 255, 255) : m_color);
        }
        CopyCache(dc, m_rc.left, m_rc.top, w, h, 0, 0);
    }
    BOOL OnControlMouseMove(UINT, CPoint point) override {
        const BOOL hover = m_rc.PtInRect(point);
        if (hover == m_hover) return FALSE;
        m_hover = hover;
        return TRUE;
    }

private:
    COLORREF m_color;
    BOOL m_hover = FALSE;
};

int CountControls(CControlBase* c) {
    int n = 1;
    for (CControlBase* child : c->GetControls()) n += CountControls(child);
    return n;
}
}  // namespace

int main() {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = kWidth;
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(hdc, bmp);
    if (!bmp) {
        std::printf("routing_repaint: no canvas\n");
        return 1;
    }

    int controls = 0;
    {
        CDC dc(hdc, FALSE);
        const CRect all(0, 0, kWidth, kHeight);
        CBenchControl root(nullptr, all, RGB(240, 240, 240));
        const int rowHeight = kHeight / kRows;
        const int cellWidth = kWidth / kCells;
        for (int r = 0; r < kRows; ++r) {
            CRect rowRect(0, r * rowHeight, kWidth, (r + 1) * rowHeight);
            auto* row = new CBenchControl(&root, rowRect, RGB(200, 200, 220));
            for (int c = 0; c < kCells; ++c) {
                CRect cell(c * cellWidth, rowRect.top + 2, (c + 1) * cellWidth, rowRect.bottom - 2);
                new CBenchControl(row, cell, RGB((c * 7) & 255, (r * 23) & 255, 128));
            }
        }
        controls = CountControls(&root);

        root.Draw(dc, all);  // every cache rendered once

        // Mouse moves: a diagonal sweep, so the hover changes cell and row on the way.
        const int moves = 20000;
        size_t allocBefore = static_cast<size_t>(g_allocations);
        double t0 = BenchSeconds();
        for (int i = 0; i < moves; ++i) {
            CPoint p((i * 7) % kWidth, (i * 3) % kHeight);
            root.OnMouseMove(0, p);
        }
        double moveSec = (BenchSeconds() - t0) / moves;
        size_t moveAllocs = g_allocations - allocBefore;

        // Moves that jump between rows: the pointer leaves the current child each time, so every
        // control in the tree sees the move.
        allocBefore = static_cast<size_t>(g_allocations);
        t0 = BenchSeconds();
        for (int i = 0; i < moves; ++i) root.OnMouseMove(0, CPoint(1 + (i % 50), (i & 1) ? 5 : kHeight - 5));
        double walkSec = (BenchSeconds() - t0) / moves;
        size_t walkAllocs = g_allocations - allocBefore;

        // Repaints with valid caches: redraw the hover state once, then only copies.
        root.SetUpdate(TRUE, 0);
        const int paints = 500;
        allocBefore = static_cast<size_t>(g_allocations);
        t0 = BenchSeconds();
        for (int i = 0; i < paints; ++i) root.Draw(dc, all);
        GdiFlush();
        double paintSec = (BenchSeconds() - t0) / paints;
        size_t paintAllocs = g_allocations - allocBefore;

        std::printf("routing_repaint: controls %d\n", controls);
        std::printf("mouse move, pointer over the hover chain: %.2f us per event, %.3f allocations per event\n",
                    moveSec * 1e6, static_cast<double>(moveAllocs) / moves);
        std::printf(
            "mouse move, leaving the hover (whole tree): %.2f us per event, %.1f ns per control, "
            "%.3f allocations per event\n",
            walkSec * 1e6, walkSec * 1e9 / controls, static_cast<double>(walkAllocs) / moves);
        std::printf("repaint (valid caches): %.2f us per paint, %.1f ns per control, %.3f allocations per paint\n",
                    paintSec * 1e6, paintSec * 1e9 / controls, static_cast<double>(paintAllocs) / paints);
    }
    SelectObject(hdc, old);
    DeleteObject(bmp);
    DeleteDC(hdc);
    return 0;
}
