// The text-only buttons' colours, state and cell rendering.
#include "controls/basic/CTextCellButton.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

namespace {
const Gdiplus::Color kNormal(255, 39, 134, 230);
const Gdiplus::Color kPushed(255, 21, 112, 235);
const Gdiplus::Color kDisabled(255, 128, 128, 128);
}  // namespace

CTextCellButton::CTextCellButton(HWND hWnd, COrvObject* pParent, Gdiplus::Color hover)
    : CControlBaseFont(hWnd, pParent),
      m_clrText(kNormal),
      m_clrHover(hover),
      m_clrPush(kPushed),
      m_clrDisable(kDisabled) {}

CTextCellButton::CTextCellButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title,
                                 Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pushed,
                                 Gdiplus::Color disabled, BOOL bVisible, BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, std::move(title), bVisible, bDisable, TRUE, CString(), 12, 0),
      m_clrText(normal),
      m_clrHover(hover),
      m_clrPush(pushed),
      m_clrDisable(disabled) {}

// Base attributes are handed over whole. Other names go to the font base first, and the four
// colour names are tried only when it answers with a negative result.
int CTextCellButton::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading);
    // Name and value are passed as copies here, not moved, because both are still needed below if
    // the base does not take the attribute.
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    Gdiplus::Color* colour = nullptr;
    if (name == L"crtext")
        colour = &m_clrText;
    else if (name == L"crhover")
        colour = &m_clrHover;
    else if (name == L"crpush")
        colour = &m_clrPush;
    else if (name == L"crdisable")
        colour = &m_clrDisable;
    if (!colour) return E_FAIL;
    *colour = ParseColor(value, colour->GetValue());
    return 1;
}

// The strip already holds every look, so a new state needs another cell copied rather than the
// text drawn again. An unchanged state returns early, which spares a repaint for each mouse move
// inside the button.
BOOL CTextCellButton::SetState(int state) {
    if (state == m_nState) return FALSE;
    m_nState = state;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// The indexes 0 to 2 match the STATE_ values, so a state serves directly as a cell; 3 is the
// disabled look, which has no state of its own. Other values fall back to the normal colour.
const Gdiplus::Color& CTextCellButton::CellColor(int cell) const {
    switch (cell) {
        case 1:
            return m_clrHover;
        case 2:
            return m_clrPush;
        case 3:
            return m_clrDisable;
        default:
            return m_clrText;
    }
}

// Values other than centre and right, unknown ones included, give near alignment.
Gdiplus::StringAlignment CTextCellButton::FormatAlignment(UINT align) {
    if (align == ALIGN_CENTER) return Gdiplus::StringAlignmentCenter;
    if (align == ALIGN_RIGHT) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

Gdiplus::StringAlignment CTextCellButton::FormatLineAlignment(UINT valign) {
    if (valign == VALIGN_MIDDLE) return Gdiplus::StringAlignmentCenter;
    if (valign == VALIGN_BOTTOM) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

// A set m_bUpdate means the strip is still valid and only the copy at the end runs. Otherwise the
// strip is rendered first, and it keeps the background found in dc at that moment, so whatever
// lies behind the button must already be painted there.
void CTextCellButton::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        // The strip holds the four cells in one row: a control 80 wide needs 320 pixels. If it
        // cannot be had, nothing is drawn.
        if (!UpdateCellStrip(dc, CELL_COUNT, width, height, L"Text button", m_bTooWideLogged)) return;
        // What lies behind the control under every cell, so the text blends onto it.
        for (int cell = 0; cell < CELL_COUNT; ++cell)
            m_memDC.BitBlt(cell * width, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
        if (font) {
            // This object lives only inside this block, so GDI+ has finished with the memory DC
            // before CopyCache reads it through GDI.
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            Gdiplus::StringFormat format;
            // Trailing spaces count towards the measured width, so they shift a centred or
            // right-aligned title.
            format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
            RenderText(graphics, *font, format, width, height);
        } else {
            // Without a font the cells keep the bare background, and the button is painted without
            // its title.
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Text button %s: no font for its text", m_strName.GetString());
        }
    }
    // GetShownCell is up to the derived class, so its answer is clamped to 0..3; the copy then
    // cannot start outside the strip.
    const int cell = std::min(std::max(GetShownCell(), 0), CELL_COUNT - 1);
    CopyCache(dc, m_rc.left, m_rc.top, width, height, cell * width, 0);
}
