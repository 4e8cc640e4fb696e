// The select box: attributes, items from XML and code, hover and selection, and its three layers.
#include "controls/basic/CSelectBox.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <climits>
#include <utility>

namespace {
// More columns or rows than a screen has pixels could never show a cell.
const int kMaxGridCount = 4096;
}  // namespace

CSelectBox::CSelectBox(HWND hWnd, COrvObject* pParent) : CControlBase(hWnd, pParent) {}

// The counts go through SetGridCount in the body instead of the initialiser list, so values from
// code obey the same limits as the col and row attributes.
CSelectBox::CSelectBox(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int columns, int rows, BOOL bImage,
                       Gdiplus::Color grid, Gdiplus::Color hover, Gdiplus::Color select, BOOL bVisible)
    : CControlBase(hWnd, pParent, id, rc, bVisible),
      m_bImage(bImage),
      m_clrFrame(grid),
      m_clrHover(hover),
      m_clrSelectFrame(select) {
    SetGridCount(m_nXCount, columns, L"columns");
    SetGridCount(m_nYCount, rows, L"rows");
}

// The box owns its pictures. Entries may be null after a failed replacement, and delete accepts
// that.
CSelectBox::~CSelectBox() {
    for (Gdiplus::Image* image : m_vecImage) delete image;
    m_vecImage.clear();
    m_vecImageSize.clear();
    m_vecColor.clear();
}

BOOL CSelectBox::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"selectbox") == 0) return TRUE;
    return CControlBase::IsClass(className);
}

// Brings a count into 1 .. kMaxGridCount and logs when that changes it: 0 becomes 1, 5000 becomes
// 4096. The lower bound matters most, because GetGeometry divides by both counts.
void CSelectBox::SetGridCount(int& field, int count, LPCTSTR what) {
    const int kept = std::min(std::max(count, 1), kMaxGridCount);
    if (kept != count)
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Select box %s: %d %s taken as %d", m_strName.GetString(), count,
                              what, kept);
    field = kept;
}

// With both counts at their limit this is 4096 * 4096 = 16777216, which still fits an int.
int CSelectBox::CellCapacity() const { return m_nXCount * m_nYCount; }

// Only the list of the current mode counts. The result is capped because lowering col or row does
// not trim the lists, so they can hold more items than the grid has cells.
int CSelectBox::ShownItems() const {
    const size_t items = m_bImage ? m_vecImage.size() : m_vecColor.size();
    return static_cast<int>(std::min(items, static_cast<size_t>(CellCapacity())));
}

// Cells get whole pixels, and the remainder is split between the two sides. A width of 101 with 3
// columns gives cells of 33 and a margin of (101 - 99) / 2 = 1. Drawing and hit testing both start
// from this result, so they agree on where a cell lies.
CSelectBox::Geometry CSelectBox::GetGeometry() const {
    Geometry g;
    const int width = std::max(static_cast<int>(m_rc.Width()), 0);
    const int height = std::max(static_cast<int>(m_rc.Height()), 0);
    g.cellWidth = width / m_nXCount;
    g.cellHeight = height / m_nYCount;
    g.marginX = (width - g.cellWidth * m_nXCount) / 2;
    g.marginY = (height - g.cellHeight * m_nYCount) / 2;
    return g;
}

// ---- attributes and items ---------------------------------------------------------------------

int CSelectBox::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = CControlBase::SetAttribute(name, value, bLoading);
    // A result of 0 or more means the base class has dealt with the name; only names it turns down
    // are compared below.
    if (result >= 0) return result;

    if (name == L"image") {
        m_bImage = ParseDecimal(value) != 0;
    } else if (name == L"crframe") {
        m_clrFrame = ParseColor(value, m_clrFrame.GetValue());
    } else if (name == L"crhover") {
        m_clrHover = ParseColor(value, m_clrHover.GetValue());
    } else if (name == L"crselect") {
        m_clrSelectFrame = ParseColor(value, m_clrSelectFrame.GetValue());
    } else if (name == L"col") {
        SetGridCount(m_nXCount, ParseDecimal(value), L"columns");
    } else if (name == L"row") {
        SetGridCount(m_nYCount, ParseDecimal(value), L"rows");
    } else {
        return E_FAIL;
    }
    // Colours, mode and grid are all baked into the cached layers, so any change here has them
    // rendered again at the next DrawControl. An unknown name has already returned and leaves the
    // cache alone.
    m_bUpdate = FALSE;
    return 1;
}

// Appends the item children in document order, and that order decides their cells. An item that
// names a picture has its colour ignored, and it switches the whole box to picture mode, in which
// colours added by other items are kept but not drawn.
BOOL CSelectBox::Load(CXmlNode node, BOOL bLoadSubControl) {
    if (!CControlBase::Load(node, bLoadSubControl)) return FALSE;
    for (CXmlNode item = node.GetFirstChild(); item.IsValid(); item = item.GetNextSibling()) {
        if (wcscmp(item.GetName(), L"item") != 0) {
            OrvSystem::LogUnknownElement(item);
            continue;
        }
        CString image = item.GetAttribute(L"image").GetValue();
        if (!image.IsEmpty()) {
            if (image.Left(5) == L"skin:") image = OrvSystem::GetSkin(image);
            BOOL loaded;
            // After any skin name is resolved, a name without a dot is read as a resource number,
            // and one with a dot as a file. A failed PNG attempt appends nothing, so the BMP
            // attempt still finds the same free cell.
            if (image.Find(L'.') < 0) {
                const UINT id = static_cast<UINT>(_wtoi(image));
                loaded = SetItemImage(id, L"PNG", -1) || SetItemImage(id, L"BMP", -1);
            } else {
                loaded = SetItemImage(image, -1);
            }
            if (!loaded)
                OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Select box %s: item picture %s has no cell",
                                      m_strName.GetString(), image.GetString());
            m_bImage = TRUE;
            continue;
        }
        CString colour = item.GetAttribute(L"color").GetValue();
        if (!colour.IsEmpty() && !SetColor(ParseColor(colour, Gdiplus::Color::MakeARGB(0, 0, 0, 0)), -1))
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Select box %s: item colour %s has no cell",
                                  m_strName.GetString(), colour.GetString());
    }
    return TRUE;
}

// An index within the list replaces that colour, and -1 appends while a cell is free. Any other
// index, or a full grid, returns FALSE and changes nothing.
BOOL CSelectBox::SetColor(Gdiplus::Color colour, int index) {
    if (index >= 0 && index < static_cast<int>(m_vecColor.size())) {
        m_vecColor[index] = colour;
    } else if (index == -1 && static_cast<int>(m_vecColor.size()) < CellCapacity()) {
        m_vecColor.push_back(colour);
    } else {
        return FALSE;
    }
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// Replaces the whole list. Null colours or a count of 0 or less leave it empty, and colours beyond
// the cell capacity are dropped without a message.
BOOL CSelectBox::SetColors(const Gdiplus::Color* colours, int count) {
    m_vecColor.clear();
    if (colours) {
        const int kept = std::min(count, CellCapacity());
        for (int i = 0; i < kept; ++i) m_vecColor.push_back(colours[i]);
    }
    m_bUpdate = FALSE;
    return TRUE;
}

// Puts a loaded picture (or none) at index, or appends it; the image is owned here either way.
BOOL CSelectBox::PlaceImage(Gdiplus::Image* image, int index) {
    const Gdiplus::Size size =
        image ? Gdiplus::Size(static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()))
              : Gdiplus::Size();
    // A null image is accepted here: the old picture is deleted, the slot stays as an empty cell
    // so later items keep their index, and the result is FALSE. The size list changes in step with
    // the picture list because RenderLayers reads both by the same index.
    if (index >= 0 && index < static_cast<int>(m_vecImage.size())) {
        delete m_vecImage[index];
        m_vecImage[index] = image;
        m_vecImageSize[index] = size;
        UpdateControl(TRUE, FALSE);
        return image != nullptr;
    }
    if (index == -1 && static_cast<int>(m_vecImage.size()) < CellCapacity() && image) {
        m_vecImage.push_back(image);
        m_vecImageSize.push_back(size);
        UpdateControl(TRUE, FALSE);
        return TRUE;
    }
    // No slot took the picture, so it is released here; callers must not use the pointer after the
    // call, whatever the result.
    delete image;
    return FALSE;
}

// The slot is checked before loading, so a picture with nowhere to go is never loaded. When a
// replacement fails to load, PlaceImage still empties the existing cell.
BOOL CSelectBox::SetItemImage(UINT resourceId, CString resourceType, int index) {
    const BOOL replaces = index >= 0 && index < static_cast<int>(m_vecImage.size());
    if (!replaces && !(index == -1 && static_cast<int>(m_vecImage.size()) < CellCapacity())) return FALSE;
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_bImageUseECM, image)) image = nullptr;
    return PlaceImage(image, index);
}

BOOL CSelectBox::SetItemImage(CString file, int index) {
    const BOOL replaces = index >= 0 && index < static_cast<int>(m_vecImage.size());
    if (!replaces && !(index == -1 && static_cast<int>(m_vecImage.size()) < CellCapacity())) return FALSE;
    Gdiplus::Image* image = nullptr;
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, image)) image = nullptr;
    return PlaceImage(image, index);
}

// ---- pointer ----------------------------------------------------------------------------------

BOOL CSelectBox::OnControlMouseMove(UINT, CPoint point) {
    if (m_bDisable) return FALSE;
    int column = -1, row = -1;
    const Geometry g = GetGeometry();
    if (g.Usable()) {
        const int x = point.x - (m_rc.left + g.marginX);
        const int y = point.y - (m_rc.top + g.marginY);
        // The margins belong to no cell. Negative offsets must be refused before dividing, since
        // integer division rounds toward zero and -5 / 33 would land in column 0. With cells of 33
        // in 3 columns, an x of 69 gives column 2.
        if (x >= 0 && y >= 0 && x < g.cellWidth * m_nXCount && y < g.cellHeight * m_nYCount) {
            column = x / g.cellWidth;
            row = y / g.cellHeight;
        }
    }
    // The selected cell takes no hover, so its selection frame stays visible under the pointer.
    if (column == m_nXSelect && row == m_nYSelect) column = row = -1;
    if (column == m_nXHover && row == m_nYHover) return FALSE;
    m_nXHover = column;
    m_nYHover = row;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// Selects the cell that the last mouse move left hovered; the point itself only has to lie in the
// control. The hover is cleared by the click, so a second click on the same cell finds none,
// returns FALSE and sends no second report.
BOOL CSelectBox::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bDisable || !m_rc.PtInRect(point)) return FALSE;
    BOOL hoverChanged = FALSE, selectChanged = FALSE;
    if (m_nXHover >= 0 && m_nYHover >= 0) {
        selectChanged = m_nXHover != m_nXSelect || m_nYHover != m_nYSelect;
        m_nXSelect = m_nXHover;
        m_nYSelect = m_nYHover;
        m_nXHover = m_nYHover = -1;
        hoverChanged = TRUE;
    }
    if (selectChanged) {
        // A cell past the last item holds nothing to report.
        const int cell = m_nXCount * m_nYSelect + m_nXSelect;
        // Cells count row by row: with 5 columns, column 3 of row 2 is cell 13. The report lives
        // on this stack frame, so a handler must copy whatever it wants to keep.
        SelectBoxSelectInfo info;
        BOOL report = FALSE;
        if (m_bImage && cell < static_cast<int>(m_vecImage.size())) {
            info.kind = 0;
            info.imageIndex = cell;
            m_nSelectImage = cell;
            report = TRUE;
        } else if (!m_bImage && cell < static_cast<int>(m_vecColor.size())) {
            info.kind = 1;
            info.colour = m_vecColor[cell];
            m_clrSelect = info.colour;
            report = TRUE;
        }
        if (report) {
            // The report comes last: the handler may delete the box.
            UpdateControl(FALSE, FALSE);
            SendMessageToParent(MSG_BUTTON_DOWN, 0, reinterpret_cast<LPARAM>(&info));
            return TRUE;
        }
    }
    // An empty cell also ends up here: it becomes selected and is repainted, but the parent hears
    // nothing and the last reported picture or colour stays stored.
    if (!hoverChanged && !selectChanged) return FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// ---- drawing ----------------------------------------------------------------------------------

void CSelectBox::RenderLayers(CDC& dc, int width, int height) {
    const int layerWidth = width + 1;
    const int layer = m_nLayerHeight;
    const Geometry g = GetGeometry();
    m_memDC.BitBlt(0, 0, layerWidth, layer, &dc, m_rc.left, m_rc.top, SRCCOPY);
    if (!g.Usable()) {
        // Cells of no size: the background alone, in every layer.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Select box %s: %d x %d pixels hold no %d x %d grid",
                              m_strName.GetString(), width, height, m_nXCount, m_nYCount);
        m_memDC.BitBlt(0, layer, layerWidth, layer, &m_memDC, 0, 0, SRCCOPY);
        m_memDC.BitBlt(0, 2 * layer, layerWidth, layer, &m_memDC, 0, 0, SRCCOPY);
        return;
    }
    const int cw = g.cellWidth, ch = g.cellHeight, mx = g.marginX, my = g.marginY;
    // The closing grid lines lie one pixel past the last cells. A width of 99 with 3 columns puts
    // lines at 0, 33, 66 and 99, which is why each layer is a pixel wider and higher than the
    // control.
    const int gridRight = mx + cw * m_nXCount, gridBottom = my + ch * m_nYCount;
    const int items = ShownItems();
    {
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        Gdiplus::Pen grid(m_clrFrame, 1.0f);
        for (int i = 0; i <= m_nYCount; ++i) graphics.DrawLine(&grid, mx, my + i * ch, gridRight, my + i * ch);
        for (int j = 0; j <= m_nXCount; ++j) graphics.DrawLine(&grid, mx + j * cw, my, mx + j * cw, gridBottom);
        Gdiplus::SolidBrush brush(Gdiplus::Color(0));
        for (int k = 0; k < items; ++k) {
            // The item fills the inside of its cell only: a cell 33 wide uses pixels 1 to 32 and
            // leaves the lines at 0 and 33 intact. Pictures are stretched to this size without
            // keeping their proportions.
            const Gdiplus::Rect cell(mx + (k % m_nXCount) * cw + 1, my + (k / m_nXCount) * ch + 1, cw - 1, ch - 1);
            if (m_bImage) {
                if (m_vecImage[k])
                    graphics.DrawImage(m_vecImage[k], cell, 0, 0, m_vecImageSize[k].Width, m_vecImageSize[k].Height,
                                       Gdiplus::UnitPixel);
            } else {
                brush.SetColor(m_vecColor[k]);
                graphics.FillRectangle(&brush, cell);
            }
        }
        // GDI+ may still hold back drawing; without this flush the plain GDI copies below could
        // miss part of the items.
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    m_memDC.BitBlt(0, layer, layerWidth, layer, &m_memDC, 0, 0, SRCCOPY);
    m_memDC.BitBlt(0, 2 * layer, layerWidth, layer, &m_memDC, 0, 0, SRCCOPY);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    Gdiplus::SolidBrush hover(m_clrHover);
    // Only cells with an item get the hover colour, so an empty cell looks the same hovered as
    // not.
    for (int k = 0; k < items; ++k)
        graphics.FillRectangle(&hover, mx + (k % m_nXCount) * cw + 1, layer + my + (k / m_nXCount) * ch + 1, cw - 1,
                               ch - 1);
    const int p = m_bImage ? 2 : 1;
    Gdiplus::Pen select(m_clrSelectFrame, static_cast<Gdiplus::REAL>(p));
    // Every cell gets a frame, with or without an item, as empty cells can be selected too. The
    // offsets keep it inside the grid lines: for a cell of 33 it runs from 1 to 32 with the thin
    // pen and from 2 to 32 with the thick one.
    for (int row = 0; row < m_nYCount; ++row) {
        for (int column = 0; column < m_nXCount; ++column)
            graphics.DrawRectangle(&select, mx + column * cw + p, 2 * layer + my + row * ch + p, cw - p - 1,
                                   ch - p - 1);
    }
    graphics.Flush(Gdiplus::FlushIntentionSync);
}

void CSelectBox::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.Width();
    const int height = m_rc.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_bUpdate) {
        // RenderLayers places its layers by this height, so it must be set before the cache is
        // made and filled.
        m_nLayerHeight = height + 1;
        UpdateMemDC(dc, width + 1, 3 * m_nLayerHeight);
        // Still unset after UpdateMemDC means there is no cache to render into, so nothing is
        // drawn this time.
        if (!m_bUpdate) return;
        RenderLayers(dc, width, height);
    }
    const int layer = m_nLayerHeight;
    CopyCache(dc, m_rc.left, m_rc.top, width + 1, height + 1, 0, 0);
    const Geometry g = GetGeometry();
    if (!g.Usable()) return;
    auto copyCell = [&](int column, int row, int source) {
        // The selection and hover may be -1, or lie outside the grid after col or row was lowered.
        if (column < 0 || row < 0 || column >= m_nXCount || row >= m_nYCount) return;
        const int x = g.marginX + column * g.cellWidth, y = g.marginY + row * g.cellHeight;
        // The same cell is read from another layer by adding that layer's first row. For a height
        // of 60 a layer has 61 rows, so a cell at y 20 comes from row 142 of the selection layer.
        CopyCache(dc, m_rc.left + x, m_rc.top + y, g.cellWidth, g.cellHeight, x, source + y);
    };
    copyCell(m_nXSelect, m_nYSelect, 2 * layer);
    copyCell(m_nXHover, m_nYHover, layer);
}
