// The scroll-bar model: attributes, the model operations, thumb geometry along either axis, paging,
// dragging, arrow clicks and the three-slice drawing of track and thumb.
#include "controls/basic/COrvScroll.h"
#include "core/model/ScrollMapping.h"
#include "controls/basic/CImageButton.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {
// Vertical arrows are ids 1 (up) and 2 (down), horizontal ones 3 (left) and 4 (right).
const UINT kUpArrow = 1;
const UINT kDownArrow = 2;
const UINT kLeftArrow = 3;
const UINT kRightArrow = 4;

int Start(const CRect& rc, bool vertical) { return vertical ? rc.top : rc.left; }
int End(const CRect& rc, bool vertical) { return vertical ? rc.bottom : rc.right; }
int Along(CPoint p, bool vertical) { return vertical ? p.y : p.x; }

int ClampToInt(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}
}  // namespace

COrvScroll::COrvScroll(HWND hWnd, COrvObject* pParent) : COrvScroll(hWnd, pParent, kUpArrow, kDownArrow) {}

COrvScroll::COrvScroll(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible)
    : COrvScroll(hWnd, pParent, id, rc, bVisible, kUpArrow, kDownArrow) {}

COrvScroll::COrvScroll(HWND hWnd, COrvObject* pParent, UINT backId, UINT forwardId) : CControlBaseFont(hWnd, pParent) {
    MakeArrows(backId, forwardId, CRect());
    CalcThumbRect();
}

COrvScroll::COrvScroll(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible, UINT backId, UINT forwardId)
    : CControlBaseFont(hWnd, pParent, id, rc, CString(), bVisible, FALSE, TRUE, CString(), 12, 0), m_bOwnBar(TRUE) {
    MakeArrows(backId, forwardId, rc);
    CalcThumbRect();
}

void COrvScroll::MakeArrows(UINT backId, UINT forwardId, CRect rc) {
    const bool vertical = backId == kUpArrow;
    const CRect back = vertical ? CRect(rc.left, rc.top, rc.right, rc.top + m_nArrowLength)
                                : CRect(rc.left, rc.top, rc.left + m_nArrowLength, rc.bottom);
    const CRect forward = vertical ? CRect(rc.left, rc.bottom - m_nArrowLength, rc.right, rc.bottom)
                                   : CRect(rc.right - m_nArrowLength, rc.top, rc.right, rc.bottom);
    m_pBackArrow = new (std::nothrow) CImageButton(m_hWnd, this, backId, rc.IsRectEmpty() ? CRect() : back, TRUE);
    m_pForwardArrow =
        new (std::nothrow) CImageButton(m_hWnd, this, forwardId, rc.IsRectEmpty() ? CRect() : forward, TRUE);
    // Both arrows in one block of the child list, not two.
    m_vecControls.reserve(m_vecControls.size() + 2);
    for (CImageButton* arrow : {m_pBackArrow, m_pForwardArrow}) {
        if (!arrow) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Scroll bar %u: no memory for an arrow", m_uID);
            continue;
        }
        arrow->SetAttribute(L"tabstop", L"0", FALSE);
        AddControl(arrow);
    }
}

BOOL COrvScroll::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"scroll") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// ---- attributes -------------------------------------------------------------------------------

int COrvScroll::SafeRange(int value, LPCWSTR what) const {
    if (value >= 0) return value;
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Scroll bar %s: %s %d taken as 0", m_strName.GetString(), what, value);
    return 0;
}

int COrvScroll::ClampPosition(int pos) const { return std::min(std::max(pos, 0), std::max(m_nMaxRange, 0)); }

int COrvScroll::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    const bool range = name == L"maxrange" || name == L"curpos" || name == L"pagerange" || name == L"rowrange";
    if (!range) return E_FAIL;
    if (value.IsEmpty()) return E_FAIL;
    const int number = _wtoi(value);
    if (name == L"maxrange") {
        m_nMaxRange = SafeRange(number, L"maxrange");
        // A position given before the maximum waits for the end of loading.
        if (!bLoading) m_nCurrentPos = ClampPosition(m_nCurrentPos);
    } else if (name == L"curpos") {
        // While loading, the maximum may still follow; the position is clamped once all are read.
        m_nCurrentPos = bLoading ? number : ClampPosition(number);
    } else if (name == L"pagerange") {
        m_nPageRange = SafeRange(number, L"pagerange");
    } else {
        m_nRowRange = number;
    }
    CalcThumbRect();
    return bLoading ? 1 : 0;
}

BOOL COrvScroll::OnAttributesLoaded() {
    const int clamped = ClampPosition(m_nCurrentPos);
    if (clamped != m_nCurrentPos) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Scroll bar %s: curpos %d taken as %d", m_strName.GetString(),
                              m_nCurrentPos, clamped);
        m_nCurrentPos = clamped;
        CalcThumbRect();
    }
    return CControlBaseFont::OnAttributesLoaded();
}

int COrvScroll::OnAttributeArrowImage(CImageButton* arrow, CString value, BOOL bLoading) {
    if (value.IsEmpty() || !arrow) return E_FAIL;
    if (value.Left(5) == L"skin:") {
        CString file = OrvSystem::GetSkin(value);
        if (file.IsEmpty()) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Scroll bar %s: arrow image %s is not in the skin",
                                  m_strName.GetString(), value.GetString());
            return E_FAIL;
        }
        value = file;
    }
    if (!arrow->SetImage(value)) return E_FAIL;
    // The arrows and the thumb are placed by the next SetControlRect ("pos" comes last).
    m_nArrowLength = kArrowLength;
    return bLoading ? 1 : 0;
}

// ---- strip ------------------------------------------------------------------------------------

void COrvScroll::CutStrip(int columns, int rows) {
    m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth()) / columns;
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight()) / rows;
    if (m_sizeImage.cx <= 0 || m_sizeImage.cy <= 0)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Scroll bar %s: strip of %u x %u is too small for %d x %d cells",
                              m_strName.GetString(), m_pImage->GetWidth(), m_pImage->GetHeight(), columns, rows);
}

BOOL COrvScroll::LoadStripFile(CString file, int columns, int rows) {
    DeleteImage();
    Gdiplus::Image* image = nullptr;
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, image) || !image) {
        if (!OrvSystem::IsUndecodableImage(file))
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Scroll bar %s: image file %s could not be loaded",
                                  m_strName.GetString(), file.GetString());
        return FALSE;
    }
    m_pImage = image;
    CutStrip(columns, rows);
    return TRUE;
}

BOOL COrvScroll::LoadStripResource(UINT resourceId, CString resourceType, int columns, int rows) {
    DeleteImage();
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_bImageUseECM, image) || !image) return FALSE;
    m_pImage = image;
    CutStrip(columns, rows);
    return TRUE;
}

// ---- model ------------------------------------------------------------------------------------

BOOL COrvScroll::SetScrollMaxRange(int range) {
    m_nMaxRange = SafeRange(range, L"maximum");
    if (m_bAutoPage) m_nPageRange = 0;
    m_nCurrentPos = ClampPosition(m_nCurrentPos);
    CalcThumbRect();
    return TRUE;
}

BOOL COrvScroll::SetScrollCurrentPos(int pos) {
    CatchUpOwner();
    m_nCurrentPos = ClampPosition(pos);
    CalcThumbRect();
    return TRUE;
}

int64_t COrvScroll::ViewOffset(int64_t content, int64_t view) const {
    CatchUpOwner();
    return ScrollMapping::OffsetOfPosition(content, view, m_nCurrentPos, m_nMaxRange);
}

int COrvScroll::PositionShowing(int64_t content, int64_t view, int64_t top, int64_t bottom) const {
    CatchUpOwner();
    return ScrollMapping::PositionShowing(content, view, m_nCurrentPos, m_nMaxRange, top, bottom);
}

BOOL COrvScroll::ScrollRow(int rows) {
    CatchUpOwner();
    const int64_t wanted = static_cast<int64_t>(m_nCurrentPos) + static_cast<int64_t>(rows) * m_nRowRange;
    const int p = ClampPosition(ClampToInt(wanted));
    const BOOL changed = p != m_nCurrentPos;
    m_nCurrentPos = p;
    CalcThumbRect();
    return changed;
}

BOOL COrvScroll::SetScrollInfo(int maximum, int position, int page, int rowStep) {
    m_nMaxRange = SafeRange(maximum, L"maximum");
    m_nCurrentPos = ClampPosition(position);
    if (page != 0) {
        m_nPageRange = SafeRange(page, L"page");
        m_bAutoPage = FALSE;
    }
    if (rowStep != 0) m_nRowRange = rowStep;
    CalcThumbRect();
    return TRUE;
}

BOOL COrvScroll::SetScrollSize(int page, int rowStep) {
    m_nPageRange = SafeRange(page, L"page");
    if (page != 0) m_bAutoPage = FALSE;
    if (rowStep != 0) m_nRowRange = rowStep;
    CalcThumbRect();
    return TRUE;
}

int COrvScroll::MoveThumb(int) { return 0; }
int COrvScroll::CalcThumbRect() { return 0; }

// ---- geometry ---------------------------------------------------------------------------------

int COrvScroll::ThumbLength(int track) const {
    const int half = m_nArrowLength / 2;
    // The caller has made sure the maximum is above 0.
    double share = static_cast<double>(m_nPageRange) / static_cast<double>(m_nMaxRange) * track;
    int thumb = static_cast<int>(std::max(share, static_cast<double>(half)));
    if (thumb < 100) thumb = std::min(track - 50, 100);
    return thumb;
}

int COrvScroll::CalcThumbAlong(bool vertical) {
    const int start = Start(m_rc, vertical), end = End(m_rc, vertical);
    const int length = end - start;
    if (m_nPageRange == 0) {
        int page = length;
        if (static_cast<int64_t>(page) * 10 < m_nMaxRange) page = m_nMaxRange / 10;
        m_nPageRange = page;
        m_bAutoPage = TRUE;
    }
    if (m_nMaxRange <= 0) {
        // Nothing to scroll: no thumb, and nothing divides by the maximum.
        m_rcThumb = vertical ? CRect(m_rc.left, start, m_rc.right, start) : CRect(start, m_rc.top, start, m_rc.bottom);
        m_bShowThumb = FALSE;
        return m_nCurrentPos;
    }
    const int track = length - 2 * m_nArrowLength;
    const int half = m_nArrowLength / 2;
    const int thumb = ThumbLength(track);
    const double first = start + m_nArrowLength;
    double at = first + static_cast<double>(m_nCurrentPos) / m_nMaxRange * (track - thumb);
    at = std::max(at, first);
    at = std::min(at, static_cast<double>(end - m_nArrowLength - half));
    const int a = static_cast<int>(at);
    m_rcThumb = vertical ? CRect(m_rc.left, a, m_rc.right, a + thumb) : CRect(a, m_rc.top, a + thumb, m_rc.bottom);
    m_bShowThumb = m_nPageRange < m_nMaxRange;
    return m_nCurrentPos;
}

int COrvScroll::MoveThumbAlong(int delta, bool vertical) {
    if (delta == 0 || m_nMaxRange <= 0) return 0;
    const int start = Start(m_rc, vertical), end = End(m_rc, vertical);
    const int thumbStart = Start(m_rcThumb, vertical), thumbEnd = End(m_rcThumb, vertical);
    if (delta < 0 && thumbStart + delta < start + m_nArrowLength) delta = start + m_nArrowLength - thumbStart;
    if (delta > 0 && thumbEnd + delta > end - m_nArrowLength) delta = end - m_nArrowLength - thumbEnd;
    if (delta == 0) return 0;
    if (vertical)
        m_rcThumb.OffsetRect(0, delta);
    else
        m_rcThumb.OffsetRect(delta, 0);
    const int track = end - start - 2 * m_nArrowLength;
    const int travel = track - ThumbLength(track);
    int64_t pos = 0;
    if (travel > 0)
        pos = static_cast<int64_t>(Start(m_rcThumb, vertical) - start - m_nArrowLength) * m_nMaxRange / travel;
    m_nCurrentPos = ClampPosition(ClampToInt(pos));
    // A dragged thumb keeps its grip under the pointer.
    if (m_nThumbState == THUMB_PRESSED) m_nDragAnchor += delta;
    UpdateControl(TRUE, FALSE);
    // A handler may delete the bar: nothing of it is touched after the report.
    SendMessageToParent(MSG_SCROLL_CHANGE, static_cast<WPARAM>(m_nCurrentPos), 0);
    return delta;
}

void COrvScroll::SetControlRect(CRect rc) {
    m_rc = rc;
    CalcThumbRect();
    for (CControlBase* child : m_vecControls) {
        if ((child->GetShow() != FALSE) != (m_bShowThumb != FALSE)) child->SetControlVisible(m_bShowThumb);
        switch (child->GetID()) {
            case kUpArrow:
                child->SetRect(CRect(rc.left, rc.top, rc.right, rc.top + m_nArrowLength));
                break;
            case kDownArrow:
                child->SetRect(CRect(rc.left, rc.bottom - m_nArrowLength, rc.right, rc.bottom));
                break;
            case kLeftArrow:
                child->SetRect(CRect(rc.left, rc.top, rc.left + m_nArrowLength, rc.bottom));
                break;
            case kRightArrow:
                child->SetRect(CRect(rc.right - m_nArrowLength, rc.top, rc.right, rc.bottom));
                break;
            default:
                break;
        }
    }
}

// ---- input ------------------------------------------------------------------------------------

BOOL COrvScroll::LButtonDownAlong(CPoint point, bool vertical) {
    if (!m_bShowThumb || m_bDisable || m_nMaxRange <= 0) return FALSE;
    if (!m_rcThumb.PtInRect(point)) {
        const int track = End(m_rc, vertical) - Start(m_rc, vertical) - 2 * m_nArrowLength;
        const int step = ClampToInt(static_cast<int64_t>(track) * m_nPageRange / m_nMaxRange);
        return MoveThumb(Along(point, vertical) < Start(m_rcThumb, vertical) ? -step : step) != 0;
    }
    const BOOL changed = m_nThumbState != THUMB_PRESSED;
    m_nThumbState = THUMB_PRESSED;
    m_nDragAnchor = Along(point, vertical);
    if (!changed) return FALSE;
    // The thumb's look is part of the cache.
    m_bUpdate = FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvScroll::MouseMoveAlong(CPoint point, bool vertical) {
    if (!m_bShowThumb || m_bDisable) return FALSE;
    if (m_nThumbState == THUMB_PRESSED) {
        MoveThumb(Along(point, vertical) - m_nDragAnchor);
        return TRUE;
    }
    if (m_bMouseDown) return FALSE;
    const BOOL hover = m_rc.PtInRect(point);
    const int state = hover && m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    if (state == m_nThumbState && hover == m_bHover && m_bUpdate) return FALSE;
    m_nThumbState = state;
    m_bHover = hover;
    SetUpdate(FALSE, 0);
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvScroll::LButtonUpAlong(CPoint point) {
    if (!m_bShowThumb || m_bDisable) return FALSE;
    m_nDragAnchor = -1;
    const int state = m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    if (state == m_nThumbState) return FALSE;
    m_nThumbState = state;
    m_bUpdate = FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

LRESULT COrvScroll::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return OnControlMessage(uID, uMsg, wParam, lParam);
}

LRESULT COrvScroll::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // A bar that a skin places gets its own report back from the window or panel it stands in:
    // it goes on to the handlers, so they learn of the user's moves. The bar of a panel, list,
    // grid, tree or text reported to that control, which routes it back here: it goes no further.
    // No arrow sends this code.
    if (uMsg == MSG_SCROLL_CHANGE && uID == m_uID)
        return m_bOwnBar ? 0 : CControlBaseFont::OnControlMessage(uID, uMsg, wParam, lParam);
    if (uMsg != MSG_BUTTON_UP || !m_bShowThumb) return 0;
    if (uID == kUpArrow || uID == kLeftArrow)
        MoveThumb(-m_nRowRange);
    else if (uID == kDownArrow || uID == kRightArrow)
        MoveThumb(m_nRowRange);
    return 0;
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {
// One piece (track or thumb) in three slices: two caps at their size and the middle stretched;
// slice(to, sx, sy, sw, sh) draws the strip's sw x sh cell at sx, sy into the rectangle to.
template <class Slice>
void DrawPiece(Slice&& slice, const CRect& r, int cw, int ch, int index, bool vertical) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    if (vertical) {
        const int x0 = index * cw;
        slice(Gdiplus::Rect(r.left, r.top, r.Width(), ch), x0, 0, cw, ch);
        if (r.Height() > 2 * ch)
            slice(Gdiplus::Rect(r.left, r.top + ch, r.Width(), r.Height() - 2 * ch), x0, ch, cw, ch);
        slice(Gdiplus::Rect(r.left, r.bottom - ch, r.Width(), ch), x0, 2 * ch, cw, ch);
    } else {
        const int y0 = index * ch;
        slice(Gdiplus::Rect(r.left, r.top, cw, r.Height()), 0, y0, cw, ch);
        if (r.Width() > 2 * cw)
            slice(Gdiplus::Rect(r.left + cw, r.top, r.Width() - 2 * cw, r.Height()), cw, y0, cw, ch);
        slice(Gdiplus::Rect(r.right - cw, r.top, cw, r.Height()), 2 * cw, y0, cw, ch);
    }
}

// The slices pieces(slice) asks for, drawn from the strip onto the bar's w x h surface. GDI+ draws a
// picture onto a DC by rendering it into a surface of its own and blending that onto the DC, and
// makes that surface anew for every picture: the layer, of the bar's size, stands for it, cleared
// under each slice, drawn into and blended from in turn, which gives the pixels drawing onto the DC
// gives without a surface made for each slice. Without the layer (none could be made) the slices go
// onto the DC.
template <class Pieces>
void DrawSlices(CDC& bar, CTextLayer* layer, int w, int h, Gdiplus::Image* image, Pieces&& pieces) {
    if (layer && layer->Prepare(w, h)) {
        Gdiplus::Bitmap surface(w, h, layer->GetStride(), PixelFormat32bppPARGB, layer->GetBits());
        Gdiplus::Graphics graphics(&surface);
        if (surface.GetLastStatus() == Gdiplus::Ok && graphics.GetLastStatus() == Gdiplus::Ok) {
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            pieces([&](const Gdiplus::Rect& to, int sx, int sy, int sw, int sh) {
                // A pixel round the slice as well: left clear, it blends to what the bar held.
                CRect area(to.X - 1, to.Y - 1, to.X + to.Width + 1, to.Y + to.Height + 1);
                if (!area.IntersectRect(area, CRect(0, 0, w, h))) return;
                GdiFlush();
                for (int y = area.top; y < area.bottom; ++y)
                    memset(layer->GetBits() + static_cast<ptrdiff_t>(y) * layer->GetStride() + area.left * 4, 0,
                           static_cast<size_t>(area.Width()) * 4);
                graphics.DrawImage(image, to, sx, sy, sw, sh, Gdiplus::UnitPixel);
                graphics.Flush(Gdiplus::FlushIntentionSync);
                bar.AlphaBlend(area.left, area.top, area.Width(), area.Height(), &layer->GetDC(), area.left, area.top,
                               area.Width(), area.Height(), blend);
            });
            return;
        }
    }
    Gdiplus::Graphics graphics(bar.GetSafeHdc());
    pieces([&](const Gdiplus::Rect& to, int sx, int sy, int sw, int sh) {
        graphics.DrawImage(image, to, sx, sy, sw, sh, Gdiplus::UnitPixel);
    });
}
}  // namespace

void COrvScroll::DrawControl(CDC&, CRect) {}

void COrvScroll::DrawAlong(CDC& dc, bool vertical) {
    const int w = m_rc.Width(), h = m_rc.Height();
    if (w <= 0 || h <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, w, h);
        if (!m_memDC.GetSafeHdc()) return;
        DrawnLook look;
        look.thumb = m_rcThumb;
        look.state = m_nThumbState;
        look.hover = m_bHover;
        look.showThumb = m_bShowThumb;
        look.width = w;
        look.height = h;
        look.image = m_pImage;
        look.cell = m_sizeImage;
        look.arrow = m_nArrowLength;
        look.surface = m_cache.GetBitmap();
        // A wheel step moves the thumb by less than a pixel most of the time: when the look and
        // what lies beneath are as they were, the kept bar is what drawing it again would give.
        if (!m_kept) m_kept.reset(new (std::nothrow) KeptBar);
        KeptBar* kept = m_kept.get();
        const bool compared = kept && kept->beneath.Prepare(w, h) && kept->drawnOver.Prepare(w, h);
        if (compared) {
            kept->beneath.GetDC().BitBlt(0, 0, w, h, &dc, m_rc.left, m_rc.top, SRCCOPY);
            GdiFlush();
        }
        const size_t bytes = static_cast<size_t>(w) * 4 * static_cast<size_t>(h);
        const bool same = compared && kept->kept && look == kept->look &&
                          memcmp(kept->beneath.GetBits(), kept->drawnOver.GetBits(), bytes) == 0;
        if (!same) {
            if (kept) kept->kept = false;
            // The bar is drawn over what lies beneath it.
            m_memDC.BitBlt(0, 0, w, h, &dc, m_rc.left, m_rc.top, SRCCOPY);
            const int cw = m_sizeImage.cx, ch = m_sizeImage.cy;
            if (m_bShowThumb && m_pImage && cw > 0 && ch > 0) {
                CRect thumb = m_rcThumb;
                thumb.OffsetRect(-m_rc.left, -m_rc.top);
                DrawSlices(m_memDC, kept ? &kept->slices : nullptr, w, h, m_pImage, [&](auto&& slice) {
                    if (m_bHover) {
                        const CRect track = vertical ? CRect(0, m_nArrowLength, w, h - m_nArrowLength)
                                                     : CRect(m_nArrowLength, 0, w - m_nArrowLength, h);
                        DrawPiece(slice, track, cw, ch, 0, vertical);
                    }
                    DrawPiece(slice, thumb, cw, ch, 1 + std::min(std::max(m_nThumbState, 0), 2), vertical);
                });
            }
            if (compared) {
                memcpy(kept->drawnOver.GetBits(), kept->beneath.GetBits(), bytes);
                kept->look = look;
                kept->kept = true;
            }
        }
    }
    CopyCache(dc, m_rc.left, m_rc.top, w, h, 0, 0);
}
