// The hide button: label always, title while the pointer is inside; the title is the hit area.
#include "controls/basic/CHideButton.h"
#include "core/drawing/DrawFunctions.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <utility>

namespace {
const Gdiplus::Color kHover(255, 93, 169, 242);
const Gdiplus::Color kLabel(255, 56, 56, 56);
// Room between the label and the title.
const int kTitleGap = 10;
}  // namespace

CHideButton::CHideButton(HWND hWnd, COrvObject* pParent) : CTextCellButton(hWnd, pParent, kHover), m_clrTip(kLabel) {}

CHideButton::CHideButton(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString label, CString title,
                         Gdiplus::Color labelColor, Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pushed,
                         Gdiplus::Color disabled, BOOL bVisible, BOOL bDisable)
    : CTextCellButton(hWnd, pParent, id, rc, std::move(title), normal, hover, pushed, disabled, bVisible, bDisable),
      m_clrTip(labelColor),
      m_strTip(std::move(label)) {}

BOOL CHideButton::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"hidebtn") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

int CHideButton::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = CTextCellButton::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"crtip") {
        m_clrTip = ParseColor(value, m_clrTip.GetValue());
        return 1;
    }
    if (name == L"text") {
        COrvObject::ExpandString(value);
        m_strTip = value;
        return 1;
    }
    return E_FAIL;
}

BOOL CHideButton::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable || m_nState == STATE_PRESSED) return FALSE;
    const BOOL inside = m_rc.PtInRect(point);
    const int state = inside && m_rcTitle.PtInRect(point) ? STATE_HOVER : STATE_NORMAL;
    if ((inside != FALSE) == (m_bPointerInside != FALSE) && state == m_nState) return FALSE;
    m_bPointerInside = inside;
    m_nState = state;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CHideButton::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable || !m_rcTitle.PtInRect(point)) return FALSE;
    const BOOL changed = SetState(STATE_PRESSED);
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    return changed;
}

BOOL CHideButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    if (m_rcTitle.PtInRect(point)) {
        // The report comes last: the handler may delete the button.
        const BOOL wasPressed = m_nState == STATE_PRESSED;
        const BOOL changed = SetState(STATE_HOVER);
        if (wasPressed) SendMessageToParent(MSG_BUTTON_UP, 0, 0);
        return changed;
    }
    const BOOL leaving = m_bPointerInside && !m_rc.PtInRect(point);
    if (leaving) m_bPointerInside = FALSE;
    const BOOL changed = SetState(STATE_NORMAL);
    // The label alone shows again even when only the pointer left.
    if (leaving && !changed) UpdateControl(FALSE, FALSE);
    return changed;
}

int CHideButton::GetShownCell() const { return m_bPointerInside ? m_nState + 1 : 0; }

void CHideButton::RenderText(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format, int width,
                             int) {
    format.SetAlignment(FormatAlignment(m_uAlignment));
    format.SetLineAlignment(FormatLineAlignment(m_uVAlignment));
    const Gdiplus::Size label = m_strTip.IsEmpty() ? Gdiplus::Size() : GetTextBounds(font, &format, m_strTip);
    const Gdiplus::Size title = m_strTitle.IsEmpty() ? Gdiplus::Size() : GetTextBounds(font, &format, m_strTitle);
    const int titleLeft = label.Width + kTitleGap;
    m_rcTitle.SetRect(m_rc.left + titleLeft, m_rc.top, m_rc.left + titleLeft + title.Width, m_rc.top + title.Height);
    // Title text cut off by the control's edge cannot be clicked.
    m_rcTitle.IntersectRect(m_rcTitle, m_rc);
    // The label's box is its outline width and the gap, where the title starts. Laying the text out
    // may take more than the outline (Wine's GDI+ does), and a box too narrow for it loses the last
    // characters: the box grows to what the layout itself asks for, the title stays where it is.
    Gdiplus::REAL labelBox = static_cast<Gdiplus::REAL>(titleLeft);
    if (!m_strTip.IsEmpty()) {
        Gdiplus::RectF needed;
        if (graphics.MeasureString(m_strTip.GetString(), m_strTip.GetLength(), &font, Gdiplus::PointF(0.0f, 0.0f),
                                   &format, &needed) == Gdiplus::Ok)
            labelBox = std::max(labelBox, needed.Width);
    }
    Gdiplus::SolidBrush labelInk(m_clrTip);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const int left = cell * width;
        graphics.SetClip(Gdiplus::Rect(left, 0, width, m_rc.Height()));
        if (!m_strTip.IsEmpty()) {
            const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(left), 0.0f, labelBox,
                                        static_cast<Gdiplus::REAL>(label.Height));
            graphics.DrawString(m_strTip.GetString(), m_strTip.GetLength(), &font, layout, &format, &labelInk);
        }
        // Cell 0 is the label alone; cells 1 to 3 add the title in the normal, hover and pressed colour.
        if (cell == 0 || m_strTitle.IsEmpty()) continue;
        const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(left + titleLeft), 0.0f,
                                    static_cast<Gdiplus::REAL>(width - titleLeft),
                                    static_cast<Gdiplus::REAL>(title.Height));
        Gdiplus::SolidBrush ink(CellColor(cell - 1));
        graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), &font, layout, &format, &ink);
    }
    graphics.ResetClip();
}
