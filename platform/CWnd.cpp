// CWnd: binding, dispatch, modal loop and the window class registry.
#include "platform/CWnd.h"
#include "platform/CFont.h"
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// The message being dispatched on this thread, so that Default() can pass it on.
struct CurrentMsg {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    // Holds the default procedure's answer and means something only once defCalled is true.
    LRESULT defResult;
    bool defCalled;
    // The record of the message whose handler caused this one to be sent, or null at the outermost
    // level. StdWndProc puts it back when it finishes.
    CurrentMsg* prev;
};

thread_local CurrentMsg* t_msg = nullptr;
thread_local CWnd* t_wndInit = nullptr;  // object waiting for the next created window
// One creation hook serves the whole thread; the HookScope that installed it is the one that
// removes it.
thread_local HHOOK t_hook = nullptr;

// One lock guards both maps. FromHandlePermanent takes it as well, and std::mutex is not
// recursive, so that method must not be called while the lock is held.
struct HandleMaps {
    std::mutex lock;
    // The map does not own the objects; an entry lasts from BindHandle to UnbindHandle.
    std::unordered_map<HWND, CWnd*> permanent;
    // Previous procedures of windows unbound while someone else's procedure sat above ours.
    std::unordered_map<HWND, WNDPROC> orphans;
};

HandleMaps& Maps() {
    static HandleMaps* maps = new HandleMaps;  // never freed: windows may outlive statics
    return *maps;
}

// Finds the module that contains this very function, so code linked into a DLL registers its
// classes and creates its windows under the DLL and not under the executable. The reference count
// is left alone, so there is nothing to free.
HINSTANCE ModuleInstance() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module ? module : ::GetModuleHandleW(nullptr);
}

// Windows may create an IME helper window in the course of creating an ordinary one, and CbtHook
// must not mistake it for the window it waits for. A longer class name is cut to 15 characters and
// simply does not match.
bool IsImeWindow(HWND hwnd) {
    WCHAR name[16] = {};
    ::GetClassNameW(hwnd, name, 16);
    return ::lstrcmpiW(name, L"IME") == 0;
}

// Sets the object that the thread's creation hook binds, for one creation call.
class HookScope {
public:
    // Scopes can nest when a handler creates another window during creation. The previous waiting
    // object is saved and restored, and only the scope that found no hook installs one.
    explicit HookScope(CWnd* wnd, HOOKPROC proc) : m_prevInit(t_wndInit) {
        t_wndInit = wnd;
        if (!t_hook) {
            t_hook = ::SetWindowsHookExW(WH_CBT, proc, nullptr, ::GetCurrentThreadId());
            m_owner = true;
        }
    }
    ~HookScope() {
        t_wndInit = m_prevInit;
        if (m_owner && t_hook) {
            ::UnhookWindowsHookEx(t_hook);
            t_hook = nullptr;
        }
    }

private:
    CWnd* m_prevInit;
    bool m_owner = false;
};

// Supplies the return value for messages whose handlers return nothing: the default procedure's
// answer if the handler called Default, else 0. An OnPaint that does its own painting therefore
// answers 0.
LRESULT CurrentDefault() { return (t_msg && t_msg->defCalled) ? t_msg->defResult : 0; }

}  // namespace

// A marker on the stack of each running RunLoop, chained from m_pLoop. The destructor sets gone in
// the whole chain, so a loop can learn that its object has been deleted without reading the
// object.
struct CWnd::LoopGuard {
    bool gone = false;
    LoopGuard* prev = nullptr;
};

namespace {
// Wrappers for windows that have no object of their own, owned by this map and kept per thread.
thread_local std::unordered_map<HWND, std::unique_ptr<CWnd>>* t_temps = nullptr;
// Objects whose window is being created by CreateEx on this thread: a window that dies
// inside its own creation leaves the object to the caller (no PostNcDestroy).
thread_local std::set<CWnd*>* t_creating = nullptr;
}  // namespace

CWnd::CWnd()
    : m_hWnd(nullptr),
      m_bToolTips(FALSE),
      m_pfnSuper(nullptr),
      m_bSubclassed(false),
      m_bTemporary(false),
      m_bContinueModal(false),
      m_bEndPending(false),
      m_bPreSubclassPending(false),
      m_nModalResult(-1),
      m_pLoop(nullptr) {}

// For the special HWND_ values used as insertion positions, which are not windows. The temporary
// mark makes the destructor leave the handle alone and keeps the create and attach methods from
// using the object.
CWnd::CWnd(HWND marker) : CWnd() {
    m_hWnd = marker;
    m_bTemporary = true;
}

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// By now the derived part is gone, so messages sent by the DestroyWindow call below reach only the
// handlers of CWnd. A class whose own OnDestroy must run has to destroy its window earlier.
CWnd::~CWnd() {
    if (m_pDeletionWatch) *m_pDeletionWatch = true;
    for (LoopGuard* g = m_pLoop; g; g = g->prev) g->gone = true;
    m_pLoop = nullptr;
    if (m_bTemporary || !m_hWnd) return;
    // A window can be destroyed only by the thread that created it. For a window of another thread
    // the object is merely unbound below, which also covers a window that has already gone.
    if (FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd) &&
        ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId()) {
        ::DestroyWindow(m_hWnd);  // unbinds on WM_NCDESTROY
    }
    if (m_hWnd) UnbindHandle();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd) return nullptr;
    HandleMaps& maps = Maps();
    std::lock_guard<std::mutex> hold(maps.lock);
    auto it = maps.permanent.find(hwnd);
    return it == maps.permanent.end() ? nullptr : it->second;
}

// Prefers the bound object and otherwise makes or reuses a temporary wrapper. A later call on this
// thread may delete the wrapper once its window is gone, so the pointer is for immediate use and
// not for storing.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd)) return w;
    if (!t_temps) t_temps = new std::unordered_map<HWND, std::unique_ptr<CWnd>>;
    auto it = t_temps->find(hwnd);
    if (it != t_temps->end()) return it->second.get();
    // Above 64 entries, each new wrapper first triggers a sweep of those whose windows no longer
    // exist. Wrappers of living windows stay, so the map may grow beyond 64.
    if (t_temps->size() > 64) {
        for (auto i = t_temps->begin(); i != t_temps->end();) {
            if (!::IsWindow(i->first))
                i = t_temps->erase(i);
            else
                ++i;
        }
    }
    std::unique_ptr<CWnd> temp(new CWnd);
    temp->m_hWnd = hwnd;
    temp->m_bTemporary = true;
    CWnd* raw = temp.get();
    (*t_temps)[hwnd] = std::move(temp);
    return raw;
}

// Makes this object the one that answers for hwnd. The map entry comes before the change of
// procedure, because StdWndProc looks the object up by handle and has to find it from the first
// message on.
void CWnd::BindHandle(HWND hwnd, bool subclass) {
    HandleMaps& maps = Maps();
    {
        std::lock_guard<std::mutex> hold(maps.lock);
        maps.permanent[hwnd] = this;
        maps.orphans.erase(hwnd);
    }
    m_hWnd = hwnd;
    if (subclass) {
        WNDPROC prev = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StdWndProc)));
        // Our own procedure must not be stored as the one to call next, or DefWindowProc would
        // call itself without end. Null makes it fall back to ::DefWindowProcW.
        m_pfnSuper = (prev == &CWnd::StdWndProc) ? nullptr : prev;
        m_bSubclassed = true;
    }
}

// Ends the tie between object and window without destroying the window. With dying set, during
// WM_NCDESTROY, the window procedure is left as it is, since the window receives no further use.
void CWnd::UnbindHandle(bool dying) {
    HWND hwnd = m_hWnd;
    if (!hwnd) return;
    HandleMaps& maps = Maps();
    bool alive = !dying && ::IsWindow(hwnd) != FALSE;
    if (m_bSubclassed && alive) {
        // The old procedure can be put back only while ours is on top. If someone has subclassed
        // the window since, restoring ours would cut that procedure out of the chain.
        WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        if (current == &CWnd::StdWndProc) {
            ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC,
                                reinterpret_cast<LONG_PTR>(m_pfnSuper ? m_pfnSuper : ::DefWindowProcW));
        } else {
            // Another procedure calls ours: keep passing its calls to the one we replaced.
            std::lock_guard<std::mutex> hold(maps.lock);
            maps.orphans[hwnd] = m_pfnSuper ? m_pfnSuper : ::DefWindowProcW;
        }
    }
    {
        std::lock_guard<std::mutex> hold(maps.lock);
        auto it = maps.permanent.find(hwnd);
        // The entry is removed only if it still names this object, so a binding made by another
        // object for the same handle survives.
        if (it != maps.permanent.end() && it->second == this) maps.permanent.erase(it);
    }
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    m_bSubclassed = false;
    m_bPreSubclassPending = false;
}

// Windows calls this before the new window gets its first message, which is how the object comes
// to see WM_NCCREATE and WM_CREATE although CreateWindowExW has not returned yet.
LRESULT CALLBACK CWnd::CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_wndInit) {
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        if (!IsImeWindow(hwnd)) {
            CWnd* wnd = t_wndInit;
            // Cleared at the first match, so that child windows created while this one handles
            // WM_CREATE are not bound to the same object.
            t_wndInit = nullptr;
            // Style changes made inside the hook do not last, so the pre-subclass step waits
            // for the window's first message (still before WM_NCCREATE and WM_CREATE).
            wnd->BindHandle(hwnd, true);
            wnd->m_bPreSubclassPending = true;
        }
    }
    return ::CallNextHookEx(t_hook, code, wParam, lParam);
}

// Turns a handle back into its object, pushes a record of the message for Default, and lets
// WindowProc answer. Handlers may send messages themselves, so calls nest, and each one pops its
// own record before it returns.
LRESULT CALLBACK CWnd::StdWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (!wnd) {
        // The procedure is copied out under the lock and called after the lock is released,
        // because it may send messages that come back here and need the lock again.
        WNDPROC orphan = nullptr;
        {
            HandleMaps& maps = Maps();
            std::lock_guard<std::mutex> hold(maps.lock);
            auto it = maps.orphans.find(hwnd);
            if (it != maps.orphans.end()) {
                orphan = it->second;
                if (message == WM_NCDESTROY) maps.orphans.erase(it);
            }
        }
        return orphan ? ::CallWindowProcW(orphan, hwnd, message, wParam, lParam)
                      : ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (wnd->m_bPreSubclassPending) {
        // Cleared before the call, since PreSubclassWindow may send messages to the window and
        // would otherwise be entered again.
        wnd->m_bPreSubclassPending = false;
        wnd->PreSubclassWindow();
    }
    CurrentMsg rec{hwnd, message, wParam, lParam, 0, false, t_msg};
    t_msg = &rec;
    LRESULT result = 0;
    // An exception must not travel through the system code that called this procedure. It ends
    // here and the message is answered with 0.
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        result = 0;
    }
    // Only the pointer value is compared, so the test also works when a handler has deleted the
    // object: its entry is gone by then and the object is not touched.
    if (message == WM_NCDESTROY && FromHandlePermanent(hwnd) == wnd) {
        // If an OnNcDestroy override did not call Default, the replaced procedure still gets this
        // last message, in which window classes commonly free their data.
        if (!rec.defCalled) result = wnd->DefWindowProc(message, wParam, lParam);
        wnd->UnbindHandle(true);
        // Popped before PostNcDestroy, which may delete the object or run other code that must not
        // find this finished message as the current one.
        t_msg = rec.prev;
        bool creating = t_creating && t_creating->count(wnd) != 0;
        if (!creating) wnd->PostNcDestroy();  // may delete the object
        return result;
    }
    t_msg = rec.prev;
    return result;
}

// Passes on the message as it arrived, not as the handler may have changed its arguments. Called
// outside a dispatch, or on an object whose window is not the one being dispatched, it returns 0
// and does nothing.
LRESULT CWnd::Default() {
    CurrentMsg* rec = t_msg;
    if (!rec || rec->hwnd != m_hWnd || !m_hWnd) return 0;
    return DefWindowProc(rec->msg, rec->wParam, rec->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Record and handle are read before the call, because afterwards this object may no longer
    // exist.
    CurrentMsg* rec = t_msg;
    HWND hwnd = m_hWnd;
    LRESULT r = m_pfnSuper ? ::CallWindowProcW(m_pfnSuper, hwnd, message, wParam, lParam)
                           : ::DefWindowProcW(hwnd, message, wParam, lParam);
    // The record lives on the dispatcher's stack, so this is safe even when the call above
    // destroyed the object.
    if (rec && rec->hwnd == hwnd && rec->msg == message) {
        rec->defResult = r;
        rec->defCalled = true;
    }
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Sorts messages to the virtual handlers. Where a handler returns a value, that is the answer;
// where it returns nothing, CurrentDefault supplies it. FALSE leaves *result untouched and makes
// WindowProc call the default procedure, while TRUE means no further default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    // Useful only in the cases where lParam carries a position. WM_NCHITTEST and WM_MOUSEWHEEL
    // give screen coordinates, the other mouse messages used here client coordinates.
    const CPoint pt(lParam);
    switch (message) {
        case WM_CREATE:
            r = OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));
            break;
        case WM_DESTROY:
            OnDestroy();
            r = CurrentDefault();
            break;
        case WM_NCDESTROY:
            OnNcDestroy();
            r = CurrentDefault();
            break;
        case WM_CLOSE:
            OnClose();
            r = CurrentDefault();
            break;
        case WM_PAINT:
            OnPaint();
            r = CurrentDefault();
            break;
        case WM_NCPAINT:
            OnNcPaint();
            r = CurrentDefault();
            break;
        case WM_ERASEBKGND: {
            CDC dc(reinterpret_cast<HDC>(wParam), FALSE);
            r = OnEraseBkgnd(&dc);
            break;
        }
        case WM_NCHITTEST:
            r = OnNcHitTest(pt);
            break;
        case WM_NCCALCSIZE:
            OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
            r = CurrentDefault();
            break;
        case WM_SIZE:
            OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            r = CurrentDefault();
            break;
        case WM_MOVE:
            OnMove(pt.x, pt.y);
            r = CurrentDefault();
            break;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            r = CurrentDefault();
            break;
        case WM_WINDOWPOSCHANGING:
            OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
            r = CurrentDefault();
            break;
        case WM_WINDOWPOSCHANGED:
            OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
            r = CurrentDefault();
            break;
        case WM_NCACTIVATE:
            r = OnNcActivate(static_cast<BOOL>(wParam));
            break;
        case WM_ACTIVATE:
            // FromHandle gives the handler an object even for a window this framework did not
            // create, and a null pointer when there is no other window.
            OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
            r = CurrentDefault();
            break;
        case WM_SHOWWINDOW:
            OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
            r = CurrentDefault();
            break;
        case WM_SETFOCUS:
            OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
            r = CurrentDefault();
            break;
        case WM_KILLFOCUS:
            OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
            r = CurrentDefault();
            break;
        case WM_CAPTURECHANGED:
            OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
            r = CurrentDefault();
            break;
        case WM_SETCURSOR:
            r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
            break;
        case WM_MOUSEMOVE:
            OnMouseMove(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_LBUTTONDOWN:
            OnLButtonDown(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_LBUTTONUP:
            OnLButtonUp(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_RBUTTONDOWN:
            OnRButtonDown(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_RBUTTONUP:
            OnRButtonUp(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_RBUTTONDBLCLK:
            OnRButtonDblClk(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_MBUTTONDOWN:
            OnMButtonDown(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_MBUTTONUP:
            OnMButtonUp(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_MOUSEWHEEL:
            r = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt);
            break;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            r = CurrentDefault();
            break;
        case WM_MOUSEHOVER:
            OnMouseHover(static_cast<UINT>(wParam), pt);
            r = CurrentDefault();
            break;
        case WM_KEYDOWN:
            // The low word is the repeat count and the high word holds the flags, so bit 30 of
            // lParam, the previous key state, reaches the handler as bit 14 (0x4000).
            OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            r = CurrentDefault();
            break;
        case WM_KEYUP:
            OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            r = CurrentDefault();
            break;
        case WM_SYSKEYDOWN:
            OnSysKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            r = CurrentDefault();
            break;
        case WM_SYSKEYUP:
            OnSysKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            r = CurrentDefault();
            break;
        case WM_CHAR:
            OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            r = CurrentDefault();
            break;
        case WM_GETDLGCODE:
            r = OnGetDlgCode();
            break;
        case WM_SYSCOMMAND:
            OnSysCommand(static_cast<UINT>(wParam), lParam);
            r = CurrentDefault();
            break;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            r = CurrentDefault();
            break;
        case WM_QUERYDRAGICON:
            r = reinterpret_cast<LRESULT>(OnQueryDragIcon());
            break;
        case WM_COMMAND:
            // A command nobody took is reported as unhandled, so the replaced window procedure
            // still gets to see it.
            if (!OnCommand(wParam, lParam)) return FALSE;
            r = 0;
            break;
        case WM_NOTIFY:
            if (!OnNotify(wParam, lParam, &r)) return FALSE;
            break;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            CDC dc(reinterpret_cast<HDC>(wParam), FALSE);
            // The seven messages are consecutive and in the order of the CTLCOLOR_ constants:
            // WM_CTLCOLORSTATIC, 0x0138, minus WM_CTLCOLORMSGBOX, 0x0132, gives 6, which is
            // CTLCOLOR_STATIC.
            const UINT kind = message - WM_CTLCOLORMSGBOX;
            HWND control = reinterpret_cast<HWND>(lParam);
            CWnd* child = FromHandlePermanent(control);
            HBRUSH brush = nullptr;
            // The control is asked for its own brush first, and this window decides only if it
            // returns none. A dialog receives WM_CTLCOLORDLG with its own handle, hence the test
            // against this.
            if (child && child != this) brush = child->CtlColor(&dc, kind);
            if (!brush) brush = OnCtlColor(&dc, FromHandle(control), kind);
            r = reinterpret_cast<LRESULT>(brush);
            break;
        }
        default:
            return FALSE;
    }
    *result = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

// The handlers from here on just forward the current message. An override that does not call its
// base version or Default thereby suppresses the standard behaviour.
int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, LPVOID param) {
    // An object holds one window at a time; a temporary wrapper cannot create one.
    if (m_hWnd || m_bTemporary) return FALSE;
    if (!className) className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    CREATESTRUCTW cs = {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = style;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menu;
    cs.hInstance = ModuleInstance();
    cs.lpCreateParams = param;
    // The hook may change any field of cs or refuse the creation. That is why the call below reads
    // its arguments back from cs and not from the parameters.
    if (!PreCreateWindow(cs)) return FALSE;

    struct Ctx {
        CREATESTRUCTW* cs;
    } ctx{&cs};
    // CreateBound takes a plain function pointer, so the lambda cannot capture and gets its data
    // through ctx.
    auto make = [](void* p) -> HWND {
        CREATESTRUCTW& c = *static_cast<Ctx*>(p)->cs;
        return ::CreateWindowExW(c.dwExStyle, c.lpszClass, c.lpszName, c.style, c.x, c.y, c.cx, c.cy, c.hwndParent,
                                 c.hMenu, c.hInstance, c.lpCreateParams);
    };
    return CreateBound(make, &ctx) != nullptr;
}

// Runs make, which may be any call that creates a window, and binds the first window it creates on
// this thread, IME windows aside, to this object. The object is listed in t_creating meanwhile, so
// StdWndProc does not call PostNcDestroy if the window dies early.
HWND CWnd::CreateBound(HWND (*make)(void* ctx), void* ctx) {
    if (m_hWnd || m_bTemporary) return nullptr;
    if (!t_creating) t_creating = new std::set<CWnd*>;
    t_creating->insert(this);
    HWND hwnd = nullptr;
    {
        HookScope scope(this, &CWnd::CbtHook);
        hwnd = make(ctx);
    }
    t_creating->erase(this);
    // An OnCreate that returns -1 ends here: the window is destroyed inside make, WM_NCDESTROY has
    // normally unbound the object, and any handle still left is cleared so that creation can be
    // tried again.
    if (!hwnd || !::IsWindow(hwnd)) {
        if (m_hWnd) UnbindHandle();
        return nullptr;
    }
    if (m_hWnd != hwnd) {
        // The hook missed the window (should not happen): bind it late.
        if (m_hWnd) UnbindHandle();
        BindHandle(hwnd, true);
        PreSubclassWindow();
    }
    return hwnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
    // For a child window the menu argument carries the control id. For other windows the id is
    // dropped, as the value would be taken for a menu handle.
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, menu, param);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    // WM_NCDESTROY arrives during this call and PostNcDestroy may delete the object, so nothing
    // after it may use a member.
    return ::DestroyWindow(m_hWnd);
}

// Takes over an existing window, provided neither the window nor this object is bound already.
// PreSubclassWindow runs with the handle set but the old procedure still in place, so messages it
// sends do not reach the handlers yet.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (m_hWnd || m_bTemporary || !::IsWindow(hwnd) || FromHandlePermanent(hwnd)) return FALSE;
    BindHandle(hwnd, false);
    PreSubclassWindow();
    // PreSubclassWindow may have detached the object or destroyed the window; the procedure is
    // then not replaced.
    if (m_hWnd != hwnd) return FALSE;
    WNDPROC prev = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StdWndProc)));
    m_pfnSuper = (prev == &CWnd::StdWndProc) ? nullptr : prev;
    m_bSubclassed = true;
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    UnbindHandle();
    return hwnd;
}

// Binds the handle but leaves the window procedure alone, so the handlers do not see the window's
// messages. The destructor would still destroy an attached window of its own thread; Detach first
// if the window is to live on.
BOOL CWnd::Attach(HWND hwnd) {
    if (m_hWnd || m_bTemporary || !hwnd || FromHandlePermanent(hwnd)) return FALSE;
    BindHandle(hwnd, false);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    UnbindHandle();
    return hwnd;
}

// Offers the message to the target window and then to its parents, up to and including the first
// window that is not a child. For an edit field in a panel in a dialog the order is field, panel,
// dialog; the dialog's owner is not asked. Windows without a bound object are passed over.
bool CWnd::WalkPreTranslateTree(MSG* msg) {
    for (HWND h = msg->hwnd; h;) {
        CWnd* w = FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(msg)) return true;
        if (!(::GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) break;
        h = ::GetParent(h);
    }
    return false;
}

int CWnd::RunModalLoop(DWORD flags) {
    bool gone = false;
    return RunLoop(flags, &gone);
}

// Pumps the thread's messages until EndModalLoop is called, the window disappears, or WM_QUIT
// arrives. It returns the modal result, or -1 after WM_QUIT or when the object was deleted, in
// which case *gone is set as well.
int CWnd::RunLoop(DWORD flags, bool* gone) {
    // EndModalLoop was called before the loop began, for instance while the window was being
    // created. The stored result is used up at once and no message is fetched.
    if (m_bEndPending) {
        m_bEndPending = false;
        return m_nModalResult;
    }
    LoopGuard guard;
    guard.prev = m_pLoop;
    m_pLoop = &guard;
    m_bContinueModal = true;
    bool showOnIdle = (flags & MLF_SHOWONIDLE) != 0;
    bool quit = false;
    while (m_bContinueModal && m_hWnd && ::IsWindow(m_hWnd)) {
        MSG msg;
        // The window is shown once the queue has run empty, so messages from its set-up are
        // handled before it appears. The flag is cleared so that this happens a single time.
        if (showOnIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            showOnIdle = false;
            if (!::IsWindowVisible(m_hWnd)) {
                ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
                ::UpdateWindow(m_hWnd);
            }
            continue;
        }
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // This loop has consumed the WM_QUIT, so it is posted again for the loop outside,
            // which would otherwise keep running.
            quit = true;
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!WalkPreTranslateTree(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // The guard is on the stack and can be read even now, whereas no member may be used, not
        // even to unlink the guard from m_pLoop.
        if (guard.gone) {  // the object was deleted by that message
            *gone = true;
            return -1;
        }
    }
    m_pLoop = guard.prev;
    m_bContinueModal = false;
    return quit ? -1 : m_nModalResult;
}

void CWnd::EndModalLoop(int result) {
    m_nModalResult = result;
    if (m_pLoop && m_bContinueModal) {
        m_bContinueModal = false;
        if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake a waiting GetMessage
    } else {
        // With no loop running, the request is kept for the next RunLoop, which then returns the
        // result immediately.
        m_bEndPending = true;
    }
}

void CWnd::ClientToScreen(LPRECT r) const {
    POINT a = {r->left, r->top}, b = {r->right, r->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *r = {a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPRECT r) const {
    POINT a = {r->left, r->top}, b = {r->right, r->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *r = {a.x, a.y, b.x, b.y};
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// Centres a child in its parent's client area, and a top-level window over its owner within the
// work area of the owner's monitor. An owner spanning 100 to 500 and a window 200 wide give x =
// 600 / 2 - 100 = 200.
void CWnd::CenterWindow(CWnd* alternateOwner) {
    if (!m_hWnd) return;
    RECT self;
    ::GetWindowRect(m_hWnd, &self);
    const int w = self.right - self.left, h = self.bottom - self.top;
    const bool child = (GetStyle() & WS_CHILD) != 0;
    RECT area, bounds;
    if (child) {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        bounds = area;
        self = {self.left, self.top, self.right, self.bottom};
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&self), 2);
    } else {
        HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        HMONITOR mon = ::MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST);
        if (!::GetMonitorInfoW(mon, &mi)) ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &mi.rcWork, 0);
        bounds = mi.rcWork;
        // A hidden or minimised owner has no useful position, so the middle of the work area is
        // used instead.
        if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
            ::GetWindowRect(owner, &area);
        else
            area = bounds;
    }
    int x = (area.left + area.right) / 2 - w / 2;
    int y = (area.top + area.bottom) / 2 - h / 2;
    // The left and top limits are applied last, so a window too large for the area keeps its upper
    // left corner in view. With bounds 0 to 1000 and a width of 1200, x goes from -100 to -200 and
    // then to 0.
    if (x + w > bounds.right) x = bounds.right - w;
    if (x < bounds.left) x = bounds.left;
    if (y + h > bounds.bottom) y = bounds.bottom - h;
    if (y < bounds.top) y = bounds.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CString CWnd::GetWindowText() const {
    // The reported length can exceed the real one, so it only sizes the buffer, with one place for
    // the NUL; the count returned by GetWindowTextW decides the string.
    int len = ::GetWindowTextLengthW(m_hWnd);
    if (len <= 0) return CString();
    std::wstring buf(static_cast<size_t>(len) + 1, L'\0');
    int got = ::GetWindowTextW(m_hWnd, &buf[0], len + 1);
    return CString(buf.c_str(), got > 0 ? got : 0);
}

// The window uses the font handle without copying it, so the font must live as long as it is set
// there. A null font selects the system font.
void CWnd::SetFont(CFont* font, BOOL redraw) { SetFont(font ? font->GetSafeHandle() : (HFONT) nullptr, redraw); }

void CWnd::SetFont(HFONT font, BOOL redraw) {
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetStyle();
    // Removal comes before adding, so a bit named in both ends up set: 0x3 without 0x1 and with
    // 0x4 becomes 0x6.
    DWORD next = (style & ~remove) | add;
    if (!m_hWnd || style == next) return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    // Windows caches frame data, so a change to border or caption shows only when the caller
    // passes SWP_FRAMECHANGED here.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetExStyle();
    DWORD next = (style & ~remove) | add;
    // FALSE also means that the style already was as requested; no repositioning is done then.
    if (!m_hWnd || style == next) return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

// The caller must hand the result to ReleaseDC of this same window, which releases the handle and
// deletes the object.
CDC* CWnd::GetDC() {
    HDC hdc = ::GetDC(m_hWnd);
    return hdc ? new CDC(hdc, FALSE) : nullptr;
}

CDC* CWnd::GetWindowDC() {
    HDC hdc = ::GetWindowDC(m_hWnd);
    return hdc ? new CDC(hdc, FALSE) : nullptr;
}

int CWnd::ReleaseDC(CDC* dc) {
    if (!dc) return 0;
    int r = ::ReleaseDC(m_hWnd, dc->GetSafeHdc());
    delete dc;
    return r;
}

// The class name is made of the parameters, so equal requests share one class. The returned
// pointer stays valid for the life of the process, because elements of a std::set do not move and
// the set is not freed.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex lock;
    static std::set<std::wstring>* names = new std::set<std::wstring>;
    // The longest name has 4 + 8 + 3 * 17 = 63 characters with 64-bit pointers, which fits with
    // its NUL.
    WCHAR name[96];
    ::wsprintfW(name, L"Orv:%x:%p:%p:%p", classStyle, cursor, background, icon);
    std::lock_guard<std::mutex> hold(lock);
    auto it = names->find(name);
    if (it != names->end()) return it->c_str();
    HINSTANCE inst = ModuleInstance();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (!::GetClassInfoExW(inst, name, &wc)) {
        wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = classStyle;
        // The class itself knows nothing of CWnd; StdWndProc is put in front of this procedure by
        // BindHandle as each window is created.
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = inst;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        // A class registered by someone else between the query and this call is just as usable, so
        // that error counts as success.
        if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    }
    return names->insert(name).first->c_str();
}
