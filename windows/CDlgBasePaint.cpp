// CDlgBase: double-buffered painting, the background (colour or picture, fades), layered style and region.
#include "windows/CDlgBase.h"
#include "core/model/CControlBase.h"
#include "core/model/CControlBaseFont.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/CStartupTrace.h"
#include "core/drawing/CImageDecodeScope.h"
#include "core/xml/CXmlDocument.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "controls/basic/SelectBoxSelectInfo.h"
#include "windows/CDlgPopup.h"
#include <commctrl.h>
#include <shlwapi.h>
#include <algorithm>

// ---------------------------------------------------------------- painting and background

namespace {
long long Area(const CRect& rc) { return static_cast<long long>(rc.Width()) * rc.Height(); }

// Whether a cover drawn after the given place in the painting order holds the whole of part; with
// fromStart any cover counts (the background is drawn before every control).
template <class Cover>
bool CoveredAfter(const Cover* covers, int count, size_t order, const CRect& part, bool fromStart) {
    for (int k = 0; k < count; ++k) {
        const CRect& rc = covers[k].rect;
        if ((fromStart || covers[k].order > order) && part.left >= rc.left && part.top >= rc.top &&
            part.right <= rc.right && part.bottom <= rc.bottom)
            return true;
    }
    return false;
}
}  // namespace

void CDlgBase::OnPaint() {
    CStartupTrace::Scope trace(CStartupTrace::PHASE_PAINT);
    CPaintDC dc(this);
    if (IsIconic()) return;  // validated, nothing drawn
    CRect client;
    GetClientRect(&client);
    // The paint rectangle is the update region's bounding box: the same rectangle GetUpdateRect
    // gives, without that call's cost on every paint.
    PaintClient(dc, client, CRect(dc.m_ps.rcPaint));
}

void CDlgBase::PaintClient(CDC& dc, CRect client, CRect update) {
    if (client.IsRectEmpty() || !update.IntersectRect(update, client)) return;
    if (!PreparePaintBuffer(dc, client.Size())) {
        // No memory for the buffer: paint straight into the window rather than show nothing.
        DrawBackground(dc, client, update);
        return;
    }
    DrawBackground(m_paintDC, client, update);
    dc.BitBlt(update.left, update.top, update.Width(), update.Height(), &m_paintDC, update.left, update.top, SRCCOPY);
}

BOOL CDlgBase::PreparePaintBuffer(CDC& like, CSize size) {
    if (m_paintDC.GetSafeHdc() && m_paintSize == size) return TRUE;
    ReleasePaintBuffer();
    // A 32-bit image like the controls' render caches, which are copied into it from their memory: a
    // buffer made like the window took those copies measurably slower.
    void* paintBits = nullptr;
    if (!m_paintDC.CreateCompatibleDC(&like) ||
        !m_paintImage.Attach(Create32BitTopDownDib(size.cx, size.cy, &paintBits))) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Dialog %s: no %d x %d paint buffer", m_strName.GetString(),
                              size.cx, size.cy);
        ReleasePaintBuffer();
        return FALSE;
    }
    m_hOldPaintBitmap = static_cast<HBITMAP>(m_paintDC.SelectObject(&m_paintImage));
    m_paintSize = size;
    return TRUE;
}

void CDlgBase::ReleasePaintBuffer() {
    if (m_paintDC.GetSafeHdc() && m_hOldPaintBitmap) m_paintDC.SelectObject(m_hOldPaintBitmap);
    m_hOldPaintBitmap = nullptr;
    m_paintDC.DeleteDC();
    m_paintImage.DeleteObject();
    m_paintSize = CSize(0, 0);
}

// The cached picture covers (1, 1) to (w, h): the strips one beyond its right and bottom edges
// show the fill colour rather than pixels from outside the cache. Only what the picture leaves
// uncovered is filled, and nothing where a control's opaque cache is copied over all of update.
void CDlgBase::DrawBackground(CDC& dc, CRect, CRect update) {
    PaintCover covers[kMaxPaintCovers];
    const int count = CollectPaintCovers(update, covers);
    CRect picture;
    if (CoveredAfter(covers, count, 0, update, true)) {
        // A control's opaque cache copied later hides the whole of it.
    } else if (!m_bDrawImage || !m_MemBKDC.GetSafeHdc() ||
               !picture.IntersectRect(CRect(1, 1, m_sizeBKImage.cx, m_sizeBKImage.cy), update)) {
        dc.FillSolidRect(&update, m_clrBK);
    } else {
        const CRect strips[4] = {
            CRect(update.left, update.top, update.right, picture.top),
            CRect(update.left, picture.bottom, update.right, update.bottom),
            CRect(update.left, picture.top, picture.left, picture.bottom),
            CRect(picture.right, picture.top, update.right, picture.bottom),
        };
        for (const CRect& strip : strips) {
            if (!strip.IsRectEmpty()) dc.FillSolidRect(&strip, m_clrBK);
        }
        dc.BitBlt(picture.left, picture.top, picture.Width(), picture.Height(), &m_MemBKDC, picture.left, picture.top,
                  SRCCOPY);
    }
    DrawControls(dc, update);
}

// The largest opaque cache copies meeting the update rectangle are found first; a control whose
// own drawing is such a copy too, entirely under a later one, is left out: the later copy replaces
// all it would put there.
void CDlgBase::DrawControls(CDC& dc, CRect rcUpdate) {
    PaintCover covers[kMaxPaintCovers];
    const int count = CollectPaintCovers(rcUpdate, covers);
    size_t order = 0;
    for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
        for (size_t i = 0; i < list->size(); ++i, ++order) {
            CControlBase* c = (*list)[i];
            if (!c) continue;
            CRect part;
            if (count > 0 && c->IsOpaqueLeaf() && part.IntersectRect(c->GetRect(), rcUpdate) &&
                CoveredAfter(covers, count, order, part, false))
                continue;
            c->Draw(dc, rcUpdate);
        }
    }
}

int CDlgBase::CollectPaintCovers(CRect update, PaintCover* covers) {
    int count = 0;
    size_t order = 0;
    for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
        for (size_t i = 0; i < list->size(); ++i, ++order) {
            CControlBase* c = (*list)[i];
            CRect part;
            if (!c || !c->GetShow() || !c->DrawsOpaqueCache() || !part.IntersectRect(c->GetRect(), update)) continue;
            int slot = count;
            if (count == kMaxPaintCovers) {
                // Full: the smallest gives way to a larger one.
                slot = 0;
                for (int k = 1; k < count; ++k) {
                    if (Area(covers[k].rect) < Area(covers[slot].rect)) slot = k;
                }
                if (Area(covers[slot].rect) >= Area(part)) continue;
            } else {
                ++count;
            }
            covers[slot] = PaintCover{order, part};
        }
    }
    return count;
}

void CDlgBase::RedrawAll() {
    for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
        for (CControlBase* c : *list) c->SetUpdate(FALSE, m_clrBK);
    }
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

LRESULT CDlgBase::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) {
    if (!pControl) return 0;
    if (bUpdate) pControl->SetUpdate(FALSE, m_clrBK);
    CRect area = rcUpdate;
    if (m_bInit) {
        bool met = false;
        for (auto* list : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}) {
            for (CControlBase* c : *list) {
                if (c == pControl) {
                    met = true;
                    continue;
                }
                if (!met || !c->IsVisible()) continue;
                CRect overlap;
                if (overlap.IntersectRect(c->GetRect(), rcUpdate)) {
                    c->SetUpdate(FALSE, m_clrBK);
                    area.UnionRect(CRect(area), c->GetRect());
                }
            }
        }
    }
    if (m_bTickBatch) {
        m_rcTickBatch.UnionRect(CRect(m_rcTickBatch), area);
        return 0;
    }
    // A hidden window keeps no update region (showing it repaints it whole), so the request
    // would be a trip to the window system for nothing: controls loaded into a dialog before it
    // is shown each ask for one when their position is applied.
    if (m_hWnd && ::IsWindowVisible(m_hWnd)) InvalidateRect(&area, TRUE);
    return 0;
}

void CDlgBase::SetBkColor(COLORREF colour) {
    m_clrBK = colour;
    m_bDrawImage = FALSE;
    RedrawAll();
}

BOOL CDlgBase::LoadBkPictureResource(UINT resourceId, CString type) {
    CBitmap picture;
    BOOL ok = LoadBitmapFromResource(resourceId, picture, m_sizeBKImage, type);
    SetBkBitmap(picture);
    return ok;
}

BOOL CDlgBase::LoadBkPictureFile(CString file) {
    if (file.IsEmpty()) return FALSE;
    CBitmap picture;
    SIZE size = m_sizeBKImage;
    if (!OrvSystem::LoadBitmapFile(file, picture, size) || !picture.GetSafeHandle()) return FALSE;
    m_sizeBKImage = size;
    SetBkBitmap(picture);
    return TRUE;
}

void CDlgBase::SetBkBitmap(CBitmap& picture) {
    const int w = m_sizeBKImage.cx;
    const int h = m_sizeBKImage.cy;
    m_nFadeWidth = (w < m_nWidth - 2) ? std::min(w - 2, 100) : 0;
    m_nFadeHeight = (h < m_nHeight - 2) ? std::min(h - 2, 100) : 0;
    if (!picture.GetSafeHandle() || w <= 0 || h <= 0) return;

    m_bDrawImage = TRUE;
    if (m_MemBKDC.GetSafeHdc()) {
        if (m_hOldBKBitmap) m_MemBKDC.SelectObject(m_hOldBKBitmap);
        m_hOldBKBitmap = nullptr;
        m_MemBKDC.DeleteDC();
    }
    CClientDC wndDC(m_hWnd);
    GetAverageColor(&wndDC, picture, m_sizeBKImage, m_clrBK);
    m_MemBKDC.CreateCompatibleDC(&wndDC);
    m_MemBK.DeleteObject();
    m_MemBK.CreateCompatibleBitmap(&wndDC, w, h);
    m_hOldBKBitmap = m_MemBKDC.SelectObject(&m_MemBK);
    CDC picDC;
    picDC.CreateCompatibleDC(&wndDC);
    HBITMAP oldPic = picDC.SelectObject(&picture);

    m_MemBKDC.FillSolidRect(0, 0, w, h, m_clrBK);
    const int fx = m_nFadeWidth;
    const int fy = m_nFadeHeight;
    if (fx >= 1 && fy > 0) {
        const int c = std::min(fx, fy);
        m_MemBKDC.BitBlt(0, 0, w - c, h - c, &picDC, 0, 0, SRCCOPY);
        DrawCornerFade(m_MemBKDC, picDC, CRect(0, 0, w, h), c);
        CRect right(w - c, 0, w, h - c);
        DrawHorizontalFade(m_MemBKDC, picDC, right, right, 0, 100);
        CRect bottom(0, h - c, w - c, h);
        DrawVerticalFade(m_MemBKDC, picDC, bottom, bottom, 0, 100);
    } else if (fx >= 1 && fy == 0) {
        m_MemBKDC.BitBlt(0, 0, w - fx, h, &picDC, 0, 0, SRCCOPY);
        CRect right(w - fx, 0, w, h);
        DrawHorizontalFade(m_MemBKDC, picDC, right, right, 0, 100);
    } else if (fx == 0 && fy > 0) {
        m_MemBKDC.BitBlt(0, 0, w, h - fy, &picDC, 0, 0, SRCCOPY);
        CRect bottom(0, h - fy, w, h);
        DrawVerticalFade(m_MemBKDC, picDC, bottom, bottom, 0, 100);
    } else {
        m_MemBKDC.BitBlt(0, 0, w, h, &picDC, 0, 0, SRCCOPY);
    }
    picDC.SelectObject(oldPic);
    RedrawAll();
}

void CDlgBase::ResetBackground() {
    if (!m_strBkImg.IsEmpty()) {
        CString value = m_strBkImg;
        if (value.Left(5) == L"skin:") value = OrvSystem::GetSkin(value);
        if (value.Find(L'.') >= 0) {
            LoadBkPictureFile(value);
            return;
        }
        UINT id = static_cast<UINT>(_wtoi(value));
        if (id != 0) {
            LoadBkPictureResource(id, L"PNG");
            return;
        }
    } else if (m_crlBack != 0) {
        SetBkColor(m_crlBack);
        return;
    } else if (OrvSystem::HasInstance()) {
        int kind = 0, index = 0;
        COLORREF colour = 0;
        CString file;
        if (OrvSystem::Instance()->GetWindowBkInfo(kind, index, colour, file) && (kind != 0 || index != 0)) {
            if (kind == 0)
                LoadBkPictureResource(static_cast<UINT>(index), L"PNG");
            else if (kind == 1)
                SetBkColor(colour);
            else if (kind == 2)
                LoadBkPictureFile(file);
            return;
        }
    }
    LoadBkPictureFile(OrvSystem::GetSkin(L"SKIN_PIC_0"));
}

void CDlgBase::ResetAllDialogsBackground() {
    if (OrvSystem::HasInstance()) OrvSystem::Instance()->ResetAllDialogsBackground();
}

void CDlgBase::UpdateLayeredStyle() {
    if (!m_hWnd) return;
    if (m_nBackTranslucent != 255) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(std::max(0, std::min(255, m_nBackTranslucent))),
                                   LWA_ALPHA);
    } else if (m_crlBackTransParent != 0xFFFFFF) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_hWnd, m_crlBackTransParent, 255, LWA_COLORKEY);
    }
}

void CDlgBase::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED) {
        CRect wr;
        GetWindowRect(&wr);
        // The window owns the region from here on; it frees the previous one itself.
        HRGN region = ::CreateRectRgn(0, 0, wr.Width(), wr.Height());
        if (region && !SetWindowRgn(region, TRUE)) ::DeleteObject(region);
        const BOOL maximised = (type == SIZE_MAXIMIZED);
        m_nBorderLR = m_nBorderTB = maximised ? 0 : 3;
        UpdateLayeredStyle();
        if (CControlBase* frame = GetBaseControl(903u)) {
            if (m_nFrameWLT == 0) frame->SetControlVisible(!maximised);
        }
    }
    CRect client;
    GetClientRect(&client);
    COrvObject::SetRect(client);
    OnResize(client);
    if (type != SIZE_MINIMIZED) {
        for (auto* list : {&m_vecBaseArea, &m_vecBaseControl, &m_vecArea, &m_vecControl}) {
            for (size_t i = 0; i < list->size(); ++i) {
                (*list)[i]->UpdatePosition();
                RefreshHover();
            }
        }
    }
    InvalidateRect(nullptr, TRUE);
}
