// The service object: loading UI plug-in DLLs.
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

// ---------------------------------------------------------------- UI plug-ins

namespace {

#ifndef LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
// Both flags are defined for SDK headers that lack them. Whether the running system knows them is
// tested in LoadPluginLibrary.
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#endif
#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

// The signature a plug-in's CreateObject export must have. GetProcAddress gives an untyped
// address, so the compiler cannot notice a mismatch in arguments or calling convention.
typedef void*(__cdecl* CreateObjectProc)(LPCWSTR interfaceName, int* result, int reserved);

// Makes the path absolute and resolves "." and ".." without looking at the disk. Any failure gives
// an empty string.
CString FullPathOf(const CString& path) {
    DWORD need = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (need == 0) return CString();
    std::vector<wchar_t> buffer(need + 1);
    DWORD got = GetFullPathNameW(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // On success the second call returns the length without the terminator. A value as large as
    // the buffer means the path grew between the calls.
    if (got == 0 || got >= buffer.size()) return CString();
    return CString(buffer.data());
}

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

// A path the skin writes with a drive (C:\...) or a UNC prefix (\\server\share) names its file
// wherever it lies; anything else is a name below the executable's folder.
bool IsAbsolutePath(const CString& path) {
    if (path.GetLength() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) return true;
    // The slash after the colon is required: "C:x.dll" depends on the drive's current folder and
    // so does not count as absolute.
    return path.GetLength() >= 3 && iswalpha(path[0]) && path[1] == L':' && IsSlash(path[2]);
}

// The plug-in's full path: an absolute one as written, a relative one inside the executable's
// folder (one that climbs out of it is refused).
BOOL ResolvePluginPath(const CString& file, CString& full) {
    if (IsAbsolutePath(file)) {
        full = FullPathOf(file);
        return !full.IsEmpty();
    }
    CString folder = FullPathOf(OrvSystem::GetExePath());
    if (folder.IsEmpty()) return FALSE;
    // The closing backslash makes the prefix test stop at a folder boundary; without it C:\App
    // would also match C:\AppOther\x.dll.
    if (folder.Right(1) != L"\\") folder += L"\\";
    CString candidate = OrvSystem::GetExePath() + file;
    full = FullPathOf(candidate);
    // Also catches an empty result and a name that leads to the folder itself.
    if (full.GetLength() <= folder.GetLength()) return FALSE;
    return _wcsnicmp(full.GetString(), folder.GetString(), folder.GetLength()) == 0;
}

// Dependencies come from the plug-in's own folder and the system folders, never the current one.
HMODULE LoadPluginLibrary(const CString& path) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // Systems that export AddDllDirectory also understand the LOAD_LIBRARY_SEARCH flags.
    BOOL safeSearch = kernel && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
    HMODULE module = nullptr;
    if (safeSearch) {
        module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        // Only a complaint about the flags leads to the older call. Any other error returns at
        // once, so the last error still fits the failure when the caller logs it.
        if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    }
    // This flag needs an absolute path, which ResolvePluginPath has already produced.
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

// Tells two failures apart: refused is set when the path is empty or not accepted, and otherwise a
// null result comes with a last error to report.
HMODULE OrvSystem::LoadModuleFile(const CString& file, BOOL& refused) {
    refused = FALSE;
    CString full;
    if (file.IsEmpty() || !ResolvePluginPath(file, full)) {
        refused = TRUE;
        return nullptr;
    }
    if (!FileExists(full)) {
        // Set by hand because no load was tried that would have set it.
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return LoadPluginLibrary(full);
}

// On TRUE the caller holds both the library and the object made by it, and the library must
// outlast the object. On FALSE both outputs are null.
BOOL OrvSystem::LoadPluginFile(CString file, CString interfaceName, HMODULE& module, void*& object) {
    module = nullptr;
    object = nullptr;
    // A name without ".dll" is taken as an entry of the index's xml table. If it is not listed
    // there, it is tried as written.
    if (file.Find(L".dll") < 0) {
        CString listed;
        if (xmlFileTable.Lookup(file, listed)) file = listed;
    }
    BOOL refused = FALSE;
    module = LoadModuleFile(file, refused);
    if (refused) {
        LogMessage(LOG_ERROR, L"Load UI plugin %s refused, the path leaves the program folder", file.GetString());
        return FALSE;
    }
    if (!module) {
        LogMessage(LOG_ERROR, L"Load UI plugin %s failed, errorcode is %lu", file.GetString(), GetLastError());
        return FALSE;
    }
    // The step through void (*)() keeps GCC from warning about a cast between unlike function
    // types.
    CreateObjectProc create =
        reinterpret_cast<CreateObjectProc>(reinterpret_cast<void (*)()>(GetProcAddress(module, "CreateObject")));
    if (!create) {
        FreeLibrary(module);
        module = nullptr;
        LogMessage(LOG_ERROR, L"Load UI plugin %s failed, not found CreateObject function", file.GetString());
        return FALSE;
    }
    LogMessage(LOG_DEBUG, L"Load UI plugin %s succ", file.GetString());
    int result = 0;
    // Success is judged by the returned pointer alone.
    object = create(interfaceName.GetString(), &result, 0);
    if (object) {
        LogMessage(LOG_DEBUG, L"Create UI plugin %s - %s object succ", file.GetString(), interfaceName.GetString());
        return TRUE;
    }
    FreeLibrary(module);
    module = nullptr;
    LogMessage(LOG_ERROR, L"Create UI plugin %s - %s object failed", file.GetString(), interfaceName.GetString());
    return FALSE;
}
