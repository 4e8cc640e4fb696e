// Grid control drawing: the header and the rows in view rendered into the render cache, the bars
// and hosted controls placed, and the part in view copied to the window.
#include "controls/items/COrvGridCtrl.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/items/TextWidthMemo.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Saturates instead of wrapping, so pixel sums made in 64 bits can be stored as int. Row
// 100,000,000 at 30 pixels starts at 3,000,000,000, which comes back as INT_MAX rather than as a
// negative offset.
int ClampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// A colour is "none" when its whole ARGB value is 0. A default-constructed Gdiplus::Color is
// opaque black and so counts as a real colour.
bool IsNone(const Gdiplus::Color& c) { return c.GetValue() == 0; }

// Texts whose widths the grid keeps, a few screens of rows.
const size_t kMaxMeasuredTexts = 4096;

// Any value but the two tested, 0 included, falls back to near alignment. The vertical values in
// LineAlignment are different numbers, so the two settings can't be swapped.
Gdiplus::StringAlignment Alignment(UINT align) {
    if (align == 0x4000) return Gdiplus::StringAlignmentCenter;
    if (align == 0x8000) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

Gdiplus::StringAlignment LineAlignment(UINT valign) {
    if (valign == 0x1000) return Gdiplus::StringAlignmentCenter;
    if (valign == 0x2000) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

// Cell index of a strip of cells size.cx wide; FALSE when the strip has no such cell.
BOOL StripCell(Gdiplus::Image* image, CSize size, int index, Gdiplus::Rect& source) {
    // A missing picture, an unset cell size and a negative index are all answered the same way, so
    // callers need no checks of their own.
    if (!image || size.cx <= 0 || size.cy <= 0 || index < 0) return FALSE;
    // Widened before the multiplication, so a huge index can't wrap round and pass the width test.
    // In an 80 pixel strip of 16 pixel cells, index 4 ends at 80 and passes, while index 5 would
    // end at 96 and is refused.
    const int64_t left = static_cast<int64_t>(index) * size.cx;
    if (left + size.cx > static_cast<int64_t>(image->GetWidth())) return FALSE;
    source = Gdiplus::Rect(static_cast<INT>(left), 0, size.cx, size.cy);
    return TRUE;
}

// Draws the cell at its own size, or nothing when the strip lacks it. The callers move their x on
// by the cell width in both cases, so the text start doesn't depend on whether the cell exists.
void DrawStripCell(Gdiplus::Graphics& graphics, Gdiplus::Image* image, CSize size, int index, int x, int y) {
    Gdiplus::Rect source;
    if (!StripCell(image, size, index, source)) return;
    graphics.DrawImage(image, Gdiplus::Rect(x, y, size.cx, size.cy), source.X, source.Y, source.Width, source.Height,
                       Gdiplus::UnitPixel);
}

// Scales the whole picture into the given box; this is how one small separator picture covers a
// full row width or the height of the body.
void DrawStretched(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int x, int y, int width, int height) {
    if (!image || width <= 0 || height <= 0) return;
    graphics.DrawImage(image, Gdiplus::Rect(x, y, width, height), 0, 0, static_cast<INT>(image->GetWidth()),
                       static_cast<INT>(image->GetHeight()), Gdiplus::UnitPixel);
}

}  // namespace

// ---- geometry ----------------------------------------------------------------------------------

COrvGridCtrl::Geometry COrvGridCtrl::ComputeGeometry() {
    EnsureRowLayout();
    Geometry g;
    g.total = GetTotalColumnWidth();
    // The vertical bar's strip is taken off whether or not the bar is needed. A control 300 wide
    // with a strip of 12 has a view of 288; one narrower than the strip gets 0, not a negative
    // width.
    g.view = std::max(0, m_rc.Width() - m_nScrollWidth);
    // Rows are at least as wide as the view, so their backgrounds reach its right edge when the
    // columns are narrow: columns of 200 in a view of 288 give 288, columns of 500 give 500. This
    // is also the cache width.
    g.rowWidth = std::max(g.total, g.view);
    g.body = BodyHeight();
    const int count = GetRowCount();
    const int64_t totalHeight = static_cast<int64_t>(count) * m_nRowHeight;

    // Both offsets start from 0 and stay there when the grid has no bar for that direction.
    m_nVirtualLeft = 0;
    if (COrvScroll* bar = GetHScroll()) m_nVirtualLeft = ClampToInt(bar->ViewOffset(g.rowWidth, g.view));
    m_nVirtualTop = 0;
    if (COrvScroll* bar = GetVScroll()) {
        // The rows past the body's height are what scrolls; the horizontal bar's strip is not body.
        if (totalHeight <= g.body && bar->GetScrollCurrentPos() != 0) bar->SetScrollCurrentPos(0);
        m_nVirtualTop = ClampToInt(bar->ViewOffset(totalHeight, g.body));
    }
    // The row cut by the top of the body counts as the first one. With rows of 30 and an offset of
    // 100 that is row 3, which starts at 90.
    g.first = m_nVirtualTop / m_nRowHeight;
    // Measured over the full control height, so rows under the horizontal bar are included. With
    // height 224, header 24, offset 100 and rows of 30 this is 300 / 30 = row 10.
    int64_t last = (static_cast<int64_t>(m_rc.Height()) + m_nVirtualTop - m_nHeaderHeight) / m_nRowHeight;
    last = std::min<int64_t>(last, count - 1);
    // An empty grid gives -1 above and is raised to 0 here, so the cache still has the height of
    // one row. Loops over first to last must therefore also test against the row count, as
    // RenderRows does.
    g.last = static_cast<int>(std::max<int64_t>(last, 0));
    // An offset beyond the remaining rows would put the first row after the last; pulling it back
    // keeps the image height at one row or more.
    if (g.first > g.last) g.first = g.last;
    m_nFirstViewRow = g.first;
    m_nLastViewRow = g.last;
    // Header plus whole rows: rows 3 to 10 at 30 pixels and a header of 24 give 264.
    g.imageHeight = ClampToInt(static_cast<int64_t>(g.last - g.first + 1) * m_nRowHeight + m_nHeaderHeight);
    // The part of the first row that is scrolled out above the body. Offset 100 with first row 3
    // gives 100 - 90 = 10; DrawControl skips that many pixels when it copies the rows.
    g.shift =
        std::max(0, ClampToInt(static_cast<int64_t>(m_nVirtualTop) - static_cast<int64_t>(g.first) * m_nRowHeight));
    return g;
}

void COrvGridCtrl::SetControlRect(CRect rc) {
    m_rc = rc;
    if (COrvScroll* bar = GetVScroll())
        bar->SetRect(CRect(rc.right - m_nScrollWidth, rc.top + m_nHeaderHeight, rc.right, rc.bottom));
    // The horizontal bar stops one strip width short of the right edge, which leaves the corner to
    // the vertical bar's column.
    if (COrvScroll* bar = GetHScroll()) {
        // The same comparison decides in DrawControl whether the bar's strip is taken off the
        // rows, so the two have to change together. When the columns fit, the bar keeps the rect
        // it had.
        if (rc.Width() < GetTotalColumnWidth())
            bar->SetRect(CRect(rc.left, rc.bottom - m_nScrollWidth, rc.right - m_nScrollWidth, rc.bottom));
    }
    UpdateHScroll();
    CalcRowsPos();
}

UINT COrvGridCtrl::UpdatePosition() {
    // The grid is no panel of laid-out content: its hosted controls are placed while it draws, and
    // the bars follow its rows and columns, not the extent of its children.
    return CControlBaseFont::UpdatePosition();
}

// Makes a font again when its name, size or style differs from what the current one was made with.
// The kept widths are thrown away at the same time: their key holds the texts and which of the two
// fonts is used, but not that font's properties, so old widths would otherwise be taken for the
// new font.
void COrvGridCtrl::EnsureFonts() {
    if (!m_pTextFont || m_strMadeTextFont != m_strFont || m_nMadeTextSize != m_nFontWidth ||
        m_nMadeTextStyle != m_fontStyle) {
        m_pTextFont = CreateTitleFont();
        m_strMadeTextFont = m_strFont;
        m_nMadeTextSize = m_nFontWidth;
        m_nMadeTextStyle = m_fontStyle;
        m_mapWidths.clear();
    }
    if (!m_pTitleFont || m_strMadeTitleFont != m_strTitleFont || m_nMadeTitleSize != m_nTitleFontSize ||
        m_nMadeTitleStyle != m_nTitleFontStyle) {
        // A title size of 0 or less leaves no title font; header titles and cells that ask for
        // that font then draw no title text.
        m_pTitleFont =
            m_nTitleFontSize > 0
                ? CreatePixelFont(m_strTitleFont, static_cast<Gdiplus::REAL>(m_nTitleFontSize), m_nTitleFontStyle)
                : nullptr;
        m_strMadeTitleFont = m_strTitleFont;
        m_nMadeTitleSize = m_nTitleFontSize;
        m_nMadeTitleStyle = m_nTitleFontStyle;
        m_mapWidths.clear();
    }
}

// ---- drawing -----------------------------------------------------------------------------------

void COrvGridCtrl::DrawControl(CDC& dc, CRect) {
    m_bRepaintPending = FALSE;
    const Geometry g = ComputeGeometry();
    // The cache is rendered again when it is marked stale; otherwise the paint is just the two
    // copies below.
    if (!m_bUpdate) RenderRows(dc, g);
    // Still unset after a render means the cache could not be made in the right size. Nothing is
    // copied, and the next paint tries again.
    if (!m_bUpdate) return;
    // Limited to the cache columns right of the horizontal offset: a cache 500 wide at offset 400
    // has 100 left to copy, whatever the view width.
    const int h = std::min(g.view, m_nDCWidth - m_nVirtualLeft);
    if (h <= 0) return;
    // The header is copied on its own because it moves sideways with the columns but not down with
    // the rows.
    if (m_nHeaderHeight > 0)
        CopyCache(dc, m_rc.left, m_rc.top, h, std::min(m_nHeaderHeight, m_nDCHeight), m_nVirtualLeft, 0);
    // The rows get what the header leaves, less the horizontal bar's strip when the columns are
    // wider than the control.
    int rows = m_rc.Height() - m_nHeaderHeight;
    if (m_rc.Width() < g.total) rows -= m_nScrollWidth;
    // Rows that do not fill the view leave the rest to what lies beneath.
    rows = std::min(rows, m_nDCHeight - g.shift - m_nHeaderHeight);
    if (rows > 0)
        CopyCache(dc, m_rc.left, m_rc.top + m_nHeaderHeight, h, rows, m_nVirtualLeft, g.shift + m_nHeaderHeight);
}

// Fills the cache in its own coordinates: x counts from the left edge of the first column, y from
// the top of the header, with row g.first directly below it. Horizontal scrolling is thus a matter
// of which part is copied, while the rows present depend on the vertical offset at render time.
void COrvGridCtrl::RenderRows(CDC& dc, const Geometry& g) {
    UpdateMemDC(dc, g.rowWidth, g.imageHeight);
    // A missing DC or one left at another size would make the copies read the wrong pixels, so the
    // cache is marked stale and given up for this paint.
    if (!m_memDC.GetSafeHdc() || m_nDCWidth != g.rowWidth || m_nDCHeight != g.imageHeight) {
        m_bUpdate = FALSE;
        return;
    }
    const int left = m_nVirtualLeft;
    // Just the horizontal span in view is cleared and given a background, though the rows below
    // are drawn at full width.
    m_memDC.BitBlt(left, 0, g.view, g.imageHeight, nullptr, 0, 0, WHITENESS);
    if (m_nHeaderHeight > 0)
        DrawVerticalFade(m_memDC, dc, CRect(left, 0, left + g.view, m_nHeaderHeight),
                         CRect(m_rc.left, m_rc.top, m_rc.left + g.view, m_rc.top + m_nHeaderHeight), m_nBkTransparent,
                         m_nBkTransparent);
    {
        // Only as far as the cache reaches: rows that do not fill the view end it early.
        const int top = m_nHeaderHeight + g.shift;
        // In cache lines, the visible bottom lies g.shift lower than in the window. Height 224
        // with shift 10 gives 234; two rows of 30 under a header of 24 make an image of 84, and
        // the smaller value wins.
        const int bottom = std::min(m_rc.Height() + g.shift, g.imageHeight);
        if (bottom > top)
            DrawVerticalFade(m_memDC, dc, CRect(left, top, left + g.view, bottom),
                             CRect(m_rc.left, m_rc.top + m_nHeaderHeight, m_rc.left + g.view,
                                   m_rc.top + m_nHeaderHeight + bottom - top),
                             m_nBkTransparent, m_nBkTransparent);
    }

    // Has to come before the first text: it supplies both fonts and drops widths measured with
    // earlier ones, which DrawCell would otherwise look up.
    EnsureFonts();
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);

    // One format serves all cells. DrawCell sets both alignments anew for each, while trimming and
    // wrapping stay as set here.
    Gdiplus::StringFormat cellFormat;
    cellFormat.SetAlignment(Alignment(m_uAlignment));
    cellFormat.SetLineAlignment(LineAlignment(m_uVAlignment));
    cellFormat.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    if (!m_bTextWrap) cellFormat.SetFormatFlags(0x1800);

    // Header.
    if (m_nHeaderHeight > 0 && !m_vecColumns.empty()) {
        // Placed at the scrolled left edge and as wide as the view, so the header picture stands
        // still in the window while the titles move over it.
        if (m_pControlImage[IMG_HEADER])
            DrawImageFrame(graphics, m_pControlImage[IMG_HEADER], CRect(left, 0, left + g.view, m_nHeaderHeight), 0, 0,
                           static_cast<int>(m_pControlImage[IMG_HEADER]->GetWidth()),
                           static_cast<int>(m_pControlImage[IMG_HEADER]->GetHeight()), 0);
        Gdiplus::StringFormat headerFormat;
        headerFormat.SetAlignment(Alignment(m_uHeaderAlign));
        headerFormat.SetLineAlignment(LineAlignment(m_uHeaderVAlign));
        if (!m_bTextWrap) headerFormat.SetFormatFlags(0x1800);
        Gdiplus::SolidBrush headerBrush(m_clrHeader);
        int x = 0;
        for (size_t c = 0; c < m_vecColumns.size(); ++c) {
            const GridColumnInfo& column = m_vecColumns[c];
            // Width -1 marks a column that takes the rest of the control: after a column of 100 in
            // a control of 300 it gets 200. The column lines over the rows use the same rule
            // further down and must stay in step with this one.
            const int w = column.width == -1 ? m_rc.Width() - x : column.width;
            // The last column has no neighbour to be set apart from, so it gets no separator.
            if (m_pControlImage[IMG_COLSEP] && c + 1 < m_vecColumns.size())
                DrawStretched(graphics, m_pControlImage[IMG_COLSEP], x + w, 0,
                              static_cast<int>(m_pControlImage[IMG_COLSEP]->GetWidth()), m_nHeaderHeight - 1);
            if (m_pTitleFont && !column.title.IsEmpty())
                graphics.DrawString(column.title.GetString(), column.title.GetLength(), m_pTitleFont.get(),
                                    Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), 0, static_cast<Gdiplus::REAL>(w),
                                                   static_cast<Gdiplus::REAL>(m_nHeaderHeight - 1)),
                                    &headerFormat, &headerBrush);
            if (m_pControlImage[IMG_SORT] && static_cast<int>(c) == m_nSortColumn) {
                const CSize cell = m_sizeControlImage[IMG_SORT];
                // Cell 4 is used for ascending and cell 0 for descending order. The picture ends 5
                // pixels before the column's right edge: for an edge at 200 and a cell 9 wide it
                // starts at 186.
                DrawStripCell(graphics, m_pControlImage[IMG_SORT], cell, m_bSortAscending ? 4 : 0, x + w - cell.cx - 5,
                              (m_nHeaderHeight - cell.cy) / 2 + 1);
            }
            x = ClampToInt(static_cast<int64_t>(x) + w);
        }
    }

    // Rows in view. Separators of a colour wait and go in one fill: each lies on the next row's top
    // line, which that row touches only with its background or a picture taller than the row, and
    // those are drawn after the separators waiting.
    m_vecPlaced.clear();
    m_vecSeparators.clear();
    // Draws the waiting lines in one call and empties the list, so no line is painted twice. It
    // may be called with nothing waiting.
    auto drawSeparators = [&]() {
        if (m_vecSeparators.empty()) return;
        Gdiplus::SolidBrush brush(m_clrSeperator);
        graphics.FillRectangles(&brush, m_vecSeparators.data(), static_cast<INT>(m_vecSeparators.size()));
        m_vecSeparators.clear();
    };
    // The second test matters for an empty grid, where first and last are both 0 but there is no
    // row 0.
    for (int i = g.first; i <= g.last && i < GetRowCount(); ++i) {
        GridRowInfo& row = *m_vecRows[static_cast<size_t>(i)];
        const int k = i - g.first;
        const int y = m_nHeaderHeight + k * m_nRowHeight;
        // The row's top in the full, unscrolled list, unlike y, which is its place in the cache.
        // The check box rect is stored from this one, so it stays right when the view scrolls.
        const int rowTop = ClampToInt(static_cast<int64_t>(i) * m_nRowHeight);
        const Gdiplus::Color* back = nullptr;
        // Hover goes before selection, and selection before the row's own colour. A state whose
        // colour is none falls through to the next, so a row can keep its own background while
        // hovered.
        if (i == m_nHoverRow && !IsNone(m_clrRowHover))
            back = &m_clrRowHover;
        else if (i == m_nDownRow && !IsNone(m_clrRowCurrent))
            back = &m_clrRowCurrent;
        else if (row.hasBackColor)
            back = &row.backColor;
        // Ten plain rows thus cost a single fill. If the sixth has a background, the lines above
        // it are drawn first, and its fill then covers the one on its top line.
        if (back || ReachesRowTop(row)) drawSeparators();
        if (back) {
            Gdiplus::SolidBrush brush(*back);
            graphics.FillRectangle(&brush, 0, y, g.rowWidth, m_nRowHeight);
        }
        // Pictures sit 3 pixels down unless they are more than half the row or centring is set. In
        // a row of 30, a height of 10 gives 3, or 11 when centred, and a height of 16 gives 8.
        // DrawCell has the same rule, and ReachesRowTop depends on both.
        auto placement = [&](int height) {
            if (m_nRowHeight < 2 * height || m_uVAlignment == 0x1000) return (m_nRowHeight - height) / 2 + 1;
            return 3;
        };
        int x = 0;
        // A check value of -1 means the row has no box; then nothing is drawn and the content
        // starts at the left edge.
        if (row.check != -1 && m_pControlImage[IMG_CHECK]) {
            const CSize cell = m_sizeControlImage[IMG_CHECK];
            const bool hover = i == m_nHoverRow;
            // Cells 0 and 1 are unchecked, plain and hovered; cells 2 and 4 are checked, plain and
            // hovered.
            const int index = row.check == 1 ? (hover ? 4 : 2) : (hover ? 1 : 0);
            const int p = placement(cell.cy);
            DrawStripCell(graphics, m_pControlImage[IMG_CHECK], cell, index, x, y + p);
            GridRowExtra& extra = row.Extra();
            // Kept for PtInRowCheck, which adds the scroll offsets of the moment. The layout
            // number stored with it lets that test reject a rect recorded under a different row
            // layout.
            extra.checkRect = CRect(x, rowTop + p, x + cell.cx, rowTop + p + cell.cy);
            extra.checkLayout = m_nRowLayout;
            x += cell.cx + 3;
        }
        // The row's own picture wins over an index into the shared strip; the two are not drawn
        // together.
        if (Gdiplus::Image* own = row.image()) {
            const CSize size = row.imageSize();
            graphics.DrawImage(own, x, y + placement(size.cy), size.cx, size.cy);
            x += size.cx + 3;
        } else if (row.imageIndex() != -1 && m_pImage) {
            DrawStripCell(graphics, m_pImage, m_sizeImage, row.imageIndex(), x, y + placement(m_sizeImage.cy));
            x += m_sizeImage.cx + 3;
        }
        // Right-hand pictures are set back from the row's right edge and don't move x, so the
        // cells aren't narrowed for them.
        if (Gdiplus::Image* own = row.rightImage()) {
            const CSize size = row.rightImageSize();
            graphics.DrawImage(own, g.rowWidth - size.cx - 1, y + placement(size.cy), size.cx, size.cy);
        } else if (row.rightImageIndex() != -1 && m_pImage) {
            DrawStripCell(graphics, m_pImage, m_sizeImage, row.rightImageIndex(), g.rowWidth - m_sizeImage.cx - 1,
                          y + placement(m_sizeImage.cy));
        }
        // A nonzero left position overrides the room taken by check box and picture. At 0, a 16
        // pixel box with its gap of 3 makes the first cell start at 19.
        int s = m_nLeftPos != 0 ? m_nLeftPos : x;
        // A row may hold more or fewer items than there are columns; the shorter of the two sets
        // the limit.
        for (size_t c = 0; c < row.items.size() && c < m_vecColumns.size(); ++c) {
            DrawCell(graphics, row, i, static_cast<int>(c), y, s, g.rowWidth, g, cellFormat);
            // The first cell may start after the row's pictures, so the second is placed from the
            // first column's right edge and not from s plus a width. From there on widths are
            // simply added.
            if (c == 0)
                s = m_vecColumns[0].rect.right;
            else
                s = ClampToInt(static_cast<int64_t>(s) + m_vecColumns[c].rect.Width());
        }
        // A separator picture goes out at once and takes the place of the coloured line.
        if (m_pControlImage[IMG_SEP]) {
            DrawStretched(graphics, m_pControlImage[IMG_SEP], 0, y + m_nRowHeight, g.rowWidth - 2,
                          static_cast<int>(m_pControlImage[IMG_SEP]->GetHeight()));
        } else if (!IsNone(m_clrSeperator)) {
            m_vecSeparators.push_back(Gdiplus::Rect(0, y + m_nRowHeight, g.rowWidth - 2, 1));
        }
    }
    // Lines that no later row forced out are still waiting here.
    drawSeparators();

    // Drawn after the rows so that their backgrounds don't cover the column lines.
    if (m_bShowColumnSeperator && m_pControlImage[IMG_COLSEP]) {
        int x = 0;
        for (size_t c = 0; c + 1 < m_vecColumns.size(); ++c) {
            const GridColumnInfo& column = m_vecColumns[c];
            const int w = column.width == -1 ? m_rc.Width() - x : column.width;
            DrawStretched(graphics, m_pControlImage[IMG_COLSEP], x + w, m_nHeaderHeight,
                          static_cast<int>(m_pControlImage[IMG_COLSEP]->GetWidth()), g.imageHeight - m_nHeaderHeight);
            x = ClampToInt(static_cast<int64_t>(x) + w);
        }
    }
    // Needs the finished list of controls placed by the loop above; called earlier, it would hide
    // controls whose rows are still to come.
    HideHostedOutside();
}

// Tells RenderRows to draw the waiting lines before this row. In a row of 30, a centred picture of
// 32 gets offset (30 - 32) / 2 + 1 = 0 and touches the top line, while one of 31 gets 1. A
// needless TRUE costs one extra fill; a wrong FALSE would put a line across a picture, so any new
// picture in a row must be added here.
BOOL COrvGridCtrl::ReachesRowTop(const GridRowInfo& row) const {
    // A picture is placed at least one pixel below the row's top unless it is taller than the row
    // by more than one pixel.
    const int tallest = m_nRowHeight + 1;
    if (row.check != -1 && m_pControlImage[IMG_CHECK] && m_sizeControlImage[IMG_CHECK].cy > tallest) return TRUE;
    if (row.image() ? row.imageSize().cy > tallest : row.imageIndex() != -1 && m_pImage && m_sizeImage.cy > tallest)
        return TRUE;
    if (row.rightImage() ? row.rightImageSize().cy > tallest
                         : row.rightImageIndex() != -1 && m_pImage && m_sizeImage.cy > tallest)
        return TRUE;
    for (const GridItemInfo& item : row.items) {
        if (item.image() ? item.imageSize.cy > tallest : item.imageIndex != -1 && m_pImage && m_sizeImage.cy > tallest)
            return TRUE;
    }
    return FALSE;
}

// Draws one cell and refreshes what other methods read later: the cut flags behind the tooltips
// and the positions of hosted controls. Here s is the cell's left edge in the cache and y the top
// of its row.
void COrvGridCtrl::DrawCell(Gdiplus::Graphics& graphics, GridRowInfo& row, int rowIndex, int c, int y, int s,
                            int rowWidth, const Geometry& g, Gdiplus::StringFormat& cellFormat) {
    GridItemInfo& item = row.items[static_cast<size_t>(c)];
    const GridColumnInfo& column = m_vecColumns[static_cast<size_t>(c)];
    // A link is shown alone: it takes the title's place, gets the full row height, and the content
    // line is left out.
    const bool single = item.content().IsEmpty() || !item.link().IsEmpty();
    const int cellWidth = column.rect.Width();
    // The first cell ends at its column's edge wherever it starts: a column of 120 with s at 19
    // leaves 101. Later cells take their full column width. In a row of 40 the box is 38 high for
    // a single text and 18 for the title of a pair.
    CRect text(s, y + 1, s + (c == 0 ? cellWidth - s : cellWidth),
               y + 1 + (single ? m_nRowHeight - 2 : m_nRowHeight / 2 - 2));
    // A cell ending at 300 in a row 288 wide gives up a bar strip of 12 and ends at 288.
    if (text.right > rowWidth) text.right -= m_nScrollWidth;
    auto placement = [&](int height) {
        if (m_nRowHeight < 2 * height || m_uVAlignment == 0x1000) return (m_nRowHeight - height) / 2 + 1;
        return 3;
    };
    int drawn = -1;
    if (Gdiplus::Image* own = item.image()) {
        graphics.DrawImage(own, s, y + placement(item.imageSize.cy), item.imageSize.cx, item.imageSize.cy);
        drawn = item.imageSize.cx;
    } else if (item.imageIndex != -1 && m_pImage) {
        DrawStripCell(graphics, m_pImage, m_sizeImage, item.imageIndex, s, y + placement(m_sizeImage.cy));
        drawn = m_sizeImage.cx;
    }
    // The text starts 3 pixels after the picture, which also narrows the width the cut flags are
    // compared with.
    if (drawn >= 0) text.left += drawn + 3;

    // Hover and selection come first, then the cell's own colour, then the row's, then the grid's
    // text colour.
    const Gdiplus::Color* color = &m_clrText;
    if (rowIndex == m_nHoverRow && !IsNone(m_clrTextHover))
        color = &m_clrTextHover;
    else if (rowIndex == m_nDownRow && !IsNone(m_clrTextDown))
        color = &m_clrTextDown;
    else if (!IsNone(item.textColor))
        color = &item.textColor;
    else if (row.hasTextColor)
        color = &row.textColor;

    const bool hasLink = !item.link().IsEmpty();
    // For a link the choice is made again: the hover colour needs the pointer on this very cell,
    // not just on the row, and the selection and row colours don't apply.
    if (hasLink) {
        if (rowIndex == m_nHoverRow && row.hoveredColumn() == c)
            color = &m_clrTextHover;
        else if (!IsNone(item.textColor))
            color = &item.textColor;
        else
            color = &m_clrText;
    }
    // A title in the title font also takes the title colour, so hover and selection don't recolour
    // it. The content line below keeps the colour chosen above.
    Gdiplus::Font* titleFont = item.useTitleFont ? m_pTitleFont.get() : m_pTextFont.get();
    const Gdiplus::Color& titleColor = item.useTitleFont ? m_clrTitle : *color;
    const CString& first = hasLink ? item.link() : item.title;
    // Measured once per text and font: a repaint of the same rows measures nothing again, while the
    // cut flags below always follow the texts the cell holds now.
    const uint64_t texts = TextWidthMemo::Fingerprint(item.title, item.content()) ^ (item.useTitleFont ? 1 : 0);
    auto known = m_mapWidths.find(texts);
    if (known == m_mapWidths.end()) {
        // Only the cells drawn are measured: a bound on the kept widths costs a measuring now and then.
        if (m_mapWidths.size() >= kMaxMeasuredTexts) m_mapWidths.clear();
        MeasuredTexts widths;
        // An empty text or a missing font counts as width 0.
        widths.title = titleFont && !item.title.IsEmpty() ? GetTextSize(*titleFont, item.title).Width : 0;
        widths.content = m_pTextFont && !item.content().IsEmpty() ? GetTextSize(*m_pTextFont, item.content()).Width : 0;
        known = m_mapWidths.emplace(texts, widths).first;
    }
    // A title of 130 pixels in a box of 101 is marked as cut, and TooltipStep then offers the full
    // text.
    item.titleCut = text.Width() < known->second.title;
    item.contentCut = text.Width() < known->second.content;

    // 0xFFFF means the column sets no alignment of its own. Both values are set for each cell,
    // since the format still carries those of the cell before.
    cellFormat.SetAlignment(Alignment(column.align != 0xFFFF ? column.align : m_uAlignment));
    cellFormat.SetLineAlignment(LineAlignment(column.valign != 0xFFFF ? column.valign : m_uVAlignment));
    if (titleFont && !first.IsEmpty() && text.Width() > 0 && text.Height() > 0) {
        Gdiplus::SolidBrush brush(titleColor);
        graphics.DrawString(
            first.GetString(), first.GetLength(), titleFont,
            Gdiplus::RectF(static_cast<Gdiplus::REAL>(text.left), static_cast<Gdiplus::REAL>(text.top),
                           static_cast<Gdiplus::REAL>(text.Width()), static_cast<Gdiplus::REAL>(text.Height())),
            &cellFormat, &brush);
    }
    if (!single && m_pTextFont && text.Width() > 0) {
        Gdiplus::SolidBrush brush(*color);
        // In a row of 40 the content starts 23 pixels below the row's top and is 16 high, ending
        // one pixel before the row does. Rows under 10 pixels leave no height, and the content is
        // dropped.
        const int top = text.top + m_nRowHeight / 2 + 2;
        const int height = m_nRowHeight / 2 - 4;
        if (height > 0)
            graphics.DrawString(
                item.content().GetString(), item.content().GetLength(), m_pTextFont.get(),
                Gdiplus::RectF(static_cast<Gdiplus::REAL>(text.left), static_cast<Gdiplus::REAL>(top),
                               static_cast<Gdiplus::REAL>(text.Width()), static_cast<Gdiplus::REAL>(height)),
                &cellFormat, &brush);
    }
    if (!item.controls().empty()) {
        CRect box(s, y + 1, text.right, y + m_nRowHeight - 1);
        box.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top - g.shift);
        PlaceHostedControls(item, box);
    }
}

// ---- hosted controls ---------------------------------------------------------------------------

void COrvGridCtrl::PlaceHostedControls(GridItemInfo& item, CRect cellBox) {
    // Hosted controls may show in the body but not over the header.
    const CRect area(m_rc.left, m_rc.top + m_nHeaderHeight, m_rc.right, m_rc.bottom);
    for (CControlBase* control : item.controls()) {
        control->SetPositionWithParent(cellBox);
        const CRect rc = control->GetRect();
        CRect inside;
        // A control shows when it lies wholly in the body. One cut by the header or the bottom
        // edge is hidden until scrolling brings it in completely.
        const BOOL show = inside.IntersectRect(rc, area) && inside == rc;
        if (control->GetShow() != show) control->SetControlVisible(show);
        // Recorded even when just hidden, because the list means "handled in this render";
        // HideHostedOutside leaves these controls as they were set here.
        m_vecPlaced.push_back(control);
    }
}

// Hides hosted controls whose cells were not drawn in this render, for example because their rows
// scrolled away.
void COrvGridCtrl::HideHostedOutside() {
    // Only the hosted controls are walked, never the rows: hiding costs what is hosted, not the row count.
    for (size_t i = 0; i < m_vecHosted.size(); ++i) {
        CControlBase* control = m_vecHosted[i];
        if (!control->GetShow()) continue;
        if (std::find(m_vecPlaced.begin(), m_vecPlaced.end(), control) != m_vecPlaced.end()) continue;
        control->SetControlVisible(FALSE);
    }
}
