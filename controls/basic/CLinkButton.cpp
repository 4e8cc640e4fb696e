// The link button: the hit area is the measured text; a click opens the link.
#include "controls/basic/CLinkButton.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include <shellapi.h>
#include <utility>

namespace {
// Runs a text link whose clickable area is the rectangle measured while rendering, so the mouse
// handlers find nothing to hit until the text has been drawn once. A press over the text marks the
// button pressed, and only a release over the text completes the click: the link is opened first,
// then the parent is told. The state chosen by the handlers picks which of the cached colour cells
// is shown.
const Gdiplus::Color kHover(255, 21, 112, 235);
}  // namespace

// One pointer shared by all link buttons, so replacing it affects every one of them.
CLinkButton::ShellOpenFn CLinkButton::s_shellOpen = &::ShellExecuteW;

CLinkButton::CLinkButton(HWND hWnd, COrvObject* pParent) : CTextCellButton(hWnd, pParent, kHover) {}

CLinkButton::CLinkButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, CString link,
                         Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pushed, Gdiplus::Color disabled,
                         BOOL bVisible, BOOL bDisable)
    : CTextCellButton(hWnd, pParent, id, rc, std::move(title), normal, hover, pushed, disabled, bVisible, bDisable),
      m_strLink(std::move(link)) {}

BOOL CLinkButton::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"linkbtn") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

int CLinkButton::SetAttribute(CString name, CString value, BOOL bLoading) {
    // Base attributes end here, so both strings can be moved; the call below passes copies because
    // name and value are still needed after it.
    if (IsBaseAttribute(name)) return CTextCellButton::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CTextCellButton::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"href") {
        COrvObject::ExpandString(value);
        m_strLink = value;
        return 1;
    }
    return E_FAIL;
}

CLinkButton::ShellOpenFn CLinkButton::SetShellOpen(ShellOpenFn open) {
    ShellOpenFn old = s_shellOpen;
    // Null restores the default, so the pointer can be called without a check.
    s_shellOpen = open ? open : &::ShellExecuteW;
    return old;
}

BOOL CLinkButton::OnControlMouseMove(UINT, CPoint point) {
    // A pressed button ignores movement: dragging off the text and back keeps the press, and the
    // release decides.
    if (m_bDisable || m_nState == STATE_PRESSED) return FALSE;
    return SetState(m_rcText.PtInRect(point) ? STATE_HOVER : STATE_NORMAL);
}

BOOL CLinkButton::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable || !m_rcText.PtInRect(point)) return FALSE;
    const BOOL changed = SetState(STATE_PRESSED);
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    return changed;
}

BOOL CLinkButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    // Letting go outside the text cancels the press: no link opens and the parent gets no
    // button-up message.
    if (!m_rcText.PtInRect(point)) return SetState(STATE_NORMAL);
    // Read before SetState below overwrites the pressed state.
    const BOOL clicked = m_nState == STATE_PRESSED;
    if (clicked && !m_strLink.IsEmpty()) {
        const HINSTANCE rc = s_shellOpen(nullptr, L"open", m_strLink.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
        // ShellExecuteW reports success with a value above 32; anything lower is an error code. A
        // failure is only logged, and the parent still hears of the click.
        if (reinterpret_cast<INT_PTR>(rc) <= 32)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Link button %s: %s could not be opened (%d)",
                                  m_strName.GetString(), m_strLink.GetString(),
                                  static_cast<int>(reinterpret_cast<INT_PTR>(rc)));
    }
    const BOOL changed = SetState(STATE_HOVER);
    // Sent last, with the result already in a local, because the parent's handler may delete the
    // button.
    if (clicked) SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return changed;
}

// A disabled link shows its disabled colour; the handlers leave its state alone meanwhile.
int CLinkButton::GetShownCell() const { return m_bDisable ? 3 : m_nState; }

void CLinkButton::RenderText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format, int width,
                             int height) {
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    if (m_strTitle.IsEmpty()) {
        // Nothing to click on.
        m_rcText.SetRectEmpty();
        return;
    }
    const Gdiplus::Size text = GetTextBounds(font, &format, m_strTitle);
    const CPoint offset = GetAlignOffset(width, height, text.Width, text.Height, GetAlignFlag(m_uAlignment),
                                         GetVAlignFlag(m_uVAlignment));
    // The link always starts at the left edge: only the vertical alignment applies.
    m_rcText.SetRect(m_rc.left, m_rc.top + offset.y, m_rc.left + text.Width, m_rc.top + offset.y + text.Height);
    // Text cut off by the control's edge cannot be clicked.
    m_rcText.IntersectRect(m_rcText, m_rc);
    // The cells lie side by side in the cache, so with a width of 80 cell 2 starts at x = 160.
    // These are cache coordinates, whereas the hit rectangle above is in window coordinates.
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(cell * width), static_cast<Gdiplus::REAL>(offset.y),
                                    static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(text.Height));
        Gdiplus::SolidBrush ink(CellColor(cell));
        graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), &font, layout, &format, &ink);
    }
}
