// The child window a windowed ActiveX object lives in, a child of the control's owner window.
#pragma once
#include "platform/CWnd.h"
#include <ole2.h>

class CActiveXCtrl;

class CActiveXWnd : public CWnd {
public:
    CActiveXWnd() = default;

    // Creates the window (class "ActiveXWnd", 0 x 0 at the origin) as a child of parent.
    HWND Init(CActiveXCtrl* owner, HWND parent);
    static LPCWSTR GetWindowClassName() { return L"ActiveXWnd"; }

    LRESULT OnMouseActivate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFocus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEraseBkgnd(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    using CWnd::OnEraseBkgnd;
    using CWnd::OnKillFocus;
    using CWnd::OnPaint;
    using CWnd::OnSetFocus;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoVerb(LONG verb);

    CActiveXCtrl* m_pOwner = nullptr;
};
