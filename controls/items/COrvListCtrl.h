// The list control ("listctrl"): a scrolling list of rows of equal height, each with an optional
// check box, left and right pictures, a title, a second text line, a right-aligned time text and
// up to two links. Rows are no child controls: row i lies at i x row height, so inserting,
// deleting and scrolling never walk the rows, and drawing visits only the rows in view.
#pragma once
#include "controls/containers/COrvPanel.h"
#include "controls/items/ListRowInfo.h"
#include "controls/items/RecordPool.h"
#include "controls/items/TextWidthMemo.h"
#include <cstdint>
#include <memory>
#include <vector>

class COrvListCtrl : public COrvPanel {
    friend class COrvListCtrlTestApi;

public:
    COrvListCtrl(HWND hWnd, COrvObject* pParent);
    ~COrvListCtrl() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"listctrl"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;
    BOOL LoadControls(CRect rc, CXmlNode node) override;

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

    // Adds a row before index (-1 or past the end: after the last); check -1 gives it no check box, 0
    // or 1 one; a colour of value 0 keeps the list's. Answers the new row's index, -1 without memory.
    int InsertItem(int index, CString id, CString title, CString content, CString time, int imageIndex,
                   Gdiplus::Color textColour, CString imageFile, int rightImageIndex, CString rightImageFile,
                   CString link1, CString linkAction1, CString link2, CString linkAction2, int check,
                   Gdiplus::Color backColour);
    // The same with a title only (no id, second line, time or pictures).
    int InsertItem(int index, CString title, int check, Gdiplus::Color textColour, int imageIndex, CString link1,
                   CString linkAction1, CString link2, CString linkAction2, Gdiplus::Color backColour);
    // Deletes a row; FALSE when there is no such row.
    BOOL DeleteItem(int index);
    // Deletes every row.
    void ClearItems();
    // A row's record (its texts in strTitle, strContent, ...), or null.
    ListRowInfo* GetItemInfo(int index);
    // The number of rows.
    int GetItemCount() const { return static_cast<int>(m_vecItems.size()); }
    // A row's check box: -1 none, 0 unchecked, 1 checked.
    int GetItemCheck(int index) const;
    // Sets a row's check box as GetItemCheck reads it; no report is sent.
    void SetItemCheck(int index, int check);
    void SetItemBackColor(int index, Gdiplus::Color colour);
    void SetItemTextColor(int index, Gdiplus::Color colour);
    void CalcItemsPos();
    BOOL EnsureVisible(int index);

    // Rectangles in row-stack coordinates (relative to the list's top-left, unscrolled); empty for
    // an index out of range or a part not drawn yet.
    CRect GetItemRect(int index) const;
    CRect GetItemCheckRect(int index) const;
    CRect GetItemLinkRect(int index, int link) const;

    int GetRowHeight() const { return m_nRowHeight; }
    int GetHoverRow() const { return m_nHoverRow; }
    // The row last pressed, or -1.
    int GetSelectRow() const { return m_nDownRow; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    int64_t GetScrollOffset() const { return m_nVirtualTop; }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    CSize GetCheckCell() const { return m_sizeCheck; }

protected:
    // The bar's maximum and visibility for the current rows.
    void UpdateBar();
    // The offset (pixels of the row stack above the view) for the bar's current position.
    int64_t ComputeOffset();
    // Repaint request with the cache marked stale; while one is already on its way to the window
    // only the cache is marked, so appending many rows asks the window for one paint.
    void RequestRepaint();
    int ViewWidth() const;
    int HitRow(CPoint point) const;
    int HitLink(int index, CPoint point) const;
    BOOL PointInRow(int index, CPoint point) const;
    BOOL PointInCheck(int index, CPoint point) const;
    void UpdateRowTooltip(int index);
    void LoadRows(CXmlNode node);
    BOOL LoadRowImage(CString file, std::unique_ptr<Gdiplus::Image>& out, CSize& size);
    void PrepareFonts();
    void RenderRows(CDC& dc, int first, int last, int cacheHeight, int skip, int viewWidth, int viewHeight);
    struct RowKit;
    void RenderRow(const RowKit& kit, int index, int y);
    void QueueLinkAction(int index, int link);

    using ListRowPool = RecordPool<ListRowInfo>;
    // Records live in the pool, which must outlive the rows handed out from it. Growing and
    // inserting move pointers, and a row's address stays the same while it lives. The list owns
    // the rows it points to and hands them back through the pool's ReleaseFrom: a plain pointer a row, half
    // the room of an owner that carries its pool.
    ListRowPool m_rowPool;
    std::vector<ListRowInfo*> m_vecItems;
    CString m_strFontTitle;
    int m_nFontTitleWidth = 12;
    int m_fontTitleStyle = 0;
    Gdiplus::Color m_clrText;
    Gdiplus::Color m_clrTextHover;
    Gdiplus::Color m_clrTextDown;
    Gdiplus::Color m_clrTitle;
    Gdiplus::Color m_clrSeperator;
    Gdiplus::Color m_clrRowHover;
    Gdiplus::Color m_clrRowCurrent;
    int m_nRowHeight = 50;
    int m_nBkTransparent = 30;
    BOOL m_bSingleLine = TRUE;
    int m_nWordWrap = 0;
    int m_nHoverRow = 0;
    int m_nDownRow = -1;
    int m_nEnableDownRow = 0;
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int64_t m_nVirtualTop = 0;
    int m_nRowTooltip = 1;
    int m_nTipRow = -1;
    int64_t m_nTipVirtualTop = 0;
    std::unique_ptr<Gdiplus::Image> m_pImageSeperator;
    CSize m_sizeSeperator;
    std::unique_ptr<Gdiplus::Image> m_pImageCheck;
    CSize m_sizeCheck;

private:
    // What the render cache holds: the rows first .. last drawn at the offset.
    int m_nCachedFirst = -1;
    int m_nCachedLast = -1;
    int64_t m_nCachedTop = -1;
    BOOL m_bRepaintPending = FALSE;
    // Separator lines of the render under way that wait for their one fill.
    std::vector<Gdiplus::Rect> m_vecSeparators;
    // Fonts of the last rendering, made again only when a face, size or style changes.
    std::unique_ptr<Gdiplus::Font> m_pTitleFont;
    std::unique_ptr<Gdiplus::Font> m_pTextFont;
    // Widths of the rows' texts measured with those fonts.
    TextWidthMemo m_widths;
    CString m_strMadeTitleFace, m_strMadeTextFace;
    int m_nMadeTitleSize = -1, m_nMadeTitleStyle = -1, m_nMadeTextSize = -1, m_nMadeTextStyle = -1;
};
