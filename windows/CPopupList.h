// CPopupList: the drop-down list popup. Rows with an optional picture, a name and a description
// shown on the selected row, a scroll bar of its own under a maximum height, and reports of the
// chosen row (16) and of its delete button (17) to the object that opened it.
#pragma once
#include "windows/CDlgPopup.h"
#include "windows/ListItem.h"
#include <vector>

class COrvScrollVertical;

class CPopupList : public CDlgPopup {
public:
    // Both are sent with m_uMessageID and the index of the selected row.
    enum { MSG_LIST_CHOOSE = 16, MSG_LIST_DELETE = 17 };

    CPopupList();
    ~CPopupList() override;

    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL createControls) override;

    void SetWidth(int width);
    void SetMaxHeight(int height);
    void SetFont(CString face, int size, int style);
    // Used at the next drawing; it asks for no repaint itself.
    void SetHoverColor(Gdiplus::Color colour) { m_clrHover = colour; }
    BOOL SetHeadImage(UINT resourceId, CString type);
    BOOL SetHeadImage(CString file);
    BOOL SetDeleteImage(UINT resourceId, CString type);
    BOOL SetDeleteImage(CString file);
    int SetHeadImageValue(CString value, BOOL loading);
    int SetDeleteImageValue(CString value, BOOL loading);
    int OnAttributeImgScroll(CString value, BOOL loading);

    int AddItem(CString name, CString desc, CString value, UINT resourceId, CString imageFile,
                Gdiplus::Color nameColour = Gdiplus::Color(255, 0, 20, 35),
                Gdiplus::Color descColour = Gdiplus::Color(255, 255, 255, 255));
    BOOL DeleteItem(UINT index);
    BOOL GetItemName(UINT index, CString& out) const;
    BOOL GetItemDesc(UINT index, CString& out) const;
    BOOL GetItemValue(UINT index, CString& out) const;
    BOOL GetItemImage(UINT index, UINT& resourceId, CString& imageFile) const;
    void SelectItemByValue(CString value);
    void SetCurSel(UINT index);
    // Hovered and selected are one index, so moving the pointer over the rows changes this answer.
    int GetCurSel() const { return m_nHoverItem; }
    int GetItemCount() const { return static_cast<int>(m_vecItem.size()); }
    CRect GetItemRect(UINT index) const;
    // Includes both margins and may exceed the window's height when a maximum is set.
    int GetContentHeight() const { return m_nHeightAll; }
    // In content coordinates, like GetItemRect; empty while the list has no rows.
    CRect GetDeleteRect() const { return m_rcDelete; }
    // Null when the bar could not be allocated. The popup keeps ownership.
    COrvScrollVertical* GetScrollBar() const { return m_pScrollV; }

    // Recomputes rows, button, window size and scroll bar together; the setters that affect them
    // call it.
    void SetItemPosition();
    int GetScrollOffset() const;

protected:
    // The window exists from here on: it takes the list's size.
    void InitUI(CRect client) override;
    using CDlgPopup::InitUI;
    void DrawWindowEx(CDC& dc, CRect client) override;
    void DrawWindow(CDC& dc, CRect client) override;
    BOOL OnPopupMouseMove(CPoint point) override;
    BOOL OnPopupLButtonDown(CPoint point) override;
    BOOL OnPopupLButtonUp(CPoint point) override;
    BOOL OnPopupKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

private:
    int ItemAt(CPoint contentPoint) const;
    void ReleaseImage(Gdiplus::Image*& image);
    int ImageValue(CString value, BOOL loading, BOOL head);

    CRect m_rcDelete;
    // 0 for idle, 1 with the pointer over the delete button, 2 while it is pressed. It also picks
    // the frame of the button's picture.
    int m_buttonState = 0;
    std::vector<ListItem> m_vecItem;
    // -1 for an empty list, otherwise a valid row index.
    int m_nHoverItem = -1;
    int m_nListWidth = 191;
    // 0 sets no limit, and then the list does not scroll.
    int m_nListMaxHeight = 0;
    CString m_strFont;
    int m_nFontWidth = 12;
    int m_fontStyle = 0;
    Gdiplus::Color m_clrHover = Gdiplus::Color(225, 0, 147, 209);
    // Set by the layout when no row has a description; it decides how far the text is indented
    // beside a picture.
    BOOL m_bSingleLine = TRUE;
    int m_nHeightAll = 0;
    // Deleted through the base's list of controls, not by this class.
    COrvScrollVertical* m_pScrollV = nullptr;
    int m_nScrollWidth = 8;
    Gdiplus::Image* m_pHeadImage = nullptr;
    // Size of one frame, half the picture's width; zero while none is loaded.
    CSize m_sizeHeadImage;
    Gdiplus::Image* m_pCloseImage = nullptr;
    // Size of one of the four frames, not of the whole strip.
    CSize m_sizeCloseImage;
};
