// The timed loop the drawing benchmarks share: one operation repeated a number of times, GDI's batch
// flushed, the seconds per operation returned; and its common cases, a BitBlt of an area (the unit
// of the drawing benchmarks), a control's repaint and a wheel step followed by the repaint.
#pragma once
#include "bench/BenchClock.h"
#include "bench/BenchSurface.h"
#include "platform/CDC.h"
#include <windows.h>

// op(i) for i = 0 .. count-1; seconds per call, GDI's queued work included.
template <class Op>
double BenchPerOp(int count, Op&& op) {
    const double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) op(i);
    GdiFlush();
    return (BenchSeconds() - t0) / count;
}

// BitBlts of `area`'s size from the origin of `from` to `area` in `to`; seconds per copy.
inline double BenchBlits(Surface& from, Surface& to, const RECT& area, int count) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    return BenchPerOp(count, [&](int) { BitBlt(to.dc, area.left, area.top, width, height, from.dc, 0, 0, SRCCOPY); });
}

// The control drawn into `to` over `clip` again and again, marked stale before each draw when
// `stale` (the whole view rendered again), else with whatever cache it keeps; seconds per repaint.
template <class Control>
double BenchRepaints(Control& control, Surface& to, const RECT& clip, int count, bool stale) {
    CDC dc(to.dc, FALSE);
    const CRect all(clip);
    return BenchPerOp(count, [&](int) {
        if (stale) control.SetUpdate(FALSE, 0);
        control.Draw(dc, all);
    });
}

// Wheel steps at `at`, `first` (1 down, 0 up) and the other way in turn, each followed by the
// control's draw over `clip`; seconds per step.
template <class Control>
double BenchWheelSteps(Control& control, Surface& to, const RECT& clip, POINT at, UINT first, int count) {
    CDC dc(to.dc, FALSE);
    const CRect all(clip);
    const CPoint point(at);
    return BenchPerOp(count, [&](int i) {
        control.OnScroll(TRUE, i % 2 == 0 ? first : 1 - first, point);
        control.Draw(dc, all);
    });
}
