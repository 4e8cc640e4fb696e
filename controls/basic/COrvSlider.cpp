// The slider: attributes, value and thumb geometry, the pointer and its four rendered looks.
#include "controls/basic/COrvSlider.h"
#include "controls/basic/COrvProgress.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

namespace {
Gdiplus::Size ImageSize(Gdiplus::Image* image) {
    if (!image) return Gdiplus::Size();
    return Gdiplus::Size(static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}
}  // namespace

COrvSlider::COrvSlider(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
    SetValue(0);
}

COrvSlider::COrvSlider(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int value, BOOL bVisible, BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, CString(), bVisible, bDisable, TRUE, CString(), 12, 0) {
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
    SetValue(value);
}

COrvSlider::~COrvSlider() {
    delete m_pImageBack;
    delete m_pImageFore;
    delete m_pImageThumb;
}

BOOL COrvSlider::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"slider") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// ---- attributes -------------------------------------------------------------------------------

int COrvSlider::OnAttributeImageValue(Gdiplus::Image*& image, CString value, BOOL bLoading) {
    delete image;
    image = nullptr;
    m_bUpdate = FALSE;
    if (value.IsEmpty() || !LoadImageValue(value, image)) return E_FAIL;
    return bLoading ? 1 : 0;
}

void COrvSlider::SetMaxValue(int maximum) {
    if (maximum <= 0)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Slider %s: maximum %d leaves it at 0", m_strName.GetString(),
                              maximum);
    m_nMaxValue = std::max(maximum, 0);
    m_nValue = std::min(std::max(m_nValueAsked, 0), m_nMaxValue);
}

int COrvSlider::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"value") {
        m_nValueAsked = ParseDecimal(value);
        m_nValue = std::min(std::max(m_nValueAsked, 0), m_nMaxValue);
    } else if (name == L"max-value") {
        SetMaxValue(ParseDecimal(value));
    } else if (name == L"img-back") {
        result = OnAttributeImageValue(m_pImageBack, std::move(value), bLoading);
        m_sizeBack = ImageSize(m_pImageBack);
        return result;
    } else if (name == L"img-fore") {
        result = OnAttributeImageValue(m_pImageFore, std::move(value), bLoading);
        m_sizeFore = ImageSize(m_pImageFore);
        return result;
    } else if (name == L"img-thumb") {
        result = OnAttributeImageValue(m_pImageThumb, std::move(value), bLoading);
        m_sizeThumb = ImageSize(m_pImageThumb);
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
        m_nThumbTop = ParseDecimal(value);
    } else if (name == L"head-len") {
        m_nHeadLength = std::max(ParseDecimal(value), 0);
    } else if (name == L"crtext") {
        m_clrText = ParseColor(value, Gdiplus::Color::MakeARGB(0, 0, 0, 0));
    } else if (name == L"show-text") {
        if (value.IsEmpty()) return E_FAIL;
        m_bShowText = ParseBool(value);
    } else {
        return E_FAIL;
    }
    UpdateThumbRect();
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
    int x = COrvProgress::FillLength(width, m_nValue, m_nMaxValue) - thumb / 2;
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
    if (m_nSliderHeight == 0) m_nSliderHeight = std::max(rc.Height() - m_nThumbTop, 0);
    if (m_nThumbWidth == 0) m_nThumbWidth = m_sizeThumb.Width;
    if (m_nThumbHeight == 0) m_nThumbHeight = m_sizeThumb.Height;
    UpdateThumbRect();
}

int COrvSlider::SetValue(int value) {
    if (m_bDisable) return m_nValue;
    value = std::min(value, m_nMaxValue);
    if (value >= 0 && value != m_nValue) {
        m_nValue = value;
        m_nValueAsked = value;
        UpdateThumbRect();
        if (IsVisible()) UpdateControl(TRUE, FALSE);
    }
    return m_nValue;
}

int COrvSlider::SetValueFromPoint(int x) {
    const int width = m_rc.Width();
    int value = 0;
    if (width > 0 && m_nMaxValue > 0) {
        const long long v = static_cast<long long>(x - m_rc.left) * m_nMaxValue / width;
        value = static_cast<int>(std::min<long long>(std::max<long long>(v, 0), m_nMaxValue));
    }
    if (value == m_nValue) return value;
    m_nValue = value;
    m_nValueAsked = value;
    UpdateThumbRect();
    UpdateControl(TRUE, FALSE);
    SendMessageToParent(MSG_SCROLL_CHANGE, static_cast<WPARAM>(value), 0);
    return value;
}

// ---- pointer ----------------------------------------------------------------------------------

BOOL COrvSlider::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    const int before = m_enThumbState;
    if (m_rcThumb.PtInRect(point)) m_enThumbState = THUMB_HELD;
    SetValueFromPoint(point.x);
    if (m_enThumbState == before) return FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvSlider::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    const int before = m_enThumbState;
    m_enThumbState = m_rcThumb.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    if (m_enThumbState == before) return FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL COrvSlider::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    if (m_enThumbState == THUMB_HELD) {
        SetValueFromPoint(point.x);
        return TRUE;
    }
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
    const int barTop = top + m_nThumbTop;
    const int barHeight = m_nSliderHeight;
    const int fill = COrvProgress::FillLength(width, m_nValue, m_nMaxValue);
    if (m_pImageFore) {
        if (m_pImageBack)
            DrawImageFrameEdges(graphics, m_pImageBack, CRect(0, barTop, width, barTop + barHeight), 0, 0,
                                m_sizeBack.Width, m_sizeBack.Height, m_nHeadLength, 0, m_nHeadLength, 0);
        if (fill > 0)
            DrawImageFrameEdges(graphics, m_pImageFore, CRect(0, barTop, fill, barTop + barHeight), 0, 0,
                                m_sizeFore.Width, m_sizeFore.Height, m_nHeadLength, 0, m_nHeadLength, 0);
    } else if (m_pImage && m_sizeImage.cx > 0 && m_sizeImage.cy > 0) {
        const int cw = m_sizeImage.cx, ch = m_sizeImage.cy;
        COrvProgress::DrawCell(graphics, m_pImage, Gdiplus::Rect(0, barTop, width, barHeight), 0, 0, cw, ch);
        if (fill > 0 && m_nImagePicCount > 1)
            COrvProgress::DrawCell(graphics, m_pImage, Gdiplus::Rect(0, barTop, fill, barHeight), cw, 0, cw, ch);
    }
    const int cellWidth = m_sizeThumb.Width, cellHeight = m_sizeThumb.Height;
    if (m_pImageThumb && cellWidth > 0 && cellHeight > 0)
        COrvProgress::DrawCell(graphics, m_pImageThumb, Gdiplus::Rect(ThumbOffset(), top, ThumbWidth(), ThumbHeight()),
                               state * cellWidth, 0, cellWidth, cellHeight);
    if (m_bShowText && font)
        COrvProgress::DrawValueText(
            graphics, *font,
            Gdiplus::RectF(0.0f, static_cast<Gdiplus::REAL>(top), static_cast<Gdiplus::REAL>(width),
                           static_cast<Gdiplus::REAL>(height)),
            m_strTitle, m_nValue, m_nMaxValue, m_clrText, m_uAlignment, m_uVAlignment);
}

void COrvSlider::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, width, THUMB_CELLS * height);
        if (!m_bUpdate) return;
        for (int state = 0; state < THUMB_CELLS; ++state)
            m_memDC.BitBlt(0, state * height, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        std::unique_ptr<Gdiplus::Font> font = m_bShowText ? CreateTitleFont() : nullptr;
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        for (int state = 0; state < THUMB_CELLS; ++state) RenderCell(graphics, font.get(), state, width, height);
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    const int cell = std::min(std::max(m_enThumbState, 0), THUMB_CELLS - 1);
    dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, 0, cell * height, SRCCOPY);
}
