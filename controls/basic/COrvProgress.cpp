// The progress bar: attributes, value and running state, the animation step and its rendering.
#include "controls/basic/COrvProgress.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

// The value changes in three ways, through SetProgress, SetRun and the timer step, and each writes
// m_nValue and m_nValueAsked together so the two stay equal. A visible bar then asks for a
// repaint. DrawControl rebuilds the cached bar when m_bUpdate is false, in the order background,
// bar, text, and copies it to the target.
COrvProgress::COrvProgress(HWND hWnd, COrvObject* pParent) : CValueBarBase(hWnd, pParent) { SetProgress(0); }

COrvProgress::COrvProgress(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int value, BOOL bVisible, BOOL bDisable)
    : CValueBarBase(hWnd, pParent, id, rc, bVisible, bDisable) {
    SetProgress(value);
}

BOOL COrvProgress::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"progress") == 0) return TRUE;
    return CValueBarBase::IsClass(className);
}

int COrvProgress::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CValueBarBase::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CValueBarBase::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"timer-count") {
        m_nTimerCount = ParseDecimal(value);
    } else if (name == L"run") {
        if (value.IsEmpty()) return E_FAIL;
        // Just the exact text "true" starts the bar; any other text that isn't empty stops it. The
        // -1 lies outside the accepted values, so the current value is kept.
        SetRun(value == L"true", -1);
        return bLoading ? 1 : 0;
    } else {
        return E_FAIL;
    }
    m_bUpdate = FALSE;
    return 1;
}

// ---- value and running ------------------------------------------------------------------------

int COrvProgress::SetProgress(int value) {
    if (m_bDisable) return m_nValue;
    // The cut works on the upper end alone: with a maximum of 100, 150 becomes 100, while -5 stays
    // negative and is ignored by the next test.
    value = std::min(value, m_nMaxValue);
    if (value >= 0 && value != m_nValue) {
        m_nValue = value;
        m_nValueAsked = value;
        if (IsVisible()) UpdateControl(TRUE, FALSE);
    }
    return m_nValue;
}

BOOL COrvProgress::SetRun(BOOL bRun, int value) {
    if (m_bDisable) return m_bRunTime;
    // Both sides are reduced to true or false first, so a nonzero bRun other than TRUE does not
    // count as a change on a running bar.
    BOOL changed = (bRun != FALSE) != (m_bRunTime != FALSE);
    m_bRunTime = bRun ? TRUE : FALSE;
    // A value out of range is ignored here, not cut as in SetProgress: 150 with a maximum of 100
    // leaves the old value.
    if (value >= 0 && value <= m_nMaxValue && value != m_nValue) {
        m_nValue = value;
        m_nValueAsked = value;
        changed = TRUE;
    }
    if (changed && IsVisible()) UpdateControl(TRUE, FALSE);
    return m_bRunTime;
}

// Answers TRUE just on the ticks that move the value. With the default count of 3, two ticks are
// counted and the third steps. From 99 of 100 the step goes to 0, so stepping itself does not show
// 100. A hidden bar doesn't count ticks and goes on from its old value once shown.
BOOL COrvProgress::OnControlTimer() {
    if (!m_bRunTime || !m_bIsVisible) return FALSE;
    if (++m_nCount < m_nTimerCount) return FALSE;
    m_nCount = 0;
    // With a maximum of 0 the bar has no step to take: it stays at 0.
    m_nValue = m_nValue + 1 >= m_nMaxValue ? 0 : m_nValue + 1;
    m_nValueAsked = m_nValue;
    if (IsVisible()) UpdateControl(TRUE, FALSE);
    return TRUE;
}

// ---- drawing ----------------------------------------------------------------------------------

void COrvProgress::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, width, height);
        // Tested again after UpdateMemDC: if the flag is still false there is no cache to draw
        // into, and copying it would show nothing useful.
        if (!m_bUpdate) return;
        m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        DrawBar(graphics, 0, width, height);
        // The text comes after the bar so that it lies on top. If no font can be made, the bar is
        // shown without it.
        if (m_bShowText) {
            if (std::unique_ptr<Gdiplus::Font> font = CreateTitleFont())
                DrawValueText(
                    graphics, *font,
                    Gdiplus::RectF(0.0f, 0.0f, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)));
        }
        // GDI+ may hold drawing back; it must reach the bitmap before CopyCache reads it.
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    CopyCache(dc, m_rc.left, m_rc.top, width, height, 0, 0);
}
