// The combo box ("combobox"): an edit control, read-only by default, with a list of items. Its small
// picture is the drop-down button: it, or Down while the control has the focus, opens the drop-down
// list below the control; a chosen row's name becomes the text and its value the combo box's value.
#pragma once
#include "controls/containers/COrvEdit.h"
#include "controls/containers/ComboListItem.h"
#include "windows/CPopupRef.h"
#include <vector>

class CPopupList;

class COrvComboBox : public COrvEdit {
public:
    COrvComboBox(HWND hWnd, COrvObject* pParent);
    ~COrvComboBox() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"combobox"; }
    LPCTSTR GetBaseClassName() override { return L"edit"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    BOOL Load(CXmlNode node, BOOL bLoadSubControl) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    int AddItem(CString name, CString desc, CString value, int imageIndex, CString image,
                Gdiplus::Color nameColour = Gdiplus::Color(255, 0, 20, 35),
                Gdiplus::Color descColour = Gdiplus::Color(255, 255, 255, 255));
    void ClearItems();
    void SetComboValue(CString value);
    CString GetComboValue() const { return m_strValue; }
    int GetItemCount() const { return static_cast<int>(m_vecItems.size()); }
    const ComboListItem* GetItem(int index) const;
    // The drop-down list while it is open, else null.
    CPopupList* GetOpenList() const;
    int GetListHeight() const { return m_nListHeight; }
    Gdiplus::Color GetHoverColor() const { return m_clrHover; }

    int OnAttributeHeadImage(CString value, BOOL bLoading);
    int OnAttributeDelImage(CString value, BOOL bLoading);

private:
    // "head-image" and "del-image": a resource number or a file, kept for the list to load.
    int KeepImageValue(CString value, int& resource, CString& file);
    void OpenList();
    void TakeRow(int row);
    void CloseList();
    // The list's rectangle in the host window (a scrolling panel moves the control).
    CRect ListAnchor();

    int m_nHeadImage = 0;
    int m_nDeleteImage = 0;
    CString m_strHeadImage;
    CString m_strDeleteImage;
    int m_nListHeight = 0;
    CString m_strScrollImage;
    CString m_strListXml;
    CPopupRef m_list;  // weak: the list deletes itself with its window
    std::vector<ComboListItem> m_vecItems;
    CString m_strValue;
    Gdiplus::Color m_clrDesc = Gdiplus::Color(255, 255, 255, 255);
    Gdiplus::Color m_clrHover = Gdiplus::Color(225, 0, 147, 209);
};
