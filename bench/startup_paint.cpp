// Start to first paint of the demo's main dialog against two Win32 dialog programs: a plain one
// painted with one colour, and a native one holding what dlg_main holds as native child windows
// (bench/native_dialog.cpp). All three are started with CreateProcessW, in turn, and timed until the
// window's content shows on the screen. Afterwards names the controls of dlg_main that are still
// placeholders: the demo's first paint holds no drawing of theirs.
// The demo's timed starts also write where their time went (core/runtime/CStartupTrace.h, asked for
// with ORV_STARTUP_TRACE): the split is printed beside the demo's total.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "bench/PlaceholderControls.h"
#include "core/system/OrvSystem.h"

namespace {

const int kRuns = 11;
// The demo's dialog template, in its program file.
const UINT kTemplateId = 102;
const DWORD kShowDeadlineMs = 60000;
const DWORD kCloseDeadlineMs = 15000;
const int kClientWidth = 820;
const int kClientHeight = 600;
// A point of the demo's content panel away from its controls; the plain dialog is one colour.
const POINT kProbe = {560, 240};
// A point of the native dialog's first page clear of its controls: the page's own colour there.
const POINT kNativeProbe = {612, 470};
// The demo's single-instance mutex (its "appMutex").
const wchar_t kDemoMutex[] = L"Global\\8E3F5A21-6C4D-4B7E-9A12-3D5F7C9E0B46";

std::wstring FolderOf(const std::wstring& path) {
    size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return FolderOf(path);
}

std::wstring Widen(const char* text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    return out;
}

// A path from the root is the Z: drive under Wine.
std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct WindowQuery {
    DWORD processId;
    HWND found;
};

// A visible top-level dialog of the process with the client size of both programs.
BOOL CALLBACK MatchWindow(HWND wnd, LPARAM param) {
    WindowQuery* q = reinterpret_cast<WindowQuery*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid != q->processId || !IsWindowVisible(wnd) || IsIconic(wnd)) return TRUE;
    RECT client;
    if (!GetClientRect(wnd, &client) || client.right != kClientWidth || client.bottom != kClientHeight) return TRUE;
    q->found = wnd;
    return FALSE;
}

HWND FindMainWindow(DWORD pid) {
    WindowQuery q{pid, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

BOOL CALLBACK MatchDemoWindow(HWND wnd, LPARAM param) {
    wchar_t cls[64] = {}, text[64] = {};
    GetClassNameW(wnd, cls, 64);
    GetWindowTextW(wnd, text, 64);
    if (wcscmp(cls, L"#32770") == 0 && wcsncmp(text, L"Kestamo ", 8) == 0) {
        *reinterpret_cast<HWND*>(param) = wnd;
        return FALSE;
    }
    return TRUE;
}

// A running demo would take over the start and exit at once.
bool DemoRunning() {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kDemoMutex);
    if (mutex) {
        CloseHandle(mutex);
        return true;
    }
    HWND found = nullptr;
    EnumWindows(MatchDemoWindow, reinterpret_cast<LPARAM>(&found));
    return found != nullptr;
}

bool Painted(COLORREF c) {
    return c != CLR_INVALID && c != RGB(0, 0, 0) && c != GetSysColor(COLOR_BTNFACE) && c != GetSysColor(COLOR_WINDOW);
}

struct RunResult {
    bool ok;
    double seconds;    // to the first painted probe
    double shown;      // to the window being found visible
    LONGLONG counter;  // the performance counter at the start
};

// Starts the program, waits for its painted window, closes it; the time runs to the first painted
// probe. With a trace file the program is asked to write its start-up phases there.
RunResult TimeOneStart(const std::wstring& exe, const std::wstring& folder, POINT probe = kProbe,
                       const std::wstring& traceFile = std::wstring()) {
    RunResult result{false, 0.0, 0.0, 0};
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!traceFile.empty()) {
        DeleteFileW(traceFile.c_str());
        SetEnvironmentVariableW(L"ORV_STARTUP_TRACE", traceFile.c_str());
    }
    HDC screen = GetDC(nullptr);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    result.counter = counter.QuadPart;
    double start = BenchSeconds();
    const BOOL created =
        CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi);
    if (!traceFile.empty()) SetEnvironmentVariableW(L"ORV_STARTUP_TRACE", nullptr);
    if (!created) {
        std::printf("  CreateProcessW failed (%lu)\n", GetLastError());
        ReleaseDC(nullptr, screen);
        return result;
    }
    HWND wnd = nullptr;
    DWORD began = GetTickCount();
    for (;;) {
        if (!wnd) {
            wnd = FindMainWindow(pi.dwProcessId);
            if (wnd) result.shown = BenchSeconds() - start;
        }
        if (wnd) {
            POINT p = probe;
            if (ClientToScreen(wnd, &p) && Painted(GetPixel(screen, p.x, p.y))) {
                result.seconds = BenchSeconds() - start;
                result.ok = true;
                break;
            }
        }
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
            std::printf("  the program ended before it showed its window\n");
            break;
        }
        if (GetTickCount() - began > kShowDeadlineMs) {
            std::printf("  no painted window within %lu ms\n", kShowDeadlineMs);
            break;
        }
        Sleep(1);
    }
    ReleaseDC(nullptr, screen);

    if (wnd) PostMessageW(wnd, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, kCloseDeadlineMs) != WAIT_OBJECT_0) {
        std::printf("  the program did not close; terminated\n");
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Where one start of the demo went, in milliseconds, from the file its trace wrote.
struct StartupSplit {
    enum Part {
        LAUNCH,      // process start to the framework object: loader, runtime, application object
        FRAMEWORK,   // the framework object: archive, resource index, libraries
        XML,         // XML files read and parsed
        CONTROLS,    // the control trees made, without the parts below
        WEB,         // the web browser object created and sent to its page
        TEXT,        // the rich edit's text services and its RTF file
        BACKGROUND,  // the window's background picture loaded and faded
        SHOW,        // the window shown
        SHADOW,      // the drop shadow made and pushed
        PAINT,       // the paints until the first one was done: the controls' caches rendered
        OTHER,       // the rest of the program's own time: window made and shown, and all else
        SCREEN,      // from the end of the first paint to its pixels read on the screen
        COUNT
    };
    double ms[COUNT] = {};
    int paints = 0;
};

// The phase names the trace writes, in the order of the parts above from FRAMEWORK to PAINT.
const char* const kTracePhases[] = {"framework",  "xml",  "controls", "web",  "text",
                                    "background", "show", "shadow",   "paint"};
const int kTracePhaseCount = sizeof(kTracePhases) / sizeof(kTracePhases[0]);
static_assert(StartupSplit::FRAMEWORK + kTracePhaseCount - 1 == StartupSplit::PAINT, "one trace phase per part");

bool ReadSplit(const std::wstring& file, const RunResult& run, StartupSplit& split) {
    FILE* in = _wfopen(file.c_str(), L"r");
    if (!in) return false;
    char name[32];
    long long value = 0;
    int entries = 0;
    long long begin = 0, end = 0, frequency = 0;
    double phases = 0.0;
    int found = 0;
    while (std::fscanf(in, "%31s %lld", name, &value) == 2) {
        if (std::strcmp(name, "begin") == 0) {
            begin = value;
        } else if (std::strcmp(name, "end") == 0) {
            end = value;
        } else if (std::strcmp(name, "frequency") == 0) {
            frequency = value;
        } else {
            if (std::fscanf(in, "%d", &entries) != 1) break;
            for (int i = 0; i < kTracePhaseCount; ++i) {
                if (std::strcmp(name, kTracePhases[i]) != 0) continue;
                split.ms[StartupSplit::FRAMEWORK + i] = value / 1000.0;
                phases += value / 1000.0;
                if (StartupSplit::FRAMEWORK + i == StartupSplit::PAINT) split.paints = entries;
                ++found;
            }
        }
    }
    std::fclose(in);
    if (found != kTracePhaseCount || frequency <= 0 || begin < run.counter || end < begin) return false;
    const double toMs = 1000.0 / static_cast<double>(frequency);
    split.ms[StartupSplit::LAUNCH] = (begin - run.counter) * toMs;
    split.ms[StartupSplit::OTHER] = (end - begin) * toMs - phases;
    split.ms[StartupSplit::SCREEN] = run.seconds * 1000.0 - (end - run.counter) * toMs;
    return true;
}

// Each part's median over the demo's traced starts, beside the demo's median total.
void PrintSplit(const std::vector<StartupSplit>& splits, double demoMedian) {
    if (splits.empty()) {
        std::printf("demo split: no start wrote its trace\n");
        return;
    }
    static const char* const labels[StartupSplit::COUNT] = {
        "process start to framework (loader, runtime)",
        "skin load: archive, resource index, libraries",
        "skin load: XML read and parsed",
        "controls made from the XML",
        "web browser object created, navigated",
        "text services: rich edit and its RTF",
        "window background picture loaded, faded",
        "window shown",
        "drop shadow made and pushed",
        "first paint: controls' caches rendered",
        "window made from its template, the rest",
        "first paint to the screen",
    };
    std::vector<double> paints;
    for (const StartupSplit& s : splits) paints.push_back(s.paints);
    std::printf("demo split (medians of %zu traced starts; total %.1f ms):\n", splits.size(), demoMedian * 1000.0);
    for (int part = 0; part < StartupSplit::COUNT; ++part) {
        std::vector<double> v;
        for (const StartupSplit& s : splits) v.push_back(s.ms[part]);
        std::printf("  %-46s %8.1f ms", labels[part], Median(v));
        if (part == StartupSplit::PAINT) std::printf("   (paints up to it: %.0f)", Median(paints));
        std::printf("\n");
    }
}

// The floor of the demo's drop shadow phase: a bare layered popup as large as the shadow (the
// window and 8 pixels round it), made, shown and pushed once with UpdateLayeredWindow from a
// 32-bit picture, with no shadow computed. Milliseconds, the median of a few in this process.
double BareLayeredPushMs() {
    const int kShadow = 8;
    const int w = kClientWidth + 2 * kShadow, h = kClientHeight + 2 * kShadow;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"StartupPaintLayeredFloor";
    RegisterClassW(&wc);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const double start = BenchSeconds();
        HWND wnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW, wc.lpszClassName, L"",
                                   WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
        if (!wnd) break;
        ShowWindow(wnd, SW_SHOWNA);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, dib);
        MoveWindow(wnd, 100, 100, w, h, FALSE);
        POINT dst = {100, 100}, src = {0, 0};
        SIZE size = {w, h};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(wnd, nullptr, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA);
        SelectObject(mem, old);
        DeleteObject(dib);
        DeleteDC(mem);
        times.push_back((BenchSeconds() - start) * 1000.0);
        DestroyWindow(wnd);
    }
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    return Median(times);
}

struct TempCopy {
    std::wstring folder;
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;  // below folder, each after the one it lies in
    ~TempCopy() {
        for (const std::wstring& f : files) DeleteFileW(f.c_str());
        for (auto f = folders.rbegin(); f != folders.rend(); ++f) RemoveDirectoryW(f->c_str());
        // The demo's log and this program's own, from the look at dlg_main.
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + L"*.log").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((folder + found.cFileName).c_str());
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        if (!folder.empty()) RemoveDirectoryW(folder.c_str());
    }
    bool MakeFolder(const std::wstring& name) {
        std::wstring path = folder + name;
        if (!CreateDirectoryW(path.c_str(), nullptr)) return false;
        folders.push_back(path);
        return true;
    }
    bool Copy(const std::wstring& from, const std::wstring& name) {
        std::wstring to = folder + name;
        if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return false;
        files.push_back(to);
        return true;
    }
};

// dlg_main built in this process from the copied program's template and skin archive, as the demo
// builds it; only its control tree is looked at. Run after the timed starts, so it warms nothing of
// theirs and no window of it is mistaken for the demo's.
void PrintDemoPlaceholders(const std::wstring& folder, const std::wstring& exe) {
    HMODULE resources = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!resources || !FindResourceW(resources, MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
        std::printf("startup_paint: no dialog template %u in %ls, so no look at dlg_main\n", kTemplateId, exe.c_str());
        if (resources) FreeLibrary(resources);
        return;
    }
    AfxSetResourceHandle(resources);
    OrvSystem::SetExePath(CString(folder.c_str()));
    new OrvSystem(GetModuleHandleW(nullptr), 0, L"Kestamo.ui", 1, kTemplateId, CString());
    CDlgBase* dlg = OrvSystem::CreateOrvDialog(L"dlg_main", nullptr, CString(), FALSE, kTemplateId, TRUE);
    if (dlg && dlg->GetSafeHwnd())
        placeholdercontrols::Print(dlg, L"dlg_main");
    else
        std::printf("startup_paint: dlg_main was not built from %lsKestamo.ui\n", folder.c_str());
    OrvSystem::Release();
    OrvSystem::SetExePath(CString());
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
    FreeLibrary(resources);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::wstring own = OwnFolder();
    std::wstring demoExe = argc > 1 ? WindowsPath(Widen(argv[1])) : own + L"..\\demo\\Kestamo.exe";
    std::wstring demoUi = FolderOf(demoExe) + L"Kestamo.ui";
    // The page the demo's web browser shows, put beside the demo by its build.
    std::wstring demoHtml = FolderOf(demoExe) + L"html\\about.html";
    std::wstring plainExe = own + L"bench_plain_dialog.exe";
    // The native dialog's files, put beside it by the build: the same page and the demo's RTF file.
    std::wstring nativeExe = own + L"bench_native_dialog.exe";
    std::wstring nativeFiles = own + L"native_dialog\\";
    for (const std::wstring& needed : {demoExe, demoUi, demoHtml, plainExe, nativeExe, nativeFiles + L"text\\about.rtf",
                                       nativeFiles + L"html\\about.html"}) {
        if (!Exists(needed)) {
            std::printf("startup_paint: missing %ls\n", needed.c_str());
            return 1;
        }
    }

    // Copies in a folder of their own, so the demo's log stays out of the build.
    TempCopy copy;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    copy.folder = std::wstring(temp) + L"orv-startup-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(copy.folder.c_str(), nullptr);
    // The native dialog in a folder of its own: its loose text\about.rtf would stand in for the
    // archive's entry of the same name in the demo's folder.
    if (!copy.Copy(demoExe, L"Kestamo.exe") || !copy.Copy(demoUi, L"Kestamo.ui") || !copy.MakeFolder(L"html") ||
        !copy.Copy(demoHtml, L"html\\about.html") || !copy.Copy(plainExe, L"plain_dialog.exe") ||
        !copy.MakeFolder(L"native") || !copy.MakeFolder(L"native\\text") || !copy.MakeFolder(L"native\\html") ||
        !copy.Copy(nativeExe, L"native\\native_dialog.exe") ||
        !copy.Copy(nativeFiles + L"text\\about.rtf", L"native\\text\\about.rtf") ||
        !copy.Copy(nativeFiles + L"html\\about.html", L"native\\html\\about.html")) {
        std::printf("startup_paint: cannot copy the programs to %ls\n", copy.folder.c_str());
        return 1;
    }
    const std::wstring demo = copy.folder + L"Kestamo.exe";
    const std::wstring plain = copy.folder + L"plain_dialog.exe";
    const std::wstring nativeFolder = copy.folder + L"native\\";
    const std::wstring native = nativeFolder + L"native_dialog.exe";

    if (DemoRunning()) {
        std::printf("startup_paint: a Kestamo instance is already running; close it first\n");
        return 1;
    }

    // One untimed start of each, so none pays alone for a cold file cache.
    RunResult warmPlain = TimeOneStart(plain, copy.folder);
    RunResult warmNative = TimeOneStart(native, nativeFolder, kNativeProbe);
    RunResult warmDemo = TimeOneStart(demo, copy.folder);
    std::printf("warm-up        plain %8.1f ms   native %8.1f ms   demo %8.1f ms\n", warmPlain.seconds * 1000.0,
                warmNative.seconds * 1000.0, warmDemo.seconds * 1000.0);
    if (!warmPlain.ok || !warmNative.ok || !warmDemo.ok) {
        std::printf("startup_paint: a warm-up start failed\n");
        return 1;
    }

    // The three in turn, each run; per program the times to first paint and to visible.
    struct Series {
        std::vector<double> times, shown;
        void Add(const RunResult& r) {
            if (!r.ok) return;
            times.push_back(r.seconds);
            shown.push_back(r.shown);
        }
    } plainRuns, nativeRuns, demoRuns;
    const std::wstring traceFile = copy.folder + L"startup-trace.txt";
    copy.files.push_back(traceFile);
    std::vector<StartupSplit> splits;
    for (int i = 0; i < kRuns; ++i) {
        RunResult p = TimeOneStart(plain, copy.folder);
        RunResult n = TimeOneStart(native, nativeFolder, kNativeProbe);
        for (int wait = 0; wait < 50 && DemoRunning(); ++wait) Sleep(100);
        RunResult d = TimeOneStart(demo, copy.folder, kProbe, traceFile);
        StartupSplit split;
        if (d.ok && ReadSplit(traceFile, d, split)) splits.push_back(split);
        std::printf(
            "run %d          plain %8.1f ms%s   native %8.1f ms%s   demo %8.1f ms%s   (shown at %.1f / %.1f / %.1f "
            "ms)\n",
            i + 1, p.seconds * 1000.0, p.ok ? "" : " (failed)", n.seconds * 1000.0, n.ok ? "" : " (failed)",
            d.seconds * 1000.0, d.ok ? "" : " (failed)", p.shown * 1000.0, n.shown * 1000.0, d.shown * 1000.0);
        plainRuns.Add(p);
        nativeRuns.Add(n);
        demoRuns.Add(d);
    }
    if (plainRuns.times.empty() || nativeRuns.times.empty() || demoRuns.times.empty()) {
        std::printf("startup_paint: no successful start to compare\n");
        return 1;
    }
    const double plainMedian = Median(plainRuns.times), nativeMedian = Median(nativeRuns.times),
                 demoMedian = Median(demoRuns.times);
    const double plainShown = Median(plainRuns.shown), nativeShown = Median(nativeRuns.shown),
                 demoShown = Median(demoRuns.shown);
    std::printf("median         plain %8.1f ms   native %8.1f ms   demo %8.1f ms\n", plainMedian * 1000.0,
                nativeMedian * 1000.0, demoMedian * 1000.0);
    // Where the time goes: up to the window being visible, then until its content is on the screen.
    std::printf("  to visible   plain %8.1f ms   native %8.1f ms   demo %8.1f ms\n", plainShown * 1000.0,
                nativeShown * 1000.0, demoShown * 1000.0);
    std::printf("  then painted plain %8.1f ms   native %8.1f ms   demo %8.1f ms\n",
                (plainMedian - plainShown) * 1000.0, (nativeMedian - nativeShown) * 1000.0,
                (demoMedian - demoShown) * 1000.0);
    PrintSplit(splits, demoMedian);
    std::printf("  drop shadow floor: a bare layered window of the shadow's size made, shown and pushed once %.1f ms\n",
                BareLayeredPushMs());
    const double ratio = demoMedian / plainMedian, nativeRatio = demoMedian / nativeMedian;
    // The plain dialog is printed beside the native one, which holds the same content and is the target.
    std::printf("ratio demo/plain %.2f (no target: the plain dialog holds none of the demo's content)\n", ratio);
    std::printf("ratio demo/native %.2f (target at most 1.00): %s; to visible %.2f\n", nativeRatio,
                nativeRatio <= 1.0 ? "met" : "missed", demoShown / nativeShown);
    BenchVerdict("startup_paint", "start to first paint: demo / native dialog", nativeRatio, 1.0);
    PrintDemoPlaceholders(copy.folder, demo);
    return 0;
}
