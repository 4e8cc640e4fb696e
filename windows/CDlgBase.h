// Stand-in of the dialog: the pointers into its control tree, its tooltip and its window handle.
#pragma once
#include "COrvObject.h"

class CControlBase;

class CDlgBase : public COrvObject {
public:
    CDlgBase() = default;
    ~CDlgBase() override;

    BOOL IsClass(LPCTSTR className) override;

    void SetParentObject(COrvObject* parent) { m_pParentObject = parent; }
    COrvObject* GetParentObject() const { return m_pParentObject; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    void SetSafeHwnd(HWND hWnd) { m_hWnd = hWnd; }

    void SetFocusControl(CControlBase* control) { m_pFocusControl = control; }
    CControlBase* GetFocusControl() const { return m_pFocusControl; }
    void SetHoverControl(CControlBase* control) { m_pControl = control; }
    CControlBase* GetHoverControl() const { return m_pControl; }
    void SetCaptureControl(CControlBase* control) { m_pCaptureControl = control; }
    CControlBase* GetCaptureControl() const { return m_pCaptureControl; }
    // A control subtree is being removed: forget every pointer into it.
    void OnControlRemoved(CControlBase* subtreeRoot);

    void SetTooltip(CControlBase* control, CString tip, CRect rect, BOOL useControlWidth, int maxWidth);
    void ClearTooltip();
    UINT GetTooltipCtrlID() const { return m_uTooltipCtrlID; }
    void SetTooltipCtrlID(UINT id) { m_uTooltipCtrlID = id; }
    CString GetTooltipText() const { return m_strTooltip; }
    void TestMainThread();

private:
    COrvObject* m_pParentObject = nullptr;
    HWND m_hWnd = nullptr;
    CControlBase* m_pFocusControl = nullptr;
    CControlBase* m_pControl = nullptr;
    CControlBase* m_pCaptureControl = nullptr;
    UINT m_uTooltipCtrlID = 0;
    CString m_strTooltip;
    DWORD m_dwThreadId = GetCurrentThreadId();
};
