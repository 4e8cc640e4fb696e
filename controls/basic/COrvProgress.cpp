// The progress bar: attributes, value and running state, the animation step and its rendering.
#include "controls/basic/COrvProgress.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

namespace {
// GDI+ StringFormatFlagsNoClip | StringFormatFlagsMeasureTrailingSpaces.
const INT kValueTextFlags = 0x4800;

Gdiplus::StringAlignment StringAlignmentOf(UINT flag) {
    if (flag == 1 || flag == 4) return Gdiplus::StringAlignmentCenter;
    if (flag == 2 || flag == 8) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

Gdiplus::Size ImageSize(Gdiplus::Image* image) {
    if (!image) return Gdiplus::Size();
    return Gdiplus::Size(static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}
}  // namespace

COrvProgress::COrvProgress(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
    SetProgress(0);
}

COrvProgress::COrvProgress(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int value, BOOL bVisible, BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, CString(), bVisible, bDisable, TRUE, CString(), 12, 0) {
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
    SetProgress(value);
}

COrvProgress::~COrvProgress() {
    delete m_pImageBack;
    delete m_pImageFore;
}

BOOL COrvProgress::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"progress") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

int COrvProgress::FillLength(int length, int value, int maximum) {
    if (maximum <= 0 || length <= 0 || value <= 0) return 0;
    const long long fill = static_cast<long long>(length) * std::min(value, maximum) / maximum;
    return static_cast<int>(fill);
}

void COrvProgress::DrawValueText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, const Gdiplus::RectF& layout,
                                 const CString& title, int value, int maximum, Gdiplus::Color colour, UINT align,
                                 UINT valign) {
    CString text;
    text.Format(L"%s%d%s", title.GetString(), value, maximum == 100 ? L"%" : L"");
    Gdiplus::StringFormat format;
    format.SetFormatFlags(kValueTextFlags);
    format.SetAlignment(StringAlignmentOf(GetAlignFlag(align)));
    format.SetLineAlignment(StringAlignmentOf(GetVAlignFlag(valign)));
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::SolidBrush brush(colour);
    graphics.DrawString(text.GetString(), text.GetLength(), &font, layout, &format, &brush);
}

void COrvProgress::DrawCell(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const Gdiplus::Rect& dest, int srcX,
                            int srcY, int srcWidth, int srcHeight) {
    if (!image || dest.Width <= 0 || dest.Height <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    const bool whole = srcX == 0 && srcY == 0 && static_cast<UINT>(srcWidth) == image->GetWidth() &&
                       static_cast<UINT>(srcHeight) == image->GetHeight();
    if (whole || (dest.Width == srcWidth && dest.Height == srcHeight)) {
        graphics.DrawImage(image, dest, srcX, srcY, srcWidth, srcHeight, Gdiplus::UnitPixel, &attributes);
        return;
    }
    // A stretch samples past the source rectangle into the next cell, whatever the wrap mode says;
    // a copy of the cell alone has nothing beside it to sample.
    Gdiplus::Bitmap cell(srcWidth, srcHeight, PixelFormat32bppARGB);
    if (cell.GetLastStatus() != Gdiplus::Ok) return;
    {
        Gdiplus::Graphics copy(&cell);
        copy.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        copy.DrawImage(image, Gdiplus::Rect(0, 0, srcWidth, srcHeight), srcX, srcY, srcWidth, srcHeight,
                       Gdiplus::UnitPixel);
    }
    graphics.DrawImage(&cell, dest, 0, 0, srcWidth, srcHeight, Gdiplus::UnitPixel, &attributes);
}

// ---- attributes -------------------------------------------------------------------------------

void COrvProgress::SetMaxValue(int maximum) {
    if (maximum <= 0)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Progress %s: maximum %d leaves the bar empty",
                              m_strName.GetString(), maximum);
    m_nMaxValue = std::max(maximum, 0);
    m_nValue = std::min(std::max(m_nValueAsked, 0), m_nMaxValue);
    m_bUpdate = FALSE;
}

int COrvProgress::OnAttributeImageValue(Gdiplus::Image*& image, CString value, BOOL bLoading) {
    delete image;
    image = nullptr;
    m_bUpdate = FALSE;
    if (value.IsEmpty() || !LoadImageValue(value, image)) return E_FAIL;
    return bLoading ? 1 : 0;
}

int COrvProgress::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"value") {
        m_nValueAsked = ParseDecimal(value);
        m_nValue = std::min(std::max(m_nValueAsked, 0), m_nMaxValue);
    } else if (name == L"max-value") {
        SetMaxValue(ParseDecimal(value));
    } else if (name == L"timer-count") {
        m_nTimerCount = ParseDecimal(value);
    } else if (name == L"run") {
        if (value.IsEmpty()) return E_FAIL;
        SetRun(value == L"true", -1);
        return bLoading ? 1 : 0;
    } else if (name == L"img-back") {
        result = OnAttributeImageValue(m_pImageBack, std::move(value), bLoading);
        m_sizeBack = ImageSize(m_pImageBack);
        return result;
    } else if (name == L"img-fore") {
        result = OnAttributeImageValue(m_pImageFore, std::move(value), bLoading);
        m_sizeFore = ImageSize(m_pImageFore);
        return result;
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
    m_bUpdate = FALSE;
    return 1;
}

// ---- value and running ------------------------------------------------------------------------

int COrvProgress::SetProgress(int value) {
    if (m_bDisable) return m_nValue;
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
    BOOL changed = (bRun != FALSE) != (m_bRunTime != FALSE);
    m_bRunTime = bRun ? TRUE : FALSE;
    if (value >= 0 && value <= m_nMaxValue && value != m_nValue) {
        m_nValue = value;
        m_nValueAsked = value;
        changed = TRUE;
    }
    if (changed && IsVisible()) UpdateControl(TRUE, FALSE);
    return m_bRunTime;
}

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

void COrvProgress::DrawBar(Gdiplus::Graphics& graphics, int width, int height) {
    const int fill = FillLength(width, m_nValue, m_nMaxValue);
    if (m_pImageFore) {
        if (m_pImageBack)
            DrawImageFrameEdges(graphics, m_pImageBack, CRect(0, 0, width, height), 0, 0, m_sizeBack.Width,
                                m_sizeBack.Height, m_nHeadLength, 0, m_nHeadLength, 0);
        if (fill > 0)
            DrawImageFrameEdges(graphics, m_pImageFore, CRect(0, 0, fill, height), 0, 0, m_sizeFore.Width,
                                m_sizeFore.Height, m_nHeadLength, 0, m_nHeadLength, 0);
        return;
    }
    const int cellWidth = m_sizeImage.cx, cellHeight = m_sizeImage.cy;
    if (!m_pImage || cellWidth <= 0 || cellHeight <= 0) return;
    DrawCell(graphics, m_pImage, Gdiplus::Rect(0, 0, width, height), 0, 0, cellWidth, cellHeight);
    // A strip of one cell has no fill cell: the back cell is all it shows.
    if (fill > 0 && m_nImagePicCount > 1)
        DrawCell(graphics, m_pImage, Gdiplus::Rect(0, 0, fill, height), cellWidth, 0, cellWidth, cellHeight);
}

void COrvProgress::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        UpdateMemDC(dc, width, height);
        if (!m_bUpdate) return;
        m_memDC.BitBlt(0, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        DrawBar(graphics, width, height);
        if (m_bShowText) {
            if (std::unique_ptr<Gdiplus::Font> font = CreateTitleFont())
                DrawValueText(
                    graphics, *font,
                    Gdiplus::RectF(0.0f, 0.0f, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
                    m_strTitle, m_nValue, m_nMaxValue, m_clrText, m_uAlignment, m_uVAlignment);
        }
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, 0, 0, SRCCOPY);
}
