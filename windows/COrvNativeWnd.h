// The native window control ("nativewnd"): a windowless control whose area an ordinary child
// window of the application covers. The control keeps that window at its rectangle, shows and
// hides it with itself, passes Return and Escape on to it and destroys it when it goes.
#pragma once
#include "core/model/CControlBase.h"

class CWnd;

class COrvNativeWnd : public CControlBase {
public:
    COrvNativeWnd(HWND hWnd, COrvObject* pParent);
    ~COrvNativeWnd() override;

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"nativewnd"; }
    LPCTSTR GetBaseClassName() override { return nullptr; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    // The hosted window paints itself.
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void SetVisible(BOOL bVisible) override;
    void SetControlWndVisible(BOOL bVisible) override;
    // Keys typed into the hosted window are the window's, as typed.
    BOOL OnHostedWindowKey(MSG* msg, BOOL& taken) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnViewMoved() override;

    // The control owns the window from here on; a window attached before is destroyed. FALSE for
    // null or a handle that is no window.
    BOOL AttachNativeWnd(HWND hWnd);
    // The same, and the window object is deleted with the control (unless it deletes itself).
    BOOL AttachNativeCWnd(CWnd* pWnd);
    CWnd* GetOwnedWnd() const { return m_pOwnedWnd; }
    void SetDelayCreate(BOOL bDelayCreate);
    BOOL GetDelayCreate() const { return m_bDelayCreate; }
    void DestroyNativeWnd();

protected:
    // The hosted window or one of its children has the keyboard focus.
    BOOL HostedWndHasFocus() const;

    CWnd* m_pOwnedWnd = nullptr;
    BYTE m_bRectPending = FALSE;
    BYTE m_bDelayCreate = FALSE;
    // Set by the owned window object's destructor, so one that deleted itself is not deleted again.
    bool m_bOwnedWndGone = false;
    // The window lies outside every view of the scrolling panels above: it is hidden for that.
    bool m_bOutOfSight = false;
};
