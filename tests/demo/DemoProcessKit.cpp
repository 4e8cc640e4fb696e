/*
 * Runs the demo program from the outside for the end-to-end tests: it copies the program into a
 * folder of its own, finds its dialogs by process and title, and sends them clicks and keys. A
 * path from the build is first turned into a Windows path, and both the program and its skin
 * archive are copied from there. Windows are found by enumeration, with a query struct on the
 * stack carrying the criteria in and the match out. Typing takes one of two routes, chosen at run
 * time: xdotool under Wine, the input queue elsewhere. Failures come back as a false, a null or a
 * message, so the calling test decides what to report.
 */
#include "tests/demo/DemoProcessKit.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"

#ifndef ORV_DEMO_EXE
#error "ORV_DEMO_EXE (the demo program's path) is defined by the demo's build"
#endif

namespace demokit {
namespace {

std::wstring Widen(const char* text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // The count n includes the terminating null: "abc" gives 4 and a string of 3. An empty text
    // gives 1 and a failed conversion 0; both leave the string empty and skip the second call.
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
    // TRUE goes on to the next window; FALSE, returned only on a match, ends the enumeration.
    if (pid != q->processId || wnd == q->exclude || !IsWindowVisible(wnd)) return TRUE;
    wchar_t cls[64] = {}, text[256] = {};
    GetClassNameW(wnd, cls, 64);
    GetWindowTextW(wnd, text, 256);
    // The window class the system gives its dialogs.
    if (wcscmp(cls, L"#32770") != 0) return TRUE;
    std::wstring t(text);
    // A prefix match needs at least one more character: "Kestamo " matches "Kestamo 1" but not
    // "Kestamo " itself.
    bool match = q->prefix ? t.size() > q->title.size() && t.compare(0, q->title.size(), q->title) == 0 : t == q->title;
    if (!match) return TRUE;
    q->found = wnd;
    return FALSE;
}

// A Windows path as the Unix side sees it (Wine's kernel32 export), or empty.
std::string UnixPathOf(const std::wstring& path) {
    typedef char*(CDECL * UnixFileName)(LPCWSTR);
    UnixFileName convert = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = convert ? convert(path.c_str()) : nullptr;
    if (!unix) return std::string();
    std::string out(unix);
    // The export allocates its result on the process heap and leaves it to the caller, so it is
    // freed once copied.
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

// Keys from the X server: xdotool types to the X input focus, which Wine keeps on the top-level
// window of its own focus window. Wine starts a Unix program without handles to wait on, so the
// shell around it writes the exit status to a file, renamed into place once it is complete.
std::string TypeThroughX(const std::wstring& folder, const std::string& text) {
    const wchar_t* const xdotool = L"Z:\\usr\\bin\\xdotool";
    if (GetFileAttributesW(xdotool) == INVALID_FILE_ATTRIBUTES) return "no /usr/bin/xdotool: run scripts/setup.sh";
    const std::wstring done = folder + L"typed.txt";
    const std::string doneUnix = UnixPathOf(done), partUnix = doneUnix + ".part";
    if (doneUnix.empty()) return "the temp folder has no Unix path";
    // The text stands between single quotes in the shell, so it must not contain one itself.
    const std::string script = "/usr/bin/xdotool type --delay 30 '" + text + "' > '" + partUnix +
                               "' 2>&1; echo \"exit=$?\" >> '" + partUnix + "'; mv '" + partUnix + "' '" + doneUnix +
                               "'";
    std::wstring cmd = L"sh -c \"";
    for (char c : script) {
        // Escaped so that the script's own quotes do not end the quoted argument and sh gets it
        // whole.
        if (c == '"') cmd += L'\\';
        cmd += static_cast<wchar_t>(c);
    }
    cmd += L'"';
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return "cannot start /bin/sh: error " + std::to_string(GetLastError());
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    std::string result;
    // The wait's own result is not needed: after a timeout the string is still empty.
    WaitFor([&] {
        result = testfiles::ReadBytes(CString(done.c_str()));
        return !result.empty();
    });
    // Without this, the next call with the same folder would at once read this call's result.
    DeleteFileW(done.c_str());
    if (result.find("exit=0") != std::string::npos) return std::string();
    return result.empty() ? "xdotool gave no result" : "xdotool: " + result;
}

}  // namespace

std::wstring DemoExePath() {
    std::wstring path = Widen(ORV_DEMO_EXE);
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    // For example, /out/demo/a.exe becomes Z:\out\demo\a.exe.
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
    // A folder that could not be made shows up here, as a failed copy.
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

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::string TypeFromOutside(const std::wstring& folder, const std::string& text) {
    if (UnderWine()) return TypeThroughX(folder, text);
    for (char c : text) {
        const SHORT key = VkKeyScanW(static_cast<wchar_t>(c));
        // Stops at the first character without a key; those before it have already been sent.
        if (key == -1) return std::string("no key types ") + c;
        realinput::Key(LOBYTE(key), false);
        realinput::Key(LOBYTE(key), true);
    }
    return std::string();
}

}  // namespace demokit
