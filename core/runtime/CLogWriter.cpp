// The process-wide rotating log file writer.
#include "core/runtime/CLogWriter.h"
#include "core/runtime/CSectionLock.h"
#include <sys/stat.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>
#include <string>

// Set and cleared under InstanceSection only; it is atomic so that PeekInstance can read it
// without taking the section.
std::atomic<CLogWriter*> CLogWriter::instance{nullptr};

namespace {

bool IsSeparator(WCHAR ch) { return ch == L'\\' || ch == L'/'; }

// Returns -1 when there is no separator, so callers can take sep + 1 as the start of the file name
// in either case.
int LastSeparator(const CString& path) {
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        if (IsSeparator(path[i])) return i;
    }
    return -1;
}

// An empty folder stays empty: adding a separator would turn a bare name into a path from the
// drive's root.
CString WithTrailingSeparator(const CString& folder) {
    if (folder.IsEmpty() || IsSeparator(folder[folder.GetLength() - 1])) return folder;
    return folder + L'\\';
}

// GetModuleFileNameW returns the buffer's size when the path was cut to fit, so that case gives an
// empty string like a failure. The folder keeps its trailing separator.
CString ModuleFolder() {
    WCHAR buf[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(sizeof(buf) / sizeof(buf[0])));
    if (n == 0 || n >= sizeof(buf) / sizeof(buf[0])) return CString();
    CString path(buf);
    int sep = LastSeparator(path);
    return sep >= 0 ? path.Left(sep + 1) : CString();
}

// Held while a thread uses the process-wide writer and while it is deleted, so that a line written
// on one thread during another's End is written whole or dropped, never into a freed writer.
// Never destroyed: a line logged during static destruction still finds it.
CRITICAL_SECTION& InstanceSection() {
    static CRITICAL_SECTION& section = CSectionLock::Lasting();
    return section;
}

// Joins the two halves so that file times compare as plain numbers.
ULONGLONG ToUInt64(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

}  // namespace

CLogWriter::CLogWriter() { InitializeCriticalSection(&lock); }

CLogWriter::~CLogWriter() { DeleteCriticalSection(&lock); }

CLogWriter* CLogWriter::GetInstance() {
    // Critical sections are recursive, so Start can call this while it already holds the section.
    CSectionLock guard(InstanceSection());
    CLogWriter* current = instance.load();
    if (current) return current;
    CLogWriter* created = new (std::nothrow) CLogWriter;
    if (!created) return nullptr;
    CLogWriter* expected = nullptr;
    // On failure the exchange puts the stored pointer into expected, which is then the instance to
    // return.
    if (!instance.compare_exchange_strong(expected, created)) {
        delete created;
        return expected;
    }
    return created;
}

void CLogWriter::DestroyInstance() {
    CLogWriter* gone;
    {
        CSectionLock guard(InstanceSection());
        gone = instance.exchange(nullptr);
    }
    // Write, WillWrite and Start hold the section for as long as they use the writer, so once the
    // pointer has been taken out under it none of them still has the old one.
    delete gone;
}

CLogWriter* CLogWriter::PeekInstance() { return instance.load(); }

// With exeFolder C:\App, the value \logs\a.log loses its leading separator and becomes
// C:\App\logs\a.log, while D:\a.log and \\host\share\a.log come back unchanged.
CString CLogWriter::ResolveLogPath(const CString& logFile, const CString& exeFolder) {
    if (logFile.IsEmpty()) return CString();
    // Only a drive or a UNC prefix leaves the program's folder; a value that merely starts with
    // a separator is below it, as every value without a drive always was.
    bool drive = logFile.GetLength() >= 2 && logFile[1] == L':';
    bool unc = logFile.GetLength() >= 2 && IsSeparator(logFile[0]) && IsSeparator(logFile[1]);
    if (drive || unc) return logFile;
    int start = 0;
    while (start < logFile.GetLength() && IsSeparator(logFile[start])) ++start;
    CString folder = exeFolder.IsEmpty() ? ModuleFolder() : exeFolder;
    return WithTrailingSeparator(folder) + logFile.Mid(start);
}

// Digits only: "0" gives 0, while "-3" and "5 files" give DefaultBackupCount. _wtoi64 stops at its
// largest value on overflow, and the last line brings that down to INT_MAX.
int CLogWriter::ParseBackupCount(const CString& count) {
    CString text(count);
    text.Trim();
    if (text.IsEmpty()) return DefaultBackupCount;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return DefaultBackupCount;
    }
    long long value = _wtoi64(text.GetString());
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

BOOL CLogWriter::Start(const CString& logFile, const CString& exeFolder, const CString& level, const CString& sizeKb,
                       const CString& count, const CString& appName, const CString& appVersion) {
    CString file(logFile);
    file.Trim();
    if (file.IsEmpty()) return FALSE;
    // Held to the end, so that End on another thread cannot delete the writer while it is being
    // set up.
    CSectionLock guard(InstanceSection());
    CLogWriter* writer = GetInstance();
    if (!writer) return FALSE;

    long long kb = _wtoi64(sizeKb.GetString());
    int bytes = 0;
    // The limit is tested before multiplying: 2097151 KB still fits an int as 2147482624 bytes,
    // and anything larger becomes INT_MAX. Zero, negative or non-numeric text leaves 0, which
    // SetMaxFileSize turns into the default.
    if (kb > 0) bytes = kb > INT_MAX / 1024 ? INT_MAX : static_cast<int>(kb * 1024);

    EnterCriticalSection(&writer->lock);
    writer->SetLogPath(ResolveLogPath(file, exeFolder));
    writer->SetLogLevel(_wtoi(level.GetString()));
    writer->SetMaxFileSize(bytes);
    writer->SetBackupCount(ParseBackupCount(count));
    LeaveCriticalSection(&writer->lock);

    // Logged at debug level, so it appears only when the threshold is 1 or lower.
    Log(LevelDebug, L"------------------%s-%s Start-------------------", appName.GetString(), appVersion.GetString());
    return writer->IsEnabled();
}

// Takes InstanceSection first and the writer's lock second, as Start does. Code that took them in
// the opposite order could deadlock with this.
void CLogWriter::Write(int level, LPCTSTR format, va_list args) {
    CSectionLock guard(InstanceSection());
    CLogWriter* writer = PeekInstance();
    // The level is checked here and not in WriteLine, which writes whatever it is given.
    if (!writer || !format || !writer->IsEnabled() || level < writer->GetLogLevel()) return;
    EnterCriticalSection(&writer->lock);
    writer->WriteLine(level, format, args);
    LeaveCriticalSection(&writer->lock);
}

bool CLogWriter::WillWrite(int level) {
    CSectionLock guard(InstanceSection());
    CLogWriter* writer = PeekInstance();
    return writer && writer->IsEnabled() && level >= writer->GetLogLevel();
}

void CLogWriter::Log(int level, LPCTSTR format, ...) {
    va_list args;
    va_start(args, format);
    Write(level, format, args);
    va_end(args);
}

void CLogWriter::End() {
    // The end line has to come before the deletion, since Write finds no instance afterwards.
    // Without a writer this does nothing and creates none.
    Log(LevelDebug, L"------------------End-------------------");
    DestroyInstance();
}

LPCTSTR CLogWriter::GetLevelName(int level) {
    switch (level) {
        case LevelInfo:
            return L"INFO";
        case LevelError:
            return L"ERROR";
        case LevelCritical:
            return L"CRITICAL";
        default:
            return L"DEBUG";
    }
}

void CLogWriter::SetLogPath(CString path) {
    fullPath = path;
    // Folder and base name follow every new path, so rotation and pruning stay in one place.
    int sep = LastSeparator(path);
    directory = sep >= 0 ? path.Left(sep + 1) : CString();
    CString fileName = path.Mid(sep + 1);
    int dot = fileName.ReverseFind(L'.');
    // Only the last extension is dropped: app.1.log gives app.1. A name whose only dot comes
    // first, such as .log, is kept whole.
    baseName = dot > 0 ? fileName.Left(dot) : fileName;
    // A path without a folder part leaves the writer off, because pruning needs a folder to
    // search.
    enabled = !fullPath.IsEmpty() && !directory.IsEmpty();
}

int CLogWriter::WriteLine(int level, LPCTSTR format, va_list args) {
    if (!format || fullPath.IsEmpty()) return 0;
    CString message;
    message.FormatV(format, args);
    if (message.GetLength() > MaxMessageLength) {
        int keep = MaxMessageLength;
        // Never leave half a surrogate pair at the cut.
        if (IS_HIGH_SURROGATE(message[keep - 1])) --keep;
        // For 520 characters with a high surrogate at index 518, keep drops from 519 to 518 and
        // the whole pair goes.
        message = message.Left(keep);
    }

    // Append mode creates a missing file, so the size query below has something to find.
    FILE* file = _wfopen(fullPath.GetString(), L"a+");
    if (!file) return 0;
    struct _stat64 info;
    if (_wstat64(fullPath.GetString(), &info) != 0) {
        fclose(file);
        return -1;
    }
    // The size is tested before the new line is added, so a file can pass the limit by one line
    // before the next call moves it aside.
    if (info.st_size > maxFileSize) {
        // Closed first, because Windows does not move a file that is still open through the C
        // runtime.
        fclose(file);
        CString prefix = baseName + L".logbak";
        BOOL moved = RenameToBackup(fullPath.GetString(), prefix.GetString());
        // For app.log the backups are named app.logbak.<stamp>.log, which this pattern matches.
        // Pruning runs after the move, so the new backup counts towards backupCount, and with a
        // count of 0 it is deleted too.
        PruneBackups(directory.GetString(), (prefix + L".*").GetString(), backupCount);
        // When the file could not be moved aside it is kept and appended to, never emptied.
        file = _wfopen(fullPath.GetString(), moved ? L"w+" : L"a+");
        if (!file) return -2;
    }

    SYSTEMTIME now;
    GetLocalTime(&now);
    CString line;
    line.Format(L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s", GetLevelName(level), now.wYear, now.wMonth, now.wDay,
                now.wHour, now.wMinute, now.wSecond, static_cast<unsigned>(GetCurrentThreadId()), message.GetString());
    // A message that brings its own newline does not get a second one.
    if (message.IsEmpty() || message[message.GetLength() - 1] != L'\n') line += L'\n';
    // UTF-8, so that every character of a name or message is kept whatever the system's code page;
    // a line of ASCII is the same bytes either way.
    std::string bytes = line.ToUtf8();
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return 0;
}

// The backup stays in the source's folder, so the move is a plain rename on the same volume.
BOOL CLogWriter::RenameToBackup(LPCTSTR path, LPCTSTR backupPrefix) {
    if (!path || !*path || !backupPrefix) return FALSE;
    CString source(path);
    int sep = LastSeparator(source);
    CString folder = sep >= 0 ? source.Left(sep + 1) : CString();

    SYSTEMTIME now;
    GetLocalTime(&now);
    CString stamp;
    stamp.Format(L"%02d-%02d-%02d-%02d-%02d-%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    const int attempts = 100;
    // The stamp is exact to the second only, so a second rotation within it takes the suffix -1,
    // then -2, up to -99.
    for (int n = 0; n < attempts; ++n) {
        CString target = folder + backupPrefix + L"." + stamp;
        if (n > 0) target.AppendFormat(L"-%d", n);
        target += L".log";
        // MoveFileW fails when the target exists instead of replacing it, which is how a taken
        // name is noticed.
        if (MoveFileW(source.GetString(), target.GetString())) return TRUE;
        DWORD error = GetLastError();
        // Other errors, such as the source being in use, would come back for every name, so the
        // loop ends at once.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return FALSE;
    }
    return FALSE;
}

void CLogWriter::SortOldestFirst(std::vector<BackupEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BackupEntry& a, const BackupEntry& b) { return a.lastWrite < b.lastWrite; });
}

void CLogWriter::AddBackupEntry(const CString& path, ULONGLONG lastWrite) {
    if (static_cast<int>(backups.size()) < MaxBackupEntries) {
        backups.push_back({path, lastWrite});
        return;
    }
    // Table full: the older of the new file and the table's oldest goes at once.
    SortOldestFirst(backups);
    // This happens while the folder is still being read, so matches beyond MaxBackupEntries are
    // deleted even when keep is larger.
    if (lastWrite < backups.front().lastWrite) {
        DeleteFileW(path.GetString());
        return;
    }
    DeleteFileW(backups.front().path.GetString());
    // The new entry may leave the table out of order; it is sorted again before the front is next
    // relied on.
    backups.front() = {path, lastWrite};
}

BOOL CLogWriter::PruneBackups(LPCTSTR folderPath, LPCTSTR pattern, int keep) {
    // The table is rebuilt from the folder on each call, so a file that could not be deleted last
    // time is found again.
    backups.clear();
    backupFolder.Empty();
    if (!folderPath || !*folderPath || !pattern || !*pattern) return FALSE;
    DWORD attributes = GetFileAttributesW(folderPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
    backupFolder = WithTrailingSeparator(CString(folderPath));

    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((backupFolder + pattern).GetString(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L"..")) continue;
            AddBackupEntry(backupFolder + found.cFileName, ToUInt64(found.ftLastWriteTime));
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }

    if (keep < 0) keep = 0;
    int count = static_cast<int>(backups.size());
    if (keep >= count) return TRUE;
    SortOldestFirst(backups);
    // With 7 files and keep at 5, the two oldest are deleted and their entries removed from the
    // front of the sorted table.
    int remove = count - keep;
    for (int i = 0; i < remove; ++i) DeleteFileW(backups[static_cast<size_t>(i)].path.GetString());
    backups.erase(backups.begin(), backups.begin() + remove);
    return TRUE;
}
