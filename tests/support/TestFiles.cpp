/*
 * Supplies paths, temp folders and whole-file reads and writes, and redirects the log for a test.
 * LogCapture rests on the others: it names a file in a TempFolder folder, points the shared
 * CLogWriter at it and reads it back through ReadBytes. Captures must not overlap, since the end
 * of one destroys the shared writer.
 */
#include "tests/support/TestFiles.h"
#include "core/runtime/CLogWriter.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <string>

namespace testfiles {

CString WinPath(const char* unixPath) {
    // /tmp/a.png becomes Z:\tmp\a.png, so the path has to start at the root.
    CString path(unixPath);
    path.Replace(L'/', L'\\');
    return L"Z:" + path;
}

CString DataFolder(LPCWSTR sub) { return WinPath(ORV_TEST_DATA) + L"\\" + sub + L"\\"; }

CString TempFolder(LPCWSTR tag) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    CString folder;
    // GetTempPathW's result already ends in a backslash, so none is put before the name.
    folder.Format(L"%sorvtest_%s_%lu\\", base, tag, GetCurrentProcessId());
    CreateDirectoryW(folder, nullptr);
    return folder;
}

void RemoveFolder(const CString& folder) {
    // back() below must not be called on an empty string.
    if (folder.IsEmpty()) return;
    std::wstring from = folder.GetString();
    if (from.back() == L'\\') from.pop_back();
    from += L'\0';  // the list of names ends with an empty one
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

std::string ReadBytes(const CString& path) {
    std::string out;
    // Sharing writes lets the file be read while another handle is writing it. A file that cannot
    // be opened reads as empty.
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof(buf), &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(f);
    return out;
}

bool WriteBytes(const CString& path, const void* data, size_t size) {
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot write " << path.ToUtf8();
        return false;
    }
    DWORD put = 0;
    BOOL ok = WriteFile(f, data, static_cast<DWORD>(size), &put, nullptr);
    CloseHandle(f);
    return ok && put == size;
}

LogCapture::LogCapture(LPCWSTR fileName) {
    path = TempFolder(L"log") + fileName;
    // Lines of an earlier capture with the same name must not turn up in Text().
    DeleteFileW(path);
    CLogWriter* w = CLogWriter::GetInstance();
    w->SetLogPath(path);
    w->SetLogLevel(1);
}

LogCapture::~LogCapture() {
    // The writer goes first: a handle it still held could make the delete fail.
    CLogWriter::DestroyInstance();
    DeleteFileW(path);
}

CString LogCapture::Text() const {
    std::string bytes = ReadBytes(path);
    return CString::FromUtf8(bytes.c_str(), static_cast<int>(bytes.size()));
}

}  // namespace testfiles
