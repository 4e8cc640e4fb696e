/*
 * Binds an object to a Win32 window and routes the window's messages to it. Create registers a
 * class and passes the object to CreateWindowExW, and WM_NCCREATE stores it with the window;
 * Subclass takes over an existing window instead. OwnClassProc finds the object in the window's
 * user data, SuperclassProc in a window property. Both hand messages to HandleMessage, which sends
 * what its handlers leave to m_OldWndProc. WM_NCDESTROY undoes the binding, frees the icons and
 * calls OnFinalMessage last, because the object may delete itself there.
 */
#include "windows/CWindowWnd.h"
#include "core/system/OrvSystem.h"

namespace {

// The superclass keeps the window's user data for the class it extends.
const wchar_t kObjectProperty[] = L"WndX";

// Class registration, window creation and icon loading share this handle. Without one from
// OrvSystem it is the handle of the program's executable.
HINSTANCE ModuleInstance() {
    HINSTANCE instance = OrvSystem::HasInstance() ? OrvSystem::Instance()->GetInstanceHandle() : nullptr;
    return instance ? instance : ::GetModuleHandleW(nullptr);
}

}  // namespace

// DefWindowProcW is the starting value, so HandleMessage has a procedure to fall back on even when
// nothing was superclassed or subclassed.
CWindowWnd::CWindowWnd() : m_hWnd(nullptr), m_OldWndProc(::DefWindowProcW), m_bSubclassed(FALSE) {}

CWindowWnd::~CWindowWnd() {
    HWND hWnd = m_hWnd;
    // After a normal end WM_NCDESTROY has already cleared m_hWnd, and there is nothing to undo.
    if (!hWnd || !::IsWindow(hWnd)) return;
    // The window outlives its object: nothing may reach the object from here on. A subclassed
    // window is someone else's and goes on with its previous procedure; a window of a superclass
    // gets its base class's procedure for the rest of its life, and the object's own windows end.
    if (m_bSubclassed) {
        // Needs m_hWnd, so the handle is cleared afterwards. The user data is reset only if it
        // still holds this object, as the window's maker may have stored something else since.
        Unsubclass();
        if (::GetWindowLongPtrW(hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        m_hWnd = nullptr;
        return;
    }
    // The property is present on a superclassed window. Removing it, or the user data of an own
    // window, before DestroyWindow keeps the destruction messages away from an object that is
    // already being torn down.
    if (::GetPropW(hWnd, kObjectProperty) == static_cast<HANDLE>(this)) {
        ::RemovePropW(hWnd, kObjectProperty);
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
    } else if (::GetWindowLongPtrW(hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    }
    // With the binding gone, WM_NCDESTROY no longer finds the object and cannot free the icons, so
    // they are released here once the window has ended.
    m_hWnd = nullptr;
    ::DestroyWindow(hWnd);
    // A window of another thread refuses to be destroyed from here and keeps showing its icons.
    if (!::IsWindow(hWnd)) ReleaseIcons();
}

void CWindowWnd::ReservedHook(UINT32, UINT32, UINT32, UINT32, UINT32) {}
// Without a class name registration fails and Create returns null, so a plain instance can get a
// window through Subclass but not through Create.
LPCTSTR CWindowWnd::GetWindowClassName() const { return nullptr; }
// Null selects an ordinary class in Create; a name makes the new class an extension of that
// existing one.
LPCTSTR CWindowWnd::GetSuperClassName() const { return nullptr; }
UINT CWindowWnd::GetClassStyle() const { return 0; }
// Called after m_hWnd has been cleared, as the last use of the object for that window; the window
// handle comes as the argument.
void CWindowWnd::OnFinalMessage(HWND) {}

// The base has nothing of its own to do for these: the previous procedure answers, so a direct
// instance still validates its paint requests and a superclassed control keeps its caret and
// background.
LRESULT CWindowWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}
LRESULT CWindowWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}
LRESULT CWindowWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}
LRESULT CWindowWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}
LRESULT CWindowWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

// ---------------------------------------------------------------- classes

BOOL CWindowWnd::RegisterWindowClass() {
    LPCTSTR name = GetWindowClassName();
    if (!name || !*name) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Window class without a name");
        return FALSE;
    }
    WNDCLASSW wc = {};
    // The zeroed structure leaves the background brush null, so the default procedure erases
    // nothing for these windows.
    wc.style = GetClassStyle();
    wc.lpfnWndProc = OwnClassProc;
    wc.hInstance = ModuleInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    // Registration runs at each Create, so from the second window on the class already exists,
    // which counts as success.
    if (::RegisterClassW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return TRUE;
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Window class %s: registration failed (%lu)", name, ::GetLastError());
    return FALSE;
}

BOOL CWindowWnd::RegisterSuperclass() {
    LPCTSTR base = GetSuperClassName();
    LPCTSTR name = GetWindowClassName();
    if (!base || !*base || !name || !*name) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Superclass without a class name");
        return FALSE;
    }
    HINSTANCE instance = ModuleInstance();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // A null instance finds the system classes, such as the standard controls; a class registered
    // by the program itself is found with the second call.
    if (!::GetClassInfoExW(nullptr, base, &wc) && !::GetClassInfoExW(instance, base, &wc)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Superclass %s: no class %s", name, base);
        return FALSE;
    }
    // Stored per object at each Create, even when the superclass is already registered. It has to
    // be in place before the window is created, because messages sent during creation are passed
    // on to it.
    m_OldWndProc = wc.lpfnWndProc;
    // The rest of the structure stays as copied, so the new class keeps the style, extra bytes and
    // cursor that the base procedure relies on.
    wc.lpfnWndProc = SuperclassProc;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    if (::RegisterClassExW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return TRUE;
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Superclass %s: registration failed (%lu)", name, ::GetLastError());
    return FALSE;
}

// ---------------------------------------------------------------- creation

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy,
                        HMENU hMenu) {
    // A second window would share the object, and the first one's end would unbind the second.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Window object already has a window");
        return nullptr;
    }
    // Registration comes first, as CreateWindowExW fails for an unknown class name.
    const BOOL registered = GetSuperClassName() ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered) return nullptr;
    // The last argument comes back in WM_NCCREATE, where the procedure sets m_hWnd. Handlers that
    // run during creation can therefore use the handle before this call returns.
    m_hWnd = ::CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                               ModuleInstance(), this);
    return m_hWnd;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc, HMENU hMenu) {
    // Turns the edges into a size: left 10 and right 210 make a width of 200.
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                  hMenu);
}

// Takes over the window's user data as well as its procedure, so the window must not keep data of
// its own there.
HWND CWindowWnd::Subclass(HWND hWnd) {
    if (!::IsWindow(hWnd) || (m_hWnd && ::IsWindow(m_hWnd))) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Subclass: no window, or the object already has one");
        return nullptr;
    }
    // Pointer-sized window words: a procedure or an object above 4 GB must survive the round trip.
    WNDPROC previous =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OwnClassProc)));
    // A null result means the procedure was not replaced, and the object stays unbound.
    if (!previous) return nullptr;
    m_OldWndProc = previous;
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_bSubclassed = TRUE;
    m_hWnd = hWnd;
    return m_hWnd;
}

void CWindowWnd::Unsubclass() {
    // Does nothing for windows made by Create. User data and m_hWnd are left to the callers, which
    // clear them afterwards.
    if (!::IsWindow(m_hWnd) || !m_bSubclassed) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
    // Back to the default, so the object no longer refers to a procedure of the window it has
    // left.
    m_OldWndProc = ::DefWindowProcW;
    m_bSubclassed = FALSE;
}

// ---------------------------------------------------------------- procedures

LRESULT CALLBACK CWindowWnd::OwnClassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and get
    // the default procedure at the end.
    if (uMsg == WM_NCCREATE) {
        self = static_cast<CWindowWnd*>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams);
        if (self) {
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->m_hWnd = hWnd;
        }
    } else {
        self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == WM_NCDESTROY && self) {
            // The order matters. The previous procedure gets the message while the binding still
            // stands, Unsubclass needs m_hWnd, and OnFinalMessage comes last because the object
            // may be gone after it. The result is a local, so returning it touches no member.
            const LRESULT result = ::CallWindowProcW(self->m_OldWndProc, hWnd, uMsg, wParam, lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            if (self->m_bSubclassed) self->Unsubclass();
            self->ReleaseIcons();
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);
            return result;
        }
    }
    // WM_NCCREATE goes on through HandleMessage too: the previous procedure sets up the title
    // and, for a subclassed or superclassed control, its own data.
    if (self) return self->HandleMessage(uMsg, wParam, lParam);
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Works like OwnClassProc but keeps the object in a window property, which leaves the user data to
// the base class.
LRESULT CALLBACK CWindowWnd::SuperclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    if (uMsg == WM_NCCREATE) {
        self = static_cast<CWindowWnd*>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams);
        if (self) {
            ::SetPropW(hWnd, kObjectProperty, self);
            self->m_hWnd = hWnd;
        }
    } else {
        self = static_cast<CWindowWnd*>(::GetPropW(hWnd, kObjectProperty));
        if (uMsg == WM_NCDESTROY && self) {
            // The base procedure goes first so that the control can free its own data; the
            // property, icons and handle follow, and OnFinalMessage ends the object's part.
            const LRESULT result = ::CallWindowProcW(self->m_OldWndProc, hWnd, uMsg, wParam, lParam);
            ::RemovePropW(hWnd, kObjectProperty);
            if (self->m_bSubclassed) self->Unsubclass();
            self->ReleaseIcons();
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);
            return result;
        }
    }
    if (self) return self->HandleMessage(uMsg, wParam, lParam);
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Starts as TRUE, so a handler that leaves it alone has dealt with the message and its result
    // is returned. Clearing it passes the message on.
    BOOL bHandled = TRUE;
    LRESULT result = 0;
    switch (uMsg) {
        case WM_SETFOCUS:
            result = OnSetFocus(uMsg, wParam, lParam, bHandled);
            break;
        case WM_KILLFOCUS:
            result = OnKillFocus(uMsg, wParam, lParam, bHandled);
            break;
        case WM_PAINT:
            result = OnPaint(uMsg, wParam, lParam, bHandled);
            break;
        case WM_ERASEBKGND:
            result = OnEraseBkgnd(uMsg, wParam, lParam, bHandled);
            break;
        case WM_MOUSEACTIVATE:
            result = OnMouseActivate(uMsg, wParam, lParam, bHandled);
            break;
        default:
            bHandled = FALSE;
            break;
    }
    if (bHandled) return result;
    // Uses m_hWnd and not a parameter, which is why both procedures store the handle before they
    // forward WM_NCCREATE.
    return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

// ---------------------------------------------------------------- operations

void CWindowWnd::ShowWindow(BOOL bShow, BOOL bTakeFocus) {
    if (!::IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, !bShow ? SW_HIDE : (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE));
}

// Runs a message loop of its own until the window is gone, with the owner disabled meanwhile. The
// return value is TRUE in every case and carries no answer from the window.
BOOL CWindowWnd::ShowModal() {
    // Kept locally: the object may delete itself in OnFinalMessage while the loop runs.
    const HWND hWnd = m_hWnd;
    if (!::IsWindow(hWnd)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"ShowModal without a window");
        return TRUE;
    }
    const HWND owner = ::GetWindow(hWnd, GW_OWNER);
    ::ShowWindow(hWnd, SW_SHOWNORMAL);
    if (owner) ::EnableWindow(owner, FALSE);
    MSG msg = {};
    bool quit = false;
    // Tested after each dispatched message, so the loop ends however the window was destroyed.
    while (::IsWindow(hWnd)) {
        // The null window filter takes messages for all windows of the thread, which keeps the
        // others painting and the timers running.
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT and -1 for an error; both leave the loop even if the
        // window still exists.
        if (got == 0) {
            quit = true;
            break;
        }
        if (got == -1) break;
        // The owner is back before this window goes, so activation returns to it and not to
        // some other program.
        if (msg.message == WM_CLOSE && msg.hwnd == hWnd && owner) {
            ::EnableWindow(owner, TRUE);
            ::SetFocus(owner);
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // Also covers a window that ended without a posted WM_CLOSE, for instance through Destroy; the
    // owner would otherwise stay disabled.
    if (owner) {
        ::EnableWindow(owner, TRUE);
        ::SetFocus(owner);
    }
    // This loop has consumed WM_QUIT, so it is posted again with the same exit code for the loop
    // outside.
    if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return TRUE;
}

// Posted and not sent, so it returns at once and the message passes through the queue, where the
// loop in ShowModal sees it and enables the owner in time.
void CWindowWnd::Close() {
    if (::IsWindow(m_hWnd)) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CWindowWnd::Destroy() {
    // Ends the window before returning. OnFinalMessage runs inside this call, so the object may no
    // longer exist afterwards.
    if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CWindowWnd::CenterWindow() {
    if (!::IsWindow(m_hWnd)) return;
    RECT window = {};
    ::GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;

    // A child lives in its parent's client area; a top-level window over its owner on its screen.
    const bool child = (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD) != 0;
    const HWND parent = child ? ::GetParent(m_hWnd) : nullptr;
    RECT area = {};
    RECT centre = {};
    // The parent's client area is converted to screen coordinates, so that both cases share the
    // arithmetic below.
    if (child && parent) {
        ::GetClientRect(parent, &area);
        ::MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
        centre = area;
    } else {
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        // The work area leaves out the taskbar. If the monitor cannot be queried, the primary
        // screen's work area is used.
        if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info)) {
            area = info.rcWork;
        } else {
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        }
        const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        if (owner)
            ::GetWindowRect(owner, &centre);
        else
            centre = area;
    }
    // An owner from 100 to 900 has its middle at 500, so a window 300 wide starts at 350.
    int left = (centre.left + centre.right) / 2 - width / 2;
    int top = (centre.top + centre.bottom) / 2 - height / 2;
    // Moves the window back into the area: with a right edge of 1920, a left of 1800 and a width
    // of 300 become a left of 1620.
    if (left < area.left)
        left = area.left;
    else if (left + width > area.right)
        left = area.right - width;
    if (top < area.top)
        top = area.top;
    else if (top + height > area.bottom)
        top = area.bottom - height;
    POINT place = {left, top};
    // SetWindowPos takes a child's position in the parent's client coordinates, so the screen
    // position is converted back.
    if (child && parent) ::ScreenToClient(parent, &place);
    ::SetWindowPos(m_hWnd, nullptr, place.x, place.y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Loads the resource in two sizes, since Windows shows the large and the small icon in different
// places. They are loaded without LR_SHARED, so this object has to destroy them. A failed load
// passes null, which removes the window's icon.
void CWindowWnd::SetIcon(UINT nRes) {
    if (!::IsWindow(m_hWnd)) return;
    HINSTANCE instance = ModuleInstance();
    HICON bigIcon =
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(nRes), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                        ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    ReplaceIcon(ICON_BIG, bigIcon, m_hBigIcon);
    HICON smallIcon =
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(nRes), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    ReplaceIcon(ICON_SMALL, smallIcon, m_hSmallIcon);
}

void CWindowWnd::ReplaceIcon(WPARAM kind, HICON icon, HICON& own) {
    // WM_SETICON hands back the icon it replaces. The one this object made last is destroyed, whether
    // it is the one handed back or another's icon displaced it in between; a handed-back icon that
    // this object did not make stays its maker's (it may be shared, or destroyed by its maker).
    ::SendMessageW(m_hWnd, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    // Destroyed after the message above, so the window has already let go of it.
    if (own && own != icon) ::DestroyIcon(own);
    own = icon;
}

// Clears both handles, so a second call does nothing.
void CWindowWnd::ReleaseIcons() {
    if (m_hBigIcon) ::DestroyIcon(m_hBigIcon);
    if (m_hSmallIcon) ::DestroyIcon(m_hSmallIcon);
    m_hBigIcon = m_hSmallIcon = nullptr;
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    if (!::IsWindow(m_hWnd)) return;
    RECT rc = {};
    if (!::GetClientRect(m_hWnd, &rc)) return;
    // A value of -1 keeps the present width or height.
    if (cx != -1) rc.right = cx;
    if (cy != -1) rc.bottom = cy;
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    // For a child window GetMenu returns its identifier and not a menu, so the style is tested
    // first.
    const BOOL menu = !(style & WS_CHILD) && ::GetMenu(m_hWnd) != nullptr;
    // Grows the rectangle outwards, making left and top negative. With 8 pixel borders and 31
    // pixels at the top, a client area of 400 by 300 becomes -8, -31, 408, 308, which is a window
    // of 416 by 339.
    if (!::AdjustWindowRectEx(&rc, style, menu, exStyle)) return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Waits for the window to process the message and returns its result.
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Returns without waiting; the value tells whether the message was queued, not what the window
    // answered.
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}
