/*
 * Exercises file access on real files in the temporary folder: reading, writing and seeking,
 * failed opens, and the way sharing and creation flags act together. Each test names its own file,
 * and those that create one delete it at the end, after closing the objects that use it.
 */
#include <gtest/gtest.h>
#include "platform/AfxWin.h"
#include <string>

namespace {
CString TempFile(LPCWSTR name) {
    WCHAR dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    CString path;
    path.Format(L"%sorv_cfile_%lu_%s", dir, ::GetCurrentProcessId(), name);
    return path;
}
}  // namespace

TEST(CFile, WriteReadLengthSeekRoundTrip) {
    CString path = TempFile(L"a.bin");
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        EXPECT_TRUE(f.Write("hello world", 11));
        // An empty write succeeds even without a buffer and leaves the length at 11.
        EXPECT_TRUE(f.Write(nullptr, 0));
        EXPECT_EQ(f.GetLength(), 11u);
        EXPECT_EQ(f.GetFilePath(), path);
    }
    CFile f;
    // Denying writers would fail while a write handle was still open, which is why the writer
    // lives in its own block above.
    ASSERT_TRUE(f.Open(path, CFile::modeRead | CFile::shareDenyWrite));
    // Zeroed, so the 11 bytes read are followed by a terminator and can be taken as a string.
    char buf[32] = {};
    EXPECT_EQ(f.Read(buf, sizeof(buf)), 11u);
    EXPECT_EQ(std::string(buf), "hello world");
    EXPECT_EQ(f.Read(buf, sizeof(buf)), 0u);  // at the end
    EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "world");
    // Five back from the end of 11 bytes is position 6, the start of "world".
    EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
    EXPECT_EQ(f.GetPosition(), 6u);
    EXPECT_FALSE(f.Write("x", 1));  // opened for reading
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    // A closed object answers with zero here and in the read below.
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.Read(buf, 4), 0u);
    ::DeleteFileW(path);
}

TEST(CFile, OpenFailuresAreReportedWithTheirError) {
    CFile f;
    DWORD err = 0;
    EXPECT_FALSE(f.Open(TempFile(L"missing.bin"), CFile::modeRead, &err));
    EXPECT_EQ(err, (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.Open(L"", CFile::modeRead));
    EXPECT_FALSE(f.Open(nullptr, CFile::modeRead));
}

TEST(CFile, SharingAndNoTruncate) {
    CString path = TempFile(L"b.bin");
    CFile w;
    ASSERT_TRUE(w.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite));
    ASSERT_TRUE(w.Write("12345", 5));
    CFile other;
    EXPECT_FALSE(other.Open(path, CFile::modeWrite));  // writers are denied
    // A reader must itself allow writing, because the first object still holds the file open for
    // it.
    EXPECT_TRUE(other.Open(path, CFile::modeRead | CFile::shareDenyNone));
    other.Close();
    w.Close();
    CFile keep;
    // modeCreate alone would empty the file; with modeNoTruncate the five bytes stay, as the plain
    // modeCreate below shows by contrast.
    ASSERT_TRUE(keep.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(keep.GetLength(), 5u);
    EXPECT_TRUE(keep.SetLength(2));
    EXPECT_EQ(keep.GetLength(), 2u);
    keep.Close();
    CFile trunc;
    ASSERT_TRUE(trunc.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(trunc.GetLength(), 0u);
    trunc.Close();
    ::DeleteFileW(path);
}
