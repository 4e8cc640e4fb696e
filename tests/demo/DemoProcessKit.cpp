#include "tests/demo/DemoProcessKit.h"
#include "tests/support/RealInput.h"

#ifndef ORV_DEMO_EXE
#error "ORV_DEMO_EXE (the demo program's path) is defined by the demo's build"
#endif

namespace demokit {
namespace {

std::wstring Widen(const char* text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
    return out;
}

struct WindowQuery {
    DWORD processId;
    std::wstring title;
    bool prefix;
    HWND exclude;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND wnd, LPARAM param) {
    WindowQuery* q = reinterpret_cast<WindowQuery*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid != q->processId || wnd == q->exclude || !IsWindowVisible(wnd)) return TRUE;
    wchar_t cls[64] = {}, text[256] = {};
    GetClassNameW(wnd, cls, 64);
    GetWindowTextW(wnd, text, 256);
    if (wcscmp(cls, L"#32770") != 0) return TRUE;
    std::wstring t(text);
    bool match = q->prefix ? t.size() > q->title.size() && t.compare(0, q->title.size(), q->title) == 0 : t == q->title;
    if (!match) return TRUE;
    q->found = wnd;
    return FALSE;
}

}  // namespace

std::wstring DemoExePath() {
    std::wstring path = Widen(ORV_DEMO_EXE);
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::wstring FolderOf(const std::wstring& path) {
    size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

HWND FindProcessDialog(DWORD pid, const std::wstring& title, bool prefix, HWND exclude) {
    WindowQuery q{pid, title, prefix, exclude, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

bool CopyDemo(const wchar_t* tag, std::wstring& folder, std::wstring& exe) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    static int counter = 0;
    folder = std::wstring(temp) + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++counter) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring source = DemoExePath();
    exe = folder + L"Kestamo.exe";
    return CopyFileW(source.c_str(), exe.c_str(), FALSE) &&
           CopyFileW((FolderOf(source) + L"Kestamo.ui").c_str(), (folder + L"Kestamo.ui").c_str(), FALSE);
}

void ClickAt(HWND wnd, POINT client) {
    SetForegroundWindow(wnd);
    // The window belongs to another process: the pointer is not placed, so the one queued move is
    // what it sees before the press, and the press waits until that move has landed.
    realinput::Approach how;
    how.place = false;
    how.rounding = realinput::Rounding::Nearest;
    how.waitMs = 2000;
    realinput::Click(wnd, client, how);
}

}  // namespace demokit
