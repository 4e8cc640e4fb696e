// Pixels read back from the screen, where layered windows appear as the desktop composes them: a
// translucent window or a shadow shows what lies beneath it blended in. A composing screen may show
// a paint a moment after it was made, so the checks wait for the pixel they expect, with a deadline.
#pragma once
#include <windows.h>
#include <string>

namespace screenpixels {

// One pixel of a DC, copied with BitBlt and rop into a 32-bit DIB.
COLORREF PixelOf(HDC dc, POINT at, DWORD rop = SRCCOPY);
// One screen pixel (GetDC(nullptr), with CAPTUREBLT so that layered windows are included).
COLORREF At(POINT screen);

// Whether the screen blends layered windows over what lies beneath them, so that translucency can
// be read back from it. A Windows desktop always does. Under Wine it takes a compositing manager on
// the X server, which the test script starts and names with ORV_COMPOSITED=1; on a bare X server a
// layered window shows opaque and the tests that read translucency skip with kNotComposited.
bool Composited();
extern const char kNotComposited[];

// What a composing desktop shows for a premultiplied BGRA pixel (alpha in the top byte) over under.
COLORREF OverPremultiplied(DWORD bgra, COLORREF under);
// The same for a colour at a constant alpha (0-255) over under.
COLORREF Over(COLORREF colour, int alpha, COLORREF under);

// "r,g,b", for messages.
std::string Text(COLORREF colour);
// Every channel of a within tolerance of b's.
bool Near(COLORREF a, COLORREF b, int tolerance);
// Serves messages until the screen pixel comes near want or the deadline passes; returns the last
// pixel read.
COLORREF Awaited(POINT screen, COLORREF want, int tolerance, DWORD timeoutMs = 2000);

}  // namespace screenpixels
