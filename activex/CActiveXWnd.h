// The child window a windowed ActiveX object lives in, a child of the control's owner window.
#pragma once
#include "platform/CWnd.h"
#include <ole2.h>

class CActiveXCtrl;

class CActiveXWnd : public CWnd {
public:
    CActiveXWnd() = default;

    // Creates the window (class "ActiveXWnd") as a hidden child of parent at rc, the control's
    // rectangle as far as it is known: the control shows it once it is placed.
    HWND Init(CActiveXCtrl* owner, HWND parent, const RECT& rc);
    static LPCWSTR GetWindowClassName() { return L"ActiveXWnd"; }
    // Moves the window to rc (repainting); the first time rc is not empty the window is shown
    // too when visible says so. Later showing and hiding is the control's.
    void Place(const RECT& rc, bool visible);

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
    bool m_bPlaced = false;
};
