// The text button: pointer, press and click over the whole control, the title in four colours.
#include "controls/basic/CTextButton.h"
#include <utility>

namespace {
const Gdiplus::Color kHover(255, 93, 169, 242);
}  // namespace

// The two-argument form leaves the other three colours to the base's defaults and supplies just
// its own hover colour.
CTextButton::CTextButton(HWND hWnd, COrvObject* pParent) : CTextCellButton(hWnd, pParent, kHover) {}

CTextButton::CTextButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, Gdiplus::Color normal,
                         Gdiplus::Color hover, Gdiplus::Color pushed, Gdiplus::Color disabled, BOOL bVisible,
                         BOOL bDisable)
    : CTextCellButton(hWnd, pParent, id, rc, std::move(title), normal, hover, pushed, disabled, bVisible, bDisable) {}

// The match is exact and case-sensitive; a null name skips the comparison and goes on to the base.
BOOL CTextButton::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"textbtn") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// While pressed, moves are ignored, so dragging off the button keeps the pressed look until
// OnControlLButtonUp settles the state.
BOOL CTextButton::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable || m_nState == STATE_PRESSED) return FALSE;
    return SetState(m_rc.PtInRect(point) ? STATE_HOVER : STATE_NORMAL);
}

BOOL CTextButton::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable || !m_rc.PtInRect(point)) return FALSE;
    // The state changes before the parent hears of the press, and the result is held in a local so
    // that no member is read after the message.
    const BOOL changed = SetState(STATE_PRESSED);
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    return changed;
}

BOOL CTextButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    // A release outside drops the press: the state goes back to normal and the parent gets no
    // MSG_BUTTON_UP.
    if (!m_rc.PtInRect(point)) return SetState(STATE_NORMAL);
    // The report comes last: the handler may delete the button.
    const BOOL wasPressed = m_nState == STATE_PRESSED;
    const BOOL changed = SetState(STATE_HOVER);
    // A release that did not follow a press on this button, such as a drag that began elsewhere,
    // leaves it hovered without a report.
    if (wasPressed) SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return changed;
}

// A disabled button shows its disabled colour; the handlers leave its state alone meanwhile.
int CTextButton::GetShownCell() const { return m_bDisable ? 3 : m_nState; }

void CTextButton::RenderText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format, int width,
                             int height) {
    if (m_strTitle.IsEmpty()) return;
    format.SetAlignment(FormatAlignment(m_uAlignment));
    format.SetLineAlignment(FormatLineAlignment(m_uVAlignment));
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        // Each cell has its own layout rectangle in the strip: with a width of 80, cell 2
        // (pressed) starts at x = 160 and ends at 240.
        const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(cell * width), 0.0f, static_cast<Gdiplus::REAL>(width),
                                    static_cast<Gdiplus::REAL>(height));
        Gdiplus::SolidBrush ink(CellColor(cell));
        graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), &font, layout, &format, &ink);
    }
}
