// The value bars' shared attributes, picture cells, fill and value text.
#include "controls/basic/CValueBarBase.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

namespace {
// GDI+ StringFormatFlagsNoClip | StringFormatFlagsMeasureTrailingSpaces.
const INT kValueTextFlags = 0x4800;

// One mapping serves both directions: DrawValueText passes the horizontal flag and then the
// vertical one. 1 and 4 centre, 2 and 8 go to the far side, and whatever else arrives, 0 included,
// goes to the near side.
Gdiplus::StringAlignment StringAlignmentOf(UINT flag) {
    if (flag == 1 || flag == 4) return Gdiplus::StringAlignmentCenter;
    if (flag == 2 || flag == 8) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}
}  // namespace

// The alignments belong to the base class, so they are assigned in the body; the value text stays
// centred both ways until an attribute changes it.
CValueBarBase::CValueBarBase(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
}

CValueBarBase::CValueBarBase(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible, BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, CString(), bVisible, bDisable, TRUE, CString(), 12, 0) {
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
}

// Both pictures belong to the bar; either may be null here, which delete accepts.
CValueBarBase::~CValueBarBase() {
    delete m_pImageBack;
    delete m_pImageFore;
}

// A null picture measures 0 x 0, so the stored size stays in step with the picture even after a
// load that failed.
Gdiplus::Size CValueBarBase::ImageSize(Gdiplus::Image* image) {
    if (!image) return Gdiplus::Size();
    return Gdiplus::Size(static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

int CValueBarBase::FillLength(int length, int value, int maximum) {
    // An empty bar, a value not above 0 or a maximum of 0 fills nothing; the test also keeps the
    // division below from dividing by 0.
    if (maximum <= 0 || length <= 0 || value <= 0) return 0;
    // The value is cut to the maximum, so the result never exceeds length and fits an int again. A
    // length of 200 with 30 of 100 gives 60; a length of 10 with 1 of 3 gives 3, rounded down.
    const long long fill = static_cast<long long>(length) * std::min(value, maximum) / maximum;
    return static_cast<int>(fill);
}

void CValueBarBase::DrawCell(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const Gdiplus::Rect& dest, int srcX,
                             int srcY, int srcWidth, int srcHeight) {
    // The source sizes are known to be positive from here on, which the casts to UINT below rely
    // on.
    if (!image || dest.Width <= 0 || dest.Height <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
    Gdiplus::ImageAttributes attributes;
    // Mirrors the picture at its own edges, so smoothing at the border mixes in the picture's
    // pixels instead of transparent ones.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    // A cell that is the entire picture has no neighbours, so the wrap mode alone is enough for
    // it.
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
        // The inner scope ends this Graphics before the cell serves as the source of the final
        // drawing.
        Gdiplus::Graphics copy(&cell);
        // Pixels are copied with their alpha as they are, not blended with what the new bitmap
        // holds.
        copy.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        copy.DrawImage(image, Gdiplus::Rect(0, 0, srcWidth, srcHeight), srcX, srcY, srcWidth, srcHeight,
                       Gdiplus::UnitPixel);
    }
    // The copy is now a whole picture of its own, so the mirrored edges apply to the cell's
    // borders.
    graphics.DrawImage(&cell, dest, 0, 0, srcWidth, srcHeight, Gdiplus::UnitPixel, &attributes);
}

// ---- attributes -------------------------------------------------------------------------------

void CValueBarBase::SetMaxValue(int maximum) {
    // A bad maximum is logged but not refused: it is stored as 0, which brings the value and the
    // filled length to 0 as well.
    if (maximum <= 0) OrvSystem::LogMessage(OrvSystem::LOG_ERROR, EmptyMaximumFormat(), m_strName.GetString(), maximum);
    m_nMaxValue = std::max(maximum, 0);
    // Starts from the value asked for: 150 under a maximum of 100 is held as 100, and becomes 150
    // once the maximum is raised to 200.
    m_nValue = std::min(std::max(m_nValueAsked, 0), m_nMaxValue);
    m_bUpdate = FALSE;
}

// The old picture is deleted before the new one is loaded, so an empty or unloadable value leaves
// the bar without that picture. The caller must measure the picture again afterwards.
int CValueBarBase::OnAttributeImageValue(Gdiplus::Image*& image, CString value, BOOL bLoading) {
    delete image;
    image = nullptr;
    m_bUpdate = FALSE;
    if (value.IsEmpty() || !LoadImageValue(value, image)) return E_FAIL;
    return bLoading ? 1 : 0;
}

int CValueBarBase::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading);
    // The base class gets copies because name and value are still needed below; only a negative
    // result lets the bar's own names be tried.
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"value") {
        m_nValueAsked = ParseDecimal(value);
        m_nValue = std::min(std::max(m_nValueAsked, 0), m_nMaxValue);
    } else if (name == L"max-value") {
        SetMaxValue(ParseDecimal(value));
    } else if (name == L"img-back") {
        result = OnAttributeImageValue(m_pImageBack, std::move(value), bLoading);
        // Measured after a failed load too, since the old picture is gone by then and its size
        // must not outlive it.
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
        // An empty value is refused and leaves the present setting alone.
        if (value.IsEmpty()) return E_FAIL;
        m_bShowText = ParseBool(value);
    } else {
        return E_FAIL;
    }
    OnBarChanged();
    m_bUpdate = FALSE;
    return 1;
}

// ---- drawing ----------------------------------------------------------------------------------

void CValueBarBase::DrawBar(Gdiplus::Graphics& graphics, int top, int width, int height) {
    const int fill = FillLength(width, m_nValue, m_nMaxValue);
    // The fore picture decides the way of drawing: with it the bar is made of separate pictures,
    // without it the control's own strip is used, even if a back picture is set.
    if (m_pImageFore) {
        if (m_pImageBack)
            DrawImageFrameEdges(graphics, m_pImageBack, CRect(0, top, width, top + height), 0, 0, m_sizeBack.Width,
                                m_sizeBack.Height, m_nHeadLength, 0, m_nHeadLength, 0);
        // The fore picture is fitted to the filled part rather than cut off: at 25 of 100 on a
        // width of 200 it is framed into 50 pixels, its two ends kept at the head length.
        if (fill > 0)
            DrawImageFrameEdges(graphics, m_pImageFore, CRect(0, top, fill, top + height), 0, 0, m_sizeFore.Width,
                                m_sizeFore.Height, m_nHeadLength, 0, m_nHeadLength, 0);
        return;
    }
    // Cell 0 of the strip is the back and cell 1, which starts at cellWidth, is the fill laid over
    // it.
    const int cellWidth = m_sizeImage.cx, cellHeight = m_sizeImage.cy;
    if (!m_pImage || cellWidth <= 0 || cellHeight <= 0) return;
    DrawCell(graphics, m_pImage, Gdiplus::Rect(0, top, width, height), 0, 0, cellWidth, cellHeight);
    // A strip of one cell has no fill cell: the back cell is all it shows.
    if (fill > 0 && m_nImagePicCount > 1)
        DrawCell(graphics, m_pImage, Gdiplus::Rect(0, top, fill, height), cellWidth, 0, cellWidth, cellHeight);
}

void CValueBarBase::DrawValueText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, const Gdiplus::RectF& layout) {
    CString text;
    // A title "Level " with 40 gives "Level 40%" under a maximum of 100 and "Level 40" under 50.
    // The percent sign goes in as an argument, so the format does not interpret it.
    text.Format(L"%s%d%s", m_strTitle.GetString(), m_nValue, m_nMaxValue == 100 ? L"%" : L"");
    Gdiplus::StringFormat format;
    format.SetFormatFlags(kValueTextFlags);
    format.SetAlignment(StringAlignmentOf(GetAlignFlag(m_uAlignment)));
    format.SetLineAlignment(StringAlignmentOf(GetVAlignFlag(m_uVAlignment)));
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::SolidBrush brush(m_clrText);
    graphics.DrawString(text.GetString(), text.GetLength(), &font, layout, &format, &brush);
}
