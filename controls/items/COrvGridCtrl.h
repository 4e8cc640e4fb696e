// The grid control ("gridctrl"): a scrolling panel that keeps a table of its own instead of laying out
// child controls: columns with an optional header, rows whose cells carry one or two lines of text,
// an image, a link and hosted controls. It draws only the rows in view, reports clicks, checks and
// link actions, sorts by a column and lets the user drag column widths.
#pragma once
#include "controls/containers/COrvPanel.h"
#include "controls/items/GridColumnInfo.h"
#include "controls/items/GridRowPool.h"
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// Negative, 0 or positive as the first cell sorts before, with or after the second; either may be null.
typedef int (*GridItemCompareFunc)(const GridItemInfo* first, const GridItemInfo* second);

class COrvGridCtrl : public COrvPanel {
    friend class COrvGridCtrlTestApi;

public:
    // Header drag states.
    enum { DRAG_NONE = 0, DRAG_ON_EDGE = 1, DRAG_MOVING = 2 };

    COrvGridCtrl(HWND hWnd, COrvObject* pParent);
    ~COrvGridCtrl() override;

    static CControlBase* CreateIfMatch(LPCTSTR elementName, HWND hWnd, COrvObject* pParent);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"gridctrl"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    UINT UpdatePosition() override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT nFlags, CPoint point) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Columns.
    // Adds a column before index (-1 or past the end: after the last).
    BOOL InsertColumn(int index, CString title, int width = -1,
                      Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0)), UINT align = 0xFFFF,
                      UINT valign = 0xFFFF);
    int SetColumnWidth(int column, int width, int nextWidth = -1);
    int GetTotalColumnWidth() const;
    // The number of columns.
    int GetColumnCount() const { return static_cast<int>(m_vecColumns.size()); }
    const GridColumnInfo* GetColumnInfo(int column) const;

    // Rows and cells.
    // The number of rows.
    int GetRowCount() const { return static_cast<int>(m_vecRows.size()); }
    // Adds a row before index (-1 or past the end: after the last) with the program's id for it and
    // no cell text; answers the new row's index, -1 when there is no memory for it.
    int InsertRow(int index, CString id, int imageIndex = -1,
                  Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0)),
                  CString imageFile = CString(), int rightImageIndex = -1, CString rightImageFile = CString(),
                  int check = -1, Gdiplus::Color backColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0)));
    int InsertRowRecord(int index, GridRowInfo&& row);
    // Sets a cell's text (its second line: content); FALSE when there is no such row or column.
    BOOL SetSubItem(int row, int column, CString title, CString content = CString(), BOOL useTitleFont = FALSE,
                    int imageIndex = -1, Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0)),
                    CString imageFile = CString());
    BOOL SetSubItemLink(int row, int column, CString link, CString linkAction = CString(), int imageIndex = -1,
                        Gdiplus::Color textColor = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0)),
                        CString imageFile = CString());
    BOOL AddSubItemControl(int row, int column, CControlBase* control);
    BOOL RemoveSubItemControl(CString name, UINT id);
    BOOL RemoveSubItemControl(CControlBase* control);
    GridRowInfo* GetRowInfo(int row);
    GridItemInfo* GetItemInfo(int row, int column);
    // A cell's text; empty when there is no such cell.
    CString GetItemText(int row, int column) const;
    // A row's check box: -1 none, 0 unchecked, 1 checked (-1 for no such row).
    int GetRowCheck(int row) const;
    // Sets a row's check box as GetRowCheck reads it; no report is sent.
    void SetRowCheck(int row, int check);
    void SetRowTextColor(int row, Gdiplus::Color color);
    void SetRowBackColor(int row, Gdiplus::Color color);
    // Deletes a row with the controls its cells host; FALSE when there is no such row.
    BOOL DeleteRow(int row);
    // Deletes every row; the columns stay.
    void ClearRows();

    // Sorting.
    // Sorts the rows by the texts of a column; the column becomes the sort column.
    BOOL SortItemsByText(int column, BOOL ascending = TRUE);
    // Sorts the rows by a column with the program's compare function (null: by text).
    BOOL SortItems(GridItemCompareFunc compare, int column, BOOL ascending = TRUE);
    void SetSortColumn(int column) { m_nSortColumn = column; }
    int GetSortColumn() const { return m_nSortColumn; }
    void SetSortAscending(BOOL ascending) { m_bSortAscending = ascending; }
    BOOL GetSortAscending() const { return m_bSortAscending; }
    BOOL GetSortClick() const { return m_bSortClick; }

    // Layout.
    void CalcRowsPos();
    void UpdateHScroll();
    // The row's and the cell's rectangles in content coordinates (row i spans i x row height to
    // (i + 1) x row height); empty when there is no such row or cell.
    CRect GetRowRect(int row) const;
    CRect GetItemRect(int row, int column) const;

    // Drawing and hit testing.
    // Scrolls so that the row shows; FALSE when there is no such row or no bar.
    BOOL EnsureVisible(int row);
    BOOL PtInRow(CPoint point, int row) const;
    BOOL PtInRowCheck(CPoint point, int row) const;
    int HitTestItem(CPoint point, int row) const;
    void MoveColumnEdge(int column, int x);
    void ShowItemTooltip(int row, int column, CString text);
    void ClearItemTooltip();

    int GetHoverRow() const { return m_nHoverRow; }
    // The row last pressed while "down-row" is on, else -1.
    int GetSelectedRow() const { return m_nDownRow; }
    int GetFirstVisibleRow() const { return m_nFirstViewRow; }
    int GetLastVisibleRow() const { return m_nLastViewRow; }
    int GetVerticalOffset() const { return m_nVirtualTop; }
    int GetHorizontalOffset() const { return m_nVirtualLeft; }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    int GetHeaderDragState() const { return m_nHeaderDrag; }
    BOOL IsOnColumnEdge() const { return m_bOnColumnEdge; }
    int GetDragColumn() const { return m_nDragColumn; }

private:
    // What drawing and hit testing share, in pixels.
    struct Geometry {
        int total = 0;     // total column width T
        int view = 0;      // view width V: control width less the bar width
        int rowWidth = 0;  // W: the larger of T and V
        int body = 0;      // height the rows show in
        int first = 0;     // first and last rows in view
        int last = 0;
        int imageHeight = 0;  // rows in view plus the header
        int shift = 0;        // how far the first row in view starts above the body's top
    };

    // Cell image value: "skin:" names, a file with a '.', else a strip cell index.
    // Loads file (when given) as the record's own image and gives the size to draw.
    void LoadCellImage(const CString& file, int index, std::unique_ptr<Gdiplus::Image>& image, CSize& size) const;
    // The same for a cell, whose own image lives in its extra part.
    void LoadItemImage(const CString& file, int index, GridItemInfo& cell) const;
    int OnAttributeControlImage(int which, CString value, BOOL bLoading);
    GridItemInfo* PrepareCell(int row, int column);
    void LayoutColumns();
    int EffectiveWidth(const GridColumnInfo& column, int x) const;
    // Height the rows get: below the header and, while the horizontal bar shows, above it.
    int BodyHeight() const;
    BOOL HScrollShown() const;
    // The deferred part of a row change: bar visibility and range, once before the next use.
    void EnsureRowLayout();
    // Marks the picture stale and asks for one repaint until the next drawing.
    void Repaint();
    Geometry ComputeGeometry();
    void RenderRows(CDC& dc, const Geometry& g);
    // Whether a row draws on its own top line, where the separator above it lies.
    BOOL ReachesRowTop(const GridRowInfo& row) const;
    void DrawCell(Gdiplus::Graphics& graphics, GridRowInfo& row, int rowIndex, int c, int y, int s, int rowWidth,
                  const Geometry& g, Gdiplus::StringFormat& cellFormat);
    void PlaceHostedControls(GridItemInfo& item, CRect cellBox);
    void HideHostedOutside();
    void EnsureFonts();
    BOOL QuickSort(int column, BOOL ascending, GridItemCompareFunc compare);
    // The row under a window point (no scan: rows are evenly spaced), or -1.
    int RowAtPoint(CPoint point) const;
    // The column whose header or edge zone holds the point, or -1.
    int HeaderZoneAt(CPoint point) const;
    int EdgeZoneAt(CPoint point) const;
    CRect ColumnZone(int column, BOOL edge) const;
    void UpdateHoveredColumn(int row, CPoint point);
    BOOL PressRow(CPoint point, UINT msg);
    void TooltipStep(int row, int column);
    void ForgetHosted(CControlBase* control);

    std::vector<GridColumnInfo> m_vecColumns;
    // Holds the row records; declared before the rows so that it outlives them.
    GridRowPool m_rowPool;
    // Each row apart, so sorting and inserting move pointers, not records. The grid owns the rows
    // these point to and hands each back to the pool once, where it deletes or clears rows and in
    // its destructor: a plain pointer a row, half the room of an owner that carries its pool.
    std::vector<GridRowInfo*> m_vecRows;
    CString m_strTitleFont;
    int m_nTitleFontSize = 12;
    int m_nTitleFontStyle = 0;
    UINT m_uHeaderAlign = 0x4000;
    UINT m_uHeaderVAlign = 0x1000;
    Gdiplus::Color m_clrHeader = Gdiplus::Color(255, 32, 32, 32);
    Gdiplus::Color m_clrText = Gdiplus::Color(225, 64, 64, 64);
    Gdiplus::Color m_clrTextHover = Gdiplus::Color(255, 128, 0, 0);
    Gdiplus::Color m_clrTextDown = Gdiplus::Color(255, 0, 112, 235);
    Gdiplus::Color m_clrTitle = Gdiplus::Color(255, 32, 32, 32);
    Gdiplus::Color m_clrSeperator = Gdiplus::Color(0, 0, 0, 0);
    Gdiplus::Color m_clrRowHover = Gdiplus::Color(0, 128, 128, 128);
    Gdiplus::Color m_clrRowCurrent = Gdiplus::Color(0, 128, 128, 128);
    int m_nLeftPos = 0;
    int m_nRowHeight = 50;
    int m_nHeaderHeight = 0;
    int m_nBkTransparent = 30;
    BOOL m_bTextWrap = FALSE;
    BOOL m_bShowColumnSeperator = FALSE;
    int m_nHoverRow = 0;
    int m_nDownRow = -1;
    BOOL m_bEnableDownRow = FALSE;
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int m_nVirtualTop = 0;
    int m_nVirtualLeft = 0;
    BOOL m_bGridTooltip = TRUE;
    int m_nTipRow = -1;
    int m_nTipItem = -1;
    int m_nTipVirtualTop = 0;
    BOOL m_bEnableModifyColumn = FALSE;
    int m_nHeaderDrag = DRAG_NONE;
    BOOL m_bOnColumnEdge = FALSE;
    int m_nDragColumn = -1;
    BOOL m_bSortClick = FALSE;
    BOOL m_bSortAscending = TRUE;
    int m_nSortColumn = -1;

    enum { IMG_HEADER, IMG_SORT, IMG_COLSEP, IMG_SEP, IMG_CHECK, IMG_COUNT };
    Gdiplus::Image* m_pControlImage[IMG_COUNT] = {};
    CSize m_sizeControlImage[IMG_COUNT];

    // Bumped by every row layout: check rectangles drawn before it no longer count.
    unsigned m_nRowLayout = 1;
    BOOL m_bRowLayoutStale = FALSE;
    BOOL m_bRepaintPending = FALSE;
    // How deep the last sort's calls went.
    int m_nLastSortDepth = 0;
    // Controls hosted in cells (children of the grid besides the bars).
    std::vector<CControlBase*> m_vecHosted;
    // Hosted controls placed by the current rendering; the others are hidden.
    std::vector<CControlBase*> m_vecPlaced;
    // Separators of the render under way not yet drawn.
    std::vector<Gdiplus::Rect> m_vecSeparators;

    // GDI+ fonts kept between renderings, made again when the font settings change.
    std::unique_ptr<Gdiplus::Font> m_pTextFont;
    std::unique_ptr<Gdiplus::Font> m_pTitleFont;
    CString m_strMadeTextFont, m_strMadeTitleFont;
    // Widths of the title and the content of the cells drawn, by the texts' fingerprint and whether
    // the title takes the title font: a repaint of the same rows measures nothing again. Kept by the
    // grid rather than in every cell, and forgotten when the fonts are made again or it grows large.
    struct MeasuredTexts {
        int title;
        int content;
    };
    std::unordered_map<uint64_t, MeasuredTexts> m_mapWidths;
    int m_nMadeTextSize = -1, m_nMadeTextStyle = -1, m_nMadeTitleSize = -1, m_nMadeTitleStyle = -1;
};
