/*
 * Builds a small folder of two files and a subfolder, then walks it with wildcard searches and
 * compares names, kinds and sizes. FindFile only starts a search; each FindNextFile makes one
 * match current and tells whether another follows.
 */
#include <gtest/gtest.h>
#include "platform/AfxWin.h"
#include <map>

namespace {
CString MakeFolder() {
    WCHAR dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    CString path;
    // The process id keeps runs that go on at the same time out of each other's folder.
    path.Format(L"%sorv_find_%lu", dir, ::GetCurrentProcessId());
    ::CreateDirectoryW(path, nullptr);
    for (LPCWSTR name : {L"\\a.txt", L"\\b.png"}) {
        CFile f;
        f.Open(path + name, CFile::modeCreate | CFile::modeWrite);
        f.Write("abc", 3);
    }
    ::CreateDirectoryW(path + L"\\sub", nullptr);
    return path;
}
}  // namespace

TEST(CFileFind, WalksEveryMatchWithPathAndKind) {
    CString folder = MakeFolder();
    CFileFind ff;
    BOOL more = ff.FindFile(folder + L"\\*.*");
    ASSERT_TRUE(more);
    EXPECT_EQ(ff.GetFilePath(), L"");   // nothing current before the first step
    // Keyed by name, since the order in which the file system lists entries is not fixed.
    std::map<std::wstring, bool> seen;  // name -> directory
    int dots = 0;
    while (more) {
        // FALSE comes together with the last match, so the body must still handle the current
        // entry before the loop condition is tested.
        more = ff.FindNextFile();
        if (ff.IsDots()) {
            ++dots;
            continue;
        }
        seen[ff.GetFileName().Str()] = ff.IsDirectory() != FALSE;
        EXPECT_EQ(ff.GetFilePath(), folder + L"\\" + ff.GetFileName());
        if (ff.GetFileName() == L"a.txt") {
            EXPECT_EQ(ff.GetLength(), 3u);
            EXPECT_EQ(ff.GetFileTitle(), L"a");
            FILETIME t;
            EXPECT_TRUE(ff.GetLastWriteTime(&t));
        }
    }
    // The entries for the folder itself and its parent.
    EXPECT_EQ(dots, 2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[L"a.txt"]);
    EXPECT_FALSE(seen[L"b.png"]);
    EXPECT_TRUE(seen[L"sub"]);
    EXPECT_FALSE(ff.FindNextFile());  // past the last one

    CFileFind png;
    ASSERT_TRUE(png.FindFile(folder + L"\\*.png"));
    EXPECT_FALSE(png.FindNextFile());  // the only match is also the last
    EXPECT_EQ(png.GetFileName(), L"b.png");
    // A new search on the same object drops the earlier match even when it finds nothing.
    EXPECT_FALSE(png.FindFile(folder + L"\\*.gif"));
    EXPECT_EQ(png.GetFileName(), L"");

    ::DeleteFileW(folder + L"\\a.txt");
    ::DeleteFileW(folder + L"\\b.png");
    ::RemoveDirectoryW(folder + L"\\sub");
    ::RemoveDirectoryW(folder);
}
