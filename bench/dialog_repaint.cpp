// Benchmark: one full double-buffered repaint of the demo's main dialog with valid render caches,
// against one BitBlt of the same client area from a memory DC to the window; prints both and the ratio.
// Arguments: [skin folder (holds xml\ and skins\)] [module holding dialog template 102].
#include "BenchClock.h"
#include "OrvSystem.h"
#include "windows/CDlgBase.h"
#include "CControlBase.h"
#include <cstdio>
#include <shellapi.h>
#include <algorithm>
#include <vector>

namespace {
const UINT kTemplateId = 102;
const int kPaints = 300;


CString FullPath(const CString& path) {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.GetString(), MAX_PATH * 2, buf, nullptr);
    return n && n < MAX_PATH * 2 ? CString(buf) : path;
}

CString WithSlash(CString path) {
    if (!path.IsEmpty() && path[path.GetLength() - 1] != L'\\') path += L'\\';
    return path;
}

// The demo skin beside this source file: <source>/../demo/skin, as a Wine path when built on Unix.
CString DefaultSkinFolder() {
    CString src(__FILE__);
    src.Replace(L'/', L'\\');
    int slash = src.ReverseFind(L'\\');
    CString folder = slash >= 0 ? src.Left(slash + 1) : CString();
    if (!folder.IsEmpty() && folder[0] == L'\\') folder = CString(L"Z:") + folder;
    return FullPath(folder + L"..\\demo\\skin\\");
}

// The demo program, built beside this benchmark: <build>/demo/Kestamo.exe.
CString DefaultTemplateModule() {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
    if (!n || n >= MAX_PATH * 2) return CString();
    CString exe(buf);
    int slash = exe.ReverseFind(L'\\');
    return FullPath(exe.Left(slash + 1) + L"..\\demo\\Kestamo.exe");
}

std::vector<CString> ExistingLogs(const CString& folder) {
    std::vector<CString> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*.log").GetString(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(CString(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

void RemoveNewLogs(const CString& folder, const std::vector<CString>& before) {
    for (const CString& name : ExistingLogs(folder)) {
        if (std::find(before.begin(), before.end(), name) == before.end()) DeleteFileW((folder + name).GetString());
    }
}

void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(1);
    } while (GetTickCount() - start < ms);
}

// Seconds per whole repaint: invalidate the client area and let the dialog paint it now.
double TimeRepaints(HWND wnd, int count) {
    double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_NOFRAME);
        UpdateWindow(wnd);
    }
    GdiFlush();
    return (BenchSeconds() - t0) / count;
}

// Seconds per BitBlt of the client area from a prepared memory DC to the window DC.
double TimeBlits(HWND wnd, int width, int height, int count) {
    HDC wdc = GetDC(wnd);
    HDC mem = CreateCompatibleDC(wdc);
    HBITMAP bmp = CreateCompatibleBitmap(wdc, width, height);
    HGDIOBJ old = SelectObject(mem, bmp);
    // The picture the dialog shows, so the copy moves real pixels.
    BitBlt(mem, 0, 0, width, height, wdc, 0, 0, SRCCOPY);
    double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) BitBlt(wdc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
    GdiFlush();
    double sec = (BenchSeconds() - t0) / count;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(wnd, wdc);
    return sec;
}
// Reaches the dialog's own background-and-controls paint, the body of its double-buffered paint.
struct PaintAccess : CDlgBase {
    using CDlgBase::DrawBackground;
};

// Seconds per direct paint into the window DC, the steps of the dialog's WM_PAINT without the
// window manager's invalidate / BeginPaint / EndPaint: a fresh buffer each time (as the dialog
// does) or, with keepBuffer, one buffer made once.
double TimeDirectPaints(CDlgBase* dlg, int width, int height, int count, bool keepBuffer) {
    void (CDlgBase::*drawBackground)(CDC&, CRect, CRect) = &PaintAccess::DrawBackground;
    HWND wnd = dlg->GetSafeHwnd();
    CDC dc(GetDC(wnd), FALSE);
    const CRect client(0, 0, width, height);
    CDC keptMem;
    CBitmap keptImage;
    HBITMAP keptOld = nullptr;
    if (keepBuffer) {
        keptMem.CreateCompatibleDC(&dc);
        keptImage.CreateCompatibleBitmap(&dc, width, height);
        keptOld = keptMem.SelectObject(&keptImage);
    }
    double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) {
        if (keepBuffer) {
            (dlg->*drawBackground)(keptMem, client, client);
            dc.BitBlt(0, 0, width, height, &keptMem, 0, 0, SRCCOPY);
            continue;
        }
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap image;
        image.CreateCompatibleBitmap(&dc, width, height);
        HBITMAP old = mem.SelectObject(&image);
        (dlg->*drawBackground)(mem, client, client);
        dc.BitBlt(0, 0, width, height, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }
    GdiFlush();
    double sec = (BenchSeconds() - t0) / count;
    if (keepBuffer) keptMem.SelectObject(keptOld);
    ReleaseDC(wnd, dc.GetSafeHdc());
    return sec;
}

// A bare window that only validates on WM_PAINT: the cost of invalidating and painting as such.
LRESULT CALLBACK BareWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(wnd, &ps);
        EndPaint(wnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// shapeFrom: a window whose region the bare window copies (null: none).
double TimeBarePaints(int width, int height, int count, HWND shapeFrom) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BareWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvBenchBarePaint";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 700, 0, width, height, nullptr,
                               nullptr, wc.hInstance, nullptr);
    if (!wnd) return -1;
    if (shapeFrom) {
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        if (GetWindowRgn(shapeFrom, rgn) != ERROR) SetWindowRgn(wnd, rgn, TRUE);  // the window owns it now
        else DeleteObject(rgn);
    }
    UpdateWindow(wnd);
    Pump(50);
    double sec = TimeRepaints(wnd, count);
    DestroyWindow(wnd);
    return sec;
}

// The steps of the dialog's paint, one at a time, drawn into a memory buffer like the dialog's own.
struct Steps {
    double buffer = 0;    // compatible DC and bitmap made and freed
    double fill = 0;      // background colour fill
    double controls = 0;  // every control drawn from its cache
};

Steps TimeSteps(CDlgBase* dlg, int width, int height, int count) {
    Steps steps;
    HWND wnd = dlg->GetSafeHwnd();
    HDC wdc = GetDC(wnd);
    const CRect client(0, 0, width, height);
    double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) {
        HDC mem = CreateCompatibleDC(wdc);
        HBITMAP bmp = CreateCompatibleBitmap(wdc, width, height);
        HGDIOBJ old = SelectObject(mem, bmp);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
    }
    GdiFlush();
    steps.buffer = (BenchSeconds() - t0) / count;

    HDC mem = CreateCompatibleDC(wdc);
    HBITMAP bmp = CreateCompatibleBitmap(wdc, width, height);
    HGDIOBJ old = SelectObject(mem, bmp);
    {
        CDC dc(mem, FALSE);
        t0 = BenchSeconds();
        for (int i = 0; i < count; ++i) dc.FillSolidRect(&client, dlg->GetBkColor());
        GdiFlush();
        steps.fill = (BenchSeconds() - t0) / count;
        t0 = BenchSeconds();
        for (int i = 0; i < count; ++i) dlg->DrawControls(dc, client);
        GdiFlush();
        steps.controls = (BenchSeconds() - t0) / count;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(wnd, wdc);
    return steps;
}

// Per top-level control: microseconds per Draw into a memory buffer, and whether its cache is current.
void PrintControlTimes(CDlgBase* dlg, int width, int height, int count) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(mem, bmp);
    {
        CDC dc(mem, FALSE);
        const CRect client(0, 0, width, height);
        for (auto* list : {&dlg->GetAreas(), &dlg->GetBaseAreas(), &dlg->GetControls(), &dlg->GetBaseControls()}) {
            for (CControlBase* c : *list) {
                if (!c) continue;
                c->Draw(dc, client);
                double t0 = BenchSeconds();
                for (int i = 0; i < count; ++i) c->Draw(dc, client);
                GdiFlush();
                double us = (BenchSeconds() - t0) / count * 1e6;
                CRect rc = c->GetRect();
                std::printf("  %-20ls %-8ls %4d x %-4d cache %-5s %8.2f us\n", c->GetName().GetString(),
                            c->GetClassName(), rc.Width(), rc.Height(), c->IsUpdate() ? "valid" : "stale", us);
            }
        }
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}
}  // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    CString skin = argv && argc > 1 ? WithSlash(FullPath(argv[1])) : DefaultSkinFolder();
    CString templateModule = argv && argc > 2 ? FullPath(argv[2]) : DefaultTemplateModule();
    if (argv) LocalFree(argv);

    // The dialog template comes from the module that holds it (by default the demo program).
    HMODULE resources = nullptr;
    if (!FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
        resources = LoadLibraryExW(templateModule.GetString(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!resources || !FindResourceW(resources, MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
            std::printf("dialog_repaint: no dialog template %u in %ls\n", kTemplateId, templateModule.GetString());
            return 1;
        }
        AfxSetResourceHandle(resources);
    }

    // The skin's log file is written into the skin folder; one made by this run is removed at the end.
    OrvSystem::SetExePath(skin);
    std::vector<CString> logsBefore = ExistingLogs(skin);
    new OrvSystem(GetModuleHandleW(nullptr), 0, CString(), 1, kTemplateId, CString());
    if (!OrvSystem::HasInstance()) {
        std::printf("dialog_repaint: the system did not start\n");
        return 1;
    }
    CDlgBase* dlg = OrvSystem::CreateOrvDialog(L"dlg_main", nullptr, CString(), FALSE, kTemplateId, TRUE);
    if (!dlg || !dlg->GetSafeHwnd()) {
        std::printf("dialog_repaint: dlg_main not created from %ls\n", skin.GetString());
        OrvSystem::Release();
        RemoveNewLogs(skin, logsBefore);
        return 1;
    }
    HWND wnd = dlg->GetSafeHwnd();
    dlg->ShowWindow(SW_SHOW);
    UpdateWindow(wnd);
    Pump(300);  // start-up settles; the first paint renders every cache

    RECT client;
    GetClientRect(wnd, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    int controls = static_cast<int>(dlg->GetControls().size() + dlg->GetBaseControls().size() +
                                    dlg->GetAreas().size() + dlg->GetBaseAreas().size());

    // Warm-up, then alternate the two so machine load hits both alike; best round of each.
    TimeRepaints(wnd, 20);
    TimeBlits(wnd, width, height, 20);
    double paintBest = 0, blitBest = 0;
    const int rounds = 3;
    for (int r = 0; r < rounds; ++r) {
        double paint = TimeRepaints(wnd, kPaints);
        double blit = TimeBlits(wnd, width, height, kPaints);
        if (r == 0 || paint < paintBest) paintBest = paint;
        if (r == 0 || blit < blitBest) blitBest = blit;
    }

    const double ratio = paintBest / blitBest;
    const bool layered = (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    const bool shaped = GetWindowRgn(wnd, probe) != ERROR;
    DeleteObject(probe);
    std::printf("dialog_repaint: dlg_main client %d x %d%s%s, %d top-level controls, %d operations per round, "
                "best of %d rounds\n",
                width, height, layered ? " layered" : "", shaped ? " shaped" : "", controls, kPaints, rounds);
    std::printf("BitBlt of the client area (memory DC to window): %.2f us\n", blitBest * 1e6);
    std::printf("full repaint (RedrawWindow + UpdateWindow, valid caches): %.2f us\n", paintBest * 1e6);
    std::printf("ratio repaint / BitBlt: %.2f (target at most 3) %s\n", ratio, ratio <= 3.0 ? "OK" : "MISSED");


    // The same paint called directly into the window DC.
    const double direct = TimeDirectPaints(dlg, width, height, kPaints, false);
    const double kept = TimeDirectPaints(dlg, width, height, kPaints, true);
    std::printf("direct paint into the window DC (fresh buffer, as WM_PAINT does): %.2f us, ratio %.2f\n",
                direct * 1e6, direct / blitBest);
    std::printf("direct paint into the window DC with one kept buffer: %.2f us, ratio %.2f\n", kept * 1e6,
                kept / blitBest);

    // Where the time goes.
    const double bare = TimeBarePaints(width, height, kPaints, nullptr);
    const double bareShaped = shaped ? TimeBarePaints(width, height, kPaints, wnd) : -1;
    const Steps steps = TimeSteps(dlg, width, height, kPaints);
    std::printf("breakdown per repaint:\n");
    std::printf("  invalidate + WM_PAINT + BeginPaint/EndPaint of a bare window: %.2f us\n", bare * 1e6);
    if (bareShaped >= 0)
        std::printf("  the same with the dialog's window region: %.2f us\n", bareShaped * 1e6);
    std::printf("  paint buffer (compatible DC + %d x %d bitmap made and freed): %.2f us\n", width, height,
                steps.buffer * 1e6);
    std::printf("  background fill: %.2f us\n", steps.fill * 1e6);
    std::printf("  all controls drawn from their caches: %.2f us\n", steps.controls * 1e6);
    std::printf("  final BitBlt to the window: %.2f us\n", blitBest * 1e6);
    std::printf("per top-level control (Draw into a memory buffer):\n");
    PrintControlTimes(dlg, width, height, 100);

    OrvSystem::Release();
    RemoveNewLogs(skin, logsBefore);
    if (resources) FreeLibrary(resources);
    return 0;
}
