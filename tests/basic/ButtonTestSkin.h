// The skin every test of this program runs against: a temporary folder with a resource index,
// picture strips and a broken picture, and the service object built over it for the whole run.
#pragma once
#include "platform/Afx.h"

namespace ButtonTestSkin {
// Colours of the four cells of "strip.bmp" (12 x 12 pixels each): normal, hover, pressed, disabled.
const COLORREF kNormal = RGB(255, 0, 0);
const COLORREF kHover = RGB(0, 255, 0);
const COLORREF kPressed = RGB(0, 0, 255);
const COLORREF kDisabled = RGB(255, 255, 0);
const COLORREF kIcon = RGB(255, 0, 255);
const int kCell = 12;
const int kIconSize = 6;
// Colours of the six frames of "check.bmp" (12 x 12 pixels each), in cell order: unchecked,
// unchecked under the pointer, checked, unchecked disabled, checked under the pointer, checked
// disabled.
const COLORREF kCheckFrames[6] = {RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),
                                  RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};
// "scroll_v.bmp": 4 columns x 3 rows of kScrollCell pixels: track, thumb normal, hover, pressed;
// "scroll_h.bmp" the same as 3 columns x 4 rows.
const COLORREF kTrack = RGB(10, 10, 200);
const COLORREF kThumb = RGB(200, 10, 10);
const COLORREF kThumbHover = RGB(10, 200, 10);
const COLORREF kThumbPressed = RGB(200, 200, 10);
const int kScrollCell = 8;

// The folder that stands for the executable's, with a trailing backslash.
CString Folder();
// Everything the log writer put down since the run began.
CString LogText();
}  // namespace ButtonTestSkin
