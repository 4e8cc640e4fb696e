// CWnd: a C++ object bound to one window, with decoded message handlers, a modal loop and the
// HWND -> object map; AfxRegisterWndClass for popup classes.
#pragma once
#include "platform/Afx.h"
#include "platform/CDC.h"
#include <shellapi.h>

class CFont;

// Flags of CWnd::RunModalLoop.
#define MLF_SHOWONIDLE 0x0001

// Registers (once) a window class with these looks and returns its name; the name stays valid
// for the life of the process. Null on failure.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);

// A window object. Its window is bound to it before the window's first message (creation goes
// through a thread hook), found again from the handle through a process map, and every message
// reaches WindowProc. The default WindowProc decodes the usual messages into the virtual On...
// handlers below; a handler that is not overridden passes the message on with Default(), whose
// result becomes the message's result. Private or registered messages: override WindowProc and
// call the base for the rest. WM_TIMER has no decoded handler on purpose: the framework's timer
// owners have their own OnTimer (same signature on 32-bit targets), so it goes through
// WindowProc too.
class CWnd {
public:
    CWnd();
    // Destroys a window that still exists first (the object stays usable during that).
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd;
    // Call on an object only (a null CWnd* is the caller's to test).
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object bound to a window, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // The bound object, else a wrapper object owned by the thread (valid until the window dies;
    // never deletes or destroys anything). Null for a null handle.
    static CWnd* FromHandle(HWND hwnd);

    // Creation. className may be a name from AfxRegisterWndClass or any registered class; null
    // gives a plain class with double clicks and the arrow cursor.
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, LPVOID param = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    // A child window (WS_CHILD is added).
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();
    // Binding an existing window: SubclassWindow puts our procedure in front of the window's.
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();
    // Map only, no procedure change: the object never sees the window's end, so Detach it
    // before the window is destroyed.
    BOOL Attach(HWND hwnd);
    HWND Detach();

    // Lets a holder learn that the object went (one that deletes itself in PostNcDestroy, say):
    // the destructor sets *gone to true. One watcher at a time; null ends the watch.
    void WatchDeletion(bool* gone) { m_pDeletionWatch = gone; }

    // Hooks of the window's life.
    virtual void PreSubclassWindow() {}
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs) { return TRUE; }
    // Last call for a window, after it is unbound; an object may delete itself here.
    virtual void PostNcDestroy() {}
    // Offered every message of a modal loop aimed at this window or one of its children.
    virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message being handled goes on to the previous window procedure.
    LRESULT Default();
    // Any message to the previous window procedure.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Modal loop over the thread's queue: ends on EndModalLoop or WM_QUIT (which is posted
    // again for any outer loop; the result is then -1), or when the window goes away.
    virtual int RunModalLoop(DWORD flags = 0);
    virtual void EndModalLoop(int result);
    BOOL ContinueModal() const { return m_bContinueModal; }
    // Offers a message to PreTranslateMessage of the bound windows from its target up to the
    // top-level window; true when one took it.
    static bool WalkPreTranslateTree(MSG* msg);

    // Window operations (each one call on the handle).
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN rgn = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, rect, rgn, flags);
    }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    // Also takes &CWnd::wndTopMost and friends; nullptr and the HWND_ values pick the form above.
    template <class Wnd>
    BOOL SetWindowPos(const Wnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
    }
    // Z-order places for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;
    // Centres over the owner (or the given window), else over the work area, kept inside it.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text ? text : L""); }
    CString GetWindowText() const;
    void GetWindowText(CString& text) const { text = GetWindowText(); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const { return (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0); }
    HICON SetIcon(HICON icon, BOOL big) {
        return (HICON)::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, (LPARAM)icon);
    }
    DWORD GetStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_EXSTYLE); }
    // Remove, then add; flags non-zero also apply the frame change with SetWindowPos.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // The window owns the region afterwards.
    int SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    void ShowOwnedPopups(BOOL show = TRUE) { ::ShowOwnedPopups(m_hWnd, show); }
    void DragAcceptFiles(BOOL accept = TRUE) { ::DragAcceptFiles(m_hWnd, accept); }
    BOOL ShowScrollBar(UINT bar, BOOL show = TRUE) { return ::ShowScrollBar(m_hWnd, bar, show); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    // A wrapper of the client-area DC; give it back with ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    void EnableToolTips(BOOL enable = TRUE) { m_bToolTips = enable; }

protected:
    // Runs make(ctx), binding this object to the first window it creates (before that window's
    // first message). The window, or null.
    HWND CreateBound(HWND (*make)(void* ctx), void* ctx);
    // Decodes one message into a handler; FALSE when the message has no handler here.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // WM_CTLCOLOR* reflected from the parent to the child object: a brush takes the message.
    virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor) { return nullptr; }

    // Decoded handlers; each default passes the message on (Default).
    virtual int OnCreate(LPCREATESTRUCTW cs);
    virtual void OnDestroy();
    // Base: the previous procedure's non-client destroy; unbinding and PostNcDestroy follow.
    virtual void OnNcDestroy();
    virtual void OnClose();
    virtual void OnPaint();
    virtual void OnNcPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual LRESULT OnNcHitTest(CPoint screenPoint);
    virtual void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    virtual void OnWindowPosChanging(WINDOWPOS* pos);
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    virtual BOOL OnNcActivate(BOOL active);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnCaptureChanged(CWnd* wnd);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    // Screen point, as the message gives it.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    virtual void OnMouseLeave();
    virtual void OnMouseHover(UINT flags, CPoint point);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual UINT OnGetDlgCode();
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    virtual void OnDropFiles(HDROP drop);
    virtual HCURSOR OnQueryDragIcon();
    // The parent's colour answer when no child object reflected it.
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

    BOOL m_bToolTips;

private:
    struct LoopGuard;
    // A marker object for a special handle (never bound, never destroyed).
    explicit CWnd(HWND marker);
    void BindHandle(HWND hwnd, bool subclass);
    // dying: the window is in its last message, leave its procedures alone.
    void UnbindHandle(bool dying = false);
    static LRESULT CALLBACK StdWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam);
    int RunLoop(DWORD flags, bool* gone);

    WNDPROC m_pfnSuper;  // previous window procedure; null: DefWindowProcW
    bool m_bSubclassed;  // our procedure is installed on the window
    bool m_bTemporary;   // a FromHandle wrapper
    bool m_bContinueModal;
    bool m_bEndPending;          // EndModalLoop came before the loop started
    bool m_bPreSubclassPending;  // PreSubclassWindow runs at the window's first message
    int m_nModalResult;
    LoopGuard* m_pLoop;  // innermost running modal loop of this object
    bool* m_pDeletionWatch = nullptr;

    friend class CDialog;
};
