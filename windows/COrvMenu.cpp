// COrvMenu: loading from XML, items and separators, layout, presets and the choice of an item.
#include "windows/COrvMenu.h"
#include "controls/basic/CRectangle.h"
#include "core/drawing/DrawFunctions.h"
#include "core/model/CControlBase.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinIncludeGuard.h"
#include "core/system/SkinNestingLimit.h"
#include "core/xml/CXmlDocument.h"
#include "core/xml/ValueParser.h"
#include "windows/CDlgBase.h"
#include "windows/CMenuItem.h"
#include <shlwapi.h>
#include <algorithm>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
// Bounds the walk up the parents and the number of menus closed together, should the links form a
// loop.
const int kMaxChainSteps = 256;
const Gdiplus::ARGB kRowHover = Gdiplus::Color::MakeARGB(254, 71, 156, 235);
const Gdiplus::ARGB kSeparator = Gdiplus::Color::MakeARGB(254, 227, 229, 230);
// When this many titles are stored, Widen empties the table before adding the next, which bounds
// its memory.
const size_t kMaxMeasuredTitles = 4096;

// Widths of the titles measured so far, by font face, size, style and title.
std::unordered_map<std::wstring, int>& MeasuredTitles() {
    // Made on first use and shared by the program's menus, so a width outlives the menu that
    // measured it.
    static std::unordered_map<std::wstring, int> widths;
    return widths;
}
}  // namespace

COrvMenu::COrvMenu(CString fontFace, int fontSize, int fontStyle)
    : m_strFont(fontFace), m_nFontWidth(fontSize), m_fontStyle(fontStyle), m_clrRowHover(kRowHover) {}

COrvMenu::~COrvMenu() = default;

BOOL COrvMenu::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"menu") == 0) return TRUE;
    return CDlgPopup::IsClass(className);
}

// Reads a picture from an attribute's text. A "skin:" prefix is looked up through GetSkin, text
// with a dot is a file name, and anything else is a resource number tried as PNG and then as BMP.
// Empty text or a failed load leaves no picture. With half set, the picture holds two frames side
// by side and size is that of one, so 14 pixels across give 7.
BOOL COrvMenu::LoadImageValue(CString value, std::shared_ptr<Gdiplus::Image>& shared, CSize& size, BOOL half) {
    // The items share the old image and keep it until ApplyItemImages gives them the new one.
    shared.reset();
    size = CSize();
    Gdiplus::Image* image = nullptr;
    if (value.Find(L"skin:") == 0) value = OrvSystem::GetSkin(value.Mid(5));
    if (value.IsEmpty()) return FALSE;
    BOOL ok = FALSE;
    if (value.Find(L'.') >= 0) {
        ok = OrvSystem::LoadImageFile(value, m_bImageUseECM, image);
    } else {
        const UINT id = static_cast<UINT>(_wtoi(value));
        ok = LoadImageFromResource(id, L"PNG", m_bImageUseECM, image) ||
             LoadImageFromResource(id, L"BMP", m_bImageUseECM, image);
    }
    if (!ok || !image) {
        delete image;
        return FALSE;
    }
    // The shared pointer owns the image from here; the raw pointer is used once more, for the
    // size.
    shared.reset(image);
    size = CSize(static_cast<int>(image->GetWidth()) / (half ? 2 : 1), static_cast<int>(image->GetHeight()));
    return TRUE;
}

// Has to follow each change of the menu's pictures: until then the items hold on to the old ones.
// Before the menu is initialised there is nothing to redraw.
void COrvMenu::ApplyItemImages() {
    for (CControlBase* c : m_vecControl) {
        auto* item = dynamic_cast<CMenuItem*>(c);
        if (item && !item->IsSeparator()) GiveItemImages(*item);
    }
    if (m_bInit) RedrawAll();
}

// Without a hover picture the item's old one is taken away, since DrawCellFace prefers a picture
// to the colour.
void COrvMenu::GiveItemImages(CMenuItem& item) {
    if (m_pImageRowHover) {
        item.SetHoverImage(m_pImageRowHover, m_sizeRowHover);
    } else {
        item.SetHoverImage(nullptr, CSize());
        item.SetHoverColor(m_clrRowHover);
    }
    item.SetArrowImage(m_pImagePopupArrow, m_sizePopupArrow);
}

// The popup gets the first try, and a result of 0 or more ends the matter. Names it refuses are
// compared with the menu's own, and an unknown one gives E_FAIL.
int COrvMenu::SetAttribute(CString name, CString value, BOOL bLoading) {
    const int result = CDlgPopup::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    ExpandString(value);
    if (name == L"title") {
        m_strTitle = value;
    } else if (name == L"font") {
        m_strFont = value;
    } else if (name == L"fontwidth") {
        m_nFontWidth = StrToIntW(value);
    } else if (name == L"item-height") {
        m_nItemHeight = StrToIntW(value);
    } else if (name == L"frame-width") {
        m_nFrameWidth = StrToIntW(value);
    } else if (name == L"top-height") {
        m_nTopHeight = StrToIntW(value);
    } else if (name == L"bottom-height") {
        m_nBottomHeight = StrToIntW(value);
    } else if (name == L"left") {
        m_nLeft = StrToIntW(value);
    } else if (name == L"sep-height") {
        m_nSeparatorHeight = StrToIntW(value);
    } else if (name == L"crrowhover") {
        m_clrRowHover = value.Find(L',') >= 0 ? ParseColor(value, m_clrRowHover.GetValue()) : ParseHexColor(value);
    } else if (name == L"img-rowhover") {
        const BOOL ok = LoadImageValue(value, m_pImageRowHover, m_sizeRowHover, FALSE);
        // Applied even when the load failed, because the old picture has been dropped by then and
        // the items should let go of it too.
        ApplyItemImages();
        if (!ok) return E_FAIL;
        return bLoading ? 1 : 0;
    } else if (name == L"img-popuparrow") {
        const BOOL ok = LoadImageValue(value, m_pImagePopupArrow, m_sizePopupArrow, TRUE);
        ApplyItemImages();
        if (!ok) return E_FAIL;
        return bLoading ? 1 : 0;
    } else {
        return E_FAIL;
    }
    return 1;
}

BOOL COrvMenu::SetRowHoverImage(UINT resourceId, CString resourceType) {
    const BOOL ok = LoadResourceImage(resourceId, resourceType, m_pImageRowHover, m_sizeRowHover, FALSE);
    ApplyItemImages();
    return ok;
}

BOOL COrvMenu::SetRowHoverImage(CString file) {
    // A name without a dot is passed on as empty, which clears the picture; otherwise
    // LoadImageValue would read it as a resource number.
    const BOOL ok = LoadImageValue(file.Find(L'.') >= 0 ? file : CString(), m_pImageRowHover, m_sizeRowHover, FALSE);
    ApplyItemImages();
    return ok;
}

BOOL COrvMenu::SetPopupArrowImage(UINT resourceId, CString resourceType) {
    const BOOL ok = LoadResourceImage(resourceId, resourceType, m_pImagePopupArrow, m_sizePopupArrow, TRUE);
    ApplyItemImages();
    return ok;
}

BOOL COrvMenu::SetPopupArrowImage(CString file) {
    const BOOL ok = LoadImageValue(file.Find(L'.') >= 0 ? file : CString(), m_pImagePopupArrow, m_sizePopupArrow, TRUE);
    ApplyItemImages();
    return ok;
}

// The resource counterpart of LoadImageValue, with the type given by the caller. The old picture
// goes first, so a failure leaves the menu with none.
BOOL COrvMenu::LoadResourceImage(UINT resourceId, CString resourceType, std::shared_ptr<Gdiplus::Image>& shared,
                                 CSize& size, BOOL half) {
    shared.reset();
    size = CSize();
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_bImageUseECM, image) || !image) {
        delete image;
        return FALSE;
    }
    shared.reset(image);
    size = CSize(static_cast<int>(image->GetWidth()) / (half ? 2 : 1), static_cast<int>(image->GetHeight()));
    return TRUE;
}

// ---------------------------------------------------------------- loading

BOOL COrvMenu::LoadXmlFile(CString xml, CWnd* ownerWnd, CPoint pt, UINT messageId, CString subMenuName) {
    return LoadXmlFile(xml, ownerWnd ? ownerWnd->GetSafeHwnd() : nullptr, pt, messageId, subMenuName);
}

// The owner, point and message id are stored first because Load creates the window from them. The
// result is TRUE only if a window exists at the end; after FALSE the caller still has the menu
// object to dispose of, as ShowSubMenu and Open do.
BOOL COrvMenu::LoadXmlFile(CString xml, HWND ownerWnd, CPoint pt, UINT messageId, CString subMenuName) {
    m_hOwnerWnd = ownerWnd;
    m_ptOpen = pt;
    m_uMessageID = messageId;
    // A menu file already being loaded higher up (or a chain too deep) is refused, logged once.
    SkinIncludeGuard include(xml);
    if (!include.IsAdmitted()) return FALSE;
    CXmlDocument doc;
    if (!OrvSystem::LoadXmlFile(doc, xml)) {
        const CString failure = doc.DescribeFailure();
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Menu \"%s\" did not load%s%s: nothing opened", xml.GetString(),
                              failure.IsEmpty() ? L"" : L": ", failure.GetString());
        return FALSE;
    }
    // Kept for CMenuItem::ShowSubMenu, which opens the same file again to find a sub-menu's
    // element.
    m_strXmlFile = xml;
    CXmlNode root = doc.GetChild(L"menu");
    if (!root.IsValid()) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Menu \"%s\" has no menu element: nothing opened",
                              xml.GetString());
        return FALSE;
    }
    if (subMenuName.IsEmpty()) return Load(root, TRUE) && m_hWnd;
    // For a sub-menu the root is read for its attributes alone, making no controls or window. The
    // named element is then loaded on top, so it starts from the root's settings.
    Load(root, FALSE);
    return LoadSubMenu(root, subMenuName) && m_hWnd;
}

BOOL COrvMenu::LoadSubMenu(CXmlNode node, CString name) {
    // Looks for the first element with this name, in document order: an element comes before its
    // children, and those before its next sibling. The first match decides the result, even if
    // loading it fails.
    if (!node.IsValid()) return FALSE;
    // The search keeps a stack of its own: a file can nest elements far deeper than calls can go.
    // path[i] is the element looked at i + 1 levels below node.
    std::vector<CXmlNode> path(1, node.GetFirstChild());
    while (!path.empty()) {
        const CXmlNode child = path.back();
        if (!child.IsValid()) {
            // This level is used up: step back to the parent and go on with its next sibling. When
            // the last level is gone, the search has failed.
            path.pop_back();
            if (!path.empty()) path.back() = path.back().GetNextSibling();
            continue;
        }
        if (!child.GetName() || !*child.GetName()) {
            path.back() = child.GetNextSibling();
            continue;
        }
        CXmlAttribute a = child.GetAttribute(L"name");
        if (a.IsValid() && name == a.GetValue()) {
            // Loading descends into the element's children with real calls, so one found too deep
            // is logged and refused.
            if (static_cast<int>(path.size()) <= SkinNestingLimit::kMaxDepth) return Load(child, TRUE);
            SkinNestingLimit::LogLeftOut(child, L"as a sub-menu");
            return FALSE;
        }
        path.push_back(child.GetFirstChild());
    }
    return FALSE;
}

// Its "item" elements are read below, after the popup's controls.
BOOL COrvMenu::IsOwnElement(LPCWSTR name) const { return name && wcscmp(name, L"item") == 0; }

BOOL COrvMenu::Load(CXmlNode node, BOOL createControls) {
    SetRect(CRect(0, 0, m_nMenuWidth, m_nItemHeight));
    if (!node.IsValid()) return FALSE;
    if (!CDlgPopup::Load(node, createControls)) return FALSE;
    // Used to read attributes alone, ahead of LoadSubMenu.
    if (!createControls) return TRUE;
    m_nMenuWidth = std::max(m_nWidth, 0);
    // The items are made and laid out before the window, which is then made at the size they
    // give: sizing a made window again costs as much as making it. Made windowless, the items
    // take the window as the popup's WM_CREATE hands it to its controls.
    UINT counter = 100;
    // Stops InsertControl from laying out the whole menu after each added item; one layout follows
    // the loop.
    m_bBatchLayout = TRUE;
    for (CXmlNode item = node.GetChild(L"item"); item.IsValid(); item = item.GetNextNamedSibling(L"item")) {
        CXmlAttribute a;
        CString id = (a = item.GetAttribute(L"id")).IsValid() ? CString(a.GetValue()) : CString();
        CString type = (a = item.GetAttribute(L"type")).IsValid() ? CString(a.GetValue()) : CString();
        CString image = (a = item.GetAttribute(L"image")).IsValid() ? CString(a.GetValue()) : CString();
        CString title = (a = item.GetAttribute(L"title")).IsValid() ? CString(a.GetValue()) : CString();
        ExpandString(title);
        if (type == L"separator") {
            // A separator takes no number from the counter.
            AddSeparator(-1);
            continue;
        }
        // An item without an id gets the counter, which also advances past items that bring their
        // own. An item, a separator, an item with id 7 and another item get 100, none, 7 and 102.
        const UINT itemId = id.IsEmpty() ? counter : static_cast<UINT>(_wtoi(id));
        // A dot marks a file name; other text is a resource number, and no text becomes -1,
        // meaning no picture.
        if (image.Find(L'.') >= 0)
            AddMenuItem(title, itemId, image, FALSE, -1);
        else
            AddMenuItem(title, itemId, image.IsEmpty() ? static_cast<UINT>(-1) : static_cast<UINT>(_wtoi(image)), FALSE,
                        -1);
        ++counter;
    }
    m_bBatchLayout = FALSE;
    // A menu with neither "width" nor "item" elements (a sub-menu described by its menuitem
    // children) would be 0 wide: its own items' titles give the width then.
    if (m_nMenuWidth == 0) {
        for (CControlBase* c : m_vecControl) {
            if (auto* item = dynamic_cast<CMenuItem*>(c)) Widen(item->GetTitle());
        }
    }
    // Without a window this works out the rectangles and the menu's size, from which the window is
    // then created.
    SetItemPosition();
    const CRect laid = GetRect();
    if (!CDlgPopup::Create(CWnd::FromHandle(m_hOwnerWnd),
                           CRect(m_ptOpen.x, m_ptOpen.y, m_ptOpen.x + laid.Width(), m_ptOpen.y + laid.Height()),
                           m_uMessageID))
        return FALSE;
    // With the window in place, the layout corrects its size if it differs and redraws the menu.
    SetItemPosition();
    m_bInit = TRUE;
    return TRUE;
}

// Adds another file's controls to this menu, as a menuitem with a "menu" attribute asks while it
// loads. The guard refuses a file that is still being loaded, which ends includes that lead back
// to themselves. TRUE means that the document was read, even if it has no menu element.
BOOL COrvMenu::LoadMenuXml(CString xml, CString subMenuName) {
    SkinIncludeGuard include(xml);
    if (!include.IsAdmitted()) return FALSE;
    CXmlDocument doc;
    if (!OrvSystem::LoadXmlFile(doc, xml)) {
        const CString failure = doc.DescribeFailure();
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Menu file \"%s\" did not load%s%s", xml.GetString(),
                              failure.IsEmpty() ? L"" : L": ", failure.GetString());
        return FALSE;
    }
    CXmlNode root = doc.GetChild(L"menu");
    if (root.IsValid()) {
        if (subMenuName.IsEmpty()) {
            LoadMenuControls(root, xml);
        } else {
            Load(root, FALSE);
            LoadSubMenu(root, subMenuName);
        }
    }
    return TRUE;
}

BOOL COrvMenu::LoadMenuControls(CXmlNode node, CString xml) {
    if (!node.IsValid()) return FALSE;
    for (CXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        if (!child.GetName() || !*child.GetName()) continue;
        CControlBase* control = CreateControl(child.GetName());
        if (!control) {
            OrvSystem::LogUnknownElement(child);
            continue;
        }
        // FALSE is also how a menuitem reports that the controls of another file have replaced it,
        // so this is not necessarily an error.
        if (!control->Load(child, TRUE)) {
            delete control;
            continue;
        }
        if (control->IsClass(L"area")) {
            m_vecArea.push_back(control);
        } else {
            m_vecControl.push_back(control);
            // The item's sub-menu is then looked up in this file rather than in the menu's own. It
            // must come after Load: an item whose file name is already set would pull in that file
            // and be deleted.
            if (auto* item = dynamic_cast<CMenuItem*>(control)) item->SetMenuXml(xml);
        }
    }
    return TRUE;
}

BOOL COrvMenu::Create(CWnd* ownerWnd, int x, int y, UINT messageId) {
    return CDlgPopup::Create(ownerWnd, CRect(x, y, x + m_nMenuWidth, y + m_nMenuWidth), messageId);
}

// Applies the values recorded by the SetItem calls to the controls just made. Entries run in the
// order they were recorded, so the later of two titles for one name wins, and a name with no
// control is skipped.
void COrvMenu::InitUI(CRect client) {
    CDlgPopup::InitUI(client);
    if (m_vecMenuItemValue.empty()) return;
    for (const MenuItemValue& v : m_vecMenuItemValue) {
        CControlBase* c = GetControl(v.name);
        if (!c) continue;
        if (!v.title.IsEmpty()) {
            if (auto* f = dynamic_cast<CControlBaseFont*>(c)) f->SetControlTitle(v.title);
        }
        // A preset can hide or disable a control; one that asks for visible or enabled leaves the
        // control as the file made it.
        if (v.visible == 0) c->SetControlVisible(FALSE);
        if (v.disable != 0) c->SetControlDisable(TRUE);
        if (v.check != -1) {
            if (auto* item = dynamic_cast<CMenuItem*>(c)) item->SetCheck(v.check);
        }
    }
    // Hidden rows give up their height, so the rows below them have to move up.
    SetItemPosition();
}

// Like the three setters after it, this just records a value by control name. InitUI reads the
// records while the window is made, so the call has to come before loading.
void COrvMenu::SetItemTitle(CString name, CString title) {
    MenuItemValue v;
    v.name = name;
    v.title = title;
    m_vecMenuItemValue.push_back(v);
}

void COrvMenu::SetItemVisible(CString name, BOOL visible) {
    MenuItemValue v;
    v.name = name;
    v.visible = visible ? 1 : 0;
    m_vecMenuItemValue.push_back(v);
}

void COrvMenu::SetItemDisable(CString name, BOOL disable) {
    MenuItemValue v;
    v.name = name;
    v.disable = disable ? 1 : 0;
    m_vecMenuItemValue.push_back(v);
}

void COrvMenu::SetItemCheck(CString name, int check) {
    MenuItemValue v;
    v.name = name;
    v.check = check;
    m_vecMenuItemValue.push_back(v);
}

// ---------------------------------------------------------------- items and layout

void COrvMenu::Widen(const CString& title) {
    // Titles measured once for the program: a menu opened again measures none of its titles.
    wchar_t font[48];
    // The bars keep the parts of the key apart: title "Open" in face X at size 12 and style 0 is
    // stored under "X|12|0|Open".
    swprintf(font, 48, L"|%d|%d|", m_nFontWidth, m_fontStyle);
    const std::wstring key = std::wstring(m_strFont.GetString()) + font + title.GetString();
    auto found = MeasuredTitles().find(key);
    int width = 0;
    if (found != MeasuredTitles().end()) {
        width = found->second;
    } else {
        // One measuring font for all the titles of a load (a font lookup costs more than a measure).
        if (!m_pMeasureFont || m_strMeasureFace != m_strFont || m_nMeasureSize != m_nFontWidth ||
            m_nMeasureStyle != m_fontStyle) {
            m_pMeasureFont = CreatePixelFont(m_strFont, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle);
            m_strMeasureFace = m_strFont;
            m_nMeasureSize = m_nFontWidth;
            m_nMeasureStyle = m_fontStyle;
        }
        Gdiplus::Font* measure = m_pMeasureFont.get();
        // Without a font the menu keeps its width, and nothing is stored, so a later call tries
        // again.
        if (!measure) return;
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        width = GetTextBounds(*measure, &format, title).Width;
        if (MeasuredTitles().size() >= kMaxMeasuredTitles) MeasuredTitles().clear();
        MeasuredTitles()[key] = width;
    }
    // The title needs its width plus the indent and 4 pixels, and the menu grows but does not
    // shrink. With an indent of 30, a 100 wide title turns a width of 60 into 134 and leaves a
    // width of 200 alone.
    if (m_nMenuWidth - m_nLeft - 4 < width) m_nMenuWidth = width + m_nLeft + 4;
}

// A negative index, or one at or past the end, appends. The result is the new number of controls,
// not the position of the one added.
int COrvMenu::InsertControl(CControlBase* control, int index) {
    if (index < 0 || index >= static_cast<int>(m_vecControl.size()))
        m_vecControl.push_back(control);
    else
        m_vecControl.insert(m_vecControl.begin() + index, control);
    if (!m_bBatchLayout) SetItemPosition();
    return static_cast<int>(m_vecControl.size());
}

int COrvMenu::AddMenuItem(CString title, UINT id, CString imageFile, BOOL checkItem, int index) {
    // The width is settled before the item is inserted, because InsertControl may lay out the menu
    // at once.
    Widen(title);
    auto* item = new CMenuItem(m_hWnd, this, id, CRect(), title, m_nLeft, checkItem, TRUE, FALSE);
    // The item draws with the font that Widen measured with, so the title fits the width worked
    // out for it.
    item->SetFont(m_strFont, m_nFontWidth, m_fontStyle);
    if (!imageFile.IsEmpty()) item->SetImageFile(imageFile);
    return InsertControl(item, index);
}

int COrvMenu::AddMenuItem(CString title, UINT id, UINT imageResource, BOOL checkItem, int index) {
    Widen(title);
    auto* item = new CMenuItem(m_hWnd, this, id, CRect(), title, m_nLeft, checkItem, TRUE, FALSE);
    item->SetFont(m_strFont, m_nFontWidth, m_fontStyle);
    if (imageResource != static_cast<UINT>(-1)) item->SetImageResource(imageResource, L"PNG");
    return InsertControl(item, index);
}

int COrvMenu::AddSeparator(int index) {
    // The id of -1 is how SetItemPosition recognises a separator line.
    auto* line = new CRectangle(m_hWnd, this, static_cast<UINT>(-1), CRect(), Gdiplus::Color(kSeparator), TRUE);
    return InsertControl(line, index);
}

void COrvMenu::SetItemPosition() {
    // Stacks the rows from the top. With default margins of 2 and rows 24 high, an item, a
    // separator and an item take 2 to 26, a line at 27 with 4 pixels of room, and 30 to 54, so the
    // menu is 56 high.
    int y = m_nTopHeight == 0 ? 2 : m_nTopHeight;
    for (CControlBase* c : m_vecControl) {
        if (auto* item = dynamic_cast<CMenuItem*>(c)) {
            item->SetFrameWidth(m_nFrameWidth);
            CRect rc;
            if (!item->IsVisible()) {
                // An empty rectangle takes no room and contains no point, so GetMenuItemAt cannot
                // find a hidden row.
                rc = CRect(0, 0, 0, 0);
            } else if (item->IsSeparator()) {
                rc = CRect(m_nLeft + 1, y + 1, m_nMenuWidth - 1, y + 2);
                y += 4;
            } else {
                rc = CRect(2, y, m_nMenuWidth - 2, y + m_nItemHeight);
                y += m_nItemHeight;
                item->SetTextIndent(m_nLeft);
                GiveItemImages(*item);
            }
            // Rows that stay where they are get no call, which keeps a repeated layout cheap.
            if (item->GetRect() != rc) CDlgPopup::SetControlRect(item, rc);
        } else if (c->GetID() == static_cast<UINT>(-1)) {
            CRect rc(m_nLeft + 4, y + 1, m_nMenuWidth - 9, y + 2);
            y += 4;
            if (c->GetRect() != rc) CDlgPopup::SetControlRect(c, rc);
        }
    }
    const int height = y + (m_nBottomHeight == 0 ? 2 : m_nBottomHeight);
    CRect window;
    if (m_hWnd && (!::GetWindowRect(m_hWnd, &window) || window.Width() != m_nMenuWidth || window.Height() != height))
        SetWindowPos(nullptr, 0, 0, m_nMenuWidth, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    // The menu's own rectangle is set before the remaining controls and areas work out their
    // places from their position strings.
    SetRect(CRect(0, 0, m_nMenuWidth, height));
    for (CControlBase* c : m_vecControl) {
        if (dynamic_cast<CMenuItem*>(c) || c->GetID() == static_cast<UINT>(-1)) continue;
        if (!c->GetPosStr().IsEmpty()) c->OnAttributePos(c->GetPosStr(), FALSE);
    }
    for (CControlBase* c : m_vecArea) {
        if (!c->GetPosStr().IsEmpty()) c->OnAttributePos(c->GetPosStr(), FALSE);
    }
    if (m_hWnd) RedrawAll();
}

// The point is in the menu's client coordinates, like the rows' rectangles. Gaps and separator
// lines made by AddSeparator give null.
CMenuItem* COrvMenu::GetMenuItemAt(CPoint pt) {
    for (CControlBase* c : m_vecControl) {
        auto* item = dynamic_cast<CMenuItem*>(c);
        if (item && item->GetRect().PtInRect(pt)) return item;
    }
    return nullptr;
}

CMenuItem* COrvMenu::GetHoverMenuItem() {
    for (CControlBase* c : m_vecControl) {
        auto* item = dynamic_cast<CMenuItem*>(c);
        if (item && item->IsHover()) return item;
    }
    return nullptr;
}

// Starts at the parent object, not at this menu, so it finds the next menu up. A sub-menu's parent
// is the item that opened it, and the climb goes on from there to the menu holding that item.
COrvMenu* COrvMenu::GetParentMenu() {
    COrvObject* p = GetParentObject();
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

// ---------------------------------------------------------------- choice and closing

LRESULT COrvMenu::OnPopupMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    if (code != MSG_BUTTON_UP && code != MSG_BUTTON_CHECK) return 0;
    // What the chosen item's code may do (a handler that opens a modal box, a deactivation) cannot
    // delete this menu meanwhile: its deletion waits for this dispatch to return.
    CControlBase* c = GetControl(id);
    BOOL opensSubMenu = FALSE;
    // Noted before the choice is passed on, since the code that handles it may change the
    // controls.
    if (auto* item = dynamic_cast<CMenuItem*>(c)) opensSubMenu = item->HasSubMenu();
    if (c && !c->GetAction().IsEmpty()) {
        // A control with an action has it queued; one without goes to the popup's own handling.
        OrvSystem::QueueActionTask(id, code, wParam, lParam, c->GetName(), c->GetAction(), c->GetParentDialog(TRUE));
    } else {
        CDlgPopup::OnPopupMessage(id, code, wParam, lParam);
    }
    // A check item and a row with a sub-menu leave the menu open; another choice closes the whole
    // tree.
    if (code == MSG_BUTTON_CHECK) return 0;
    if (opensSubMenu) return 0;
    CloseMenuTree();
    return 0;
}

void COrvMenu::CloseMenuTree() {
    // Each menu up the chain is closed through its window; none is touched once it is gone.
    std::vector<HWND> chain;
    // The handles are gathered first, because the way up runs through the menus and their items,
    // which closing may delete. Auto-close goes off throughout the chain before the first window
    // closes, so that the change of activation does not start another closing.
    for (COrvMenu* m = this; m && chain.size() < kMaxChainSteps; m = m->GetParentMenu()) {
        if (m->GetSafeHwnd()) chain.push_back(m->GetSafeHwnd());
        m->SetAutoClose(FALSE);
    }
    for (HWND h : chain) {
        if (CDlgPopup* p = CDlgPopup::FromWindow(h)) p->ClosePopup();
    }
}

BOOL COrvMenu::OnCloseWindow() {
    COrvMenu* parent = GetParentMenu();
    // The parent's auto-close is off while this sub-menu holds it open, and is given back here.
    // What the parent does next depends on where the pointer and the activation are.
    if (parent && !parent->GetAutoClose()) {
        parent->SetAutoClose(TRUE);
        if (parent->GetHoverMenuItem()) {
            // The pointer rests on the parent: it stays open and takes the activation back.
            if (parent->GetSafeHwnd()) ::SetForegroundWindow(parent->GetSafeHwnd());
        } else if (::GetForegroundWindow() != parent->GetSafeHwnd()) {
            // The activation went elsewhere: the parent closes too, and so on up the chain.
            parent->OnCloseWindow();
        }
    }
    COrvObject* owner = GetParentObject();
    if (owner && owner->IsClass(L"menuitem")) {
        if (auto* item = dynamic_cast<CMenuItem*>(owner)) {
            // The item is told only if it still points to this menu, so a sub-menu opened since is
            // not forgotten.
            if (item->GetSubMenu() == this) item->SetSubMenu(nullptr);
        }
    }
    ClosePopup();
    return TRUE;
}

BOOL COrvMenu::OnPopupKeyDown(UINT key, UINT, UINT) {
    if (key != VK_ESCAPE) return FALSE;
    // Turned off first, so that losing the activation while closing does not begin a second close.
    SetAutoClose(FALSE);
    OnCloseWindow();
    return TRUE;
}

// ---------------------------------------------------------------- opening

COrvMenu* COrvMenu::Open(CString xml, COrvObject* parent, HWND ownerWnd, CPoint pt, COrvHandler* handler,
                         void (*place)(CRect& rc, CPoint pt, const void* ctx), const void* ctx) {
    // Returns the opened menu, or null if it could not be loaded. The menu deletes itself with its
    // window, so the caller must neither delete it nor count on the pointer once the menu may have
    // closed.
    auto* menu = new COrvMenu(OrvSystem::GetDefaultFont(CString()), 12, 0);
    menu->SetParentObject(parent);
    // Off until the menu is shown and active, so that activation changes during opening do not
    // close it.
    menu->SetAutoClose(FALSE);
    if (handler) menu->SetHandler(handler);
    if (!menu->LoadXmlFile(xml, ownerWnd, pt, 1044, CString())) {
        // No window: it would never delete itself. A window made before a later failure goes with it.
        if (HWND h = menu->GetSafeHwnd()) {
            ::DestroyWindow(h);
        } else {
            delete menu;
        }
        return nullptr;
    }
    CRect made;
    ::GetWindowRect(menu->GetSafeHwnd(), &made);
    CRect rc = made;
    // The callback may change the rectangle, for instance to keep it on the screen; ctx is handed
    // to it untouched.
    if (place) place(rc, pt, ctx);
    // A menu that fits where it was made stays there: moving a window costs a round trip even
    // when nothing changes.
    if (rc != made) ::MoveWindow(menu->GetSafeHwnd(), rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    // Its first image goes out while it is still hidden: it shows painted, and a layered window
    // that shows its image gets no paint of its own after it.
    menu->PushPendingImage();
    ::ShowWindow(menu->GetSafeHwnd(), SW_SHOW);
    ::SetForegroundWindow(menu->GetSafeHwnd());
    menu->SetAutoClose(TRUE);
    return menu;
}
