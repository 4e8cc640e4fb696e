// The tab control: attributes, loading, layout, selection and input. The strip's drawing, its
// render cache and the page slide are in COrvTabCtrlDraw.cpp.
#include "controls/containers/COrvTabCtrl.h"
#include "core/model/CAttributesReadElsewhere.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinIncludeGuard.h"
#include "core/xml/CXmlDocument.h"
#include "core/xml/ValueParser.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include <shlwapi.h>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
CString AttributeOf(CXmlNode node, LPCWSTR name) { return CString(node.GetAttribute(name).GetValue()); }

// The pointer is taken by reference and set to null after the delete, so a second release of the
// same member does nothing and a failed reload cannot leave it pointing at a freed picture.
void ReleaseImage(Gdiplus::Image*& image) {
    delete image;
    image = nullptr;
}
}  // namespace

COrvTabCtrl::COrvTabCtrl(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent) {
    m_uAlignment = ALIGN_CENTER;
    m_uVAlignment = VALIGN_MIDDLE;
    SetImageCount(3);
}

// Only pictures are released here: the three shared ones, the one each tab owns and the two of the
// page slide. The pages are not deleted by this destructor; they were handed over with AddControl
// when their tabs were loaded.
COrvTabCtrl::~COrvTabCtrl() {
    ReleaseImage(m_pImageSeperator);
    ReleaseImage(m_pImageHover);
    ReleaseImage(m_pImageTabBtn);
    for (TabItemInfo& t : m_vecItemInfo) ReleaseImage(t.pImage);
    ReleasePicture(m_pictures[0]);
    ReleasePicture(m_pictures[1]);
}

BOOL COrvTabCtrl::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"tabctrl") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// ---- attributes -------------------------------------------------------------------------------

int COrvTabCtrl::SetAttribute(CString name, CString value, BOOL bLoading) {
    // The base class sees the attribute first, and a name it accepts never reaches the comparisons
    // below. E_FAIL is negative, so a result of 0 or more means the base has dealt with it.
    const int base = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (base >= 0) return base;

    if (name == L"tab-type") {
        if (value == L"horizontal")
            m_nTabType = TAB_HORIZONTAL;
        else if (value == L"vertical")
            m_nTabType = TAB_VERTICAL;
        else
            return E_FAIL;
        return 0;
    }
    if (name == L"img-sep") return OnAttributeImgSep(std::move(value), bLoading);
    if (name == L"img-hover") return OnAttributeImgHover(std::move(value), bLoading);
    if (name == L"img-tabbtn") return OnAttributeImgTabBtn(std::move(value), bLoading);
    if (name == L"tabbtnpos") return OnAttributeTabBtnPos(std::move(value), bLoading);
    struct IntField {
        LPCWSTR name;
        // A pointer to member lets one loop write whichever field the name selects, so a new
        // integer attribute needs only a row in the table.
        int COrvTabCtrl::*field;
        // Above 0: the value is taken into 0 .. this, with a log line when it was outside.
        int limit;
    };
    // The strip's render cache holds three looks of the strip: a side past any screen's would
    // overflow its size.
    const int kMaxStripSide = 4096;
    // Only the two strip sides carry a limit: tab-height 5000 is stored as 4096 and -5 as 0, each
    // with a log line. Rows with limit 0 store the number as it was parsed, negative values
    // included.
    static const IntField kInts[] = {
        {L"item-width", &COrvTabCtrl::m_nTabItemMaxWidth, 0},
        {L"item-width-min", &COrvTabCtrl::m_nTabItemMinWidth, 0},
        {L"item-height", &COrvTabCtrl::m_nTabItemMaxHeight, 0},
        {L"item-height-min", &COrvTabCtrl::m_nTabItemMinHeight, 0},
        {L"tab-height", &COrvTabCtrl::m_nTabCtrlHeight, kMaxStripSide},
        {L"tab-width", &COrvTabCtrl::m_nTabCtrlWidth, kMaxStripSide},
        {L"tab-left-pading", &COrvTabCtrl::m_nTabLeftPading, 0},
        {L"tab-right-pading", &COrvTabCtrl::m_nTabRightPading, 0},
        {L"tab-top-pading", &COrvTabCtrl::m_nTabTopPading, 0},
        {L"tab-bottom-pading", &COrvTabCtrl::m_nTabBottomPading, 0},
        {L"animate", &COrvTabCtrl::m_nAnimate, 0},
    };
    for (const IntField& f : kInts) {
        if (name == f.name) {
            const int asked = StrToIntW(value);
            this->*f.field = f.limit > 0 ? std::min(std::max(asked, 0), f.limit) : asked;
            if (this->*f.field != asked)
                OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab control %s: %s %d taken as %d", m_strName.GetString(),
                                      f.name, asked, this->*f.field);
            return 1;
        }
    }
    // This goes through the setter instead of the table above, because the setter keeps the count
    // at 1 or more.
    if (name == L"animate-count") {
        SetAnimateCount(StrToIntW(value));
        return 1;
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, m_clrText.GetValue());
        return 1;
    }
    if (name == L"crhover") {
        m_clrTextHover = ParseColor(value, m_clrTextHover.GetValue());
        return 1;
    }
    if (name == L"crpush") {
        m_clrTextDown = ParseColor(value, m_clrTextDown.GetValue());
        return 1;
    }
    // These rows leave out the limit, which is therefore 0, and their loop stores the parsed
    // number without looking at it.
    static const IntField kEdges[] = {
        {L"width-lt", &COrvTabCtrl::m_nWLT},
        {L"height-lt", &COrvTabCtrl::m_nHLT},
        {L"width-rb", &COrvTabCtrl::m_nWRB},
        {L"height-rb", &COrvTabCtrl::m_nHRB},
    };
    for (const IntField& f : kEdges) {
        if (name == f.name) {
            this->*f.field = StrToIntW(value);
            return 1;
        }
    }
    if (name == L"tabimg-mode") {
        if (value == L"normal")
            m_nTabImgMode = TABIMG_NORMAL;
        else if (value == L"extrude")
            m_nTabImgMode = TABIMG_EXTRUDE;
        else if (value == L"mid")
            m_nTabImgMode = TABIMG_MID;
        else
            return E_FAIL;
        return 0;
    }
    if (name == L"tab-tip") {
        m_bTabTooltip = StrToIntW(value);
        return 1;
    }
    return E_FAIL;
}

void COrvTabCtrl::SetAnimateCount(int count) {
    // Every slide step divides the control's extent by the count.
    if (count < 1) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab control %s: animate-count %d taken as 1",
                              m_strName.GetString(), count);
        count = 1;
    }
    m_nAnimateCount = count;
}

// Shared loader for the strip's pictures. A picture holds its states side by side, so the cell is
// the width divided by the number of cells: 160 pixels with 4 cells gives 40. An empty value
// changes nothing, but otherwise the old picture is freed before the new one is tried, so a failed
// load leaves no picture and a cell of 0 by 0. Success returns 1 while loading and 0 later.
int COrvTabCtrl::SetImageOf(Gdiplus::Image*& image, CSize& cell, int cells, CString value, BOOL bLoading,
                            LPCWSTR what) {
    if (value.IsEmpty()) return E_FAIL;
    ReleaseImage(image);
    cell = CSize(0, 0);
    Gdiplus::Image* loaded = nullptr;
    if (!LoadImageValue(value, loaded)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab control %s: %s %s could not be loaded", m_strName.GetString(),
                              what, value.GetString());
        return E_FAIL;
    }
    image = loaded;
    cell = CSize(static_cast<int>(loaded->GetWidth()) / cells, static_cast<int>(loaded->GetHeight()));
    m_bUpdate = FALSE;
    return bLoading ? 1 : 0;
}

int COrvTabCtrl::OnAttributeImgSep(CString value, BOOL bLoading) {
    return SetImageOf(m_pImageSeperator, m_sizeSeperator, 1, std::move(value), bLoading, L"separator");
}

int COrvTabCtrl::OnAttributeImgHover(CString value, BOOL bLoading) {
    return SetImageOf(m_pImageHover, m_sizeHover, 2, std::move(value), bLoading, L"hover image");
}

int COrvTabCtrl::OnAttributeImgTabBtn(CString value, BOOL bLoading) {
    // The flag is set before the load because the old button picture is given up even when the new
    // one cannot be loaded.
    m_bButtonsStale = TRUE;
    return SetImageOf(m_pImageTabBtn, m_sizeTabBtn, 4, std::move(value), bLoading, L"tab button image");
}

namespace {
// On failure whatever the loader left in out is deleted and out is null, so callers can pass a
// member directly and test it later. The first line overwrites out without freeing it, so callers
// must release the old picture beforehand.
BOOL LoadResourcePicture(UINT id, CString type, BOOL ecm, Gdiplus::Image*& out) {
    out = nullptr;
    if (LoadImageFromResource(id, type, ecm, out) && out) return TRUE;
    delete out;
    out = nullptr;
    return FALSE;
}
BOOL LoadFilePicture(CString file, BOOL ecm, Gdiplus::Image*& out) {
    out = nullptr;
    if (OrvSystem::LoadImageFile(file, ecm, out) && out) return TRUE;
    delete out;
    out = nullptr;
    return FALSE;
}
}  // namespace

// The separator has a single look, so its size is the whole picture. The size is zeroed together
// with the release, which keeps picture and size in step if the load fails and the method returns
// FALSE.
BOOL COrvTabCtrl::SetSepImage(UINT resourceId, CString resourceType) {
    ReleaseImage(m_pImageSeperator);
    m_sizeSeperator = CSize(0, 0);
    if (!LoadResourcePicture(resourceId, resourceType, m_bImageUseECM, m_pImageSeperator)) return FALSE;
    m_sizeSeperator = CSize(m_pImageSeperator->GetWidth(), m_pImageSeperator->GetHeight());
    m_bUpdate = FALSE;
    return TRUE;
}

BOOL COrvTabCtrl::SetSepImage(CString file) {
    ReleaseImage(m_pImageSeperator);
    m_sizeSeperator = CSize(0, 0);
    if (!LoadFilePicture(file, m_bImageUseECM, m_pImageSeperator)) return FALSE;
    m_sizeSeperator = CSize(m_pImageSeperator->GetWidth(), m_pImageSeperator->GetHeight());
    m_bUpdate = FALSE;
    return TRUE;
}

// The hover picture holds two looks side by side, hence half its width: a picture of 200 by 30
// gives a cell of 100 by 30. Load later uses that cell as the fallback for strip and tab sizes.
BOOL COrvTabCtrl::SetHoverImage(UINT resourceId, CString resourceType) {
    ReleaseImage(m_pImageHover);
    m_sizeHover = CSize(0, 0);
    if (!LoadResourcePicture(resourceId, resourceType, m_bImageUseECM, m_pImageHover)) return FALSE;
    m_sizeHover = CSize(m_pImageHover->GetWidth() / 2, m_pImageHover->GetHeight());
    m_bUpdate = FALSE;
    return TRUE;
}

BOOL COrvTabCtrl::SetHoverImage(CString file) {
    ReleaseImage(m_pImageHover);
    m_sizeHover = CSize(0, 0);
    if (!LoadFilePicture(file, m_bImageUseECM, m_pImageHover)) return FALSE;
    m_sizeHover = CSize(m_pImageHover->GetWidth() / 2, m_pImageHover->GetHeight());
    m_bUpdate = FALSE;
    return TRUE;
}

// Four looks lie side by side, so a width of 64 gives a button of 16. The buttons are marked stale
// before the load, since the old picture is gone whatever the outcome.
BOOL COrvTabCtrl::SetTabBtnImage(UINT resourceId, CString resourceType) {
    ReleaseImage(m_pImageTabBtn);
    m_sizeTabBtn = CSize(0, 0);
    m_bButtonsStale = TRUE;
    if (!LoadResourcePicture(resourceId, resourceType, m_bImageUseECM, m_pImageTabBtn)) return FALSE;
    m_sizeTabBtn = CSize(m_pImageTabBtn->GetWidth() / 4, m_pImageTabBtn->GetHeight());
    return TRUE;
}

BOOL COrvTabCtrl::SetTabBtnImage(CString file) {
    ReleaseImage(m_pImageTabBtn);
    m_sizeTabBtn = CSize(0, 0);
    m_bButtonsStale = TRUE;
    if (!LoadFilePicture(file, m_bImageUseECM, m_pImageTabBtn)) return FALSE;
    m_sizeTabBtn = CSize(m_pImageTabBtn->GetWidth() / 4, m_pImageTabBtn->GetHeight());
    return TRUE;
}

// Reads up to four position items, stopping early when ParsePosItem returns null. PlaceItem uses
// the first two as the button's left and top inside the tab; with fewer than two it falls back to
// a fixed place near the tab's right edge.
int COrvTabCtrl::OnAttributeTabBtnPos(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    int count = 0;
    LPCWSTR p = value.GetString();
    while (p && count < 4) p = ParsePosItem(p, m_posTabBtn[count++]);
    m_nTabBtnPosCount = count;
    return bLoading ? 1 : 0;
}

// ---- loading ----------------------------------------------------------------------------------

BOOL COrvTabCtrl::Load(CXmlNode node, BOOL bLoadSubControl) {
    if (!node.IsValid()) return FALSE;
    // The base load has to come first: it reads the control's own attributes, among them the hover
    // picture and the strip's sizes, which the fallbacks below depend on.
    CControlBaseFont::Load(node, TRUE);
    if (m_pImageHover) {
        // A strip without a given thickness takes it from the hover picture's cell: the height for
        // a horizontal strip, the width for a vertical one.
        if (m_nTabType == TAB_HORIZONTAL && m_nTabCtrlHeight == 0) m_nTabCtrlHeight = m_sizeHover.cy;
        if (m_nTabType == TAB_VERTICAL && m_nTabCtrlWidth == 0) m_nTabCtrlWidth = m_sizeHover.cx;
    }
    // The shared size starts at the largest size and falls back to the hover cell when that is 0.
    // If it is still 0 no size is shared, and PlaceItem gives each tab its own.
    m_nTabItemWidth = m_nTabItemMaxWidth;
    m_nTabItemHeight = m_nTabItemMaxHeight;
    if (m_pImageHover) {
        if (m_nTabType == TAB_HORIZONTAL && m_nTabItemWidth == 0) m_nTabItemWidth = m_sizeHover.cx;
        if (m_nTabType == TAB_VERTICAL && m_nTabItemHeight == 0) m_nTabItemHeight = m_sizeHover.cy;
    }

    BOOL allVisible = TRUE;
    // Tabs without an id are numbered by a running count that starts behind the tabs already
    // present. With two tabs loaded, the next one without an id gets 2. An explicit id does not
    // change the count.
    int next = GetItemCount();
    for (CXmlNode e = node.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        if (wcscmp(e.GetName(), L"tab") != 0) {
            OrvSystem::LogUnknownElement(e);
            continue;
        }
        int id = next;
        const CString idValue = AttributeOf(e, L"id");
        if (!idValue.IsEmpty()) id = _wtoi(idValue);
        // A tab whose name is already taken is skipped, so loading the same definitions again does
        // not double the tabs. Unnamed tabs are not affected, because FindItemByName answers -1
        // for an empty name.
        if (FindItemByName(AttributeOf(e, L"name")) >= 0) continue;
        const CString tabXml = AttributeOf(e, L"tabxml");
        // An element with tabxml stands for the tabs of another file, not for a tab itself. Those
        // tabs are added at this point in the order, and the running number is then taken afresh
        // from the list.
        if (!tabXml.IsEmpty()) {
            LoadTabXml(tabXml);
            next = GetItemCount();
            continue;
        }
        if (!LoadTabElement(e, id, allVisible)) continue;
        ++next;
    }

    // LoadTabXml passes FALSE here because it sets the pages' visibility and lays the strip out
    // itself once its file is finished.
    if (bLoadSubControl) {
        for (int i = 0; i < GetItemCount(); ++i) {
            if (CControlBase* page = m_vecItemInfo[i].pControl) page->SetControlVisible(i == m_nDownItem);
        }
        // InsertItem laid out each tab before LoadTabElement cleared the visible flag of the
        // hidden ones, so the strip must be laid out again to close their gaps.
        if (!allVisible) RefreshItems();
    }
    return TRUE;
}

// Builds the page first and the tab second: the page becomes a child control, reads the div file
// and the element's children, and is then handed to InsertItem together with the tab's picture.
// Returns FALSE only when no page could be created, in which case no tab is added. A picture that
// fails to load still leaves a usable tab.
BOOL COrvTabCtrl::LoadTabElement(CXmlNode e, int id, BOOL& allVisible) {
    const CString name = AttributeOf(e, L"name");
    COrvPanel* page = CreatePage(L"div");
    if (!page) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab control %s: no page for tab %s", m_strName.GetString(),
                              name.GetString());
        return FALSE;
    }
    page->SetName(name);
    page->SetScrollEnable(AttributeOf(e, L"scroll") == L"1");
    AddControl(page);
    // The page reads the element's child elements itself: they become its controls, in content
    // coordinates, after those of its "div" file.
    const CString divFile = AttributeOf(e, L"div");
    if (!divFile.IsEmpty()) page->LoadXmlFile(divFile);
    {
        // The tab's own attributes, read below.
        CAttributesReadElsewhere tabOnly(
            e, {L"div", L"image", L"img-index", L"img-count", L"outlink", L"visible", L"active", L"scroll"});
        page->Load(e, TRUE);
    }
    // The file's controls were placed before the element gave the page its rectangle, against an
    // empty one: they take their places in the page now, as the element's own children did.
    if (!divFile.IsEmpty()) page->UpdatePosition();
    // The tab's text is the page's title, so it can be read only after the page has loaded the
    // element.
    const CString text = page->GetTitle();

    CString image = AttributeOf(e, L"image");
    if (image.Left(5) == L"skin:") image = OrvSystem::GetSkin(image);
    const CString imageIndex = AttributeOf(e, L"img-index");
    const CString imageCount = AttributeOf(e, L"img-count");
    // -1 stands for a missing count, which StateCount turns into three states.
    const int count = imageCount.IsEmpty() ? -1 : _wtoi(imageCount);
    const CString action = AttributeOf(e, L"action");
    const CString outlinkValue = AttributeOf(e, L"outlink");
    const BOOL outlink = outlinkValue == L"1" || outlinkValue == L"true";
    // The picture's source is chosen by the form of the value. With a dot, as in \"a.png\", it is
    // a file; otherwise img-index picks a cell of the control's shared picture; otherwise a number
    // such as \"12\" is a PNG resource id. With neither attribute the tab is added without a
    // picture.
    if (image.Find(L'.') >= 0) {
        InsertItem(-1, id, name, text, action, image, page, count, outlink, 0);
    } else if (!imageIndex.IsEmpty()) {
        InsertItem(-1, id, name, text, action, _wtoi(imageIndex), page, outlink, 0);
    } else if (!image.IsEmpty()) {
        InsertItem(-1, id, name, text, action, static_cast<UINT>(_wtoi(image)), page, count, outlink, 0, L"PNG");
    } else {
        InsertItem(-1, id, name, text, action, CString(), page, count, outlink, 0);
    }

    // The calls above passed -1, which appends, so the new tab is the last in the list.
    const int index = GetItemCount() - 1;
    CString visible = AttributeOf(e, L"visible");
    if (visible.IsEmpty()) visible = AttributeOf(e, L"show");
    const BOOL shown = visible.IsEmpty() || visible == L"1" || visible == L"true";
    m_vecItemInfo[index].bVisible = shown;
    if (!shown) allVisible = FALSE;
    // The last element marked active wins, since each one overwrites the index.
    if (AttributeOf(e, L"active") == L"true") m_nDownItem = m_nHoverItem = index;
    // A hidden tab cannot stay current, so the choice moves on to the next number before that tab
    // exists. If tabs 0 and 1 are hidden, the index goes from 0 to 1 and then to 2. Should it end
    // past the last tab, RefreshItems picks another.
    if (!shown && index == m_nDownItem) m_nDownItem = m_nHoverItem = index + 1;
    return TRUE;
}

// Adds the tabs of another file to this control. The pages are hidden first and the current one is
// shown again at the end, also when the file was refused or could not be read, so a failure leaves
// the earlier tabs as they were. The result is TRUE in all these cases and tells the caller
// nothing about success.
BOOL COrvTabCtrl::LoadTabXml(CString strFileName) {
    for (TabItemInfo& t : m_vecItemInfo) {
        if (t.pControl) t.pControl->SetControlVisible(FALSE);
    }
    // A file already being loaded higher up (or a chain too deep) is refused, logged once.
    SkinIncludeGuard include(strFileName);
    if (include.IsAdmitted()) {
        CXmlDocument doc;
        if (OrvSystem::LoadXmlFile(doc, strFileName)) {
            CXmlNode root = doc.GetChild(L"tabctrl");
            if (root.IsValid()) {
                Load(root, FALSE);
            } else {
                OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab control %s: %s has no tabctrl root",
                                      m_strName.GetString(), strFileName.GetString());
            }
        }
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        if (CControlBase* page = m_vecItemInfo[i].pControl) page->SetControlVisible(i == m_nDownItem);
    }
    RefreshItems();
    return TRUE;
}

// Creates a control by element name and accepts it only if it is a panel. The host window is the
// control's own; without one, the parents are climbed until a dialog or popup supplies it. Returns
// null when none is found or the control cannot be made, so callers must check.
COrvPanel* COrvTabCtrl::CreatePage(LPCTSTR elementName) {
    HWND host = m_hWnd;
    if (!host) {
        COrvObject* p = m_pParent;
        BOOL found = FALSE;
        // The step limit ends the climb even if the parent chain should loop back on itself.
        for (int steps = 0; p && steps < 100000; ++steps) {
            if (p->IsClass(L"dlg")) {
                host = static_cast<CDlgBase*>(p)->GetSafeHwnd();
                // Kept apart from host on purpose: a dialog that has been found counts even when
                // the handle it returned is null.
                found = TRUE;
                break;
            }
            if (p->IsClass(L"popup")) {
                host = static_cast<CDlgPopup*>(p)->GetSafeHwnd();
                found = TRUE;
                break;
            }
            CControlBase* c = dynamic_cast<CControlBase*>(p);
            if (!c) break;
            p = c->GetParent();
        }
        if (!found) return nullptr;
    }
    CControlBase* made = OrvSystem::CreateControlByName(elementName, host, this);
    COrvPanel* page = dynamic_cast<COrvPanel*>(made);
    if (made && !page) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab control %s: a %s is not a panel and cannot be a page",
                              m_strName.GetString(), elementName);
        // The wrong kind of control has been made but not yet added anywhere, so it has to be
        // deleted here.
        delete made;
    }
    return page;
}

// ---- tabs -------------------------------------------------------------------------------------

BOOL COrvTabCtrl::InsertItem(int nItem, const TabItemInfo& item) {
    // Asked before the insert, because a separator belongs only between two tabs. The list of
    // separator rectangles thus stays one shorter than the list of tabs: the first tab adds none,
    // the third adds the second.
    const bool hadTabs = !m_vecItemInfo.empty();
    // The copy shares the picture pointer of the item passed in. From here on the list owns it,
    // and DeleteItem or the destructor will delete it, so the caller must not.
    TabItemInfo copy = item;
    // The own width is remembered apart from the rectangle, because hiding a tab empties its
    // rectangle and PlaceItem needs the width when the tab is shown again.
    if (copy.nOwnWidth == 0) copy.nOwnWidth = copy.rc.Width();
    // An index outside the list appends, and so does one equal to the count. Nothing moves in that
    // case, so no index needs shifting.
    if (nItem < 0 || nItem >= GetItemCount()) {
        m_vecItemInfo.push_back(copy);
    } else {
        m_vecItemInfo.insert(m_vecItemInfo.begin() + nItem, copy);
        // The tabs from the insert on move up by one: the current, hover, previous and tooltip
        // tabs and the slide's pictures go with them, so the same tab stays current.
        ShiftIndices(nItem, +1);
    }
    if (hadTabs) m_vecRcSeperator.push_back(CRect());

    int x = m_rc.left + m_nTabLeftPading;
    int y = m_rc.top + m_nTabTopPading;
    // The tabs are placed here because the call that follows lays the strip out again only when
    // the shared size changes. Without this loop a tab inserted at an unchanged size would have no
    // place.
    for (size_t i = 0; i < m_vecItemInfo.size(); ++i) PlaceItem(i, x, y);
    if (m_nTabType == TAB_HORIZONTAL)
        SetItemWidth(m_nTabItemMaxWidth, m_nTabItemMinWidth, TRUE);
    else
        SetItemHeight(m_nTabItemMaxHeight, m_nTabItemMinHeight, TRUE);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// This form takes the tab's picture from the control's shared one, so the tab owns no picture and
// only the cell's size is worked out. Without a shared picture the size stays at its default.
BOOL COrvTabCtrl::InsertItem(int nItem, UINT nItemID, CString strName, CString strText, CString strAction,
                             int nImageIndex, COrvPanel* pControl, BOOL bOutLink, int nItemWidth) {
    TabItemInfo t;
    t.nItemID = static_cast<int>(nItemID);
    t.strName = strName;
    t.strText = strText;
    t.strAction = strAction;
    t.nImageIndex = nImageIndex;
    t.pControl = pControl;
    t.bOutLink = bOutLink;
    t.nImageCount = 1;
    if (m_pImage && m_nImagePicCount > 0)
        t.sizeImage = CSize(static_cast<int>(m_pImage->GetWidth()) / m_nImagePicCount, m_pImage->GetHeight());
    const int width = nItemWidth != 0 ? nItemWidth : t.sizeImage.cx;
    t.nOwnWidth = width;
    t.rc = CRect(0, 0, width, t.sizeImage.cy);
    return InsertItem(nItem, t);
}

namespace {
// The result is used as a divisor for the picture's width, so it must not be 0 or below. -1 means
// not given and yields 3; 0 or -2 is logged and becomes 1.
int StateCount(int asked, const CString& name) {
    if (asked == -1) return 3;
    if (asked < 1) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab %s: img-count %d taken as 1", name.GetString(), asked);
        return 1;
    }
    return asked;
}
}  // namespace

// A resource that cannot be loaded is logged and the tab is inserted all the same, without a
// picture. The width is then the one passed in, or that of the picture's cell when 0 was passed.
BOOL COrvTabCtrl::InsertItem(int nItem, UINT nItemID, CString strName, CString strText, CString strAction,
                             UINT nResourceID, COrvPanel* pControl, int nImageCount, BOOL bOutLink, int nItemWidth,
                             CString strType) {
    TabItemInfo t;
    t.nItemID = static_cast<int>(nItemID);
    t.strName = strName;
    t.strText = strText;
    t.strAction = strAction;
    t.pControl = pControl;
    t.bOutLink = bOutLink;
    t.nImageCount = StateCount(nImageCount, strName);
    if (LoadResourcePicture(nResourceID, strType, m_bImageUseECM, t.pImage))
        t.sizeImage = CSize(static_cast<int>(t.pImage->GetWidth()) / t.nImageCount, t.pImage->GetHeight());
    else
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab %s: picture resource %u could not be loaded",
                              strName.GetString(), nResourceID);
    const int width = nItemWidth != 0 ? nItemWidth : t.sizeImage.cx;
    t.nOwnWidth = width;
    t.rc = CRect(0, 0, width, t.sizeImage.cy);
    return InsertItem(nItem, t);
}

BOOL COrvTabCtrl::InsertItem(int nItem, UINT nItemID, CString strName, CString strText, CString strAction,
                             CString strImage, COrvPanel* pControl, int nImageCount, BOOL bOutLink, int nItemWidth) {
    TabItemInfo t;
    t.nItemID = static_cast<int>(nItemID);
    t.strName = strName;
    t.strText = strText;
    t.strAction = strAction;
    t.pControl = pControl;
    t.bOutLink = bOutLink;
    t.nImageCount = StateCount(nImageCount, strName);
    if (!strImage.IsEmpty()) {
        if (LoadFilePicture(strImage, m_bImageUseECM, t.pImage))
            t.sizeImage = CSize(static_cast<int>(t.pImage->GetWidth()) / t.nImageCount, t.pImage->GetHeight());
        else
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tab %s: picture %s could not be loaded", strName.GetString(),
                                  strImage.GetString());
    }
    int width = nItemWidth != 0 ? nItemWidth : t.sizeImage.cx;
    // A tab with neither a given width nor a picture takes the hover cell's width, so that a tab
    // with text alone still has some extent.
    if (width == 0) width = m_sizeHover.cx;
    t.nOwnWidth = width;
    t.rc = CRect(0, 0, width, t.sizeImage.cy);
    return InsertItem(nItem, t);
}

// Keeps stored tab numbers pointing at the same tabs after the list has changed. An insert at 1
// turns a current tab of 2 into 3; deleting tab 1 shifts from 2 by -1 and turns 3 into 2. The
// value -1, for no tab, lies below each from used here and is left alone. A new member that stores
// a tab index must be added to this list.
void COrvTabCtrl::ShiftIndices(int from, int by) {
    auto shift = [from, by](int& index) {
        if (index >= from) index += by;
    };
    shift(m_nDownItem);
    shift(m_nOldItem);
    shift(m_nHoverItem);
    shift(m_nTipItem);
    for (PagePicture& p : m_pictures) shift(p.tab);
}

// The pointer leads into the vector's storage, so inserting or deleting a tab can invalidate it.
// It should be fetched again after such a call.
TabItemInfo* COrvTabCtrl::GetItem(int nItem) { return ValidIndex(nItem) ? &m_vecItemInfo[nItem] : nullptr; }

int COrvTabCtrl::FindItemByName(CString strName) const {
    if (strName.IsEmpty()) return -1;
    for (size_t i = 0; i < m_vecItemInfo.size(); ++i) {
        if (m_vecItemInfo[i].strName == strName) return static_cast<int>(i);
    }
    return -1;
}

BOOL COrvTabCtrl::GetItemVisible(int nItem) { return ValidIndex(nItem) ? m_vecItemInfo[nItem].bVisible : FALSE; }
BOOL COrvTabCtrl::GetItemVisible(CString strName) { return GetItemVisible(FindItemByName(strName)); }

void COrvTabCtrl::SetItemVisible(int nItem, BOOL bVisible) {
    if (!ValidIndex(nItem)) return;
    m_vecItemInfo[nItem].bVisible = bVisible;
    RefreshItems();
}

void COrvTabCtrl::SetItemVisible(CString strName, BOOL bVisible) { SetItemVisible(FindItemByName(strName), bVisible); }

// Removes the tab together with its page and picture, then repairs what refers to tabs by number
// before the layout runs. The order matters: references to the deleted tab are cleared first, the
// higher numbers move down next, and only then is a new current tab looked for.
BOOL COrvTabCtrl::DeleteItem(int nItem) {
    if (!ValidIndex(nItem)) return FALSE;
    TabItemInfo& t = m_vecItemInfo[nItem];
    if (t.pControl) RemoveControl(t.pControl);
    ReleaseImage(t.pImage);
    m_vecItemInfo.erase(m_vecItemInfo.begin() + nItem);
    // There is one separator fewer than tabs, so the last tab has no entry of its own. With 3 tabs
    // and 2 separators, deleting tab 2 removes entry 1.
    if (!m_vecRcSeperator.empty())
        m_vecRcSeperator.erase(m_vecRcSeperator.begin() +
                               std::min(static_cast<size_t>(nItem), m_vecRcSeperator.size() - 1));
    // The indices behind the deleted tab move down by one, so the page that was current stays so.
    const bool wasCurrent = nItem == m_nDownItem;
    // The deleted tab was the one sliding out, so the slide has lost its starting page and is
    // stopped.
    if (nItem == m_nOldItem) {
        m_nOldItem = -1;
        m_bRunTime = FALSE;
    }
    // This has to precede the shift: the following tab is about to take the number nItem, and a
    // picture still marked with it would pass for that tab's page.
    for (PagePicture& p : m_pictures)
        if (p.tab == nItem) p.tab = -1;
    ShiftIndices(nItem + 1, -1);
    m_nHoverItem = -1;
    if (m_nTipItem == nItem) ClearTabTooltip();
    // The current tab itself deleted: its number stays current, passing over tabs that may not be
    // current (hidden ones and outlinks) to the next that may; past the end the layout takes the
    // last that may.
    if (wasCurrent) {
        while (ValidIndex(m_nDownItem) && (!m_vecItemInfo[m_nDownItem].bVisible || m_vecItemInfo[m_nDownItem].bOutLink))
            ++m_nDownItem;
    }
    if (m_nTabType == TAB_HORIZONTAL)
        SetItemWidth(m_nTabItemMaxWidth, m_nTabItemMinWidth, FALSE);
    else
        SetItemHeight(m_nTabItemMaxHeight, m_nTabItemMinHeight, FALSE);
    // The size calls above were told not to refresh, because the layout is needed here even when
    // the shared size did not change.
    RefreshItems();
    return TRUE;
}

BOOL COrvTabCtrl::DeleteItem(CString strName) {
    const int index = FindItemByName(strName);
    // An unknown name deletes nothing, yet the sizes and the layout are still worked out again
    // before FALSE is returned.
    if (index >= 0) return DeleteItem(index);
    if (m_nTabType == TAB_HORIZONTAL)
        SetItemWidth(m_nTabItemMaxWidth, m_nTabItemMinWidth, FALSE);
    else
        SetItemHeight(m_nTabItemMaxHeight, m_nTabItemMinHeight, FALSE);
    RefreshItems();
    return FALSE;
}

// ---- layout -----------------------------------------------------------------------------------

namespace {

// A tab's size along the strip: the largest size while the tabs fit, else an equal share of the
// room, never below the smallest. The separators between the tabs take their room first; a smallest
// size of 0 or below keeps the largest size whatever the room.
int TabShare(long long room, int count, int separator, int largest, int smallest) {
    // The count must be above 0, since it divides the room below; both callers return early when
    // there are no tabs.
    if (smallest <= 0) return largest;
    // With room 400, 5 tabs and separators of 2, this leaves 392 and a share of 78. With limits of
    // 60 and 120 the result is 78; 3 tabs would get 120 instead of 132, and 8 tabs 60 instead of
    // 48, which makes the strip longer than its room. A negative room also ends at the smallest
    // size.
    room -= static_cast<long long>(count - 1) * separator;
    const long long share = room / count;
    if (share < smallest) return smallest;
    if (share >= largest) return largest;
    return static_cast<int>(share);
}

}  // namespace

// The limits are stored even when there are no tabs yet, so the first insert can use them.
// InsertItem, DeleteItem and SetControlRect pass the stored limits back in merely to have the
// share worked out again for a new count or rectangle. An unchanged width returns without a
// refresh, whatever bRefresh says.
void COrvTabCtrl::SetItemWidth(int nTabItemWidth, int nTabItemMinWidth, BOOL bRefresh) {
    m_nTabItemMaxWidth = nTabItemWidth;
    m_nTabItemMinWidth = nTabItemMinWidth;
    const int count = GetItemCount();
    if (count == 0) return;
    const long long room = static_cast<long long>(m_rc.Width()) - m_nTabLeftPading - m_nTabRightPading;
    const int width =
        TabShare(room, count, m_pImageSeperator ? m_sizeSeperator.cx : 0, nTabItemWidth, nTabItemMinWidth);
    if (width == m_nTabItemWidth) return;
    m_nTabItemWidth = width;
    if (bRefresh) RefreshItems();
}

void COrvTabCtrl::SetItemHeight(int nTabItemHeight, int nTabItemMinHeight, BOOL bRefresh) {
    m_nTabItemMaxHeight = nTabItemHeight;
    m_nTabItemMinHeight = nTabItemMinHeight;
    const int count = GetItemCount();
    if (count == 0) return;
    const long long room = static_cast<long long>(m_rc.Height()) - m_nTabTopPading - m_nTabBottomPading;
    const int height =
        TabShare(room, count, m_pImageSeperator ? m_sizeSeperator.cy : 0, nTabItemHeight, nTabItemMinHeight);
    if (height == m_nTabItemHeight) return;
    m_nTabItemHeight = height;
    if (bRefresh) RefreshItems();
}

// Places one tab at x, y and moves the position on for the next, so it must be called in tab
// order. With x at 15, a width of 80 and a separator of 2, the tab spans 15 to 95, the separator
// 95 to 97, and the next tab starts at 97. Only the coordinate along the strip advances.
void COrvTabCtrl::PlaceItem(size_t i, int& x, int& y) {
    TabItemInfo& t = m_vecItemInfo[i];
    // Separator i follows tab i, so the last tab has none.
    const bool hasSeparator = i + 1 < m_vecItemInfo.size() && m_pImageSeperator && i < m_vecRcSeperator.size();
    if (m_nTabType == TAB_HORIZONTAL) {
        // A tab without a shared width keeps its own, also after it was hidden.
        const int w = m_nTabItemWidth != 0 ? m_nTabItemWidth : t.nOwnWidth;
        const int h = m_nTabCtrlHeight != 0 ? m_nTabCtrlHeight : t.sizeImage.cy;
        t.rc = CRect(x, y, x + w, y + h);
        x += w;
        if (hasSeparator) {
            m_vecRcSeperator[i] = CRect(x, y, x + m_sizeSeperator.cx, y + m_sizeSeperator.cy);
            x += m_sizeSeperator.cx;
        }
    } else {
        const int h = m_nTabItemHeight != 0 ? m_nTabItemHeight : t.sizeImage.cy;
        const int w = m_nTabCtrlWidth != 0 ? m_nTabCtrlWidth : t.nOwnWidth;
        t.rc = CRect(x, y, x + w, y + h);
        y += h;
        if (hasSeparator) {
            m_vecRcSeperator[i] = CRect(x, y, x + m_sizeSeperator.cx, y + m_sizeSeperator.cy);
            y += m_sizeSeperator.cy;
        }
    }
    // The button's rectangle is stored relative to the control's corner, unlike the tab's own
    // rectangle; PtInTabButton adds the corner back. With a tab 80 wide starting 5 from the
    // control's left and a button of 16, the default left is 5 + 80 - 16 - 3 = 66.
    if (m_pImageTabBtn) {
        const int rx = t.rc.left - m_rc.left;
        const int ry = t.rc.top - m_rc.top;
        const int w = t.rc.Width();
        const int h = t.rc.Height();
        int left, top;
        if (m_nTabBtnPosCount < 2) {
            left = rx + w - m_sizeTabBtn.cx - 3;
            top = ry + 6;
        } else {
            left = rx + GetPosValue(m_posTabBtn[0], 0, w);
            top = ry + 3 + GetPosValue(m_posTabBtn[1], 0, h);
        }
        t.rcButton = CRect(left, top, left + m_sizeTabBtn.cx, top + m_sizeTabBtn.cy);
    }
}

// Lays out the whole strip, then corrects the current and hover indices, then shows the current
// page. This order is needed because the page is chosen by the corrected index. Code that changes
// a tab's visibility or the control's rectangle has to end here.
void COrvTabCtrl::RefreshItems() {
    int x = m_rc.left + m_nTabLeftPading;
    int y = m_rc.top + m_nTabTopPading;
    for (size_t i = 0; i < m_vecItemInfo.size(); ++i) {
        TabItemInfo& t = m_vecItemInfo[i];
        // Empty rectangles keep a hidden tab from being hit by the mouse, as PtInRect is never
        // true for them. The position does not advance, so the next visible tab closes the gap.
        if (!t.bVisible) {
            t.rc = CRect();
            t.rcButton = CRect();
            if (i < m_vecRcSeperator.size()) m_vecRcSeperator[i] = CRect();
            continue;
        }
        PlaceItem(i, x, y);
    }
    const int count = GetItemCount();
    // Without tabs the current index waits for the first one: a control placed before its tabs
    // are loaded still starts on its first tab.
    if (count > 0 && m_nDownItem >= count) {
        // The search runs from the end and passes over hidden tabs and outlinks. With 4 tabs, a
        // current index of 4 and tab 3 an outlink, tab 2 becomes current. If none qualifies the
        // index stays -1 and no page is shown.
        m_nDownItem = -1;
        for (int i = count - 1; i >= 0; --i) {
            if (m_vecItemInfo[i].bVisible && !m_vecItemInfo[i].bOutLink) {
                m_nDownItem = i;
                break;
            }
        }
    }
    if (m_nHoverItem >= count) m_nHoverItem = -1;
    m_bButtonsStale = TRUE;
    ShowCurrentPage();
    UpdateControl(TRUE, FALSE);
}

void COrvTabCtrl::ShowCurrentPage() {
    // Only the flags change: a page's controls keep their rendered looks while it is hidden, so
    // showing it again costs a copy of each, not a rendering. One repaint of the control follows.
    BOOL changed = FALSE;
    for (int i = 0; i < GetItemCount(); ++i) {
        CControlBase* page = m_vecItemInfo[i].pControl;
        // A page is shown only while the control itself is visible, so a layout of a hidden
        // control does not bring its page up.
        const BOOL show = i == m_nDownItem && m_bIsVisible;
        // Both sides are reduced to true or false before they are compared, because a BOOL may
        // hold other nonzero values that would otherwise look like a change.
        if (page && (page->GetShow() != FALSE) != (show != FALSE)) {
            page->SetVisible(show);
            changed = TRUE;
        }
    }
    if (changed) UpdateControl(FALSE, FALSE);
    if (ValidIndex(m_nDownItem) && m_vecItemInfo[m_nDownItem].pControl) SetWindowFocus();
}

// The base call sets the new rectangle first, since the shared size is worked out from it. The
// refresh then follows in any case: even with an unchanged size the tabs have to move along with
// the control.
void COrvTabCtrl::SetControlRect(CRect rc) {
    CControlBaseFont::SetControlRect(rc);
    if (m_nTabType == TAB_HORIZONTAL)
        SetItemWidth(m_nTabItemMaxWidth, m_nTabItemMinWidth, FALSE);
    else
        SetItemHeight(m_nTabItemMaxHeight, m_nTabItemMinHeight, FALSE);
    RefreshItems();
}

// A vertical strip runs down the left side over the full height, a horizontal one along the top
// over the full width. If the strip's thickness is 0, the rectangle is empty and contains no
// point.
CRect COrvTabCtrl::GetStripRect() const {
    if (m_nTabType == TAB_VERTICAL) return CRect(m_rc.left, m_rc.top, m_rc.left + m_nTabCtrlWidth, m_rc.bottom);
    return CRect(m_rc.left, m_rc.top, m_rc.right, m_rc.top + m_nTabCtrlHeight);
}

// ---- selection --------------------------------------------------------------------------------

int COrvTabCtrl::SetSelectItem(int nItem) {
    const int old = m_nDownItem;
    // Returns the previous index both when nothing changes and when the switch succeeds, so the
    // result alone does not tell the two apart.
    if (nItem == m_nDownItem || !ValidIndex(nItem)) return old;
    const TabItemInfo& t = m_vecItemInfo[nItem];
    // The action is queued before the outlink test, so it runs for outlinks as well as for tabs
    // that own a page.
    if (!t.strAction.IsEmpty())
        OrvSystem::QueueActionTask(GetID(), 2, static_cast<WPARAM>(nItem), 0, m_strName, t.strAction, m_pParent);
    // An outlink only reports the click: the parent gets its index, but the current tab and its
    // page stay as they are.
    if (t.bOutLink) {
        m_nHoverItem = -1;
        UpdateControl(FALSE, FALSE);
        SendMessageToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(nItem), 0);
        return old;
    }
    // There are two slide pictures, and 1 - m_nOldPicture is the other one. If that one shows the
    // tab which is still current, it becomes the outgoing picture of the new slide.
    if (m_nAnimate) {
        // A switch during a slide lets the page that was coming in leave from where it is drawn.
        if (m_bRunTime && m_pictures[1 - m_nOldPicture].tab == m_nDownItem) m_nOldPicture = 1 - m_nOldPicture;
    }
    m_nOldItem = m_nDownItem;
    m_nDownItem = nItem;
    m_nHoverItem = -1;
    ClearTabTooltip();
    // The pages change here and only here: a paint never shows or hides one.
    ShowCurrentPage();
    if (m_nAnimate) {
        // The slide starts from offset 0 and runs only if there was a valid tab to leave. The
        // first selection therefore appears at once.
        m_nCurXPos = m_nCurYPos = 0;
        m_bRunTime = ValidIndex(m_nOldItem);
    }
    UpdateControl(FALSE, FALSE);
    // The parent is told last, when the index, the page and the slide are already set, so a
    // handler that asks for the current tab gets the new one.
    SendMessageToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(m_nDownItem), 0);
    return old;
}

// ---- input ------------------------------------------------------------------------------------

BOOL COrvTabCtrl::PtInTabButton(CPoint point, const TabItemInfo& item) const {
    // The stored rectangle is relative to the control's corner while the point is not, so a copy
    // is moved by that corner before the test.
    CRect rc = item.rcButton;
    rc.OffsetRect(m_rc.left, m_rc.top);
    return rc.PtInRect(point);
}

// Points outside the strip are accepted, which leaves the page area responsive. Inside the strip
// only visible tabs count, so the empty stretch behind the last tab answers FALSE.
BOOL COrvTabCtrl::OnCheckMouseResponse(UINT, CPoint point) {
    if (!GetStripRect().PtInRect(point)) return TRUE;
    for (const TabItemInfo& t : m_vecItemInfo) {
        if (t.bVisible && t.rc.PtInRect(point)) return TRUE;
    }
    return FALSE;
}

namespace {
// A tab flagged as needing a tip shows its own text; otherwise the page's tooltip is used if there
// is one. An empty result means no tip, and the callers clear the tooltip on it.
CString TipOf(const TabItemInfo& t) {
    if (t.bNeedTip) return t.strText;
    if (t.pControl && !t.pControl->GetTooltip().IsEmpty()) return t.pControl->GetTooltip();
    return CString();
}
}  // namespace

BOOL COrvTabCtrl::OnControlMouseMove(UINT, CPoint point) {
    const int oldHover = m_nHoverItem;
    BOOL buttonsChanged = FALSE;
    const BOOL inside = m_rc.PtInRect(point);
    if (inside) {
        // The pointer is still on the tab that is already highlighted, so only the tooltip is kept
        // up to date and no repaint is asked for.
        if (ValidIndex(m_nHoverItem) && m_vecItemInfo[m_nHoverItem].rc.PtInRect(point)) {
            if (!m_bTabTooltip) return FALSE;
            const CString tip = TipOf(m_vecItemInfo[m_nHoverItem]);
            if (tip.IsEmpty())
                ClearTabTooltip();
            else
                ShowTabTooltip(m_nHoverItem, tip);
            return FALSE;
        }
        m_nHoverItem = -1;
        // The current tab can show a tooltip but does not become the hover tab: the index stays -1
        // over it. OnControlLButtonDown relies on this, as a click there then selects nothing.
        if (ValidIndex(m_nDownItem) && m_vecItemInfo[m_nDownItem].rc.PtInRect(point)) {
            if (m_bTabTooltip) {
                const CString tip = TipOf(m_vecItemInfo[m_nDownItem]);
                if (tip.IsEmpty())
                    ClearTabTooltip();
                else
                    ShowTabTooltip(m_nDownItem, tip);
            }
        } else {
            // Hidden tabs need no test here, because RefreshItems gave them empty rectangles.
            for (int i = 0; i < GetItemCount(); ++i) {
                if (m_vecItemInfo[i].rc.PtInRect(point)) {
                    m_nHoverItem = i;
                    break;
                }
            }
        }
        if (m_pImageTabBtn) {
            for (TabItemInfo& t : m_vecItemInfo) {
                // A button is at 1 under the pointer and at 0 elsewhere. The pressed state 2 set
                // by OnControlLButtonDown is also replaced here, on the next move that gets this
                // far.
                const int state = PtInTabButton(point, t) ? 1 : 0;
                if (state != t.buttonState) {
                    t.buttonState = state;
                    buttonsChanged = TRUE;
                }
            }
        }
    } else {
        m_nHoverItem = -1;
        m_nTipItem = -1;
    }
    // TRUE is returned, and a repaint asked for, only when the hover tab or a button's look has
    // changed; otherwise each small movement would redraw the strip.
    if (m_nHoverItem == oldHover && !buttonsChanged) return FALSE;
    if (buttonsChanged) m_bButtonsStale = TRUE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// Buttons are tried before tabs, so a press on a tab's button reports MSG_CONTROL_BUTTON with the
// tab's index and does not select the tab. Selecting depends on the hover index set by an earlier
// mouse move, and the rectangle is checked again in case that index is out of date.
BOOL COrvTabCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (m_rc.PtInRect(point) && m_pImageTabBtn) {
        for (int i = 0; i < GetItemCount(); ++i) {
            TabItemInfo& t = m_vecItemInfo[i];
            if (!t.bVisible || !PtInTabButton(point, t)) continue;
            t.buttonState = 2;
            m_bButtonsStale = TRUE;
            UpdateControl(FALSE, FALSE);
            // The reference t must not be used after this call: a parent that deletes the tab in
            // response would leave it dangling.
            SendMessageToParent(MSG_CONTROL_BUTTON, static_cast<WPARAM>(i), 0);
            return TRUE;
        }
    }
    if (ValidIndex(m_nHoverItem) && m_vecItemInfo[m_nHoverItem].rc.PtInRect(point)) SetSelectItem(m_nHoverItem);
    return FALSE;
}

BOOL COrvTabCtrl::OnControlLButtonUp(UINT, CPoint) { return FALSE; }

BOOL COrvTabCtrl::OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point) {
    if (!ValidIndex(m_nDownItem)) return FALSE;
    const TabItemInfo& t = m_vecItemInfo[m_nDownItem];
    if (!t.rc.PtInRect(point) || !t.pControl) return FALSE;
    return t.pControl->OnScroll(bVertical, nFlags, point);
}

// Keys go on to the current tab's page. Without a current tab, or with one that has no page, the
// answer is FALSE.
BOOL COrvTabCtrl::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (!ValidIndex(m_nDownItem) || !m_vecItemInfo[m_nDownItem].pControl) return FALSE;
    return m_vecItemInfo[m_nDownItem].pControl->OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL COrvTabCtrl::OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (!ValidIndex(m_nDownItem) || !m_vecItemInfo[m_nDownItem].pControl) return FALSE;
    return m_vecItemInfo[m_nDownItem].pControl->OnKeyUp(nChar, nRepCnt, nFlags);
}

void COrvTabCtrl::SetVisible(BOOL bVisible) {
    CControlBaseFont::SetVisible(bVisible);
    for (int i = 0; i < GetItemCount(); ++i) {
        // Showing the control brings back only the current page; hiding it hides them all. Without
        // this, the base call alone would not keep the other pages apart from the current one.
        if (CControlBase* page = m_vecItemInfo[i].pControl) page->SetVisible(bVisible && i == m_nDownItem);
    }
}

void COrvTabCtrl::SetControlWndVisible(BOOL) {
    // The argument is not used: each child is given its own visible state, so showing the control
    // does not bring up the windows of a page that is hidden.
    for (CControlBase* child : m_vecControls) child->SetControlWndVisible(child->IsControlVisible());
}

// ---- tooltips ---------------------------------------------------------------------------------

void COrvTabCtrl::ShowTabTooltip(int nItem, CString strTooltip) {
    // The mouse handler calls this on each move over a tab, so an unchanged tab returns at once
    // and the tooltip is not set anew.
    if (nItem == m_nTipItem) return;
    if (ValidIndex(nItem) && !TipOf(m_vecItemInfo[nItem]).IsEmpty())
        SetTooltip(this, strTooltip, m_vecItemInfo[nItem].rc, TRUE, 0);
    else
        ClearTooltip();
    // The index is recorded even when the tooltip was cleared for lack of text, so further moves
    // over the same tab stop at the first line.
    m_nTipItem = nItem;
}

void COrvTabCtrl::ClearTabTooltip() {
    ClearTooltip();
    // Forgetting the index lets the same tab show its tooltip again on the next move; otherwise
    // ShowTabTooltip would take it as already shown.
    m_nTipItem = -1;
}
