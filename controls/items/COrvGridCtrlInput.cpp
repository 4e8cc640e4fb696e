// Grid control input: hover and selection, column-width drags, header sorting, check toggles, the
// messages to the parent, queued link actions, cell tooltips, the wheel and the keys.
#include "controls/items/COrvGridCtrl.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/containers/IOrvHostWnd.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <algorithm>
#include <climits>
#include <cstdint>

// ---- hit testing -------------------------------------------------------------------------------

BOOL COrvGridCtrl::PtInRow(CPoint point, int row) const {
    CRect rc = GetRowRect(row);
    if (rc.IsRectEmpty()) return FALSE;
    // From list to window coordinates: with the control at 100, a header of 24 and an offset of
    // 100, a row at 150 in the list is tested at 174.
    rc.OffsetRect(m_rc.left, m_rc.top + m_nHeaderHeight - m_nVirtualTop);
    return rc.PtInRect(point);
}

// Works from the rect RenderRows stored when it last drew the box, so a row not drawn in the
// present layout has no box to hit.
BOOL COrvGridCtrl::PtInRowCheck(CPoint point, int row) const {
    if (row < 0 || row >= GetRowCount()) return FALSE;
    const GridRowInfo& r = *m_vecRows[static_cast<size_t>(row)];
    if (r.checkLayout() != m_nRowLayout || r.checkRect().IsRectEmpty()) return FALSE;
    CRect rc = r.checkRect();
    rc.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top + m_nHeaderHeight - m_nVirtualTop);
    return rc.PtInRect(point);
}

int COrvGridCtrl::HitTestItem(CPoint point, int row) const {
    if (row < 0 || row >= GetRowCount()) return -1;
    // The same limit as in drawing: items without a column can't be hit.
    const size_t cells = std::min(m_vecRows[static_cast<size_t>(row)]->items.size(), m_vecColumns.size());
    for (size_t c = 0; c < cells; ++c) {
        CRect rc = GetItemRect(row, static_cast<int>(c));
        rc.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top + m_nHeaderHeight - m_nVirtualTop);
        // The first cell begins after the fixed left position. When that is 0, the area of the
        // check box and the row's picture belongs to the cell.
        if (c == 0) rc.left += m_nLeftPos;
        if (rc.PtInRect(point)) return static_cast<int>(c);
    }
    return -1;
}

int COrvGridCtrl::RowAtPoint(CPoint point) const {
    // Rows are evenly spaced: the one under the point follows from its height, no walk over them.
    const int64_t y = static_cast<int64_t>(point.y) - m_rc.top - m_nHeaderHeight + m_nVirtualTop;
    // Tested before dividing: -5 / 30 is 0 in C++, which would report the first row for a point
    // above the list.
    if (y < 0) return -1;
    const int64_t row = y / m_nRowHeight;
    // Compared while still 64 bits wide, so the casts below get a value that fits.
    if (row >= GetRowCount()) return -1;
    // The division looks at the height alone; this adds the horizontal test.
    return PtInRow(point, static_cast<int>(row)) ? static_cast<int>(row) : -1;
}

CRect COrvGridCtrl::ColumnZone(int column, BOOL edge) const {
    const CRect& c = m_vecColumns[static_cast<size_t>(column)].rect;
    const int dx = m_rc.left - m_nVirtualLeft;
    // The zones are the header as drawn: without a header there is nothing to press on.
    CRect zone(c.left + dx, m_rc.top, c.right + dx, m_rc.top + m_nHeaderHeight);
    // The grip reaches 2 pixels to either side of the separator. A right edge at 120 with a
    // separator 1 wide gives the zone 118 to 123, the end excluded.
    if (edge) {
        const int sep = m_pControlImage[IMG_COLSEP] ? m_sizeControlImage[IMG_COLSEP].cx : 0;
        zone.left = c.right - 2 + dx;
        zone.right = c.right + sep + 2 + dx;
    }
    return zone;
}

int COrvGridCtrl::HeaderZoneAt(CPoint point) const {
    if (m_nHeaderHeight <= 0) return -1;
    for (int c = 0; c < GetColumnCount(); ++c) {
        if (ColumnZone(c, FALSE).PtInRect(point)) return c;
    }
    return -1;
}

// Where the grips of two narrow columns overlap, the left one wins because the search stops at the
// first hit.
int COrvGridCtrl::EdgeZoneAt(CPoint point) const {
    if (m_nHeaderHeight <= 0) return -1;
    for (int c = 0; c < GetColumnCount(); ++c) {
        if (ColumnZone(c, TRUE).PtInRect(point)) return c;
    }
    return -1;
}

// Stores -1 in the row when the point is on none of its cells. DrawCell reads the value to colour
// the link under the pointer.
void COrvGridCtrl::UpdateHoveredColumn(int row, CPoint point) {
    if (row < 0 || row >= GetRowCount()) return;
    m_vecRows[static_cast<size_t>(row)]->SetHoveredColumn(HitTestItem(point, row));
}

// ---- pointer -----------------------------------------------------------------------------------

BOOL COrvGridCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (GetRowCount() == 0) return FALSE;
    (void)ComputeGeometry();
    // The state is saved before anything changes, so the comparison at the end can tell whether a
    // repaint is needed.
    const int oldHover = m_nHoverRow;
    const int oldDrag = m_nHeaderDrag;
    const BOOL oldEdge = m_bOnColumnEdge;
    // Row indexes can outlast deleted rows, so a stale one is answered with -1 instead of being
    // used on the vector.
    auto hovered = [&](int row) {
        return row >= 0 && row < GetRowCount() ? m_vecRows[static_cast<size_t>(row)]->hoveredColumn() : -1;
    };
    const int oldHoverColumn = hovered(m_nHoverRow);
    const int oldDownColumn = hovered(m_nDownRow);
    const auto inRange = [&](int row) { return row >= 0 && row < GetRowCount(); };

    if (m_rc.PtInRect(point)) {
        if (inRange(m_nHoverRow)) {
            // The usual case, still on the same row: at most the cell has changed, and the method
            // returns before the search for a row and the column-edge part.
            if (PtInRow(point, m_nHoverRow)) {
                UpdateHoveredColumn(m_nHoverRow, point);
                const int column = hovered(m_nHoverRow);
                if (column != oldHoverColumn) Repaint();
                if (m_bGridTooltip) TooltipStep(m_nHoverRow, column);
                return FALSE;
            }
            m_nHoverRow = -1;
        }
        // The selected row is tried before the search, and the hover index stays -1 on it.
        // RenderRows would otherwise give it the hover background in place of the selection's.
        if (inRange(m_nDownRow) && PtInRow(point, m_nDownRow)) {
            UpdateHoveredColumn(m_nDownRow, point);
            m_nHoverRow = -1;
            if (m_bGridTooltip) TooltipStep(m_nDownRow, hovered(m_nDownRow));
        } else {
            const int row = RowAtPoint(point);
            if (row >= 0) {
                m_nHoverRow = row;
                UpdateHoveredColumn(row, point);
            }
        }
    } else {
        m_nHoverRow = -1;
    }

    if (m_bEnableModifyColumn && m_rc.PtInRect(point)) {
        if (m_nHeaderDrag == DRAG_MOVING) {
            // The pointer is passed in column coordinates: window x 250 in a control at 50 with
            // offset 30 becomes 230.
            MoveColumnEdge(m_nDragColumn, point.x + m_nVirtualLeft - m_rc.left);
            return TRUE;
        }
        // Edge state and cursor follow the pointer while no button is down, so a press keeps the
        // state it began with.
        if (!m_bMouseDown) {
            const BOOL onEdge = EdgeZoneAt(point) >= 0;
            m_bOnColumnEdge = onEdge;
            m_nHeaderDrag = DRAG_NONE;
            m_hCursor = LoadCursorW(nullptr, onEdge ? IDC_SIZEWE : IDC_ARROW);
        }
    }
    // Moves that change neither the rows, the cells nor the edge state cause no repaint.
    const bool same = m_nHoverRow == oldHover && m_nHeaderDrag == oldDrag && m_bOnColumnEdge == oldEdge &&
                      hovered(m_nHoverRow) == oldHoverColumn && hovered(m_nDownRow) == oldDownColumn;
    if (same) return FALSE;
    Repaint();
    return TRUE;
}

// Shared by the left and right press, which differ in the message sent. A row newly pressed
// becomes the selection if selecting is enabled; a press on the selected row is reported again
// without a repaint.
BOOL COrvGridCtrl::PressRow(CPoint point, UINT msg) {
    if (GetRowCount() == 0) return FALSE;
    const auto inRange = [&](int row) { return row >= 0 && row < GetRowCount(); };
    if (inRange(m_nHoverRow)) {
        // Presses on a check box are left alone here; the box is toggled when the left button is
        // released.
        if (!PtInRow(point, m_nHoverRow) || PtInRowCheck(point, m_nHoverRow)) return FALSE;
        UpdateHoveredColumn(m_nHoverRow, point);
        if (m_nDownRow == m_nHoverRow) return FALSE;
        const int column = m_vecRows[static_cast<size_t>(m_nHoverRow)]->hoveredColumn();
        // Held in a local because selecting the row resets the hover index before the message is
        // sent.
        int reported = m_nHoverRow;
        if (m_bEnableDownRow) {
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
            reported = m_nDownRow;
        }
        // The report comes last: the handler may delete the row or the grid.
        Repaint();
        SendMessageToParent(msg, static_cast<WPARAM>(reported), static_cast<LPARAM>(column));
        return TRUE;
    }
    // The selected row carries no hover index, so a press on it ends up here.
    if (inRange(m_nDownRow) && PtInRow(point, m_nDownRow) && !PtInRowCheck(point, m_nDownRow)) {
        UpdateHoveredColumn(m_nDownRow, point);
        SendMessageToParent(msg, static_cast<WPARAM>(m_nDownRow),
                            static_cast<LPARAM>(m_vecRows[static_cast<size_t>(m_nDownRow)]->hoveredColumn()));
        return TRUE;
    }
    return FALSE;
}

// Taking the focus makes the arrow keys work after a click. A press on a column edge starts a
// width drag and is not passed on as a row press.
BOOL COrvGridCtrl::OnControlLButtonDown(UINT, CPoint point) {
    SetWindowFocus();
    (void)ComputeGeometry();
    if (!m_bDisable && m_bEnableModifyColumn) {
        const int column = EdgeZoneAt(point);
        if (column >= 0) {
            // A press on the edge already being dragged changes nothing and goes on to the row
            // test.
            const BOOL changed = m_nHeaderDrag != DRAG_MOVING || m_nDragColumn != column;
            m_nHeaderDrag = DRAG_MOVING;
            m_nDragColumn = column;
            if (changed) {
                UpdateControl(FALSE, FALSE);
                return TRUE;
            }
        }
    }
    return PressRow(point, MSG_BUTTON_DOWN);
}

BOOL COrvGridCtrl::OnControlLButtonUp(UINT, CPoint point) {
    (void)ComputeGeometry();
    BOOL dragged = FALSE;
    if (!m_bDisable && m_bEnableModifyColumn) {
        m_nHeaderDrag = EdgeZoneAt(point) >= 0 ? DRAG_ON_EDGE : DRAG_NONE;
        // A drag column is set by a press on an edge, so this tells the end of a drag from a plain
        // release. The width takes its final value from the release point.
        if (m_nDragColumn != -1) {
            dragged = TRUE;
            MoveColumnEdge(m_nDragColumn, point.x + m_nVirtualLeft - m_rc.left);
        }
        m_nDragColumn = -1;
    }
    // The release that ends a width drag is not also a click on the header.
    if (!m_bDisable && m_bSortClick && !dragged) {
        // Clicking the sorted column reverses its order; another column starts ascending. This
        // comes before the test for an empty grid, so header clicks are handled without rows too.
        const int column = HeaderZoneAt(point);
        if (column >= 0) SortItemsByText(column, column == m_nSortColumn ? !m_bSortAscending : TRUE);
    }
    if (GetRowCount() == 0) return FALSE;
    int row = -1;
    if (m_nHoverRow >= 0 && m_nHoverRow < GetRowCount())
        row = m_nHoverRow;
    else if (m_nDownRow >= 0 && m_nDownRow < GetRowCount())
        row = m_nDownRow;
    else
        return FALSE;
    // From here on the release concerns check boxes alone; a release elsewhere on the row sends
    // nothing.
    if (!PtInRow(point, row) || !PtInRowCheck(point, row)) return FALSE;
    GridRowInfo& r = *m_vecRows[static_cast<size_t>(row)];
    // Any state other than 1 becomes checked. The message goes out after the change and the
    // repaint, and r is not used once the handler has run.
    r.check = r.check == 1 ? 0 : 1;
    const int check = r.check;
    Repaint();
    SendMessageToParent(MSG_BUTTON_CHECK, static_cast<WPARAM>(row), static_cast<LPARAM>(check));
    return TRUE;
}

// Finds the row from the point itself, not from the hover or selection index. The cell reported is
// -1 when the point is on the row but on none of its cells.
BOOL COrvGridCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (GetRowCount() == 0 || !m_rc.PtInRect(point)) return FALSE;
    (void)ComputeGeometry();
    const int row = RowAtPoint(point);
    if (row < 0 || PtInRowCheck(point, row)) return FALSE;
    SendMessageToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(row), static_cast<LPARAM>(HitTestItem(point, row)));
    return TRUE;
}

BOOL COrvGridCtrl::OnControlRButtonDown(UINT, CPoint point) {
    if (GetRowCount() == 0) return FALSE;
    SetWindowFocus();
    (void)ComputeGeometry();
    return PressRow(point, MSG_MOUSE_RDOWN);
}

BOOL COrvGridCtrl::OnControlRButtonUp(UINT, CPoint point) {
    if (GetRowCount() == 0) return FALSE;
    (void)ComputeGeometry();
    int row = -1;
    if (m_nHoverRow >= 0 && m_nHoverRow < GetRowCount())
        row = m_nHoverRow;
    else if (m_nDownRow >= 0 && m_nDownRow < GetRowCount())
        row = m_nDownRow;
    else
        return FALSE;
    // The reverse of the left button's test: a right release on a check box is ignored, and one
    // elsewhere on the row is reported.
    if (!PtInRow(point, row) || PtInRowCheck(point, row)) return FALSE;
    UpdateHoveredColumn(row, point);
    const int column = m_vecRows[static_cast<size_t>(row)]->hoveredColumn();
    Repaint();
    SendMessageToParent(MSG_MOUSE_RUP, static_cast<WPARAM>(row), static_cast<LPARAM>(column));
    return TRUE;
}

// ---- wheel and keys ----------------------------------------------------------------------------

BOOL COrvGridCtrl::OnControlScroll(BOOL, UINT nFlags, CPoint) {
    EnsureRowLayout();
    // When all rows fit, the wheel is reported as not handled. Once the list can scroll it counts
    // as handled, even if the bar doesn't move.
    if (static_cast<int64_t>(GetRowCount()) * m_nRowHeight <= BodyHeight()) return FALSE;
    COrvScroll* bar = GetVScroll();
    if (!bar) return FALSE;
    // A flag value of 1 moves one way and any other value the other.
    if (bar->ScrollRow(nFlags == 1 ? 1 : -1)) {
        bar->UpdateControl(TRUE, FALSE);
        Repaint();
    }
    return TRUE;
}

BOOL COrvGridCtrl::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (IsFocusControl() && m_bEnableDownRow && nFlags == 0 && (nChar == VK_UP || nChar == VK_DOWN)) {
        if (nChar == VK_UP) {
            // With the first row or nothing selected, Up does nothing but still counts as handled.
            if (m_nDownRow <= 0) return TRUE;
            // A selection left past the end by deletions moves onto the last row (none when the grid
            // is empty).
            m_nDownRow = std::min(m_nDownRow, GetRowCount()) - 1;
            // Reached by an empty grid with a stale selection: min(3, 0) - 1 leaves it at -1. With
            // 5 rows left, a selection of 7 moves to row 4.
            if (m_nDownRow < 0) return TRUE;
        } else {
            // Covers the empty grid as well, where -1 is compared with -1. Otherwise Down goes to
            // the next row, or to row 0 when none is selected.
            if (m_nDownRow >= GetRowCount() - 1) return TRUE;
            m_nDownRow = m_nDownRow < 0 ? 0 : m_nDownRow + 1;
        }
        // A selection moved by key is scrolled into view and repainted; no row message is sent
        // from here, unlike for a press.
        EnsureVisible(m_nDownRow);
        Repaint();
        return TRUE;
    }
    return COrvPanel::OnControlKeyDown(nChar, nRepCnt, nFlags);
}

// Returns TRUE when the view had to move, and FALSE for an invalid row, a grid without a vertical
// bar or a row already in place.
BOOL COrvGridCtrl::EnsureVisible(int row) {
    (void)ComputeGeometry();
    COrvScroll* bar = GetVScroll();
    if (row < 0 || row >= GetRowCount() || !bar) return FALSE;
    // Widened first, because row times height can pass the int range in a long list.
    const int64_t top = static_cast<int64_t>(row) * m_nRowHeight;
    const int position =
        bar->PositionShowing(static_cast<int64_t>(GetRowCount()) * m_nRowHeight, BodyHeight(), top, top + m_nRowHeight);
    if (position == bar->GetScrollCurrentPos()) return FALSE;
    bar->SetScrollCurrentPos(position);
    bar->UpdateControl(TRUE, FALSE);
    // The view follows at once, so a second call before the next paint sees where it went.
    (void)ComputeGeometry();
    Repaint();
    return TRUE;
}

// ---- column edges ------------------------------------------------------------------------------

void COrvGridCtrl::MoveColumnEdge(int column, int x) {
    if (column < 0 || column >= GetColumnCount()) return;
    const GridColumnInfo& c = m_vecColumns[static_cast<size_t>(column)];
    // A rest column drags from the width it shows, so its edge follows the pointer like any other.
    const int current = c.width == -1 ? c.rect.Width() : c.width;
    // The width grows by the distance from the old right edge to the pointer: width 100, edge 220
    // and pointer 235 give 115.
    const int64_t wanted = static_cast<int64_t>(current) + x - c.rect.right;
    // A pointer dragged past the column's left side would mean a negative width; the move is
    // ignored and the last width stays.
    if (wanted < 0 || wanted > INT_MAX) return;
    // The next column's present width is passed along, or -1 when the dragged column is the last.
    const int next = column + 1 < GetColumnCount() ? m_vecColumns[static_cast<size_t>(column) + 1].width : -1;
    SetColumnWidth(column, static_cast<int>(wanted), next);
}

// ---- tooltips ----------------------------------------------------------------------------------

void COrvGridCtrl::TooltipStep(int row, int column) {
    // Relies on the cut flags DrawCell set when the cell was last drawn. A cut title goes before
    // cut content, and a cell showing everything takes the tip away.
    GridItemInfo* cell = GetItemInfo(row, column);
    if (cell && cell->titleCut)
        ShowItemTooltip(row, column, cell->title);
    else if (cell && cell->contentCut)
        ShowItemTooltip(row, column, cell->content());
    else
        ClearItemTooltip();
}

void COrvGridCtrl::ShowItemTooltip(int row, int column, CString text) {
    if (row < 0 || row >= GetRowCount()) return;
    // Small moves within one cell leave the tip alone. The vertical offset is part of the test
    // because scrolling moves the cell even when row and column are the same.
    if (row == m_nTipRow && column == m_nTipItem && m_nVirtualTop == m_nTipVirtualTop) return;
    GridItemInfo* cell = GetItemInfo(row, column);
    if (cell && (cell->titleCut || cell->contentCut)) {
        CRect rc = GetItemRect(row, column);
        // The cell rect is in list coordinates, while the tip is tied to where the cell stands in
        // the window.
        rc.OffsetRect(m_rc.left - m_nVirtualLeft, m_rc.top + m_nHeaderHeight - m_nVirtualTop);
        SetTooltip(this, text, rc, TRUE, 0);
    } else {
        ClearTooltip();
    }
    // Remembered for the test at the top, whether a tip was set or cleared, so the same cell isn't
    // worked through again on the next move.
    m_nTipRow = row;
    m_nTipItem = column;
    m_nTipVirtualTop = m_nVirtualTop;
}

void COrvGridCtrl::ClearItemTooltip() {
    // The parent dialog is asked first, then the host window. With neither, the remembered cell is
    // kept, since no tip was cleared.
    if (CDlgBase* dialog = GetParentDialog(TRUE)) {
        dialog->ClearTooltip();
    } else if (IOrvHostWnd* host = FindHostWnd()) {
        host->ClearTooltip();
    } else {
        return;
    }
    // Forgetting the cell lets its tip appear again when the pointer comes back to it.
    m_nTipRow = -1;
    m_nTipItem = -1;
    m_nTipVirtualTop = 0;
}

// ---- messages ----------------------------------------------------------------------------------

LRESULT COrvGridCtrl::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The cache holds just the rows that were in view, so a scroll change calls for a new render
    // and not merely another copy.
    if ((uID == 1 || uID == 2) && uMsg == MSG_SCROLL_CHANGE) {
        Repaint();
    } else if (uID == GetID() && uMsg == MSG_BUTTON_DOWN && lParam != -1) {
        GridItemInfo* cell = GetItemInfo(static_cast<int>(wParam), static_cast<int>(lParam));
        // The grid listens to its own row press. A cell with a link action has it queued with the
        // same row and cell, under the button-up message, rather than run inside this handler.
        if (cell && !cell->linkAction().IsEmpty())
            OrvSystem::QueueActionTask(GetID(), MSG_BUTTON_UP, wParam, lParam, m_strName, cell->linkAction(),
                                       m_pParent);
    }
    // The base class gets each message too, including those acted on above.
    return COrvPanel::OnControlMessage(uID, uMsg, wParam, lParam);
}
