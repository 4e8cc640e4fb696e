// Shared skinned-drawing functions: nine-part frames, fades, an arrow mark, alignment, text
// measuring and the image, icon and bitmap loaders. They hold no state.
#pragma once
#include "platform/AfxGdi.h"
#include "core/drawing/OrvGdiplus.h"
#include <memory>

// Nine-part frame: corners keep their size, edges stretch along their length, the centre both ways;
// every pixel of dest is covered (each stretched part is made as StretchImagePart makes it). Blended
// over what lies beneath, a part whose pixels are all transparent (a frame's clear centre) is not
// drawn, as it would change nothing.
void DrawImageFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest, int srcX, int srcY,
                    int srcWidth, int srcHeight, int edge);
void DrawImageFrameEdges(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest, int srcX, int srcY,
                         int srcWidth, int srcHeight, int left, int top, int right, int bottom);
// The same frame on its own: a transparent picture of width x height holding exactly the pixels of
// its pieces, stretched with the given interpolation. Drawn 1:1 over a destination it gives what
// DrawImageFrameEdges gives there, in one draw instead of nine, so a frame drawn many times at one
// size is made once. Null when GDI+ cannot make it, and when the edges overlap (the pieces are then
// blended over each other, which one picture cannot hold).
std::unique_ptr<Gdiplus::Bitmap> MakeImageFrameEdges(Gdiplus::Image* image, int width, int height, int srcX, int srcY,
                                                     int srcWidth, int srcHeight, int left, int top, int right,
                                                     int bottom, Gdiplus::InterpolationMode interpolation);

// The source rectangle of image stretched to width x height as an image of its own, every pixel
// covered up to the edges; null when GDI+ cannot make it. A stretch straight from one place to
// another is mapped back to the source in single precision from the absolute positions of both
// rectangles: under Wine a first column or row that maps a rounding error before its source is
// left out, and at the far edges the filter reads a neighbour's pixels or, past the image's
// border, transparency. From origin to origin with mirrored edges the mapping is exact.
std::unique_ptr<Gdiplus::Bitmap> StretchImagePart(
    Gdiplus::Image* image, int srcX, int srcY, int srcWidth, int srcHeight, int width, int height,
    Gdiplus::InterpolationMode interpolation = Gdiplus::InterpolationModeDefault);

// Blend src onto dest column by column (row by row) with a constant alpha running from
// (100 - startPercent)% of 255 toward (100 - endPercent)% of 255. Returns the last alpha.
int DrawHorizontalFade(CDC& dest, CDC& src, const CRect& destRect, const CRect& srcRect, int startPercent,
                       int endPercent);
int DrawVerticalFade(CDC& dest, CDC& src, const CRect& destRect, const CRect& srcRect, int startPercent,
                     int endPercent);
// One colour faded over destRect of dest the same way, row by row (vertical) or column by column:
// the pixels DrawVerticalFade or DrawHorizontalFade give from a bitmap like dest filled with the
// colour, without that bitmap. FALSE when no surface for the work could be made.
BOOL DrawColourFade(CDC& dest, const CRect& destRect, COLORREF colour, BOOL vertical, int startPercent, int endPercent);
// Blend the size x size square at (rect width - size, rect height - size) of both DCs pixel by
// pixel: alpha 255 at its top-left pixel, falling to 0 at distance size from it.
void DrawCornerFade(CDC& dest, CDC& src, CRect rect, int size);

// A solid arrow pointing right that fills box, its tip at the middle of the right edge: laid down
// row by row in whole pixels, so that it stays crisp at the few pixels a menu row gives it.
void DrawRightArrow(Gdiplus::Graphics& graphics, const CRect& box, const Gdiplus::Color& colour);

// hAlign 1 centre, 2 right; vAlign 4 centre, 8 bottom; anything else keeps the near edge.
CPoint GetAlignOffset(int width, int height, int contentWidth, int contentHeight, UINT hAlign, UINT vAlign);

Gdiplus::Size GetTextSize(Gdiplus::Font& font, CString text);
Gdiplus::Size GetTextBounds(Gdiplus::Font& font, const Gdiplus::StringFormat* format, CString text);
Gdiplus::Size GetTextBoundsInWidth(Gdiplus::Font& font, const Gdiplus::StringFormat* format, int width, CString text);

// The font family of faceName, or the generic sans-serif family (then any installed family) when
// that face is not installed, so text never silently vanishes. Null only when GDI+ has no font.
std::unique_ptr<Gdiplus::FontFamily> CreateFontFamily(const CString& faceName);
// A pixel-sized GDI+ font of faceName (with the same fallback); null when none can be made.
std::unique_ptr<Gdiplus::Font> CreatePixelFont(const CString& faceName, Gdiplus::REAL size, INT style);

// Image loaders: FALSE and a null out for missing, unreadable or undecodable data.
BOOL LoadImageFromMemory(const BYTE* data, int length, BOOL useIcm, Gdiplus::Image*& out);
BOOL LoadImageFromResource(UINT resourceId, CString resourceType, BOOL useIcm, Gdiplus::Image*& out);
BOOL LoadImageFromFile(CString path, BOOL useIcm, Gdiplus::Image*& out);

BOOL LoadIconResource(UINT iconId, HICON& out);
BOOL LoadFileIcon(CString path, HICON& out);
BOOL LoadIconFromMemory(const BYTE* data, int length, HICON& out);

// Bitmap loaders: on success out owns the new bitmap (the one it held is deleted) and size is
// its width and height; on failure both are untouched.
BOOL LoadBitmapFromMemory(const BYTE* data, int length, CBitmap& out, SIZE& size);
BOOL LoadBitmapFromResource(UINT resourceId, CBitmap& out, SIZE& size, CString resourceType);
BOOL LoadBitmapFromFile(CString path, CBitmap& out, SIZE& size);

// A 32-bit bottom-up DIB section of the rectangle's size; null for an empty rectangle.
HBITMAP Create32BitDib(const CRect& rect);
// A 32-bit top-down DIB section (row 0 first in *bits); null for an empty size.
HBITMAP Create32BitTopDownDib(int width, int height, void** bits);
// The header of such an image, for the calls that read one from its memory.
BITMAPINFO TopDown32BitInfo(int width, int height);
// Copies w x h pixels from (sx, sy) of a width x height top-down 32-bit image held at bits to the
// logical point (x, y) of dest, with no DC for the image. FALSE, nothing copied, when the
// rectangle does not lie inside the image.
BOOL CopyTopDown32Bits(HDC dest, int x, int y, int w, int h, const void* bits, int width, int height, int sx, int sy);

// Average colour of the top-left size.cx x size.cy pixels of bitmap (clipped to the bitmap).
BOOL GetAverageColor(CDC* dc, CBitmap& bitmap, SIZE size, COLORREF& out);
