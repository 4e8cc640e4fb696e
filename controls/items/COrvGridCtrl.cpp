// Grid control: settings and attributes, loading from XML, column and row layout, and the
// operations that add, change, remove and sort rows and columns.
#include "controls/items/COrvGridCtrl.h"
#include "controls/items/ItemPicture.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinNestingLimit.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <new>
#include <utility>

namespace {

// Taller rows or headers than this are no layout anyone draws; a hostile value would ask for a
// render cache no system can hold.
const int kMaxRowHeight = 4096;

// Cells of each control image strip, in the order of the image table.
const int kControlImageCells[] = {1, 8, 1, 1, 6};

// Callers do their sums and products in 64 bits and narrow them here, because overflow of a signed
// int is undefined. One million rows of height 4096 give 4,096,000,000, which comes back as
// INT_MAX, 2,147,483,647.
int ClampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The value 0 stands for "no colour given". Transparent black therefore cannot be told from a
// missing colour, while opaque black (0xFF000000) counts as a colour.
bool IsNone(const Gdiplus::Color& c) { return c.GetValue() == 0; }

// 0xFFFF marks a word that is not one of the three. SetAttribute turns it into a failure; Load
// hands it on, and InsertColumn stores it as the column's alignment.
UINT ParseAlignWord(const CString& value) {
    if (value == L"left") return 0;
    if (value == L"center") return 0x4000;
    if (value == L"right") return 0x8000;
    return 0xFFFF;
}

// Uses other bits than ParseAlignWord, so a horizontal and a vertical result can stand together in
// one number without clashing. 0xFFFF is again the mark for an unknown word.
UINT ParseVAlignWord(const CString& value) {
    if (value == L"top") return 0;
    if (value == L"middle") return 0x1000;
    if (value == L"bottom") return 0x2000;
    return 0xFFFF;
}

// Copies the text out within the one expression, before the temporary objects of the lookup are
// gone.
CString Attribute(const CXmlNode& node, LPCWSTR name) { return CString(node.GetAttribute(name).GetValue()); }

// For texts such as titles, contents and links. Values used as keys or picture references, such as
// a row's id or image, go through Attribute and are not expanded.
CString ExpandedAttribute(const CXmlNode& node, LPCWSTR name) {
    CString value = Attribute(node, name);
    if (!value.IsEmpty()) OrvSystem::ExpandString(value);
    return value;
}

// An attribute that is not given yields colour 0, which InsertRow reads through IsNone as "the row
// has no colour of its own".
Gdiplus::Color ColorAttribute(const CXmlNode& node, LPCWSTR name) {
    const CString value = Attribute(node, name);
    if (value.IsEmpty()) return Gdiplus::Color(static_cast<Gdiplus::ARGB>(0));
    return ParseColor(value, 0);
}

// Static storage, so QuickSort's textOf can return a pointer to it for a row that has no cell in
// the sorted column.
const wchar_t kEmptyText[] = L"";

}  // namespace

// ---- construction ------------------------------------------------------------------------------

COrvGridCtrl::COrvGridCtrl(HWND hWnd, COrvObject* pParent) : COrvPanel(hWnd, pParent) {
    m_strTitleFont = OrvSystem::GetDefaultFont(CString());
    m_bDblClk = TRUE;
    // Rows laid out later are laid out before either bar answers.
    for (COrvScroll* bar : {static_cast<COrvScroll*>(m_pVScroll), static_cast<COrvScroll*>(m_pHScroll)})
        if (bar) bar->SetOwnerCatchUp([this] { EnsureRowLayout(); });
}

// The control pictures are plain owning pointers and are deleted here. The rows were made by
// m_rowPool and have to go back to it in this body, while the pool member is still alive.
COrvGridCtrl::~COrvGridCtrl() {
    for (Gdiplus::Image*& image : m_pControlImage) {
        delete image;
        image = nullptr;
    }
    // The row and cell images go with their records; hosted controls are children.
    m_rowPool.ReleaseFrom(m_vecRows, 0, m_vecRows.size());
}

// Null means either that the element has another name or that memory ran out; the caller gets no
// way to tell the two apart.
CControlBase* COrvGridCtrl::CreateIfMatch(LPCTSTR elementName, HWND hWnd, COrvObject* pParent) {
    if (!elementName || wcscmp(elementName, L"gridctrl") != 0) return nullptr;
    return new (std::nothrow) COrvGridCtrl(hWnd, pParent);
}

BOOL COrvGridCtrl::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"gridctrl") == 0) return TRUE;
    return COrvPanel::IsClass(className);
}

// ---- attributes --------------------------------------------------------------------------------

int COrvGridCtrl::SetAttribute(CString name, CString value, BOOL bLoading) {
    // The base class gets the first chance. A result of 0 or more means it took the attribute, so
    // a name known to both is handled there and the grid's own branches run only after a negative
    // result.
    const int result = COrvPanel::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"valign-header") {
        const UINT v = ParseVAlignWord(value);
        if (v == 0xFFFF) return E_FAIL;
        m_uHeaderVAlign = v;
        return 0;
    }
    if (name == L"align-header") {
        const UINT a = ParseAlignWord(value);
        if (a == 0xFFFF) return E_FAIL;
        m_uHeaderAlign = a;
        return 0;
    }
    // The position in this list is the image slot handed to OnAttributeControlImage, which also
    // uses it to index kControlImageCells. A new picture needs its entry at the same place in
    // both.
    static const LPCWSTR kImages[IMG_COUNT] = {L"img-header", L"img-header-sort", L"img-colsep", L"img-sep",
                                               L"img-check"};
    for (int i = 0; i < IMG_COUNT; ++i) {
        if (name == kImages[i]) return OnAttributeControlImage(i, value, bLoading);
    }
    if (name == L"font-title") {
        OrvFontInfo font;
        // The three font fields are written only after the lookup succeeded, so a value that fails
        // leaves the previous title font whole.
        if (value.IsEmpty() || !OrvSystem::GetFont(value, font)) return E_FAIL;
        m_strTitleFont = font.face;
        m_nTitleFontSize = font.size;
        m_nTitleFontStyle = font.style;
        return bLoading ? 1 : 0;
    }
    // Pairs an attribute name with the field it sets. A pointer to member is bound to no object,
    // so a single static table serves all grids and a new colour needs just one more entry.
    struct ColorField {
        LPCWSTR name;
        Gdiplus::Color COrvGridCtrl::*field;
    };
    static const ColorField kColors[] = {
        {L"crheader", &COrvGridCtrl::m_clrHeader},     {L"crtext", &COrvGridCtrl::m_clrText},
        {L"crhover", &COrvGridCtrl::m_clrTextHover},   {L"crpush", &COrvGridCtrl::m_clrTextDown},
        {L"crtitle", &COrvGridCtrl::m_clrTitle},       {L"crsep", &COrvGridCtrl::m_clrSeperator},
        {L"crrowhover", &COrvGridCtrl::m_clrRowHover}, {L"crrowcurrent", &COrvGridCtrl::m_clrRowCurrent},
    };
    for (const ColorField& c : kColors) {
        if (name == c.name) {
            this->*c.field = ParseColor(value, 0xFF000000);
            return 1;
        }
    }
    if (name == L"row-height" || name == L"header-height") {
        // Row heights are held to 1..4096 and header heights to 0..4096, and a changed value is
        // logged. An asked row height of 0 becomes 1 and 9000 becomes 4096, while a header height
        // of 0 is kept as it is.
        const int asked = ParseDecimal(value);
        const int lowest = name == L"row-height" ? 1 : 0;
        const int kept = std::min(std::max(asked, lowest), kMaxRowHeight);
        if (kept != asked)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Grid %s: %s %d taken as %d", m_strName.GetString(),
                                  name.GetString(), asked, kept);
        (name == L"row-height" ? m_nRowHeight : m_nHeaderHeight) = kept;
        return 1;
    }
    if (name == L"left-pos") {
        m_nLeftPos = ParseDecimal(value);
        return 1;
    }
    if (name == L"bk-transparent") {
        // Held to 0..100 without a log entry, so 250 is taken as 100.
        m_nBkTransparent = std::min(std::max(ParseDecimal(value), 0), 100);
        return 1;
    }
    // The switches stand in two groups because of their results: this group returns 1, the next
    // one 0. A new switch belongs in the group whose result it should give.
    if (name == L"wrap" || name == L"down-row" || name == L"grid-tip") {
        const BOOL on = ParseBool(value);
        if (name == L"wrap")
            m_bTextWrap = on;
        else if (name == L"down-row")
            m_bEnableDownRow = on;
        else
            m_bGridTooltip = on;
        return 1;
    }
    if (name == L"column-sep" || name == L"modify-column-width" || name == L"sort-click") {
        const BOOL on = ParseBool(value);
        if (name == L"column-sep")
            m_bShowColumnSeperator = on;
        else if (name == L"modify-column-width")
            m_bEnableModifyColumn = on;
        else
            m_bSortClick = on;
        return 0;
    }
    return E_FAIL;
}

int COrvGridCtrl::OnAttributeControlImage(int which, CString value, BOOL bLoading) {
    // The old picture goes before the new one is loaded. If loading fails the slot stays empty,
    // with a null pointer and size 0 by 0, and does not fall back to the former picture.
    delete m_pControlImage[which];
    m_pControlImage[which] = nullptr;
    m_sizeControlImage[which] = CSize(0, 0);
    Gdiplus::Image* image = nullptr;
    if (!LoadImageValue(value, image) || !image) return E_FAIL;
    m_pControlImage[which] = image;
    // The cells lie side by side, so the width is divided by the cell count and the height kept
    // whole. A check strip 96 wide has six cells of 16; a remainder is dropped, so 100 also gives
    // 16.
    m_sizeControlImage[which] =
        CSize(static_cast<int>(image->GetWidth()) / kControlImageCells[which], static_cast<int>(image->GetHeight()));
    return bLoading ? 1 : 0;
}

// ---- loading -----------------------------------------------------------------------------------

BOOL COrvGridCtrl::Load(CXmlNode node, BOOL) {
    // The call names CControlBaseFont although COrvPanel is the direct base, so no loading step of
    // the panel class runs; the loops below read the child elements.
    if (!CControlBaseFont::Load(node, TRUE)) return FALSE;
    // Without markup the grid still counts as loaded: it is marked initialised, stays without
    // columns and rows, and the call succeeds.
    if (!node.IsValid()) {
        m_bInit = TRUE;
        return TRUE;
    }
    // Controls named directly under the grid are loaded once; columns and rows are the grid's own.
    SkinNestingLimit nesting(this);
    for (CXmlNode e = node.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        const LPCWSTR name = e.GetName();
        // The order of the tests matters: columns and rows are passed over before Admits is asked,
        // so the nesting limit is consulted only for child controls.
        if (wcscmp(name, L"column") == 0 || wcscmp(name, L"row") == 0 || !nesting.Admits(e)) continue;
        CControlBase* c = CreateControlByName(name);
        if (!c) {
            OrvSystem::LogUnknownElement(e);
            continue;
        }
        c->Load(e, TRUE);
        // An area goes into its own list only and is not handed to AddControl; other controls take
        // the normal way as children.
        if (c->IsClass(L"area"))
            m_vecArea.push_back(c);
        else
            AddControl(c);
    }
    m_bInit = TRUE;

    // Columns have to be read before the rows: the item loop stops at the column count, and
    // PrepareCell refuses a column that does not exist yet. Index -1 appends, which keeps the
    // order of the markup. A column without a width gets -1 and fills the space left.
    for (CXmlNode e = node.GetChild(L"column"); e.IsValid(); e = e.GetNextNamedSibling(L"column")) {
        const CString width = Attribute(e, L"width");
        InsertColumn(-1, ExpandedAttribute(e, L"title"), width.IsEmpty() ? -1 : _wtoi(width),
                     ColorAttribute(e, L"crtext"), ParseAlignWord(Attribute(e, L"align")),
                     ParseVAlignWord(Attribute(e, L"valign")));
    }
    for (CXmlNode r = node.GetChild(L"row"); r.IsValid(); r = r.GetNextNamedSibling(L"row")) {
        const CString check = Attribute(r, L"check");
        int image = -1, rightImage = -1;
        CString imageFile, rightFile;
        ParseItemPicture(Attribute(r, L"image"), image, imageFile);
        ParseItemPicture(Attribute(r, L"right-img"), rightImage, rightFile);
        // InsertRow gives -1 when there is no memory for the row. The items are then harmless to
        // read: SetSubItem and SetSubItemLink refuse row -1, and GetItemInfo returns null, which
        // skips the hosted controls.
        const int row = InsertRow(-1, Attribute(r, L"id"), image, ColorAttribute(r, L"crtext"), imageFile, rightImage,
                                  rightFile, check.IsEmpty() ? -1 : _wtoi(check), ColorAttribute(r, L"crback"));
        int column = 0;
        for (CXmlNode it = r.GetChild(L"item"); it.IsValid(); it = it.GetNextNamedSibling(L"item"), ++column) {
            // Items beyond the last column are dropped. With three columns, a fourth item is not
            // read.
            if (column >= GetColumnCount()) break;
            int index = -1;
            CString file;
            ParseItemPicture(Attribute(it, L"image"), index, file);
            const Gdiplus::Color color = ColorAttribute(it, L"crtext");
            const CString link = ExpandedAttribute(it, L"link");
            // The link decides the kind of cell. With a link, the title, content and title font
            // attributes are not looked at.
            if (link.IsEmpty()) {
                SetSubItem(row, column, ExpandedAttribute(it, L"title"), ExpandedAttribute(it, L"content"),
                           Attribute(it, L"font-title") == L"1", index, color, file);
            } else {
                SetSubItemLink(row, column, link, ExpandedAttribute(it, L"linkaction"), index, color, file);
            }
            // Looked up after the cell was set, since setting it can grow the row's cell list and
            // move the cells. Nothing in the loop below adds a cell, so the pointer holds for all
            // of the item's controls.
            GridItemInfo* cell = GetItemInfo(row, column);
            if (!cell) continue;
            for (CXmlNode ce = it.GetFirstChild(); ce.IsValid(); ce = ce.GetNextSibling()) {
                if (!nesting.Admits(ce)) continue;
                CControlBase* c = CreateControlByName(ce.GetName());
                if (!c) {
                    OrvSystem::LogUnknownElement(ce);
                    continue;
                }
                c->Load(ce, TRUE);
                c->SetVisible(FALSE);
                AddControl(c);
                // A hosted control is now known in three places: as a child of the grid, in its
                // cell and in m_vecHosted. Removing one has to clear all three, as DeleteRow and
                // RemoveSubItemControl do.
                cell->Extra().controls.push_back(c);
                m_vecHosted.push_back(c);
            }
        }
    }
    UpdateHScroll();
    // The inserted rows only marked the layout stale; this settles the vertical bar once for all
    // of them.
    CalcRowsPos();
    return TRUE;
}

// ---- columns -----------------------------------------------------------------------------------

int COrvGridCtrl::EffectiveWidth(const GridColumnInfo& column, int x) const {
    // Width -1 means "the rest of the grid right of x". In a grid 500 wide, a column starting at
    // 300 gets 200, and one starting exactly at 500 gets 0. One starting at 520 would get -20 and
    // is given 100 instead. Of two such columns in a row, the first takes all the rest.
    if (column.width != -1) return column.width;
    const int rest = ClampToInt(static_cast<int64_t>(m_rc.Width()) - x);
    return rest < 0 ? 100 : rest;
}

// Places the columns edge to edge from 0, relative to the grid and without any scroll offset.
// Widths 100, 50 and -1 in a grid 400 wide give 0..100, 100..150 and 150..400. It runs over all
// columns because a change in one moves those after it.
void COrvGridCtrl::LayoutColumns() {
    int x = 0;
    for (GridColumnInfo& column : m_vecColumns) {
        const int w = EffectiveWidth(column, x);
        const int right = ClampToInt(static_cast<int64_t>(x) + w);
        column.rect = CRect(x, 0, right, m_nRowHeight);
        x = right;
    }
}

// Walks the widths as LayoutColumns does but does not read the stored rectangles, so the sum fits
// the present grid width even when the columns were last laid out for another one.
int COrvGridCtrl::GetTotalColumnWidth() const {
    int x = 0;
    for (const GridColumnInfo& column : m_vecColumns)
        x = ClampToInt(static_cast<int64_t>(x) + EffectiveWidth(column, x));
    return x;
}

// The pointer leads into the column vector and holds only until a column is inserted. An index
// outside the range gives null.
const GridColumnInfo* COrvGridCtrl::GetColumnInfo(int column) const {
    if (column < 0 || column >= GetColumnCount()) return nullptr;
    return &m_vecColumns[static_cast<size_t>(column)];
}

BOOL COrvGridCtrl::InsertColumn(int index, CString title, int width, Gdiplus::Color textColor, UINT align,
                                UINT valign) {
    GridColumnInfo column;
    column.title = std::move(title);
    column.textColor = textColor;
    column.width = width;
    column.align = align;
    column.valign = valign;
    // Any index outside the existing columns appends, so both -1 and the column count itself put
    // the new column last.
    if (index < 0 || index >= GetColumnCount())
        m_vecColumns.push_back(std::move(column));
    else
        m_vecColumns.insert(m_vecColumns.begin() + index, std::move(column));
    LayoutColumns();
    UpdateHScroll();
    Repaint();
    return TRUE;
}

// nextWidth -1 leaves the neighbour alone, so a neighbour cannot be made a filling column through
// this call; width itself may be -1. The result is the width in pixels after layout: a column set
// to -1 with 300 left returns 300. A column that does not exist returns 0.
int COrvGridCtrl::SetColumnWidth(int column, int width, int nextWidth) {
    if (column < 0 || column >= GetColumnCount()) return 0;
    m_vecColumns[static_cast<size_t>(column)].width = width;
    if (nextWidth != -1 && column + 1 < GetColumnCount())
        m_vecColumns[static_cast<size_t>(column) + 1].width = nextWidth;
    LayoutColumns();
    UpdateHScroll();
    // Column widths also bear on the vertical bar: once the columns are wider than the grid, the
    // horizontal bar takes height from the rows, and rows that fitted before may no longer do so.
    CalcRowsPos();
    Repaint();
    return m_vecColumns[static_cast<size_t>(column)].rect.Width();
}

// ---- layout ------------------------------------------------------------------------------------

BOOL COrvGridCtrl::HScrollShown() const { return m_rc.Width() < GetTotalColumnWidth(); }

// The height left for rows, never below 0. A grid 400 high with a header of 24 and a shown bar of
// 16 leaves 360.
int COrvGridCtrl::BodyHeight() const {
    // The horizontal bar lies over the bottom of the rows: what it covers is no room for them.
    const int bar = HScrollShown() ? m_nScrollWidth : 0;
    return std::max(0, m_rc.Height() - m_nHeaderHeight - bar);
}

// Brings the horizontal bar in line with the column widths. Each setter is called only when its
// value differs, so a call that changes nothing leaves the bar untouched.
void COrvGridCtrl::UpdateHScroll() {
    const int total = GetTotalColumnWidth();
    COrvScroll* bar = GetHScroll();
    if (!bar) return;
    const BOOL show = m_rc.Width() < total;
    if (bar->GetShow() != show) bar->SetControlVisible(show);
    if (bar->GetScrollMaxRange() != total) bar->SetScrollMaxRange(total);
    if (show) {
        // The bar ends m_nScrollWidth short of the right edge, the same strip that GetRowRect
        // keeps free of rows.
        const CRect rc(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth, m_rc.bottom);
        if (bar->GetRect() != rc) bar->SetRect(rc);
    }
}

void COrvGridCtrl::CalcRowsPos() {
    // Row and cell rectangles follow from the row index and the columns; what drawing stored (the
    // check rectangles) stops counting.
    ++m_nRowLayout;
    // Cleared before the bar is touched. The bars carry a hook to EnsureRowLayout; if a call below
    // runs it while the flag is still set, it would enter this method again.
    m_bRowLayoutStale = FALSE;
    COrvScroll* bar = GetVScroll();
    if (!bar) return;
    const int64_t total = static_cast<int64_t>(GetRowCount()) * m_nRowHeight;
    // The bar shows only when the rows are really taller than the room. With 360 of room, 15 rows
    // of 24 fit exactly and need no bar; 16 rows make 384 and do.
    const BOOL show = BodyHeight() < total;
    if (bar->GetShow() != show) bar->SetControlVisible(show);
    const int maximum = ClampToInt(total);
    if (bar->GetScrollMaxRange() != maximum) bar->SetScrollMaxRange(maximum);
}

// Worked out on demand, so inserting, deleting or sorting rows leaves no stored rectangles to
// correct. The top counts from the first row, without header or scroll offset: row 3 at height 20,
// in a grid 300 wide with a scroll width of 16, is (0, 60, 284, 80).
CRect COrvGridCtrl::GetRowRect(int row) const {
    if (row < 0 || row >= GetRowCount()) return CRect();
    const int top = ClampToInt(static_cast<int64_t>(row) * m_nRowHeight);
    return CRect(0, top, m_rc.Width() - m_nScrollWidth, ClampToInt(static_cast<int64_t>(top) + m_nRowHeight));
}

// Takes left and right from the column and top and bottom from the row. A row may hold fewer cells
// than there are columns; a cell it does not have gives an empty rectangle.
CRect COrvGridCtrl::GetItemRect(int row, int column) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return CRect();
    if (static_cast<size_t>(column) >= m_vecRows[static_cast<size_t>(row)]->items.size()) return CRect();
    const CRect r = GetRowRect(row);
    const CRect& c = m_vecColumns[static_cast<size_t>(column)].rect;
    return CRect(c.left, r.top, c.right, r.bottom);
}

// The late half of inserting rows: InsertRowRecord only sets the flag, and the first caller here
// does the work for all rows added since. The constructor hands this method to both bars.
void COrvGridCtrl::EnsureRowLayout() {
    if (m_bRowLayoutStale) CalcRowsPos();
}

void COrvGridCtrl::Repaint() {
    m_bUpdate = FALSE;
    // One request reaches the window until the grid is drawn again: a load that adds rows one at a
    // time from code asks once, not once a row.
    if (m_bRepaintPending) return;
    // Set only when a drawing can follow. On a hidden grid, or one without a parent, the flag
    // could stay set with nothing to clear it, and later requests would be swallowed above.
    if (m_bIsVisible && m_pParent) m_bRepaintPending = TRUE;
    UpdateControl(TRUE, FALSE);
}

// ---- rows --------------------------------------------------------------------------------------

void COrvGridCtrl::LoadCellImage(const CString& file, int index, std::unique_ptr<Gdiplus::Image>& image,
                                 CSize& size) const {
    // There are three outcomes. A file name wins and loads a picture of its own. Otherwise an
    // index into the shared strip sets the size but leaves the image null. With neither, both stay
    // empty, as reset here.
    image.reset();
    size = CSize(0, 0);
    if (!file.IsEmpty()) {
        LoadItemPictureFile(file, m_bImageUseECM, L"Grid", m_strName, image, size);
        return;
    }
    // A size without an image is how a strip cell is told apart later: InsertRow skips a side only
    // when it has neither.
    if (index != -1 && m_pImage && m_sizeImage.cx > 0 && m_sizeImage.cy > 0) size = m_sizeImage;
}

// A cell that already has an extra part is loaded through it even without a file name, so that a
// picture from an earlier call is released.
void COrvGridCtrl::LoadItemImage(const CString& file, int index, GridItemInfo& cell) const {
    if (!file.IsEmpty() || cell.extra) {
        LoadCellImage(file, index, cell.Extra().image, cell.imageSize);
        return;
    }
    // No file now and no own image before: a plain cell makes no extra part for nothing.
    std::unique_ptr<Gdiplus::Image> none;
    LoadCellImage(file, index, none, cell.imageSize);
}

int COrvGridCtrl::InsertRow(int index, CString id, int imageIndex, Gdiplus::Color textColor, CString imageFile,
                            int rightImageIndex, CString rightImageFile, int check, Gdiplus::Color backColor) {
    GridRowInfo row;
    row.id = std::move(id);
    row.check = check;
    if (imageIndex != -1) row.Extra().imageIndex = imageIndex;
    if (rightImageIndex != -1) row.Extra().rightImageIndex = rightImageIndex;
    // A row without pictures or strip cells makes no extra part.
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the left picture and side 1 the right one. Both start from fresh locals, so
        // nothing of the left side carries over to the right.
        std::unique_ptr<Gdiplus::Image> image;
        CSize size;
        LoadCellImage(side == 0 ? imageFile : rightImageFile, side == 0 ? imageIndex : rightImageIndex, image, size);
        if (!image && size == CSize(0, 0)) continue;
        GridRowExtra& extra = row.Extra();
        (side == 0 ? extra.image : extra.rightImage) = std::move(image);
        (side == 0 ? extra.imageSize : extra.rightImageSize) = size;
    }
    // The flag records whether a colour was passed at all, as a stored 0 alone could not say so.
    row.hasTextColor = !IsNone(textColor);
    row.textColor = textColor;
    row.hasBackColor = !IsNone(backColor);
    row.backColor = backColor;
    return InsertRowRecord(index, std::move(row));
}

// The shared last step of inserting a row. It returns the index where the row landed, or -1
// without any change to the grid when the pool cannot make the record.
int COrvGridCtrl::InsertRowRecord(int index, GridRowInfo&& row) {
    // A record from outside may carry more cells than there are columns.
    if (row.items.size() > m_vecColumns.size()) row.items.resize(m_vecColumns.size());
    GridRowPool::Owned owned = m_rowPool.Make(std::move(row));
    if (!owned) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Grid %s: no memory for a row", m_strName.GetString());
        return -1;
    }
    if (index < 0 || index >= GetRowCount()) {
        // The vector takes a plain pointer while owned still holds the row. If the vector cannot
        // grow and throws, owned gives the row back; releasing it earlier would lose it.
        m_vecRows.push_back(owned.get());
        index = GetRowCount() - 1;
    } else {
        m_vecRows.insert(m_vecRows.begin() + index, owned.get());
    }
    // The grid holds the row from here on.
    owned.release();
    // The bar follows once before the next drawing or input, not once a row: a load from code
    // appends many rows in a row.
    ++m_nRowLayout;
    m_bRowLayoutStale = TRUE;
    Repaint();
    return index;
}

// The vector holds pointers to the records, so the result stays good while other rows are added or
// sorted. It ends when this row is deleted or the rows are cleared.
GridRowInfo* COrvGridCtrl::GetRowInfo(int row) {
    if (row < 0 || row >= GetRowCount()) return nullptr;
    return m_vecRows[static_cast<size_t>(row)];
}

// Looks up and never creates: a row whose cell list is too short gives null, where PrepareCell
// would add the cell. The pointer may no longer hold once that list grows.
GridItemInfo* COrvGridCtrl::GetItemInfo(int row, int column) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return nullptr;
    GridItemList& items = m_vecRows[static_cast<size_t>(row)]->items;
    if (static_cast<size_t>(column) >= items.size()) return nullptr;
    return &items[static_cast<size_t>(column)];
}

// The cast only reuses the lookup; nothing is changed. A missing cell and a cell with an empty
// title give the same result.
CString COrvGridCtrl::GetItemText(int row, int column) const {
    GridItemInfo* cell = const_cast<COrvGridCtrl*>(this)->GetItemInfo(row, column);
    return cell ? cell->title : CString();
}

// Returns the cell, growing the row up to it if needed. In a grid of five columns, asking an empty
// row for column 2 makes room for five cells and creates three; cells 0 and 1 keep their default
// values.
GridItemInfo* COrvGridCtrl::PrepareCell(int row, int column) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return nullptr;
    GridItemList& items = m_vecRows[static_cast<size_t>(row)]->items;
    if (items.size() <= static_cast<size_t>(column)) {
        // Rows are mostly filled cell by cell: room for every column at once, one allocation a row.
        items.reserve(m_vecColumns.size());
        items.resize(static_cast<size_t>(column) + 1);
    }
    return &items[static_cast<size_t>(column)];
}

// Overwrites the title, content, font choice, picture and colour of the cell. A link or hosted
// controls in its extra part stay as they are, and no repaint is asked for.
BOOL COrvGridCtrl::SetSubItem(int row, int column, CString title, CString content, BOOL useTitleFont, int imageIndex,
                              Gdiplus::Color textColor, CString imageFile) {
    GridItemInfo* cell = PrepareCell(row, column);
    if (!cell) return FALSE;
    cell->title = std::move(title);
    // A plain text cell makes no extra part; one that has it keeps it for its other parts.
    if (!content.IsEmpty() || cell->extra) cell->Extra().content = std::move(content);
    cell->useTitleFont = useTitleFont;
    cell->imageIndex = imageIndex;
    cell->textColor = textColor;
    LoadItemImage(imageFile, imageIndex, *cell);
    return TRUE;
}

// Sets the link parts and leaves the title and content alone. The extra part is made in any case,
// since the link is kept there.
BOOL COrvGridCtrl::SetSubItemLink(int row, int column, CString link, CString linkAction, int imageIndex,
                                  Gdiplus::Color textColor, CString imageFile) {
    GridItemInfo* cell = PrepareCell(row, column);
    if (!cell) return FALSE;
    GridItemExtra& extra = cell->Extra();
    extra.link = std::move(link);
    extra.linkAction = std::move(linkAction);
    cell->imageIndex = imageIndex;
    cell->textColor = textColor;
    LoadItemImage(imageFile, imageIndex, *cell);
    return TRUE;
}

BOOL COrvGridCtrl::AddSubItemControl(int row, int column, CControlBase* control) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return FALSE;
    // A row may not reach this column yet, so an empty cell is made first and then looked up
    // again. With a null control that is all the call does, and it still succeeds.
    if (!GetItemInfo(row, column)) SetSubItem(row, column, CString());
    GridItemInfo* cell = GetItemInfo(row, column);
    if (!cell) return FALSE;
    if (!control) return TRUE;
    control->SetParent(this);
    control->SetVisible(FALSE);
    AddControl(control);
    cell->Extra().controls.push_back(control);
    m_vecHosted.push_back(control);
    Repaint();
    return TRUE;
}

// Clears both lists that name the control but touches neither the cell nor the control. The
// callers run it before RemoveControl, so no list still names a control that has been removed.
void COrvGridCtrl::ForgetHosted(CControlBase* control) {
    m_vecHosted.erase(std::remove(m_vecHosted.begin(), m_vecHosted.end(), control), m_vecHosted.end());
    m_vecPlaced.erase(std::remove(m_vecPlaced.begin(), m_vecPlaced.end(), control), m_vecPlaced.end());
}

// Works in two passes: matching controls are first taken out of the cells and collected, then
// removed from the grid, so no cell list is being walked while controls go. It takes at most one
// match from each cell, and returns TRUE even when nothing matched.
BOOL COrvGridCtrl::RemoveSubItemControl(CString name, UINT id) {
    std::vector<CControlBase*> removed;
    for (GridRowInfo* record : m_vecRows) {
        GridRowInfo& row = *record;
        for (GridItemInfo& cell : row.items) {
            if (!cell.extra) continue;
            std::vector<CControlBase*>& controls = cell.extra->controls;
            for (auto it = controls.begin(); it != controls.end(); ++it) {
                if ((*it)->IsThisObject(id, name)) {
                    removed.push_back(*it);
                    controls.erase(it);
                    // Needed after the erase, which makes the iterator invalid.
                    break;
                }
            }
        }
    }
    for (size_t i = 0; i < removed.size(); ++i) {
        // A control listed in more than one cell was collected more than once. One that occurs
        // earlier in the list is skipped: with {a, b, a} the third entry is found at position 0,
        // so a is removed only once.
        if (std::find(removed.begin(), removed.begin() + static_cast<std::ptrdiff_t>(i), removed[i]) !=
            removed.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        ForgetHosted(removed[i]);
        RemoveControl(removed[i]);
    }
    return TRUE;
}

// The pointer is only compared while searching, not followed. A control that no cell and no list
// of the grid knows is left alone, and the call still returns TRUE.
BOOL COrvGridCtrl::RemoveSubItemControl(CControlBase* control) {
    if (!control) return TRUE;
    BOOL hosted = FALSE;
    for (GridRowInfo* record : m_vecRows) {
        GridRowInfo& row = *record;
        for (GridItemInfo& cell : row.items) {
            if (!cell.extra) continue;
            std::vector<CControlBase*>& controls = cell.extra->controls;
            auto it = std::find(controls.begin(), controls.end(), control);
            if (it == controls.end()) continue;
            controls.erase(it);
            hosted = TRUE;
        }
    }
    if (hosted || std::find(m_vecHosted.begin(), m_vecHosted.end(), control) != m_vecHosted.end()) {
        ForgetHosted(control);
        RemoveControl(control);
    }
    return TRUE;
}

// -1 is the answer for a row out of range and also the value Load gives a row without a check
// attribute.
int COrvGridCtrl::GetRowCheck(int row) const {
    if (row < 0 || row >= GetRowCount()) return -1;
    return m_vecRows[static_cast<size_t>(row)]->check;
}

void COrvGridCtrl::SetRowCheck(int row, int check) {
    if (row < 0 || row >= GetRowCount()) return;
    m_vecRows[static_cast<size_t>(row)]->check = check;
}

// Setting the flag makes any colour count, even the value 0 that InsertRow takes for "none".
void COrvGridCtrl::SetRowTextColor(int row, Gdiplus::Color color) {
    if (row < 0 || row >= GetRowCount()) return;
    m_vecRows[static_cast<size_t>(row)]->textColor = color;
    m_vecRows[static_cast<size_t>(row)]->hasTextColor = TRUE;
}

void COrvGridCtrl::SetRowBackColor(int row, Gdiplus::Color color) {
    if (row < 0 || row >= GetRowCount()) return;
    m_vecRows[static_cast<size_t>(row)]->backColor = color;
    m_vecRows[static_cast<size_t>(row)]->hasBackColor = TRUE;
}

BOOL COrvGridCtrl::DeleteRow(int row) {
    if (row < 0 || row >= GetRowCount()) return FALSE;
    for (GridItemInfo& cell : m_vecRows[static_cast<size_t>(row)]->items) {
        if (!cell.extra) continue;
        std::vector<CControlBase*> controls;
        // The cell's list is emptied before the controls go, so the loop runs over a local copy
        // and the cell no longer names a control while it is being removed.
        controls.swap(cell.extra->controls);
        for (CControlBase* c : controls) {
            ForgetHosted(c);
            RemoveControl(c);
        }
    }
    // The record goes back to the pool only after its controls are gone, because they were reached
    // through its cells.
    m_rowPool.ReleaseFrom(m_vecRows, static_cast<size_t>(row), 1);
    CalcRowsPos();
    Repaint();
    return TRUE;
}

void COrvGridCtrl::ClearRows() {
    for (GridRowInfo* record : m_vecRows) {
        GridRowInfo& row = *record;
        for (GridItemInfo& cell : row.items) {
            if (!cell.extra) continue;
            std::vector<CControlBase*> controls;
            controls.swap(cell.extra->controls);
            for (CControlBase* c : controls) {
                ForgetHosted(c);
                RemoveControl(c);
            }
        }
    }
    m_rowPool.ReleaseFrom(m_vecRows, 0, m_vecRows.size());
    m_rowPool.Trim();
    ++m_nRowLayout;
    // Without rows the outcome is known, so the bar is hidden and its range set to 0 directly,
    // without CalcRowsPos. The columns and the horizontal bar stay as they are.
    if (COrvScroll* bar = GetVScroll()) {
        bar->SetControlVisible(FALSE);
        bar->SetScrollMaxRange(0);
    }
    Repaint();
}

// ---- sorting -----------------------------------------------------------------------------------

namespace {

// The quicksort runs over stand-ins of the rows and moves the rows once at the end: the exchanges it
// makes are the ones it would make on the rows, so the resulting order is the same. Entry is the
// stand-in, Compare gives the sign of key(first) against key(second).
template <class Entry, class Compare>
class GridQuickSort {
public:
    GridQuickSort(std::vector<Entry>& entries, BOOL ascending, Compare compare)
        : m_entries(entries), m_ascending(ascending), m_compare(compare) {}

    // Sorts lo..hi; the smaller side of each partition is sorted first by a call, the larger one by
    // the loop, so the depth of calls stays logarithmic.
    void Sort(int lo, int hi) {
        // Counts nested calls; QuickSort keeps the deepest value in m_nLastSortDepth. Only the
        // smaller side is sorted by a call, so each level has at most half the entries of the one
        // above: a million entries need about 20 levels.
        ++m_depth;
        m_deepest = std::max(m_deepest, m_depth);
        SortLevel(lo, hi);
        --m_depth;
    }
    int Deepest() const { return m_deepest; }

private:
    void SortLevel(int lo, int hi) {
        while (lo < hi) {
            int i = lo, j = hi;
            Partition(lo, hi, i, j);
            // After the partition, lo..j and i..hi are the parts still to sort; an entry between
            // them is already in its place. A part with a single entry needs no work.
            const bool left = lo < j, right = i < hi;
            if (left && right) {
                // With 0..9 split at j = 2 and i = 3, the left side is smaller (2 against 6): 0..2
                // is sorted by the call and the loop goes on with 3..9.
                if (j - lo < hi - i) {
                    Sort(lo, j);
                    lo = i;
                } else {
                    Sort(i, hi);
                    hi = j;
                }
            } else if (left) {
                hi = j;
            } else if (right) {
                lo = i;
            } else {
                return;
            }
        }
    }

    // Splits lo..hi around the middle entry. Ascending 3, 1, 2 takes 1 as the pivot: i stops at 3,
    // j walks back to 1, the two are exchanged to give 1, 3, 2, and it ends with i = 1 and j = 0.
    // The caller then sorts 1..2.
    void Partition(int lo, int hi, int& i, int& j) {
        // Taken once: exchanges below do not change it.
        const Entry pivot = m_entries[static_cast<size_t>(lo + (hi - lo) / 2)];
        i = lo;
        j = hi;
        while (i <= j) {
            // The scans stop at entries equal to the pivot, which keeps long runs of equal keys
            // from falling to one side. The bounds on i and j keep the scans inside the range even
            // when a caller's compare contradicts itself.
            if (m_ascending) {
                while (i < hi && m_compare(m_entries[static_cast<size_t>(i)], pivot) < 0) ++i;
                while (j > lo && m_compare(m_entries[static_cast<size_t>(j)], pivot) > 0) --j;
            } else {
                while (i < hi && m_compare(m_entries[static_cast<size_t>(i)], pivot) > 0) ++i;
                while (j > lo && m_compare(m_entries[static_cast<size_t>(j)], pivot) < 0) --j;
            }
            if (i <= j) {
                // Equal entries are not exchanged, but both indexes still move on, or the loop
                // would not end. The sort does not keep the order of equal rows: 2a, 2b, 1 becomes
                // 1, 2b, 2a.
                if (m_compare(m_entries[static_cast<size_t>(i)], m_entries[static_cast<size_t>(j)]) != 0)
                    std::swap(m_entries[static_cast<size_t>(i)], m_entries[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
    }

    std::vector<Entry>& m_entries;
    BOOL m_ascending;
    Compare m_compare;
    int m_depth = 0;
    int m_deepest = 0;
};

// A row of the text sort: the key's first six code units past the prefix every key shares, packed
// so that comparing the numbers compares those units in order (a shorter key gives zeros past its
// end), and the row.
struct TextSortEntry {
    uint64_t head;  // units 0 to 3, the first one highest
    uint32_t tail;  // units 4 and 5
    int row;
};

// Four units fill head and two fill tail; the shifts in PackKey are written for exactly this
// number.
const size_t kPackedUnits = 6;

TextSortEntry PackKey(const wchar_t* text, int row) {
    uint64_t units[kPackedUnits];
    // Once the terminator is met, nothing behind it is read and the remaining units are 0. "AB"
    // packs to head 0x0041004200000000 and tail 0, which sorts before "ABC" with head
    // 0x0041004200430000.
    bool ended = false;
    for (size_t k = 0; k < kPackedUnits; ++k) {
        if (!ended && text[k] == L'\0') ended = true;
        units[k] = ended ? 0 : static_cast<uint16_t>(text[k]);
    }
    TextSortEntry e;
    e.head = units[0] << 48 | units[1] << 32 | units[2] << 16 | units[3];
    e.tail = static_cast<uint32_t>(units[4] << 16 | units[5]);
    e.row = row;
    return e;
}

// Puts the rows in the order of the sorted stand-ins in place, one cycle of the permutation after
// the other; the stand-ins' rows are used up.
template <class Entry>
void MoveRowsInto(std::vector<GridRowInfo*>& rows, std::vector<Entry>& entries) {
    // entries[k].row is the old index of the row that belongs at k. For rows A, B, C and entries
    // 2, 0, 1: A is held, C moves to 0, B moves to 2, and the held A closes the cycle at 1, giving
    // C, A, B. Rows already placed carry -1 and are skipped.
    for (size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].row < 0 || static_cast<size_t>(entries[k].row) == k) continue;
        GridRowInfo* const held = rows[k];
        size_t j = k;
        for (;;) {
            const size_t from = static_cast<size_t>(entries[j].row);
            entries[j].row = -1;
            if (from == k) {
                rows[j] = held;
                break;
            }
            rows[j] = rows[from];
            j = from;
        }
    }
}

}  // namespace

// Returns FALSE for a column that does not exist and for fewer than two rows, where there is
// nothing to order. The rows themselves move only after the sort is finished.
BOOL COrvGridCtrl::QuickSort(int column, BOOL ascending, GridItemCompareFunc compare) {
    if (column < 0 || column >= GetColumnCount()) return FALSE;
    const int count = GetRowCount();
    if (count < 2) return FALSE;
    const size_t at = static_cast<size_t>(column);
    // Null stands for a row whose cell list ends before this column.
    auto cellOf = [&](int r) -> const GridItemInfo* {
        const GridItemList& items = m_vecRows[static_cast<size_t>(r)]->items;
        return at < items.size() ? &items[at] : nullptr;
    };
    if (compare) {
        struct CellEntry {
            const GridItemInfo* cell;
            int row;
        };
        std::vector<CellEntry> entries;
        entries.reserve(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) entries.push_back({cellOf(r), r});
        // The caller's function receives null for a missing cell and has to accept it. Its sign
        // means ascending order in both directions; Partition reverses the test for descending.
        auto sign = [compare](const CellEntry& a, const CellEntry& b) { return compare(a.cell, b.cell); };
        GridQuickSort<CellEntry, decltype(sign)> sort(entries, ascending, sign);
        sort.Sort(0, count - 1);
        m_nLastSortDepth = sort.Deepest();
        MoveRowsInto(m_vecRows, entries);
    } else {
        // Titles as C strings (a missing cell's is empty), compared by code unit as wcscmp does. The
        // units every title starts with decide nothing; the next six, packed into numbers, decide
        // most comparisons without reading the titles, which are read only past them.
        auto textOf = [&](int r) -> const wchar_t* {
            const GridItemInfo* cell = cellOf(r);
            return cell ? cell->title.GetString() : kEmptyText;
        };
        // Finds how many leading units all titles share, starting from the first title and
        // shrinking with each other one. "Item 12", "Item 7" and "Item 30" share five, so the keys
        // are "12", "7" and "30", and ascending order is 12, 30, 7, by code unit and not by
        // number.
        const wchar_t* first = textOf(0);
        size_t shared = wcslen(first);
        for (int r = 1; r < count && shared > 0; ++r) {
            const wchar_t* text = textOf(r);
            size_t k = 0;
            while (k < shared && text[k] == first[k]) ++k;
            shared = k;
        }
        std::vector<TextSortEntry> entries;
        entries.reserve(static_cast<size_t>(count));
        // Every title has at least the shared units, so the offset stays within the string, at its
        // terminator at the latest.
        for (int r = 0; r < count; ++r) entries.push_back(PackKey(textOf(r) + shared, r));
        auto sign = [&](const TextSortEntry& a, const TextSortEntry& b) {
            if (a.head != b.head) return a.head < b.head ? -1 : 1;
            if (a.tail != b.tail) return a.tail < b.tail ? -1 : 1;
            // The same units so far: a key that ended among them ended at the same place as the other.
            if (static_cast<uint16_t>(a.tail) == 0) return 0;
            // Reached only when all six packed units are equal and the last is not zero, so both
            // titles are long enough for this offset. The row numbers still fit m_vecRows because
            // no row has moved yet.
            const size_t past = shared + kPackedUnits;
            return wcscmp(textOf(a.row) + past, textOf(b.row) + past);
        };
        GridQuickSort<TextSortEntry, decltype(sign)> sort(entries, ascending, sign);
        sort.Sort(0, count - 1);
        m_nLastSortDepth = sort.Deepest();
        MoveRowsInto(m_vecRows, entries);
    }
    return TRUE;
}

// Passing no compare function selects the text branch of QuickSort.
BOOL COrvGridCtrl::SortItemsByText(int column, BOOL ascending) { return SortItems(nullptr, column, ascending); }

// The column and direction are recorded before sorting, so they are kept even when QuickSort finds
// nothing to do and the result is FALSE. CalcRowsPos follows because what drawing stored for the
// rows no longer matches their new places.
BOOL COrvGridCtrl::SortItems(GridItemCompareFunc compare, int column, BOOL ascending) {
    m_nSortColumn = column;
    m_bSortAscending = ascending;
    const BOOL sorted = QuickSort(column, ascending, compare);
    CalcRowsPos();
    Repaint();
    return sorted;
}
