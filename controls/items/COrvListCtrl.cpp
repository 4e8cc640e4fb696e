// List control: attributes, rows from XML and code, the bar, drawing of the rows in view, hit
// tests, pointer, keys and link actions.
#include "controls/items/COrvListCtrl.h"
#include "controls/items/ItemPicture.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/containers/IOrvPluginPanel.h"
#include "controls/items/ListLinkTask.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinNestingLimit.h"
#include "core/xml/ValueParser.h"
#include "windows/CDlgBase.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {
// Two places depend on this number: SetControlRect finds the vertical bar among the children by
// it, and OnControlMessage recognises the bar's scroll messages by it. Both must match the id the
// bar really has.
const UINT kVScrollId = 1;
// Rows taller than any screen only make render caches no bitmap can hold.
const int kMaxRowHeight = 4096;
// The check picture is a horizontal strip of six equal cells. SetAttribute divides its width by
// this count, and RenderRow picks cell 0, 1, 2 or 4 from it.
const int kCheckCells = 6;

// Zero in all four channels stands for "no colour given", so opaque black counts as set. A colour
// with zero alpha but other channels filled also counts as set, which is why hover and selection
// use Paints instead.
bool IsSet(const Gdiplus::Color& c) { return c.GetValue() != 0; }
// A fully transparent hover or selection colour would paint nothing: the row's own colour shows.
bool Paints(const Gdiplus::Color& c) { return c.GetA() != 0; }

// Pixel positions are computed in 64 bits because a long list outgrows int: 600000 rows of 4096
// pixels make 2457600000, past INT_MAX. Such a value stops at the limit here instead of wrapping
// to a negative one.
int ClampToInt(int64_t v) { return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v))); }

// Top gap that centres a picture of that height in a row, or keeps it near the top.
int PictureGap(int rowHeight, int pictureHeight, UINT valign) {
    // A 16 pixel picture in a 30 pixel row is centred, as 30 < 32: (30 - 16) / 2 + 1 = 8. In a 40
    // pixel row it sits at 3 unless the alignment is middle. A picture taller than the row gives a
    // negative gap: 30 in a row of 20 starts at -4, above the row.
    if (rowHeight < 2 * pictureHeight || valign == CControlBaseFont::VALIGN_MIDDLE)
        return (rowHeight - pictureHeight) / 2 + 1;
    return 3;
}

void SetFormat(Gdiplus::StringFormat& format, Gdiplus::StringAlignment align, UINT valign, BOOL wrap) {
    format.SetAlignment(align);
    format.SetLineAlignment(valign == CControlBaseFont::VALIGN_MIDDLE   ? Gdiplus::StringAlignmentCenter
                            : valign == CControlBaseFont::VALIGN_BOTTOM ? Gdiplus::StringAlignmentFar
                                                                        : Gdiplus::StringAlignmentNear);
    // Without wrapping, trailing spaces count in the measured width too. The same format objects
    // serve measuring and drawing of times and links, so both see the same flags.
    if (!wrap)
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

Gdiplus::StringAlignment HorizontalOf(UINT align) {
    return align == CControlBaseFont::ALIGN_CENTER  ? Gdiplus::StringAlignmentCenter
           : align == CControlBaseFont::ALIGN_RIGHT ? Gdiplus::StringAlignmentFar
                                                    : Gdiplus::StringAlignmentNear;
}

CString AttributeOf(const CXmlNode& node, LPCWSTR name) { return CString(node.GetAttribute(name).GetValue()); }
}  // namespace

// The separator, row hover and row selection colours start with zero alpha, which switches them
// off: until an attribute sets them, hover and selection show through the text colour alone and no
// separator line is drawn.
COrvListCtrl::COrvListCtrl(HWND hWnd, COrvObject* pParent)
    : COrvPanel(hWnd, pParent),
      m_clrText(225, 64, 64, 64),
      m_clrTextHover(255, 128, 0, 0),
      m_clrTextDown(255, 0, 112, 235),
      m_clrTitle(255, 32, 32, 32),
      m_clrSeperator(0, 0, 0, 0),
      m_clrRowHover(0, 128, 128, 128),
      m_clrRowCurrent(0, 128, 128, 128) {
    m_strFontTitle = OrvSystem::GetDefaultFont(CString());
    m_bDblClk = TRUE;
    // The rows are the content: the panel's bars show only as the rows ask for them.
    if (m_pVScroll) m_pVScroll->SetVisible(FALSE);
    if (m_pHScroll) m_pHScroll->SetVisible(FALSE);
}

COrvListCtrl::~COrvListCtrl() {
    m_pImageSeperator.reset();
    m_pImageCheck.reset();
    // m_vecItems holds plain pointers to rows made by m_rowPool, so the rows have to go back
    // through the pool; destroying the vector alone would not release them.
    m_rowPool.ReleaseFrom(m_vecItems, 0, m_vecItems.size());
}

BOOL COrvListCtrl::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"listctrl") == 0) return TRUE;
    return COrvPanel::IsClass(className);
}

// ---- attributes --------------------------------------------------------------------------------

int COrvListCtrl::SetAttribute(CString name, CString value, BOOL bLoading) {
    // The panel gets each attribute first, and the list looks at the name only when the panel
    // answers with a negative result. A list attribute whose name the panel also accepts would
    // never reach the code below.
    int result = COrvPanel::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"img-sep" || name == L"img-check") {
        Gdiplus::Image* image = nullptr;
        // A failed load returns before anything is replaced, so the former picture and its size
        // stay in use.
        if (value.IsEmpty() || !LoadImageValue(value, image) || !image) return E_FAIL;
        const CSize size(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
        if (name == L"img-sep") {
            m_pImageSeperator.reset(image);
            m_sizeSeperator = size;
        } else {
            m_pImageCheck.reset(image);
            // A strip 96 pixels wide gives cells of 16. One narrower than six pixels gives a cell
            // width of 0; that is logged, and RenderRow then draws no check boxes at all.
            m_sizeCheck = CSize(size.cx / kCheckCells, size.cy);
            if (m_sizeCheck.cx <= 0 || m_sizeCheck.cy <= 0)
                OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"List %s: check picture %s is too small for %d cells",
                                      m_strName.GetString(), value.GetString(), kCheckCells);
        }
        SetUpdate(FALSE, 0);
        return bLoading ? 1 : 0;
    }
    if (name == L"font-title") {
        OrvFontInfo font;
        if (value.IsEmpty() || !OrvSystem::GetFont(value, font)) return E_FAIL;
        // Only the description of the font is stored here. PrepareFonts compares it with what the
        // current font was made from and builds a new one at the next render.
        m_strFontTitle = font.face;
        m_nFontTitleWidth = font.size;
        m_fontTitleStyle = font.style;
        SetUpdate(FALSE, 0);
        return bLoading ? 1 : 0;
    }
    struct ColourName {
        LPCWSTR name;
        Gdiplus::Color COrvListCtrl::*field;
    };
    // The table pairs each attribute name with the member it sets, so a further colour needs one
    // more line here and no new branch.
    static const ColourName colours[] = {
        {L"crtext", &COrvListCtrl::m_clrText},
        {L"crhover", &COrvListCtrl::m_clrTextHover},
        {L"crpush", &COrvListCtrl::m_clrTextDown},
        {L"crtitle", &COrvListCtrl::m_clrTitle},
        {L"crsep", &COrvListCtrl::m_clrSeperator},
        {L"crrowhover", &COrvListCtrl::m_clrRowHover},
        {L"crrowcurrent", &COrvListCtrl::m_clrRowCurrent},
    };
    for (const ColourName& c : colours) {
        if (name == c.name) {
            this->*c.field = ParseColor(value, (this->*c.field).GetValue());
            SetUpdate(FALSE, 0);
            return 1;
        }
    }
    if (name == L"row-height") {
        const int asked = ParseDecimal(value);
        // The lower limit of 1 matters beyond looks: DrawControl and HitRow divide by the row
        // height, so 0 must never be stored. An asked 0 becomes 1 and 5000 becomes 4096, both
        // logged.
        m_nRowHeight = std::min(std::max(asked, 1), kMaxRowHeight);
        if (m_nRowHeight != asked)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"List %s: row-height %d taken as %d", m_strName.GetString(),
                                  asked, m_nRowHeight);
        // The total height of the rows depends on the row height, so whether the bar is needed and
        // how far it ranges must be worked out again.
        UpdateBar();
        SetUpdate(FALSE, 0);
        return 1;
    }
    if (name == L"wrap") {
        m_nWordWrap = ParseDecimal(value);
        return 1;
    }
    if (name == L"down-row") {
        m_nEnableDownRow = ParseDecimal(value);
        return 1;
    }
    if (name == L"bk-transparent") {
        m_nBkTransparent = std::min(std::max(ParseDecimal(value), 0), 100);
        return 1;
    }
    if (name == L"row-tip") {
        m_nRowTooltip = ParseDecimal(value);
        return 1;
    }
    return E_FAIL;
}

// ---- loading -----------------------------------------------------------------------------------

BOOL COrvListCtrl::Load(CXmlNode node, BOOL) {
    // The panel's Load places the child controls once; a second pass would only make them twice.
    if (!COrvPanel::Load(node, TRUE)) return FALSE;
    // Rows come after the panel's own load because InsertItem takes the strip's cell size for a
    // row only when m_pImage is already there. LoadRows appends, so rows added from code
    // beforehand stay in front.
    if (node.IsValid()) LoadRows(node);
    CalcItemsPos();
    return TRUE;
}

BOOL COrvListCtrl::LoadControls(CRect, CXmlNode node) {
    // Controls placed inside a list stay where they are; the rows are the only scrolled content.
    SkinNestingLimit nesting(this);
    // Row elements are passed over since LoadRows reads them later. An unknown element is logged
    // and skipped without stopping its siblings, and the result of a child's Load is not looked
    // at: the child is kept either way.
    for (CXmlNode e = node.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        if (wcscmp(e.GetName(), L"row") == 0 || !nesting.Admits(e)) continue;
        CControlBase* c = CreateControlByName(e.GetName());
        if (!c) {
            OrvSystem::LogUnknownElement(e);
            continue;
        }
        c->Load(e, TRUE);
        if (c->IsClass(L"area"))
            m_vecArea.push_back(c);
        else
            AddControl(c);
    }
    m_bInit = TRUE;
    return TRUE;
}

void COrvListCtrl::LoadRows(CXmlNode node) {
    const size_t before = m_vecItems.size();
    size_t count = 0;
    // The rows are counted in a first pass so that the vector is sized once instead of growing
    // again and again during the second.
    for (CXmlNode e = node.GetChild(L"row"); e.IsValid(); e = e.GetNextNamedSibling(L"row")) ++count;
    m_vecItems.reserve(before + count);
    for (CXmlNode e = node.GetChild(L"row"); e.IsValid(); e = e.GetNextNamedSibling(L"row")) {
        CString title = AttributeOf(e, L"title");
        CString content = AttributeOf(e, L"content");
        OrvSystem::ExpandString(title);
        OrvSystem::ExpandString(content);
        const CString checkText = AttributeOf(e, L"check");
        // A missing check attribute gives -1, a row without a box. Text that is no number gives 0
        // through _wtoi, so the row gets an unchecked box.
        const int check = checkText.IsEmpty() ? -1 : _wtoi(checkText);
        CString image[2] = {AttributeOf(e, L"image"), AttributeOf(e, L"right-img")};
        CString file[2];
        int index[2] = {-1, -1};
        // Slot 0 is the left picture and slot 1 the right one. Each attribute yields a cell index
        // in the control's strip, a file name, or neither, in which case the index stays -1.
        for (int k = 0; k < 2; ++k) ParseItemPicture(image[k], index[k], file[k]);
        // The 0 passed here is what IsSet in InsertItem takes as "no colour", leaving the row with
        // the control's colours.
        const Gdiplus::Color text = ParseColor(AttributeOf(e, L"crtext"), 0);
        const Gdiplus::Color back = ParseColor(AttributeOf(e, L"crback"), 0);
        InsertItem(-1, AttributeOf(e, L"id"), title, content, AttributeOf(e, L"time"), index[0], text, file[0],
                   index[1], file[1], AttributeOf(e, L"link1"), AttributeOf(e, L"linkaction1"),
                   AttributeOf(e, L"link2"), AttributeOf(e, L"linkaction2"), check, back);
    }
}

BOOL COrvListCtrl::LoadRowImage(CString file, std::unique_ptr<Gdiplus::Image>& out, CSize& size) {
    return LoadItemPictureFile(file, m_bImageUseECM, L"List", m_strName, out, size);
}

// ---- rows --------------------------------------------------------------------------------------

int COrvListCtrl::InsertItem(int index, CString id, CString title, CString content, CString time, int imageIndex,
                             Gdiplus::Color textColour, CString imageFile, int rightImageIndex, CString rightImageFile,
                             CString link1, CString linkAction1, CString link2, CString linkAction2, int check,
                             Gdiplus::Color backColour) {
    // The row belongs to this handle until release() below. An early return therefore drops a
    // half-filled row without the list ever having held it.
    ListRowPool::Owned made = m_rowPool.Make();
    if (!made) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"List %s: no memory for a row", m_strName.GetString());
        return -1;
    }
    ListRowInfo& row = *made;
    row.strId = std::move(id);
    row.strTitle = std::move(title);
    // The flag belongs to the whole list, not to the row: one row with content makes RenderRow
    // keep all titles to the upper half. In a 40 pixel row the title box shrinks from 38 pixels
    // high to 18.
    if (!content.IsEmpty()) m_bSingleLine = FALSE;
    row.strContent = std::move(content);
    row.strTime = std::move(time);
    row.nCheck = check;
    row.nImageIndex = imageIndex;
    row.nRightImageIndex = rightImageIndex;
    // A zero colour leaves the flag off here, while SetItemTextColor and SetItemBackColor turn
    // their flags on for whatever colour they are given.
    row.bUseTitleColor = IsSet(textColour);
    row.clrText = textColour;
    row.bUseBackColor = IsSet(backColour);
    row.clrBack = backColour;
    // The link block is made only for rows that have at least one link text or action, so plain
    // rows carry none. If it cannot be made the whole row is given up and -1 returned.
    if (!link1.IsEmpty() || !linkAction1.IsEmpty() || !link2.IsEmpty() || !linkAction2.IsEmpty()) {
        ListRowLinks* links = row.EditLinks();
        if (!links) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"List %s: no memory for a row", m_strName.GetString());
            return -1;
        }
        links->strLink1 = std::move(link1);
        links->strLinkAction1 = std::move(linkAction1);
        links->strLink2 = std::move(link2);
        links->strLinkAction2 = std::move(linkAction2);
    }
    if (!imageFile.IsEmpty())
        LoadRowImage(imageFile, row.pImage, row.sizeImage);
    else if (imageIndex != -1 && m_pImage)
        row.sizeImage = m_sizeImage;
    // The row's own file wins over a strip index. For a strip cell only the size is noted, and
    // RenderRow takes the picture from m_pImage.
    if (!rightImageFile.IsEmpty())
        LoadRowImage(rightImageFile, row.pRightImage, row.sizeRightImage);
    else if (rightImageIndex != -1 && m_pImage)
        row.sizeRightImage = m_sizeImage;

    const int count = static_cast<int>(m_vecItems.size());
    int at = count;
    // With five rows, index 2 puts the new row before the third and returns 2, while -1, 5 or 9
    // all append it and return 5.
    if (index < 0 || index >= count) {
        // The pointer is copied with get() and released only afterwards: if the vector throws
        // while growing, the handle still owns the row.
        m_vecItems.push_back(made.get());
    } else {
        m_vecItems.insert(m_vecItems.begin() + index, made.get());
        at = index;
    }
    // The list holds the row from here on.
    made.release();
    // Cheap enough to run for each row inserted, since it only updates the bar. The repaint asked
    // for next is sent once however many rows follow before the paint.
    CalcItemsPos();
    RequestRepaint();
    return at;
}

// Short form for one-line rows: with no content passed, m_bSingleLine stays as it is, and the
// right picture index of -1 means none.
int COrvListCtrl::InsertItem(int index, CString title, int check, Gdiplus::Color textColour, int imageIndex,
                             CString link1, CString linkAction1, CString link2, CString linkAction2,
                             Gdiplus::Color backColour) {
    return InsertItem(index, CString(), std::move(title), CString(), CString(), imageIndex, textColour, CString(), -1,
                      CString(), std::move(link1), std::move(linkAction1), std::move(link2), std::move(linkAction2),
                      check, backColour);
}

BOOL COrvListCtrl::DeleteItem(int index) {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return FALSE;
    // Rows are addressed by position alone, so those behind the deleted one move up by one: former
    // row 7 answers to index 6 once row 3 is gone. Indices a caller kept from before must be
    // adjusted.
    m_rowPool.ReleaseFrom(m_vecItems, static_cast<size_t>(index), 1);
    CalcItemsPos();
    RequestRepaint();
    return TRUE;
}

void COrvListCtrl::ClearItems() {
    m_rowPool.ReleaseFrom(m_vecItems, 0, m_vecItems.size());
    // Trimming comes after the release, when the pool has all the list's rows back.
    m_rowPool.Trim();
    if (m_pVScroll && m_pVScroll->GetShow()) m_pVScroll->SetControlVisible(FALSE);
    UpdateBar();
    RequestRepaint();
}

// The pointer stays good when other rows are inserted, as the vector moves only pointers. It must
// not be used once DeleteItem or ClearItems has given the row back to the pool.
ListRowInfo* COrvListCtrl::GetItemInfo(int index) {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return nullptr;
    return &(*m_vecItems[static_cast<size_t>(index)]);
}

// An index out of range gives -1, the same answer as a row without a check box, so the caller
// cannot tell the two apart.
int COrvListCtrl::GetItemCheck(int index) const {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return -1;
    return (*m_vecItems[static_cast<size_t>(index)]).nCheck;
}

void COrvListCtrl::SetItemCheck(int index, int check) {
    // Only the value is stored. Unlike a click on the box, this neither asks for a repaint nor
    // sends MSG_BUTTON_CHECK to the parent.
    if (ListRowInfo* row = GetItemInfo(index)) row->nCheck = check;
}

void COrvListCtrl::SetItemBackColor(int index, Gdiplus::Color colour) {
    if (ListRowInfo* row = GetItemInfo(index)) {
        row->clrBack = colour;
        // Set even for a zero colour, so a row coloured through this method no longer falls back
        // to the plain background.
        row->bUseBackColor = TRUE;
    }
}

void COrvListCtrl::SetItemTextColor(int index, Gdiplus::Color colour) {
    if (ListRowInfo* row = GetItemInfo(index)) {
        row->clrText = colour;
        row->bUseTitleColor = TRUE;
    }
}

// The rectangle is measured from the top of the first row, not in window coordinates, and
// scrolling is not taken off. Row 10 with a height of 40 has its top at 400 wherever the bar
// stands.
CRect COrvListCtrl::GetItemRect(int index) const {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return CRect();
    const int64_t top = static_cast<int64_t>(index) * m_nRowHeight;
    return CRect(0, ClampToInt(top), ViewWidth(), ClampToInt(top + m_nRowHeight));
}

// RenderRow fills rcCheck relative to the row's own top, so this is empty until the row has been
// drawn once. A box at 12 in row 3 of height 40 is returned with its top at 132.
CRect COrvListCtrl::GetItemCheckRect(int index) const {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return CRect();
    CRect r = (*m_vecItems[static_cast<size_t>(index)]).rcCheck;
    if (!r.IsRectEmpty()) r.OffsetRect(0, ClampToInt(static_cast<int64_t>(index) * m_nRowHeight));
    return r;
}

CRect COrvListCtrl::GetItemLinkRect(int index, int link) const {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return CRect();
    const ListRowInfo& row = (*m_vecItems[static_cast<size_t>(index)]);
    // Link 0 is the first link and any other number the second. Like the check box, a link has a
    // rectangle only after RenderRow has placed it.
    CRect r = link == 0 ? row.Links().rcLink1 : row.Links().rcLink2;
    if (!r.IsRectEmpty()) r.OffsetRect(0, ClampToInt(static_cast<int64_t>(index) * m_nRowHeight));
    return r;
}

// ---- layout ------------------------------------------------------------------------------------

int COrvListCtrl::ViewWidth() const { return std::max(0, m_rc.Width() - m_nScrollWidth); }

void COrvListCtrl::CalcItemsPos() {
    // Row rectangles follow from the index, and check and link rectangles from the row's own top:
    // a layout is only the bar.
    UpdateBar();
}

// The bar shows only when the rows are strictly higher than the view: ten rows of 40 fit a view of
// 400 without it and need it at 399. Anything that changes the row count, the row height or the
// control's height must lead here.
void COrvListCtrl::UpdateBar() {
    if (!m_pVScroll) return;
    const int64_t total = static_cast<int64_t>(m_vecItems.size()) * m_nRowHeight;
    const BOOL show = m_rc.Height() < total;
    if (m_pVScroll->GetShow() != show) m_pVScroll->SetControlVisible(show);
    const int maximum = ClampToInt(total);
    if (m_pVScroll->GetScrollMaxRange() != maximum) m_pVScroll->SetScrollMaxRange(maximum);
    // Rows are laid out to the view's width, so there is nothing to scroll sideways.
    if (m_pHScroll && m_pHScroll->GetShow()) m_pHScroll->SetVisible(FALSE);
}

void COrvListCtrl::SetControlRect(CRect rc) {
    m_rc = rc;
    if (m_pPlugin) m_pPlugin->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    // Among the children only the vertical bar is moved, to a strip m_nScrollWidth wide at the
    // right edge. ViewWidth takes off the same width, which keeps rows and bar from overlapping.
    for (CControlBase* child : m_vecControls) {
        if (child->GetControlID() == kVScrollId)
            child->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    }
    UpdateBar();
}

UINT COrvListCtrl::UpdatePosition() {
    // Not the panel's: its content extent would hide the bar the rows need.
    const UINT count = CControlBaseFont::UpdatePosition();
    UpdateBar();
    return count;
}

// Turns the bar's position into the number of pixels scrolled off above the view. It can also
// change the bar, putting it back to 0 when all rows fit, so it is more than a query.
int64_t COrvListCtrl::ComputeOffset() {
    if (!m_pVScroll) return 0;
    const int64_t total = static_cast<int64_t>(m_vecItems.size()) * m_nRowHeight;
    // Rows that fit show from the top, whatever the bar was left at.
    if (total <= m_rc.Height() && m_pVScroll->GetScrollCurrentPos() != 0) m_pVScroll->SetScrollCurrentPos(0);
    // The total goes in unclamped, although UpdateBar had to limit the bar's own range to what an
    // int can hold.
    return m_pVScroll->ViewOffset(total, m_rc.Height());
}

void COrvListCtrl::RequestRepaint() {
    // Only the rows' picture is stale; the bars judge their own.
    m_bUpdate = FALSE;
    // Many changes before one paint lead to a single request. m_bUpdate is cleared above this
    // test, so a change made while a request is waiting still forces a fresh render; DrawControl
    // clears the waiting flag.
    if (m_bRepaintPending) return;
    m_bRepaintPending = TRUE;
    UpdateControl(TRUE, FALSE);
}

BOOL COrvListCtrl::EnsureVisible(int index) {
    const int n = static_cast<int>(m_vecItems.size());
    if (index < 0 || index >= n || !m_pVScroll) return TRUE;
    // h is 64 bits wide so that index * h and n * h are multiplied in 64 bits and cannot overflow
    // int in a long list.
    const int64_t h = m_nRowHeight, top = index * h;
    const int position = m_pVScroll->PositionShowing(n * h, m_rc.Height(), top, top + h);
    // A row that already shows leaves the position as it is, and then no repaint is asked for.
    if (position == m_pVScroll->GetScrollCurrentPos()) return TRUE;
    m_pVScroll->SetScrollCurrentPos(position);
    RequestRepaint();
    return TRUE;
}

// ---- drawing -----------------------------------------------------------------------------------

void COrvListCtrl::PrepareFonts() {
    // A font is rebuilt only when face, size or style differ from those it was made from. If
    // creation failed, the null pointer makes the next render try again.
    if (!m_pTitleFont || m_strMadeTitleFace != m_strFontTitle || m_nMadeTitleSize != m_nFontTitleWidth ||
        m_nMadeTitleStyle != m_fontTitleStyle) {
        m_pTitleFont = CreatePixelFont(m_strFontTitle, static_cast<Gdiplus::REAL>(m_nFontTitleWidth), m_fontTitleStyle);
        m_strMadeTitleFace = m_strFontTitle;
        m_nMadeTitleSize = m_nFontTitleWidth;
        m_nMadeTitleStyle = m_fontTitleStyle;
        // The remembered widths were measured with the old font. One entry holds both the title
        // and the content width, so a change of either font drops them all.
        m_widths.Forget();
    }
    if (!m_pTextFont || m_strMadeTextFace != m_strFont || m_nMadeTextSize != m_nFontWidth ||
        m_nMadeTextStyle != m_fontStyle) {
        m_pTextFont = CreatePixelFont(m_strFont, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle);
        m_strMadeTextFace = m_strFont;
        m_nMadeTextSize = m_nFontWidth;
        m_nMadeTextStyle = m_fontStyle;
        m_widths.Forget();
    }
}

void COrvListCtrl::DrawControl(CDC& dc, CRect rcUpdate) {
    // Cleared before any return below, otherwise RequestRepaint would take a request as still
    // waiting and never ask again.
    m_bRepaintPending = FALSE;
    if (m_pPlugin) {
        COrvPanel::DrawControl(dc, rcUpdate);
        return;
    }
    const int W = ViewWidth(), H = m_rc.Height(), h = m_nRowHeight;
    if (W <= 0 || H <= 0) return;
    const int n = static_cast<int>(m_vecItems.size());
    const int64_t offset = ComputeOffset();
    // The hit tests use this stored offset and not the bar's position, so a click lands on the row
    // the user sees even if the bar has moved since.
    m_nVirtualTop = offset;
    int first = 0, last = -1;
    if (n > 0) {
        // With rows of 40, a view of 100 and an offset of 50 in a list of 20, first is 1 and last
        // is 150 / 40 = 3. The cache is 120 high and skip is 10, the hidden part of row 1.
        first = static_cast<int>(std::min<int64_t>(offset / h, n - 1));
        // When the view ends exactly on a row boundary this takes in one row more than shows:
        // offset 0, height 80 and rows of 40 give last = 2. The copy to the window cuts it off.
        last = static_cast<int>(std::max<int64_t>(first, std::min<int64_t>((H + offset) / h, n - 1)));
    }
    m_nFirstViewRow = first;
    m_nLastViewRow = std::max(last, 0);
    const int skip = static_cast<int>(std::max<int64_t>(0, offset - static_cast<int64_t>(first) * h));
    // The cache covers the view even when the rows end above its bottom, so the background fade
    // and the copy to the window never run past it.
    const int cacheHeight = std::max((last - first + 1) * h, skip + H);
    // The cached picture is used again only while rows, offset and size are all unchanged and
    // nobody asked for a repaint. Anything new that affects the look of a row must clear m_bUpdate
    // to be seen.
    if (!m_bUpdate || first != m_nCachedFirst || last != m_nCachedLast || offset != m_nCachedTop || m_nDCWidth != W ||
        m_nDCHeight != cacheHeight) {
        UpdateMemDC(dc, W, cacheHeight);
        // If the flag is still off after UpdateMemDC, nothing is rendered or copied, and the
        // record of what the cache holds stays as it was.
        if (!m_bUpdate) return;
        RenderRows(dc, first, last, cacheHeight, skip, W, H);
        m_nCachedFirst = first;
        m_nCachedLast = last;
        m_nCachedTop = offset;
    }
    // The copy starts skip pixels down in the cache, which lets the first row show partly scrolled
    // out although RenderRow always draws whole rows.
    CopyCache(dc, m_rc.left, m_rc.top, W, H, 0, skip);
}

// What one render shares between its rows: the formats depend on the control's attributes only,
// and separator lines of a colour wait to go in one fill.
struct COrvListCtrl::RowKit {
    // The pointers are borrowed from RenderRows' local objects and from m_vecSeparators, so a kit
    // must not outlive the render it was made for.
    Gdiplus::Graphics* graphics = nullptr;
    Gdiplus::StringFormat* formatT = nullptr;
    Gdiplus::StringFormat* formatF = nullptr;
    std::vector<Gdiplus::Rect>* separators = nullptr;
    Gdiplus::Color separatorColour;
    int viewWidth = 0;

    // Each waiting line lies on the top line of the row below it: the lines go down before that
    // row draws anything reaching that line, so the row covers them as it would one by one.
    void DrawSeparators() const {
        if (separators->empty()) return;
        Gdiplus::SolidBrush brush(separatorColour);
        graphics->FillRectangles(&brush, separators->data(), static_cast<INT>(separators->size()));
        separators->clear();
    }
    // Before a part of the row at y is drawn from top down.
    void Reaching(int top, int y) const {
        // A waiting line is one pixel high at y, so a part starting at y + 3 does not touch it and
        // the lines go on waiting. A part starting at y, or above it because it is taller than the
        // row, makes them go down first.
        if (top <= y) DrawSeparators();
    }
};

void COrvListCtrl::RenderRows(CDC& dc, int first, int last, int cacheHeight, int skip, int viewWidth, int viewHeight) {
    m_memDC.FillSolidRect(0, 0, viewWidth, cacheHeight, RGB(255, 255, 255));
    // The background goes into the strip from skip to skip + viewHeight, the very strip
    // DrawControl copies, so it matches the control's place in the window. The rest of the cache
    // stays white.
    DrawVerticalFade(m_memDC, dc, CRect(0, skip, viewWidth, skip + viewHeight),
                     CRect(m_rc.left, m_rc.top, m_rc.left + viewWidth, m_rc.bottom), m_nBkTransparent,
                     m_nBkTransparent);
    // An empty list comes with last = -1 and ends here with its background alone.
    if (last < first) return;
    PrepareFonts();
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat formatT, formatF;
    SetFormat(formatT, HorizontalOf(m_uAlignment), m_uVAlignment, m_nWordWrap != 0);
    formatT.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    SetFormat(formatF, Gdiplus::StringAlignmentFar, m_uVAlignment, m_nWordWrap != 0);
    RowKit kit;
    kit.graphics = &graphics;
    kit.formatT = &formatT;
    kit.formatF = &formatF;
    // The vector is a member so that its memory is kept from one render to the next.
    m_vecSeparators.clear();
    kit.separators = &m_vecSeparators;
    kit.separatorColour = m_clrSeperator;
    kit.viewWidth = viewWidth;
    for (int i = first; i <= last; ++i) RenderRow(kit, i, (i - first) * m_nRowHeight);
    // No row follows the last one to put down the lines still waiting, so this call draws them.
    kit.DrawSeparators();
}

// Drawing also records the check and link rectangles and the cut flags that hit tests and tooltips
// read later. A row that has not been drawn therefore cannot be hit on its parts, and skipping a
// step here changes how the row responds.
void COrvListCtrl::RenderRow(const RowKit& kit, int i, int y) {
    Gdiplus::Graphics& graphics = *kit.graphics;
    const int W = kit.viewWidth;
    ListRowInfo& row = (*m_vecItems[static_cast<size_t>(i)]);
    const int h = m_nRowHeight;
    const BOOL hover = i == m_nHoverRow;
    const BOOL selected = i == m_nDownRow;

    // Background.
    const Gdiplus::Color* back = nullptr;
    // Hover comes before selection and selection before the row's own colour. A hover or selection
    // colour with zero alpha is passed over, so a hovered row can still show its own background.
    if (hover && Paints(m_clrRowHover))
        back = &m_clrRowHover;
    else if (selected && Paints(m_clrRowCurrent))
        back = &m_clrRowCurrent;
    else if (row.bUseBackColor)
        back = &row.clrBack;
    if (back) {
        kit.DrawSeparators();
        Gdiplus::SolidBrush brush(*back);
        graphics.FillRectangle(&brush, 0, y, W, h);
    }

    // Check box.
    int x = 0;
    // Emptied on each render so that a box no longer drawn cannot be clicked.
    row.rcCheck.SetRectEmpty();
    if (row.nCheck != -1 && m_pImageCheck && m_sizeCheck.cx > 0 && m_sizeCheck.cy > 0) {
        const int cw = m_sizeCheck.cx, ch = m_sizeCheck.cy;
        const int gap = PictureGap(h, ch, m_uVAlignment);
        const BOOL checked = row.nCheck > 0;
        // Unchecked is cell 0 and 1 under the pointer, checked is cell 2 and 4 under the pointer.
        // With cells 16 wide, a checked row under the pointer copies from x = 64.
        const int cell = hover ? (checked ? 4 : 1) : (checked ? 2 : 0);
        kit.Reaching(y + gap, y);
        graphics.DrawImage(m_pImageCheck.get(), Gdiplus::Rect(x, y + gap, cw, ch), cell * cw, 0, cw, ch,
                           Gdiplus::UnitPixel);
        // Stored from the row's top, without y, so the rectangle stays right when the list scrolls
        // or rows are inserted above.
        row.rcCheck = CRect(x, gap, x + cw, gap + ch);
        x += cw + 3;
    }

    // Pictures: the row's own, else a cell of the control's strip.
    auto stripCell = [&](int index) {
        // A strip without a cell count still offers cell 0, because the count is taken as at least
        // 1. Any other index outside the strip draws nothing.
        return index >= 0 && index < std::max(m_nImagePicCount, 1) && m_pImage && m_sizeImage.cx > 0 &&
               m_sizeImage.cy > 0;
    };
    // The strip is tried only when the row has no picture of its own; an own picture without a
    // size draws nothing and does not fall back to the strip.
    if (row.pImage && row.sizeImage.cx > 0 && row.sizeImage.cy > 0) {
        const int gap = PictureGap(h, row.sizeImage.cy, m_uVAlignment);
        kit.Reaching(y + gap, y);
        graphics.DrawImage(row.pImage.get(), Gdiplus::Rect(x, y + gap, row.sizeImage.cx, row.sizeImage.cy), 0, 0,
                           row.sizeImage.cx, row.sizeImage.cy, Gdiplus::UnitPixel);
        x += row.sizeImage.cx + 3;
    } else if (!row.pImage && stripCell(row.nImageIndex)) {
        const int gap = PictureGap(h, m_sizeImage.cy, m_uVAlignment);
        kit.Reaching(y + gap, y);
        graphics.DrawImage(m_pImage, Gdiplus::Rect(x, y + gap, m_sizeImage.cx, m_sizeImage.cy),
                           row.nImageIndex * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy, Gdiplus::UnitPixel);
        x += m_sizeImage.cx + 3;
    }
    // The width taken by the right picture, which links and time must keep clear of. In a view of
    // 300, a picture 16 wide starts at 283 and reserves 17.
    int reserved = 0;
    if (row.pRightImage && row.sizeRightImage.cx > 0 && row.sizeRightImage.cy > 0) {
        const CSize s = row.sizeRightImage;
        const int gap = PictureGap(h, s.cy, m_uVAlignment);
        kit.Reaching(y + gap, y);
        graphics.DrawImage(row.pRightImage.get(), Gdiplus::Rect(W - s.cx - 1, y + gap, s.cx, s.cy), 0, 0, s.cx, s.cy,
                           Gdiplus::UnitPixel);
        reserved = s.cx + 1;
    } else if (!row.pRightImage && stripCell(row.nRightImageIndex)) {
        const CSize s = m_sizeImage;
        const int gap = PictureGap(h, s.cy, m_uVAlignment);
        kit.Reaching(y + gap, y);
        graphics.DrawImage(m_pImage, Gdiplus::Rect(W - s.cx - 1, y + gap, s.cx, s.cy), row.nRightImageIndex * s.cx, 0,
                           s.cx, s.cy, Gdiplus::UnitPixel);
        reserved = s.cx + 1;
    }

    // HasLinks is asked first because EditLinks makes the block when there is none, and drawing a
    // plain row should not cost memory.
    ListRowLinks* rowLinks = row.HasLinks() ? row.EditLinks() : nullptr;
    if (rowLinks) {
        rowLinks->rcLink1.SetRectEmpty();
        rowLinks->rcLink2.SetRectEmpty();
    }
    Gdiplus::Font* titleFont = m_pTitleFont.get();
    Gdiplus::Font* textFont = m_pTextFont.get();
    if (titleFont && textFont) {
        Gdiplus::StringFormat* formatT = kit.formatT;
        Gdiplus::StringFormat* formatF = kit.formatF;
        const float halfRow = static_cast<float>(h) / 2.0f;
        Gdiplus::RectF titleBox(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y + 1),
                                static_cast<Gdiplus::REAL>(W - 20),
                                static_cast<Gdiplus::REAL>(m_bSingleLine ? h - 2 : h / 2 - 2));
        if (!row.strTime.IsEmpty())
            titleBox.Width -= static_cast<Gdiplus::REAL>(GetTextSize(*textFont, row.strTime).Width + 5);

        // Links, the second rightmost.
        int links = 0;
        // Links are placed from the right edge inwards, with the running sum in links. In a view
        // of 300 with nothing reserved, a second link 40 wide starts at 250 and a first link 30
        // wide at 300 - 90 = 210.
        for (int k = 1; rowLinks && k >= 0; --k) {
            const CString& text = k == 0 ? rowLinks->strLink1 : rowLinks->strLink2;
            // The rectangle of an empty link stays empty, so HitLink cannot report it.
            if (text.IsEmpty()) continue;
            const Gdiplus::Size bounds = GetTextBounds(*textFont, formatF, text);
            links += bounds.Width + 10;
            const int left = W - links - reserved, top = y + (h - bounds.Height) / 2;
            CRect& where = k == 0 ? rowLinks->rcLink1 : rowLinks->rcLink2;
            where = CRect(left, top - y, left + bounds.Width, top - y + bounds.Height);
            // nHoverLink may keep an old value after the pointer has left, so the link is lit only
            // while its row is hovered or selected.
            const BOOL lit = (hover || selected) && row.nHoverLink == k;
            kit.Reaching(top, y);
            Gdiplus::SolidBrush brush(lit ? m_clrTextHover : m_clrText);
            graphics.DrawString(
                text, text.GetLength(), textFont,
                Gdiplus::RectF(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top),
                               static_cast<Gdiplus::REAL>(bounds.Width + 8), static_cast<Gdiplus::REAL>(bounds.Height)),
                formatF, &brush);
        }
        titleBox.Width -= static_cast<Gdiplus::REAL>(links);

        // Measured once per text while the fonts stay: the cut flags follow the box each render.
        const uint64_t key = TextWidthMemo::Fingerprint(row.strTitle.GetString(), row.strTitle.GetLength(),
                                                        row.strContent.GetString(), row.strContent.GetLength());
        int titleWidth = 0, contentWidth = 0;
        if (!m_widths.Find(key, titleWidth, contentWidth)) {
            titleWidth = GetTextSize(*titleFont, row.strTitle).Width;
            contentWidth = row.strContent.IsEmpty() ? 0 : GetTextSize(*textFont, row.strContent).Width;
            m_widths.Keep(key, titleWidth, contentWidth);
        }
        // UpdateRowTooltip reads these flags: a title 180 wide in a box of 150 is cut and gets a
        // tooltip, and after the list is widened to fit it the next render turns the flag off.
        row.bTitleCut = titleBox.Width < static_cast<Gdiplus::REAL>(titleWidth);
        row.bContentCut = !row.strContent.IsEmpty() && titleBox.Width < static_cast<Gdiplus::REAL>(contentWidth);

        const Gdiplus::Color* titleColour = &m_clrTitle;
        const Gdiplus::Color* textColour = &m_clrText;
        // Hover, selection and the row's own colour each apply to title and text alike. Only a
        // plain row shows the title and the text in their two separate colours.
        if (hover) {
            titleColour = textColour = &m_clrTextHover;
        } else if (selected) {
            titleColour = textColour = &m_clrTextDown;
        } else if (row.bUseTitleColor) {
            titleColour = textColour = &row.clrText;
        }
        if (!row.strTitle.IsEmpty() && titleBox.Width > 0) {
            Gdiplus::SolidBrush brush(*titleColour);
            graphics.DrawString(row.strTitle.GetString(), row.strTitle.GetLength(), titleFont, titleBox, formatT,
                                &brush);
        }
        Gdiplus::SolidBrush textBrush(*textColour);
        if (!row.strTime.IsEmpty()) {
            // The time stands left of the links and the right picture, so both must be placed
            // before it. In a view of 300 with 17 reserved, 90 for links and a time box of 50, it
            // starts at 141.
            const int tw = GetTextBounds(*textFont, formatF, row.strTime).Width + 10;
            const Gdiplus::RectF timeBox(static_cast<Gdiplus::REAL>(W - reserved - tw - links - 2),
                                         static_cast<Gdiplus::REAL>(y + 1), static_cast<Gdiplus::REAL>(tw),
                                         static_cast<Gdiplus::REAL>(m_bSingleLine ? h : h / 2));
            graphics.DrawString(row.strTime.GetString(), row.strTime.GetLength(), textFont, timeBox, formatF,
                                &textBrush);
        }
        if (!m_bSingleLine && !row.strContent.IsEmpty()) {
            // Content goes into the lower half: in a row of 40 its box starts 23 pixels below the
            // row's top and is 16 high.
            const Gdiplus::RectF contentBox(static_cast<Gdiplus::REAL>(x),
                                            static_cast<Gdiplus::REAL>(y) + 1 + halfRow + 2,
                                            static_cast<Gdiplus::REAL>(W - 20), halfRow - 4);
            graphics.DrawString(row.strContent.GetString(), row.strContent.GetLength(), textFont, contentBox, formatT,
                                &textBrush);
        }
    }

    // Separator.
    if (m_pImageSeperator && m_sizeSeperator.cx > 0 && m_sizeSeperator.cy > 0) {
        // The separator lies at y + h, the top line of the next row, which is drawn later and may
        // cover it. The picture is stretched to the row's width and drawn at once, unlike the
        // plain lines.
        graphics.DrawImage(m_pImageSeperator.get(), Gdiplus::Rect(0, y + h, W - 2, m_sizeSeperator.cy), 0, 0,
                           m_sizeSeperator.cx, m_sizeSeperator.cy, Gdiplus::UnitPixel);
    } else if (IsSet(m_clrSeperator)) {
        kit.separators->push_back(Gdiplus::Rect(0, y + h, W - 2, 1));
    }
}

// ---- hit tests ---------------------------------------------------------------------------------

BOOL COrvListCtrl::PointInRow(int index, CPoint p) const {
    // Callers pass m_nHoverRow and m_nDownRow unchecked: -1 for no row, or an index left past the
    // end after deletions, is simply not hit.
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return FALSE;
    const int64_t top = static_cast<int64_t>(m_rc.top) + static_cast<int64_t>(index) * m_nRowHeight - m_nVirtualTop;
    return p.x >= m_rc.left && p.x < m_rc.left + ViewWidth() && p.y >= top && p.y < top + m_nRowHeight;
}

// With the list at y = 100, scrolled by 50 and rows of 40, a point at y = 130 lies 80 pixels into
// the content, which is row 2. The strip of the bar and the space below the last row give -1.
int COrvListCtrl::HitRow(CPoint p) const {
    if (!m_rc.PtInRect(p) || p.x >= m_rc.left + ViewWidth()) return -1;
    const int64_t along = static_cast<int64_t>(p.y) - m_rc.top + m_nVirtualTop;
    // Division rounds towards zero, so without this test a small negative distance would count as
    // row 0.
    if (along < 0) return -1;
    const int64_t index = along / m_nRowHeight;
    return index < static_cast<int64_t>(m_vecItems.size()) ? static_cast<int>(index) : -1;
}

namespace {
// Left and top edges belong to the part, right and bottom do not. The empty test comes first as
// that is how RenderRow marks a part that was not drawn.
BOOL InRowPart(const CRect& part, CPoint p, int left, int64_t top) {
    if (part.IsRectEmpty()) return FALSE;
    const int64_t y = static_cast<int64_t>(p.y) - top;
    return p.x >= left + part.left && p.x < left + part.right && y >= part.top && y < part.bottom;
}
}  // namespace

BOOL COrvListCtrl::PointInCheck(int index, CPoint p) const {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return FALSE;
    const int64_t top = static_cast<int64_t>(m_rc.top) + static_cast<int64_t>(index) * m_nRowHeight - m_nVirtualTop;
    return InRowPart((*m_vecItems[static_cast<size_t>(index)]).rcCheck, p, m_rc.left, top);
}

// The answer uses the same numbers as nHoverLink and QueueLinkAction: 0 for the first link, 1 for
// the second and -1 for neither.
int COrvListCtrl::HitLink(int index, CPoint p) const {
    if (index < 0 || index >= static_cast<int>(m_vecItems.size())) return -1;
    const ListRowInfo& row = (*m_vecItems[static_cast<size_t>(index)]);
    const int64_t top = static_cast<int64_t>(m_rc.top) + static_cast<int64_t>(index) * m_nRowHeight - m_nVirtualTop;
    if (InRowPart(row.Links().rcLink1, p, m_rc.left, top)) return 0;
    if (InRowPart(row.Links().rcLink2, p, m_rc.left, top)) return 1;
    return -1;
}

// ---- pointer -----------------------------------------------------------------------------------

void COrvListCtrl::UpdateRowTooltip(int index) {
    if (!m_nRowTooltip) return;
    const ListRowInfo* row = GetItemInfo(index);
    if (!row) return;
    // Only a row with a cut text gets a tooltip. For others the tip is cleared once, and m_nTipRow
    // = -1 keeps later moves from clearing it again.
    if (!row->bTitleCut && !row->bContentCut) {
        if (m_nTipRow != -1) ClearTooltip();
        m_nTipRow = -1;
        m_nTipVirtualTop = 0;
        return;
    }
    // Pointer moves come often, so the tip is left alone while row and scroll offset are the same.
    // After scrolling the row lies elsewhere and its tip rectangle must be set anew.
    if (index == m_nTipRow && m_nVirtualTop == m_nTipVirtualTop) return;
    const int64_t top = static_cast<int64_t>(m_rc.top) + static_cast<int64_t>(index) * m_nRowHeight - m_nVirtualTop;
    // When both texts are cut the tip shows the title.
    SetTooltip(this, row->bTitleCut ? CString(row->strTitle) : row->strContent.Get(),
               CRect(m_rc.left, ClampToInt(top), m_rc.left + ViewWidth(), ClampToInt(top + m_nRowHeight)), TRUE, 0);
    m_nTipRow = index;
    m_nTipVirtualTop = m_nVirtualTop;
}

BOOL COrvListCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (m_vecItems.empty()) return FALSE;
    const int oldHover = m_nHoverRow;
    BOOL linkChanged = FALSE;
    // Notes which link of the row lies under the pointer and reports a change, so moving from one
    // link to another repaints even though the row stays the same.
    auto hitLink = [&](int index) {
        const int link = HitLink(index, point);
        ListRowInfo& row = (*m_vecItems[static_cast<size_t>(index)]);
        if (row.nHoverLink != link) {
            row.nHoverLink = link;
            linkChanged = TRUE;
        }
    };
    if (!m_rc.PtInRect(point)) {
        m_nHoverRow = -1;
    } else {
        // While the pointer stays in the hovered row the result is FALSE, even if a changed link
        // asked for a repaint.
        if (PointInRow(m_nHoverRow, point)) {
            UpdateRowTooltip(m_nHoverRow);
            hitLink(m_nHoverRow);
            if (linkChanged) RequestRepaint();
            return FALSE;
        }
        // Hover and selection exclude each other: over the selected row there is no hover row. The
        // button handlers rely on this and look at the hover row first, then at the selected one.
        m_nHoverRow = -1;
        if (PointInRow(m_nDownRow, point)) {
            UpdateRowTooltip(m_nDownRow);
            hitLink(m_nDownRow);
        } else {
            const int index = HitRow(point);
            if (index >= 0) {
                m_nHoverRow = index;
                hitLink(index);
            }
        }
    }
    if (m_nHoverRow != oldHover || linkChanged) {
        RequestRepaint();
        return TRUE;
    }
    return FALSE;
}

BOOL COrvListCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (m_vecItems.empty()) return FALSE;
    SetWindowFocus();
    const int count = static_cast<int>(m_vecItems.size());
    if (m_nHoverRow >= 0 && m_nHoverRow < count) {
        // A press on the check box is left to OnControlLButtonUp, so it neither selects the row
        // nor sends MSG_BUTTON_DOWN.
        if (!PointInRow(m_nHoverRow, point) || PointInCheck(m_nHoverRow, point)) return FALSE;
        const int link = HitLink(m_nHoverRow, point);
        (*m_vecItems[static_cast<size_t>(m_nHoverRow)]).nHoverLink = link;
        if (m_nHoverRow == m_nDownRow) return FALSE;
        int reported = m_nHoverRow;
        // With down-row on, the hovered row becomes the selected one and stops being hovered. With
        // it off, the row is only reported and nothing is selected.
        if (m_nEnableDownRow) {
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
            reported = m_nDownRow;
        }
        // Asked before the message: a handler may take the list away.
        RequestRepaint();
        SendMessageToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(reported), link);
        return TRUE;
    }
    // Reached when the pointer is over the row already selected, which is never the hover row. The
    // press is reported again, so its links work on each click.
    if (m_nDownRow >= 0 && m_nDownRow < count) {
        if (!PointInRow(m_nDownRow, point) || PointInCheck(m_nDownRow, point)) return FALSE;
        const int link = HitLink(m_nDownRow, point);
        (*m_vecItems[static_cast<size_t>(m_nDownRow)]).nHoverLink = link;
        SendMessageToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(m_nDownRow), link);
        return TRUE;
    }
    return FALSE;
}

BOOL COrvListCtrl::OnControlLButtonUp(UINT, CPoint point) {
    const int count = static_cast<int>(m_vecItems.size());
    int index = -1;
    // The release acts on the hovered row, or on the selected one when none is hovered, and only
    // if the point is on that row's check box.
    if (m_nHoverRow >= 0 && m_nHoverRow < count)
        index = m_nHoverRow;
    else if (m_nDownRow >= 0 && m_nDownRow < count)
        index = m_nDownRow;
    if (index < 0 || !PointInRow(index, point) || !PointInCheck(index, point)) return FALSE;
    ListRowInfo& row = (*m_vecItems[static_cast<size_t>(index)]);
    // 1 turns to 0 and any other value to 1, so a check value of 2, drawn as checked, becomes 1 on
    // the first click.
    row.nCheck = row.nCheck == 1 ? 0 : 1;
    // Copied before the message goes out, because the parent's handler may change or delete the
    // row.
    const int state = row.nCheck;
    RequestRepaint();
    SendMessageToParent(MSG_BUTTON_CHECK, static_cast<WPARAM>(index), state);
    return TRUE;
}

BOOL COrvListCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (m_vecItems.empty() || !m_rc.PtInRect(point)) return FALSE;
    const int index = HitRow(point);
    if (index < 0) return FALSE;
    // The -1 stands where MSG_BUTTON_DOWN carries the link number: a double click reports the row
    // only.
    SendMessageToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(index), -1);
    return TRUE;
}

BOOL COrvListCtrl::OnControlScroll(BOOL, UINT nFlags, CPoint) {
    const int64_t total = static_cast<int64_t>(m_vecItems.size()) * m_nRowHeight;
    // When all rows fit, the wheel is not taken. Otherwise the answer is TRUE even at either end
    // of the list, where the bar cannot move further.
    if (total <= m_rc.Height() || !m_pVScroll) return FALSE;
    if (m_pVScroll->ScrollRow(nFlags == 1 ? 1 : -1)) {
        m_pVScroll->UpdateControl(TRUE, FALSE);
        // The rows follow the bar at once, so the hover found again after the wheel, before the next
        // paint, hits them where they are now.
        m_nVirtualTop = ComputeOffset();
        RequestRepaint();
    }
    return TRUE;
}

BOOL COrvListCtrl::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const int count = static_cast<int>(m_vecItems.size());
    // Arrow keys count only when nFlags is 0, down-row is on and the list has the focus; anything
    // else goes to the panel. From -1, Down selects row 0 and Up leaves -1, which EnsureVisible
    // ignores. The parent is not told of the move.
    if ((nChar == VK_UP || nChar == VK_DOWN) && nFlags == 0 && m_nEnableDownRow && count > 0 && IsFocusControl()) {
        // A selection left past the end by deletions moves onto the last row either way.
        if (m_nDownRow >= count)
            m_nDownRow = count - 1;
        else if (nChar == VK_UP && m_nDownRow > 0)
            --m_nDownRow;
        else if (nChar == VK_DOWN && m_nDownRow < count - 1)
            ++m_nDownRow;
        EnsureVisible(m_nDownRow);
        RequestRepaint();
        return TRUE;
    }
    return COrvPanel::OnControlKeyDown(nChar, nRepCnt, nFlags);
}

// ---- messages ----------------------------------------------------------------------------------

void COrvListCtrl::QueueLinkAction(int index, int link) {
    const ListRowInfo* row = GetItemInfo(index);
    // A report for a row deleted meanwhile carries nothing out.
    if (!row || (link != 0 && link != 1)) return;
    const CString& action = link == 0 ? row->Links().strLinkAction1 : row->Links().strLinkAction2;
    if (action.IsEmpty()) return;
    // The task is given the row's index and not a pointer to the row, which could be gone by the
    // time the action is carried out.
    ListLinkTask::Queue(m_uID, m_strName, static_cast<WPARAM>(index), link, action, m_pParent);
}

LRESULT COrvListCtrl::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Nothing is computed from the message itself: the next DrawControl reads the bar's position
    // through ComputeOffset.
    if (uID == kVScrollId && uMsg == MSG_SCROLL_CHANGE) RequestRepaint();
    // A press outside both links carries -1 and starts no action. The list finds its own report
    // here by m_uID, so a link works without the parent doing anything.
    if (uID == m_uID && uMsg == MSG_BUTTON_DOWN && lParam != -1) {
        const int64_t index = static_cast<int64_t>(wParam);
        // The limit is tested before narrowing to int, since a larger number cut down could come
        // out as the index of an existing row.
        if (index <= INT_MAX) QueueLinkAction(static_cast<int>(index), static_cast<int>(lParam));
    }
    return COrvPanel::OnControlMessage(uID, uMsg, wParam, lParam);
}
