// Tests of the rotating log writer: line format, levels, cutting, rotation and pruning.
#include <gtest/gtest.h>
#include "core/runtime/CLogWriter.h"
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds a fresh folder name from the process id, a call counter and the tick count, so two tests
// of one run get different folders even within one tick. The returned path keeps its trailing
// backslash; callers append file names to it directly.
CString MakeTempFolder() {
    static int counter = 0;
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    CString folder;
    folder.Format(L"%sorvlog_%u_%d_%u\\", temp, static_cast<unsigned>(GetCurrentProcessId()), ++counter,
                  static_cast<unsigned>(GetTickCount()));
    CreateDirectoryW(folder.GetString(), nullptr);
    return folder;
}

// The pattern is appended straight to the folder, so the folder must end in a backslash.
// Subfolders are left out, and the names come back bare, without the folder. Tests should not rely
// on the order, which is whatever the file system gives.
std::vector<CString> ListFiles(const CString& folder, LPCWSTR pattern = L"*") {
    std::vector<CString> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + pattern).GetString(), &found);
    // FindFirstFileW reports failure with INVALID_HANDLE_VALUE, not null. A missing folder and a
    // pattern without a match both end here as an empty list, and there is no handle to close.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(CString(found.cFileName));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

// RemoveDirectoryW refuses a folder that still holds something, so the files go first. ListFiles
// skips subfolders, so a test that made one would have to remove it itself.
void RemoveFolder(const CString& folder) {
    for (const CString& name : ListFiles(folder)) DeleteFileW((folder + name).GetString());
    RemoveDirectoryW(folder.GetString());
}

// Reads in binary mode, so the carriage returns stay in the data and the tests can check the exact
// line ends. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const CString& path) {
    std::string data;
    FILE* f = _wfopen(path.GetString(), L"rb");
    if (!f) return data;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) data.append(buf, n);
    fclose(f);
    return data;
}

// The return type has to stay void: a failing ASSERT_NE returns from the function it stands in.
// Such a failure ends this helper but not the test that called it.
void WriteFile(const CString& path, const std::string& data) {
    FILE* f = _wfopen(path.GetString(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

// Turns variable arguments into the va_list that WriteLine takes. The result is held in a variable
// so that va_end runs before the return.
int WriteTo(CLogWriter& writer, int level, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int r = writer.WriteLine(level, format, args);
    va_end(args);
    return r;
}

// Splits at CR LF pairs alone, so a bare line feed stays inside its line. Text after the last pair
// becomes a line of its own, but a closing pair adds no empty one: "a\r\nb\r\n" and "a\r\nb" both
// give two lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The message part of a log line ("LEVEL date time[tid] : message").
std::string MessageOf(const std::string& line) {
    // The first "] : " ends the thread id, and the 4 skips those four characters. A line without a
    // prefix, such as the second half of a message with a line feed inside, gives an empty string.
    size_t p = line.find("] : ");
    return p == std::string::npos ? std::string() : line.substr(p + 4);
}

class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempFolder();
        path = folder + L"app.log";
    }
    void TearDown() override {
        // Tests that call Start leave a process-wide writer behind; it is dropped here so that its
        // path and level do not reach the next test. Some tests have already destroyed it by now,
        // so this call must also work without an instance.
        CLogWriter::DestroyInstance();
        RemoveFolder(folder);
    }
    CString folder;
    CString path;
};

TEST(LogWriterNames, LevelNames) {
    struct Case {
        int level;
        const wchar_t* name;
    };
    // Names go by the exact value, not by bits: 3 combines the bits of 1 and 2 and still reads
    // DEBUG, as do 0, 16 and -1. DEBUG is thus the fallback for unknown levels.
    const Case cases[] = {{1, L"DEBUG"}, {2, L"INFO"},  {4, L"ERROR"},  {8, L"CRITICAL"},
                          {3, L"DEBUG"}, {0, L"DEBUG"}, {16, L"DEBUG"}, {-1, L"DEBUG"}};
    for (const Case& c : cases) EXPECT_STREQ(CLogWriter::GetLevelName(c.level), c.name) << c.level;
}

TEST(LogWriterPaths, SetLogPathSplitsFolderAndBaseName) {
    struct Case {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* base;
        BOOL enabled;
    };
    // The folder ends after the last slash of either kind, and the base name loses what follows
    // its last dot: "a.b.log" gives "a.b". A dot in first place starts no extension, so ".hidden"
    // stays whole. Without a folder part, as in "app.log", the writer is not enabled, though the
    // base name is still set.
    const Case cases[] = {
        {L"C:\\logs\\app.log", L"C:\\logs\\", L"app", TRUE},
        {L"C:\\logs\\a.b.log", L"C:\\logs\\", L"a.b", TRUE},
        {L"C:\\logs\\.hidden", L"C:\\logs\\", L".hidden", TRUE},
        {L"C:\\logs\\noext", L"C:\\logs\\", L"noext", TRUE},
        {L"C:/logs/app.log", L"C:/logs/", L"app", TRUE},
        {L"app.log", L"", L"app", FALSE},
        {L"", L"", L"", FALSE},
    };
    for (const Case& c : cases) {
        CLogWriter w;
        w.SetLogPath(c.path);
        EXPECT_EQ(w.GetLogPath(), c.path);
        EXPECT_EQ(w.GetDirectory(), c.directory) << c.path;
        EXPECT_EQ(w.GetBaseName(), c.base) << c.path;
        EXPECT_EQ(w.IsEnabled(), c.enabled) << c.path;
    }
}

// The second call must replace both parts. A folder or base name left over from the first path
// would send the lines or the backups to the wrong place.
TEST(LogWriterPaths, NewPathMovesFolderAndBaseName) {
    CLogWriter w;
    w.SetLogPath(L"C:\\one\\first.log");
    w.SetLogPath(L"D:\\two\\second.log");
    EXPECT_EQ(w.GetDirectory(), L"D:\\two\\");
    EXPECT_EQ(w.GetBaseName(), L"second");
}

TEST(LogWriterPaths, ResolveLogPath) {
    struct Case {
        const wchar_t* value;
        const wchar_t* exe;
        const wchar_t* expected;
    };
    // A drive or a double backslash in front leaves the value untouched, forward slashes included.
    // Other values are joined to the given folder, with a backslash put in when the folder lacks
    // one: "logs\a.log" under "D:\exe" becomes "D:\exe\logs\a.log". An empty value stays empty and
    // does not turn into the bare folder.
    const Case cases[] = {
        {L"C:\\logs\\a.log", L"D:\\exe\\", L"C:\\logs\\a.log"},
        {L"\\\\server\\share\\a.log", L"D:\\exe\\", L"\\\\server\\share\\a.log"},
        {L"C:/logs/a.log", L"D:\\exe\\", L"C:/logs/a.log"},
        {L"a.log", L"D:\\exe\\", L"D:\\exe\\a.log"},
        {L"logs\\a.log", L"D:\\exe", L"D:\\exe\\logs\\a.log"},
        {L"", L"D:\\exe\\", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(CLogWriter::ResolveLogPath(c.value, c.exe), c.expected) << c.value;

    // An empty folder argument stands for the folder of the running program. The expected value is
    // worked out here from the module path; the + 1 keeps the last backslash.
    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString exeFolder(module);
    exeFolder = exeFolder.Left(exeFolder.ReverseFind(L'\\') + 1);
    EXPECT_EQ(CLogWriter::ResolveLogPath(L"a.log", L""), exeFolder + L"a.log");
}

TEST_F(LogWriterTest, LineFormat) {
    CLogWriter w;
    w.SetLogPath(path);
    w.SetLogLevel(0);
    // The clock is read before the line is written, and just year and month are compared with it.
    // Day, hour, minute and second are checked for their digits alone, since they may move on
    // between the two readings.
    SYSTEMTIME before;
    GetLocalTime(&before);
    EXPECT_EQ(WriteTo(w, 2, L"%s=%d", L"wide", 42), 0);
    std::string text = ReadFile(path);
    std::smatch m;
    // The pattern is anchored at both ends and matched against the whole file, so it also proves
    // that one call wrote one line, closed by a single CR LF.
    std::regex re(R"(^INFO (\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\[(\d+)\] : wide=42\r\n$)");
    ASSERT_TRUE(std::regex_match(text, m, re)) << text;
    EXPECT_EQ(std::stoi(m[1].str()), before.wYear);
    EXPECT_EQ(std::stoi(m[2].str()), before.wMonth);
    EXPECT_EQ(std::stoul(m[7].str()), static_cast<unsigned long>(GetCurrentThreadId()));
}

TEST_F(LogWriterTest, TextIsWrittenAsUtf8AndAsciiStaysAsItWas) {
    CLogWriter w;
    w.SetLogPath(path);
    // The characters cover UTF-8 lengths of two, three and four bytes. The last one lies above
    // U+FFFF and takes two wchar_t units on Windows; both must be joined into the one sequence f0
    // 9f 98 80 and not be converted separately.
    const wchar_t* message = L"caf\u00e9 \u4e2d \u00fc \U0001F600";
    WriteTo(w, 4, L"%s", message);
    WriteTo(w, 4, L"%s", L"plain ascii");
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), "caf\xc3\xa9 \xe4\xb8\xad \xc3\xbc \xf0\x9f\x98\x80");
    EXPECT_EQ(MessageOf(lines[1]), "plain ascii");
}

// Of 600 characters, 519 remain after the prefix. Changing the writer's message buffer moves this
// number, so the test has to change with it.
TEST_F(LogWriterTest, LongMessageIsCut) {
    CLogWriter w;
    w.SetLogPath(path);
    std::wstring longText(600, L'x');
    WriteTo(w, 4, L"%s", longText.c_str());
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), std::string(519, 'x'));
}

// Four calls give five lines. A line feed at the end of the message closes the line and gets no
// second line end, whether it comes from the format ("one") or from an argument ("two"). One in
// the middle does not count as an end: "more" is still closed, so "four" starts a new line. "more"
// is compared whole because a continuation carries no prefix.
TEST_F(LogWriterTest, LineFeedRuleLooksAtTheMessage) {
    CLogWriter w;
    w.SetLogPath(path);
    WriteTo(w, 4, L"one\n");
    WriteTo(w, 4, L"%s", L"two\n");
    WriteTo(w, 4, L"three\nmore");
    WriteTo(w, 4, L"four");
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(MessageOf(lines[0]), "one");
    EXPECT_EQ(MessageOf(lines[1]), "two");
    EXPECT_EQ(MessageOf(lines[2]), "three");
    EXPECT_EQ(lines[3], "more");
    EXPECT_EQ(MessageOf(lines[4]), "four");
}

TEST_F(LogWriterTest, LevelThresholdThroughTheProcessWideWriter) {
    // The settings arrive as text, in the order level, size, backup count. At level 4 the calls
    // with 1 and 2 are dropped, and so is the start line, which is why exactly two lines are
    // expected.
    ASSERT_TRUE(CLogWriter::Start(path, L"", L"4", L"", L"", L"App", L"1.0"));
    CLogWriter::Log(1, L"debug %d", 1);
    CLogWriter::Log(2, L"info %d", 2);
    CLogWriter::Log(4, L"error %d", 4);
    CLogWriter::Log(8, L"critical %d", 8);
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("ERROR ", 0), 0u);
    EXPECT_EQ(MessageOf(lines[0]), "error 4");
    EXPECT_EQ(lines[1].rfind("CRITICAL ", 0), 0u);
}

TEST_F(LogWriterTest, StartAndEndLines) {
    ASSERT_TRUE(CLogWriter::Start(path, L"", L"1", L"64", L"3", L"Kit", L"2.5"));
    // End writes its closing line first and then removes the instance. The Log call after it finds
    // no writer and must do nothing, so the file stays at two lines.
    CLogWriter::End();
    EXPECT_EQ(CLogWriter::PeekInstance(), nullptr);
    CLogWriter::Log(8, L"after end");
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), "------------------Kit-2.5 Start-------------------");
    EXPECT_EQ(MessageOf(lines[1]), "------------------End-------------------");
}

// An empty log path makes Start fail without leaving an instance. Callers may go on calling Log in
// that state, and it has to return without effect.
TEST_F(LogWriterTest, StartWithoutLogFileLeavesLoggingOff) {
    EXPECT_FALSE(CLogWriter::Start(L"", L"", L"1", L"1", L"1", L"", L""));
    EXPECT_EQ(CLogWriter::PeekInstance(), nullptr);
    CLogWriter::Log(8, L"nothing");
}

TEST_F(LogWriterTest, MissingOrNonPositiveSizesFallBackToDefaults) {
    struct Case {
        const wchar_t* size;
        const wchar_t* count;
        int bytes;
        int backups;
    };
    // The size is given in units of 1024 bytes: "64" becomes 65536. Empty, zero, negative or
    // non-numeric sizes give 0x100000 bytes, and a value whose product does not fit an int is held
    // at INT_MAX. The count differs at zero, which is accepted, while negative or unreadable
    // counts give 5.
    const Case cases[] = {
        {L"", L"", 0x100000, 5},     {L"0", L"0", 0x100000, 0},  // a count of 0 is a count: no backup kept
        {L"-4", L"-2", 0x100000, 5}, {L"abc", L"x", 0x100000, 5},        {L"1", L"2", 1024, 2},
        {L"64", L"9", 65536, 9},     {L"99999999999", L"1", INT_MAX, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(CLogWriter::Start(path, folder, L"4", c.size, c.count, L"", L""));
        CLogWriter* w = CLogWriter::PeekInstance();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetMaxFileSize(), c.bytes) << c.size;
        EXPECT_EQ(w->GetBackupCount(), c.backups) << c.count;
        // Dropping the instance in every round makes the next row start from its own settings and
        // not from those of the row before.
        CLogWriter::DestroyInstance();
    }
}

// Regression: a "logfile" that starts with a backslash was taken as a path of its own; only a
// drive or a UNC prefix leaves the program's folder. And an explicit "logFileNumber" of 0 was
// read as "use the default"; it keeps no backup.
TEST_F(LogWriterTest, LogFileSettingsTable) {
    // A single leading slash of either kind is dropped before the value is joined to the folder:
    // "\app.log" becomes "D:\prog\app.log". A doubled one marks a network path and stays. In the
    // count column " 0 " shows that blanks around the number are ignored, and "-1" and "two" show
    // the fallback to 5.
    const CString exe = L"D:\\prog\\";
    struct Case {
        CString logfile;
        LPCWSTR count;
        CString path;
        int backups;
    } cases[] = {
        {L"\\app.log", L"", exe + L"app.log", 5},
        {L"\\logs\\app.log", L"0", exe + L"logs\\app.log", 0},
        {L"/logs/app.log", L"3", exe + L"logs/app.log", 3},
        {L"logs\\app.log", L" 0 ", exe + L"logs\\app.log", 0},
        {L"app.log", L"-1", exe + L"app.log", 5},
        {L"app.log", L"two", exe + L"app.log", 5},
        {L"C:\\logs\\app.log", L"1", L"C:\\logs\\app.log", 1},
        {L"C:/logs/app.log", L"7", L"C:/logs/app.log", 7},
        {L"\\\\server\\share\\app.log", L"2", L"\\\\server\\share\\app.log", 2},
        {L"//server/share/app.log", L"", L"//server/share/app.log", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logfile.ToUtf8());
        EXPECT_EQ(CLogWriter::ResolveLogPath(c.logfile, exe), c.path);
        // Level 4: the start line is not written, so no file is touched.
        ASSERT_TRUE(CLogWriter::Start(c.logfile, exe, L"4", L"", c.count, L"", L""));
        CLogWriter* w = CLogWriter::PeekInstance();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetLogPath(), c.path);
        EXPECT_EQ(w->GetBackupCount(), c.backups) << CString(c.count).ToUtf8();
        CLogWriter::DestroyInstance();
    }
}

TEST_F(LogWriterTest, BackupCountZeroLeavesNoBackupAfterRotation) {
    ASSERT_TRUE(CLogWriter::Start(L"app.log", folder, L"1", L"1", L"0", L"A", L"B"));
    // The relative name joined to the test folder must equal the fixture's path, since the checks
    // below read that file.
    EXPECT_EQ(CLogWriter::PeekInstance()->GetLogPath(), path);
    // A line takes at least 73 bytes, so 60 of them come to more than 4 KB and pass the 1024 byte
    // limit several times. The 120 spare bytes in the size check leave room for the one line that
    // may cross the limit.
    for (int i = 0; i < 60; ++i) CLogWriter::Log(4, L"line %03d %s", i, L"padding-padding-padding-padding");
    CLogWriter::DestroyInstance();
    EXPECT_TRUE(ListFiles(folder, L"app.logbak.*").empty());
    std::string current = ReadFile(path);
    EXPECT_FALSE(current.empty());
    EXPECT_LE(current.size(), 1024u + 120u);  // it was rotated
    EXPECT_NE(current.find("line 059"), std::string::npos);
}

// The file lands beside the test program and not in the temporary folder. The process id in its
// name keeps parallel runs apart, and the test deletes the file itself because TearDown would not
// find it.
TEST_F(LogWriterTest, RelativeLogFileGoesUnderTheExecutableFolder) {
    CString name;
    name.Format(L"orvlog_rel_%u.log", static_cast<unsigned>(GetCurrentProcessId()));
    ASSERT_TRUE(CLogWriter::Start(name, L"", L"1", L"", L"", L"A", L"B"));
    CString expected = CLogWriter::ResolveLogPath(name, L"");
    EXPECT_EQ(CLogWriter::PeekInstance()->GetLogPath(), expected);
    CLogWriter::DestroyInstance();
    // No Log call is needed for the file to exist: at level 1 Start writes its start line.
    EXPECT_NE(GetFileAttributesW(expected.GetString()), INVALID_FILE_ATTRIBUTES);
    DeleteFileW(expected.GetString());
}

TEST_F(LogWriterTest, RotationKeepsOnlyTheNewestBackups) {
    CLogWriter w;
    w.SetLogPath(path);
    w.SetMaxFileSize(1024);
    w.SetBackupCount(2);
    const int lineCount = 60;
    for (int i = 0; i < lineCount; ++i) WriteTo(w, 4, L"line %03d %s", i, L"padding-padding-padding-padding");
    std::vector<CString> backups = ListFiles(folder, L"app.logbak.*");
    EXPECT_EQ(backups.size(), 2u);
    std::string current = ReadFile(path);
    EXPECT_LE(current.size(), 1024u + 120u);

    // What remains is one unbroken run of the newest lines.
    std::set<int> seen;
    std::vector<CString> files = backups;
    files.push_back(L"app.log");
    for (const CString& f : files) {
        for (const std::string& line : SplitLines(ReadFile(folder + f))) {
            std::string msg = MessageOf(line);
            ASSERT_EQ(msg.rfind("line ", 0), 0u) << line;
            seen.insert(std::stoi(msg.substr(5, 3)));
        }
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(*seen.rbegin(), lineCount - 1);
    EXPECT_EQ(static_cast<int>(seen.size()), *seen.rbegin() - *seen.begin() + 1);
    EXPECT_LT(*seen.begin(), lineCount - 10);
}

TEST_F(LogWriterTest, RotationsInOneSecondLoseNoLine) {
    CLogWriter w;
    w.SetLogPath(path);
    // With at least 65 bytes a line, a few lines fill a file, so 40 lines rotate many times, often
    // within one second of the backup's time stamp. The backup count of 100 is above any possible
    // number of rotations, so pruning cannot be the cause of a missing line.
    w.SetMaxFileSize(200);
    w.SetBackupCount(100);
    const int lineCount = 40;
    for (int i = 0; i < lineCount; ++i) WriteTo(w, 4, L"line %03d %s", i, L"padding-padding-padding");
    std::vector<CString> files = ListFiles(folder, L"app.logbak.*");
    EXPECT_GE(files.size(), 5u);
    files.push_back(L"app.log");
    std::set<int> seen;
    for (const CString& f : files) {
        for (const std::string& line : SplitLines(ReadFile(folder + f)))
            seen.insert(std::stoi(MessageOf(line).substr(5, 3)));
    }
    // The set holds distinct line numbers. If a rotation wrote over a backup with the same time
    // stamp, the lines in it would be missing and the size would fall below 40.
    EXPECT_EQ(static_cast<int>(seen.size()), lineCount);
}

TEST_F(LogWriterTest, RenameToBackupNamesAndCollisions) {
    CLogWriter w;
    WriteFile(path, "first");
    ASSERT_TRUE(w.RenameToBackup(path.GetString(), L"app.logbak"));
    WriteFile(path, "second");
    ASSERT_TRUE(w.RenameToBackup(path.GetString(), L"app.logbak"));
    EXPECT_EQ(GetFileAttributesW(path.GetString()), INVALID_FILE_ATTRIBUTES);
    std::vector<CString> backups = ListFiles(folder, L"app.logbak.*");
    ASSERT_EQ(backups.size(), 2u);
    // The time stamp goes down to the second. A second backup made within the same second gets a
    // number such as "-1" before the extension; the group is optional because the clock may also
    // have moved on between the two calls.
    std::wregex re(LR"(app\.logbak\.\d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}(-\d+)?\.log)");
    std::set<std::string> contents;
    for (const CString& b : backups) {
        EXPECT_TRUE(std::regex_match(b.Str(), re)) << b.ToAnsi();
        contents.insert(ReadFile(folder + b));
    }
    // Comparing contents as a set shows that neither move replaced the other's file, whatever
    // order the folder listing has.
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second"}));
    EXPECT_FALSE(w.RenameToBackup((folder + L"missing.log").GetString(), L"missing.logbak"));
}

TEST_F(LogWriterTest, FailedRotationKeepsTheLog) {
    CLogWriter w;
    w.SetLogPath(path);
    // The first line alone is longer than 10 bytes, so the second write has to try a rotation.
    w.SetMaxFileSize(10);
    WriteTo(w, 4, L"kept line");
    // A reader without delete sharing makes the move fail.
    HANDLE reader = CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Write sharing lets the writer append while the reader is open, but the rename is refused.
    // The writer must then go on in the old file and still return 0, so that the line is not lost.
    EXPECT_EQ(WriteTo(w, 4, L"next line"), 0);
    CloseHandle(reader);
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MessageOf(lines[0]), "kept line");
    EXPECT_EQ(MessageOf(lines[1]), "next line");
    EXPECT_TRUE(ListFiles(folder, L"app.logbak.*").empty());
}

TEST_F(LogWriterTest, UnopenableFileLosesTheLineQuietly) {
    CLogWriter w;
    w.SetLogPath(folder + L"no-such-folder\\app.log");
    // A line that cannot be written also returns 0, so a caller cannot tell it from a written one
    // by the result.
    EXPECT_EQ(WriteTo(w, 4, L"lost"), 0);
}

TEST_F(LogWriterTest, PruneBackupsDeletesTheOldest) {
    CLogWriter w;
    EXPECT_FALSE(w.PruneBackups((folder + L"absent\\").GetString(), L"x.logbak.*", 1));

    struct Case {
        int keep;
        std::vector<int> remaining;
    };
    // The first number is how many files to keep, the list names the survivors by age, 3 being the
    // newest. Keeping 5 of 4 deletes nothing, keeping 2 leaves files 2 and 3, and both 0 and -1
    // delete all four.
    const Case cases[] = {{5, {0, 1, 2, 3}}, {4, {0, 1, 2, 3}}, {2, {2, 3}}, {0, {}}, {-1, {}}};
    for (const Case& c : cases) {
        // File i is i days newer than file 0; names run against age so order on disk cannot help.
        for (int i = 0; i < 4; ++i) {
            CString name;
            name.Format(L"x.logbak.%d.log", 9 - i);
            WriteFile(folder + name, "b");
            HANDLE h =
                CreateFileW((folder + name).GetString(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            // FILETIME counts steps of 100 nanoseconds, so 864000000000 steps make one day. The
            // value is split into its low and high 32 bits for the structure.
            ULONGLONG t = 130000000000000000ULL + static_cast<ULONGLONG>(i) * 864000000000ULL;
            FILETIME ft = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
            // The last argument sets the time of the last write, the one by which age is judged
            // here. The creation times are left alone and run nearly together, so they would not
            // give the expected order.
            SetFileTime(h, nullptr, nullptr, &ft);
            CloseHandle(h);
        }
        WriteFile(folder + L"other.log", "o");
        // The folder is passed without its trailing backslash here, while the call for the absent
        // folder has one. "other.log" lies outside the pattern and has to survive even when
        // nothing is kept.
        EXPECT_TRUE(w.PruneBackups(folder.Left(folder.GetLength() - 1).GetString(), L"x.logbak.*", c.keep));
        std::set<CString> expected;
        for (int i : c.remaining) {
            CString name;
            name.Format(L"x.logbak.%d.log", 9 - i);
            expected.insert(name);
        }
        std::vector<CString> left = ListFiles(folder, L"x.logbak.*");
        EXPECT_EQ(std::set<CString>(left.begin(), left.end()), expected) << "keep " << c.keep;
        EXPECT_NE(GetFileAttributesW((folder + L"other.log").GetString()), INVALID_FILE_ATTRIBUTES);
        for (const CString& name : left) DeleteFileW((folder + name).GetString());
    }
}

TEST_F(LogWriterTest, LinesFromManyThreadsStayWhole) {
    ASSERT_TRUE(CLogWriter::Start(path, L"", L"1", L"", L"", L"T", L"1"));
    const int threads = 4, perThread = 40;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) CLogWriter::Log(4, L"worker %d line %d end", t, i);
        });
    }
    for (std::thread& th : workers) th.join();
    CLogWriter::DestroyInstance();
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    // 4 threads with 40 lines each, plus the start line written at level 1, give 161 lines. The
    // loop below begins at 1 to pass over that start line, which has another level and text.
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread + 1));
    std::regex re(R"(^ERROR \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\[\d+\] : worker \d line \d+ end$)");
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], re)) << lines[i];
}

}  // namespace
