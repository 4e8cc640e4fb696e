// The service object: the single-instance hand-over through shared memory.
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

// ---------------------------------------------------------------- single-instance hand-over

namespace {

// The view is committed and readable for at least size bytes from its start. A mapping made by
// another process may be smaller than ours, or only reserved.
BOOL ViewHolds(const void* view, SIZE_T size) {
    MEMORY_BASIC_INFORMATION info = {};
    if (VirtualQuery(view, &info, sizeof(info)) != sizeof(info)) return FALSE;
    if (info.State != MEM_COMMIT) return FALSE;
    if (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) return FALSE;
    const BYTE* end = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
    return end >= static_cast<const BYTE*>(view) && static_cast<SIZE_T>(end - static_cast<const BYTE*>(view)) >= size;
}

void CopyField(WCHAR* field, size_t count, const CString& text) {
    wcsncpy_s(field, count, text.GetString(), _TRUNCATE);
}

// The receiver's mark, or nullptr when the view ends before it (a mapping made by someone else).
volatile LONG* ReadMark(void* view) {
    if (!ViewHolds(view, INTERPROCESS_READ_MARK_OFFSET + sizeof(LONG))) return nullptr;
    return reinterpret_cast<volatile LONG*>(static_cast<BYTE*>(view) + INTERPROCESS_READ_MARK_OFFSET);
}

// Copies the record out of a view; FALSE when the view is too small for it or the key is empty.
BOOL CopyRecord(const void* view, InterprocessMsg& out) {
    ZeroMemory(&out, sizeof(out));
    if (!view || !ViewHolds(view, sizeof(InterprocessMsg))) return FALSE;
    memcpy(&out, view, sizeof(InterprocessMsg));
    // The writer is another process: trust no terminator.
    out.key[_countof(out.key) - 1] = 0;
    out.controlName[_countof(out.controlName) - 1] = 0;
    out.text[_countof(out.text) - 1] = 0;
    return out.key[0] != 0;
}

}  // namespace

BOOL OrvSystem::SendInterprocessMessage(UINT msg, WPARAM wParam, LPARAM lParam, CString appKey, CString text) {
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, INTERPROCESS_MAPPING_SIZE,
                                        INTERPROCESS_MAPPING_NAME);
    if (!mapping) return FALSE;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        CloseHandle(mapping);
        return FALSE;
    }
    std::unique_ptr<InterprocessMsg> record(new (std::nothrow) InterprocessMsg());
    BOOL fits = ViewHolds(view, sizeof(InterprocessMsg));
    if (!record || !fits) {
        if (!fits) LogMessage(LOG_ERROR, L"SendInterprocessMessage: the shared mapping is too small");
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return FALSE;
    }
    CopyField(record->key, _countof(record->key), appKey);
    record->controlId = INTERPROCESS_CONTROL_ID;
    record->msg = static_cast<int32_t>(msg);
    record->wParam = static_cast<int32_t>(wParam);
    record->lParam = static_cast<int32_t>(lParam);
    CopyField(record->text, _countof(record->text), text);
    memcpy(view, record.get(), sizeof(InterprocessMsg));
    volatile LONG* mark = ReadMark(view);
    if (mark) InterlockedExchange(mark, 0);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_ORVANE_APPLICATION, wParam, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &result);
    // A copy busy during the broadcast still gets the message afterwards, and opens the mapping
    // then: it must still exist. Only a copy holding the application's mutex is handed over to,
    // so someone is there to read it; one that never does (an older build, a hung one) costs the
    // bound, no more.
    if (mark) {
        ULONGLONG start = GetTickCount64();
        while (InterlockedCompareExchange(mark, 0, 0) != INTERPROCESS_READ_MARK &&
               GetTickCount64() - start < INTERPROCESS_READ_WAIT_MS)
            Sleep(15);
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return TRUE;
}

BOOL OrvSystem::ReadInterprocessMessage(InterprocessMsg& out) {
    ZeroMemory(&out, sizeof(out));
    // Only an existing mapping is read: the receiver never creates one.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, INTERPROCESS_MAPPING_NAME);
    if (!mapping) return FALSE;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    BOOL fits = view && ViewHolds(view, sizeof(InterprocessMsg));
    BOOL ok = fits && CopyRecord(view, out);
    if (view) UnmapViewOfFile(view);
    CloseHandle(mapping);
    if (!fits) LogMessage(LOG_ERROR, L"ReadInterprocessMessage: the shared mapping is missing or too small");
    return ok;
}

LRESULT OrvSystem::ReceiveInterprocessMessage(WPARAM appIdParam) {
    if (static_cast<UINT>(appIdParam) != appId) return 0;
    std::unique_ptr<InterprocessMsg> record(new (std::nothrow) InterprocessMsg());
    if (!record) return 0;
    // Opened for writing to leave the read mark; a mapping that refuses that is read as it is.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, INTERPROCESS_MAPPING_NAME);
    BOOL writable = mapping != nullptr;
    if (!mapping) mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, INTERPROCESS_MAPPING_NAME);
    if (!mapping) return 0;
    void* view = MapViewOfFile(mapping, writable ? FILE_MAP_READ | FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, 0);
    BOOL fits = view && ViewHolds(view, sizeof(InterprocessMsg));
    BOOL ok = fits && CopyRecord(view, *record) && CString(record->key) == GetConfig(L"appMutex");
    // The mapping outlives a hand-over while its sender waits or another process holds it: a
    // record already taken is never delivered again. Marking before the handlers run lets the
    // sender go while they work.
    volatile LONG* mark = ok && writable ? ReadMark(view) : nullptr;
    if (mark && InterlockedExchange(mark, INTERPROCESS_READ_MARK) == INTERPROCESS_READ_MARK) ok = FALSE;
    if (view) UnmapViewOfFile(view);
    CloseHandle(mapping);
    if (!fits) LogMessage(LOG_ERROR, L"ReceiveInterprocessMessage: the shared mapping is missing or too small");
    if (!ok) return 0;
    CallOrvHandler(static_cast<UINT>(record->controlId), CString(record->controlName), static_cast<UINT>(record->msg),
                   static_cast<WPARAM>(static_cast<UINT>(record->wParam)), reinterpret_cast<LPARAM>(record.get()));
    return 1;
}
