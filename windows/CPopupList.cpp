// CPopupList: rows, layout, drawing and the pointer, keys and wheel of the drop-down list.
#include "windows/CPopupList.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <shlwapi.h>
#include <algorithm>
#include <new>

namespace {

// Pixel height of a plain row: every row when no item has a description, otherwise the rows more
// than one place away from the selected one.
const int kRowHeight = 24;
const int kSelectedRowHeight = 44;   // with descriptions
const int kNeighbourRowHeight = 33;  // with descriptions
// Blank strip in pixels above the first row, below the last one and at both sides.
const int kMargin = 2;

}  // namespace

// The scroll bar is allocated without exceptions, so m_pScrollV may stay null; the layout, offset
// and wheel code test it before use. Putting it into m_vecControl hands its ownership to the base.
CPopupList::CPopupList() : m_strFont(OrvSystem::GetDefaultFont(CString())) {
    m_pScrollV = new (std::nothrow) COrvScrollVertical(nullptr, this, 1u, CRect(-8, 0, 0, 0), TRUE);
    if (m_pScrollV) m_vecControl.push_back(m_pScrollV);
}

// Row pictures are raw pointers that this class frees by hand, here and in DeleteItem, so removing
// a row by another path would leak its picture.
CPopupList::~CPopupList() {
    ReleaseImage(m_pHeadImage);
    ReleaseImage(m_pCloseImage);
    for (ListItem& item : m_vecItem) ReleaseImage(item.image);
    m_vecItem.clear();
    // The scroll bar is one of the popup's controls: the base deletes it.
    m_pScrollV = nullptr;
}

// Takes the pointer by reference so that the caller's copy becomes null; releasing the same slot
// twice is therefore harmless.
void CPopupList::ReleaseImage(Gdiplus::Image*& image) {
    delete image;
    image = nullptr;
}

// ---------------------------------------------------------------- configuration

int CPopupList::SetAttribute(CString name, CString value, BOOL bLoading) {
    // The base gets the name first. E_FAIL from it means the attribute was not taken there, and
    // only then are the list's own names tried.
    int base = CDlgPopup::SetAttribute(name, value, bLoading);
    if (base != E_FAIL) return base;
    if (name == L"img-scroll") return OnAttributeImgScroll(value, bLoading);
    if (name == L"scroll-width") {
        // Text that does not start with a number gives 0, and a negative width becomes 0. The rows
        // and the scroll bar take the new width at the next SetItemPosition.
        m_nScrollWidth = std::max(0, static_cast<int>(StrToIntW(value)));
        return 1;
    }
    return E_FAIL;
}

BOOL CPopupList::Load(CXmlNode node, BOOL createControls) {
    if (!CDlgPopup::Load(node, TRUE)) return FALSE;
    for (CXmlNode e = node.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        // Direct children with another element name make no row.
        if (wcscmp(e.GetName(), L"item") != 0) continue;
        CString name(e.GetAttribute(L"name").GetValue()), desc(e.GetAttribute(L"desc").GetValue()),
            value(e.GetAttribute(L"value").GetValue());
        ExpandString(name);
        ExpandString(desc);
        ExpandString(value);
        const Gdiplus::Color nameColour =
            ParseColor(e.GetAttribute(L"crtext").GetValue(), Gdiplus::Color::MakeARGB(255, 0, 20, 35));
        const Gdiplus::Color descColour =
            ParseColor(e.GetAttribute(L"crdesc").GetValue(), Gdiplus::Color::MakeARGB(255, 255, 255, 255));
        CString image(e.GetAttribute(L"image").GetValue());
        // The prefix is five characters long, so Mid(5) is the skin name. The looked-up text then
        // passes the same test as a literal value and may be a file or a resource number.
        if (image.Find(L"skin:") == 0) image = OrvSystem::GetSkin(image.Mid(5));
        UINT resourceId = 0;
        // A dot marks a file name. "205" becomes resource 205 with an empty file name, while
        // "a.png" keeps resource 0, which AddItem takes as no resource.
        if (!image.IsEmpty() && image.Find(L'.') < 0) {
            resourceId = static_cast<UINT>(_wtoi(image));
            image.Empty();
        }
        AddItem(name, desc, value, resourceId, image, nameColour, descColour);
    }
    return TRUE;
}

// Row rectangles, delete button and scroll bar all derive from the width, so it is followed by a
// new layout, which also resizes an existing window.
void CPopupList::SetWidth(int width) {
    m_nListWidth = std::max(0, width);
    SetItemPosition();
}

// A height of 0, also the result of a negative one, means no limit: the window is then as high as
// its content.
void CPopupList::SetMaxHeight(int height) {
    m_nListMaxHeight = std::max(0, height);
    SetItemPosition();
}

// A size that is not positive falls back to 12 pixels. No layout is needed, because row heights
// are constants and the font is built anew at each drawing.
void CPopupList::SetFont(CString face, int size, int style) {
    m_strFont = face;
    m_nFontWidth = size > 0 ? size : 12;
    m_fontStyle = style;
}

// The picture holds two frames side by side, for a normal and for the hovered row, so a 64 pixel
// wide picture gives frames of 32. The old picture and its size are dropped first; a failed load
// thus leaves no frame to draw.
BOOL CPopupList::SetHeadImage(UINT resourceId, CString type) {
    ReleaseImage(m_pHeadImage);
    m_sizeHeadImage = CSize();
    if (!LoadImageFromResource(resourceId, type, m_bImageUseECM, m_pHeadImage) || !m_pHeadImage) return FALSE;
    m_sizeHeadImage =
        CSize(static_cast<int>(m_pHeadImage->GetWidth()) / 2, static_cast<int>(m_pHeadImage->GetHeight()));
    return TRUE;
}

BOOL CPopupList::SetHeadImage(CString file) {
    ReleaseImage(m_pHeadImage);
    m_sizeHeadImage = CSize();
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, m_pHeadImage) || !m_pHeadImage) return FALSE;
    m_sizeHeadImage =
        CSize(static_cast<int>(m_pHeadImage->GetWidth()) / 2, static_cast<int>(m_pHeadImage->GetHeight()));
    return TRUE;
}

// The picture is a strip of four equal frames picked by m_buttonState: 64 by 16 pixels give frames
// of 16 by 16. The frame size places the button, hence the new layout after a successful load.
BOOL CPopupList::SetDeleteImage(UINT resourceId, CString type) {
    ReleaseImage(m_pCloseImage);
    m_sizeCloseImage = CSize();
    if (!LoadImageFromResource(resourceId, type, m_bImageUseECM, m_pCloseImage) || !m_pCloseImage) return FALSE;
    m_sizeCloseImage =
        CSize(static_cast<int>(m_pCloseImage->GetWidth()) / 4, static_cast<int>(m_pCloseImage->GetHeight()));
    SetItemPosition();
    return TRUE;
}

BOOL CPopupList::SetDeleteImage(CString file) {
    ReleaseImage(m_pCloseImage);
    m_sizeCloseImage = CSize();
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, m_pCloseImage) || !m_pCloseImage) return FALSE;
    m_sizeCloseImage =
        CSize(static_cast<int>(m_pCloseImage->GetWidth()) / 4, static_cast<int>(m_pCloseImage->GetHeight()));
    SetItemPosition();
    return TRUE;
}

// An image value: "skin:" name, a number (PNG, then BMP resource) or a file.
int CPopupList::ImageValue(CString value, BOOL loading, BOOL head) {
    if (value.Find(L"skin:") == 0) value = OrvSystem::GetSkin(value.Mid(5));
    // An empty value fails before anything is released, so the present picture stays. A value that
    // names an unloadable picture loses it, since the setters release first.
    if (value.IsEmpty()) return E_FAIL;
    BOOL ok = FALSE;
    if (value.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(value));
        // The BMP resource is tried only when no PNG resource with that number could be loaded.
        ok = head ? (SetHeadImage(id, L"PNG") || SetHeadImage(id, L"BMP"))
                  : (SetDeleteImage(id, L"PNG") || SetDeleteImage(id, L"BMP"));
    } else {
        ok = head ? SetHeadImage(value) : SetDeleteImage(value);
    }
    if (!ok) return E_FAIL;
    // Success is 1 while loading and 0 afterwards; E_FAIL above stands for a picture that could
    // not be had.
    return loading ? 1 : 0;
}

int CPopupList::SetHeadImageValue(CString value, BOOL loading) { return ImageValue(value, loading, TRUE); }
int CPopupList::SetDeleteImageValue(CString value, BOOL loading) { return ImageValue(value, loading, FALSE); }

// Resolves the value as ImageValue does, but the picture goes to the scroll bar, so without a
// scroll bar the attribute fails.
int CPopupList::OnAttributeImgScroll(CString value, BOOL loading) {
    if (!m_pScrollV) return E_FAIL;
    if (value.Find(L"skin:") == 0) value = OrvSystem::GetSkin(value.Mid(5));
    if (value.IsEmpty()) return E_FAIL;
    BOOL ok = FALSE;
    if (value.Find(L'.') < 0) {
        const UINT id = static_cast<UINT>(_wtoi(value));
        ok = m_pScrollV->SetImageResource(id, L"PNG") || m_pScrollV->SetImageResource(id, L"BMP");
    } else {
        ok = m_pScrollV->SetImageFile(value);
    }
    if (!ok) return E_FAIL;
    return loading ? 1 : 0;
}

// ---------------------------------------------------------------- rows

int CPopupList::AddItem(CString name, CString desc, CString value, UINT resourceId, CString imageFile,
                        Gdiplus::Color nameColour, Gdiplus::Color descColour) {
    ListItem item;
    item.name = name;
    item.desc = desc;
    item.value = value;
    item.resourceId = resourceId;
    item.imageFile = imageFile;
    item.nameColour = nameColour;
    item.descColour = descColour;
    // The file has precedence over the resource, which is tried below when the file gave no usable
    // picture.
    if (!imageFile.IsEmpty() && OrvSystem::LoadImageFile(imageFile, FALSE, item.image) && item.image)
        item.imageSize = CSize(static_cast<int>(item.image->GetWidth()), static_cast<int>(item.image->GetHeight()));
    // GDI+ can return an image object that carries an error status. Such an object is released
    // before the resource takes its place, otherwise it would leak.
    if ((!item.image || item.image->GetLastStatus() != Gdiplus::Ok) && resourceId != 0) {
        ReleaseImage(item.image);
        if (LoadImageFromResource(resourceId, L"PNG", m_bImageUseECM, item.image) && item.image)
            item.imageSize = CSize(static_cast<int>(item.image->GetWidth()), static_cast<int>(item.image->GetHeight()));
    }
    // Whatever is still unusable is dropped here, so the drawing code can take a non-null picture
    // as one to draw.
    if (item.image && item.image->GetLastStatus() != Gdiplus::Ok) ReleaseImage(item.image);
    // The stored row keeps the picture pointer from here on; DeleteItem or the destructor frees
    // it.
    m_vecItem.push_back(item);
    // The first row becomes the selected one. With the clamp in DeleteItem this keeps a rule:
    // m_nHoverItem is -1 for an empty list and a valid index otherwise.
    if (m_nHoverItem < 0) m_nHoverItem = 0;
    SetItemPosition();
    // Returns the new number of rows, so the index of the added row is one less.
    return static_cast<int>(m_vecItem.size());
}

BOOL CPopupList::DeleteItem(UINT index) {
    if (index >= m_vecItem.size()) return FALSE;
    // The picture must go before the erase, which discards the last pointer to it.
    ReleaseImage(m_vecItem[index].image);
    m_vecItem.erase(m_vecItem.begin() + index);
    // Keeps the selection inside the list: with three rows and row 2 selected, a deletion leaves
    // two rows and selects row 1. Deleting the last remaining row gives -1.
    if (m_nHoverItem >= static_cast<int>(m_vecItem.size())) m_nHoverItem = static_cast<int>(m_vecItem.size()) - 1;
    SetItemPosition();
    if (m_hWnd) RequestPaint();
    return TRUE;
}

// An index past the end returns FALSE and leaves the output as it was; the three getters below do
// the same.
BOOL CPopupList::GetItemName(UINT index, CString& out) const {
    if (index >= m_vecItem.size()) return FALSE;
    out = m_vecItem[index].name;
    return TRUE;
}

BOOL CPopupList::GetItemDesc(UINT index, CString& out) const {
    if (index >= m_vecItem.size()) return FALSE;
    out = m_vecItem[index].desc;
    return TRUE;
}

BOOL CPopupList::GetItemValue(UINT index, CString& out) const {
    if (index >= m_vecItem.size()) return FALSE;
    out = m_vecItem[index].value;
    return TRUE;
}

// Gives back the two sources as passed to AddItem, without telling which of them supplied the
// picture.
BOOL CPopupList::GetItemImage(UINT index, UINT& resourceId, CString& imageFile) const {
    if (index >= m_vecItem.size()) return FALSE;
    resourceId = m_vecItem[index].resourceId;
    imageFile = m_vecItem[index].imageFile;
    return TRUE;
}

// The rectangle is in content coordinates, before scrolling; GetScrollOffset must be subtracted to
// get its place in the window. An index past the end gives an empty rectangle.
CRect CPopupList::GetItemRect(UINT index) const { return index < m_vecItem.size() ? m_vecItem[index].rect : CRect(); }

// The first row with an equal value wins; without a match the selection stays.
void CPopupList::SelectItemByValue(CString value) {
    for (size_t i = 0; i < m_vecItem.size(); ++i) {
        if (m_vecItem[i].value == value) {
            SetCurSel(static_cast<UINT>(i));
            return;
        }
    }
}

// Needs a layout and not just a repaint, because row heights and the delete button depend on which
// row is selected. The parent gets no report.
void CPopupList::SetCurSel(UINT index) {
    if (index >= m_vecItem.size()) return;
    m_nHoverItem = static_cast<int>(index);
    SetItemPosition();
    if (m_hWnd) RequestPaint();
}

// ---------------------------------------------------------------- layout

// The content height is the sum of the rows as laid out, so a selected first or last row (one
// neighbour only) gives the same content height the rows really take.
void CPopupList::SetItemPosition() {
    // Everything below is computed from the width, the maximum height, the selection and the rows,
    // so this has to run after a change to one of them. It also works before the window exists.
    const int w = m_nListWidth;
    // One description anywhere switches the whole list to the growing row heights.
    const BOOL descriptions =
        std::any_of(m_vecItem.begin(), m_vecItem.end(), [](const ListItem& i) { return !i.desc.IsEmpty(); });
    m_bSingleLine = !descriptions;
    int y = kMargin;
    for (int i = 0; i < static_cast<int>(m_vecItem.size()); ++i) {
        int h = kRowHeight;
        // Five rows with row 2 selected get 24, 33, 44, 33 and 24 pixels, which with both margins
        // makes 162. With row 0 selected they get 44, 33, 24, 24 and 24, making 153.
        if (descriptions && m_nHoverItem >= 0) {
            if (i == m_nHoverItem)
                h = kSelectedRowHeight;
            else if (i == m_nHoverItem - 1 || i == m_nHoverItem + 1)
                h = kNeighbourRowHeight;
        }
        ListItem& item = m_vecItem[i];
        item.rect = CRect(kMargin, y, w - kMargin, y + h);
        if (i == m_nHoverItem) {
            // Centres the button in the selected row, one pixel lower. The 20 is the difference
            // between a selected and a plain row: a 16 pixel high button starts at 15 below the
            // row's top in a 44 pixel row and at 5 in a 24 pixel row.
            const int t = y + (20 * (descriptions ? 1 : 0) - m_sizeCloseImage.cy + kRowHeight) / 2 + 1;
            m_rcDelete = CRect(w - m_sizeCloseImage.cx - 9, t, w - 9, t + m_sizeCloseImage.cy);
        }
        y += h;
    }
    // With no row left, the old button area must not answer hit tests.
    if (m_nHoverItem < 0) m_rcDelete = CRect();
    m_nHeightAll = y + kMargin;
    // A maximum height, once set, is the window's height even when the rows need less.
    const int height = m_nListMaxHeight > 0 ? m_nListMaxHeight : m_nHeightAll;
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, w, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Keeps the stored size equal to the size just given to the window.
        m_nWidth = w;
        m_nHeight = height;
    }
    const BOOL scrolls = m_nListMaxHeight > 0 && m_nListMaxHeight < m_nHeightAll;
    if (scrolls) {
        // Whether the list scrolls is known only after the heights are summed, so the rows are
        // narrowed in a second pass. At width 191 and scroll width 8 their right edge moves from
        // 189 to 181.
        for (ListItem& item : m_vecItem) item.rect.right = w - m_nScrollWidth - 2;
        // The button shifts left by the same scroll width plus 2, to stay clear of the bar.
        if (m_rcDelete.Width() > 0) m_rcDelete.OffsetRect(-(m_nScrollWidth + 2), 0);
    }
    if (m_pScrollV) {
        if (scrolls) m_pScrollV->SetRect(CRect(w - 1 - m_nScrollWidth, 1, w - 1, m_nListMaxHeight - 1));
        m_pScrollV->SetControlVisible(scrolls);
        // The range is the full content height, not the hidden part; GetScrollOffset converts a
        // position in that range to pixels.
        m_pScrollV->SetScrollMaxRange(m_nHeightAll);
    }
}

// (content - view) x position / range, in 64 bits; a range of 0 scrolls nothing.
int CPopupList::GetScrollOffset() const {
    if (!m_pScrollV || !m_pScrollV->GetShow()) return 0;
    const int range = m_pScrollV->GetScrollMaxRange();
    if (range <= 0) return 0;
    const int view = m_nListMaxHeight > 0 ? m_nListMaxHeight : m_nHeightAll;
    // Content 162 in a view of 100 leaves 62 hidden pixels; position 81 of range 162 then scrolls
    // 62 x 81 / 162 = 31. Content that fits gives 0.
    const long long extra = std::max(0, m_nHeightAll - view);
    // A position outside the range is pulled in, so the offset cannot go past the last row.
    const long long pos = std::max(0, std::min(m_pScrollV->GetScrollCurrentPos(), range));
    return static_cast<int>(extra * pos / range);
}

// Expects content coordinates, so callers add the scroll offset first. PtInRect leaves out the
// right and bottom edges, so a point on the border of two rows belongs to the lower one; the
// margins give -1.
int CPopupList::ItemAt(CPoint p) const {
    for (size_t i = 0; i < m_vecItem.size(); ++i) {
        if (m_vecItem[i].rect.PtInRect(p)) return static_cast<int>(i);
    }
    return -1;
}

void CPopupList::InitUI(CRect client) {
    CDlgPopup::InitUI(client);
    SetItemPosition();
}

// ---------------------------------------------------------------- drawing

void CPopupList::DrawWindowEx(CDC& dc, CRect client) {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    Gdiplus::FontFamily family(m_strFont.GetString());
    // A face that is not installed is replaced by the generic sans serif family, so text still
    // appears.
    Gdiplus::Font font(family.IsAvailable() ? &family : Gdiplus::FontFamily::GenericSansSerif(),
                       static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle, Gdiplus::UnitPixel);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const int offset = GetScrollOffset();
    Gdiplus::SolidBrush hover(m_clrHover);
    for (int i = 0; i < static_cast<int>(m_vecItem.size()); ++i) {
        const ListItem& item = m_vecItem[i];
        CRect rc = item.rect;
        rc.OffsetRect(0, -offset);
        // Rows wholly above or below the client area are skipped.
        if (rc.bottom < client.top || rc.top > client.bottom) continue;
        // Text starts 5 pixels in without a picture. Beside one it must clear the square drawn by
        // DrawWindow, which ends 21 pixels in on a 24 pixel row and 41 on a 44 pixel row, hence 25
        // and 47.
        const int x = !item.image ? 5 : (m_bSingleLine ? 25 : 47);
        Gdiplus::SolidBrush nameBrush(item.nameColour);
        // A description appears just on the selected row, which is split in halves: in 44 pixels
        // the name takes 22 starting one pixel down, and the description the next 22.
        if (i == m_nHoverItem && !item.desc.IsEmpty()) {
            g.FillRectangle(&hover, rc.left, rc.top, rc.Width(), rc.Height());
            Gdiplus::RectF nameRect(static_cast<Gdiplus::REAL>(rc.left + x), static_cast<Gdiplus::REAL>(rc.top + 1),
                                    static_cast<Gdiplus::REAL>(rc.Width() - x - 2),
                                    static_cast<Gdiplus::REAL>(rc.Height() / 2));
            g.DrawString(item.name.GetString(), -1, &font, nameRect, &format, &nameBrush);
            Gdiplus::SolidBrush descBrush(item.descColour);
            nameRect.Y += static_cast<Gdiplus::REAL>(rc.Height() / 2);
            g.DrawString(item.desc.GetString(), -1, &font, nameRect, &format, &descBrush);
        } else {
            // A selected row without a description is still highlighted, with its name centred
            // over the full height.
            if (i == m_nHoverItem) g.FillRectangle(&hover, rc.left, rc.top, rc.Width(), rc.Height());
            Gdiplus::RectF nameRect(static_cast<Gdiplus::REAL>(rc.left + x), static_cast<Gdiplus::REAL>(rc.top),
                                    static_cast<Gdiplus::REAL>(rc.Width() - x - 2),
                                    static_cast<Gdiplus::REAL>(rc.Height()));
            g.DrawString(item.name.GetString(), -1, &font, nameRect, &format, &nameBrush);
        }
    }
}

// Draws the pictures, their frames and the delete button; the highlight and the texts come from
// DrawWindowEx. Both subtract the same offset, so the layers stay aligned.
void CPopupList::DrawWindow(CDC& dc, CRect client) {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    const int offset = GetScrollOffset();
    for (int i = 0; i < static_cast<int>(m_vecItem.size()); ++i) {
        const ListItem& item = m_vecItem[i];
        CRect rc = item.rect;
        rc.OffsetRect(0, -offset);
        if (rc.bottom < client.top || rc.top > client.bottom) continue;
        if (i == m_nHoverItem && m_pCloseImage && m_sizeCloseImage.cx > 0) {
            CRect del = m_rcDelete;
            del.OffsetRect(0, -offset);
            // The source frame starts at state times frame width: a pressed button, state 2, with
            // 16 pixel frames is read from x = 32. The cap of 3 keeps the source inside the four
            // frames.
            g.DrawImage(m_pCloseImage, Gdiplus::Rect(del.left, del.top, del.Width(), del.Height()),
                        std::min(m_buttonState, 3) * m_sizeCloseImage.cx, 0, m_sizeCloseImage.cx, m_sizeCloseImage.cy,
                        Gdiplus::UnitPixel);
        }
        if (item.image) {
            // A square that follows the row height: 20 by 20 pixels in a 24 pixel row, 40 by 40 in
            // a 44 pixel row. The picture is stretched into it whatever its proportions.
            CRect box(rc.left + 1, rc.top + 2, rc.left + rc.Height() - 3, rc.top + rc.Height() - 2);
            g.DrawImage(item.image, Gdiplus::Rect(box.left, box.top, box.Width(), box.Height()), 0, 0,
                        item.imageSize.cx, item.imageSize.cy, Gdiplus::UnitPixel);
            // The frame goes over the picture, so it must be drawn second. The right half of the
            // frame picture serves the selected row.
            if (m_pHeadImage && m_sizeHeadImage.cx > 0)
                DrawImageFrame(g, m_pHeadImage, box, i == m_nHoverItem ? m_sizeHeadImage.cx : 0, 0, m_sizeHeadImage.cx,
                               m_sizeHeadImage.cy, 5);
        }
    }
}

// ---------------------------------------------------------------- pointer and keys

BOOL CPopupList::OnPopupMouseMove(CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Leaving the window resets the button but keeps the selected row.
    if (!client.PtInRect(point)) {
        m_buttonState = 0;
        return TRUE;
    }
    if (m_nHoverItem < 0) return FALSE;
    // Rows and button are stored unscrolled: window y 50 at an offset of 31 tests content y 81.
    CPoint p(point.x, point.y + GetScrollOffset());
    const int row = ItemAt(p);
    if (row >= 0 && row != m_nHoverItem) {
        m_nHoverItem = row;
        SetItemPosition();
    }
    // Tested after the layout above, because a change of row has just moved m_rcDelete.
    m_buttonState = (m_pCloseImage && m_rcDelete.PtInRect(p)) ? 1 : 0;
    return TRUE;
}

BOOL CPopupList::OnPopupLButtonDown(CPoint) {
    // A press counts only when a pointer move has found the button before, which is state 1. Other
    // presses change nothing; rows are chosen on release.
    if (m_buttonState != 1) return FALSE;
    m_buttonState = 2;
    return TRUE;
}

// The report may close or destroy the list: the popup base keeps the object until this
// dispatch has returned, and nothing here touches it after the report.
BOOL CPopupList::OnPopupLButtonUp(CPoint point) {
    CPoint p(point.x, point.y + GetScrollOffset());
    if (m_buttonState != 2) {
        // The row is reported when the release falls on the selected row. Releases on the margins
        // give -1 from ItemAt and report nothing.
        if (m_nHoverItem >= 0 && ItemAt(p) == m_nHoverItem)
            SendMessageToParent(MSG_LIST_CHOOSE, m_uMessageID, m_nHoverItem);
        return FALSE;
    }
    // A press on the button that also ends on it reports the deletion. The row itself is not
    // removed here.
    if (m_rcDelete.PtInRect(p)) {
        SendMessageToParent(MSG_LIST_DELETE, m_uMessageID, m_nHoverItem);
        return FALSE;
    }
    // Pressed on the button but released elsewhere: the press is dropped without a report.
    m_buttonState = 0;
    return TRUE;
}

BOOL CPopupList::OnPopupKeyDown(UINT key, UINT, UINT) {
    const int count = static_cast<int>(m_vecItem.size());
    if (key == VK_UP) {
        // Up on the first row closes the list, and so does Up in an empty one, where the index is
        // -1.
        if (m_nHoverItem <= 0) {
            OnCloseWindow();
            return TRUE;
        }
        --m_nHoverItem;
    } else if (key == VK_DOWN) {
        // Down on the last row is swallowed and the selection stays.
        if (m_nHoverItem + 1 >= count) return TRUE;
        ++m_nHoverItem;
    } else if (key == VK_RETURN) {
        SendMessageToParent(MSG_LIST_CHOOSE, m_uMessageID, m_nHoverItem);
        return TRUE;
    } else if (key == VK_ESCAPE) {
        // Nothing chosen: the owner keeps its value.
        OnCloseWindow();
        return TRUE;
    } else {
        return FALSE;
    }
    // Reached only after an arrow key moved the selection; the other keys have returned above.
    SetItemPosition();
    RequestPaint();
    return TRUE;
}

BOOL CPopupList::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
    if (!m_pScrollV || !m_pScrollV->GetShow()) return CDlgPopup::OnMouseWheel(flags, delta, screenPoint);
    const int range = m_pScrollV->GetScrollMaxRange();
    // A wheel turn away from the user has a positive delta and lowers the position. From 0, a
    // delta of -120 in a range of 162 gives position 120, which is 45 pixels when 62 are hidden.
    const int pos = std::max(0, std::min(m_pScrollV->GetScrollCurrentPos() - delta, range));
    m_pScrollV->SetScrollCurrentPos(pos);
    m_pScrollV->UpdateControl(TRUE, TRUE);
    // A repaint is enough, since rows keep their content coordinates and the offset is read at
    // each drawing.
    RequestPaint();
    return TRUE;
}
