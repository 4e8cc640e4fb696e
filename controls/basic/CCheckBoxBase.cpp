// The check box and radio button looks and input: attributes, the six cells, pointer, press and keys.
#include "controls/basic/CCheckBoxBase.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <memory>
#include <utility>

namespace {
// Room between the state picture and the title.
const int kTitleGap = 3;
const Gdiplus::Color kGrey(255, 128, 128, 128);

// Ctrl+S from Ctrl+Shift+S: the window combines the held modifiers into one code, so the keys
// themselves are read as well, and a shortcut fires only when no modifier but its own is held.
BOOL OtherModifierHeld(UINT named) {
    static const UINT kModifiers[] = {VK_CONTROL, VK_SHIFT, VK_MENU};
    for (UINT vk : kModifiers) {
        if (vk != named && GetKeyState(static_cast<int>(vk)) < 0) return TRUE;
    }
    return FALSE;
}
}  // namespace

CCheckBoxBase::CCheckBoxBase(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {
    m_bTabStop = TRUE;
    m_uVAlignment = VALIGN_MIDDLE;
    SetImageCount(CELL_COUNT);
}

CCheckBoxBase::CCheckBoxBase(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, BOOL bVisible,
                             BOOL bDisable)
    : CControlBaseFont(hWnd, pParent, id, rc, std::move(title), bVisible, bDisable, TRUE, CString(), 12, 0) {
    m_bTabStop = TRUE;
    m_uVAlignment = VALIGN_MIDDLE;
    SetImageCount(CELL_COUNT);
    // Made disabled, it shows the disabled look from the start.
    if (bDisable) m_nImageState = CELL_UNCHECKED_DISABLED;
}

// ---- attributes -------------------------------------------------------------------------------

int CCheckBoxBase::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"check") {
        if (value.IsEmpty()) return E_FAIL;
        SetCheck(value == L"true");
        return 1;
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, m_clrText.GetValue());
        return 1;
    }
    if (name == L"showfocus") {
        m_bShowFocus = ParseBool(value);
        return 1;
    }
    return E_FAIL;
}

// ---- state ------------------------------------------------------------------------------------

BOOL CCheckBoxBase::StoreCheck(BOOL bCheck) {
    const BOOL changed = (bCheck != FALSE) != (m_bCheck != FALSE);
    m_bCheck = bCheck ? TRUE : FALSE;
    m_nImageState = OutsideState();
    return changed;
}

BOOL CCheckBoxBase::SetCheck(BOOL bCheck) {
    if (m_bDisable) return m_bCheck;
    if (StoreCheck(bCheck)) UpdateControl(FALSE, FALSE);
    return m_bCheck;
}

BOOL CCheckBoxBase::ShowState(int state) {
    if (state == m_nImageState) return FALSE;
    m_nImageState = state;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

void CCheckBoxBase::SetDisable(BOOL bDisable) {
    if ((bDisable != FALSE) == (m_bDisable != FALSE)) return;
    CControlBaseFont::SetDisable(bDisable);
    m_nImageState = bDisable ? DisabledState() : OutsideState();
    // A press in progress ends with the disable: enabling again must not finish a stale click.
    m_bPressedInside = FALSE;
    if (m_hWnd) ::InvalidateRect(m_hWnd, &m_rc, TRUE);
}

BOOL CCheckBoxBase::OnFocus(BOOL bFocus) {
    CControlBaseFont::OnFocus(bFocus);
    if (!IsVisible() || m_bDisable) {
        // A hidden or disabled control still lets go of the focus, so a stale flag can neither
        // draw the focus frame nor let Space toggle it later.
        if (!bFocus && m_bIsFocus) {
            m_bIsFocus = FALSE;
            UpdateControl(TRUE, FALSE);
        }
        return FALSE;
    }
    m_bIsFocus = bFocus;
    // The focus rectangle is part of the cells.
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL CCheckBoxBase::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable || m_bPressedInside) return FALSE;
    return ShowState(m_rc.PtInRect(point) ? InsideState() : OutsideState());
}

BOOL CCheckBoxBase::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable || !m_rc.PtInRect(point)) return FALSE;
    m_bPressedInside = TRUE;
    if (m_bCheck) m_bIsFocus = TRUE;
    return ShowState(InsideState());
}

BOOL CCheckBoxBase::OnControlLButtonUp(UINT, CPoint point) {
    const BOOL pressed = m_bPressedInside;
    m_bPressedInside = FALSE;
    if (m_bDisable) return FALSE;
    if (!m_rc.PtInRect(point)) return ShowState(OutsideState());
    if (pressed) {
        OnClickCheck();
        // The state follows the new check before the parent hears of it, so a handler that
        // reads the control sees the click done.
        const BOOL changed = ShowState(InsideState());
        SendMessageToParent(MSG_BUTTON_UP, 0, 0);
        return changed;
    }
    return ShowState(InsideState());
}

BOOL CCheckBoxBase::OnControlKeyDown(UINT nChar, UINT, UINT nFlags) {
    // A disabled control takes no click, from the keyboard either.
    if (m_bDisable) return FALSE;
    const bool shortcut = m_nShortcutKey != 0 && nChar == m_nShortcutKey && nFlags == m_nShortcutFlag &&
                          !OtherModifierHeld(m_nShortcutFlag);
    const bool space = m_bIsFocus && nChar == VK_SPACE && nFlags == 0;
    if (!shortcut && !space) return FALSE;
    OnKeyCheck();
    SendMessageToParent(MSG_BUTTON_CHECK, 0, m_bCheck);
    return TRUE;
}

// ---- drawing ----------------------------------------------------------------------------------

void CCheckBoxBase::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        if (!UpdateCellStrip(dc, CELL_COUNT, width, height, L"Check control", m_bTooWideLogged)) return;
        RenderCells(dc, width, height);
    }
    const int cell = std::min(std::max(m_nImageState, 0), CELL_COUNT - 1);
    CopyCache(dc, m_rc.left, m_rc.top, width, height, cell * width, 0);
}

void CCheckBoxBase::RenderCells(CDC& dc, int width, int height) {
    // What lies behind the control under every cell, so the pictures blend onto it.
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        m_memDC.BitBlt(cell * width, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);

    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    const int frameWidth = m_sizeImage.cx;
    const int frameHeight = m_sizeImage.cy;
    // A picture too small to hold six frames draws nothing; the titles still show.
    const bool picture = m_pImage && frameWidth > 0 && frameHeight > 0;
    for (int cell = 0; picture && cell < CELL_COUNT; ++cell) {
        graphics.SetClip(Gdiplus::Rect(cell * width, 0, width, height));
        graphics.DrawImage(m_pImage, Gdiplus::Rect(cell * width, (height - frameHeight) / 2, frameWidth, frameHeight),
                           cell * frameWidth, 0, frameWidth, frameHeight, Gdiplus::UnitPixel);
    }
    graphics.ResetClip();
    if (m_strTitle.IsEmpty()) return;

    std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
    if (!font) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Check control %s: no font for its title", m_strName.GetString());
        return;
    }
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    const int pictureWidth = picture ? frameWidth : 0;
    const Gdiplus::Size text = GetTextBounds(*font, &format, m_strTitle);
    const CPoint offset = GetAlignOffset(width - pictureWidth - kTitleGap, height, text.Width, text.Height,
                                         GetAlignFlag(m_uAlignment), GetVAlignFlag(m_uVAlignment));
    Gdiplus::SolidBrush ink(m_clrText);
    Gdiplus::SolidBrush grey(kGrey);
    Gdiplus::Pen focus(kGrey, 1.0f);
    focus.SetDashStyle(Gdiplus::DashStyleDot);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const int left = cell * width;
        graphics.SetClip(Gdiplus::Rect(left, 0, width, height));
        const bool disabled = cell == CELL_UNCHECKED_DISABLED || cell == CELL_CHECKED_DISABLED;
        const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(left + pictureWidth + offset.x + kTitleGap),
                                    static_cast<Gdiplus::REAL>(offset.y),
                                    static_cast<Gdiplus::REAL>(width - pictureWidth - offset.x - kTitleGap),
                                    static_cast<Gdiplus::REAL>(text.Height));
        graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), font.get(), layout, &format,
                            disabled ? &grey : &ink);
        if (m_bIsFocus && m_bShowFocus)
            graphics.DrawRectangle(&focus, left + offset.x, offset.y, pictureWidth + text.Width + 6, text.Height);
    }
    graphics.ResetClip();
}
