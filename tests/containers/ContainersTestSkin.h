// The skin every test of this program runs against: a temporary folder that stands for the
// program's, with a resource index, scroll-bar and split pictures, panel XML files and the test
// plug-in DLLs copied in; the service object is built over it for the whole run.
#pragma once
#include "platform/Afx.h"
#include <ostream>

namespace ContainersTestSkin {
// "scroll_v.bmp": 4 columns x 3 rows of kScrollCell pixels: track, thumb normal, hover, pressed;
// "scroll_h.bmp" the same as 3 columns x 4 rows.
const COLORREF kTrack = RGB(10, 10, 200);
const COLORREF kThumb = RGB(200, 10, 10);
const COLORREF kThumbHover = RGB(10, 200, 10);
const COLORREF kThumbPressed = RGB(200, 200, 10);
const int kScrollCell = 8;
// "split.bmp" (8 x 6) and "thumb.bmp" (10 x 10).
const COLORREF kSplit = RGB(90, 30, 120);
const COLORREF kSplitThumb = RGB(240, 120, 0);
const COLORREF kBackground = RGB(255, 255, 255);

// The folder that stands for the executable's, with a trailing backslash.
CString Folder();
// Everything the log writer put down since the run began.
CString LogText();
}  // namespace ContainersTestSkin

// Rectangles and points in failure messages as numbers.
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const CSize& s, std::ostream* os) { *os << s.cx << " x " << s.cy; }
