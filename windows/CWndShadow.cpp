// CWndShadow: the shadow window, the parent's procedure it follows and the computed picture.
#include "windows/CWndShadow.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <utility>

namespace {

const wchar_t kShadowClass[] = L"ZavikShadowWnd";
const UINT kExitSizeMove = 562;

using UpdateLayeredFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

// Process-wide state set by Initialize. Create and Update return without doing anything while this
// pointer is null, so a system without layered windows runs with no shadows.
UpdateLayeredFn g_updateLayered = nullptr;
HINSTANCE g_instance = nullptr;
bool g_initialized = false;

// Links each parent window to its shadow, which is how the static ParentProc finds its object. The
// pointers are not owned: Create adds an entry and Detach removes it. The map is built at the
// first call, so it does not depend on the order in which globals are initialised.
std::map<HWND, CWndShadow*>& ShadowMap() {
    static std::map<HWND, CWndShadow*> map;
    return map;
}

CWndShadow* FindShadow(HWND parent) {
    auto& map = ShadowMap();
    auto it = map.find(parent);
    return it == map.end() ? nullptr : it->second;
}

// Half-open run of columns in one row of the shadow picture. A default span is empty, and
// MakeShadow uses it for the rows above and below the picture.
struct Span {
    int start = 0;
    int end = 0;  // end <= start: empty
};

}  // namespace

// ---------------------------------------------------------------- set-up

BOOL CWndShadow::Initialize(HINSTANCE instance) {
    // A second call also answers FALSE, so FALSE alone does not mean that shadows are unavailable.
    // The flag is set at the very end, which lets a failed call be repeated.
    if (g_initialized) return FALSE;
    HMODULE user = GetModuleHandleW(L"USER32.DLL");
    if (user) g_updateLayered = reinterpret_cast<UpdateLayeredFn>(GetProcAddress(user, "UpdateLayeredWindow"));
    if (!g_updateLayered) return FALSE;
    g_instance = instance ? instance : GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &CWndShadow::ShadowProc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kShadowClass;
    // A class left from an earlier registration under this name counts as success.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"The shadow window class could not be registered");
        return FALSE;
    }
    g_initialized = true;
    return TRUE;
}

// Nothing under the pointer belongs to the shadow: clicks reach what lies beneath it, and it never
// takes the activation from its parent.
LRESULT CALLBACK CWndShadow::ShadowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CWndShadow::Create(HWND parent) {
    // Each of these cases leaves the object as it was, with no log entry. An object that already
    // has a shadow window cannot be moved to another parent this way.
    if (!g_updateLayered || !g_initialized || !parent || !IsWindow(parent) || m_hWnd) return;
    // The map holds one object per window and ParentProc serves only that one, so a second shadow
    // would push the first out of the map.
    if (FindShadow(parent)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"A window can have one shadow only");
        return;
    }
    // The popup style makes the parent the owner rather than a container, and the setters later
    // get the parent back through GW_OWNER. The size starts at zero; Update gives the real one.
    m_hWnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, L"", WS_POPUPWINDOW, CW_USEDEFAULT, 0, 0,
                             0, parent, nullptr, g_instance, nullptr);
    if (!m_hWnd) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"The shadow window could not be created");
        return;
    }
    m_hParent = parent;
    // Must be in the map before the procedure is swapped below, because ParentProc looks the
    // object up for every message.
    ShadowMap()[parent] = this;
    // The starting status follows the parent's present state. A hidden parent leaves the shadow
    // merely enabled; a maximized or minimized one counts as visible but shows no shadow;
    // otherwise the shadow is shown and drawn at once.
    const LONG style = GetWindowLongW(parent, GWL_STYLE);
    if (!(style & WS_VISIBLE)) {
        m_Status = SS_ENABLED;
    } else if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
        m_Status = SS_ENABLED | SS_PARENTVISIBLE;
    } else {
        m_Status = SS_ENABLED | SS_VISABLE | SS_PARENTVISIBLE;
        ShowWindow(m_hWnd, SW_SHOWNA);
        Update(parent);
    }
    m_OriParentProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc)));
}

void CWndShadow::Detach() {
    // Runs both from WM_NCDESTROY and from the destructor. Clearing m_hParent at the end makes the
    // second run skip this block.
    if (m_hParent) {
        auto& map = ShadowMap();
        auto it = map.find(m_hParent);
        if (it != map.end() && it->second == this) map.erase(it);
        // Given back only while ours is the front procedure: a later subclass keeps its chain.
        if (m_OriParentProc && IsWindow(m_hParent) &&
            GetWindowLongPtrW(m_hParent, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc))
            SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OriParentProc));
    }
    m_hParent = nullptr;
    m_Status = 0;
}

CWndShadow::~CWndShadow() {
    Detach();
    // The system destroys owned windows together with their owner, so the handle can already be
    // dead here.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

// ---------------------------------------------------------------- settings

BOOL CWndShadow::SetSize(int size) {
    // Pixels by which the shadow outgrows the parent on each side; a negative size makes it
    // smaller. An out-of-range value changes nothing.
    if (size < -20 || size > 20) return FALSE;
    m_nSize = static_cast<signed char>(size);
    // A visible shadow is redrawn at once and Update clears the flag. For a hidden one the flag
    // stays set until the next successful Update.
    m_bDirty = true;
    if (m_Status & SS_VISABLE) Update(GetWindow(m_hWnd, GW_OWNER));
    return TRUE;
}

BOOL CWndShadow::SetSharpness(unsigned int sharpness) {
    // Sets how wide the fade is: KernelAlpha spreads the fall-off over sharpness + 1 pixels, so a
    // higher value gives a softer edge.
    if (sharpness > 20) return FALSE;
    m_nSharpness = static_cast<unsigned char>(sharpness);
    m_bDirty = true;
    if (m_Status & SS_VISABLE) Update(GetWindow(m_hWnd, GW_OWNER));
    return TRUE;
}

BOOL CWndShadow::SetDarkness(unsigned int darkness) {
    // Alpha of the solid part of the shadow, from 0 for invisible to 255 for opaque.
    if (darkness > 255) return FALSE;
    m_nDarkness = static_cast<unsigned char>(darkness);
    m_bDirty = true;
    if (m_Status & SS_VISABLE) Update(GetWindow(m_hWnd, GW_OWNER));
    return TRUE;
}

BOOL CWndShadow::SetPosition(int x, int y) {
    // Both offsets are checked before either is stored, so a bad y cannot leave a new x behind.
    // Positive values shift the shadow right and down.
    if (x < -20 || x > 20 || y < -20 || y > 20) return FALSE;
    m_nxOffset = static_cast<signed char>(x);
    m_nyOffset = static_cast<signed char>(y);
    m_bDirty = true;
    if (m_Status & SS_VISABLE) Update(GetWindow(m_hWnd, GW_OWNER));
    return TRUE;
}

BOOL CWndShadow::SetColor(COLORREF colour) {
    m_Color = colour;
    m_bDirty = true;
    if (m_Status & SS_VISABLE) Update(GetWindow(m_hWnd, GW_OWNER));
    return TRUE;
}

BOOL CWndShadow::SetShadowImage(std::shared_ptr<Gdiplus::Image> image, int left, int top, int right, int bottom) {
    // The four margins say how far the image reaches beyond the parent on each side. While an
    // image is set, ShadowRect and Update ignore size, offsets, sharpness, darkness and colour.
    m_pImage = std::move(image);
    m_nImageLeft = left;
    m_nImageTop = top;
    m_nImageRight = right;
    m_nImageBottom = bottom;
    m_bDirty = true;
    if (m_Status & SS_VISABLE) Update(GetWindow(m_hWnd, GW_OWNER));
    return TRUE;
}

// ---------------------------------------------------------------- following the parent

LRESULT CALLBACK CWndShadow::ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWndShadow* self = FindShadow(hwnd);
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Read before the switch, so the final call after WM_NCDESTROY needs nothing more from the
    // object.
    WNDPROC next = self->m_OriParentProc;
    switch (msg) {
        case WM_DESTROY:
            // Status 0 makes the later messages leave the shadow alone, while the map entry stays
            // until WM_NCDESTROY so that messages in between still reach the previous procedure.
            if (self->m_hWnd && IsWindow(self->m_hWnd)) DestroyWindow(self->m_hWnd);
            self->m_hWnd = nullptr;
            self->m_Status = 0;
            break;
        case WM_MOVE:
            // A layered window keeps its picture when it moves, so a new position is enough and
            // nothing is computed.
            if (self->m_Status & SS_VISABLE) {
                CRect wr;
                GetWindowRect(hwnd, &wr);
                CRect sr = self->ShadowRect(wr);
                SetWindowPos(self->m_hWnd, nullptr, sr.left, sr.top, 0, 0,
                             SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER);
            }
            break;
        case WM_SIZE: {
            // The parent lays itself out (and sets its region) first: the shadow takes the new shape.
            LRESULT result = CallWindowProcW(next, hwnd, msg, wParam, lParam);
            if (!(self->m_Status & SS_ENABLED) || !self->m_hWnd) return result;
            // SS_PARENTVISIBLE stays set, so the next WM_SIZE with a normal size brings the shadow
            // back.
            if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
                ShowWindow(self->m_hWnd, SW_HIDE);
                self->m_Status &= ~SS_VISABLE;
            } else if (self->m_Status & SS_PARENTVISIBLE) {
                // Growth in either direction waits for WM_PAINT; an equal or smaller size is drawn
                // now. From 300 x 200, a change to 320 x 180 waits and one to 280 x 200 does not.
                if (LOWORD(lParam) > LOWORD(self->m_WndSize) || HIWORD(lParam) > HIWORD(self->m_WndSize))
                    self->m_bUpdate = true;
                else
                    self->Update(hwnd);
                // If the drawing was put off, the shadow appears with its previous picture until
                // WM_PAINT.
                if (!(self->m_Status & SS_VISABLE)) {
                    ShowWindow(self->m_hWnd, SW_SHOWNA);
                    self->m_Status |= SS_VISABLE;
                }
            }
            // Kept in the packed form of lParam, client width low and height high. Minimizing
            // stores 0 x 0, so the restore after it counts as growth.
            self->m_WndSize = lParam;
            return result;
        }
        case WM_PAINT:
            // The shadow is redrawn before the parent paints itself.
            if (self->m_bUpdate) {
                self->Update(hwnd);
                self->m_bUpdate = false;
            }
            break;
        case WM_SHOWWINDOW:
            if ((self->m_Status & SS_ENABLED) && self->m_hWnd) {
                // The message comes before the parent is actually on screen, so the shadow is
                // hidden here and a later WM_SIZE shows it. A popup need not get one when its size
                // is unchanged, hence the posted message carrying its current client size.
                if (wParam) {
                    self->m_bUpdate = true;
                    self->m_Status |= SS_PARENTVISIBLE;
                    ShowWindow(self->m_hWnd, SW_HIDE);
                    self->m_Status &= ~SS_VISABLE;
                    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_POPUP) {
                        CRect client;
                        GetClientRect(hwnd, &client);
                        PostMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
                    }
                } else {
                    ShowWindow(self->m_hWnd, SW_HIDE);
                    // Without SS_PARENTVISIBLE, a resize of the hidden parent neither draws nor
                    // shows the shadow.
                    self->m_Status &= ~(SS_VISABLE | SS_PARENTVISIBLE);
                }
            }
            break;
        case kExitSizeMove:
            if (self->m_Status & SS_VISABLE) {
                CRect wr;
                GetWindowRect(hwnd, &wr);
                // A move that ends where it started in size keeps the picture it has.
                if (self->m_bDirty || wr.Size() != self->m_drawnSize) self->Update(hwnd);
            }
            break;
        case WM_NCDESTROY:
            self->Detach();
            break;
        default:
            break;
    }
    return next ? CallWindowProcW(next, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

CRect CWndShadow::ShadowRect(const CRect& wr) const {
    // Width and height must match what MakeShadow produces: parent plus twice the size. For a
    // parent at (100,100)-(300,200), size 10 and offsets 5, the result is (95,95)-(315,215), which
    // is 220 x 120; the offsets only move it.
    if (m_pImage)
        return CRect(wr.left - m_nImageLeft, wr.top - m_nImageTop, wr.right + m_nImageRight,
                     wr.bottom + m_nImageBottom);
    return CRect(wr.left + m_nxOffset - m_nSize, wr.top + m_nyOffset - m_nSize, wr.right + m_nxOffset + m_nSize,
                 wr.bottom + m_nyOffset + m_nSize);
}

// ---------------------------------------------------------------- the picture

DWORD CWndShadow::PreMultiply(COLORREF colour, BYTE alpha) {
    // Layered windows with per-pixel alpha expect colour channels already scaled by alpha.
    // RGB(255,0,0) at alpha 150 gives 0x96960000: red moves from the low byte of COLORREF to bits
    // 16 to 23.
    const DWORD r = GetRValue(colour) * alpha / 255u;
    const DWORD g = GetGValue(colour) * alpha / 255u;
    const DWORD b = GetBValue(colour) * alpha / 255u;
    return (static_cast<DWORD>(alpha) << 24) | (r << 16) | (g << 8) | b;
}

// The edge falls off as (1 - (w - t) / (h + 1)) x d with w = sqrt(dist2), truncated. Computed in
// double precision, then settled by exact integer arithmetic: where the true value is a whole
// number, x87 (i686) and SSE (x86_64) roundings could truncate to neighbours, and both targets must
// draw the same pixels.
BYTE CWndShadow::KernelAlpha(int dist2, int r, int t, int h, int d) {
    // Ruling out a negative h keeps the divisor h + 1 at least 1, and capping d below keeps the
    // result within a byte.
    if (d <= 0 || dist2 < 0 || h < 0) return 0;
    d = std::min(d, 255);
    if (dist2 < t * t) return static_cast<BYTE>(d);
    if (dist2 > r * r) return 0;
    const int64_t dd = d;
    const int64_t span = h + 1;
    // a is right when d * w <= d * (h + 1 + t) - a * (h + 1), both sides squared.
    auto fits = [&](int64_t a) {
        const int64_t k = dd * (span + t) - a * span;
        return k >= 0 && dd * dd * dist2 <= k * k;
    };
    // Volatile forces each step to be stored as a 64-bit double, and this value is only a first
    // guess. With r 5, t 0, h 5, d 150 and dist2 9, w is 3 and the guess 75; fits(75) compares
    // 202500 with 450 squared, which is equal, and fits(76) fails, so 75 stands.
    volatile double w = std::sqrt(static_cast<double>(dist2));
    volatile double fraction = (w - t) / static_cast<double>(span);
    volatile double value = (1.0 - fraction) * d;
    int64_t a = static_cast<int64_t>(value);
    // The clamp starts the search inside 0 to d. A larger a makes k smaller, so the two loops stop
    // at the largest a that fits.
    a = std::max<int64_t>(0, std::min<int64_t>(a, d));
    while (a > 0 && !fits(a)) --a;
    while (a < d && fits(a + 1)) ++a;
    return static_cast<BYTE>(a);
}

void CWndShadow::MakeShadow(std::vector<DWORD>& pixels, int width, int height, const std::vector<int>& left,
                            const std::vector<int>& right) const {
    const int s = m_nSize, h = m_nSharpness, d = m_nDarkness, ox = m_nxOffset, oy = m_nyOffset;
    const int sw = width + 2 * s, sh = height + 2 * s;
    // An impossible size leaves the vector empty, which Update recognises by its length.
    pixels.clear();
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return;
    pixels.assign(static_cast<size_t>(sw) * sh, 0);
    // Rows past the end of either vector read as 0 to 0, an empty row.
    auto rowL = [&](int y) { return y < static_cast<int>(left.size()) ? left[y] : 0; };
    auto rowR = [&](int y) { return y < static_cast<int>(right.size()) ? right[y] : 0; };

    // The parent's shape in picture coordinates, shifted by the size but not yet by the offsets.
    // With a negative size some rows fall outside the picture and are dropped.
    std::vector<Span> spans(sh);
    for (int y = 0; y < height; ++y) {
        const int k = y + s;
        if (k < 0 || k >= sh || rowR(y) <= rowL(y)) continue;
        spans[k].start = rowL(y) + s;
        spans[k].end = rowR(y) + s;
    }
    // Each pass shaves one pixel off every side, rows outside the picture counting as empty. The
    // kernel later adds its radius back: with sharpness 5 and size 2, three passes move a left
    // edge from column 2 to 5, and radius 5 then reaches column 0. No pass runs when the size is
    // at least the sharpness.
    for (int pass = 0; pass < h - s; ++pass) {
        std::vector<Span> next(sh);
        for (int k = 0; k < sh; ++k) {
            const Span above = k > 0 ? spans[k - 1] : Span();
            const Span below = k + 1 < sh ? spans[k + 1] : Span();
            next[k].start = std::max({above.start, spans[k].start, below.start}) + 1;
            next[k].end = std::min({above.end, spans[k].end, below.end}) - 1;
        }
        spans.swap(next);
    }

    // r is the reach of the blur and t its solid core, with r = t + h. Size 10 and sharpness 4
    // give r 10 and t 6.
    const int r = std::max(h, s), t = std::max(s - h, 0);
    const int side = 2 * r + 1;
    std::vector<DWORD> kernel(static_cast<size_t>(side) * side);
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx)
            kernel[static_cast<size_t>(dy + r) * side + (dx + r)] =
                PreMultiply(m_Color, KernelAlpha(dx * dx + dy * dy, r, t, h, d));
    }
    // Stamps the kernel around one pixel, clipped to the picture, keeping the stronger value so
    // that overlaps do not add up. Comparing whole pixels works because alpha is the top byte and
    // all share one colour.
    auto lay = [&](int cx, int cy) {
        for (int dy = -r; dy <= r; ++dy) {
            const int y = cy + dy;
            if (y < 0 || y >= sh) continue;
            DWORD* row = &pixels[static_cast<size_t>(y) * sw];
            const DWORD* krow = &kernel[static_cast<size_t>(dy + r) * side];
            const int x0 = std::max(0, cx - r), x1 = std::min(sw, cx + r + 1);
            for (int x = x0; x < x1; ++x) row[x] = std::max(row[x], krow[x - cx + r]);
        }
    };
    // Only the border of the shrunken shape is stamped; the inside gets the solid fill below. A
    // row starting at 10 whose upper neighbour starts at 14 is stamped from 10 through 14. An
    // empty neighbour row makes the whole row border.
    for (int k = r; k < sh - r; ++k) {
        const Span sp = spans[k];
        if (sp.end <= sp.start) continue;
        const Span above = k > 0 ? spans[k - 1] : Span();
        const Span below = k + 1 < sh ? spans[k + 1] : Span();
        const int leftEnd = std::min(sp.end, std::max(above.start, below.start) + 1);
        for (int x = sp.start; x < leftEnd; ++x) lay(x, k);
        // Starting no earlier than leftEnd keeps narrow rows from being stamped twice.
        const int rightStart = std::max(leftEnd, std::min(above.end, below.end) - 1);
        for (int x = rightStart; x < sp.end; ++x) lay(x, k);
    }

    const DWORD solid = PreMultiply(m_Color, static_cast<BYTE>(d));
    auto fill = [&](DWORD* row, int from, int to, DWORD value) {
        from = std::max(from, 0);
        to = std::min(to, sw);
        for (int x = from; x < to; ++x) row[x] = value;
    };
    // Covers the rows of the shrunken shape and those of the parent, clipped to the picture, since
    // either may reach further up or down once the offset is applied.
    const int jFrom = std::min(r, std::max(s - oy, 0));
    const int jTo = std::max(sh - r, std::min(height + s - oy, sh));
    for (int j = std::max(jFrom, 0); j < std::min(jTo, sh); ++j) {
        DWORD* row = &pixels[static_cast<size_t>(j) * sw];
        const Span sp = spans[j];
        // The parent's row lying over picture row j. With size 10 and offset 5, picture row 5 is
        // the parent's row 0.
        const int yp = j + oy - s;
        if (yp < 0 || yp >= height || rowR(yp) <= rowL(yp)) {
            if (sp.end > sp.start) fill(row, sp.start, sp.end, solid);
            continue;
        }
        // The columns the parent covers are cleared and only the rest of the span is solid. This
        // must follow the stamping, which also reaches under the parent. For a row from 0 to 200,
        // size 10 and offset 5, columns 5 to 204 become transparent.
        const int coverFrom = s + rowL(yp) - ox, coverTo = s + rowR(yp) - ox;
        if (sp.end > sp.start) fill(row, sp.start, std::min(sp.end, coverFrom), solid);
        fill(row, coverFrom, coverTo, 0);
        if (sp.end > sp.start) fill(row, std::max(coverTo, sp.start), sp.end, solid);
    }
}

void CWndShadow::Update(HWND parent) {
    if (!g_updateLayered || !m_hWnd || !parent || !IsWindow(parent)) return;
    CRect wr;
    GetWindowRect(parent, &wr);
    const CRect sr = ShadowRect(wr);
    const int sw = sr.Width(), sh = sr.Height();
    // A negative size can use up a small parent: 30 pixels wide at size -20 gives -10. The
    // previous picture then stays.
    if (sw <= 0 || sh <= 0) return;

    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = sw;
    bi.bmiHeader.biHeight = sh;  // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bi.bmiHeader.biSizeImage = static_cast<DWORD>(sw) * sh * 4;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    HBITMAP dib = mem ? CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    // Leaves m_bDirty and the drawn size untouched, so the end of a later move can try again.
    if (!dib || !bits) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"The shadow picture (%d x %d) could not be made", sw, sh);
        if (dib) DeleteObject(dib);
        if (mem) DeleteDC(mem);
        return;
    }
    HGDIOBJ old = SelectObject(mem, dib);
    auto* out = static_cast<DWORD*>(bits);
    if (m_pImage) {
        memset(out, 0, static_cast<size_t>(sw) * sh * 4);
        Gdiplus::Graphics graphics(mem);
        DrawImageFrameEdges(graphics, m_pImage.get(), CRect(0, 0, sw, sh), 0, 0, static_cast<int>(m_pImage->GetWidth()),
                            static_cast<int>(m_pImage->GetHeight()), m_nImageLeft, m_nImageTop, m_nImageRight + 1,
                            m_nImageBottom + 1);
        GdiFlush();
    } else {
        const int width = wr.Width(), height = wr.Height();
        std::vector<int> left(static_cast<size_t>(std::max(height, 0)), 0), right(left.size(), 0);
        // The shape comes from the region's rectangles: per row, the first and last covered pixel.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        if (region && GetWindowRgn(parent, region) != ERROR) {
            // The first call only asks for the number of bytes needed.
            DWORD bytes = GetRegionData(region, 0, nullptr);
            std::vector<BYTE> data(bytes);
            if (bytes && GetRegionData(region, bytes, reinterpret_cast<RGNDATA*>(data.data()))) {
                auto* rd = reinterpret_cast<RGNDATA*>(data.data());
                const RECT* rects = reinterpret_cast<const RECT*>(rd->Buffer);
                for (DWORD i = 0; i < rd->rdh.nCount; ++i) {
                    const RECT& rc = rects[i];
                    // Region rectangles are relative to the window's corner and may reach past it;
                    // clipping keeps the row indices inside left and right.
                    const int x0 = std::max<int>(rc.left, 0), x1 = std::min<int>(rc.right, width);
                    if (x1 <= x0) continue;
                    for (int y = std::max<int>(rc.top, 0); y < std::min<int>(rc.bottom, height); ++y) {
                        // A row holds a single run, so gaps are closed: rectangles 0 to 50 and 150
                        // to 200 become 0 to 200.
                        if (right[y] <= left[y]) {
                            left[y] = x0;
                            right[y] = x1;
                        } else {
                            left[y] = std::min(left[y], x0);
                            right[y] = std::max(right[y], x1);
                        }
                    }
                }
            }
        }
        if (region) DeleteObject(region);
        std::vector<DWORD> pixels;
        MakeShadow(pixels, width, height, left, right);
        if (pixels.size() == static_cast<size_t>(sw) * sh) {
            // MakeShadow works top-down while the bitmap is bottom-up, so row 0 goes to the last
            // row in memory.
            for (int y = 0; y < sh; ++y)
                memcpy(out + static_cast<size_t>(sh - 1 - y) * sw, &pixels[static_cast<size_t>(y) * sw],
                       static_cast<size_t>(sw) * 4);
        } else {
            memset(out, 0, static_cast<size_t>(sw) * sh * 4);
        }
    }
    // Reached only once a picture exists. ParentProc compares m_drawnSize with the parent's size
    // when a move ends to decide whether this one can stay.
    ++m_nComputeCount;
    m_bDirty = false;
    m_drawnSize = wr.Size();

    MoveWindow(m_hWnd, sr.left, sr.top, sw, sh, FALSE);
    POINT dst = {sr.left, sr.top};
    SIZE size = {sw, sh};
    POINT src = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The constant alpha of 255 leaves the strength to each pixel's own alpha. The system keeps
    // its own copy of the picture, so the bitmap can be freed right after.
    g_updateLayered(m_hWnd, nullptr, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
}
