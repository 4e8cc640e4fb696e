// Opening a 20-item skinned popup menu until its pixels are on the screen, beside TrackPopupMenu
// of a native menu with the same 20 items, measured the same way in one run: from the call until
// a screen pixel of the menu shows its colour, polled from a 1 ms window timer (the native menu
// blocks, so the same timer ends it once its pixels show). Cold is the first opening of each.
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "core/system/OrvSystem.h"
#include "windows/COrvMenu.h"
#include <algorithm>
#include <string>
#include <cstdio>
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main() {
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    CString file = CString(temp) + L"bench_menu_20.xml";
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

    HWND owner = MakeOwner();
    Serve(200);
    const double coldSkinned = OpenSkinned(owner, file);
    const double coldNative = OpenNative(owner);
    std::vector<double> skinned, native;
    for (int i = 0; i < 15; ++i) {
        skinned.push_back(OpenSkinned(owner, file));
        native.push_back(OpenNative(owner));
    }
    const double warmSkinned = Median(skinned);
    const double warmNative = Median(native);
    printf("popup menu, %d items, call until its pixels show (ms)\n", kItems);
    printf("            cold      warm(median of 15)\n");
    printf("skinned  %8.2f  %8.2f\n", coldSkinned * 1000.0, warmSkinned * 1000.0);
    printf("native   %8.2f  %8.2f\n", coldNative * 1000.0, warmNative * 1000.0);
    printf("ratio    %8.2f  %8.2f   (skinned / native, target <= 1.5)\n",
           coldNative > 0 ? coldSkinned / coldNative : 0.0, warmNative > 0 ? warmSkinned / warmNative : 0.0);
    BenchVerdict("popup_menu", "open until shown: skinned / native (warm median)",
                 warmNative > 0 ? warmSkinned / warmNative : 0.0, 1.5);
    DestroyWindow(owner);
    DeleteFileW(file);
    OrvSystem::Release();
    return 0;
}
