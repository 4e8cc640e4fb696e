// CMenuItem ("menuitem"): one row of a popup menu: title, icon column, hover background, and
// optionally a check item (grouped like radio buttons), a separator row or an item that opens a
// sub-menu when the pointer rests on it.
#pragma once
#include <memory>
#include "core/model/CControlBaseFont.h"
#include "windows/CMenuRowCache.h"
#include "windows/CPopupRef.h"
#include <vector>

class COrvMenu;

class CMenuItem : public CControlBaseFont {
public:
    CMenuItem(HWND hWnd, COrvObject* pParent);
    CMenuItem(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, int textIndent, BOOL checkItem,
              BOOL visible = TRUE, BOOL disable = FALSE);
    ~CMenuItem() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"menuitem"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisable(BOOL bDisable) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;

    BOOL SetCheck(BOOL check);
    BOOL GetCheck() const { return m_bCheck; }
    CString GetGroupValue();
    CString GetValue() const { return m_strValue; }
    CString GetGroupName() const { return m_strGroup; }
    int GetState() const { return m_nState; }
    BOOL IsCheckItem() const { return m_bSelect; }

    BOOL HasSubMenu() const { return m_bHasSubMenu; }
    BOOL IsSeparator() const { return m_bSeparator; }
    BOOL IsHover() const { return m_nState == 1; }
    void SetFrameWidth(int width) { m_nFrameWidth = width; }
    void SetTextIndent(int indent) { m_nLeft = indent; }
    void SetMenuXml(CString file) { m_strMenuXml = file; }
    CString GetMenuXml() const { return m_strMenuXml; }
    void SetSubMenu(COrvMenu* menu);
    // The open sub-menu while it lives, else null.
    COrvMenu* GetSubMenu() const;
    COrvMenu* GetParentMenu();
    void SetHoverColor(Gdiplus::Color colour) { m_clrHover = colour; }
    Gdiplus::Color GetHoverColor() const { return m_clrHover; }
    // The menu's images, shared: the item keeps the one it draws from alive until it is given another.
    void SetHoverImage(std::shared_ptr<Gdiplus::Image> image, CSize size);
    void SetArrowImage(std::shared_ptr<Gdiplus::Image> image, CSize frame);

private:
    BOOL SetState(int state);
    std::vector<CControlBase*>* SiblingList();
    BOOL ResetGroupCheck();
    void ShowSubMenu();
    void CloseSubMenu();
    int CellCount() const { return m_bSeparator ? 1 : (m_bSelect ? 6 : 4); }
    // Renders cell i of the cache over what lies behind the item in dc.
    void RenderCell(CDC& dc, int i, int w, int h);
    // Draws cell i's hover background, pictures and title over the background already in it; FALSE
    // when the title could not be drawn.
    BOOL DrawCellFace(int i, int w, int h);
    // A row that shows no picture: its cells are kept in the rows cache.
    bool IsPlainRow() const { return !m_pImage && !m_pHoverImage && !m_pArrowImage; }
    CMenuRowCache::Key RowKey(int cell, int w, int h) const;
    bool IsHoverCell(int cell) const { return cell == 1 || cell == 4 || (cell == 2 && !m_bSelect); }

    int m_nState = 0;
    BOOL m_bCheck = FALSE;
    BOOL m_bDown = FALSE;
    BOOL m_bSelect = FALSE;
    BOOL m_bSeparator = FALSE;
    BOOL m_bHasSubMenu = FALSE;
    CPopupRef m_subMenu;  // weak: the sub-menu deletes itself with its window
    CString m_strMenuXml;
    int m_nLeft = 30;
    int m_nFrameWidth = 0;
    CString m_strGroup;
    CString m_strValue;
    Gdiplus::Color m_clrHover;
    std::shared_ptr<Gdiplus::Image> m_pHoverImage;  // the menu's, shared
    CSize m_sizeHoverImage;
    std::shared_ptr<Gdiplus::Image> m_pArrowImage;  // the menu's, shared
    CSize m_sizeArrowImage;
    BOOL m_bTooWideLogged = FALSE;
    unsigned m_nCellsRendered = 0;  // one bit per cell of the cache drawn since it was last made stale
    int m_nStripCells = 0;          // cells the cache strip was made for
};
