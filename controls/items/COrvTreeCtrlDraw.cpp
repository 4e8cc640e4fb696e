// Tree control drawing: the rows in view rendered into the render cache (indentation, toggle
// buttons, check boxes, images, texts, links) with the hosted controls placed beside them, and the
// cache copied to the window.
#include "controls/items/COrvTreeCtrl.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
// Sizes and positions are worked out in 64 bits and come back through here, so a value too large
// for an int stops at the limit instead of wrapping round to the other sign.
int ClampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Cell index of a strip cut into cells of size; nothing when the cell lies outside the picture.
BOOL DrawStripCell(Gdiplus::Graphics& graphics, Gdiplus::Image* image, CSize cell, int index, int x, int y) {
    if (!image || index < 0 || cell.cx <= 0 || cell.cy <= 0) return FALSE;
    // The whole cell must fit in the picture's width: in a strip 100 wide with cells of 16, index
    // 5 ends at 96 and is drawn, index 6 would end at 112 and is refused. Callers that move on by
    // the cell width only after TRUE leave no gap for a missing image.
    if (static_cast<int64_t>(index + 1) * cell.cx > static_cast<int64_t>(image->GetWidth())) return FALSE;
    graphics.DrawImage(image, Gdiplus::Rect(x, y, cell.cx, cell.cy), index * cell.cx, 0, cell.cx, cell.cy,
                       Gdiplus::UnitPixel);
    return TRUE;
}

// Only the value with all four bytes zero means "not set". A colour such as (0, 128, 128, 128)
// counts as set, although its alpha is zero.
BOOL IsNone(const Gdiplus::Color& c) { return c.GetValue() == 0; }
}  // namespace

// What one render shares between its rows.
struct COrvTreeCtrl::DrawKit {
    Gdiplus::Graphics* graphics = nullptr;
    Gdiplus::Font* titleFont = nullptr;
    // Null when m_nFontWidth is not positive; texts that need it are then neither measured nor
    // drawn.
    Gdiplus::Font* font = nullptr;
    Gdiplus::StringFormat* format = nullptr;
    int viewWidth = 0;
    int shift = 0;  // how far row 0 of the cache lies above the control's top
};

// Lays the rows out first, because the offset depends on the visible node count, then renders the
// cache only when it is out of date and copies the part in view. A new first row does not by
// itself cause a render unless the size differs, so whoever changes the offset or the look of a
// row must also have m_bUpdate cleared.
void COrvTreeCtrl::DrawControl(CDC& dc, CRect) {
    EnsureRows();
    const int V = ViewWidth(), H = m_rc.Height();
    const int rh = m_nRowHeight;  // at least 1: the attribute never stores less
    const int offset = ComputeVirtualTop();
    const int first = offset / rh;
    // Stored even when the view is empty and nothing gets painted, since the hit tests subtract
    // this offset.
    m_nVirtualTop = offset;
    m_nFirstViewRow = first;
    if (V <= 0 || H <= 0) return;
    // Enough rows to cover the view at any shift within a row: a partly shown row at the top and
    // one at the bottom.
    const int drawnRows = (H + rh - 1) / rh + 1;
    const int shift = std::max(0, offset - first * rh);
    if (!m_bUpdate || m_nDCWidth != V || m_nDCHeight != drawnRows * rh) RenderRows(dc, V, drawnRows, shift);
    if (!m_memDC.GetSafeHdc()) return;
    CopyCache(dc, m_rc.left, m_rc.top, V, H, 0, shift);
}

// Needs m_nVisibleNodeCount up to date, so the rows must be laid out before the call. It can also
// move the bar: when all rows fit the view, a position left over from a longer list goes back to
// 0.
int COrvTreeCtrl::ComputeVirtualTop() {
    if (!m_pVScroll) return 0;
    // In 64 bits because 50 million rows of 50 pixels already make 2.5 billion, more than an int
    // holds.
    const int64_t total = static_cast<int64_t>(m_nRowHeight) * m_nVisibleNodeCount;
    if (total <= m_rc.Height() && m_pVScroll->GetScrollCurrentPos() != 0) m_pVScroll->SetScrollCurrentPos(0);
    return ClampToInt(m_pVScroll->ViewOffset(total, m_rc.Height()));
}

// Draws drawnRows rows from m_nFirstViewRow on, which the caller must have set, with row k at
// cache line k * rh. Besides the picture it leaves the cut flags for the tooltips and the list of
// hosted controls now showing.
void COrvTreeCtrl::RenderRows(CDC& dc, int viewWidth, int drawnRows, int shift) {
    const int rh = m_nRowHeight, H = m_rc.Height();
    const int imageHeight = drawnRows * rh;
    UpdateMemDC(dc, viewWidth, imageHeight);
    if (!m_memDC.GetSafeHdc()) return;
    m_memDC.BitBlt(0, 0, viewWidth, imageHeight, nullptr, 0, 0, WHITENESS);
    // The background goes in shift lines down, exactly where the copy starts reading, so it stays
    // still against the view while the rows move over it.
    DrawVerticalFade(m_memDC, dc, CRect(0, shift, viewWidth, H + shift),
                     CRect(m_rc.left, m_rc.top, m_rc.left + viewWidth, m_rc.bottom), m_nBkTransparent,
                     m_nBkTransparent);

    m_vecStillShown.clear();
    {
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        BOOL remade = FALSE;
        Gdiplus::Font* titleFont = m_titleFont.Get(m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle, remade);
        Gdiplus::Font* font = m_nFontWidth > 0 ? m_textFont.Get(m_strFont, m_nFontWidth, m_fontStyle, remade) : nullptr;
        // Widths measured with fonts made before no longer count.
        if (remade) m_widths.Forget();
        Gdiplus::StringFormat format;
        ApplyAlignment(format);
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        if (m_nWrap == 0)
            format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);

        DrawKit kit;
        kit.graphics = &graphics;
        kit.titleFont = titleFont;
        kit.font = font;
        kit.format = &format;
        kit.viewWidth = viewWidth;
        kit.shift = shift;
        const int rows = static_cast<int>(m_vecVisible.size());
        for (int k = 0; k < drawnRows; ++k) {
            const int row = m_nFirstViewRow + k;
            if (row < 0 || row >= rows) break;
            // A visible row number is not a list position: nodes inside collapsed parents have no
            // entry in m_vecVisible. The hover and selection tests while drawing use the list
            // position.
            const int index = m_vecVisible[row];
            DrawNodeRow(kit, m_vecNodes[index], index, k * rh);
        }
        // GDI+ may still hold drawing back, and the cache is next read through GDI, so the drawing
        // is forced to finish first.
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    // Only controls shown by an earlier render can be showing now: they alone are looked at.
    for (CControlBase* c : m_vecShownControls) {
        if (std::find(m_vecStillShown.begin(), m_vecStillShown.end(), c) == m_vecStillShown.end() && c->GetShow())
            c->SetControlVisible(FALSE);
    }
    // The swap makes this render's list the one the next render checks. It holds plain pointers
    // that are then dereferenced, so a control must leave the list before it is destroyed.
    m_vecShownControls.swap(m_vecStillShown);
}

// x runs from left to right past the indentation, toggle, check box and image, and the items start
// where it ends. The right image hangs on the view's right edge and does not move x.
void COrvTreeCtrl::DrawNodeRow(const DrawKit& kit, TreeNodeInfo& node, int index, int y) {
    Gdiplus::Graphics& graphics = *kit.graphics;
    const int rh = m_nRowHeight, V = kit.viewWidth;
    const BOOL hover = index == m_nHoverRow;
    const int h = hover ? 1 : 0;
    int x = 0;
    if (m_toggle.image) {
        const int T = m_toggle.cell.cx;
        x = ClampToInt(static_cast<int64_t>(node.nLevel) * T);
        // With a toggle 16 wide, a level 2 node with children has its button at 32 and goes on at
        // 48, while a leaf there goes on at 32. A top-level node gets the button cell even without
        // children.
        if (node.nChildCount > 0 || node.nParentId == 0) {
            // Strip cells used: 0 collapsed, 1 collapsed under the pointer, 3 expanded, 4 expanded
            // under the pointer.
            DrawStripCell(graphics, m_toggle.image.get(), m_toggle.cell, (node.bCollapsed ? 0 : 3) + h, x,
                          y + (rh - m_toggle.cell.cy) / 2);
            x = ClampToInt(static_cast<int64_t>(x) + T);
        }
    }
    Gdiplus::Color back(0, 0, 0, 0);
    // The first colour that is set wins: hover, then selection, then the node's own. The fill
    // starts at x, so the indentation and toggle keep the plain background.
    if (hover && !IsNone(m_clrRowHover))
        back = m_clrRowHover;
    else if (index == m_nSelectRow && !IsNone(m_clrRowCurrent))
        back = m_clrRowCurrent;
    else if (node.bHasBackColor)
        back = node.clrBack;
    if (!IsNone(back) && V > x) {
        Gdiplus::SolidBrush brush(back);
        graphics.FillRectangle(&brush, x, y, V - x, rh);
    }
    if (node.nCheck != -1 && m_check.image) {
        // Unchecked uses cells 0 and 1 (hover), checked uses 2 and 4 (hover).
        const int cell = node.nCheck == 1 ? (hover ? 4 : 2) : (hover ? 1 : 0);
        DrawStripCell(graphics, m_check.image.get(), m_check.cell, cell, x, y + PlacementFor(m_check.cell.cy));
        x += m_check.cell.cx + 3;
    }
    const TreeNodeExtra& more = node.More();
    if (more.pImage) {
        graphics.DrawImage(more.pImage.get(), x, y + PlacementFor(more.sizeImage.cy), more.sizeImage.cx,
                           more.sizeImage.cy);
        x += more.sizeImage.cx + 3;
    } else if (node.nImageIndex != -1 &&
               DrawStripCell(graphics, m_pImage, m_sizeImage, node.nImageIndex, x, y + PlacementFor(m_sizeImage.cy))) {
        x += m_sizeImage.cx + 3;
    }
    if (more.pRightImage) {
        graphics.DrawImage(more.pRightImage.get(), V - more.sizeRightImage.cx - 1,
                           y + PlacementFor(more.sizeRightImage.cy), more.sizeRightImage.cx, more.sizeRightImage.cy);
    } else if (node.nRightImageIndex != -1) {
        DrawStripCell(graphics, m_pImage, m_sizeImage, node.nRightImageIndex, V - m_sizeImage.cx - 1,
                      y + PlacementFor(m_sizeImage.cy));
    }
    // A nonzero m_nLeftPos starts the items at the same place on every level, whatever was drawn
    // before them.
    int s = m_nLeftPos != 0 ? m_nLeftPos : x;
    for (size_t i = 0; i < node.vecItems.size(); ++i) {
        DrawItem(kit, node, index, static_cast<int>(i), y, s);
        const CRect& rc = node.vecItems[i].rc;
        // Column 0 hands on its right edge, later columns add their width: a right edge of 200 and
        // a second column 80 wide start the third at 280. Columns therefore line up although
        // titles are indented differently.
        s = i == 0 ? rc.right : ClampToInt(static_cast<int64_t>(s) + rc.Width());
    }
    if (m_seperator.image) {
        Gdiplus::Image* sep = m_seperator.image.get();
        const int sh = static_cast<int>(sep->GetHeight());
        graphics.DrawImage(sep, Gdiplus::Rect(0, y + rh, V - 2, sh), 0, 0, static_cast<int>(sep->GetWidth()), sh,
                           Gdiplus::UnitPixel);
    }
}

// Draws one cell from s on, in cache coordinates. It also sets bTitleCut and bContentCut, which
// TooltipStep reads later, so tooltips follow the last render.
void COrvTreeCtrl::DrawItem(const DrawKit& kit, TreeNodeInfo& node, int index, int column, int y, int s) {
    Gdiplus::Graphics& graphics = *kit.graphics;
    TreeItemInfo& item = node.vecItems[column];
    const TreeItemExtra& more = item.More();
    const int rh = m_nRowHeight;
    const BOOL hover = index == m_nHoverRow;
    const int h = hover ? 1 : 0;
    const BOOL single = more.strContent.IsEmpty() || !more.strLink.IsEmpty();
    CRect text(s, y + 1, 0, y + 1 + (single ? rh - 2 : rh / 2 - 2));
    // The title column pays for the indentation: with a rectangle 200 wide and s = 48, 152 pixels
    // remain and the text still ends at 200.
    int width = column == 0 ? item.rc.Width() - s : item.rc.Width();
    if (static_cast<int64_t>(s) + width > kit.viewWidth) width -= m_nScrollWidth;
    text.right = ClampToInt(static_cast<int64_t>(s) + width);

    int drawn = -1;
    // An own image with several frames is a strip for the toggle picture further down, so it is
    // not drawn whole here and the shared strip's index is used instead.
    if (!more.pImage || more.nFrameCount > 1) {
        if (item.nImageIndex != -1 &&
            DrawStripCell(graphics, m_pImage, m_sizeImage, item.nImageIndex, s, y + PlacementFor(m_sizeImage.cy)))
            drawn = m_sizeImage.cx;
    } else {
        graphics.DrawImage(more.pImage.get(), s, y + PlacementFor(more.sizeImage.cy), more.sizeImage.cx,
                           more.sizeImage.cy);
        drawn = more.sizeImage.cx;
    }
    const int d = drawn >= 0 ? drawn + 3 : 0;
    text.left += d;
    if (item.bImageItem) {
        const BOOL expanded = !node.bCollapsed;
        if (more.pImage && more.nFrameCount > 0 && more.sizeImage.cx > 0) {
            // With 4 frames, collapsed uses 0 and 1 (hover), expanded 2 and 3 (hover). The upper
            // limit keeps short strips in range: a single frame gives 0 in every state.
            const int frame = std::min(expanded ? more.nFrameCount / 2 + h : h, more.nFrameCount - 1);
            DrawStripCell(graphics, more.pImage.get(), more.sizeImage, frame, s + d, y + (rh - more.sizeImage.cy) / 2);
        } else if (m_collapse.image) {
            DrawStripCell(graphics, m_collapse.image.get(), m_collapse.cell, (expanded ? 4 : 0) + h, s + d,
                          y + (rh - m_collapse.cell.cy) / 2);
        }
    }

    Gdiplus::Color colour = m_clrText;
    if (hover && !IsNone(m_clrTextHover))
        colour = m_clrTextHover;
    else if (index == m_nSelectRow && !IsNone(m_clrTextDown))
        colour = m_clrTextDown;
    else if (!IsNone(item.clrText))
        colour = item.clrText;
    else if (node.bHasTextColor && !IsNone(node.clrText))
        colour = node.clrText;
    const BOOL link = !more.strLink.IsEmpty();
    // A link ignores selection and the node's text colour, and takes the hover colour only while
    // the pointer is over its own column, not just its row.
    if (link)
        colour = (hover && node.nHoverColumn == column) ? m_clrTextHover
                 : !IsNone(item.clrText)                ? item.clrText
                                                        : m_clrText;
    const ItemText& title = link ? more.strLink : item.strTitle;
    Gdiplus::Font* titleFont = item.bUseTitleFont ? kit.titleFont : kit.font;
    // Measured once per text and font while the fonts stay: the cut flags follow the box each render.
    uint64_t key = TextWidthMemo::Fingerprint(title.GetString(), title.GetLength(), more.strContent.GetString(),
                                              more.strContent.GetLength());
    // The same text in the title font has another width, so it needs an entry of its own.
    if (item.bUseTitleFont) key = (key ^ 1u) * 1099511628211ull;
    int titleWidth = 0, contentWidth = 0;
    if (!m_widths.Find(key, titleWidth, contentWidth)) {
        titleWidth = !title.IsEmpty() && titleFont ? GetTextSize(*titleFont, title).Width : 0;
        contentWidth = kit.font && !more.strContent.IsEmpty() ? GetTextSize(*kit.font, more.strContent).Width : 0;
        m_widths.Keep(key, titleWidth, contentWidth);
    }
    // Set before the width test below, so a text whose box has no room at all still counts as cut
    // and can show its tooltip.
    item.bTitleCut = !title.IsEmpty() && titleFont && text.Width() < titleWidth;
    item.bContentCut = !single && kit.font && !more.strContent.IsEmpty() && text.Width() < contentWidth;
    if (text.Width() > 0) {
        if (!title.IsEmpty() && titleFont) {
            Gdiplus::SolidBrush brush(item.bUseTitleFont ? m_clrTitle : colour);
            const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(text.left), static_cast<Gdiplus::REAL>(text.top),
                                     static_cast<Gdiplus::REAL>(text.Width()),
                                     static_cast<Gdiplus::REAL>(text.Height()));
            graphics.DrawString(title.GetString(), title.GetLength(), titleFont, box, kit.format, &brush);
        }
        if (!single && kit.font) {
            Gdiplus::SolidBrush brush(colour);
            const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(text.left),
                                     static_cast<Gdiplus::REAL>(text.top + rh / 2 + 2),
                                     static_cast<Gdiplus::REAL>(text.Width()), static_cast<Gdiplus::REAL>(rh / 2 - 4));
            graphics.DrawString(more.strContent.GetString(), more.strContent.GetLength(), kit.font, box, kit.format,
                                &brush);
        }
    }

    if (more.vecControls.empty()) return;
    CRect box(s, y + 1, text.right, y + rh - 1);
    box.OffsetRect(m_rc.left, m_rc.top - kit.shift);
    for (CControlBase* c : more.vecControls) {
        c->SetPositionWithParent(box);
        const CRect rc = c->GetRect();
        // A control only partly between the top and bottom edges is hidden until it is scrolled
        // fully into view.
        const BOOL inside = rc.top >= m_rc.top && rc.bottom <= m_rc.bottom;
        if (c->GetShow() != inside) c->SetControlVisible(inside);
        if (inside) m_vecStillShown.push_back(c);
    }
}
