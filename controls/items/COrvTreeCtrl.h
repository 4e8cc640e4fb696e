// The tree control ("treectrl"): a scrolling panel that shows one row per visible node of a tree
// kept as one flat node list in display order (every node followed by its whole subtree), with
// indentation, toggle buttons, check boxes, images, texts, links and hosted controls.
#pragma once
#include "controls/containers/COrvPanel.h"
#include "controls/items/MadeFont.h"
#include "controls/items/NodeIdIndex.h"
#include "controls/items/TextWidthMemo.h"
#include "controls/items/TreeColumnInfo.h"
#include "controls/items/TreeNodeInfo.h"
#include <memory>
#include <vector>

class COrvTreeCtrl : public COrvPanel {
public:
    COrvTreeCtrl(HWND hWnd, COrvObject* pParent);
    ~COrvTreeCtrl() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"treectrl"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;
    // Its "column" and "node" elements are the tree's own, read by Load.
    BOOL IsOwnElement(LPCWSTR name) const override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    UINT UpdatePosition() override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- columns and nodes ----
    // Adds a column before index (-1 or past the end: after the last); a node's title is column 0.
    BOOL InsertColumn(int index, CString title, int width = -1, Gdiplus::Color clrText = Gdiplus::Color(0, 0, 0, 0));
    // The parent must be 0 or a node that exists; any other parent id is logged and the node made
    // a top-level node, so that no parent chain can ever close into a loop.
    int InsertNode(int parentId, TreeNodeInfo&& node);
    // Adds a node as the last child of parentId (0: top level) and answers its id; the title goes
    // into column 0.
    int InsertNode(int parentId, CString id, CString title, BOOL collapsed = FALSE, int imageIndex = -1,
                   Gdiplus::Color clrText = Gdiplus::Color(0, 0, 0, 0), CString imageFile = CString(),
                   int rightImageIndex = -1, CString rightImageFile = CString(), int check = -1,
                   Gdiplus::Color clrBack = Gdiplus::Color(0, 0, 0, 0));
    // Sets the text of a node's cell; FALSE when there is no such node or column.
    BOOL SetSubItem(int nodeId, int column, CString title, CString content = CString(), BOOL useTitleFont = FALSE,
                    int imageIndex = -1, Gdiplus::Color clrText = Gdiplus::Color(0, 0, 0, 0),
                    CString imageFile = CString());
    BOOL SetSubItemLink(int nodeId, int column, CString link, CString linkAction, int imageIndex = -1,
                        Gdiplus::Color clrText = Gdiplus::Color(0, 0, 0, 0), CString imageFile = CString());
    BOOL SetSubItemImage(int nodeId, int column, CString imageFile, int frameCount = 0);
    // Copies every field but the rectangle and the controls; the item takes over info's image.
    BOOL SetItemInfo(int nodeId, int column, TreeItemInfo& info);
    BOOL AddSubItemControl(int nodeId, int column, CControlBase* control);
    BOOL RemoveSubItemControl(CString name, UINT id);
    BOOL RemoveSubItemControl(CControlBase* control);
    // Deletes the node together with its whole subtree.
    BOOL DeleteNode(int nodeId);
    // Deletes every node; the columns stay.
    void ClearNodes();
    // Expands the node (and its parents) or collapses it; FALSE when there is no such node.
    BOOL ExpandNode(int nodeId, BOOL expand);
    // Expands a collapsed node, collapses an expanded one; FALSE for a node without children.
    BOOL ToggleNode(int nodeId);
    void RefreshNodeRows();

    // A node's and an item's records, their rectangles and hidden flags laid out first.
    TreeNodeInfo* GetNodeInfo(int nodeId);
    int GetNodeIndex(int nodeId);
    // A node's cell (its text in strTitle), or null.
    TreeItemInfo* GetItemInfo(int nodeId, int column);
    // The id of the node made with that id text, or 0.
    int FindNode(CString id);
    // The parent's id; 0 for a top-level node.
    int GetParentNode(int nodeId);
    int GetNodeLevel(int nodeId);
    BOOL HasChildren(int nodeId);
    int GetChildCount(int nodeId);
    int GetFirstChild(int nodeId);
    int GetNextSibling(int nodeId);
    int GetPrevSibling(int nodeId);
    int GetLastDescendant(int nodeId);
    void HideChildren(int nodeId);
    // A node's check box: -1 none, 0 unchecked, 1 checked.
    int GetNodeCheck(int nodeId);
    // Sets a node's check box as GetNodeCheck reads it; no report is sent.
    BOOL SetNodeCheck(int nodeId, int check);
    BOOL SetNodeTextColor(int nodeId, Gdiplus::Color clr);
    BOOL SetNodeBackColor(int nodeId, Gdiplus::Color clr);
    // The number of nodes, at every level.
    int GetNodeCount() const { return static_cast<int>(m_vecNodes.size()); }
    int GetColumnCount() const { return static_cast<int>(m_vecColumns.size()); }
    const TreeColumnInfo* GetColumnInfo(int column) const;
    // The node at a list position, or null; laid out first like GetNodeInfo.
    TreeNodeInfo* GetNodeAt(int index);

    // ---- hit tests and view ----
    BOOL PtInNode(CPoint point, const TreeNodeInfo& node);
    BOOL PtInNodeCheck(CPoint point, const TreeNodeInfo& node);
    BOOL PtInToggle(CPoint point, const TreeNodeInfo& node);
    int HitTestItem(CPoint point, const TreeNodeInfo& node);
    BOOL EnsureVisible(int nodeId);
    void ShowItemTooltip(int nodeId, int column, CString text);
    void ClearItemTooltip();

    int GetRowHeight() const { return m_nRowHeight; }
    int GetVisibleNodeCount();
    int GetHoverRow() const { return m_nHoverRow; }
    // The position in the node list (GetNodeAt) of the node last pressed, or -1.
    int GetSelectedRow() const { return m_nSelectRow; }
    // Makes the node at that position the selected one; no report is sent.
    void SetSelectedRow(int row) { m_nSelectRow = row; }
    int GetFirstVisibleRow() const { return m_nFirstViewRow; }
    int GetVirtualTop() const { return m_nVirtualTop; }
    int GetNextNodeId() const { return m_nNextNodeId; }
    // Entries of the id-to-position index: one for each live node.
    size_t GetIndexEntryCount() const { return m_index.size(); }
    int GetToggleWidth() const { return m_toggle.cell.cx; }
    BOOL GetRowSelectMode() const { return m_bDownRow; }

protected:
    // The control images: one picture with its cell size, released with the control.
    struct StripImage {
        std::unique_ptr<Gdiplus::Image> image;
        CSize cell;
    };

    int LoadControlImage(StripImage& strip, int cells, CString value);
    void LoadNodes(int parentId, CXmlNode element);
    // The record at the end of the node list gets its id and its place below parentId: the parent's
    // and ancestors' counts, and a move to its position when that is not the end. 0 when no id is left
    // (the record is then dropped). With append the caller knows the end is its place and adds up the
    // ancestors' subtree sizes itself.
    int AdoptLastNode(int parentId, BOOL append);
    // One "node" element: its record and items; children is set to its first nested "node" element.
    int LoadNode(int parentId, CXmlNode element, BOOL append, CXmlNode& children);
    void LoadItem(int nodeId, int column, CXmlNode element);
    // The cell image value rule: a file name (with '.'), a strip index, or nothing.
    // Loads file as a record's own image, or sizes it from the strip for an index.
    void LoadCellImage(const CString& file, int index, std::unique_ptr<Gdiplus::Image>& image, CSize& size);
    // The same for an item's own image, in the item's extra part.
    void LoadItemImage(TreeItemInfo& item, const CString& file, int index);
    TreeItemInfo* PrepareItem(int nodeId, int column);
    void LayOutColumns();
    void PlaceItem(const TreeNodeInfo& node, int column, TreeItemInfo& item) const;
    void PlaceRow(TreeNodeInfo& node, int row);
    // The records as they stand, the layout not caught up: for the operations that change nodes,
    // which must not lay out once a node.
    TreeNodeInfo* NodeOf(int nodeId);
    TreeItemInfo* ItemOf(int nodeId, int column);
    // Lays the rows out again when an operation left them stale.
    void EnsureRows();
    void MarkRowsStale();
    void UpdateBar();
    // Positions from a list index on are written again into the id index.
    void ReindexFrom(int index);
    void RemoveItemControls(TreeItemInfo& item);
    void HideItemControls(TreeNodeInfo& node);
    BOOL ValidRow(int row) const { return row >= 0 && row < static_cast<int>(m_vecNodes.size()); }
    int ViewWidth() const;
    // Vertical offset of the view in pixels, from the bar.
    int ComputeVirtualTop();
    // The node shown at a window point, or -1.
    int NodeIndexAt(CPoint point);
    int PlacementFor(int height) const;
    void Repaint();
    struct DrawKit;
    void RenderRows(CDC& dc, int viewWidth, int drawnRows, int shift);
    void DrawNodeRow(const DrawKit& kit, TreeNodeInfo& node, int index, int y);
    void DrawItem(const DrawKit& kit, TreeNodeInfo& node, int index, int column, int y, int s);
    void TooltipStep(int index, int column);

    std::vector<TreeColumnInfo> m_vecColumns;
    std::vector<TreeNodeInfo> m_vecNodes;
    // Node id -> list position, for the live nodes only: ids are never reused, so an index by id
    // number would grow with every id ever issued (a tree reloaded again and again).
    NodeIdIndex m_index;
    // List positions of the visible nodes in order: row r shows m_vecVisible[r].
    std::vector<int> m_vecVisible;
    int m_nTopLevelCount = 0;
    BOOL m_bRowsStale = FALSE;
    BOOL m_bLoadingNodes = FALSE;

    CString m_strTitleFont;
    int m_nTitleFontSize = 12;
    int m_nTitleFontStyle = 0;
    Gdiplus::Color m_clrText = Gdiplus::Color(225, 64, 64, 64);
    Gdiplus::Color m_clrTextHover = Gdiplus::Color(255, 128, 0, 0);
    Gdiplus::Color m_clrTextDown = Gdiplus::Color(255, 0, 112, 235);
    Gdiplus::Color m_clrTitle = Gdiplus::Color(255, 32, 32, 32);
    Gdiplus::Color m_clrSeperator = Gdiplus::Color(0, 0, 0, 0);
    Gdiplus::Color m_clrRowHover = Gdiplus::Color(0, 128, 128, 128);
    Gdiplus::Color m_clrRowCurrent = Gdiplus::Color(0, 128, 128, 128);
    int m_nLeftPos = 0;
    int m_nRowHeight = 50;
    int m_nBkTransparent = 30;
    int m_nWrap = 0;
    int m_nHoverRow = 0;
    int m_nSelectRow = -1;
    BOOL m_bDownRow = FALSE;
    int m_nFirstViewRow = 0;
    int m_nVirtualTop = 0;
    int m_nVisibleNodeCount = 0;
    BOOL m_bGridTooltip = TRUE;
    int m_nTipNode = 0;
    int m_nTipItem = -1;
    int m_nTipVirtualTop = 0;
    int m_nNextNodeId = 1;
    StripImage m_seperator;
    StripImage m_check;
    StripImage m_collapse;
    StripImage m_toggle;
    // Fonts of the last render and the widths measured with them.
    MadeFont m_titleFont;
    MadeFont m_textFont;
    TextWidthMemo m_widths;
    // Hosted controls the last render showed: only they can need hiding when they leave the view.
    std::vector<CControlBase*> m_vecShownControls;
    std::vector<CControlBase*> m_vecStillShown;
};
