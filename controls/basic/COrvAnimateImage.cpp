// The animated image: attributes, GIF loading through the block walker, the animation step and
// the rendering of every frame into its own cell of the cache.
#include "controls/basic/COrvAnimateImage.h"
#include "controls/basic/CGifBlockWalker.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace {
// A strip of equal frames is cut into at most this many.
const int kMaxFrames = 256;
// The render cache keeps at most this many frames side by side (a wider one would be an absurdly
// wide bitmap); the frames past them are drawn from their own pictures when shown.
const int kMaxCachedCells = 256;
// A GIF keeps at most this many frames; the first kMaxDecodedFrames are decoded at load, the rest
// stay as the small GIF each was cut into and are decoded when their turn comes.
const int kMaxGifFrames = 8192;
const int kMaxDecodedFrames = 256;
// A logical screen beyond this is a lying header: decoding it would ask for gigabytes.
const int kMaxGifSide = 4096;
// The cache holds at most this many pixels; a larger one keeps the first cells that fit.
const int64_t kMaxCachePixels = 16 * 1024 * 1024;

// A decoded GIF frame is indexed; drawn as such onto a surface made like the screen (as the
// window's is), GDI+ paints its transparent colour black. In 32-bit ARGB the transparency is alpha
// and survives on every surface. The frame is replaced; on failure the indexed one stays.
void ToAlphaFormat(Gdiplus::Image*& picture) {
    if (!picture || (picture->GetPixelFormat() & PixelFormatIndexed) == 0) return;
    const int width = static_cast<int>(picture->GetWidth()), height = static_cast<int>(picture->GetHeight());
    if (width <= 0 || height <= 0) return;
    std::unique_ptr<Gdiplus::Bitmap> argb(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
    if (argb->GetLastStatus() != Gdiplus::Ok) return;
    {
        Gdiplus::Graphics graphics(argb.get());
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        if (graphics.DrawImage(picture, Gdiplus::Rect(0, 0, width, height), 0, 0, width, height, Gdiplus::UnitPixel) !=
            Gdiplus::Ok)
            return;
    }
    delete picture;
    picture = argb.release();
}
}  // namespace

COrvAnimateImage::COrvAnimateImage(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {
    SetImageCount(10);
}

COrvAnimateImage::COrvAnimateImage(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, UINT, UINT, BOOL bVisible,
                                   BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, CString(), bVisible, bDisable, TRUE, CString(), 12, 0) {
    SetImageCount(10);
}

COrvAnimateImage::~COrvAnimateImage() { ClearFrames(); }

void COrvAnimateImage::ClearFrames() {
    for (GifFrameInfo& frame : m_vecFrame) delete frame.picture;
    m_vecFrame.clear();
}

BOOL COrvAnimateImage::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"animateimg") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

int COrvAnimateImage::TicksForDelay(int delay) { return delay <= 1 ? 1 : (delay + 2) / 3; }

void COrvAnimateImage::SetFrameCount(int count) {
    const int limit = m_bIsGif ? static_cast<int>(m_vecFrame.size()) : kMaxFrames;
    const int clamped = std::min(std::max(count, 1), std::max(limit, 1));
    if (clamped != count)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: frame count %d taken as %d",
                              m_strName.GetString(), count, clamped);
    if (clamped != m_nMaxIndex) m_bUpdate = FALSE;
    m_nMaxIndex = clamped;
    // The frame shown stays one of the frames there are.
    if (m_nIndex >= m_nMaxIndex) m_nIndex = 0;
}

// ---- attributes -------------------------------------------------------------------------------

int COrvAnimateImage::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"img-gif") return OnAttributeGif(std::move(value), bLoading);
    if (name == L"maxindex") return OnAttributeMaxIndex(std::move(value), bLoading);
    if (name == L"index") {
        const int index = ParseDecimal(value);
        const int clamped = std::min(std::max(index, 0), m_nMaxIndex - 1);
        if (clamped != index)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: index %d taken as %d",
                                  m_strName.GetString(), index, clamped);
        m_nIndex = clamped;
        return 1;
    }
    if (name == L"timer-count") {
        m_nTimerCount = ParseDecimal(value);
        return 1;
    }
    if (name == L"run") {
        if (value.IsEmpty()) return E_FAIL;
        SetRun(value == L"1", -1);
        return 1;
    }
    return E_FAIL;
}

int COrvAnimateImage::OnAttributeGif(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    if (value.Left(5) == L"skin:") {
        CString file = OrvSystem::GetSkin(value);
        if (file.IsEmpty()) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: %s is not in the skin",
                                  m_strName.GetString(), value.GetString());
            return E_FAIL;
        }
        value = file;
    }
    if (value.Find(L'.') >= 0 && !LoadGif(value)) return E_FAIL;
    return bLoading ? 1 : 0;
}

int COrvAnimateImage::OnAttributeMaxIndex(CString value, BOOL bLoading) {
    if (value.IsEmpty() || (!m_pImage && !m_bIsGif)) return E_FAIL;
    SetFrameCount(ParseDecimal(value));
    SetImageCount(m_nMaxIndex);
    if (!m_bIsGif && m_pImage) {
        m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth()) / m_nMaxIndex;
        m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    }
    UpdateControl(TRUE, FALSE);
    return bLoading ? 1 : 0;
}

// ---- loading ----------------------------------------------------------------------------------

BOOL COrvAnimateImage::LoadGif(CString file) {
    m_bIsGif = FALSE;
    ClearFrames();
    m_bUpdate = FALSE;
    BYTE* raw = nullptr;
    DWORD size = 0;
    if (!OrvSystem::LoadFileToBuffer(file, raw, size) || !raw) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: %s could not be read", m_strName.GetString(),
                              file.GetString());
        return FALSE;
    }
    const std::unique_ptr<BYTE[]> bytes(raw);
    SetImageCount(1);
    if (size < 3 || memcmp(bytes.get(), "GIF", 3) != 0) {
        // Not a GIF: a strip of equal frames, cut once "maxindex" says how many. A file that is no
        // picture either fails (the loader has logged why).
        return SetImageFile(file);
    }

    CGifBlockWalker walker(bytes.get(), size);
    if (!walker.ReadHeader()) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: GIF %s unusable: %s", m_strName.GetString(),
                              file.GetString(), walker.GetFault());
        return FALSE;
    }
    const int screenWidth = walker.GetScreenWidth(), screenHeight = walker.GetScreenHeight();
    if (screenWidth <= 0 || screenHeight <= 0 || screenWidth > kMaxGifSide || screenHeight > kMaxGifSide) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: GIF %s has a %d x %d screen",
                              m_strName.GetString(), file.GetString(), screenWidth, screenHeight);
        return FALSE;
    }
    m_bIsGif = TRUE;
    m_sizeImage = CSize(screenWidth, screenHeight);

    int counted = 0;
    while (counted < kMaxGifFrames && walker.NextFrame()) ++counted;
    if (walker.GetFaultOffset() >= 0)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR,
                              L"Animated image %s: GIF %s: %s at byte %lld of %lu; %d frames kept",
                              m_strName.GetString(), file.GetString(), walker.GetFault(), walker.GetFaultOffset(),
                              static_cast<unsigned long>(size), counted);
    else if (counted == kMaxGifFrames)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: GIF %s: only the first %d frames are kept",
                              m_strName.GetString(), file.GetString(), kMaxGifFrames);
    if (counted == 0) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: GIF %s has no frame", m_strName.GetString(),
                              file.GetString());
        m_bIsGif = FALSE;
        return FALSE;
    }

    walker.Reset();
    std::vector<BYTE> gif;
    for (int i = 0; i < counted; ++i) {
        GifFrameInfo info;
        if (!walker.CutFrame(gif, info)) break;
        // A frame that claims to reach beyond the logical screen is cut back to it.
        info.left = std::min(info.left, screenWidth);
        info.top = std::min(info.top, screenHeight);
        info.width = std::min(info.width, screenWidth - info.left);
        info.height = std::min(info.height, screenHeight - info.top);
        if (i >= kMaxDecodedFrames) {
            info.packed = gif;
        } else {
            if (!LoadImageFromMemory(gif.data(), static_cast<int>(gif.size()), m_bImageUseECM, info.picture))
                OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Animated image %s: GIF %s: frame %d could not be decoded",
                                      m_strName.GetString(), file.GetString(), i);
            ToAlphaFormat(info.picture);
        }
        m_vecFrame.push_back(std::move(info));
    }
    if (m_vecFrame.empty()) {
        m_bIsGif = FALSE;
        return FALSE;
    }
    if (counted == 1) {
        // One frame is a plain picture; the frame count stays as it was.
        Gdiplus::Image* picture = m_vecFrame[0].picture;
        m_vecFrame[0].picture = nullptr;
        ClearFrames();
        m_bIsGif = FALSE;
        DeleteImage();
        if (!picture) return FALSE;
        m_pImage = picture;
        OnImageLoaded();
        return TRUE;
    }
    // Only frames that were cut are shown: the count follows the list, not the walk.
    m_nMaxIndex = static_cast<int>(m_vecFrame.size());
    if (m_nIndex >= m_nMaxIndex) m_nIndex = 0;
    m_nTimerCount = TicksForDelay(m_vecFrame[0].delay);
    m_nCount = 0;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// ---- running ----------------------------------------------------------------------------------

BOOL COrvAnimateImage::SetRun(BOOL bRun, int index) {
    if (m_bDisable) return FALSE;
    const BOOL wasRunning = m_bRunTime;
    const int wasIndex = m_nIndex;
    m_bRunTime = bRun ? TRUE : FALSE;
    if (index >= 0 && index < m_nMaxIndex && index != m_nIndex) {
        m_nIndex = index;
        m_nCount = 0;
        // The frame now shown keeps its own delay.
        if (m_bIsGif && m_nIndex < static_cast<int>(m_vecFrame.size()))
            m_nTimerCount = TicksForDelay(m_vecFrame[m_nIndex].delay);
    }
    if (IsVisible() && (wasRunning != m_bRunTime || wasIndex != m_nIndex)) UpdateControl(FALSE, FALSE);
    return m_bRunTime;
}

BOOL COrvAnimateImage::OnControlTimer() {
    if (!m_bRunTime || !m_bIsVisible) return FALSE;
    if (++m_nCount < m_nTimerCount) return FALSE;
    m_nCount = 0;
    // The cached cells already hold every frame: a step only picks another one.
    if (++m_nIndex >= m_nMaxIndex) m_nIndex = 0;
    if (IsVisible()) UpdateControl(FALSE, FALSE);
    if (m_bIsGif && m_nIndex < static_cast<int>(m_vecFrame.size()))
        m_nTimerCount = TicksForDelay(m_vecFrame[m_nIndex].delay);
    return TRUE;
}

// ---- drawing ----------------------------------------------------------------------------------

void COrvAnimateImage::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    const CPoint offset = GetAlignOffset(width, height, m_sizeImage.cx, m_sizeImage.cy, GetAlignFlag(m_uAlignment),
                                         GetVAlignFlag(m_uVAlignment));
    if (!m_bUpdate) {
        const int64_t cellPixels = static_cast<int64_t>(width) * height;
        const int fit = static_cast<int>(
            std::max<int64_t>(1, std::min<int64_t>({m_nMaxIndex, kMaxCachedCells, kMaxCachePixels / cellPixels})));
        UpdateMemDC(dc, width * fit, height);
        if (!m_memDC.GetSafeHdc()) {
            m_nCachedCells = 0;
            return;
        }
        // When not every frame fits, the last cell is kept free: a frame past the cached ones is
        // drawn there from its decoded picture when its turn comes.
        m_nCachedCells = fit < m_nMaxIndex ? fit - 1 : fit;
        // What lies behind the control, once per cell: every frame is drawn over it alone.
        for (int cell = 0; cell < m_nCachedCells; ++cell)
            m_memDC.BitBlt(cell * width, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        for (int cell = 0; cell < m_nCachedCells; ++cell) RenderCell(graphics, cell, cell, width, height, offset);
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    if (m_nIndex >= m_nCachedCells && m_nIndex < m_nMaxIndex) {
        const int spare = m_nCachedCells;
        // The cache is valid, so nothing has selected it for this drawing.
        m_cache.Select();
        m_memDC.BitBlt(spare * width, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        {
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            RenderCell(graphics, m_nIndex, spare, width, height, offset);
            graphics.Flush(Gdiplus::FlushIntentionSync);
        }
        CopyCache(dc, m_rc.left, m_rc.top, width, height, spare * width, 0);
        return;
    }
    const int cell = m_nIndex >= 0 && m_nIndex < m_nCachedCells ? m_nIndex : 0;
    CopyCache(dc, m_rc.left, m_rc.top, width, height, cell * width, 0);
}

void COrvAnimateImage::RenderCell(Gdiplus::Graphics& graphics, int frameIndex, int cell, int width, int height,
                                  CPoint offset) {
    // A frame decoded for this drawing alone goes when it is done.
    std::unique_ptr<Gdiplus::Image> unpacked;
    const int left = cell * width;
    Gdiplus::Image* picture = nullptr;
    int sx = 0, sy = 0, sw = 0, sh = 0, dx = 0, dy = 0;
    if (m_bIsGif) {
        if (frameIndex >= static_cast<int>(m_vecFrame.size())) return;
        const GifFrameInfo& frame = m_vecFrame[frameIndex];
        picture = frame.picture;
        if (!picture && !frame.packed.empty()) {
            // A frame kept packed is decoded for this drawing only.
            Gdiplus::Image* decoded = nullptr;
            if (LoadImageFromMemory(frame.packed.data(), static_cast<int>(frame.packed.size()), m_bImageUseECM,
                                    decoded))
                ToAlphaFormat(decoded);
            unpacked.reset(decoded);
            picture = decoded;
        }
        if (!picture) return;
        sw = frame.width;
        sh = frame.height;
        // A decoder gives either the whole logical screen with the frame in its place or just the
        // frame's own rectangle.
        const int pw = static_cast<int>(picture->GetWidth()), ph = static_cast<int>(picture->GetHeight());
        const bool screenSized = pw >= frame.left + frame.width && ph >= frame.top + frame.height;
        sx = screenSized ? frame.left : 0;
        sy = screenSized ? frame.top : 0;
        dx = left + offset.x + frame.left;
        dy = offset.y + frame.top;
    } else {
        picture = m_pImage;
        sx = frameIndex * m_sizeImage.cx;
        sw = m_sizeImage.cx;
        sh = m_sizeImage.cy;
        dx = left + offset.x;
        dy = offset.y;
    }
    if (!picture) return;
    // The source never reaches outside the decoded picture, whatever the file claimed.
    sw = std::min(sw, static_cast<int>(picture->GetWidth()) - sx);
    sh = std::min(sh, static_cast<int>(picture->GetHeight()) - sy);
    if (sw <= 0 || sh <= 0) return;
    const bool clip = dx < left || dx + sw > left + width;
    if (clip) graphics.SetClip(Gdiplus::Rect(left, 0, width, height));
    graphics.DrawImage(picture, Gdiplus::Rect(dx, dy, sw, sh), sx, sy, sw, sh, Gdiplus::UnitPixel);
    if (clip) graphics.ResetClip();
}
