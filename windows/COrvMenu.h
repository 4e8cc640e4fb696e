// COrvMenu: the skinned popup menu, a popup whose controls are menu items stacked top to bottom
// with separator lines, read from a "menu" XML file. A chosen item runs its action as a task or
// reports to the handlers, and the whole chain of open menus closes.
#pragma once
#include "windows/CDlgPopup.h"
#include "windows/MenuItemValue.h"
#include "core/drawing/OrvGdiplus.h"
#include <memory>
#include <vector>

class CMenuItem;

class COrvMenu : public CDlgPopup {
public:
    COrvMenu(CString fontFace, int fontSize, int fontStyle);
    ~COrvMenu() override;

    BOOL IsClass(LPCTSTR className) override;
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL createControls) override;

    // Builds the menu and creates its window at pt (screen); FALSE, and no window, when the file
    // does not load or has no "menu" root (the object is then the caller's to delete).
    BOOL LoadXmlFile(CString xml, CWnd* ownerWnd, CPoint pt, UINT messageId, CString subMenuName = CString());
    BOOL LoadXmlFile(CString xml, HWND ownerWnd, CPoint pt, UINT messageId, CString subMenuName = CString());
    BOOL LoadSubMenu(CXmlNode node, CString name);
    BOOL LoadMenuXml(CString xml, CString subMenuName);
    BOOL LoadMenuControls(CXmlNode node, CString xml);
    BOOL Create(CWnd* ownerWnd, int x, int y, UINT messageId);

    int AddMenuItem(CString title, UINT id, CString imageFile, BOOL checkItem = FALSE, int index = -1);
    int AddMenuItem(CString title, UINT id, UINT imageResource, BOOL checkItem = FALSE, int index = -1);
    int AddSeparator(int index = -1);
    void SetItemPosition();
    CMenuItem* GetMenuItemAt(CPoint pt);
    CMenuItem* GetHoverMenuItem();
    COrvMenu* GetParentMenu();

    // Presets, before LoadXmlFile.
    void SetItemTitle(CString name, CString title);
    void SetItemVisible(CString name, BOOL visible);
    void SetItemDisable(CString name, BOOL disable);
    void SetItemCheck(CString name, int check);
    void CopyPresets(const COrvMenu& from) { m_vecMenuItemValue = from.m_vecMenuItemValue; }

    BOOL SetRowHoverImage(UINT resourceId, CString resourceType);
    BOOL SetRowHoverImage(CString file);
    BOOL SetPopupArrowImage(UINT resourceId, CString resourceType);
    BOOL SetPopupArrowImage(CString file);
    void SetRowHoverColor(Gdiplus::Color colour) { m_clrRowHover = colour; }
    HWND GetOwnerHwnd() const { return m_hOwnerWnd; }
    int GetMenuWidth() const { return m_nMenuWidth; }
    BOOL OnCloseWindow() override;
    // Closes this menu and every menu above it (an item was chosen).
    void CloseMenuTree();

    // Opens a menu file at a screen point the way every opener does (auto-close off while it is
    // built, moved into the screen by place, shown, auto-close on); null when nothing was opened.
    // place gets the window rectangle and may move it.
    static COrvMenu* Open(CString xml, COrvObject* parent, HWND ownerWnd, CPoint pt, COrvHandler* handler,
                          void (*place)(CRect& rc, CPoint pt, const void* ctx), const void* ctx);

protected:
    void InitUI(CRect client) override;
    using CDlgPopup::InitUI;
    BOOL IsOwnElement(LPCWSTR name) const override;
    void DrawWindow(CDC&, CRect) override {}
    LRESULT OnPopupMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    BOOL OnPopupKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    int InsertControl(CControlBase* control, int index);
    void Widen(const CString& title);
    BOOL LoadImageValue(CString value, std::shared_ptr<Gdiplus::Image>& image, CSize& size, BOOL half);
    // Gives every item the menu's current row-hover and arrow images (shared: an item keeps what it
    // draws from alive) after either changes.
    void ApplyItemImages();
    void GiveItemImages(CMenuItem& item);
    BOOL LoadResourceImage(UINT resourceId, CString resourceType, std::shared_ptr<Gdiplus::Image>& shared, CSize& size,
                           BOOL half);

    CString m_strTitle;
    CString m_strFont;
    int m_nFontWidth;
    int m_fontStyle;
    int m_nLeft = 30;
    int m_nItemHeight = 30;
    int m_nMenuWidth = 113;
    int m_nFrameWidth = 0;
    int m_nTopHeight = 0;
    int m_nBottomHeight = 0;
    int m_nSeparatorHeight = 4;
    CPoint m_ptOpen;
    HWND m_hOwnerWnd = nullptr;
    Gdiplus::Color m_clrRowHover;
    std::vector<MenuItemValue> m_vecMenuItemValue;
    std::shared_ptr<Gdiplus::Image> m_pImageRowHover;
    CSize m_sizeRowHover;
    std::shared_ptr<Gdiplus::Image> m_pImagePopupArrow;
    CSize m_sizePopupArrow;
    // While the "item" elements are read, the layout runs once at the end instead of per item.
    BOOL m_bBatchLayout = FALSE;
    std::unique_ptr<Gdiplus::Font> m_pMeasureFont;
    CString m_strMeasureFace;
    int m_nMeasureSize = 0;
    int m_nMeasureStyle = 0;
};
