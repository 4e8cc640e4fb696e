// The combo box: items from XML and code, the value, and the drop-down list it opens, fills and
// takes the chosen row from.
#include "controls/containers/COrvComboBox.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "windows/CDlgBase.h"
#include "windows/CPopupList.h"
#include <shlwapi.h>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace {
// Shared by the combo box's own text and by the names of items that bring no colour of their own.
const Gdiplus::ARGB kNameColour = Gdiplus::Color::MakeARGB(255, 0, 20, 35);
const Gdiplus::ARGB kDescColour = Gdiplus::Color::MakeARGB(255, 255, 255, 255);

// An item's "image": a "skin:" name becomes its file; a value without a '.' is a resource number.
void ResolveItemImage(CString image, int& imageIndex, CString& imageFile) {
    // The file is emptied first, so an item ends up with a file name or a number, not both. "12"
    // sets the index to 12; "flag.png" sets the file and leaves the index the caller gave.
    imageFile.Empty();
    if (image.Left(5) == L"skin:") image = OrvSystem::GetSkin(image);
    // Also reached when a skin name yields nothing: the item then keeps the index it came with.
    if (image.IsEmpty()) return;
    if (image.Find(L'.') < 0) {
        imageIndex = _wtoi(image);
        return;
    }
    imageFile = image;
}
}  // namespace

COrvComboBox::COrvComboBox(HWND hWnd, COrvObject* pParent) : COrvEdit(hWnd, pParent) {
    // Read-only makes ShowEditWnd return at once, so a click or the focus opens no native edit
    // unless the "readonly" attribute turns this off.
    m_bReadOnly = TRUE;
    m_clrText = Gdiplus::Color(kNameColour);
}

// An open list is its own window's: it closes once its owner is gone (the control base tells it).
COrvComboBox::~COrvComboBox() = default;

// Answers to "combobox" and, through the base class, to "edit", so code looking for an edit
// control finds this one too.
BOOL COrvComboBox::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"combobox") == 0) return TRUE;
    return COrvEdit::IsClass(className);
}

// The cast holds because OpenList is the one place that sets the reference, and it sets a
// CPopupList.
CPopupList* COrvComboBox::GetOpenList() const { return static_cast<CPopupList*>(m_list.Get()); }

// The pointer leads into the item vector: the next AddItem or ClearItems can make it invalid.
const ComboListItem* COrvComboBox::GetItem(int index) const {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return nullptr;
    return &m_vecItems[static_cast<size_t>(index)];
}

// ---- attributes and loading ---------------------------------------------------------------------

int COrvComboBox::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (IsBaseAttribute(name)) return COrvEdit::SetAttribute(std::move(name), std::move(value), bLoading);
    // The edit's names come first, so only those it refuses with a negative result reach the combo
    // box's own list below.
    int result = COrvEdit::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    if (name == L"head-image") return OnAttributeHeadImage(std::move(value), bLoading);
    if (name == L"del-image") return OnAttributeDelImage(std::move(value), bLoading);
    if (name == L"img-scroll") {
        ExpandString(value);
        m_strScrollImage = value;
        return 1;
    }
    if (name == L"value") {
        ExpandString(value);
        // Only kept here; the text follows when AddItem meets an item with this value, or through
        // SetComboValue.
        m_strValue = value;
        return 1;
    }
    if (name == L"xml") {
        ExpandString(value);
        // The file is not read now: OpenList loads it into each list it opens.
        m_strListXml = value;
        return 1;
    }
    if (name == L"list-height") {
        m_nListHeight = std::max(0, static_cast<int>(StrToIntW(value)));
        return 1;
    }
    if (name == L"crdesc") {
        m_clrDesc = ParseColor(value, m_clrDesc.GetValue());
        return 1;
    }
    if (name == L"crhover") {
        m_clrHover = ParseColor(value, m_clrHover.GetValue());
        return 1;
    }
    return E_FAIL;
}

// Keeps a value with a '.' as a file and any other as a number. An empty value, or a skin name
// that yields nothing, fails and leaves both targets as they were.
int COrvComboBox::KeepImageValue(CString value, int& resource, CString& file) {
    if (value.IsEmpty()) return E_FAIL;
    if (value.Left(5) == L"skin:") {
        value = OrvSystem::GetSkin(value);
        if (value.IsEmpty()) return E_FAIL;
    }
    if (value.Find(L'.') < 0)
        resource = _wtoi(value);
    else
        file = value;
    return 1;
}

int COrvComboBox::OnAttributeHeadImage(CString value, BOOL bLoading) {
    // Success returns bLoading, which may be 0; the attribute chain counts that as handled,
    // because only negative results mean refused.
    return KeepImageValue(std::move(value), m_nHeadImage, m_strHeadImage) == 1 ? bLoading : E_FAIL;
}

int COrvComboBox::OnAttributeDelImage(CString value, BOOL bLoading) {
    return KeepImageValue(std::move(value), m_nDeleteImage, m_strDeleteImage) == 1 ? bLoading : E_FAIL;
}

BOOL COrvComboBox::Load(CXmlNode node, BOOL) {
    if (!node.IsValid()) return FALSE;
    // The attributes first: the value is known before the items that may match it.
    COrvEdit::Load(node, TRUE);
    for (CXmlNode e = node.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        if (wcscmp(e.GetName(), L"item") != 0) {
            // An unknown element is logged and skipped; the items after it still load.
            OrvSystem::LogUnknownElement(e);
            continue;
        }
        CString name(e.GetAttribute(L"name").GetValue());
        CString desc(e.GetAttribute(L"desc").GetValue());
        CString value(e.GetAttribute(L"value").GetValue());
        ExpandString(name);
        ExpandString(desc);
        // Expanded just as the "value" attribute was, so AddItem compares two finished texts.
        ExpandString(value);
        const Gdiplus::Color nameColour = ParseColor(e.GetAttribute(L"crtext").GetValue(), kNameColour);
        const Gdiplus::Color descColour = ParseColor(e.GetAttribute(L"crdesc").GetValue(), kDescColour);
        AddItem(name, desc, value, 0, CString(e.GetAttribute(L"image").GetValue()), nameColour, descColour);
    }
    return TRUE;
}

// ---- items and value ----------------------------------------------------------------------------

int COrvComboBox::AddItem(CString name, CString desc, CString value, int imageIndex, CString image,
                          Gdiplus::Color nameColour, Gdiplus::Color descColour) {
    ComboListItem item;
    // Set before the image is resolved, which replaces it only when the image is a number.
    item.imageIndex = imageIndex;
    ResolveItemImage(std::move(image), item.imageIndex, item.imageFile);
    item.name = std::move(name);
    item.desc = std::move(desc);
    item.value = std::move(value);
    item.nameColour = nameColour;
    item.descColour = descColour;
    m_vecItems.push_back(item);
    // An item without a value never takes over the text, even while the combo box's own value is
    // empty.
    if (!item.value.IsEmpty() && item.value == m_strValue) SetControlTitle(item.name);
    // An open list holds its own rows, so it needs the new item as well. A negative image index is
    // raised to 0 first, as the cast to UINT would make a huge number of it.
    if (CPopupList* list = GetOpenList())
        return list->AddItem(item.name, item.desc, item.value, static_cast<UINT>(std::max(item.imageIndex, 0)),
                             item.imageFile, item.nameColour, item.descColour);
    return 0;
}

// Only this combo box's own list closes: whatever else the dialog keeps open is not its to close.
void COrvComboBox::ClearItems() {
    // The value and the shown text stay, so an item added later with the same value sets the text
    // again.
    m_vecItems.clear();
    m_bActive = FALSE;
    // A disabled control keeps its disabled frame while the button goes back to normal.
    SetStates(STATE_NORMAL, m_editState == STATE_DISABLED ? STATE_DISABLED : STATE_NORMAL);
    UpdateControl(FALSE, FALSE);
    CloseList();
}

void COrvComboBox::SetComboValue(CString value) {
    m_strValue = std::move(value);
    if (CPopupList* list = GetOpenList()) list->SelectItemByValue(m_strValue);
    CString name;
    // The first item with the value gives the text; if none has it, the text becomes empty.
    for (const ComboListItem& item : m_vecItems) {
        if (item.value == m_strValue) {
            name = item.name;
            break;
        }
    }
    SetControlTitle(name);
    UpdateControl(FALSE, FALSE);
}

// ---- the drop-down list -------------------------------------------------------------------------

CRect COrvComboBox::ListAnchor() {
    CRect rc = ContentToWindow(m_rc);
    // Leaves a rectangle without height on the control's lower edge: 100 to 124 becomes 124 to
    // 124, so the list hangs from the bottom.
    rc.top = rc.bottom;
    return rc;
}

void COrvComboBox::CloseList() {
    // Closed before the reference is dropped, since afterwards nothing here leads to the list any
    // more.
    if (CDlgPopup* list = m_list.Get()) list->ClosePopup();
    m_list.Reset();
}

void COrvComboBox::OpenList() {
    CPopupList* list = new (std::nothrow) CPopupList();
    if (!list) return;
    list->SetParentObject(this);
    list->SetWidth(m_rc.Width());
    list->SetMaxHeight(m_nListHeight);
    if (!m_strScrollImage.IsEmpty()) list->OnAttributeImgScroll(m_strScrollImage, FALSE);
    // A resource number wins over a file; the delete picture below follows the same rule.
    if (m_nHeadImage)
        list->SetHeadImage(static_cast<UINT>(m_nHeadImage), L"PNG");
    else if (!m_strHeadImage.IsEmpty())
        list->SetHeadImage(m_strHeadImage);
    if (m_nDeleteImage)
        list->SetDeleteImage(static_cast<UINT>(m_nDeleteImage), L"PNG");
    else if (!m_strDeleteImage.IsEmpty())
        list->SetDeleteImage(m_strDeleteImage);
    m_list.Set(list);
    // Either opener deletes a list whose window could not be made; the weak reference then knows.
    const CRect anchor = ListAnchor();
    if (CDlgBase* dialog = GetParentDialog(TRUE))
        dialog->OpenDlgPopup(list, anchor, m_uID, FALSE);
    else
        OpenDlgPopup(list, anchor, m_uID, FALSE);
    // The pointer is fetched again through the weak reference, because the one from new may
    // already be deleted.
    list = GetOpenList();
    if (!list) return;
    list->SetFont(m_strFont, m_nFontWidth, m_fontStyle);
    list->SetHoverColor(m_clrHover);
    for (const ComboListItem& item : m_vecItems)
        list->AddItem(item.name, item.desc, item.value, static_cast<UINT>(std::max(item.imageIndex, 0)), item.imageFile,
                      item.nameColour, item.descColour);
    if (!m_strListXml.IsEmpty()) list->LoadXmlFile(m_strListXml);
    // Run after the rows are in, so the list has a row to select for the present value.
    SetComboValue(m_strValue);
    if (list->GetSafeHwnd()) ::ShowWindow(list->GetSafeHwnd(), SW_SHOW);
}

void COrvComboBox::TakeRow(int row) {
    CPopupList* list = GetOpenList();
    if (!list) return;
    CString name, value;
    // A negative row must be stopped before the cast to UINT; a row without a name changes nothing
    // in the combo box.
    if (row < 0 || !list->GetItemName(static_cast<UINT>(row), name)) return;
    list->GetItemValue(static_cast<UINT>(row), value);
    // Name and value are copies by now, so closing the list at the end cannot take them away.
    m_strValue = value;
    SetControlTitle(name);
    m_bActive = FALSE;
    SetStates(STATE_NORMAL, STATE_NORMAL);
    UpdateControl(FALSE, FALSE);
    CloseList();
}

// A list that closed by itself (it lost the activation) leaves the drop-down button pressed: the
// next move over the control shows it released again.
BOOL COrvComboBox::OnControlMouseMove(UINT nFlags, CPoint point) {
    if (m_list.IsSet() && !m_list.Get()) {
        m_list.Reset();
        // With the focus the control keeps its pressed look. Otherwise the button is released
        // before the base handler runs, which would hold on to a pressed state.
        if (m_bActive && m_buttonState == STATE_PRESSED && !IsFocusControl()) {
            m_bActive = FALSE;
            m_buttonState = STATE_NORMAL;
        }
    }
    return COrvEdit::OnControlMouseMove(nFlags, point);
}

BOOL COrvComboBox::OnControlKeyDown(UINT nChar, UINT, UINT nFlags) {
    if (nChar != VK_DOWN || nFlags != 0 || m_bDisable || !IsFocusControl()) return FALSE;
    // Reports the same press as a click on the button, so the keyboard and the mouse share one way
    // to open the list.
    SendMessageToParent(MSG_CONTROL_BUTTON, PART_SMALL_BUTTON, BUTTON_PRESS);
    return TRUE;
}

LRESULT COrvComboBox::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == MSG_CONTROL_BUTTON && wParam == PART_SMALL_BUTTON && lParam == BUTTON_PRESS) {
        // A press while a list is open does not open a second one.
        if (!GetOpenList()) OpenList();
    } else if (uMsg == CPopupList::MSG_LIST_CHOOSE) {
        TakeRow(static_cast<int>(lParam));
    } else if (uMsg == CPopupList::MSG_LIST_DELETE) {
        CPopupList* list = GetOpenList();
        // Rows can be deleted only when a delete picture was set as a number or a file.
        if (list && (m_nDeleteImage || !m_strDeleteImage.IsEmpty())) list->DeleteItem(static_cast<UINT>(lParam));
    }
    // The message goes on to the base class even when it was handled above.
    return COrvEdit::OnControlMessage(uID, uMsg, wParam, lParam);
}
