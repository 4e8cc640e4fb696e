// The picture control: attributes, show modes and rendering into its one-cell cache.
#include "controls/basic/COrvPicture.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

namespace {
// More tiles than this in one direction come from a picture a few pixels wide on a huge control.
const int kMaxTilesPerRow = 4096;
}  // namespace

// Each change of mode, margin or picture ends up in one cached image: DrawControl rebuilds it when
// m_bUpdate is false and otherwise copies it out as it is. A rebuild starts from the background,
// then RenderPicture picks the drawing by m_nShowMode, with RenderTiles doing the repeated one.
// Drawing inside the cache uses coordinates from 0,0, and m_rc's position matters just for reading
// the background and for the final copy.
COrvPicture::COrvPicture(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) { SetImageCount(1); }

COrvPicture::COrvPicture(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible)
    : CControlBaseFont(hWnd, pParent, id, rc, CString(), bVisible, FALSE, TRUE, CString(), 12, 0) {
    SetImageCount(1);
}

COrvPicture::~COrvPicture() = default;

BOOL COrvPicture::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"img") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

int COrvPicture::SetAttribute(CString name, CString value, BOOL bLoading) {
    // Base attributes finish here, so both strings can be moved away. The second call passes
    // copies instead, because name and value are still compared below when the base answers with a
    // negative result.
    if (IsBaseAttribute(name)) return CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    int* margin = nullptr;
    if (name == L"framesize")
        margin = &m_nFrameSize;
    else if (name == L"width-lt")
        margin = &m_nWLT;
    else if (name == L"height-lt")
        margin = &m_nHLT;
    else if (name == L"width-rb")
        margin = &m_nWRB;
    else if (name == L"height-rb")
        margin = &m_nHRB;
    if (margin) {
        *margin = ParseDecimal(value);
        return 1;
    }
    if (name == L"mode") {
        // The position in this table is the stored mode, so the order must match the enum in the
        // header: "frame" is at index 3, which is MODE_FRAME. A new mode needs its entry at the
        // same place in both, and a higher loop count.
        static const LPCTSTR kModes[] = {L"normal", L"tile", L"extrude", L"frame", L"mid"};
        for (int i = 0; i < 5; ++i) {
            if (value == kModes[i]) {
                m_nShowMode = i;
                return 1;
            }
        }
        // The mode set before stays in force after an unknown name.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Picture %s: unknown mode %s", m_strName.GetString(),
                              value.GetString());
        return E_FAIL;
    }
    return E_FAIL;
}

BOOL COrvPicture::SetShowMode(int mode, int frameSize) {
    // The edge size matters to MODE_FRAME alone. Asking for MODE_TILE again with 8 instead of 3
    // answers FALSE, and the 8 is not stored.
    if (mode == m_nShowMode && (mode != MODE_FRAME || frameSize == m_nFrameSize)) return FALSE;
    m_nFrameSize = frameSize;
    m_nShowMode = mode;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// Unlike SetShowMode this compares nothing: the same four margins given again still ask for a
// repaint and answer TRUE.
BOOL COrvPicture::SetShowModeMID(int left, int top, int right, int bottom) {
    m_nShowMode = MODE_MID;
    m_nWLT = left;
    m_nHLT = top;
    m_nWRB = right;
    m_nHRB = bottom;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void COrvPicture::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, width, height);
        // Without a memory DC there is nothing to render into or copy from, so this draw leaves
        // the target untouched.
        if (!m_memDC.GetSafeHdc()) return;
        // What lies behind shows through the picture's transparent parts.
        m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        // The Graphics object lives just inside this block. It is destroyed before CopyCache reads
        // the bitmap, so no GDI+ drawing is still pending by then.
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        RenderPicture(graphics, width, height);
    }
    CopyCache(dc, m_rc.left, m_rc.top, width, height, 0, 0);
}

void COrvPicture::RenderPicture(Gdiplus::Graphics& graphics, int width, int height) {
    const int fw = m_sizeImage.cx;
    const int fh = m_sizeImage.cy;
    // A zero-size picture (or none) leaves the background alone in every mode.
    if (!m_pImage || fw <= 0 || fh <= 0) return;
    switch (m_nShowMode) {
        case MODE_TILE:
            RenderTiles(graphics, width, height, fw, fh);
            break;
        case MODE_EXTRUDE: {
            // Without it the stretch blends the picture's outer half-pixel with transparency.
            Gdiplus::ImageAttributes edges;
            edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
            graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, width, height), 0, 0, fw, fh, Gdiplus::UnitPixel, &edges);
            break;
        }
        case MODE_FRAME:
            DrawImageFrame(graphics, m_pImage, CRect(0, 0, width, height), 0, 0, fw, fh, m_nFrameSize);
            break;
        case MODE_MID:
            DrawImageFrameEdges(graphics, m_pImage, CRect(0, 0, width, height), 0, 0, fw, fh, m_nWLT, m_nHLT, m_nWRB,
                                m_nHRB);
            break;
        // Takes MODE_NORMAL and also any number without a case of its own, since SetShowMode
        // stores the mode unchecked.
        default: {
            const CPoint at =
                GetAlignOffset(width, height, fw, fh, GetAlignFlag(m_uAlignment), GetVAlignFlag(m_uVAlignment));
            // The target size is given in full so that the picture is drawn pixel for pixel; with
            // a position alone, GDI+ would scale it by the resolution stored in the picture.
            graphics.DrawImage(m_pImage, Gdiplus::Rect(at.x, at.y, fw, fh), 0, 0, fw, fh, Gdiplus::UnitPixel);
            break;
        }
    }
}

void COrvPicture::RenderTiles(Gdiplus::Graphics& graphics, int width, int height, int fw, int fh) {
    // Both divisions rely on RenderPicture having turned away sizes of 0 or less. A picture 1
    // pixel wide on a control 5000 wide gives 5000, above 4096, and takes the brush; one 2 pixels
    // wide gives 2500 and goes through the loops.
    if (width / fw > kMaxTilesPerRow || height / fh > kMaxTilesPerRow) {
        // The same tiling from the same origin, in one fill instead of a draw per tile.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Picture %s: %d x %d tiles are too many to draw one by one",
                              m_strName.GetString(), width / fw + 1, height / fh + 1);
        Gdiplus::TextureBrush brush(m_pImage, Gdiplus::WrapModeTile, 0, 0, fw, fh);
        graphics.FillRectangle(&brush, 0, 0, width, height);
        return;
    }
    // Tiles on the right and bottom edges are cut, not scaled.
    for (int x = 0; x < width; x += fw) {
        // With a width of 100 and tiles of 40, x runs through 0, 40 and 80, and the last tile is
        // 20 wide. The same w and h serve as source and target size, which is what keeps a cut
        // tile unscaled.
        const int w = std::min(fw, width - x);
        for (int y = 0; y < height; y += fh) {
            const int h = std::min(fh, height - y);
            graphics.DrawImage(m_pImage, Gdiplus::Rect(x, y, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
        }
    }
}
