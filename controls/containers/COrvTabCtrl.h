// The tab control ("tabctrl"): a strip of tabs along the top or the left edge and one page per tab,
// of which only the current tab's is visible; outlink tabs that only notify, tab actions, per-tab
// buttons, tooltips and an optional slide from the old page to the new one.
#pragma once
#include "controls/containers/TabItemInfo.h"
#include "core/model/CControlBaseFont.h"
#include <vector>

class COrvTabCtrl : public CControlBaseFont {
    friend class COrvTabCtrlTestApi;

public:
    enum { TAB_HORIZONTAL = 0, TAB_VERTICAL = 1 };
    enum { TABIMG_NORMAL = 0, TABIMG_EXTRUDE = 1, TABIMG_MID = 2 };

    COrvTabCtrl(HWND hWnd, COrvObject* pParent);
    ~COrvTabCtrl() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"tabctrl"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void SetVisible(BOOL bVisible) override;
    void SetControlWndVisible(BOOL bVisible) override;
    BOOL OnCheckMouseResponse(UINT nFlags, CPoint point) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnControlTimer() override;

    int OnAttributeImgSep(CString value, BOOL bLoading);
    int OnAttributeImgHover(CString value, BOOL bLoading);
    int OnAttributeImgTabBtn(CString value, BOOL bLoading);
    int OnAttributeTabBtnPos(CString value, BOOL bLoading);
    BOOL SetSepImage(UINT resourceId, CString resourceType);
    BOOL SetSepImage(CString file);
    BOOL SetHoverImage(UINT resourceId, CString resourceType);
    BOOL SetHoverImage(CString file);
    BOOL SetTabBtnImage(UINT resourceId, CString resourceType);
    BOOL SetTabBtnImage(CString file);

    BOOL InsertItem(int nItem, const TabItemInfo& item);
    BOOL InsertItem(int nItem, UINT nItemID, CString strName, CString strText, CString strAction, int nImageIndex,
                    COrvPanel* pControl, BOOL bOutLink = FALSE, int nItemWidth = 0);
    BOOL InsertItem(int nItem, UINT nItemID, CString strName, CString strText, CString strAction, UINT nResourceID,
                    COrvPanel* pControl, int nImageCount = -1, BOOL bOutLink = FALSE, int nItemWidth = 0,
                    CString strType = L"PNG");
    BOOL InsertItem(int nItem, UINT nItemID, CString strName, CString strText, CString strAction, CString strImage,
                    COrvPanel* pControl, int nImageCount = -1, BOOL bOutLink = FALSE, int nItemWidth = 0);

    // Makes a tab current (an "outlink" tab only reports) and reports MSG_BUTTON_DOWN with its
    // index, as a click does (nothing for the current tab); answers the tab that was current.
    int SetSelectItem(int nItem);
    // The current tab's index.
    int GetSelectItem() const { return m_nDownItem; }
    // The number of tabs.
    int GetItemCount() const { return static_cast<int>(m_vecItemInfo.size()); }
    TabItemInfo* GetItem(int nItem);
    int FindItemByName(CString strName) const;
    BOOL GetItemVisible(int nItem);
    BOOL GetItemVisible(CString strName);
    void SetItemVisible(int nItem, BOOL bVisible);
    void SetItemVisible(CString strName, BOOL bVisible);
    BOOL DeleteItem(int nItem);
    BOOL DeleteItem(CString strName);
    void SetItemWidth(int nTabItemWidth, int nTabItemMinWidth, BOOL bRefresh = TRUE);
    void SetItemHeight(int nTabItemHeight, int nTabItemMinHeight, BOOL bRefresh = TRUE);
    void RefreshItems();
    BOOL LoadTabXml(CString strFileName);
    // A page for a tab: a panel of the given kind in this control's window; null when the window is
    // unknown or the kind is not a panel.
    COrvPanel* CreatePage(LPCTSTR elementName);
    void ShowTabTooltip(int nItem, CString strTooltip);
    void ClearTabTooltip();
    BOOL PtInTabButton(CPoint point, const TabItemInfo& item) const;

    int GetTabType() const { return m_nTabType; }
    int GetHoverItem() const { return m_nHoverItem; }
    int GetPreviousItem() const { return m_nOldItem; }
    int GetItemWidth() const { return m_nTabItemWidth; }
    int GetItemHeight() const { return m_nTabItemHeight; }
    int GetAnimateCount() const { return m_nAnimateCount; }
    BOOL IsSliding() const { return m_bRunTime; }
    int GetSlideOffset() const { return m_nTabType == TAB_VERTICAL ? m_nCurYPos : m_nCurXPos; }
    const std::vector<CRect>& GetSeparatorRects() const { return m_vecRcSeperator; }
    // The strip: the top "tab-height" rows, or the left "tab-width" columns.
    CRect GetStripRect() const;

protected:
    // One picture of a page kept for the slide, in window coordinates like the page itself.
    struct PagePicture {
        CDC dc;
        CBitmap bitmap;
        HGDIOBJ oldBitmap = nullptr;
        CSize size;
        int tab = -1;  // the tab whose page it shows; -1 none
    };

    // One "tab" element: its page and its tab; FALSE when no page could be made.
    BOOL LoadTabElement(CXmlNode node, int nID, BOOL& bAllVisible);
    // Places one visible tab at the running position.
    void PlaceItem(size_t i, int& x, int& y);
    // Shows the current tab's page and hides the others; focus goes to the window.
    void ShowCurrentPage();
    int SetImageOf(Gdiplus::Image*& image, CSize& cell, int cells, CString value, BOOL bLoading, LPCWSTR what);
    void SetAnimateCount(int count);
    // Rendering of the six copies of the strip into the render cache.
    void RenderStrip(CDC& dc);
    void DrawTabButtons();
    CPoint LookOrigin(int look) const;
    CSize StripSize() const;
    BOOL PreparePicture(PagePicture& picture, CDC& like);
    static void ReleasePicture(PagePicture& picture);
    // The page area of the window as it stands after the pages are drawn, for a later slide.
    void KeepPagePicture(CDC& dc, CRect rcUpdate);
    BOOL DrawSlide(CDC& dc, CRect rcUpdate);
    CRect PageArea(int tab) const;
    // Moves every kept tab index at or past from by the given step (an insert or a delete).
    void ShiftIndices(int from, int by);
    BOOL ValidIndex(int i) const { return i >= 0 && i < static_cast<int>(m_vecItemInfo.size()); }

    int m_nTabType = TAB_HORIZONTAL;
    std::vector<TabItemInfo> m_vecItemInfo;
    std::vector<CRect> m_vecRcSeperator;
    Gdiplus::Color m_clrText = Gdiplus::Color(225, 255, 255, 255);
    Gdiplus::Color m_clrTextHover = Gdiplus::Color(0, 0, 0, 0);
    Gdiplus::Color m_clrTextDown = Gdiplus::Color(0, 0, 0, 0);
    int m_nTabItemWidth = 0;
    int m_nTabItemMaxWidth = 0;  // "item-width"
    int m_nTabItemMinWidth = 0;
    int m_nTabCtrlHeight = 0;  // "tab-height"
    int m_nTabItemHeight = 0;
    int m_nTabItemMaxHeight = 0;  // "item-height"
    int m_nTabItemMinHeight = 0;
    int m_nTabCtrlWidth = 0;  // "tab-width"
    int m_nHoverItem = -1;
    int m_nDownItem = 0;
    int m_nAnimate = 0;
    int m_nOldItem = -1;
    int m_nAnimateCount = 10;
    int m_nCurXPos = 0;
    int m_nCurYPos = 0;
    int m_nTabLeftPading = 0;
    int m_nTabRightPading = 0;
    int m_nTabTopPading = 0;
    int m_nTabBottomPading = 0;
    int m_nTabBtnPosCount = 0;
    PosItem m_posTabBtn[4];
    int m_nTabImgMode = TABIMG_NORMAL;
    int m_nWLT = 0;
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
    BOOL m_bTabTooltip = TRUE;
    int m_nTipItem = -1;
    Gdiplus::Image* m_pImageSeperator = nullptr;
    CSize m_sizeSeperator;
    Gdiplus::Image* m_pImageHover = nullptr;
    CSize m_sizeHover;
    Gdiplus::Image* m_pImageTabBtn = nullptr;
    CSize m_sizeTabBtn;
    BOOL m_bRunTime = FALSE;  // a slide is running
    BOOL m_bButtonsStale = TRUE;
    PagePicture m_pictures[2];
    int m_nOldPicture = 0;  // which of the two holds the page that leaves
};
