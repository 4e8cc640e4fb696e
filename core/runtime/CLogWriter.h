// The process-wide rotating log file writer: one line per message, the file moved aside
// under a time-stamped backup name when it grows too large, old backups pruned.
#pragma once
#include "platform/Afx.h"
#include <atomic>
#include <cstdarg>
#include <vector>

class CLogWriter {
public:
    enum {
        LevelDebug = 1,
        LevelInfo = 2,
        LevelError = 4,
        LevelCritical = 8,
    };
    static constexpr int DefaultLevel = 4;
    static constexpr int DefaultMaxFileSize = 0x100000;
    static constexpr int DefaultBackupCount = 5;
    // Longest message kept; longer ones are cut.
    static constexpr int MaxMessageLength = 519;
    // Entries the pruning table holds.
    static constexpr int MaxBackupEntries = 1024;

    CLogWriter();
    ~CLogWriter();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // The process-wide instance: created on first use, deleted by DestroyInstance.
    static CLogWriter* GetInstance();
    static void DestroyInstance();
    // The instance when there is one; never creates it.
    static CLogWriter* PeekInstance();

    // Sets the process-wide writer up from the configuration texts "logfile", "loglevel",
    // "logFileSize" (kilobytes) and "logFileNumber" and writes the start line. A logFile with a
    // drive or a UNC prefix is used as it is, any other goes under exeFolder. Returns FALSE and
    // leaves logging off when logFile is empty.
    static BOOL Start(const CString& logFile, const CString& exeFolder, const CString& level, const CString& sizeKb,
                      const CString& count, const CString& appName, const CString& appVersion);
    // Writes one message through the process-wide writer when it is on and level reaches
    // its threshold; callable from any thread.
    static void Write(int level, LPCTSTR format, va_list args);
    // Whether a message at level would be written now: lets a caller skip building its text.
    static bool WillWrite(int level);
    static void Log(int level, LPCTSTR format, ...);
    // Writes the end line and deletes the process-wide writer.
    static void End();

    // Full path of the log file for a configured "logfile" value.
    static CString ResolveLogPath(const CString& logFile, const CString& exeFolder);
    // Backups kept for a configured "logFileNumber": its number, 0 included; the initial value
    // when it is missing or not a number.
    static int ParseBackupCount(const CString& count);
    static LPCTSTR GetLevelName(int level);

    void SetLogPath(CString fullPath);
    void SetLogLevel(int level) { levelThreshold = level; }
    int GetLogLevel() const { return levelThreshold; }
    // A non-positive size or a negative count restores the initial value; a count of 0 keeps
    // no backup.
    void SetMaxFileSize(int bytes) { maxFileSize = bytes > 0 ? bytes : DefaultMaxFileSize; }
    int GetMaxFileSize() const { return maxFileSize; }
    void SetBackupCount(int count) { backupCount = count >= 0 ? count : DefaultBackupCount; }
    int GetBackupCount() const { return backupCount; }
    BOOL IsEnabled() const { return enabled; }
    CRITICAL_SECTION& GetLock() { return lock; }
    const CString& GetLogPath() const { return fullPath; }
    const CString& GetDirectory() const { return directory; }
    const CString& GetBaseName() const { return baseName; }

    // Writes one line (caller holds the lock): 0 written or nothing to do, -1 size
    // unreadable, -2 reopen failed.
    int WriteLine(int level, LPCTSTR format, va_list args);
    // Moves the file to <folder><prefix>.<stamp>.log; a name already taken gets a counter
    // after the stamp. FALSE when the file could not be moved.
    BOOL RenameToBackup(LPCTSTR fullPath, LPCTSTR backupPrefix);
    // Deletes the oldest files matching pattern in directory so that keep remain.
    BOOL PruneBackups(LPCTSTR directory, LPCTSTR pattern, int keep);

private:
    struct BackupEntry {
        CString path;
        ULONGLONG lastWrite;
    };

    void AddBackupEntry(const CString& path, ULONGLONG lastWrite);
    static void SortOldestFirst(std::vector<BackupEntry>& entries);

    static std::atomic<CLogWriter*> instance;

    CRITICAL_SECTION lock;
    CString directory;
    CString fullPath;
    CString baseName;
    int levelThreshold = DefaultLevel;
    BOOL enabled = FALSE;
    int maxFileSize = DefaultMaxFileSize;
    int backupCount = DefaultBackupCount;
    CString backupFolder;
    std::vector<BackupEntry> backups;
};
