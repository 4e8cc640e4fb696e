// Benchmark: the rich edit control against a native RichEdit window of the same text-services
// module, both on screen in windows of the same size. (1) Loading a 1 MB RTF file (read from disk,
// streamed in, painted); (2) one typed character in a text of 10,000 lines, from the key message
// to the repainted window. Both sides run in this program, alternated round by round; each figure
// is printed cold (its first run) beside its warm best.
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "controls/containers/COrvRichEdit.h"
#include "controls/containers/CTxtWinHost.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Writes an RTF file and a plain text file into a temporary folder, then times the control in its
// host window and a plain edit window in a frame beside it. The control's repaint requests go
// through its parent, which invalidates the host window, and the host's paint handler draws
// whatever control the shared global pointer holds. UpdateWindow forces that paint inside the
// timed span, while the message queue is drained outside it. The text-services module must be
// loaded before either edit is made, and the control deleted before its window.
const int kWidth = 600;
const int kHeight = 400;
const int kRounds = 5;
const int kKeys = 40;
const CRect kRect(0, 0, kWidth, kHeight);

// HostProc draws through this pointer whenever the host window paints, so it must be null or point
// to a live control. While it is null, the window paints plain white.
COrvRichEdit* g_rich = nullptr;

// Stands for a dialog: a repaint request of the control invalidates the window.
class BenchParent : public COrvObject {
public:
    // main fills this in before the first control is made. With a null handle InvalidateRect would
    // invalidate every window on the desktop.
    HWND wnd = nullptr;
    // Only marks the area for painting. The drawing itself happens at the next UpdateWindow or
    // Pump, so several requests can end in a single paint.
    LRESULT OnControlUpdate(CRect rc, BOOL, CControlBase*) override {
        ::InvalidateRect(wnd, &rc, FALSE);
        return 0;
    }
};

// The control's window paints as a dialog does: white background, the control, one copy out.
LRESULT CALLBACK HostProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(wnd, &ps);
        CDC mem;
        mem.Attach(::CreateCompatibleDC(dc));
        // Made from the window's DC, since a new memory DC holds a one-pixel monochrome bitmap and
        // would yield a monochrome one. It has the full window size because the control draws at
        // window coordinates, even when only a small part needs painting.
        HBITMAP bmp = ::CreateCompatibleBitmap(dc, kWidth, kHeight);
        HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), bmp);
        ::FillRect(mem.GetSafeHdc(), &ps.rcPaint, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        if (g_rich) g_rich->Draw(mem, CRect(ps.rcPaint));
        ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                 ps.rcPaint.bottom - ps.rcPaint.top, mem.GetSafeHdc(), ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        ::SelectObject(mem.GetSafeHdc(), old);
        ::DeleteObject(bmp);
        ::EndPaint(wnd, &ps);
        return 0;
    }
    // Reports the background as erased, since WM_PAINT fills it white in the off-screen bitmap.
    if (msg == WM_ERASEBKGND) return 1;
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

// Returns as soon as the queue is empty and never waits. Calls placed before a clock reading keep
// leftover messages and paints out of the next figure.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Appends whole paragraphs until the size is reached, so the result runs past the requested size
// by less than one paragraph plus the closing brace. The first blank after a control word such as
// \b0 only ends that word; the second is the visible space.
std::string MakeRtf(size_t bytes) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 ";
    int n = 0;
    while (rtf.size() < bytes) {
        rtf += "Paragraph ";
        rtf += std::to_string(n);
        rtf += ": some \\b bold\\b0  words and \\cf1 red ones\\cf0  in a line of ordinary text.\\par\n";
        ++n;
    }
    rtf += "}";
    return rtf;
}

// The first run counts towards the best as well, so best is never above cold. The huge starting
// value makes the first time added replace it.
struct Figure {
    double cold = 0;
    double best = 1e30;
    void Add(double t, bool first) {
        if (first) cold = t;
        best = std::min(best, t);
    }
};

// The cookie holds the text and the offset already read. Each call copies the smaller of the room
// offered and the rest: with 1000 bytes left and 4096 wanted it hands over 1000, and the next call
// reports 0, which ends the stream. Returning 0 means no error.
DWORD CALLBACK ReadMemory(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got) {
    auto* s = reinterpret_cast<std::pair<const std::string*, size_t>*>(cookie);
    const size_t n = std::min(static_cast<size_t>(wanted), s->first->size() - s->second);
    memcpy(buffer, s->first->data() + s->second, n);
    s->second += n;
    *got = static_cast<LONG>(n);
    return 0;
}

// The native side reads the file as the control does, then streams it in.
void NativeLoad(HWND edit, const CString& path) {
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!OrvSystem::LoadFileToBuffer(path, data, size)) return;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The loaded buffer belongs to the caller, and the string above already has its own copy.
    delete[] data;
    std::pair<const std::string*, size_t> source(&bytes, 0);
    // The stream's source can live on the stack because SendMessageW returns only after the
    // callback has delivered everything.
    EDITSTREAM es = {reinterpret_cast<DWORD_PTR>(&source), 0, &ReadMemory};
    ::SendMessageW(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    CString folder;
    folder.Format(L"%sorv_richbench_%lu\\", temp, ::GetCurrentProcessId());
    ::CreateDirectoryW(folder, nullptr);
    OrvSystem::SetExePath(folder);
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");

    const std::string rtf = MakeRtf(1 << 20);
    const CString rtfPath = folder + L"big.rtf";
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += "Line " + std::to_string(i) + " of the typing benchmark text.\r\n";
    const CString txtPath = folder + L"lines.txt";
    const std::pair<CString, const std::string*> files[] = {{rtfPath, &rtf}, {txtPath, &lines}};
    for (const auto& f : files) {
        HANDLE h = ::CreateFileW(f.first, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(h, f.second->data(), static_cast<DWORD>(f.second->size()), &written, nullptr);
        ::CloseHandle(h);
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvRichBenchHost";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc);
    HWND host = ::CreateWindowExW(0, wc.lpszClassName, L"control", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    BenchParent parent;
    parent.wnd = host;

    // Must come before the native edit is created, since loading the module is what registers its
    // window class.
    if (!LoadRichEditDll()) {
        std::printf("no text-services library\n");
        return 1;
    }
    // Chooses the class that belongs to the module actually loaded, so both sides run the same
    // text engine.
    const bool msftedit = ::GetModuleHandleW(L"msftedit.dll") == GetRichEditModule();
    const wchar_t* nativeClass = msftedit ? L"RICHEDIT50W" : L"RichEdit20W";
    HWND nativeFrame = ::CreateWindowExW(0, L"STATIC", L"native", WS_POPUP | WS_VISIBLE, kWidth + 10, 0, kWidth,
                                         kHeight, nullptr, nullptr, wc.hInstance, nullptr);

    auto makeControl = [&]() {
        auto* rich = new COrvRichEdit(host, &parent);
        rich->SetAttribute(L"multiline", L"1", TRUE);
        rich->SetAttribute(L"maxchar", L"100000000", TRUE);
        rich->SetRect(kRect);
        rich->OnAttributesLoaded();
        return rich;
    };
    // The limit is raised to match the control's maxchar. A rich edit's small default limit also
    // applies to streamed RTF and would cut the 1 MB text short.
    auto makeNative = [&]() {
        HWND edit = ::CreateWindowExW(0, nativeClass, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, kWidth, kHeight,
                                      nativeFrame, nullptr, wc.hInstance, nullptr);
        ::SendMessageW(edit, EM_EXLIMITTEXT, 0, 100000000);
        return edit;
    };

    // (1) loading.
    Figure ownLoad, nativeLoad;
    // Each round uses a fresh control and a fresh native window, so a load never has to replace
    // earlier text.
    for (int round = 0; round < kRounds; ++round) {
        g_rich = makeControl();
        Pump();
        double t0 = BenchSeconds();
        g_rich->LoadFile(rtfPath);
        ::InvalidateRect(host, nullptr, FALSE);
        ::UpdateWindow(host);
        ownLoad.Add(BenchSeconds() - t0, round == 0);
        const long ownLength = g_rich->GetTextLength();
        delete g_rich;
        // The host window outlives the control, and a later paint must not reach the deleted
        // object.
        g_rich = nullptr;

        HWND edit = makeNative();
        Pump();
        t0 = BenchSeconds();
        NativeLoad(edit, rtfPath);
        ::InvalidateRect(edit, nullptr, FALSE);
        ::UpdateWindow(edit);
        nativeLoad.Add(BenchSeconds() - t0, round == 0);
        // The default flags count a paragraph mark as one character; 1200 is the UTF-16 code page.
        GETTEXTLENGTHEX gtl = {GTL_DEFAULT, 1200};
        const long nativeLength = static_cast<long>(::SendMessageW(edit, EM_GETTEXTLENGTHEX, (WPARAM)&gtl, 0));
        ::DestroyWindow(edit);
        if (round == 0) std::printf("text loaded: control %ld characters, native %ld\n", ownLength, nativeLength);
    }

    // (2) typing into 10,000 lines.
    Figure ownKey, nativeKey;
    g_rich = makeControl();
    g_rich->LoadFile(txtPath);
    // The caret goes to the very start, so each typed character is inserted ahead of all 10,000
    // lines.
    g_rich->SetSel(0, 0);
    g_rich->OnFocus(TRUE);
    HWND edit = makeNative();
    ::SetWindowTextW(edit, CString(lines.c_str()));
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    ::SendMessageW(edit, WM_SETFOCUS, 0, 0);
    ::UpdateWindow(host);
    ::UpdateWindow(edit);
    Pump();
    // The low word is a repeat count of 1 and bits 16 to 23 hold the scan code. The key-up value
    // also sets bits 30 and 31: the key was down and is now released.
    const LPARAM keyDown = 0x001E0001, keyUp = static_cast<LPARAM>(0xC01E0001);
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kKeys; ++i) {
            // Only the very first key counts as cold. The best is taken over 5 x 40 = 200 keys on
            // each side, all typed into the same growing text.
            const bool first = round == 0 && i == 0;
            double t0 = BenchSeconds();
            g_rich->OnControlTextInput(WM_KEYDOWN, 'A', keyDown, nullptr);
            // The messages bypass the queue, so TranslateMessage never produces the character and
            // it has to be passed by hand.
            g_rich->OnControlTextInput(WM_CHAR, 'a', keyDown, nullptr);
            g_rich->OnControlTextInput(WM_KEYUP, 'A', keyUp, nullptr);
            ::UpdateWindow(host);
            ownKey.Add(BenchSeconds() - t0, first);

            t0 = BenchSeconds();
            ::SendMessageW(edit, WM_KEYDOWN, 'A', keyDown);
            ::SendMessageW(edit, WM_CHAR, 'a', keyDown);
            ::SendMessageW(edit, WM_KEYUP, 'A', keyUp);
            ::UpdateWindow(edit);
            nativeKey.Add(BenchSeconds() - t0, first);
            Pump();
        }
    }
    std::printf("typed: control %ld characters, native %ld\n", g_rich->GetTextLength(),
                static_cast<long>(::GetWindowTextLengthW(edit)));
    delete g_rich;
    g_rich = nullptr;
    ::DestroyWindow(edit);

    std::printf("native window class: %ls\n", nativeClass);
    std::printf("(1) load 1 MB RTF: control cold %.2f ms, best %.2f ms; native cold %.2f ms, best %.2f ms\n",
                ownLoad.cold * 1e3, ownLoad.best * 1e3, nativeLoad.cold * 1e3, nativeLoad.best * 1e3);
    // Uses the best times, so one slow round does not affect the verdict: 12 ms against 10 ms
    // gives 1.2, which still passes.
    const double r1 = ownLoad.best / nativeLoad.best;
    std::printf("    ratio %.2f (target at most 1.2) %s; cold ratio %.2f\n", r1, r1 <= 1.2 ? "OK" : "MISSED",
                ownLoad.cold / nativeLoad.cold);
    BenchVerdict("richedit", "load 1 MB RTF: control / native", r1, 1.2);
    std::printf("(2) one key in 10,000 lines: control cold %.3f ms, best %.3f ms; native cold %.3f ms, best %.3f ms\n",
                ownKey.cold * 1e3, ownKey.best * 1e3, nativeKey.cold * 1e3, nativeKey.best * 1e3);
    const double r2 = ownKey.best / nativeKey.best;
    std::printf("    ratio %.2f (target at most 1.5) %s; cold ratio %.2f\n", r2, r2 <= 1.5 ? "OK" : "MISSED",
                ownKey.cold / nativeKey.cold);
    BenchVerdict("richedit", "one key in 10,000 lines: control / native", r2, 1.5);

    ::DestroyWindow(nativeFrame);
    ::DestroyWindow(host);
    OrvSystem::Release();
    ::DeleteFileW(rtfPath);
    ::DeleteFileW(txtPath);
    ::RemoveDirectoryW(folder);
    return 0;
}
