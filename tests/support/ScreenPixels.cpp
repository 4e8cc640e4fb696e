/*
 * Reads single pixels through GDI and works out the colours that blending should give, so a test
 * can compare the two. At reads the screen through PixelOf, and Awaited repeats that read while
 * messages are pumped, until Near accepts the colour. The blending divides whole numbers and drops
 * the fraction, which the tolerance can absorb.
 */
#include "tests/support/ScreenPixels.h"
#include "tests/support/MessagePump.h"
#include <cstdlib>

namespace screenpixels {

const char kNotComposited[] =
    "no compositing manager shows layered windows blended on this X server (scripts/test.sh starts one and "
    "sets ORV_COMPOSITED=1): translucency cannot be read back from the screen";

COLORREF PixelOf(HDC dc, POINT at, DWORD rop) {
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 1;
    bi.bmiHeader.biHeight = 1;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, 1, 1, dc, at.x, at.y, rop);
    // GDI may still hold the BitBlt in its batch; the flush has to come before the memory behind
    // bits is read.
    GdiFlush();
    // Without a DIB the pixel counts as 0, which comes back as black.
    const DWORD px = bits ? *static_cast<DWORD*>(bits) : 0;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    // The DIB pixel has red in bits 16-23, a COLORREF in the low byte: 0x00112233 becomes
    // 0x00332211.
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

COLORREF At(POINT screen) {
    HDC dc = GetDC(nullptr);
    const COLORREF c = PixelOf(dc, screen, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, dc);
    return c;
}

bool Composited() {
    // Wine's own export: absent on Windows, whose desktop composes layered windows itself.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return true;
    wchar_t value[8] = {};
    // The call returns the length without the terminator, so only the single character 1 passes,
    // and an unset variable gives 0.
    return GetEnvironmentVariableW(L"ORV_COMPOSITED", value, 8) == 1 && value[0] == L'1';
}

COLORREF OverPremultiplied(DWORD bgra, COLORREF under) {
    // The channels already carry their alpha, so only the colour beneath is scaled: 0x80400000
    // over white keeps 127, giving 191,127,127.
    const int keep = 255 - static_cast<int>(bgra >> 24);
    auto channel = [&](int shift, int beneath) {
        return static_cast<int>((bgra >> shift) & 0xFF) + beneath * keep / 255;
    };
    return RGB(channel(16, GetRValue(under)), channel(8, GetGValue(under)), channel(0, GetBValue(under)));
}

COLORREF Over(COLORREF colour, int alpha, COLORREF under) {
    auto channel = [&](int top, int beneath) { return (top * alpha + beneath * (255 - alpha)) / 255; };
    return RGB(channel(GetRValue(colour), GetRValue(under)), channel(GetGValue(colour), GetGValue(under)),
               channel(GetBValue(colour), GetBValue(under)));
}

std::string Text(COLORREF colour) {
    return std::to_string(GetRValue(colour)) + "," + std::to_string(GetGValue(colour)) + "," +
           std::to_string(GetBValue(colour));
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

COLORREF Awaited(POINT screen, COLORREF want, int tolerance, DWORD timeoutMs) {
    COLORREF seen = At(screen);
    // The result is not needed: after a time-out, seen still holds the last colour read.
    testpump::PumpUntil(
        [&] {
            seen = At(screen);
            return Near(seen, want, tolerance);
        },
        timeoutMs);
    return seen;
}

}  // namespace screenpixels
