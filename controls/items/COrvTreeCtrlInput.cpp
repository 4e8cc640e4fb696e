// Tree control input: hit tests, pointer, wheel and keys turned into hover and selection changes,
// expanding and collapsing, check toggles, messages to the parent, queued link actions and item
// tooltips.
#include "controls/items/COrvTreeCtrl.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
const UINT kVScrollId = 1;

int ClampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Content rectangle moved into the window; 64 bits, since rows far down lie beyond 32 bits of
// offset arithmetic only after the move back.
BOOL PtInMoved(const CRect& rc, int dx, int dy, CPoint point) {
    // Left and top edges belong to the rectangle, right and bottom do not, so a point on the
    // border of two adjoining rows hits just the lower one.
    const int64_t px = point.x, py = point.y;
    return px >= static_cast<int64_t>(rc.left) + dx && px < static_cast<int64_t>(rc.right) + dx &&
           py >= static_cast<int64_t>(rc.top) + dy && py < static_cast<int64_t>(rc.bottom) + dy;
}
}  // namespace

// ---- hit tests ---------------------------------------------------------------------------------

BOOL COrvTreeCtrl::PtInNode(CPoint point, const TreeNodeInfo& node) {
    // Node rectangles are in content coordinates, so the view offset is taken off: with m_rc.top =
    // 100 and an offset of 130, a row at 300 to 350 is hit at 270 to 320. The layout and
    // m_nVirtualTop must be current.
    if (node.bHidden || node.nVisibleRow < 0) return FALSE;
    return PtInMoved(node.rc, m_rc.left, m_rc.top - m_nVirtualTop, point);
}

BOOL COrvTreeCtrl::PtInNodeCheck(CPoint point, const TreeNodeInfo& node) {
    if (node.bHidden || node.nVisibleRow < 0 || node.rcCheck.IsRectEmpty()) return FALSE;
    return PtInMoved(node.rcCheck, m_rc.left, m_rc.top - m_nVirtualTop, point);
}

// Answers the first column whose rectangle holds the point, or -1. Unlike the node rectangle, item
// rectangles are also moved right by m_nLeftPos.
int COrvTreeCtrl::HitTestItem(CPoint point, const TreeNodeInfo& node) {
    if (node.bHidden || node.nVisibleRow < 0) return -1;
    for (size_t i = 0; i < node.vecItems.size(); ++i) {
        if (PtInMoved(node.vecItems[i].rc, m_rc.left + m_nLeftPos, m_rc.top - m_nVirtualTop, point))
            return static_cast<int>(i);
    }
    return -1;
}

// The button reacts over the full row height, not just over its picture, and only for a node with
// children. An item marked bImageItem works as a toggle over its whole rectangle.
BOOL COrvTreeCtrl::PtInToggle(CPoint point, const TreeNodeInfo& node) {
    if (node.bHidden || node.nVisibleRow < 0) return FALSE;
    if (m_toggle.image && node.nChildCount > 0) {
        // The same indentation DrawNodeRow uses: level 2 with a toggle 16 wide gives 32 to 48.
        const int64_t left = static_cast<int64_t>(node.nLevel) * m_toggle.cell.cx;
        const CRect zone(ClampToInt(left), node.rc.top, ClampToInt(left + m_toggle.cell.cx), node.rc.bottom);
        if (PtInMoved(zone, m_rc.left, m_rc.top - m_nVirtualTop, point)) return TRUE;
    }
    for (const TreeItemInfo& item : node.vecItems) {
        if (item.bImageItem && PtInMoved(item.rc, m_rc.left + m_nLeftPos, m_rc.top - m_nVirtualTop, point)) return TRUE;
    }
    return FALSE;
}

int COrvTreeCtrl::NodeIndexAt(CPoint point) {
    EnsureRows();
    if (!m_rc.PtInRect(point)) return -1;
    const int64_t y = static_cast<int64_t>(point.y) - m_rc.top + m_nVirtualTop;
    if (y < 0) return -1;
    const int64_t row = y / m_nRowHeight;
    if (row >= static_cast<int64_t>(m_vecVisible.size())) return -1;
    const int index = m_vecVisible[static_cast<size_t>(row)];
    // The division looks at the height only; this also rejects a point beside the node's
    // rectangle.
    return PtInNode(point, m_vecNodes[index]) ? index : -1;
}

// ---- pointer -----------------------------------------------------------------------------------

void COrvTreeCtrl::TooltipStep(int index, int column) {
    // Relies on the cut flags of the last render. A cut title or link comes before cut content,
    // and a cell with nothing cut, or column -1, clears the tooltip.
    TreeNodeInfo& node = m_vecNodes[index];
    const TreeItemInfo* item = GetItemInfo(node.nNodeId, column);
    if (item && item->bTitleCut)
        ShowItemTooltip(node.nNodeId, column,
                        CString(item->More().strLink.IsEmpty() ? item->strTitle : item->More().strLink));
    else if (item && item->bContentCut)
        ShowItemTooltip(node.nNodeId, column, item->More().strContent);
    else
        ClearItemTooltip();
}

// Tries the hovered row first, then the selected one, and searches by position only when both
// miss. m_nHoverRow and m_nSelectRow are list positions, not visible rows.
BOOL COrvTreeCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (m_vecNodes.empty()) return FALSE;
    EnsureRows();
    const int oldHover = m_nHoverRow;
    BOOL columnsChanged = FALSE;
    auto updateColumn = [&](TreeNodeInfo& node) {
        const int column = HitTestItem(point, node);
        if (column != node.nHoverColumn) columnsChanged = TRUE;
        node.nHoverColumn = column;
    };
    if (m_rc.PtInRect(point)) {
        if (ValidRow(m_nHoverRow)) {
            TreeNodeInfo& node = m_vecNodes[m_nHoverRow];
            if (PtInNode(point, node)) {
                const int before = node.nHoverColumn;
                node.nHoverColumn = HitTestItem(point, node);
                if (node.nHoverColumn != before) Repaint();
                if (m_bGridTooltip) TooltipStep(m_nHoverRow, node.nHoverColumn);
                // The pointer is still on the same row, so at most the column changed; that has
                // been repainted already and FALSE is the answer.
                return FALSE;
            }
            m_nHoverRow = -1;
        }
        if (ValidRow(m_nSelectRow) && PtInNode(point, m_vecNodes[m_nSelectRow])) {
            TreeNodeInfo& node = m_vecNodes[m_nSelectRow];
            updateColumn(node);
            // The selected row is never made the hovered one here. Drawing tests hover before
            // selection, so it would otherwise lose its selection colours under the pointer.
            m_nHoverRow = -1;
            if (m_bGridTooltip) TooltipStep(m_nSelectRow, node.nHoverColumn);
        } else {
            const int index = NodeIndexAt(point);
            if (index >= 0) {
                m_nHoverRow = index;
                updateColumn(m_vecNodes[index]);
            }
        }
    } else {
        m_nHoverRow = -1;
    }
    if (m_nHoverRow == oldHover && !columnsChanged) return FALSE;
    Repaint();
    return TRUE;
}

// Works on the row that the last mouse move found, and falls back to the selected row when none is
// hovered. MSG_BUTTON_DOWN carries the node id and the column, -1 for no column.
BOOL COrvTreeCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (m_vecNodes.empty()) return FALSE;
    EnsureRows();
    // The arrow keys are handled only while the control has the focus.
    SetWindowFocus();
    if (ValidRow(m_nHoverRow)) {
        TreeNodeInfo& node = m_vecNodes[m_nHoverRow];
        // A press on the check box or toggle is left alone: OnControlLButtonUp acts on those.
        if (!PtInNode(point, node) || PtInNodeCheck(point, node) || PtInToggle(point, node)) return FALSE;
        node.nHoverColumn = HitTestItem(point, node);
        if (m_nSelectRow == m_nHoverRow) return FALSE;
        if (m_bDownRow) {
            m_nSelectRow = m_nHoverRow;
            // The row passes from hovered to selected, so further presses on it take the branch
            // for the selected row.
            m_nHoverRow = -1;
        }
        // Copied before the message goes out, because the parent may change the nodes while
        // handling it and node would then refer to a moved or deleted record.
        const int nodeId = node.nNodeId, column = node.nHoverColumn;
        Repaint();
        SendMessageToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(nodeId), column);
        return TRUE;
    }
    if (ValidRow(m_nSelectRow)) {
        TreeNodeInfo& node = m_vecNodes[m_nSelectRow];
        if (PtInNode(point, node) && !PtInNodeCheck(point, node)) {
            node.nHoverColumn = HitTestItem(point, node);
            SendMessageToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(node.nNodeId), node.nHoverColumn);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL COrvTreeCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (m_vecNodes.empty()) return FALSE;
    EnsureRows();
    // A row just selected by the press is no longer hovered, so the selected row stands in for it.
    const int index = ValidRow(m_nHoverRow) ? m_nHoverRow : ValidRow(m_nSelectRow) ? m_nSelectRow : -1;
    if (index < 0) return FALSE;
    TreeNodeInfo& node = m_vecNodes[index];
    if (!PtInNode(point, node)) return FALSE;
    if (PtInNodeCheck(point, node)) {
        node.nCheck = node.nCheck == 1 ? 0 : 1;
        // The new state is stored and copied before the parent hears of it, so a handler that asks
        // for the check reads the new value, and one that deletes the node does no harm to the
        // arguments.
        const int nodeId = node.nNodeId, check = node.nCheck;
        Repaint();
        SendMessageToParent(MSG_BUTTON_CHECK, static_cast<WPARAM>(nodeId), check);
        return TRUE;
    }
    if (PtInToggle(point, node)) {
        node.bCollapsed = !node.bCollapsed;
        // Collapsing or expanding changes which nodes have a row, so the flag alone is not enough
        // and the rows are refreshed.
        RefreshNodeRows();
        return TRUE;
    }
    return FALSE;
}

BOOL COrvTreeCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (m_vecNodes.empty() || !m_rc.PtInRect(point)) return FALSE;
    // Searches by the point itself, so it does not depend on an earlier mouse move having set the
    // hover.
    const int index = NodeIndexAt(point);
    if (index < 0) return FALSE;
    const TreeNodeInfo& node = m_vecNodes[index];
    if (PtInNodeCheck(point, node) || PtInToggle(point, node)) return FALSE;
    SendMessageToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(node.nNodeId), HitTestItem(point, node));
    return TRUE;
}

BOOL COrvTreeCtrl::OnControlScroll(BOOL, UINT nFlags, CPoint) {
    EnsureRows();
    // With all rows in view there is nothing to scroll and the wheel is not taken. Otherwise the
    // answer is TRUE even when the bar does not move.
    if (static_cast<int64_t>(m_nVisibleNodeCount) * m_nRowHeight <= m_rc.Height() || !m_pVScroll) return FALSE;
    if (m_pVScroll->ScrollRow(nFlags == 1 ? 1 : -1)) {
        m_pVScroll->UpdateControl(TRUE, FALSE);
        // The rows follow the bar at once, so the hover found again after the wheel, before the next
        // paint, hits them where they are now.
        m_nVirtualTop = ComputeVirtualTop();
        m_nFirstViewRow = m_nVirtualTop / m_nRowHeight;
        Repaint();
    }
    return TRUE;
}

// ---- keys --------------------------------------------------------------------------------------

BOOL COrvTreeCtrl::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Other keys, keys with flags, and a tree without focus or row selection go to the base class.
    if (IsFocusControl() && m_bDownRow && nFlags == 0 && (nChar == VK_UP || nChar == VK_DOWN)) {
        // A tree emptied by ClearNodes or deletions has no row to move to, whatever was selected.
        if (GetNodeCount() == 0) {
            m_nSelectRow = -1;
            return TRUE;
        }
        if (nChar == VK_UP) {
            if (m_nSelectRow <= 0) return TRUE;
            // A selection past the end, left by deletions, is brought back first: with 5 nodes and
            // 9 selected, Up gives 4, the last node.
            m_nSelectRow = std::min(m_nSelectRow, GetNodeCount()) - 1;
        } else {
            if (m_nSelectRow >= GetNodeCount() - 1) return TRUE;
            m_nSelectRow = m_nSelectRow < 0 ? 0 : m_nSelectRow + 1;
        }
        // The keys step through the node list, not the visible rows, so the next node may lie in a
        // collapsed parent; this call opens it and brings it into view.
        EnsureVisible(m_vecNodes[m_nSelectRow].nNodeId);
        Repaint();
        return TRUE;
    }
    return COrvPanel::OnControlKeyDown(nChar, nRepCnt, nFlags);
}

// Expands first and fetches the record afterwards, since only then does the node have a visible
// row. The node itself is expanded too, not just its parents.
BOOL COrvTreeCtrl::EnsureVisible(int nodeId) {
    if (!ExpandNode(nodeId, TRUE)) return FALSE;
    const TreeNodeInfo* node = GetNodeInfo(nodeId);
    if (!node || node->nVisibleRow < 0) return FALSE;
    if (m_pVScroll) {
        const int64_t top = static_cast<int64_t>(node->nVisibleRow) * m_nRowHeight;
        // The bar gets the total height, the view height and the row's top and bottom, and answers
        // the position that shows the row; it is touched only when that differs from the current
        // one.
        const int position = m_pVScroll->PositionShowing(static_cast<int64_t>(m_nRowHeight) * m_nVisibleNodeCount,
                                                         m_rc.Height(), top, top + m_nRowHeight);
        if (position != m_pVScroll->GetScrollCurrentPos()) {
            m_pVScroll->SetScrollCurrentPos(position);
            m_pVScroll->UpdateControl(TRUE, FALSE);
        }
    }
    // The view follows at once, so a second call before the next paint sees where it went.
    m_nVirtualTop = ComputeVirtualTop();
    m_nFirstViewRow = m_nVirtualTop / m_nRowHeight;
    Repaint();
    return TRUE;
}

// ---- tooltips ----------------------------------------------------------------------------------

void COrvTreeCtrl::ShowItemTooltip(int nodeId, int column, CString text) {
    const TreeNodeInfo* node = GetNodeInfo(nodeId);
    if (!node) return;
    // Mouse moves within one cell come here again and again, so an unchanged node, column and
    // offset does nothing. The offset counts because the tip's rectangle is in window coordinates
    // and goes stale when the rows scroll.
    if (nodeId == m_nTipNode && column == m_nTipItem && m_nVirtualTop == m_nTipVirtualTop) return;
    const TreeItemInfo* item = GetItemInfo(nodeId, column);
    if (item && (item->bTitleCut || item->bContentCut)) {
        CRect rc = item->rc;
        rc.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
        SetTooltip(this, text, rc, TRUE, 0);
    } else {
        ClearTooltip();
    }
    m_nTipNode = nodeId;
    m_nTipItem = column;
    m_nTipVirtualTop = m_nVirtualTop;
}

void COrvTreeCtrl::ClearItemTooltip() {
    if (!GetParentDialog(TRUE) && !FindHostWnd()) return;
    ClearTooltip();
    // Node 0 and column -1 match no real cell, so the next ShowItemTooltip does not take its cell
    // for the one already shown.
    m_nTipNode = 0;
    m_nTipItem = -1;
    m_nTipVirtualTop = 0;
}

// ---- messages ----------------------------------------------------------------------------------

LRESULT COrvTreeCtrl::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uID == kVScrollId && uMsg == MSG_SCROLL_CHANGE) {
        Repaint();
    } else if (uID == m_uID && uMsg == MSG_BUTTON_DOWN && lParam != -1) {
        const TreeItemInfo* item = GetItemInfo(static_cast<int>(wParam), static_cast<int>(lParam));
        if (item && !item->More().strLinkAction.IsEmpty())
            OrvSystem::QueueActionTask(m_uID, MSG_BUTTON_UP, wParam, lParam, m_strName, item->More().strLinkAction,
                                       m_pParent);
    }
    return COrvPanel::OnControlMessage(uID, uMsg, wParam, lParam);
}
