// The service object: window background exchange, programs and paths.
#include "core/system/OrvSystem.h"
#include <shlwapi.h>
#include "core/drawing/OrvGdiplus.h"
#include <algorithm>
#include <cstdarg>
#include <new>
#include "core/xml/CXmlDocument.h"
#include "core/skin/CZipArchive.h"
#include "core/system/CDpiHelper.h"
#include "core/runtime/CLogWriter.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"
#include <memory>
#include "core/system/SkinFileHelpers.h"

using namespace SkinFileHelpers;

// ---------------------------------------------------------------- window background exchange

namespace {
const UINT SkinWndId = 905;
const LPCWSTR SkinWndName = L"skin.wnd";
enum { BkReadKind = 1, BkReadValue = 2, BkStore = 3 };
}  // namespace

// The store is handler 0, reached like every handler: a call that removes it (or releases the
// object) waits for the exchange to end, and a read's second call finds a removed handler gone.
LRESULT OrvSystem::SetWindowBkInfo(int kind, int pictureIndex, COLORREF colour, CString file) {
    COrvHandler* handler = GetOrvHandler(0);
    if (!handler) return 0;
    switch (kind) {
        case 0:
            return DeliverToHandler(handler, SkinWndId, SkinWndName, BkStore, 0, static_cast<LPARAM>(pictureIndex));
        case 1:
            return DeliverToHandler(handler, SkinWndId, SkinWndName, BkStore, 1, static_cast<LPARAM>(colour));
        case 2:
            return DeliverToHandler(handler, SkinWndId, SkinWndName, BkStore, 2, reinterpret_cast<LPARAM>(&file));
        default:
            return 1;
    }
}

LRESULT OrvSystem::GetWindowBkInfo(int& kind, int& pictureIndex, COLORREF& colour, CString& file) {
    COrvHandler* handler = GetOrvHandler(0);
    if (!handler) return 0;
    // Both calls are one exchange: the handler stays whole between them, whatever the first asked.
    Hold exchange(this, Hold::Delivery);
    if (!DeliverToHandler(handler, SkinWndId, SkinWndName, BkReadKind, reinterpret_cast<WPARAM>(&kind), 0)) return 0;
    switch (kind) {
        case 0:
            return DeliverToHandler(handler, SkinWndId, SkinWndName, BkReadValue, 0,
                                    reinterpret_cast<LPARAM>(&pictureIndex));
        case 1:
            return DeliverToHandler(handler, SkinWndId, SkinWndName, BkReadValue, 1, reinterpret_cast<LPARAM>(&colour));
        case 2:
            return DeliverToHandler(handler, SkinWndId, SkinWndName, BkReadValue, 2, reinterpret_cast<LPARAM>(&file));
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- programs and paths

namespace {

// Waits for the handle while still serving messages sent to this thread's windows, so a thread
// that sends to us (the task thread's hand-over) is not blocked behind the child.
void WaitServingSent(HANDLE handle) {
    for (;;) {
        DWORD rc = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
        if (rc == WAIT_OBJECT_0) return;
        if (rc == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"ExecuteProcess: waiting for the program failed (%lu)",
                              GetLastError());
        return;
    }
}

// Only a drive with its root, a UNC path or a path from the root of the drive names a file
// without the current folder; "C:name" and plain relative names depend on it.
bool IsAnchoredPath(const CString& path) {
    if (path.GetLength() >= 1 && (path[0] == L'\\' || path[0] == L'/')) return true;
    return path.GetLength() >= 3 && iswalpha(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

CString WithBackslash(CString folder) {
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\' && folder[folder.GetLength() - 1] != L'/')
        folder += L'\\';
    return folder;
}

bool IsPlainFile(const CString& path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folders a relative program is searched in, in order: the system's own order without the
// current folder (and without relative PATH entries, which would lead back to it).
std::vector<CString> ProgramSearchFolders() {
    std::vector<CString> folders;
    folders.push_back(OrvSystem::GetExePath());
    wchar_t buffer[MAX_PATH];
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) folders.push_back(WithBackslash(buffer));
    n = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) folders.push_back(WithBackslash(buffer));
    DWORD needed = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (needed > 0 && needed < 0x10000) {
        std::vector<wchar_t> path(needed + 1, 0);
        GetEnvironmentVariableW(L"PATH", path.data(), needed + 1);
        CString list(path.data());
        int start = 0;
        while (start <= list.GetLength()) {
            int end = list.Find(L';', start);
            if (end < 0) end = list.GetLength();
            CString entry = list.Mid(start, end - start);
            entry.Trim();
            entry.Trim(L'"');
            if (IsAnchoredPath(entry)) folders.push_back(WithBackslash(entry));
            start = end + 1;
        }
    }
    return folders;
}

}  // namespace

CString OrvSystem::FindProgram(const CString& program) {
    if (program.IsEmpty() || IsAnchoredPath(program)) return program;
    // As the system does, a name without an extension is tried with ".exe" first.
    std::vector<CString> names;
    if (*PathFindExtensionW(program) == 0) names.push_back(program + L".exe");
    names.push_back(program);
    for (const CString& folder : ProgramSearchFolders()) {
        if (folder.IsEmpty()) continue;
        for (const CString& name : names) {
            CString candidate = folder + name;
            CanonicalizePath(candidate);
            if (IsPlainFile(candidate)) return candidate;
        }
    }
    return GetExePath() + program;
}

BOOL OrvSystem::ExecuteProcess(CString program, CString parameters, BOOL elevated, BOOL wait) {
    if (program.IsEmpty()) {
        LogMessage(LOG_ERROR, L"ExecuteProcess: no program given");
        return FALSE;
    }
    program = FindProgram(program);
    HANDLE process = nullptr;
    BOOL started = FALSE;
    if (elevated) {
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = L"runas";
        info.lpFile = program.GetString();
        info.lpParameters = parameters.IsEmpty() ? nullptr : parameters.GetString();
        info.nShow = SW_SHOWNORMAL;
        started = ShellExecuteExW(&info);
        if (started) process = info.hProcess;
    } else {
        CString commandLine = L"\"" + program + L"\"";
        if (!parameters.IsEmpty()) commandLine += L" " + parameters;
        std::vector<wchar_t> buffer(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        started = CreateProcessW(program, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
        if (started) {
            if (info.hThread) CloseHandle(info.hThread);
            process = info.hProcess;
        }
    }
    if (!started) {
        LogMessage(LOG_ERROR, L"ExecuteProcess %s failed, errorcode is %lu", program.GetString(), GetLastError());
        return FALSE;
    }
    // The shell may start a program without giving a handle (for example through DDE).
    if (process) {
        if (wait) WaitServingSent(process);
        CloseHandle(process);
    }
    return TRUE;
}

BOOL OrvSystem::CanonicalizePath(CString& path) {
    if (path.GetLength() >= MAX_PATH) return FALSE;
    wchar_t buffer[MAX_PATH] = {};
    if (!PathCanonicalizeW(buffer, path)) return FALSE;
    buffer[MAX_PATH - 1] = 0;
    path = buffer;
    return TRUE;
}
