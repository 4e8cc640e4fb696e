// The slider: attributes, value and thumb geometry, the pointer and its four rendered looks.
#include "controls/basic/COrvSlider.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

// Lets the user pick a value from 0 to a maximum by pressing on or dragging along a bar. The value
// fixes the thumb's place, and m_rcThumb keeps that place for hit tests, so it is refreshed
// whenever the value, sizes or control rectangle change. Pointer input changes the value first,
// redraws, and only then reports to the parent; SetValue sends no report. Drawing renders every
// thumb look once into a cache of stacked cells, then copies the cell of the current state.
COrvSlider::COrvSlider(HWND hWnd, COrvObject* pParent) : CValueBarBase(hWnd, pParent) { SetValue(0); }

COrvSlider::COrvSlider(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int value, BOOL bVisible, BOOL bDisable)
    : CValueBarBase(hWnd, pParent, id, rc, bVisible, bDisable) {
    SetValue(value);
}

// The slider owns its thumb picture; deleting a null pointer is harmless when none was set.
COrvSlider::~COrvSlider() { delete m_pImageThumb; }

BOOL COrvSlider::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"slider") == 0) return TRUE;
    return CValueBarBase::IsClass(className);
}

// ---- attributes -------------------------------------------------------------------------------

int COrvSlider::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CValueBarBase::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CValueBarBase::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"img-thumb") {
        result = OnAttributeImageValue(m_pImageThumb, std::move(value), bLoading);
        m_sizeThumb = ImageSize(m_pImageThumb);
        // The looks lie side by side in the picture, so one cell is its width divided by the
        // number of looks; RenderCell steps through it by this width.
        m_sizeThumb.Width /= THUMB_CELLS;
        UpdateThumbRect();
        return result;
    } else if (name == L"slider-height") {
        m_nSliderHeight = std::max(ParseDecimal(value), 0);
    } else if (name == L"thumb-width") {
        m_nThumbWidth = std::max(ParseDecimal(value), 0);
    } else if (name == L"thumb-height") {
        m_nThumbHeight = std::max(ParseDecimal(value), 0);
    } else if (name == L"thumb-top") {
        // Unlike the sizes, this may be negative. It shifts the bar against the control's top,
        // while the thumb itself stays at the top.
        m_nThumbTop = ParseDecimal(value);
    } else {
        return E_FAIL;
    }
    UpdateThumbRect();
    // The cached cells hold the old sizes, so the next DrawControl must render them again.
    m_bUpdate = FALSE;
    return 1;
}

// ---- value and geometry -----------------------------------------------------------------------

// A size of 0 means the thumb picture's cell, also when the picture came after the position.
int COrvSlider::ThumbWidth() const { return m_nThumbWidth > 0 ? m_nThumbWidth : m_sizeThumb.Width; }
int COrvSlider::ThumbHeight() const { return m_nThumbHeight > 0 ? m_nThumbHeight : m_sizeThumb.Height; }

int COrvSlider::ThumbOffset() const {
    const int width = m_rc.Width();
    const int thumb = ThumbWidth();
    // Centres the thumb on the end of the filled part, then keeps it inside the control. With
    // width 200 and thumb 20, a fill of 100 gives 90, a fill of 0 gives -10 and so 0, and a fill
    // of 200 gives 190 and so 180. A thumb wider than the control starts at 0.
    int x = FillLength(width, m_nValue, m_nMaxValue) - thumb / 2;
    if (x < 0) x = 0;
    if (x >= width - thumb) x = std::max(width - thumb, 0);
    return x;
}

void COrvSlider::UpdateThumbRect() {
    const int x = m_rc.left + ThumbOffset();
    m_rcThumb = CRect(x, m_rc.top, x + ThumbWidth(), m_rc.top + ThumbHeight());
}

void COrvSlider::SetControlRect(CRect rc) {
    CControlBaseFont::SetControlRect(rc);
    // Sizes still at 0 are fixed here and survive later resizes: a height of 30 with thumb-top 10
    // gives a bar of 20. One that comes out as 0 again is tried at the next call.
    if (m_nSliderHeight == 0) m_nSliderHeight = std::max(rc.Height() - m_nThumbTop, 0);
    if (m_nThumbWidth == 0) m_nThumbWidth = m_sizeThumb.Width;
    if (m_nThumbHeight == 0) m_nThumbHeight = m_sizeThumb.Height;
    UpdateThumbRect();
}

int COrvSlider::SetValue(int value) {
    if (m_bDisable) return m_nValue;
    value = std::min(value, m_nMaxValue);
    // Too large a value is cut to the maximum, but a negative one is ignored rather than raised to
    // 0: with a maximum of 100, 130 becomes 100 and -5 changes nothing. The caller gets the value
    // in force.
    if (value >= 0 && value != m_nValue) {
        m_nValue = value;
        m_nValueAsked = value;
        UpdateThumbRect();
        if (IsVisible()) UpdateControl(TRUE, FALSE);
    }
    return m_nValue;
}

BOOL COrvSlider::MoveValueToPoint(int x) {
    const int width = m_rc.Width();
    int value = 0;
    if (width > 0 && m_nMaxValue > 0) {
        // The product is taken in 64 bits because offset times maximum can exceed an int. The
        // division drops the fraction: offset 55 of width 200 with maximum 100 gives 27. Points
        // beyond either end are held to 0 or the maximum.
        const long long v = static_cast<long long>(x - m_rc.left) * m_nMaxValue / width;
        value = static_cast<int>(std::min<long long>(std::max<long long>(v, 0), m_nMaxValue));
    }
    if (value == m_nValue) return FALSE;
    m_nValue = value;
    m_nValueAsked = value;
    UpdateThumbRect();
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

int COrvSlider::SetValueFromPoint(int x) {
    const BOOL moved = MoveValueToPoint(x);
    const int value = m_nValue;
    // The report comes last: the handler may delete the slider.
    if (moved) SendMessageToParent(MSG_SCROLL_CHANGE, static_cast<WPARAM>(value), 0);
    return value;
}

// ---- pointer ----------------------------------------------------------------------------------

BOOL COrvSlider::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    const int before = m_enThumbState;
    // Tested before the value moves the thumb, so a press elsewhere on the bar makes the thumb
    // jump but does not start a drag.
    if (m_rcThumb.PtInRect(point)) m_enThumbState = THUMB_HELD;
    const BOOL moved = MoveValueToPoint(point.x);
    const BOOL looks = m_enThumbState != before;
    if (looks) UpdateControl(FALSE, FALSE);
    // The report comes last: the handler may delete the slider.
    if (moved) SendMessageToParent(MSG_SCROLL_CHANGE, static_cast<WPARAM>(m_nValue), 0);
    return looks;
}

BOOL COrvSlider::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    const int before = m_enThumbState;
    // Ends a drag wherever the button is released; the value stays as the last move left it.
    m_enThumbState = m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    if (m_enThumbState == before) return FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvSlider::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    if (m_enThumbState == THUMB_HELD) {
        // Only x counts during a drag, so the pointer may stray above or below the bar. Nothing of
        // the slider is touched after this call, as the report inside it may have deleted it.
        SetValueFromPoint(point.x);
        return TRUE;
    }
    // A press that did not catch the thumb leaves the look alone until the button is up.
    if (m_bMouseDown) return FALSE;
    const BOOL hover = m_rc.PtInRect(point);
    const int state = hover && m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    if (state == m_enThumbState && hover == m_bHover) return FALSE;
    m_bHover = hover;
    // Every thumb look is in the cache already: a hover change only shows another cell.
    const BOOL looks = state != m_enThumbState;
    m_enThumbState = state;
    if (looks) UpdateControl(FALSE, FALSE);
    return looks;
}

// ---- drawing ----------------------------------------------------------------------------------

void COrvSlider::RenderCell(Gdiplus::Graphics& graphics, Gdiplus::Font* font, int state, int width, int height) {
    const int top = state * height;
    // Cells are stacked downwards: with height 30, state 2 starts at 60, and thumb-top 5 puts its
    // bar at 65.
    const int barTop = top + m_nThumbTop;
    DrawBar(graphics, barTop, width, m_nSliderHeight);
    const int cellWidth = m_sizeThumb.Width, cellHeight = m_sizeThumb.Height;
    if (m_pImageThumb && cellWidth > 0 && cellHeight > 0)
        DrawCell(graphics, m_pImageThumb, Gdiplus::Rect(ThumbOffset(), top, ThumbWidth(), ThumbHeight()),
                 state * cellWidth, 0, cellWidth, cellHeight);
    if (m_bShowText && font)
        DrawValueText(graphics, *font,
                      Gdiplus::RectF(0.0f, static_cast<Gdiplus::REAL>(top), static_cast<Gdiplus::REAL>(width),
                                     static_cast<Gdiplus::REAL>(height)));
}

void COrvSlider::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, width, THUMB_CELLS * height);
        // Without a usable cache there is nothing to copy from, so this drawing is given up.
        if (!m_bUpdate) return;
        // Each cell starts with what lies beneath the control, so the transparent parts of the bar
        // and thumb blend with it.
        for (int state = 0; state < THUMB_CELLS; ++state)
            m_memDC.BitBlt(0, state * height, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        std::unique_ptr<Gdiplus::Font> font = m_bShowText ? CreateTitleFont() : nullptr;
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        for (int state = 0; state < THUMB_CELLS; ++state) RenderCell(graphics, font.get(), state, width, height);
        // GDI+ may still hold drawing back; it must reach the bitmap before GDI copies from it.
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    const int cell = std::min(std::max(m_enThumbState, 0), THUMB_CELLS - 1);
    CopyCache(dc, m_rc.left, m_rc.top, width, height, 0, cell * height);
}
