// Stand-in of the self-deleting popup: its owner object, a plain hidden window and closing.
#pragma once
#include "core/model/COrvObject.h"

class CDlgPopup : public COrvObject {
public:
    CDlgPopup() = default;
    ~CDlgPopup() override;

    BOOL IsClass(LPCTSTR className) override;

    void SetParentObject(COrvObject* parent) { m_pParentObject = parent; }
    virtual COrvObject* GetParentObject() { return m_pParentObject; }
    // Screen rectangle; the window is owned by owner and reports with messageId.
    BOOL Create(HWND owner, CRect rect, UINT messageId);
    void ClosePopup();
    HWND GetSafeHwnd() const { return m_hWnd; }
    UINT GetMessageId() const { return m_uMessageID; }
    int GetCloseCount() const { return m_nCloseCount; }

private:
    COrvObject* m_pParentObject = nullptr;
    HWND m_hWnd = nullptr;
    UINT m_uMessageID = 0;
    BOOL m_bInit = FALSE;
    int m_nCloseCount = 0;
};
