// The test host window: registration, painting, mouse and timer routing.
#include "tests/basic/ButtonHostWindow.h"
#include "platform/AfxGdi.h"
#include "tests/support/MessagePump.h"

namespace {
const wchar_t kClassName[] = L"OrvButtonTestHost";
const UINT_PTR kTickTimer = 1;

// Registers the class once per process and then returns the stored atom, so the procedure of the
// first successful call stays in force. A failed attempt leaves 0 and is tried again next time.
ATOM RegisterHostClass(WNDPROC proc) {
    static ATOM atom = 0;
    if (atom) return atom;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    atom = RegisterClassW(&wc);
    return atom;
}
}  // namespace

ButtonHostWindow::ButtonHostWindow(int width, int height, COLORREF background)
    : m_width(width), m_height(height), m_background(background) {
    RegisterHostClass(&ButtonHostWindow::WndProc);
    // The last argument carries this object to WndProc, which receives it with WM_NCCREATE while
    // the call is still running and m_hwnd is not yet set.
    m_hwnd = CreateWindowExW(0, kClassName, L"buttons", WS_POPUP | WS_VISIBLE, 100, 100, width, height, nullptr,
                             nullptr, GetModuleHandleW(nullptr), this);
    if (m_hwnd) SetTimer(m_hwnd, kTickTimer, 30, nullptr);
}

ButtonHostWindow::~ButtonHostWindow() {
    // The control goes first, while the window it was given still exists.
    m_control.reset();
    if (m_hwnd) {
        KillTimer(m_hwnd, kTickTimer);
        // Cuts the link before the window is destroyed, so its last messages go to DefWindowProcW
        // and not to an object that is half gone.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

// Takes ownership of the control and deletes the one before it; null just removes it.
void ButtonHostWindow::SetControl(CControlBase* control) {
    m_control.reset(control);
    if (control) control->SetHWND(m_hwnd);
    ::InvalidateRect(m_hwnd, nullptr, FALSE);
}

LRESULT ButtonHostWindow::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) {
    RecordingParent::OnControlUpdate(rcUpdate, bUpdate, pControl);
    // Marks the area for a later WM_PAINT and draws nothing yet, so a test calls Settle before it
    // looks at pixels.
    if (m_hwnd) ::InvalidateRect(m_hwnd, &rcUpdate, FALSE);
    return 0;
}

void ButtonHostWindow::Settle() {
    // GetUpdateRect returns zero once no area waits for painting. The wait gives up after two
    // seconds.
    testpump::PumpUntil([this] { return !GetUpdateRect(m_hwnd, nullptr, FALSE); }, 2000, testpump::Route::Direct);
}

COLORREF ButtonHostWindow::ScreenPixel(int x, int y) {
    HDC dc = GetDC(m_hwnd);
    CDC src(dc);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    // The pixel is copied from the window into a bitmap of one by one, where it lies at 0,0
    // whatever x and y were.
    HBITMAP one = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ old = mem.SelectObject(one);
    mem.BitBlt(0, 0, 1, 1, &src, x, y, SRCCOPY);
    COLORREF c = mem.GetPixel(0, 0);
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    mem.SelectObject(old);
    DeleteObject(one);
    mem.DeleteDC();
    // The DC came from GetDC and must go back through ReleaseDC, so the wrapper lets go of it
    // before its destructor can delete it.
    src.Detach();
    ReleaseDC(m_hwnd, dc);
    return c;
}

void ButtonHostWindow::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hwnd, &ps);
    CDC window(dc);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    // Background and control are drawn into this image and copied over in one step, so no
    // half-drawn state reaches the screen.
    HBITMAP image = CreateCompatibleBitmap(dc, m_width, m_height);
    HGDIOBJ old = mem.SelectObject(image);
    mem.FillSolidRect(0, 0, m_width, m_height, m_background);
    if (m_control) m_control->Draw(mem, CRect(0, 0, m_width, m_height));
    window.BitBlt(0, 0, m_width, m_height, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    DeleteObject(image);
    mem.DeleteDC();
    window.Detach();
    EndPaint(m_hwnd, &ps);
    ++m_paints;
}

LRESULT CALLBACK ButtonHostWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // Messages that come before this one find a null pointer below and get the default
        // treatment.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<ButtonHostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        CControlBase* c = self->m_control.get();
        const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        switch (msg) {
            case WM_PAINT:
                self->OnPaint();
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_MOUSEMOVE:
                if (c) c->OnMouseMove(static_cast<UINT>(wParam), point);
                return 0;
            case WM_LBUTTONDOWN:
                // The mouse is captured only if the control accepts the press, so that its release
                // arrives even outside the window.
                if (c && c->OnLButtonDown(static_cast<UINT>(wParam), point)) {
                    SetCapture(hwnd);
                    self->m_captured = TRUE;
                }
                return 0;
            case WM_LBUTTONUP:
                if (self->m_captured) {
                    ReleaseCapture();
                    self->m_captured = FALSE;
                }
                if (c) c->OnLButtonUp(static_cast<UINT>(wParam), point);
                return 0;
            case WM_TIMER:
                if (wParam == kTickTimer && c) c->OnTimer();
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
