// CMenuItem: attributes, states and check groups, the sub-menu it opens, and its cell strip.
#include "windows/CMenuItem.h"
#include <utility>
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "windows/CDlgBase.h"
#include "windows/COrvMenu.h"
#include <shlwapi.h>
#include <algorithm>

namespace {
const Gdiplus::ARGB kHover = Gdiplus::Color::MakeARGB(254, 71, 156, 235);
// Upper bound on the steps GetParentMenu takes, so parents that form a loop end in null instead of
// a hang.
const int kMaxChainSteps = 256;
// The arrow drawn for a sub-menu when the skin gives no picture of one, and the room right of
// either arrow.
const int kArrowWidth = 4;
const int kArrowHeight = 7;
const int kArrowMargin = 6;
}  // namespace

CMenuItem::CMenuItem(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent), m_clrHover(kHover) {
    m_uVAlignment = VALIGN_MIDDLE;
}

// The indent is where the title starts. The strip to its left, m_nLeft wide, is the column in
// which DrawCellFace centres the row's picture.
CMenuItem::CMenuItem(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, int textIndent, BOOL checkItem,
                     BOOL visible, BOOL disable)
    : CControlBaseFont(hWnd, pParent, id, rc, title, visible, disable, TRUE, CString(), 12, 0),
      m_bSelect(checkItem),
      m_nLeft(textIndent),
      m_clrHover(kHover) {
    m_uVAlignment = VALIGN_MIDDLE;
}

// An open sub-menu has this item as its parent object, so it is detached and closed before the
// item goes.
CMenuItem::~CMenuItem() { CloseSubMenu(); }

BOOL CMenuItem::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"menuitem") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// The base class is asked first, and a result of 0 or more means it took the attribute. Names it
// refuses are tried here, and E_FAIL, which is negative, reports one that is unknown here too.
int CMenuItem::SetAttribute(CString name, CString value, BOOL bLoading) {
    const int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    ExpandString(value);
    if (name == L"select") {
        m_bSelect = StrToIntW(value) != 0;
    } else if (name == L"separator") {
        m_bSeparator = StrToIntW(value) != 0;
    } else if (name == L"menu") {
        m_strMenuXml = value;
    } else if (name == L"check") {
        if (value.IsEmpty()) return E_FAIL;
        // SetCheck ignores the value until m_bSelect is set, so "select" has to be applied before
        // "check". The exact text "true" checks the item and other non-empty text unchecks it.
        SetCheck(value == L"true");
        return bLoading ? 1 : 0;
    } else if (name == L"group") {
        m_strGroup = value;
    } else if (name == L"value") {
        m_strValue = value;
    } else if (name == L"crhover") {
        m_clrHover = value.Find(L',') >= 0 ? ParseColor(value, m_clrHover.GetValue()) : ParseHexColor(value);
    } else {
        return E_FAIL;
    }
    return 1;
}

// The children are not turned into controls here. Finding one named child is enough to mark the
// row as opening a sub-menu, and ShowSubMenu reads the children later from the file. Nodes with no
// name do not count.
BOOL CMenuItem::Load(CXmlNode node, BOOL) {
    const BOOL loaded = COrvObject::Load(node, TRUE);
    for (CXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        if (child.GetName() && *child.GetName()) {
            m_bHasSubMenu = TRUE;
            break;
        }
    }
    if (!m_strMenuXml.IsEmpty()) {
        if (COrvMenu* menu = GetParentMenu()) {
            // This element stands for the controls of that file: it is replaced by them.
            menu->LoadMenuXml(m_strMenuXml, CString());
            // LoadMenuControls adds an item to the menu after its Load succeeds, so the included
            // controls take this item's place in the order. FALSE then makes it delete this item.
            return FALSE;
        }
    }
    return loaded;
}

// Climbs from the item to the menu that holds it. Popups and dialogs are left through
// GetParentObject, controls through GetParent. The "menu" test has to come first:
// COrvMenu::IsClass hands other names on to CDlgPopup, and a menu taken for a plain popup would be
// stepped over.
COrvMenu* CMenuItem::GetParentMenu() {
    COrvObject* p = GetParent();
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        if (p->IsClass(L"menu")) return dynamic_cast<COrvMenu*>(p);
        if (p->IsClass(L"popup")) {
            p = static_cast<CDlgPopup*>(p)->GetParentObject();
        } else if (p->IsClass(L"dlg")) {
            p = static_cast<CDlgBase*>(p)->GetParentObject();
        } else if (CControlBase* c = dynamic_cast<CControlBase*>(p)) {
            p = c->GetParent();
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

void CMenuItem::SetSubMenu(COrvMenu* menu) { m_subMenu.Set(menu); }

COrvMenu* CMenuItem::GetSubMenu() const { return static_cast<COrvMenu*>(m_subMenu.Get()); }

void CMenuItem::CloseSubMenu() {
    if (COrvMenu* sub = GetSubMenu()) {
        // The link back is cut before closing. COrvMenu::OnCloseWindow follows the parent object
        // to its item and menu, and this item may be in its destructor.
        sub->SetParentObject(nullptr);
        sub->ClosePopup();
    }
    m_subMenu.Reset();
}

void CMenuItem::SetHoverImage(std::shared_ptr<Gdiplus::Image> image, CSize size) {
    // COrvMenu::SetItemPosition hands out the images again on each layout. Without this test an
    // unchanged image would throw away the rendered cells every time; clearing m_bUpdate makes
    // DrawControl build a new strip.
    if (image == m_pHoverImage && size == m_sizeHoverImage) return;
    m_pHoverImage = std::move(image);
    m_sizeHoverImage = size;
    m_bUpdate = FALSE;
}

// The size is that of one frame; the picture holds two side by side, and DrawCellFace picks one by
// the cell number.
void CMenuItem::SetArrowImage(std::shared_ptr<Gdiplus::Image> image, CSize frame) {
    if (image == m_pArrowImage && frame == m_sizeArrowImage) return;
    m_pArrowImage = std::move(image);
    m_sizeArrowImage = frame;
    m_bUpdate = FALSE;
}

// ---------------------------------------------------------------- states and checks

BOOL CMenuItem::SetState(int state) {
    if (state == m_nState) return FALSE;
    m_nState = state;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// States double as cell numbers: 0 plain, 1 hover, 2 pressed (or checked, for a check item), 3
// disabled, 4 checked under the pointer, 5 checked and disabled. Enabling derives the state from
// the check alone, so an earlier hover or press is not restored.
void CMenuItem::SetDisable(BOOL bDisable) {
    if (m_bDisable == bDisable) return;
    m_bDisable = bDisable;
    if (bDisable)
        m_nState = (m_bSelect && m_bCheck) ? 5 : 3;
    else
        m_nState = m_bCheck ? 2 : 0;
    if (m_hWnd) ::InvalidateRect(m_hWnd, &m_rc, TRUE);
    UpdateControl(FALSE, FALSE);
}

// Returns the check as it stands afterwards, not whether the call succeeded. A disabled item keeps
// its check, and an item that is not a check item gives FALSE.
BOOL CMenuItem::SetCheck(BOOL check) {
    if (!m_bSelect) return FALSE;
    if (m_bDisable) return m_bCheck;
    // Presets pass an int, so a value such as 5 is brought to TRUE first; otherwise it would
    // differ from a stored 1 and count as a change.
    check = check ? TRUE : FALSE;
    const BOOL changed = check != m_bCheck;
    m_bCheck = check;
    m_nState = check ? 2 : 0;
    // Checking an item clears the rest of its group, while unchecking it leaves the group with
    // nothing checked. An empty group name means the item stands alone.
    if (changed && !m_strGroup.IsEmpty() && check) ResetGroupCheck();
    if (changed) UpdateControl(FALSE, FALSE);
    return m_bCheck;
}

// The pointer leads into the parent's own list, this item included, and is null without a parent.
// It must not be kept across calls that may add or delete controls.
std::vector<CControlBase*>* CMenuItem::SiblingList() {
    if (!m_pParent) return nullptr;
    if (m_pParent->IsClass(L"dlg")) {
        CDlgBase* dialog = dynamic_cast<CDlgBase*>(m_pParent);
        return dialog ? &dialog->GetControls() : nullptr;
    }
    if (m_pParent->IsClass(L"popup")) {
        CDlgPopup* popup = dynamic_cast<CDlgPopup*>(m_pParent);
        return popup ? &popup->GetControls() : nullptr;
    }
    CControlBase* control = dynamic_cast<CControlBase*>(m_pParent);
    return control ? &control->GetControls() : nullptr;
}

// Clears the other members of this item's group. Hidden and disabled members are passed over and
// keep their check; one already unchecked and plain is skipped to spare a redraw.
BOOL CMenuItem::ResetGroupCheck() {
    std::vector<CControlBase*>* list = SiblingList();
    if (!list) return FALSE;
    for (CControlBase* c : *list) {
        if (c == this || !c->IsClass(L"menuitem")) continue;
        auto* item = dynamic_cast<CMenuItem*>(c);
        if (!item || !item->IsVisible() || item->GetDisable() || item->m_strGroup != m_strGroup) continue;
        if (!item->m_bCheck && item->m_nState == 0) continue;
        item->m_bCheck = FALSE;
        item->m_nState = 0;
        item->UpdateControl(FALSE, FALSE);
    }
    return TRUE;
}

// Gives the value of the first checked item in list order that is visible, enabled and in the same
// group, or an empty string if there is none. Without a parent's list the item answers for itself.
CString CMenuItem::GetGroupValue() {
    std::vector<CControlBase*>* list = SiblingList();
    if (!list) return m_bCheck ? m_strValue : CString();
    for (CControlBase* c : *list) {
        auto* item = dynamic_cast<CMenuItem*>(c);
        if (item && item->IsVisible() && !item->GetDisable() && item->m_strGroup == m_strGroup && item->m_bCheck)
            return item->m_strValue;
    }
    return CString();
}

// ---------------------------------------------------------------- mouse

BOOL CMenuItem::OnControlMouseMove(UINT, CPoint point) {
    // While the button is down the pressed look stays as it is until OnControlLButtonUp.
    if (m_bDisable || m_bDown) return FALSE;
    const int old = m_nState;
    if (m_rc.PtInRect(point)) {
        if (m_bSelect) {
            m_nState = m_bCheck ? 4 : 1;
        } else {
            m_nState = 1;
            // Runs on each move over the row; ShowSubMenu returns at once while the sub-menu is
            // open.
            if (m_bHasSubMenu) ShowSubMenu();
        }
    } else {
        if (m_bHasSubMenu && GetSubMenu()) {
            COrvMenu* menu = GetParentMenu();
            CMenuItem* other = menu ? menu->GetMenuItemAt(point) : nullptr;
            // The sub-menu closes when the pointer reaches another item of the same menu, not on
            // merely leaving this row, so the pointer can travel across to the sub-menu. The menu
            // then gets back the auto-close that ShowSubMenu turned off, and the activation.
            if (menu && other && other != this) {
                CloseSubMenu();
                menu->SetAutoClose(TRUE);
                if (menu->GetSafeHwnd()) ::SetForegroundWindow(menu->GetSafeHwnd());
            }
        }
        m_nState = (m_bSelect && m_bCheck) ? 2 : 0;
    }
    if (m_nState == old) return FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CMenuItem::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable || !m_rc.PtInRect(point)) return FALSE;
    const int old = m_nState;
    m_bDown = TRUE;
    if (m_bSelect) {
        m_nState = m_bCheck ? 4 : 1;
        if (m_nState != old) UpdateControl(FALSE, FALSE);
        // The check itself changes in OnControlLButtonUp, so this message carries the value from
        // before the click.
        SendMessageToParent(MSG_BUTTON_CHECK, m_bCheck, 1);
    } else {
        m_nState = 2;
        if (m_nState != old) UpdateControl(FALSE, FALSE);
        SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    }
    return m_nState != old;
}

BOOL CMenuItem::OnControlLButtonUp(UINT, CPoint point) {
    const int old = m_nState;
    BOOL report = FALSE;
    if (!m_bDisable) {
        if (!m_rc.PtInRect(point)) {
            // The button was released off the row: auto-close and activation go back to the menu,
            // as in OnControlMouseMove.
            if (m_bHasSubMenu) {
                if (COrvMenu* menu = GetParentMenu()) {
                    menu->SetAutoClose(TRUE);
                    if (menu->GetSafeHwnd()) ::SetForegroundWindow(menu->GetSafeHwnd());
                }
            }
            m_nState = m_bCheck ? 2 : 0;
        } else if (m_bSelect) {
            // The check changes only if the press began on this item. An ungrouped item toggles; a
            // grouped one is set and clears the others, so clicking it again does not uncheck it.
            if (m_bDown) {
                if (m_strGroup.IsEmpty()) {
                    m_bCheck = !m_bCheck;
                } else {
                    m_bCheck = TRUE;
                    ResetGroupCheck();
                }
            }
            m_nState = m_bCheck ? 4 : 1;
        } else {
            m_nState = 1;
            report = TRUE;
        }
    }
    const BOOL wasDown = m_bDown;
    m_bDown = FALSE;
    // A check item's state cell may stay the same while its check changed: draw it again then.
    if (m_nState == old && !(m_bSelect && wasDown && !m_bDisable && m_rc.PtInRect(point))) return FALSE;
    UpdateControl(FALSE, FALSE);
    // Sent last, because COrvMenu::OnPopupMessage can answer it by closing the whole menu tree. A
    // pressed row goes from state 2 to 1 and gets here; a row merely hovered stays at 1 and has
    // already returned.
    if (report) SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

// ---------------------------------------------------------------- sub-menu

void CMenuItem::ShowSubMenu() {
    // Builds the sub-menu hidden, places it beside the row and then shows it. Its content is the
    // element bearing this item's name, looked up in the item's own file if it has one, else in
    // the file of the menu that holds it.
    if (GetSubMenu() || !m_bHasSubMenu) return;
    COrvMenu* holder = GetParentMenu();
    if (!holder || !holder->GetSafeHwnd()) return;
    auto* sub = new COrvMenu(OrvSystem::GetDefaultFont(CString()), 12, 0);
    sub->SetAutoClose(FALSE);
    sub->SetParentObject(this);
    sub->SetRowHoverColor(m_clrHover);
    POINT pt = {m_rc.right, m_rc.top};
    ::ClientToScreen(holder->GetSafeHwnd(), &pt);
    const CString file = m_strMenuXml.IsEmpty() ? holder->GetXmlFile() : m_strMenuXml;
    // The holder must stay open while the activation moves to the sub-menu. A failed load turns
    // its auto-close on again below; otherwise that happens when the sub-menu closes or the
    // pointer moves to another item.
    holder->SetAutoClose(FALSE);
    // Copied before loading, since presets are applied in InitUI, as the window is being made.
    sub->CopyPresets(*holder);
    if (!sub->LoadXmlFile(file, holder->GetOwnerHwnd(), CPoint(pt), 1044, m_strName)) {
        // No window was made, so it does not delete itself.
        delete sub;
        holder->SetAutoClose(TRUE);
        return;
    }
    m_subMenu.Set(sub);
    CRect rc;
    ::GetWindowRect(sub->GetSafeHwnd(), &rc);
    // Flips the sub-menu to the row's other side. On a 1920 wide screen, with a 200 wide row
    // ending at 1900, a 150 wide sub-menu would span 1900 to 2050; it moves left by 350 to 1550 to
    // 1700, where the row begins.
    if (rc.right > ::GetSystemMetrics(SM_CXSCREEN)) rc.OffsetRect(-(rc.Width() + m_rc.Width()), 0);
    // Aligns the bottoms instead of the tops: a 120 high sub-menu beside a 24 high row moves up by
    // 96.
    if (rc.bottom > ::GetSystemMetrics(SM_CYSCREEN)) rc.OffsetRect(0, -(rc.Height() - m_rc.Height()));
    ::MoveWindow(sub->GetSafeHwnd(), rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    ::ShowWindow(sub->GetSafeHwnd(), SW_SHOW);
    sub->SetAutoClose(TRUE);
}

// ---------------------------------------------------------------- drawing

void CMenuItem::DrawControl(CDC& dc, CRect) {
    const int w = m_rc.Width();
    const int h = m_rc.Height();
    if (w <= 0 || h <= 0) return;
    const int cells = CellCount();
    // A cell is rendered the first time its state is shown: a menu opens with every row plain, and
    // the rows' titles (four or six each, every one drawn glyph by glyph) were most of its opening.
    const int cell = std::min(std::max(m_bSeparator ? 0 : m_nState, 0), cells - 1);
    // The strip holds the plain cell alone until another state is shown: the memory of a fresh
    // strip is slow to touch the first time, and most rows of a menu are never anything but plain.
    const int strip = cell == 0 && m_nStripCells <= 1 ? 1 : cells;
    // A plain row without a strip yet, drawn before over the same background, is copied straight
    // into dc: its strip is made when it is first drawn otherwise.
    if (cell == 0 && m_nStripCells == 0 && IsPlainRow() &&
        CMenuRowCache::Take(RowKey(0, w, h), dc, m_rc.left, m_rc.top))
        return;
    // The strip is remade when it is stale or its cell count changes. A plain row has a strip of
    // one cell; its first hover asks for four, which clears the rendered bits and renders cell 1.
    // Back in state 0 the strip stays at four and cell 0 is rendered once more.
    if (!m_bUpdate || m_nStripCells != strip) {
        if (!UpdateCellStrip(dc, strip, w, h, L"Menu item", m_bTooWideLogged)) return;
        m_nStripCells = strip;
        m_nCellsRendered = 0;
    }
    const unsigned bit = 1u << cell;
    if ((m_nCellsRendered & bit) == 0) {
        RenderCell(dc, cell, w, h);
        m_nCellsRendered |= bit;
    }
    CopyCache(dc, m_rc.left, m_rc.top, w, h, cell * w, 0);
}

void CMenuItem::RenderCell(CDC& dc, int i, int w, int h) {
    // A cell may be rendered into a strip made on an earlier paint.
    m_cache.Select();
    const int x0 = i * w;
    // What lies behind the row goes in first: the face is drawn over it, and CMenuRowCache
    // compares it pixel for pixel.
    m_memDC.BitBlt(x0, 0, w, h, &dc, m_rc.left, m_rc.top, SRCCOPY);
    // A row without pictures looks the same wherever it is drawn over the same background: a cell
    // drawn before, by this menu or an earlier one, is copied.
    if (!IsPlainRow()) {
        DrawCellFace(i, w, h);
        return;
    }
    const CMenuRowCache::Key key = RowKey(i, w, h);
    if (CMenuRowCache::Take(key, m_memDC, x0, 0)) return;
    // Keep relies on the background that the failed Take just read, so no other Take may come
    // between them. A cell whose title could not be drawn is not kept.
    if (DrawCellFace(i, w, h)) CMenuRowCache::Keep(key, m_memDC, x0, 0);
}

// Whatever DrawCellFace uses for a row without pictures has to be in this key. An input left out
// would let the cache hand back a cell drawn with another value.
CMenuRowCache::Key CMenuItem::RowKey(int cell, int w, int h) const {
    CMenuRowCache::Key key;
    key.title = m_strTitle;
    key.font = m_strFont;
    key.fontSize = m_nFontWidth;
    key.fontStyle = m_fontStyle;
    key.alignment = m_uAlignment;
    key.vAlignment = m_uVAlignment;
    key.width = w;
    key.height = h;
    key.indent = m_nLeft;
    key.frameWidth = m_nFrameWidth;
    key.cell = cell;
    key.hoverColour = m_clrHover.GetValue();
    key.checkItem = m_bSelect;
    key.separator = m_bSeparator;
    key.subMenu = m_bHasSubMenu;
    return key;
}

BOOL CMenuItem::DrawCellFace(int i, int w, int h) {
    CSize frame;
    if (m_pImage && m_sizeImage.cy > 0) {
        const int iw = static_cast<int>(m_pImage->GetWidth());
        // Width of one frame: half the picture for a sub-menu arrow, the whole of it for a
        // separator, a sixth for a check item, so 96 pixels give frames of 16. Other rows divide
        // by the picture count, or use the whole picture when it is 0.
        if (m_bHasSubMenu && !m_pArrowImage)
            frame.cx = iw / 2;
        else if (m_bSeparator)
            frame.cx = iw;
        else if (m_bSelect)
            frame.cx = iw / 6;
        else
            frame.cx = m_nImagePicCount > 0 ? iw / m_nImagePicCount : iw;
        frame.cy = static_cast<int>(m_pImage->GetHeight());
    }
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    const int x0 = i * w;
    if (!m_bSeparator && IsHoverCell(i)) {
        const Gdiplus::Rect hover(x0 + m_nFrameWidth, 0, w - 2 * m_nFrameWidth, h);
        if (m_pHoverImage && m_sizeHoverImage.cx > 0 && m_sizeHoverImage.cy > 0) {
            graphics.DrawImage(m_pHoverImage.get(), hover, 0, 0, m_sizeHoverImage.cx, m_sizeHoverImage.cy,
                               Gdiplus::UnitPixel);
        } else {
            Gdiplus::SolidBrush brush(m_clrHover);
            graphics.FillRectangle(&brush, hover);
        }
    }
    // The title's colour in this cell, which a drawn arrow shares.
    Gdiplus::Color ink(254, 56, 56, 56);
    if (i == 3)
        ink = Gdiplus::Color(254, 128, 128, 128);
    else if (!m_bSeparator && IsHoverCell(i))
        ink = Gdiplus::Color(254, 255, 255, 255);
    // Without a menu arrow picture, a sub-menu row's own picture is its arrow.
    const bool ownPictureArrow = m_bHasSubMenu && !m_pArrowImage && m_pImage && frame.cx > 0 && frame.cy > 0;
    // The integer division can give 0, as for a check picture under 6 pixels wide; nothing is
    // drawn then.
    if (m_pImage && frame.cx > 0 && frame.cy > 0) {
        const int y = (h - frame.cy) / 2;
        if (m_bSeparator) {
            Gdiplus::TextureBrush brush(m_pImage);
            graphics.FillRectangle(&brush, x0, y, w - 2 * m_nFrameWidth, frame.cy);
        } else if (ownPictureArrow) {
            // Even cells use the left frame and odd cells the right one.
            graphics.DrawImage(m_pImage, Gdiplus::Rect(x0 + w - frame.cx - kArrowMargin, y, frame.cx, frame.cy),
                               (i % 2) * frame.cx, 0, frame.cx, frame.cy, Gdiplus::UnitPixel);
        } else {
            const int count = m_bSelect ? 6 : std::max(m_nImagePicCount, 1);
            // A state without a frame of its own falls back to the first: with two frames, state 3
            // shows frame 0.
            const int f = i < count ? i : 0;
            // Centred in the column left of the title: an indent of 30 and a 16 wide frame leave 7
            // pixels before it.
            graphics.DrawImage(m_pImage, Gdiplus::Rect(x0 + (m_nLeft - frame.cx) / 2, y, frame.cx, frame.cy),
                               f * frame.cx, 0, frame.cx, frame.cy, Gdiplus::UnitPixel);
        }
    }
    if (m_bHasSubMenu && m_pArrowImage && m_sizeArrowImage.cx > 0 && m_sizeArrowImage.cy > 0) {
        const int y = (h - m_sizeArrowImage.cy) / 2;
        graphics.DrawImage(
            m_pArrowImage.get(),
            Gdiplus::Rect(x0 + w - m_sizeArrowImage.cx - kArrowMargin, y, m_sizeArrowImage.cx, m_sizeArrowImage.cy),
            (i % 2) * m_sizeArrowImage.cx, 0, m_sizeArrowImage.cx, m_sizeArrowImage.cy, Gdiplus::UnitPixel);
    } else if (m_bHasSubMenu && !m_bSeparator && !ownPictureArrow) {
        // A skin with no arrow picture still shows which rows open a sub-menu.
        const int ah = std::min(kArrowHeight, h);
        const int left = x0 + w - kArrowWidth - kArrowMargin, top = (h - ah) / 2;
        DrawRightArrow(graphics, CRect(left, top, left + kArrowWidth, top + ah), ink);
    }
    if (m_strTitle.IsEmpty()) return TRUE;
    std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
    if (!font) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Menu item %s: no font for its title", m_strName.GetString());
        return FALSE;
    }
    // ClearType blends with the pixels beneath, so the background and hover fill have to be in the
    // cell by now.
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(m_uAlignment == ALIGN_CENTER  ? Gdiplus::StringAlignmentCenter
                        : m_uAlignment == ALIGN_RIGHT ? Gdiplus::StringAlignmentFar
                                                      : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(m_uVAlignment == VALIGN_MIDDLE   ? Gdiplus::StringAlignmentCenter
                            : m_uVAlignment == VALIGN_BOTTOM ? Gdiplus::StringAlignmentFar
                                                             : Gdiplus::StringAlignmentNear);
    // The same flags as in COrvMenu::Widen, so the title is drawn under the terms it was measured
    // with.
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const int textWidth = std::max(w - m_nLeft, 0);
    Gdiplus::SolidBrush brush(ink);
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x0 + m_nLeft), 0.0f, static_cast<Gdiplus::REAL>(textWidth),
                                static_cast<Gdiplus::REAL>(h));
    graphics.DrawString(m_strTitle.GetString(), m_strTitle.GetLength(), font.get(), layout, &format, &brush);
    return TRUE;
}
