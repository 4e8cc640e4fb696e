// Opening a 20-item skinned popup menu until its pixels are on the screen, beside TrackPopupMenu
// of a native menu with the same 20 items, measured the same way in one run: from the call until
// a screen pixel of the menu shows its colour, polled from a 1 ms window timer (the native menu
// blocks, so the same timer ends it once its pixels show). Cold is the first opening of each.
// The floor beside them: a bare layered popup of the menu's size given the menu's face and shown
// with the calls the menu's window gets, measured the same way. Then where the skinned opening's
// time goes, step by step, warm and (from a program of its own) cold, and what GDI+ text costs the
// first time in a program (another one): cold, the floor is the bare popup and that text.
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "windows/COrvMenu.h"
#include <algorithm>
#include <memory>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kItems = 20;
const POINT kAt = {200, 150};

struct Probe {
    int x = 0;
    int y = 0;
    COLORREF want = 0;
    bool native = false;
    bool seen = false;
    double t0 = 0.0;
    double t1 = 0.0;
};
Probe g_probe;
SIZE g_menuSize = {0, 0};  // the skinned menu's window, as last opened

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

void CALLBACK Poll(HWND hwnd, UINT, UINT_PTR, DWORD) {
    if (g_probe.seen) return;
    if (ScreenPixel(g_probe.x, g_probe.y) != g_probe.want) return;
    g_probe.seen = true;
    g_probe.t1 = BenchSeconds();
    if (g_probe.native) {
        EndMenu();
        PostMessageW(hwnd, WM_CANCELMODE, 0, 0);
    }
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

HWND MakeOwner() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"BenchMenuOwner";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"BenchMenuOwner", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 700, 800, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void Serve(DWORD ms) {
    const double end = BenchSeconds() + ms / 1000.0;
    MSG msg;
    while (BenchSeconds() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
}

double OpenSkinned(HWND owner, const CString& file) {
    g_probe = Probe();
    g_probe.x = kAt.x + 100;
    g_probe.y = kAt.y + 1;  // the white face inside the one-pixel border
    g_probe.want = RGB(255, 255, 255);
    SetTimer(owner, 1, 1, &Poll);
    g_probe.t0 = BenchSeconds();
    COrvMenu* menu = COrvMenu::Open(file, nullptr, owner, CPoint(kAt), nullptr, nullptr, nullptr);
    HWND h = menu ? menu->GetSafeHwnd() : nullptr;
    RECT rc = {};
    if (h) GetWindowRect(h, &rc);
    g_menuSize = {rc.right - rc.left, rc.bottom - rc.top};
    MSG msg;
    while (!g_probe.seen && BenchSeconds() - g_probe.t0 < 5.0 && GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(owner, 1);
    if (h && IsWindow(h)) DestroyWindow(h);
    Serve(30);
    return g_probe.seen ? g_probe.t1 - g_probe.t0 : -1.0;
}

double OpenNative(HWND owner) {
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < kItems; ++i) {
        wchar_t title[32];
        swprintf(title, 32, L"Menu item %02d", i + 1);
        AppendMenuW(menu, MF_STRING, 100 + i, title);
    }
    g_probe = Probe();
    g_probe.x = kAt.x + 5;
    g_probe.y = kAt.y + 30;  // the check-mark column of the second item
    g_probe.want = GetSysColor(COLOR_MENU);
    g_probe.native = true;
    SetTimer(owner, 1, 1, &Poll);
    SetForegroundWindow(owner);
    g_probe.t0 = BenchSeconds();
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, kAt.x, kAt.y, 0, owner, nullptr);
    KillTimer(owner, 1);
    DestroyMenu(menu);
    Serve(30);
    return g_probe.seen ? g_probe.t1 - g_probe.t0 : -1.0;
}

// The floor: a bare layered popup of the menu's size with the menu's face (blue border, white), made,
// given its image and shown with the calls the menu's window gets, measured with the same probe.
double OpenBare(HWND owner, SIZE size) {
    static const ATOM cls = [] {
        WNDCLASSW wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"BenchBarePopup";
        return RegisterClassW(&wc);
    }();
    (void)cls;
    g_probe = Probe();
    g_probe.x = kAt.x + 100;
    g_probe.y = kAt.y + 1;
    g_probe.want = RGB(255, 255, 255);
    SetTimer(owner, 1, 1, &Poll);
    g_probe.t0 = BenchSeconds();
    HWND h = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, L"BenchBarePopup", L"", WS_POPUP, kAt.x,
                             kAt.y, size.cx, size.cy, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    HDC screen = GetDC(h);
    HDC mem = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = Create32BitTopDownDib(size.cx, size.cy, &bits);
    HGDIOBJ old = SelectObject(mem, dib);
    DWORD* px = static_cast<DWORD*>(bits);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            px[y * size.cx + x] =
                (x == 0 || y == 0 || x == size.cx - 1 || y == size.cy - 1) ? 0xFF0093D1u : 0xFFFFFFFFu;
    POINT dst = kAt, src = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(h, screen, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(h, screen);
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    MSG msg;
    while (!g_probe.seen && BenchSeconds() - g_probe.t0 < 5.0 && GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(owner, 1);
    DestroyWindow(h);
    Serve(30);
    return g_probe.seen ? g_probe.t1 - g_probe.t0 : -1.0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Open's steps one by one on a menu that also notes its window's WM_CREATE, the start of each render
// and each push of its image: where the time between the call and the pixels goes. Each step runs
// from the event before it (in the order they happen) to its own.
enum Event { kStart, kCreateIn, kCreateOut, kLoaded, kMoved, kRenderIn, kPushed, kShown, kForeground, kSeen, kEvents };
const char* const kEventNames[kEvents] = {
    "call",
    "to WM_CREATE (file read, parsed; attributes; items made, laid out)",
    "WM_CREATE (controls attached, timer)",
    "rest of the window's creation, items laid out again",
    "window rectangle read (not moved: its place is unchanged)",
    "to the start of its first render",
    "render and UpdateLayeredWindow",
    "ShowWindow returns",
    "SetForegroundWindow",
    "until the pixels show",
};
double g_event[kEvents];

void Note(Event e) {
    if (g_event[e] == 0.0) g_event[e] = BenchSeconds();
}

class NotedMenu : public COrvMenu {
public:
    NotedMenu() : COrvMenu(OrvSystem::GetDefaultFont(CString()), 12, 0) {}

protected:
    int OnCreate(LPCREATESTRUCTW cs) override {
        Note(kCreateIn);
        const int result = COrvMenu::OnCreate(cs);
        Note(kCreateOut);
        return result;
    }
    void DrawWindow(CDC& dc, CRect client) override {
        Note(kRenderIn);
        COrvMenu::DrawWindow(dc, client);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Closing messages may delete the menu on their way out: it is not read after those.
        if (message == WM_CLOSE || message == WM_DESTROY || message == WM_NCDESTROY)
            return COrvMenu::WindowProc(message, wParam, lParam);
        const int before = GetPaintCount();
        const LRESULT result = COrvMenu::WindowProc(message, wParam, lParam);
        if (GetPaintCount() > before) Note(kPushed);
        return result;
    }
};

struct Split {
    double parse = 0.0;  // the menu file read and parsed alone, beside the opening
    double event[kEvents] = {};
    int pushes = 0;
};

Split SplitSkinned(HWND owner, const CString& file) {
    Split s;
    std::fill(g_event, g_event + kEvents, 0.0);
    g_probe = Probe();
    g_probe.x = kAt.x + 100;
    g_probe.y = kAt.y + 1;
    g_probe.want = RGB(255, 255, 255);
    SetTimer(owner, 1, 1, &Poll);
    g_event[kStart] = g_probe.t0 = BenchSeconds();
    auto* menu = new NotedMenu();
    menu->SetAutoClose(FALSE);
    menu->LoadXmlFile(file, owner, CPoint(kAt), 1044, CString());
    Note(kLoaded);
    HWND h = menu->GetSafeHwnd();
    CRect rc;
    ::GetWindowRect(h, &rc);
    Note(kMoved);
    ::ShowWindow(h, SW_SHOW);
    Note(kShown);
    ::SetForegroundWindow(h);
    menu->SetAutoClose(TRUE);
    Note(kForeground);
    MSG msg;
    while (!g_probe.seen && BenchSeconds() - g_probe.t0 < 5.0 && GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_probe.seen) g_event[kSeen] = g_probe.t1;
    KillTimer(owner, 1);
    std::copy(g_event, g_event + kEvents, s.event);
    Serve(30);
    s.pushes = IsWindow(h) ? menu->GetPaintCount() : 0;
    if (h && IsWindow(h)) DestroyWindow(h);
    Serve(30);
    // After the opening, so that a cold one reads and parses the file first.
    const double t = BenchSeconds();
    CXmlDocument doc;
    OrvSystem::LoadXmlFile(doc, file);
    s.parse = BenchSeconds() - t;
    return s;
}

void PrintSplit(const char* title, const std::vector<Split>& runs) {
    if (runs.empty()) return;
    std::vector<double> parse, pushes;
    for (const Split& s : runs) {
        parse.push_back(s.parse * 1000.0);
        pushes.push_back(s.pushes);
    }
    // The events in the order of the first run.
    std::vector<int> order;
    for (int e = 0; e < kEvents; ++e)
        if (runs[0].event[e] > 0.0) order.push_back(e);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return runs[0].event[a] < runs[0].event[b]; });
    printf("skinned split, %s (Open's steps one by one, same probe; ms):\n", title);
    for (size_t i = 1; i < order.size(); ++i) {
        std::vector<double> v;
        for (const Split& s : runs) {
            const double a = s.event[order[i - 1]], b = s.event[order[i]];
            v.push_back(a > 0.0 && b > 0.0 ? (b - a) * 1000.0 : 0.0);
        }
        printf("  %-62s %7.2f\n", kEventNames[order[i]], Median(v));
    }
    std::vector<double> total;
    for (const Split& s : runs)
        total.push_back(s.event[kSeen] > 0.0 ? (s.event[kSeen] - s.event[kStart]) * 1000.0 : 0.0);
    printf("  %-62s %7.2f\n", "total", Median(total));
    printf("  (the file read and parsed alone: %.2f; pushes of the image in the first 30 ms after: %.0f)\n",
           Median(parse), Median(pushes));
}

}  // namespace

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

// This program again with one argument, its output into this one's; its exit code (0 when it did
// not run).
DWORD RunSelf(const char* argument) {
    fflush(stdout);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" ";
    for (const char* c = argument; *c; ++c) command += static_cast<wchar_t>(*c);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(self, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 0;
    DWORD code = 0;
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(pi.hProcess, &code)) code = 0;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

// The menu's titles measured and drawn the way the menu does, in a program that has drawn no text
// yet: what GDI+ text costs the first time, which the cold opening pays and the warm ones do not.
// Seconds, all of it.
double PrintColdText() {
    const double t0 = BenchSeconds();
    std::unique_ptr<Gdiplus::Font> font = CreatePixelFont(OrvSystem::GetDefaultFont(CString()), 12.0f, 0);
    const double t1 = BenchSeconds();
    if (!font) return 0.0;
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    std::vector<CString> titles;
    for (int i = 0; i < kItems; ++i) {
        wchar_t title[32];
        swprintf(title, 32, L"Menu item %02d", i + 1);
        titles.emplace_back(title);
    }
    for (const CString& title : titles) GetTextBounds(*font, &format, title);
    const double t2 = BenchSeconds();
    void* bits = nullptr;
    HBITMAP dib = Create32BitTopDownDib(156, 30, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush ink(Gdiplus::Color(254, 56, 56, 56));
    for (const CString& title : titles) {
        Gdiplus::Graphics graphics(dc);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        graphics.DrawString(title.GetString(), title.GetLength(), font.get(), Gdiplus::RectF(30, 0, 126, 30), &format,
                            &ink);
    }
    GdiFlush();
    const double t3 = BenchSeconds();
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    printf("GDI+ text's first use (a program of its own; ms): font %.2f, %d titles measured %.2f, drawn %.2f\n",
           (t1 - t0) * 1000.0, kItems, (t2 - t1) * 1000.0, (t3 - t2) * 1000.0);
    return t3 - t0;
}

int main(int argc, char** argv) {
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    CString file = CString(temp) + L"bench_menu_20.xml";
    HWND owner = MakeOwner();
    Serve(200);
    // Programs of their own open the menu once, cold, step by step, or use GDI+ text the first
    // time (started below).
    if (argc > 1 && strcmp(argv[1], "--cold-text") == 0) {
        // Its time goes back as the exit code, in microseconds.
        const double seconds = PrintColdText();
        DestroyWindow(owner);
        OrvSystem::Release();
        return static_cast<int>(seconds * 1e6);
    }
    // The first opening of one kind, in a program that opened nothing before; its time goes back as
    // the exit code, in microseconds (the bare popup is given the menu's size).
    if (argc > 2 && strcmp(argv[1], "--cold-open") == 0) {
        double seconds = -1.0;
        if (strcmp(argv[2], "skinned") == 0) seconds = OpenSkinned(owner, file);
        if (strcmp(argv[2], "native") == 0) seconds = OpenNative(owner);
        if (strcmp(argv[2], "bare") == 0 && argc > 4) seconds = OpenBare(owner, SIZE{atol(argv[3]), atol(argv[4])});
        DestroyWindow(owner);
        OrvSystem::Release();
        return seconds > 0 ? static_cast<int>(seconds * 1e6) : 0;
    }
    if (argc > 1 && strcmp(argv[1], "--cold-split") == 0) {
        PrintSplit("cold (first opening of a program of its own)", {SplitSkinned(owner, file)});
        DestroyWindow(owner);
        OrvSystem::Release();
        return 0;
    }
    std::string xml = "<?xml version='1.0' encoding='utf-8'?>\n<menu name='bench' width='160'>\n";
    for (int i = 0; i < kItems; ++i) {
        char line[96];
        snprintf(line, sizeof(line), " <item title='Menu item %02d'/>\n", i + 1);
        xml += line;
    }
    xml += "</menu>\n";
    HANDLE f = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, xml.data(), static_cast<DWORD>(xml.size()), &written, nullptr);
    CloseHandle(f);

    const double coldSkinned = OpenSkinned(owner, file);
    const double coldNative = OpenNative(owner);
    const double coldBare = OpenBare(owner, g_menuSize);
    std::vector<double> skinned, native, bare;
    for (int i = 0; i < 15; ++i) {
        skinned.push_back(OpenSkinned(owner, file));
        native.push_back(OpenNative(owner));
        bare.push_back(OpenBare(owner, g_menuSize));
    }
    const double warmSkinned = Median(skinned);
    const double warmNative = Median(native);
    const double warmBare = Median(bare);
    printf("popup menu, %d items, call until its pixels show (ms)\n", kItems);
    printf("                 cold      warm(median of 15)\n");
    printf("skinned       %8.2f  %8.2f\n", coldSkinned * 1000.0, warmSkinned * 1000.0);
    printf("native        %8.2f  %8.2f\n", coldNative * 1000.0, warmNative * 1000.0);
    printf(
        "bare popup    %8.2f  %8.2f   (floor: a layered popup of the menu's size, %ld x %ld, its face\n"
        "                                pushed, shown and activated; no file, controls or text)\n",
        coldBare * 1000.0, warmBare * 1000.0, g_menuSize.cx, g_menuSize.cy);
    printf(
        "ratio         %8.2f  %8.2f   (skinned / native, target <= 1.5; cold: see the programs of their own below)\n",
        Ratio(coldSkinned, coldNative), Ratio(warmSkinned, warmNative));
    printf("bare / native %8.2f  %8.2f   (the warm floor; cold, the first text below adds to it)\n",
           Ratio(coldBare, coldNative), Ratio(warmBare, warmNative));
    std::vector<Split> splits;
    for (int i = 0; i < 9; ++i) splits.push_back(SplitSkinned(owner, file));
    PrintSplit("warm, median of 9", splits);
    fflush(stdout);
    // The cold split from a new program (the first opening of this one is the cold figure above),
    // then the first use of GDI+ text alone in another.
    RunSelf("--cold-split");
    const double coldText = RunSelf("--cold-text") / 1e6;
    // The cold figures above are the first opening of each kind in this program, one after the other,
    // so the native menu and the bare popup open in a program the skinned menu has already warmed
    // (its first popup window, its first layered push). Each side's first opening in a program of
    // its own, median of three programs, is what the cold ratio and its floor use.
    char size[64];
    snprintf(size, sizeof(size), " %ld %ld", g_menuSize.cx, g_menuSize.cy);
    std::vector<double> freshSkinned, freshNative, freshBare;
    for (int i = 0; i < 3; ++i) {
        freshSkinned.push_back(RunSelf("--cold-open skinned") / 1e6);
        freshNative.push_back(RunSelf("--cold-open native") / 1e6);
        freshBare.push_back(RunSelf((std::string("--cold-open bare") + size).c_str()) / 1e6);
    }
    const double firstSkinned = Median(freshSkinned), firstNative = Median(freshNative), firstBare = Median(freshBare);
    printf(
        "cold, each the first opening in a program of its own (median of 3 programs; ms): skinned %.2f, native %.2f, "
        "bare popup %.2f; ratio %.2f\n",
        firstSkinned * 1000.0, firstNative * 1000.0, firstBare * 1000.0, Ratio(firstSkinned, firstNative));
    // Cold, the menu cannot cost less than a bare popup and its titles' text drawn the first time.
    const double coldFloor = firstBare + coldText;
    printf("cold floor: bare popup %.2f + first GDI+ text %.2f = %.2f ms; / native %.2f\n", firstBare * 1000.0,
           coldText * 1000.0, coldFloor * 1000.0, Ratio(coldFloor, firstNative));
    BenchVerdict("popup_menu", "open until shown: skinned / native (warm median)", Ratio(warmSkinned, warmNative), 1.5,
                 Ratio(warmBare, warmNative));
    BenchVerdict("popup_menu", "open until shown: skinned / native (cold)", Ratio(firstSkinned, firstNative), 1.5,
                 Ratio(coldFloor, firstNative));
    DestroyWindow(owner);
    DeleteFileW(file);
    OrvSystem::Release();
    return 0;
}
