// The area: attributes and its rendering, a colour faded over the background copy.
#include "controls/basic/CArea.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <utility>

// Lays one colour over whatever is already painted behind the control, with a transparency that
// runs from edge to edge. Attributes only store values and clear m_bUpdate; the next DrawControl
// then copies the backdrop from the target into m_memDC, fades the colour over it and shows the
// result. Later draws reuse that picture while m_bUpdate stays set.
CArea::CArea(HWND hWnd, COrvObject* pParent) : CControlBase(hWnd, pParent) {}

CArea::CArea(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int beginTransparent, int endTransparent,
             COLORREF colour, BOOL bVisible)
    : CControlBase(hWnd, pParent, id, rc, bVisible) {
    // The direction is no parameter here, so it keeps its vertical default until
    // "transparent-type" changes it.
    m_nBeginTransparent = ClampPercent(beginTransparent, m_strName);
    m_nEndTransparent = ClampPercent(endTransparent, m_strName);
    m_clr = colour;
}

BOOL CArea::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"area") == 0) return TRUE;
    return CControlBase::IsClass(className);
}

int CArea::ParseFadeDirection(const CString& value) {
    if (value == L"horizontal") return FADE_HORIZONTAL;
    if (value == L"vertical") return FADE_VERTICAL;
    return -1;
}

int CArea::ClampPercent(int percent, const CString& owner) {
    if (percent >= 0 && percent <= 100) return percent;
    // For example, -5 is kept as 0 and 130 as 100.
    const int kept = percent < 0 ? 0 : 100;
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Control %s: transparency %d%% taken as %d%%", owner.GetString(),
                          percent, kept);
    return kept;
}

int CArea::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CControlBase::SetAttribute(std::move(name), std::move(value), bLoading);
    // Copies are passed, not moved, because the name and value are still compared below when the
    // base answers negative.
    int result = CControlBase::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"color") {
        m_clr = ParseHexColorRef(value);
    } else if (name == L"transparent-type") {
        const int direction = ParseFadeDirection(value);
        // Leaves before m_bUpdate is cleared, so the former direction and its cached picture both
        // stay.
        if (direction < 0) return E_FAIL;
        m_nTransparentType = direction;
    } else if (name == L"begin-transparent") {
        m_nBeginTransparent = ClampPercent(ParseDecimal(value), m_strName);
    } else if (name == L"end-transparent") {
        m_nEndTransparent = ClampPercent(ParseDecimal(value), m_strName);
    } else {
        return E_FAIL;
    }
    // Every attribute of the area changes its picture.
    m_bUpdate = FALSE;
    return 1;
}

void CArea::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, width, height);
        // A flag still clear after UpdateMemDC means there is no cache to render into.
        if (!m_bUpdate) return;
        // The target must already hold what lies beneath, since these pixels become part of the
        // cached picture.
        m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        // An unknown direction leaves the copy of what lies beneath.
        if ((m_nTransparentType == FADE_HORIZONTAL || m_nTransparentType == FADE_VERTICAL) &&
            !DrawColourFade(m_memDC, CRect(0, 0, width, height), m_clr, m_nTransparentType == FADE_VERTICAL,
                            m_nBeginTransparent, m_nEndTransparent)) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Area %s: no %d x %d surface for its colour",
                                  m_strName.GetString(), width, height);
            // Clearing the flag keeps the unfaded copy from being shown as current and makes the
            // next draw try again.
            m_bUpdate = FALSE;
            return;
        }
    }
    CopyCache(dc, m_rc.left, m_rc.top, width, height, 0, 0);
}
