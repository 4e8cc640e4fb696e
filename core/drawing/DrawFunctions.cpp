// Skinned-drawing functions and image loaders over GDI+, GDI and MSIMG32.
#include "core/drawing/DrawFunctions.h"
#include "core/drawing/CImageDecodeScope.h"
#include "core/drawing/CScratchImage.h"
#include "platform/CFile.h"
#include "platform/CWinApp.h"
#include <shellapi.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Gdiplus;

namespace {

// Logical rectangle covered by the bitmap of a memory DC; FALSE for other DCs, which GDI clips itself.
BOOL GetMemoryDcBounds(HDC dc, CRect& bounds) {
    if (dc == nullptr || ::GetObjectType(dc) != OBJ_MEMDC) return FALSE;
    BITMAP bm = {};
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(bm), &bm) != (int)sizeof(bm)) {
        bounds.SetRectEmpty();
        return TRUE;
    }
    POINT viewport = {0, 0}, window = {0, 0};
    ::GetViewportOrgEx(dc, &viewport);
    ::GetWindowOrgEx(dc, &window);
    bounds.SetRect(0, 0, bm.bmWidth, bm.bmHeight);
    bounds.OffsetRect(window.x - viewport.x, window.y - viewport.y);
    return TRUE;
}

// Where a fade may read and write: the bitmaps of both DCs.
struct FadeBounds {
    CRect dest;
    CRect src;
    BOOL clipDest;
    BOOL clipSrc;

    FadeBounds(CDC& destDc, CDC& srcDc) {
        clipDest = GetMemoryDcBounds(destDc.GetSafeHdc(), dest);
        clipSrc = GetMemoryDcBounds(srcDc.GetSafeHdc(), src);
    }
};

// Clips the span [pos, pos + len) to [lo, hi); returns the amount cut from the start.
int ClipSpan(int& pos, int& len, int lo, int hi) {
    int cut = 0;
    if (pos < lo) {
        cut = lo - pos;
        len -= cut;
        pos = lo;
    }
    if (pos + len > hi) len = hi - pos;
    return cut;
}

// One constant-alpha AlphaBlend of a src rectangle onto a dest rectangle, clipped to both bitmaps.
void BlendRect(CDC& dest, CDC& src, const FadeBounds& fb, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
               int alpha) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    if (w == sw && h == sh) {
        // 1:1 copy: cutting one side moves the other with it.
        if (fb.clipDest) {
            int cx = ClipSpan(x, w, fb.dest.left, fb.dest.right);
            int cy = ClipSpan(y, h, fb.dest.top, fb.dest.bottom);
            sx += cx;
            sy += cy;
            sw = w;
            sh = h;
        }
        if (fb.clipSrc) {
            int cx = ClipSpan(sx, sw, fb.src.left, fb.src.right);
            int cy = ClipSpan(sy, sh, fb.src.top, fb.src.bottom);
            x += cx;
            y += cy;
            w = sw;
            h = sh;
        }
    } else {
        if (fb.clipDest) {
            ClipSpan(x, w, fb.dest.left, fb.dest.right);
            ClipSpan(y, h, fb.dest.top, fb.dest.bottom);
        }
        if (fb.clipSrc) {
            ClipSpan(sx, sw, fb.src.left, fb.src.right);
            ClipSpan(sy, sh, fb.src.top, fb.src.bottom);
        }
    }
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, (BYTE)alpha, 0};
    dest.AlphaBlend(x, y, w, h, &src, sx, sy, sw, sh, blend);
}

// AlphaBlend's constant-alpha rule on every byte of a run: out = (in x a + out x (255 - a) + 127) / 255.
// The sum stays below 65536, where (v + 1 + (v >> 8)) >> 8 is exactly v / 255; in 16-bit steps the
// compiler blends many bytes at once.
inline void BlendBytes(BYTE* out, const BYTE* in, int count, int alpha) {
    const uint16_t a = static_cast<uint16_t>(alpha), rest = static_cast<uint16_t>(255 - alpha);
    for (int k = 0; k < count; ++k) {
        const uint16_t v = static_cast<uint16_t>(in[k] * a + out[k] * rest + 127);
        out[k] = static_cast<BYTE>((v + 1 + (v >> 8)) >> 8);
    }
}

// A fade in one pass over the pixels: the clipped rectangle of dest and the same of src (1:1, from
// srcOrigin) are read into two 32-bit images, blended with alphaAt(column, row) per pixel (counted
// from destRect's top-left corner), and written back. Each AlphaBlend call costs a fixed price that
// a fade of one call per column or pixel pays hundreds of times. Works only between memory DCs;
// FALSE when it cannot run, and the caller blends piece by piece instead. With alphaByRow the alpha
// depends on the row alone: it is asked once a row and the row is blended as one run.
template <class AlphaAt>
BOOL BlendInOnePass(CDC& dest, CDC& src, const FadeBounds& fb, const CRect& destRect, CPoint srcOrigin, AlphaAt alphaAt,
                    bool alphaByRow = false) {
    if (!fb.clipDest || !fb.clipSrc) return FALSE;
    CRect area;
    const CPoint shift(srcOrigin.x - destRect.left, srcOrigin.y - destRect.top);
    CRect srcInDest = fb.src;
    srcInDest.OffsetRect(-shift.x, -shift.y);
    if (!area.IntersectRect(destRect, fb.dest) || !area.IntersectRect(area, srcInDest)) return TRUE;
    const int w = area.Width(), h = area.Height();
    // Kept from one fade to the next: fresh images cost more in first touches of their pages than
    // the blend itself.
    static CScratchImage images[2];
    CScratchImage& destCopy = images[0];
    CScratchImage& srcCopy = images[1];
    if (!destCopy.Prepare(w, h) || !srcCopy.Prepare(w, h)) return FALSE;
    destCopy.GetDC().BitBlt(0, 0, w, h, &dest, area.left, area.top, SRCCOPY);
    srcCopy.GetDC().BitBlt(0, 0, w, h, &src, area.left + shift.x, area.top + shift.y, SRCCOPY);
    ::GdiFlush();
    for (int y = 0; y < h; ++y) {
        BYTE* out = destCopy.GetBits() + static_cast<size_t>(y) * destCopy.GetStride();
        const BYTE* in = srcCopy.GetBits() + static_cast<size_t>(y) * srcCopy.GetStride();
        if (alphaByRow) {
            BlendBytes(out, in, 4 * w, alphaAt(area.left - destRect.left, area.top - destRect.top + y));
            continue;
        }
        for (int x = 0; x < w; ++x, out += 4, in += 4)
            BlendBytes(out, in, 4, alphaAt(area.left - destRect.left + x, area.top - destRect.top + y));
    }
    dest.BitBlt(area.left, area.top, w, h, &destCopy.GetDC(), 0, 0, SRCCOPY);
    return TRUE;
}

// Alpha of step i of n for a fade from start to end percent.
int FadeAlpha(int i, int n, int startPercent, int endPercent) {
    int hiPercent = startPercent > endPercent ? startPercent : endPercent;
    int loPercent = startPercent < endPercent ? startPercent : endPercent;
    double lo = (double)(int)((100 - hiPercent) * 255.0 / 100.0);
    double hi = (double)(int)(255.0 - loPercent * 255.0 / 100.0);
    double a = startPercent < endPercent ? hi - i * (hi - lo) / n : lo + i * (hi - lo) / n;
    int alpha = (int)a;
    return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
}

std::vector<int> FadeAlphas(int n, int startPercent, int endPercent) {
    std::vector<int> alphas(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) alphas[static_cast<size_t>(i)] = FadeAlpha(i, n, startPercent, endPercent);
    return alphas;
}

int RoundUpToWhole(REAL value) {
    if (value <= 0) return 0;
    int whole = (int)value;
    return (REAL)whole == value ? whole : whole + 1;
}

BOOL HasFraction(REAL value) { return (REAL)(int)value != value; }

// Tight bounds of text added to a path, laid out at the origin or in layout.
RectF PathBounds(Font& font, const StringFormat* format, const CString& text, const RectF* layout) {
    RectF bounds(0, 0, 0, 0);
    if (text.IsEmpty()) return bounds;
    StringFormat defaultFormat;
    if (format == nullptr) format = &defaultFormat;
    FontFamily family;
    if (font.GetFamily(&family) != Ok) return bounds;
    GraphicsPath path;
    if (layout)
        path.AddString(text.GetString(), text.GetLength(), &family, font.GetStyle(), font.GetSize(), *layout, format);
    else
        path.AddString(text.GetString(), text.GetLength(), &family, font.GetStyle(), font.GetSize(), PointF(0, 0),
                       format);
    if (path.GetBounds(&bounds) != Ok) bounds = RectF(0, 0, 0, 0);
    return bounds;
}

// Bounds of text wrapped at width. Some GDI+ builds add only the first line of a wrapped layout
// to a path; when the laid-out lines do not fit the path's height, the layout's measured box is used.
RectF WrappedBounds(Font& font, const StringFormat* format, const CString& text, REAL width) {
    RectF layout(0, 0, width, 0);
    RectF bounds = PathBounds(font, format, text, &layout);
    if (text.IsEmpty()) return bounds;
    StringFormat defaultFormat;
    if (format == nullptr) format = &defaultFormat;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (dc == nullptr) return bounds;
    RectF box(0, 0, 0, 0);
    INT fitted = 0, lines = 0;
    {
        Graphics graphics(dc);
        if (graphics.MeasureString(text.GetString(), text.GetLength(), &font, layout, format, &box, &fitted, &lines) !=
            Ok)
            lines = 0;
    }
    ::DeleteDC(dc);
    REAL line = font.GetHeight(96.0f);
    if (lines > 1 && bounds.Height < (lines - 1) * line) return box;
    return bounds;
}

Size MeasureSingleLine(Font& font, const StringFormat* format, const CString& text) {
    RectF bounds = PathBounds(font, format, text, nullptr);
    REAL line = font.GetHeight(96.0f);
    int height = HasFraction(line) ? (int)(line + 4) : (int)line + 1;
    return Size(RoundUpToWhole(bounds.Width), height);
}

// A movable global block holding a copy of data; null when it cannot be made.
HGLOBAL CopyToGlobal(const void* data, DWORD length) {
    if (data == nullptr || length == 0) return nullptr;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, length);
    if (block == nullptr) return nullptr;
    void* dst = ::GlobalLock(block);
    if (dst == nullptr) {
        ::GlobalFree(block);
        return nullptr;
    }
    memcpy(dst, data, length);
    ::GlobalUnlock(block);
    return block;
}

// A stream that owns block (freed with the stream); on failure the block is freed here.
IStream* StreamOverGlobal(HGLOBAL block) {
    if (block == nullptr) return nullptr;
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream)) || stream == nullptr) {
        ::GlobalFree(block);
        return nullptr;
    }
    return stream;
}

BOOL IsDecoded(Image* image) {
    return image != nullptr && image->GetLastStatus() == Ok && image->GetWidth() > 0 && image->GetHeight() > 0;
}

// Decodes an image from a block the stream takes over.
BOOL DecodeImage(HGLOBAL block, BOOL useIcm, Image*& out) {
    out = nullptr;
    IStream* stream = StreamOverGlobal(block);
    if (stream == nullptr) return FALSE;
    Image* image = new Image(stream, useIcm);
    stream->Release();
    if (!IsDecoded(image)) {
        delete image;
        return FALSE;
    }
    out = image;
    return TRUE;
}

// A GDI+ bitmap decoded from a copy of data (no colour management); null when it does not decode.
Bitmap* DecodeBitmap(const void* data, DWORD length) {
    IStream* stream = StreamOverGlobal(CopyToGlobal(data, length));
    if (stream == nullptr) return nullptr;
    Bitmap* bitmap = new Bitmap(stream, FALSE);
    stream->Release();
    if (!IsDecoded(bitmap)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// Turns a decoded bitmap into a GDI bitmap over opaque black that out takes over.
BOOL TakeGdiBitmap(Bitmap* bitmap, CBitmap& out, SIZE& size) {
    if (bitmap == nullptr) return FALSE;
    HBITMAP handle = nullptr;
    Status status = bitmap->GetHBITMAP(Color(255, 0, 0, 0), &handle);
    delete bitmap;
    if (status != Ok || handle == nullptr) return FALSE;
    BITMAP bm = {};
    if (::GetObjectW(handle, sizeof(bm), &bm) != (int)sizeof(bm)) {
        ::DeleteObject(handle);
        return FALSE;
    }
    out.DeleteObject();
    out.Attach(handle);
    size.cx = bm.bmWidth;
    size.cy = bm.bmHeight;
    return TRUE;
}

// Bytes of a module resource, valid while the module stays loaded.
BOOL FindResourceBytes(UINT resourceId, LPCWSTR type, const void*& data, DWORD& length) {
    if (type == nullptr || *type == 0) return FALSE;
    HMODULE module = AfxGetResourceHandle();
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), type);
    if (info == nullptr) return FALSE;
    HGLOBAL loaded = ::LoadResource(module, info);
    length = ::SizeofResource(module, info);
    data = loaded ? ::LockResource(loaded) : nullptr;
    return data != nullptr && length > 0;
}

// The part of image on its own, so that a stretch of it starts at the origin of both images.
std::unique_ptr<Bitmap> CopyImagePart(Image* image, int srcX, int srcY, int srcWidth, int srcHeight) {
    std::unique_ptr<Bitmap> part(new Bitmap(srcWidth, srcHeight, PixelFormat32bppARGB));
    if (part->GetLastStatus() != Ok) return nullptr;
    Graphics copy(part.get());
    copy.SetCompositingMode(CompositingModeSourceCopy);
    if (copy.DrawImage(image, Rect(0, 0, srcWidth, srcHeight), srcX, srcY, srcWidth, srcHeight, UnitPixel) != Ok)
        return nullptr;
    return part;
}

std::unique_ptr<Bitmap> StretchCopiedPart(Bitmap& part, int width, int height, InterpolationMode interpolation) {
    std::unique_ptr<Bitmap> stretched(new Bitmap(width, height, PixelFormat32bppARGB));
    if (stretched->GetLastStatus() != Ok) return nullptr;
    Graphics stretch(stretched.get());
    stretch.SetCompositingMode(CompositingModeSourceCopy);
    stretch.SetInterpolationMode(interpolation);
    // The filter reads past the part's border at its edges: mirrored, those reads give the edge
    // pixels themselves instead of transparency.
    ImageAttributes mirrored;
    mirrored.SetWrapMode(WrapModeTileFlipXY);
    if (stretch.DrawImage(&part, Rect(0, 0, width, height), 0, 0, static_cast<INT>(part.GetWidth()),
                          static_cast<INT>(part.GetHeight()), UnitPixel, &mirrored) != Ok)
        return nullptr;
    return stretched;
}

// Whether every pixel of a copied part is transparent: stretched, it is transparent throughout.
bool IsClearPart(Bitmap& part) {
    const Rect all(0, 0, static_cast<INT>(part.GetWidth()), static_cast<INT>(part.GetHeight()));
    BitmapData bits;
    if (part.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &bits) != Ok) return false;
    bool clear = true;
    for (UINT y = 0; clear && y < bits.Height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(bits.Scan0) + static_cast<ptrdiff_t>(y) * bits.Stride;
        for (UINT x = 0; x < bits.Width; ++x) {
            if (row[x * 4 + 3] != 0) {
                clear = false;
                break;
            }
        }
    }
    part.UnlockBits(&bits);
    return clear;
}

// One stretched piece of a nine-part frame. Blended over what lies beneath, a piece whose pixels
// are all transparent adds nothing and is left out.
void DrawStretchedPiece(Graphics& graphics, Image* image, const Rect& dest, int srcX, int srcY, int srcWidth,
                        int srcHeight, InterpolationMode interpolation) {
    std::unique_ptr<Bitmap> part = CopyImagePart(image, srcX, srcY, srcWidth, srcHeight);
    if (part && graphics.GetCompositingMode() == CompositingModeSourceOver && IsClearPart(*part)) return;
    std::unique_ptr<Bitmap> stretched =
        part ? StretchCopiedPart(*part, dest.Width, dest.Height, interpolation) : nullptr;
    if (stretched)
        graphics.DrawImage(stretched.get(), dest, 0, 0, dest.Width, dest.Height, UnitPixel);
    else
        graphics.DrawImage(image, dest, srcX, srcY, srcWidth, srcHeight, UnitPixel);
}

}  // namespace

void DrawImageFrame(Graphics& graphics, Image* image, const CRect& dest, int srcX, int srcY, int srcWidth,
                    int srcHeight, int edge) {
    DrawImageFrameEdges(graphics, image, dest, srcX, srcY, srcWidth, srcHeight, edge, edge, edge, edge);
}

void DrawImageFrameEdges(Graphics& graphics, Image* image, const CRect& dest, int srcX, int srcY, int srcWidth,
                         int srcHeight, int left, int top, int right, int bottom) {
    if (image == nullptr) return;
    const int dw = dest.Width(), dh = dest.Height();
    const int l = left, t = top, r = right, b = bottom;
    struct Piece {
        int x, y, w, h, sx, sy, sw, sh;
    };
    const Piece pieces[9] = {
        {dest.left, dest.top, l, t, srcX, srcY, l, t},
        {dest.left, dest.top + t, l, dh - t - b, srcX, srcY + t, l, srcHeight - t - b},
        {dest.left, dest.bottom - b, l, b, srcX, srcY + srcHeight - b, l, b},
        {dest.left + l, dest.top, dw - l - r, t, srcX + l, srcY, srcWidth - l - r, t},
        {dest.right - r, dest.top, r, t, srcX + srcWidth - r, srcY, r, t},
        {dest.right - r, dest.top + t, r, dh - t - b, srcX + srcWidth - r, srcY + t, r, srcHeight - t - b},
        {dest.right - r, dest.bottom - b, r, b, srcX + srcWidth - r, srcY + srcHeight - b, r, b},
        {dest.left + l, dest.bottom - b, dw - l - r, b, srcX + l, srcY + srcHeight - b, srcWidth - l - r, b},
        {dest.left + l, dest.top + t, dw - l - r, dh - t - b, srcX + l, srcY + t, srcWidth - l - r, srcHeight - t - b},
    };
    const InterpolationMode interpolation = graphics.GetInterpolationMode();
    for (const Piece& p : pieces) {
        // A negative size would mirror the piece; such parts draw nothing.
        if (p.w <= 0 || p.h <= 0 || p.sw <= 0 || p.sh <= 0) continue;
        // Corners, and edges as long as their cell, are copied 1:1, which maps every pixel exactly.
        if (p.w == p.sw && p.h == p.sh) {
            graphics.DrawImage(image, Rect(p.x, p.y, p.w, p.h), p.sx, p.sy, p.sw, p.sh, UnitPixel);
            continue;
        }
        DrawStretchedPiece(graphics, image, Rect(p.x, p.y, p.w, p.h), p.sx, p.sy, p.sw, p.sh, interpolation);
    }
}

std::unique_ptr<Bitmap> MakeImageFrameEdges(Image* image, int width, int height, int srcX, int srcY, int srcWidth,
                                            int srcHeight, int left, int top, int right, int bottom,
                                            InterpolationMode interpolation) {
    // Pieces that overlap (edges wider or taller than the picture) are blended over each other
    // when drawn one by one: a copy of each could not stand for that.
    if (image == nullptr || width <= 0 || height <= 0 || left + right > width || top + bottom > height) return nullptr;
    std::unique_ptr<Bitmap> framed(new Bitmap(width, height, PixelFormat32bppARGB));
    if (framed->GetLastStatus() != Ok) return nullptr;
    Graphics graphics(framed.get());
    // Copied, not blended: each piece's own pixels, and transparency where no piece lies.
    graphics.SetCompositingMode(CompositingModeSourceCopy);
    graphics.SetInterpolationMode(interpolation);
    if (graphics.Clear(Color(0, 0, 0, 0)) != Ok) return nullptr;
    DrawImageFrameEdges(graphics, image, CRect(0, 0, width, height), srcX, srcY, srcWidth, srcHeight, left, top, right,
                        bottom);
    return framed;
}

std::unique_ptr<Bitmap> StretchImagePart(Image* image, int srcX, int srcY, int srcWidth, int srcHeight, int width,
                                         int height, InterpolationMode interpolation) {
    if (image == nullptr || srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<Bitmap> part = CopyImagePart(image, srcX, srcY, srcWidth, srcHeight);
    return part ? StretchCopiedPart(*part, width, height, interpolation) : nullptr;
}

namespace {
// A fade along columns or along rows: one alpha per column (or row), running linearly from the
// first to the last; returns the last one.
int DrawLinearFade(CDC& dest, CDC& src, const CRect& destRect, const CRect& srcRect, int startPercent, int endPercent,
                   bool vertical) {
    const int n = vertical ? destRect.Height() : destRect.Width();
    if (n <= 0) return 255;
    FadeBounds fb(dest, src);
    const bool sameSize = destRect.Size() == srcRect.Size();
    // Equal ends make it one alpha throughout: one blend of the whole rectangle, with the same rule
    // and clipping as a blend per column or row.
    const int firstAlpha = FadeAlpha(0, n, startPercent, endPercent);
    if (sameSize && firstAlpha == FadeAlpha(n - 1, n, startPercent, endPercent)) {
        BlendRect(dest, src, fb, destRect.left, destRect.top, destRect.Width(), destRect.Height(), srcRect.left,
                  srcRect.top, srcRect.Width(), srcRect.Height(), firstAlpha);
        return firstAlpha;
    }
    // One alpha per column or row, worked out once rather than for every pixel of it.
    const std::vector<int> alphas = FadeAlphas(n, startPercent, endPercent);
    if (sameSize && BlendInOnePass(
                        dest, src, fb, destRect, srcRect.TopLeft(),
                        [&](int i, int j) { return alphas[vertical ? j : i]; }, vertical))
        return alphas[n - 1];
    for (int i = 0; i < n; ++i) {
        if (vertical)
            BlendRect(dest, src, fb, destRect.left, destRect.top + i, destRect.Width(), 1, srcRect.left,
                      srcRect.top + i, srcRect.Width(), 1, alphas[i]);
        else
            BlendRect(dest, src, fb, destRect.left + i, destRect.top, 1, destRect.Height(), srcRect.left + i,
                      srcRect.top, 1, srcRect.Height(), alphas[i]);
    }
    return alphas[n - 1];
}
}  // namespace

int DrawHorizontalFade(CDC& dest, CDC& src, const CRect& destRect, const CRect& srcRect, int startPercent,
                       int endPercent) {
    return DrawLinearFade(dest, src, destRect, srcRect, startPercent, endPercent, false);
}

int DrawVerticalFade(CDC& dest, CDC& src, const CRect& destRect, const CRect& srcRect, int startPercent,
                     int endPercent) {
    return DrawLinearFade(dest, src, destRect, srcRect, startPercent, endPercent, true);
}

namespace {

// The four bytes a fill of the colour leaves in a pixel of a bitmap like dest's, read back as a
// 32-bit DIB reads them.
BOOL FilledPixel(CDC& dest, COLORREF colour, BYTE (&pixel)[4]) {
    CDC fill, copy;
    CBitmap fillImage, copyImage;
    void* bits = nullptr;
    copyImage.Attach(Create32BitTopDownDib(1, 1, &bits));
    if (!bits || !fill.CreateCompatibleDC(&dest) || !fillImage.CreateCompatibleBitmap(&dest, 1, 1) ||
        !copy.CreateCompatibleDC(&dest))
        return FALSE;
    HGDIOBJ oldFill = fill.SelectObject(fillImage.GetSafeHandle());
    HBITMAP oldCopy = copy.SelectObject(&copyImage);
    fill.FillSolidRect(0, 0, 1, 1, colour);
    copy.BitBlt(0, 0, 1, 1, &fill, 0, 0, SRCCOPY);
    ::GdiFlush();
    memcpy(pixel, bits, 4);
    copy.SelectObject(oldCopy);
    fill.SelectObject(oldFill);
    return TRUE;
}

// The colour's fade with a surface of the colour as large as the rectangle, for a dest that is no
// memory DC.
BOOL DrawColourFadeFromFill(CDC& dest, const CRect& destRect, COLORREF colour, BOOL vertical, int startPercent,
                            int endPercent) {
    const int w = destRect.Width(), h = destRect.Height();
    CDC fill;
    CBitmap image;
    if (!fill.CreateCompatibleDC(&dest) || !image.CreateCompatibleBitmap(&dest, w, h)) return FALSE;
    HGDIOBJ old = fill.SelectObject(image.GetSafeHandle());
    fill.FillSolidRect(0, 0, w, h, colour);
    const CRect all(0, 0, w, h);
    if (vertical)
        DrawVerticalFade(dest, fill, destRect, all, startPercent, endPercent);
    else
        DrawHorizontalFade(dest, fill, destRect, all, startPercent, endPercent);
    fill.SelectObject(old);
    return TRUE;
}

}  // namespace

BOOL DrawColourFade(CDC& dest, const CRect& destRect, COLORREF colour, BOOL vertical, int startPercent,
                    int endPercent) {
    const int n = vertical ? destRect.Height() : destRect.Width();
    if (n <= 0 || destRect.Width() <= 0) return TRUE;
    CRect bounds, area;
    if (!GetMemoryDcBounds(dest.GetSafeHdc(), bounds))
        return DrawColourFadeFromFill(dest, destRect, colour, vertical, startPercent, endPercent);
    if (!area.IntersectRect(destRect, bounds)) return TRUE;
    BYTE in[4];
    if (!FilledPixel(dest, colour, in)) return FALSE;
    const int w = area.Width(), h = area.Height();
    void* bits = nullptr;
    CBitmap image;
    image.Attach(Create32BitTopDownDib(w, h, &bits));
    CDC copy;
    if (!bits || !copy.CreateCompatibleDC(&dest)) return FALSE;
    HBITMAP old = copy.SelectObject(&image);
    copy.BitBlt(0, 0, w, h, &dest, area.left, area.top, SRCCOPY);
    ::GdiFlush();
    const std::vector<int> alphas = FadeAlphas(n, startPercent, endPercent);
    // Per alpha the colour's share of each byte and the weight of what lies beneath: the rule of
    // AlphaBlend's constant alpha, (colour x a + under x (255 - a) + 127) / 255.
    struct Step {
        int share[4];
        int keep;
    };
    auto stepOf = [&](int i) {
        const int a = alphas[static_cast<size_t>(i)];
        Step step;
        for (int c = 0; c < 4; ++c) step.share[c] = in[c] * a + 127;
        step.keep = 255 - a;
        return step;
    };
    BYTE* out = static_cast<BYTE*>(bits);
    if (vertical) {
        for (int y = 0; y < h; ++y) {
            const Step step = stepOf(area.top - destRect.top + y);
            for (int x = 0; x < w; ++x, out += 4)
                for (int c = 0; c < 4; ++c) out[c] = (BYTE)((step.share[c] + out[c] * step.keep) / 255);
        }
    } else {
        std::vector<Step> steps(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) steps[static_cast<size_t>(x)] = stepOf(area.left - destRect.left + x);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x, out += 4) {
                const Step& step = steps[static_cast<size_t>(x)];
                for (int c = 0; c < 4; ++c) out[c] = (BYTE)((step.share[c] + out[c] * step.keep) / 255);
            }
        }
    }
    dest.BitBlt(area.left, area.top, w, h, &copy, 0, 0, SRCCOPY);
    copy.SelectObject(old);
    return TRUE;
}

void DrawCornerFade(CDC& dest, CDC& src, CRect rect, int size) {
    if (size <= 0) return;
    FadeBounds fb(dest, src);
    const int x0 = rect.Width() - size, y0 = rect.Height() - size;
    const double step = 255.0 / size;
    const CRect square(x0, y0, x0 + size, y0 + size);
    if (BlendInOnePass(dest, src, fb, square, square.TopLeft(), [=](int i, int j) {
            double d = std::sqrt((double)i * i + (double)j * j);
            int alpha = (int)(255.0 - step * (d < size ? d : size));
            return alpha < 0 ? 0 : alpha;
        }))
        return;
    for (int j = 0; j < size; ++j) {
        // Neighbouring pixels of one row with the same alpha go in one blend.
        int runStart = 0, runAlpha = -1;
        for (int i = 0; i <= size; ++i) {
            int alpha = -1;
            if (i < size) {
                double d = std::sqrt((double)i * i + (double)j * j);
                alpha = (int)(255.0 - step * (d < size ? d : size));
                if (alpha < 0) alpha = 0;
            }
            if (alpha != runAlpha) {
                if (runAlpha >= 0 && i > runStart)
                    BlendRect(dest, src, fb, x0 + runStart, y0 + j, i - runStart, 1, x0 + runStart, y0 + j,
                              i - runStart, 1, runAlpha);
                runStart = i;
                runAlpha = alpha;
            }
        }
    }
}

void DrawRightArrow(Gdiplus::Graphics& graphics, const CRect& box, const Gdiplus::Color& colour) {
    const int w = box.Width(), h = box.Height();
    if (w <= 0 || h <= 0) return;
    Gdiplus::SolidBrush brush(colour);
    // Row j reaches in from the left edge in proportion to its distance from the nearer of the top
    // and bottom edges: the middle row (or two) the whole width.
    const int half = (h + 1) / 2;
    for (int j = 0; j < h; ++j) {
        const int reach = std::min(j, h - 1 - j) + 1;
        const int length = (w * reach + half - 1) / half;
        graphics.FillRectangle(&brush, box.left, box.top + j, length, 1);
    }
}

CPoint GetAlignOffset(int width, int height, int contentWidth, int contentHeight, UINT hAlign, UINT vAlign) {
    CPoint offset(0, 0);
    if (hAlign == 1)
        offset.x = (width - contentWidth) / 2;
    else if (hAlign == 2)
        offset.x = width - contentWidth;
    if (vAlign == 4)
        offset.y = (height - contentHeight) / 2;
    else if (vAlign == 8)
        offset.y = height - contentHeight;
    return offset;
}

Size GetTextSize(Font& font, CString text) {
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetFormatFlags(StringFormatFlagsNoWrap | StringFormatFlagsMeasureTrailingSpaces);
    return MeasureSingleLine(font, &format, text);
}

Size GetTextBounds(Font& font, const StringFormat* format, CString text) {
    return MeasureSingleLine(font, format, text);
}

Size GetTextBoundsInWidth(Font& font, const StringFormat* format, int width, CString text) {
    RectF bounds = WrappedBounds(font, format, text, (REAL)width);
    REAL line = font.GetHeight(96.0f);
    int e = HasFraction(line) ? (int)(line + 2) : (int)line + 1;
    int h = HasFraction(bounds.Height) ? (int)(bounds.Height + 2) : (int)bounds.Height + 1;
    return Size(RoundUpToWhole(bounds.Width), e < h ? h + 5 : e + 1);
}

std::unique_ptr<FontFamily> CreateFontFamily(const CString& faceName) {
    if (!faceName.IsEmpty()) {
        std::unique_ptr<FontFamily> family(new FontFamily(faceName.GetString()));
        if (family->GetLastStatus() == Ok && family->IsAvailable()) return family;
    }
    const FontFamily* generic = FontFamily::GenericSansSerif();
    if (generic != nullptr && generic->IsAvailable()) {
        std::unique_ptr<FontFamily> family(generic->Clone());
        if (family && family->GetLastStatus() == Ok) return family;
    }
    InstalledFontCollection installed;
    INT count = installed.GetFamilyCount();
    if (count > 0) {
        std::vector<FontFamily> families(count);
        INT found = 0;
        if (installed.GetFamilies(count, families.data(), &found) == Ok) {
            for (INT i = 0; i < found; ++i) {
                if (!families[i].IsAvailable()) continue;
                std::unique_ptr<FontFamily> family(families[i].Clone());
                if (family && family->GetLastStatus() == Ok) return family;
            }
        }
    }
    return nullptr;
}

std::unique_ptr<Font> CreatePixelFont(const CString& faceName, REAL size, INT style) {
    std::unique_ptr<FontFamily> family = CreateFontFamily(faceName);
    if (!family) return nullptr;
    std::unique_ptr<Font> font(new Font(family.get(), size, style, UnitPixel));
    if (font->GetLastStatus() != Ok && style != FontStyleRegular)
        font.reset(new Font(family.get(), size, FontStyleRegular, UnitPixel));
    if (font->GetLastStatus() != Ok) return nullptr;
    return font;
}

BOOL LoadImageFromMemory(const BYTE* data, int length, BOOL useIcm, Image*& out) {
    out = nullptr;
    if (data == nullptr || length <= 0) return FALSE;
    // A dialog whose controls share a picture decodes it once.
    if (Image* copy = CImageDecodeScope::FindCopy(data, length, useIcm)) {
        out = copy;
        return TRUE;
    }
    if (!DecodeImage(CopyToGlobal(data, (DWORD)length), useIcm, out)) return FALSE;
    CImageDecodeScope::Keep(data, length, useIcm, *out);
    return TRUE;
}

BOOL LoadImageFromResource(UINT resourceId, CString resourceType, BOOL useIcm, Image*& out) {
    out = nullptr;
    const void* data = nullptr;
    DWORD length = 0;
    if (!FindResourceBytes(resourceId, resourceType.GetString(), data, length)) return FALSE;
    return DecodeImage(CopyToGlobal(data, length), useIcm, out);
}

BOOL LoadImageFromFile(CString path, BOOL useIcm, Image*& out) {
    out = nullptr;
    if (path.IsEmpty()) return FALSE;
    CFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return FALSE;
    // Pictures beyond 1 GB are no skin images; refuse them rather than try to hold them.
    ULONGLONG fileLength = file.GetLength();
    if (fileLength == 0 || fileLength > 0x40000000) return FALSE;
    UINT length = (UINT)fileLength;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, length);
    void* dst = block ? ::GlobalLock(block) : nullptr;
    BOOL ok = dst != nullptr && file.Read(dst, length) == length;
    if (dst) ::GlobalUnlock(block);
    file.Close();
    if (!ok) {
        if (block) ::GlobalFree(block);
        return FALSE;
    }
    return DecodeImage(block, useIcm, out);
}

BOOL LoadIconResource(UINT iconId, HICON& out) {
    HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEW(iconId), RT_GROUP_ICON);
    if (::FindResourceW(module, MAKEINTRESOURCEW(iconId), RT_GROUP_ICON) == nullptr) return FALSE;
    HICON icon = ::LoadIconW(module, MAKEINTRESOURCEW(iconId));
    if (icon == nullptr) return FALSE;
    out = icon;
    return TRUE;
}

BOOL LoadFileIcon(CString path, HICON& out) {
    if (path.IsEmpty() || path.GetLength() >= MAX_PATH) return FALSE;
    // The shell may write the icon's source path back into the buffer.
    WCHAR buffer[MAX_PATH] = {};
    wcsncpy_s(buffer, MAX_PATH, path.GetString(), _TRUNCATE);
    WORD index = 0;
    HICON icon = ::ExtractAssociatedIconW(nullptr, buffer, &index);
    if (icon == nullptr) return FALSE;
    out = icon;
    return TRUE;
}

BOOL LoadIconFromMemory(const BYTE* data, int length, HICON& out) {
    if (data == nullptr || length <= 0) return FALSE;
    Bitmap* bitmap = DecodeBitmap(data, (DWORD)length);
    if (bitmap == nullptr) return FALSE;
    HICON icon = nullptr;
    Status status = bitmap->GetHICON(&icon);
    delete bitmap;
    if (status != Ok || icon == nullptr) return FALSE;
    out = icon;
    return TRUE;
}

BOOL LoadBitmapFromMemory(const BYTE* data, int length, CBitmap& out, SIZE& size) {
    if (data == nullptr || length <= 0) return FALSE;
    return TakeGdiBitmap(DecodeBitmap(data, (DWORD)length), out, size);
}

BOOL LoadBitmapFromResource(UINT resourceId, CBitmap& out, SIZE& size, CString resourceType) {
    const void* data = nullptr;
    DWORD length = 0;
    if (!FindResourceBytes(resourceId, resourceType.GetString(), data, length)) return FALSE;
    return TakeGdiBitmap(DecodeBitmap(data, length), out, size);
}

BOOL LoadBitmapFromFile(CString path, CBitmap& out, SIZE& size) {
    if (path.IsEmpty()) return FALSE;
    Bitmap* bitmap = new Bitmap(path.GetString(), FALSE);
    if (!IsDecoded(bitmap)) {
        delete bitmap;
        return FALSE;
    }
    return TakeGdiBitmap(bitmap, out, size);
}

HBITMAP Create32BitDib(const CRect& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rect.Width();
    info.bmiHeader.biHeight = rect.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

BITMAPINFO TopDown32BitInfo(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

BOOL CopyTopDown32Bits(HDC dest, int x, int y, int w, int h, const void* bits, int width, int height, int sx, int sy) {
    if (!bits || sx < 0 || sy < 0 || w <= 0 || h <= 0 || sx + w > width || sy + h > height) return FALSE;
    // The rows asked for are given as an image of their own that starts at its first row: where a
    // copy starts in another row, the systems count the source row of a top-down image differently.
    const BITMAPINFO info = TopDown32BitInfo(width, h);
    const BYTE* rows = static_cast<const BYTE*>(bits) + static_cast<size_t>(sy) * width * 4;
    return ::SetDIBitsToDevice(dest, x, y, w, h, sx, 0, 0, h, rows, &info, DIB_RGB_COLORS) != 0;
}

HBITMAP Create32BitTopDownDib(int width, int height, void** bits) {
    if (bits) *bits = nullptr;
    if (width <= 0 || height <= 0 || !bits) return nullptr;
    const BITMAPINFO info = TopDown32BitInfo(width, height);
    HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (dib && !*bits) {
        DeleteObject(dib);
        return nullptr;
    }
    return dib;
}

BOOL GetAverageColor(CDC* dc, CBitmap& bitmap, SIZE size, COLORREF& out) {
    BITMAP bm = {};
    if (bitmap.GetSafeHandle() == nullptr || bitmap.GetBitmap(&bm) != (int)sizeof(bm)) return FALSE;
    // The buffer follows the bitmap's own size, whatever the caller believes it is.
    const int width = bm.bmWidth, height = bm.bmHeight;
    const int cx = (size.cx > 0 && size.cx < width) ? size.cx : width;
    const int cy = (size.cy > 0 && size.cy < height) ? size.cy : height;
    if (width <= 0 || height <= 0 || cx <= 0 || cy <= 0) return FALSE;
    std::vector<BYTE> pixels;
    try {
        pixels.resize((size_t)width * (size_t)height * 4);
    } catch (...) {
        return FALSE;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: buffer row r is picture row r
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC memDc = ::CreateCompatibleDC(dc ? dc->GetSafeHdc() : nullptr);
    if (memDc == nullptr) return FALSE;
    int lines = ::GetDIBits(memDc, bitmap.GetSafeHandle(), 0, (UINT)height, pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(memDc);
    if (lines <= 0) return FALSE;
    const int rows = lines < cy ? lines : cy;
    unsigned long long red = 0, green = 0, blue = 0;
    for (int y = 0; y < rows; ++y) {
        const BYTE* p = pixels.data() + (size_t)y * width * 4;
        for (int x = 0; x < cx; ++x, p += 4) {
            blue += p[0];
            green += p[1];
            red += p[2];
        }
    }
    const unsigned long long count = (unsigned long long)rows * (unsigned long long)cx;
    out = RGB((BYTE)(red / count), (BYTE)(green / count), (BYTE)(blue / count));
    return TRUE;
}
