// A plain Win32 window bound to a C++ object without the CWnd layer: its own window class or a
// superclass of an existing one, every message through the virtual HandleMessage.
#pragma once
#include "platform/Afx.h"

class CWindowWnd {
public:
    CWindowWnd();
    // A derived class may delete itself in OnFinalMessage. An object that ends while its window
    // lives first unbinds it (no message reaches the object any more) and then destroys a window
    // it created; a window it only subclassed gets its previous procedure back and goes on.
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    BOOL RegisterWindowClass();
    BOOL RegisterSuperclass();

    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
                HMENU hMenu = nullptr);
    HWND Subclass(HWND hWnd);
    void Unsubclass();
    void ShowWindow(BOOL bShow = TRUE, BOOL bTakeFocus = TRUE);
    BOOL ShowModal();
    void Close();
    void Destroy();
    void CenterWindow();
    // The window's big and small icons from the resource nRes. The icons it made before (handed back
    // by WM_SETICON, or displaced by another's) are destroyed, and its last ones go with the window.
    void SetIcon(UINT nRes);
    void ResizeClient(int cx = -1, int cy = -1);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Slot kept free for later use; never called.
    virtual void ReservedHook(UINT32 a, UINT32 b, UINT32 c, UINT32 d, UINT32 e);
    virtual LPCTSTR GetWindowClassName() const;
    // Null: the window gets a class of its own; a name: a superclass of that class.
    virtual LPCTSTR GetSuperClassName() const;
    virtual UINT GetClassStyle() const;

    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY, with the object already unbound.
    virtual void OnFinalMessage(HWND hWnd);
    // The message hooks: one that leaves bHandled TRUE answers the message with its result,
    // one that clears it passes the message on to the previous window procedure.
    virtual LRESULT OnMouseActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnEraseBkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

protected:
    // Destroys the icons SetIcon made that the window no longer shows.
    void ReplaceIcon(WPARAM kind, HICON icon, HICON& own);
    void ReleaseIcons();

    // The procedure of an own class (object in the window's user data) and of a superclass
    // (object in the window property "WndX", the user data being the superclass's own).
    static LRESULT CALLBACK OwnClassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SuperclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
    WNDPROC m_OldWndProc;
    BOOL m_bSubclassed;
    // The icons SetIcon made and gave the window last (null: none).
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
};
