// The tooltip of a window as a person sees it: found among the windows it owns, brought up by
// resting the real pointer on a point, and read back as the text it shows.
#pragma once
#include <gtest/gtest.h>
#include "platform/Afx.h"

namespace tooltipprobe {

// The tooltip window owned by owner; null while it has none.
HWND Find(HWND owner);
// Rests the pointer on the client point of owner (real moves through the input queue, to and fro
// by one pixel so the window keeps seeing moves over the point) until owner's tooltip window is
// visible and shows text; fails, with what showed instead, when it does not within timeoutMs.
::testing::AssertionResult Shows(HWND owner, POINT client, const CString& text, DWORD timeoutMs = 6000);

}  // namespace tooltipprobe
