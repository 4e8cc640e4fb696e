// Split layout: attributes, the "layout-div" divisions, laying them out with their bars, dragging a
// bar and drawing the bar and thumb pictures.
#include "controls/containers/COrvLayout.h"
#include "core/model/CAttributesReadElsewhere.h"
#include "controls/containers/COrvPanel.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <cstdint>
#include <utility>

namespace {
// Five characters long, and OnAttributeSplitImage compares exactly value.Left(5) with it; a prefix
// of another length needs that number changed too.
const wchar_t kSkinPrefix[] = L"skin:";
const int kMaxSplitWidth = 4096;

// With a null instance LoadCursorW returns a shared system cursor, so the handle is not owned here
// and must not be destroyed.
HCURSOR SystemCursor(LPCWSTR id) { return LoadCursorW(nullptr, id); }
}  // namespace

COrvLayout::COrvLayout(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) { SetImageCount(2); }

COrvLayout::COrvLayout(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible, BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, CString(), bVisible, bDisable) {
    SetImageCount(2);
}

// The layout owns both pictures; LoadPicture is where they are replaced.
COrvLayout::~COrvLayout() {
    delete m_pImageSplit;
    m_pImageSplit = nullptr;
    delete m_pImageThumb;
    m_pImageThumb = nullptr;
}

BOOL COrvLayout::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"layout") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// ---- attributes --------------------------------------------------------------------------------

int COrvLayout::SetAttribute(CString name, CString value, BOOL bLoading) {
    // The base class gets the first try at each attribute. A negative result means it did not take
    // it, and only then are the layout's own names compared.
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"layout-type") {
        if (value == L"horizontal") {
            m_nLayoutType = LAYOUT_HORIZONTAL;
        } else if (value == L"vertical") {
            m_nLayoutType = LAYOUT_VERTICAL;
        } else {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Layout %s: layout-type %s is neither horizontal nor vertical",
                                  m_strName.GetString(), value.GetString());
            // An unknown value leaves m_nLayoutType as it was.
            return E_FAIL;
        }
        // Success is 1 while loading and 0 later. Both are non-negative, which is how a handled
        // attribute is told from E_FAIL.
        return bLoading ? 1 : 0;
    }
    if (name == L"img-split") return OnAttributeSplitImage(std::move(value), bLoading, FALSE);
    if (name == L"img-thumb") return OnAttributeSplitImage(std::move(value), bLoading, TRUE);
    if (name == L"split-width") {
        // The bar is added to division sizes and positions: one wider than any screen overflows them.
        const int asked = ParseDecimal(value);
        // A value of -5 becomes 0 and 5000 becomes 4096; either change is logged below. Zero does
        // not mean a bar without width: SetControlRect then takes the width from the bar picture.
        m_nSplitWidth = std::min(std::max(asked, 0), kMaxSplitWidth);
        if (m_nSplitWidth != asked)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Layout %s: split-width %d taken as %d", m_strName.GetString(),
                                  asked, m_nSplitWidth);
        return bLoading ? 1 : 0;
    }
    if (name == L"split-imm") {
        m_bSplitImm = ParseBool(value);
        return bLoading ? 1 : 0;
    }
    return E_FAIL;
}

// A "skin:" value is first replaced by what GetSkin returns for it. The result is a file name if
// it contains a dot, else a resource number: "120" is tried as PNG resource 120, then as BMP
// resource 120. An empty value fails before the current picture is touched, while a failed load
// has already dropped it, because each setter passes its null on to LoadPicture.
int COrvLayout::OnAttributeSplitImage(CString value, BOOL bLoading, BOOL thumb) {
    if (value.IsEmpty()) return E_FAIL;
    if (value.Left(5) == kSkinPrefix) {
        value = OrvSystem::GetSkin(value);
        if (value.IsEmpty()) return E_FAIL;
    }
    BOOL loaded = FALSE;
    if (value.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(value));
        loaded = thumb ? (SetThumbImageResource(id, L"PNG") || SetThumbImageResource(id, L"BMP"))
                       : (SetSplitImageResource(id, L"PNG") || SetSplitImageResource(id, L"BMP"));
    } else {
        loaded = thumb ? SetThumbImageFile(value) : SetSplitImageFile(value);
    }
    if (!loaded) {
        if (!OrvSystem::IsUndecodableImage(value))
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Layout %s: picture %s could not be loaded",
                                  m_strName.GetString(), value.GetString());
        return E_FAIL;
    }
    return bLoading ? 1 : 0;
}

// Takes ownership of loaded and deletes the picture held before, so loaded must never be the
// picture already held. Null is allowed: it clears the picture and sets the size to 0 by 0, which
// keeps size and picture in step for the layout and drawing code.
BOOL COrvLayout::LoadPicture(Gdiplus::Image*& picture, CSize& size, Gdiplus::Image* loaded) {
    delete picture;
    picture = loaded;
    size = loaded ? CSize(static_cast<int>(loaded->GetWidth()), static_cast<int>(loaded->GetHeight())) : CSize(0, 0);
    return loaded != nullptr;
}

BOOL COrvLayout::SetSplitImageResource(UINT resourceId, CString resourceType) {
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_bImageUseECM, image)) image = nullptr;
    return LoadPicture(m_pImageSplit, m_sizeSplit, image);
}

BOOL COrvLayout::SetSplitImageFile(CString file) {
    Gdiplus::Image* image = nullptr;
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, image)) {
        delete image;
        image = nullptr;
    }
    return LoadPicture(m_pImageSplit, m_sizeSplit, image);
}

BOOL COrvLayout::SetThumbImageResource(UINT resourceId, CString resourceType) {
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_bImageUseECM, image)) image = nullptr;
    return LoadPicture(m_pImageThumb, m_sizeThumb, image);
}

BOOL COrvLayout::SetThumbImageFile(CString file) {
    Gdiplus::Image* image = nullptr;
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, image)) {
        delete image;
        image = nullptr;
    }
    return LoadPicture(m_pImageThumb, m_sizeThumb, image);
}

// ---- loading -----------------------------------------------------------------------------------

BOOL COrvLayout::Load(CXmlNode node, BOOL bLoadSubControl) {
    CControlBaseFont::Load(node, bLoadSubControl);
    if (!node.IsValid()) return FALSE;
    for (CXmlNode e = node.GetChild(L"layout-div"); e.IsValid(); e = e.GetNextNamedSibling(L"layout-div")) {
        LayoutDivInfo div;
        ParsePosItem(e.GetAttribute(L"div-pos").GetValue(), div.position);
        div.minSize = _wtoi(e.GetAttribute(L"min-pos").GetValue());
        div.maxSize = _wtoi(e.GetAttribute(L"max-pos").GetValue());
        // The factory returns the general control type, so the cast checks that it really made a
        // panel. On a mismatch the object is deleted here, since AddControl has not seen it yet,
        // and the division is left out.
        CControlBase* control = OrvSystem::CreateControlByName(L"div", m_hWnd, this);
        COrvPanel* panel = dynamic_cast<COrvPanel*>(control);
        if (!panel) {
            delete control;
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Layout %s: no panel for a division", m_strName.GetString());
            continue;
        }
        AddControl(panel);
        // Names the three attributes already read above. It is a local so that it exists while
        // panel->Load runs on the same node and ends with this pass of the loop.
        CAttributesReadElsewhere divisionOnly(e, {L"div-pos", L"min-pos", L"max-pos"});
        panel->Load(e, TRUE);
        div.panel = panel;
        // The division is copied into the vector, so its panel pointer has to be set first.
        // Growing the vector may move the entries, which makes pointers from GetDiv invalid.
        m_vecDivInfo.push_back(div);
    }
    // The rectangle is the same as before, but the divisions are now known and have to be placed
    // in it.
    SetRect(m_rc);
    return TRUE;
}

// ---- divisions ---------------------------------------------------------------------------------

int COrvLayout::Extent() const {
    // The length that the divisions share out. In a horizontal layout the bars run across and the
    // divisions lie one below the other, so it is the height; in a vertical layout it is the
    // width.
    if (m_nLayoutType == LAYOUT_HORIZONTAL) return m_rc.Height();
    if (m_nLayoutType == LAYOUT_VERTICAL) return m_rc.Width();
    return 0;
}

// Returns null for an index out of range. The pointer leads into the vector, so do not keep it
// across an insertion.
LayoutDivInfo* COrvLayout::GetDiv(int index) {
    if (index < 0 || index >= static_cast<int>(m_vecDivInfo.size())) return nullptr;
    return &m_vecDivInfo[static_cast<size_t>(index)];
}

int COrvLayout::GetDivSize(LayoutDivInfo* div) {
    if (!div) return 0;
    // A size of -1 means that SetDivPos has not fixed one, so the skin's position is worked out
    // against the current extent. Once a bar has been dragged, the stored pixel size is used
    // instead and no longer follows the extent.
    if (div->size != -1) return div->size;
    return GetPosValue(div->position, 0, Extent());
}

// Stores a size for one division and lays everything out again. Returns the size stored, or the
// size asked for when the layout is disabled or the index is bad.
int COrvLayout::SetDivPos(int index, int size) {
    LayoutDivInfo* div = GetDiv(index);
    if (m_bDisable || !div) return size;
    const int extent = Extent();
    int stored = size;
    // Each test looks at the size asked for and a later one overrides an earlier one, so the
    // division's own limits win over the extent, and the maximum over the minimum. With extent 300
    // and maximum 200, asking for 500 gives 300, then 200. A limit of 0 means no limit. A minimum
    // above the extent can be stored; SetControlRect cuts it to the room there is.
    if (size > extent) stored = extent;
    if (size < 0) stored = 0;
    if (div->minSize != 0 && size < div->minSize) stored = div->minSize;
    if (div->maxSize != 0 && size > div->maxSize) stored = div->maxSize;
    // Limits read from the skin may themselves be negative; a size never is.
    div->size = std::max(stored, 0);
    SetRect(m_rc);
    return div->size;
}

// The size is the distance from the start of the division's panel to the pointer: a panel top at
// 100 and a pointer at y 340 ask for 240, which puts the bar's near edge at the pointer. The
// return value is this distance before SetDivPos applies the limits.
int COrvLayout::SetDivPosFromPoint(int index, CPoint point) {
    LayoutDivInfo* div = GetDiv(index);
    if (!div || !div->panel) return 0;
    const CRect rc = div->panel->GetRect();
    // Subtracted in 64 bits and then clamped, because the difference of two extreme int
    // coordinates does not fit in an int.
    const int64_t distance = m_nLayoutType == LAYOUT_HORIZONTAL ? static_cast<int64_t>(point.y) - rc.top
                                                                : static_cast<int64_t>(point.x) - rc.left;
    const int size = static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, distance)));
    SetDivPos(index, size);
    return size;
}

void COrvLayout::SetControlRect(CRect rc) {
    m_rc = rc;
    // A width of 0 is replaced by the bar picture's thickness, its height in a horizontal layout
    // and else its width. The result is kept, so a picture set afterwards does not change a width
    // that is no longer 0.
    if (m_nSplitWidth == 0) m_nSplitWidth = m_nLayoutType == LAYOUT_HORIZONTAL ? m_sizeSplit.cy : m_sizeSplit.cx;
    const bool horizontal = m_nLayoutType == LAYOUT_HORIZONTAL;
    const int start = horizontal ? rc.top : rc.left;
    // A rectangle turned inside out counts as empty, so no division gets a negative length.
    const int end = std::max<int>(start, horizontal ? rc.bottom : rc.right);
    const int bar = std::max(m_nSplitWidth, 0);
    int at = start;
    const size_t n = m_vecDivInfo.size();
    for (size_t i = 0; i < n; ++i) {
        LayoutDivInfo& div = m_vecDivInfo[i];
        const bool last = i + 1 == n;
        int from = at, to = end;
        if (!last) {
            // What the divisions ask for may add up past the end: each gets at most the room that
            // remains once its own bar is inside the layout, and never less than nothing.
            const int room = std::max(0, end - at - bar);
            // Take a vertical layout from 0 to 300 with bars of 5 and three divisions asking for
            // 100, 250 and the rest. The first has room 295 and gets 100, its panel spans 0 to 99
            // and its bar 100 to 105. The second has room 190 and is cut to that, with its bar at
            // 295 to 300. The last is left with 300 to 300.
            const int size = std::min(std::max(GetDivSize(&div), 0), room);
            to = at + std::max(size - 1, 0);
            at += size;
            // When less than a bar's width remains, the bar is cut at the layout's end and the
            // next division starts there.
            const int barEnd = std::min(end, at + bar);
            div.splitRect = horizontal ? CRect(rc.left, at, rc.right, barEnd) : CRect(at, rc.top, barEnd, rc.bottom);
            const int tw = m_sizeThumb.cx, th = m_sizeThumb.cy;
            // Centred on the bar's full width. A thumb wider than the bar gives a negative offset
            // and sticks out on both sides: bar 5 and thumb 9 give -2, so it runs from 2 before
            // the bar to 2 past it.
            const int tx = horizontal ? rc.left + (rc.Width() - tw) / 2 : at + (bar - tw) / 2;
            const int ty = horizontal ? at + (bar - th) / 2 : rc.top + (rc.Height() - th) / 2;
            div.thumbRect = CRect(tx, ty, tx + tw, ty + th);
            at = barEnd;
        } else {
            // No bar follows the last division. Empty rectangles also clear what an earlier layout
            // left here.
            div.splitRect = CRect();
            div.thumbRect = CRect();
        }
        if (!div.panel) continue;
        div.panel->SetRect(horizontal ? CRect(rc.left, from, rc.right, to) : CRect(from, rc.top, to, rc.bottom));
        div.panel->UpdatePosition();
    }
}

UINT COrvLayout::UpdatePosition() {
    // Placing the layout places its divisions and everything inside them. Walking the divisions
    // again, as other controls walk their children, laid out each level below twice: a layout in a
    // layout's division doubled the cost, and a few dozen nested never finished loading.
    if (!SetPositionWithParent(m_pParent ? m_pParent->GetRect() : CRect(0, 0, 0, 0))) SetControlRect(m_rc);
    return static_cast<UINT>(m_vecControls.size());
}

void COrvLayout::SetVisible(BOOL bVisible) {
    m_bIsVisible = bVisible;
    SetControlWndVisible(bVisible);
}

void COrvLayout::SetControlWndVisible(BOOL bVisible) {
    CControlBaseFont::SetControlWndVisible(bVisible);
    // Each child is passed its own visible flag, not bVisible, so a child hidden by itself stays
    // hidden when the layout is shown.
    for (size_t i = 0; i < m_vecControls.size(); ++i)
        m_vecControls[i]->SetControlWndVisible(m_vecControls[i]->IsVisible());
}

// ---- pointer -----------------------------------------------------------------------------------

int COrvLayout::SplitAt(CPoint point, BOOL* onThumb) const {
    if (onThumb) *onThumb = FALSE;
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number with no
    // divisions. The index returned is that of the division before the bar, the one a drag
    // resizes.
    for (size_t i = 0; i + 1 < m_vecDivInfo.size(); ++i) {
        const LayoutDivInfo& div = m_vecDivInfo[i];
        // The thumb is tested apart from the bar since it may stick out of it; such a point still
        // counts as a hit on this split.
        const BOOL thumb = div.thumbRect.PtInRect(point);
        if (thumb || div.splitRect.PtInRect(point)) {
            if (onThumb) *onThumb = thumb;
            return static_cast<int>(i);
        }
    }
    return -1;
}

BOOL COrvLayout::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    if (m_nSplitState == SPLIT_DRAG) {
        // The index comes from the button press, not from a new hit test, so the drag goes on when
        // the pointer leaves the bar. Without m_bSplitImm the bar stays put until the release.
        if (m_bSplitImm && m_nHoverSplitIndex >= 0) SetDivPosFromPoint(m_nHoverSplitIndex, point);
        return TRUE;
    }
    if (m_bMouseDown) return FALSE;
    BOOL onThumb = FALSE;
    const int split = SplitAt(point, &onThumb);
    const BOOL over = split >= 0;
    const int state = over && onThumb ? SPLIT_THUMB : SPLIT_NORMAL;
    HCURSOR cursor = SystemCursor(over ? (m_nLayoutType == LAYOUT_HORIZONTAL ? IDC_SIZENS : IDC_SIZEWE) : IDC_ARROW);
    if (cursor != m_hCursor) {
        m_hCursor = cursor;
        if (over) SetCursor(cursor);
    }
    // The state is SPLIT_NORMAL both off the bar and on it beside the thumb, so the hover flag is
    // compared as well. A stale cache (m_bUpdate FALSE) forces the repaint even if neither
    // changed.
    if (state == m_nSplitState && over == m_bHoverSplit && m_bUpdate) return FALSE;
    m_nSplitState = state;
    m_bHoverSplit = over;
    SetUpdate(FALSE, 0);
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvLayout::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    const int split = SplitAt(point, nullptr);
    if (split < 0) return FALSE;
    const BOOL changed = m_nSplitState != SPLIT_DRAG;
    m_nSplitState = SPLIT_DRAG;
    m_nHoverSplitIndex = split;
    // The press itself moves the bar, with or without m_bSplitImm: pressing at 103 on a bar from
    // 100 to 105 asks for a start at 103.
    SetDivPosFromPoint(split, point);
    if (!changed) return FALSE;
    m_bUpdate = FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvLayout::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    const int old = m_nSplitState;
    // The drag ends where the pointer is let go, also when it moved the bar live: a release whose
    // last move was never delivered still leaves the bar under the pointer.
    if (m_nHoverSplitIndex >= 0) SetDivPosFromPoint(m_nHoverSplitIndex, point);
    // Cleared only after the final move above, which needs it. The hit test below then works on
    // the bars as newly placed.
    m_nHoverSplitIndex = -1;
    BOOL onThumb = FALSE;
    const int split = SplitAt(point, &onThumb);
    m_nSplitState = split >= 0 ? SPLIT_THUMB : SPLIT_NORMAL;
    m_bHoverSplit = split >= 0;
    if (m_nSplitState == old) return FALSE;
    m_bUpdate = FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// ---- drawing -----------------------------------------------------------------------------------

void COrvLayout::DrawControl(CDC& dc, CRect) {
    const int w = m_rc.Width(), h = m_rc.Height();
    if (w <= 0 || h <= 0) return;
    // The cache is rebuilt only when marked stale; otherwise the last picture is copied out again
    // at the end.
    if (!m_bUpdate) {
        UpdateMemDC(dc, w, h);
        if (!m_memDC.GetSafeHdc()) return;
        // What already lies under the layout is copied in first, so the areas outside the bars and
        // the see-through parts of the pictures show it.
        m_memDC.BitBlt(0, 0, w, h, &dc, m_rc.left, m_rc.top, SRCCOPY);
        if ((m_pImageSplit || m_pImageThumb) && m_vecDivInfo.size() > 1) {
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            for (size_t i = 0; i + 1 < m_vecDivInfo.size(); ++i) {
                const LayoutDivInfo& div = m_vecDivInfo[i];
                if (m_pImageSplit && m_sizeSplit.cx > 0 && m_sizeSplit.cy > 0 && !div.splitRect.IsRectEmpty()) {
                    CRect r = div.splitRect;
                    // From window to cache coordinates: with the layout's left at 40, a bar at 140
                    // is drawn at 100.
                    r.OffsetRect(-m_rc.left, -m_rc.top);
                    // The whole bar picture is stretched to the bar's rectangle, whereas the thumb
                    // below keeps its own size.
                    graphics.DrawImage(m_pImageSplit, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()), 0, 0,
                                       m_sizeSplit.cx, m_sizeSplit.cy, Gdiplus::UnitPixel);
                }
                if (m_pImageThumb && m_sizeThumb.cx > 0 && m_sizeThumb.cy > 0) {
                    CRect r = div.thumbRect;
                    r.OffsetRect(-m_rc.left, -m_rc.top);
                    graphics.DrawImage(m_pImageThumb, Gdiplus::Rect(r.left, r.top, m_sizeThumb.cx, m_sizeThumb.cy), 0,
                                       0, m_sizeThumb.cx, m_sizeThumb.cy, Gdiplus::UnitPixel);
                }
            }
        }
    }
    CopyCache(dc, m_rc.left, m_rc.top, w, h, 0, 0);
}
