// Service object with a zipped skin: the test skin packed at run time, disk-over-archive,
// "xml\" and "skins\" entry fallbacks, the entry cache, the entry-size limit and image loads.
#include <gtest/gtest.h>
#include "tests/support/TestFiles.h"
#include "core/system/OrvSystem.h"
#include "core/runtime/CLogWriter.h"
#include "core/xml/CXmlDocument.h"
#include "core/drawing/DrawFunctions.h"
#include "tests/core/ZipTestData.h"
#include <string>

namespace {

using namespace testfiles;

CString SkinFolder() { return DataFolder(L"sysskin"); }

// Every file below folder, named with '/' between folders.
void AddFolder(ZipTestData& zip, const CString& folder, const std::string& prefix) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(folder + L"*", &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        CString name(fd.cFileName);
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            AddFolder(zip, folder + name + L"\\", prefix + name.ToAnsi() + "/");
        else
            zip.AddDeflated(prefix + name.ToAnsi(), ReadBytes(folder + name));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

// A 2 x 2 24-bit bitmap file: red, green / blue, white.
std::string TinyBmp() {
    const unsigned char bytes[] = {
        'B', 'M', 70,  0, 0,   0, 0, 0,  0, 0, 54, 0, 0,   0,  40, 0,   0,   0,   2, 0, 0,
        0,   2,   0,   0, 0,   1, 0, 24, 0, 0, 0,  0, 0,   16, 0,  0,   0,   0,   0, 0, 0,
        0,   0,   0,   0, 0,   0, 0, 0,  0, 0, 0,  0, 255, 0,  0,  255, 255, 255, 0, 0,  // bottom row: blue, white
        0,   0,   255, 0, 255, 0, 0, 0,                                                  // top row: red, green
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

const DWORD kLimit = 0x400000;

// Files the tests write into the program folder.
// test_core.log: the log an index that does not parse starts with the default settings.
const LPCWSTR kWrittenFiles[] = {L"skin.ui",    L"over.txt",  L"pic.bmp",      L"other.ui",
                                 L"avatar.png", L"notes.rtf", L"test_core.log"};

class OrvSystemArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        folder = TempFolder(L"skin");
        for (LPCWSTR f : kWrittenFiles) DeleteFileW(folder + f);
        OrvSystem::SetExePath(folder);
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        for (LPCWSTR f : kWrittenFiles) DeleteFileW(folder + f);
    }

    // The loose test skin plus entries for the search and limit cases.
    void WriteSkinArchive() {
        ZipTestData zip;
        AddFolder(zip, SkinFolder(), "");
        zip.AddDeflated("skins/only.bin", "from skins");
        zip.AddDeflated("over.txt", "archive");
        zip.AddStored("pic.bmp", TinyBmp());
        // As today's writers store a name outside the ASCII range: UTF-8, flagged.
        zip.AddStored("skins/\xE5\x9B\xBE\xE7\x89\x87.bmp", TinyBmp()).SetUtf8Name();
        zip.AddDeflated("big/exact.bin", std::string(kLimit, 'e'));
        zip.AddDeflated("big/over.bin", std::string(kLimit + 1, 'o'));
        zip.AddStored("empty.bin", "");
        zip.AddStored("lying.bin", "tiny");
        ZipTestData::Layout layout;
        ZipBytes bytes = zip.Build(&layout);
        // The last entry claims to unpack to far more than it holds.
        size_t last = zip.EntryCount() - 1;
        ZipTestData::Put32(bytes, layout.centralHeaders[last] + ZipTestData::kCentralSize, 0x7FFFFFF0u);
        ZipTestData::Put32(bytes, layout.localHeaders[last] + ZipTestData::kLocalSize, 0x7FFFFFF0u);
        WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size());
    }

    CString folder;
};

TEST_F(OrvSystemArchiveTest, ZippedSkinReadsLikeTheLooseOne) {
    WriteSkinArchive();
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    EXPECT_EQ(OrvSystem::GetConfig(L"appMutex"), L"fromInclude");
    EXPECT_EQ(OrvSystem::GetConfig(L"afterInclude"), L"yes");
    EXPECT_EQ(OrvSystem::GetConfig(L"chinese"), L"");
    EXPECT_EQ(OrvSystem::GetString(L"included"), L"Demo included");
    EXPECT_EQ(OrvSystem::GetString(L"greet"), L"Hello Demo 1.0");
    // Entities and CDATA read the same as from a file on disk.
    EXPECT_EQ(OrvSystem::GetConfig(L"amp"), L"a&b");
    CXmlDocument doc;
    ASSERT_TRUE(OrvSystem::LoadXmlFile(doc, L"dlg_main"));
    CXmlNode dlg = doc.GetChild(L"dlg");
    EXPECT_EQ(CString(dlg.GetAttribute(L"title").GetValue()), L"a&b");
    EXPECT_EQ(CString(dlg.GetAttribute(L"tip").GetValue()), L"line\ntwo");
    EXPECT_TRUE(dlg.GetChild(L"body").GetFirstChild().IsValid());

    // Reloading closes and reopens the archive and reads the same tables.
    EXPECT_TRUE(OrvSystem::Instance()->LoadResources());
    EXPECT_EQ(OrvSystem::GetConfig(L"appMutex"), L"fromInclude");
}

TEST_F(OrvSystemArchiveTest, StylesAndLanguagesFilterInTheArchive) {
    WriteSkinArchive();
    new OrvSystem(nullptr, 0x0804, L"skin.ui", 1, 0, L"");
    EXPECT_EQ(OrvSystem::GetString(L"APP_NAME"), L"\u6F14\u793A");
    EXPECT_EQ(OrvSystem::GetConfig(L"chinese"), L"1");
    // An index inside the archive is reached by its entry name.
    EXPECT_TRUE(OrvSystem::Instance()->ParseResourceXml(L"xml\\styles.xml", L""));
    EXPECT_EQ(OrvSystem::GetSkin(L"b"), L"b.bmp");
    EXPECT_EQ(OrvSystem::GetSkin(L"a2"), L"");
}

TEST_F(OrvSystemArchiveTest, DiskWinsAndSkinsFallback) {
    WriteSkinArchive();
    WriteBytes(folder + L"over.txt", std::string("disk"));
    LogCapture log;
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(OrvSystem::LoadFileToBuffer(L"over.txt", data, size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "disk");
    EXPECT_EQ(data[size], 0);
    delete[] data;

    ASSERT_TRUE(OrvSystem::LoadFileToBuffer(L"only.bin", data, size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "from skins");
    EXPECT_EQ(data[size], 0);
    delete[] data;

    // Raw files from the archive are copies: the cache keeps its own bytes.
    ASSERT_TRUE(OrvSystem::LoadFileToBuffer(L"notes.rtf", data, size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "{\\rtf1 hello}");
    EXPECT_EQ(data[size], 0);
    DWORD cachedSize = 0;
    BYTE* cached = OrvSystem::LoadZipFile(L"notes.rtf", cachedSize);
    EXPECT_NE(cached, data);
    delete[] data;

    EXPECT_FALSE(OrvSystem::LoadFileToBuffer(L"nowhere.bin", data, size));
    OrvSystem::Release();
    // A file found under its second name is no error; one found under neither is, once.
    CString text = log.Text();
    EXPECT_LT(text.Find(L"only.bin"), 0) << text.ToUtf8();
    const int missing = text.Find(L"Load zip file nowhere.bin failed, not found file");
    EXPECT_GE(missing, 0) << text.ToUtf8();
    EXPECT_LT(text.Find(L"nowhere.bin", text.Find(L'\n', missing)), 0) << text.ToUtf8();
}

// Regression: a bare picture name loaded from the archive form of a skin (which also tries
// "skins\" + name) but not from the same skin as loose files.
TEST_F(OrvSystemArchiveTest, LooseSkinFindsABareNameUnderItsSkinsFolderToo) {
    const CString skins = folder + L"skins\\";
    CreateDirectoryW(skins, nullptr);
    WriteBytes(skins + L"bare.bmp", TinyBmp());
    WriteBytes(skins + L"only.bin", std::string("from skins"));
    WriteBytes(skins + L"over.txt", std::string("skins"));
    WriteBytes(folder + L"over.txt", std::string("disk"));
    new OrvSystem(nullptr, 0x0409, L"", 1, 0, L"");
    Gdiplus::Image* image = nullptr;
    EXPECT_TRUE(OrvSystem::LoadImageFile(L"bare.bmp", FALSE, image));
    delete image;
    struct Case {
        LPCWSTR name;
        const char* bytes;  // null: not found
    } cases[] = {
        {L"only.bin", "from skins"},
        {L"over.txt", "disk"},  // the program folder comes first
        {L"skins\\only.bin", "from skins"},
        {L"nowhere.bin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        BYTE* data = nullptr;
        DWORD size = 0;
        const BOOL found = OrvSystem::LoadFileToBuffer(c.name, data, size);
        EXPECT_EQ(found != FALSE, c.bytes != nullptr);
        if (found && c.bytes) EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), c.bytes);
        delete[] data;
    }
    OrvSystem::Release();
    for (LPCWSTR f : {L"bare.bmp", L"only.bin", L"over.txt"}) DeleteFileW(skins + f);
    RemoveDirectoryW(skins);
}

TEST_F(OrvSystemArchiveTest, XmlEntryWithSlashOrUnderXmlFolder) {
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml",
                    "<root><res type=\"xml\" name=\"dlg_main\" file=\"dialogs\\main.xml\"/>"
                    "<res type=\"xml\" name=\"dlg_two\" file=\"sub\\two.xml\"/></root>");
    zip.AddDeflated("Dialogs/Main.XML", "<dlg name=\"direct\"/>");
    zip.AddDeflated("xml/sub/two.xml", "\xEF\xBB\xBF<dlg name=\"under\"/>");  // with a byte-order mark
    ZipBytes bytes = zip.Build();
    WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size());
    LogCapture log;
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    CXmlDocument a, b, c;
    ASSERT_TRUE(OrvSystem::LoadXmlFile(a, L"dlg_main"));
    EXPECT_EQ(CString(a.GetChild(L"dlg").GetAttribute(L"name").GetValue()), L"direct");
    ASSERT_TRUE(OrvSystem::LoadXmlFile(b, L"dlg_two"));
    EXPECT_EQ(CString(b.GetChild(L"dlg").GetAttribute(L"name").GetValue()), L"under");
    EXPECT_FALSE(OrvSystem::LoadXmlFile(c, L"dlg_none"));
    OrvSystem::Release();
    CString text = log.Text();
    EXPECT_LT(text.Find(L"two.xml"), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"OrvSystem::LoadXmlFile dlg_none failed, not found xml in zip file"), 0);
}

// Regression: a correct zipped skin logged an error for every lookup its second name satisfied.
TEST_F(OrvSystemArchiveTest, CorrectZippedSkinLogsNoError) {
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml",
                    "<root><res type=\"xml\" name=\"dlg_main\" file=\"dialogs\\main.xml\"/></root>");
    zip.AddDeflated("xml/dialogs/main.xml", "<dlg name=\"main\"/>");
    zip.AddDeflated("skins/only.bin", "from skins");
    zip.AddStored("skins/pic.bmp", TinyBmp());
    ZipBytes bytes = zip.Build();
    WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size());
    LogCapture log;
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    CXmlDocument doc;
    ASSERT_TRUE(OrvSystem::LoadXmlFile(doc, L"dlg_main"));  // under "xml\"
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(OrvSystem::LoadFileToBuffer(L"only.bin", data, size));  // under "skins\"
    delete[] data;
    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(OrvSystem::LoadImageFile(L"pic.bmp", FALSE, image));  // under "skins\"
    delete image;
    OrvSystem::Release();
    CString text = log.Text();
    EXPECT_GE(text.Find(L"------------------End-------------------"), 0) << text.ToUtf8();
    EXPECT_LT(text.Find(L"ERROR"), 0) << text.ToUtf8();
}

TEST_F(OrvSystemArchiveTest, CacheIgnoresCaseAndSlashes) {
    WriteSkinArchive();
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    DWORD size1 = 0, size2 = 0;
    BYTE* first = OrvSystem::LoadZipFile(L"skins/only.bin", size1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(size1, 10u);
    BYTE* second = OrvSystem::LoadZipFile(L"SKINS\\ONLY.BIN", size2);
    EXPECT_EQ(second, first);
    EXPECT_EQ(size2, size1);
    MemFileInfo info;
    ASSERT_TRUE(OrvSystem::GetZipFileCache(L"Skins\\Only.bin", info));
    EXPECT_EQ(info.data, first);
    EXPECT_EQ(info.size, 10);
    EXPECT_FALSE(OrvSystem::GetZipFileCache(L"skins/never.bin", info));
    OrvSystem::ClearZipFileCache();
    EXPECT_FALSE(OrvSystem::GetZipFileCache(L"skins/only.bin", info));
}

TEST_F(OrvSystemArchiveTest, EntrySizeLimit) {
    WriteSkinArchive();
    LogCapture log;
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    DWORD size = 0;
    BYTE* exact = OrvSystem::LoadZipFile(L"big/exact.bin", size);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(size, kLimit);
    EXPECT_EQ(exact[0], 'e');
    EXPECT_EQ(exact[kLimit - 1], 'e');
    EXPECT_EQ(OrvSystem::LoadZipFile(L"big/over.bin", size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(OrvSystem::LoadZipFile(L"empty.bin", size), nullptr);
    // A lying size is refused before anything is allocated for it.
    EXPECT_EQ(OrvSystem::LoadZipFile(L"lying.bin", size), nullptr);
    EXPECT_EQ(OrvSystem::LoadZipFile(L"nosuch.bin", size), nullptr);
    OrvSystem::Release();
    CString text = log.Text();
    EXPECT_GE(text.Find(L"Load zip file big/over.bin failed, file too large"), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"Load zip file empty.bin failed, file is empty"), 0);
    EXPECT_GE(text.Find(L"Load zip file lying.bin failed, file too large"), 0);
    EXPECT_GE(text.Find(L"Load zip file nosuch.bin failed, not found file"), 0);
}

TEST_F(OrvSystemArchiveTest, ShortEntryIsNeverReadPastItsData) {
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", "<root/>");
    zip.AddStored("short.bin", "0123456789");
    ZipTestData::Layout layout;
    ZipBytes bytes = zip.Build(&layout);
    ZipTestData::Put32(bytes, layout.centralHeaders[1] + ZipTestData::kCentralSize, 100);
    ZipTestData::Put32(bytes, layout.localHeaders[1] + ZipTestData::kLocalSize, 100);
    WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size());
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    DWORD size = 0;
    BYTE* data = OrvSystem::LoadZipFile(L"short.bin", size);
    if (data) {
        // Whatever the reader delivered, the rest of the block holds no leftovers.
        ASSERT_EQ(size, 100u);
        for (DWORD i = 10; i < size; ++i) ASSERT_EQ(data[i], 0) << i;
    }
}

TEST_F(OrvSystemArchiveTest, BrokenArchivesAndIndexes) {
    // Not a ZIP archive: no archive, the index is not found, tables stay empty.
    WriteBytes(folder + L"skin.ui", std::string("this is not an archive"));
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    EXPECT_EQ(OrvSystem::GetConfig(L"appMutex"), L"");
    DWORD size = 0;
    EXPECT_EQ(OrvSystem::LoadZipFile(L"xml/resource.xml", size), nullptr);
    OrvSystem::Release();

    // A malformed index inside the archive.
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", "<root><res type=\"cfg\" name=\"a\" value=\"1\"/><res type=");
    ZipBytes bytes = zip.Build();
    WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size());
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    EXPECT_EQ(OrvSystem::GetConfig(L"a"), L"");
    EXPECT_FALSE(OrvSystem::Instance()->LoadResources());
    OrvSystem::Release();

    // An index that includes itself inside the archive.
    ZipTestData loop;
    loop.AddDeflated(
        "xml/resource.xml",
        "<root><res type=\"res\" file=\"XML\\Resource.xml\"/><res type=\"cfg\" name=\"end\" value=\"1\"/></root>");
    bytes = loop.Build();
    WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size());
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    EXPECT_EQ(OrvSystem::GetConfig(L"end"), L"1");
    OrvSystem::Release();

    // Every prefix of a small archive: never a crash.
    ZipTestData small;
    small.AddDeflated("xml/resource.xml", "<root><res type=\"cfg\" name=\"a\" value=\"1\"/></root>");
    bytes = small.Build();
    for (size_t cut = 1; cut < bytes.size(); cut += 7) {
        WriteBytes(folder + L"skin.ui", bytes.data(), cut);
        new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
        EXPECT_EQ(OrvSystem::GetConfig(L"a"), L"") << cut;
        OrvSystem::Release();
    }
}

TEST_F(OrvSystemArchiveTest, ImagesIconsAndBitmapsFromArchiveAndDisk) {
    WriteSkinArchive();
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    for (int fromDisk = 0; fromDisk < 2; ++fromDisk) {
        if (fromDisk) WriteBytes(folder + L"pic.bmp", TinyBmp());
        Gdiplus::Image* image = nullptr;
        ASSERT_TRUE(OrvSystem::LoadImageFile(L"pic.bmp", FALSE, image)) << fromDisk;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 2u);
        EXPECT_EQ(image->GetHeight(), 2u);
        delete image;

        CBitmap bitmap;
        SIZE bmSize = {0, 0};
        ASSERT_TRUE(OrvSystem::LoadBitmapFile(L"pic.bmp", bitmap, bmSize)) << fromDisk;
        EXPECT_EQ(bmSize.cx, 2);
        EXPECT_EQ(bmSize.cy, 2);
        EXPECT_NE(bitmap.GetSafeHandle(), nullptr);
    }
    HICON icon = nullptr;
    DeleteFileW(folder + L"pic.bmp");
    ASSERT_TRUE(OrvSystem::LoadIconFile(L"pic.bmp", icon));
    EXPECT_NE(icon, nullptr);
    DestroyIcon(icon);

    Gdiplus::Image* none = nullptr;
    EXPECT_FALSE(OrvSystem::LoadImageFile(L"nosuch.png", FALSE, none));
    EXPECT_EQ(none, nullptr);
    // Bytes that are no picture do not decode.
    EXPECT_FALSE(OrvSystem::LoadImageFile(L"notes.rtf", FALSE, none));
}

// A picture that failed to decode is refused at once, without a new log line, while its file is
// unchanged; a program or a skin author that writes the file anew gets it decoded again.
TEST_F(OrvSystemArchiveTest, APictureRewrittenAfterAFailedDecodeIsDecodedAgain) {
    WriteSkinArchive();
    LogCapture log;
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    auto failuresLogged = [&](LPCWSTR name) {
        const CString text = log.Text();
        const CString line = CString(L"image ") + name + L" could not be read or decoded";
        int lines = 0;
        for (int at = text.Find(line); at >= 0; at = text.Find(line, at + 1)) ++lines;
        return lines;
    };
    auto loads = [](LPCWSTR name) {
        Gdiplus::Image* image = nullptr;
        const BOOL loaded = OrvSystem::LoadImageFile(name, FALSE, image);
        const bool sized = image && image->GetWidth() == 2u && image->GetHeight() == 2u;
        delete image;
        return loaded && sized;
    };
    const CString avatar = folder + L"avatar.png";
    ASSERT_TRUE(WriteBytes(avatar, std::string("this is no picture")));
    EXPECT_FALSE(loads(L"avatar.png"));
    EXPECT_EQ(failuresLogged(L"avatar.png"), 1);
    for (int paint = 0; paint < 3; ++paint) {
        EXPECT_FALSE(loads(L"avatar.png"));
        EXPECT_TRUE(OrvSystem::IsUndecodableImage(L"AVATAR.PNG"));
    }
    EXPECT_EQ(failuresLogged(L"avatar.png"), 1);

    struct Rewrite {
        const char* what;
        std::string bytes;
        bool laterWriteTime;  // the same size as before, so only its last write tells it apart
        bool decodes;
    };
    const Rewrite rewrites[] = {
        {"another damaged picture of another size", "still no picture, only longer", false, false},
        {"another damaged picture of the same size", "STILL NO PICTURE, ONLY LONGER", true, false},
        {"a picture", TinyBmp(), false, true},
        {"the first damaged picture again", "this is no picture", false, false},
    };
    int expectedLines = 1;
    for (const Rewrite& r : rewrites) {
        SCOPED_TRACE(r.what);
        WIN32_FILE_ATTRIBUTE_DATA before = {};
        ASSERT_TRUE(GetFileAttributesExW(avatar, GetFileExInfoStandard, &before));
        ASSERT_TRUE(WriteBytes(avatar, r.bytes));
        if (r.laterWriteTime) {
            // The file clock may not tick between two writes this close together.
            ULARGE_INTEGER t;
            t.LowPart = before.ftLastWriteTime.dwLowDateTime;
            t.HighPart = before.ftLastWriteTime.dwHighDateTime;
            t.QuadPart += 10ull * 10000000ull;
            FILETIME later = {t.LowPart, t.HighPart};
            HANDLE f = CreateFileW(avatar, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(f, INVALID_HANDLE_VALUE);
            EXPECT_TRUE(SetFileTime(f, nullptr, nullptr, &later));
            CloseHandle(f);
        }
        if (!r.decodes) ++expectedLines;
        EXPECT_EQ(loads(L"avatar.png"), r.decodes);
        EXPECT_EQ(failuresLogged(L"avatar.png"), expectedLines);
        // Unchanged since, it is not decoded nor logged again.
        EXPECT_EQ(loads(L"avatar.png"), r.decodes);
        EXPECT_EQ(OrvSystem::IsUndecodableImage(L"avatar.png"), r.decodes ? FALSE : TRUE);
        EXPECT_EQ(failuresLogged(L"avatar.png"), expectedLines);
    }

    // An archive entry does not change while its skin is loaded: it is refused after its one line,
    // until a file of its name on disk stands in front of it.
    for (int paint = 0; paint < 3; ++paint) EXPECT_FALSE(loads(L"notes.rtf"));
    EXPECT_TRUE(OrvSystem::IsUndecodableImage(L"notes.rtf"));
    EXPECT_EQ(failuresLogged(L"notes.rtf"), 1);
    ASSERT_TRUE(WriteBytes(folder + L"notes.rtf", TinyBmp()));
    EXPECT_TRUE(loads(L"notes.rtf"));
    EXPECT_FALSE(OrvSystem::IsUndecodableImage(L"notes.rtf"));
    OrvSystem::Release();
}

TEST_F(OrvSystemArchiveTest, Utf8NamedEntryIsFoundByTheNameTheSkinWrites) {
    WriteSkinArchive();
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    CBitmap bitmap;
    SIZE bmSize = {0, 0};
    ASSERT_TRUE(OrvSystem::LoadBitmapFile(L"\x56FE\x7247.bmp", bitmap, bmSize));
    EXPECT_EQ(bmSize.cx, 2);
    EXPECT_EQ(bmSize.cy, 2);
    DWORD size = 0;
    EXPECT_NE(OrvSystem::LoadZipFile(L"SKINS\\\x56FE\x7247.BMP", size), nullptr);
    EXPECT_EQ(size, TinyBmp().size());
}

// Regression: an archive's XML entry in UTF-16 or Latin-1 was read as UTF-8 without a word, so a
// dialog that loads as a loose file failed when packed, or lost its accents, and the log was silent.
TEST_F(OrvSystemArchiveTest, ArchiveXmlIsReadAsUtf8AndAnyOtherEncodingIsLogged) {
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><dlg title=\"x\"/>")) utf16 += {c, '\0'};
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        LPCWSTR title;     // the dialog's title as read, when it loads
        bool notUtf8;      // the "not valid UTF-8" line is written
        LPCWSTR declared;  // the encoding the "declares" line names, or null for none
    } const cases[] = {
        {"utf8.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg title=\"caf\xC3\xA9\"/>", true, L"caf\x00E9",
         false, nullptr},
        {"plain.xml", "<dlg title=\"plain\"/>", true, L"plain", false, nullptr},
        {"latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><dlg title=\"caf\xE9\"/>", true, nullptr, true,
         L"ISO-8859-1"},
        {"wide.xml", utf16, false, nullptr, true, nullptr},
    };
    ZipTestData zip;
    std::string index = "<root>";
    for (const Case& c : cases) {
        zip.AddStored(std::string("xml/") + c.name, c.bytes);
        index += std::string("<res type=\"xml\" name=\"") + c.name + "\" file=\"" + c.name + "\"/>";
    }
    zip.AddDeflated("xml/resource.xml", index + "</root>");
    ZipBytes bytes = zip.Build();
    WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size());
    LogCapture log;
    new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc;
        EXPECT_EQ(OrvSystem::LoadXmlFile(doc, CString::FromUtf8(c.name)) != FALSE, c.loads);
        const CString title = doc.GetChild(L"dlg").GetAttribute(L"title").GetValue();
        if (c.title) {
            EXPECT_EQ(title, c.title);
        } else if (c.loads) {
            EXPECT_NE(title, L"caf\x00E9");
        }
    }
    OrvSystem::Release();
    const CString text = log.Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString entry = L"Skin: archive entry zip:xml\\" + CString::FromUtf8(c.name);
        EXPECT_EQ(text.Find(entry + L" is not valid UTF-8, it is read as UTF-8") >= 0, c.notUtf8) << text.ToUtf8();
        const CString declares = entry + L" declares encoding ";
        if (c.declared)
            EXPECT_GE(text.Find(declares + c.declared + L", it is read as UTF-8"), 0) << text.ToUtf8();
        else
            EXPECT_LT(text.Find(declares), 0) << text.ToUtf8();
    }
}

// The test program carries tests/data/resskin as its "UI" resource 5401 (packed at build time).
TEST_F(OrvSystemArchiveTest, SkinFromAModuleResourceIsRead) {
    // Nothing on disk in the program folder: every file comes from the resource.
    ASSERT_EQ(GetFileAttributesW(folder + L"xml\\resource.xml"), INVALID_FILE_ATTRIBUTES);
    new OrvSystem(nullptr, 0x0409, L"res:5401", 1, 0, L"");
    EXPECT_EQ(OrvSystem::GetConfig(L"fromResource"), L"module");
    EXPECT_EQ(OrvSystem::GetString(L"greet"), L"Hello from Resource skin");
    CXmlDocument doc;
    ASSERT_TRUE(OrvSystem::LoadXmlFile(doc, L"dlg_res"));
    CXmlNode dlg = doc.GetChild(L"dlg");
    EXPECT_EQ(CString(dlg.GetAttribute(L"name").GetValue()), L"dlg_res");
    EXPECT_EQ(CString(dlg.GetAttribute(L"width").GetValue()), L"120");
    EXPECT_EQ(CString(dlg.GetChild(L"body").GetFirstChild().GetAttribute(L"name").GetValue()), L"inner");
    DWORD size = 0;
    EXPECT_NE(OrvSystem::LoadZipFile(L"xml\\dialogs\\res_main.xml", size), nullptr);
    EXPECT_GT(size, 0u);
    // Loading again reopens the archive over the same resource.
    EXPECT_TRUE(OrvSystem::Instance()->LoadResources());
    EXPECT_EQ(OrvSystem::GetString(L"greet"), L"Hello from Resource skin");
}

TEST_F(OrvSystemArchiveTest, MissingArchiveFallsBackToDiskIndex) {
    OrvSystem::SetExePath(SkinFolder());
    new OrvSystem(nullptr, 0x0409, L"missing.ui", 1, 0, L"");
    EXPECT_EQ(OrvSystem::GetConfig(L"afterInclude"), L"yes");
    CXmlDocument doc;
    EXPECT_TRUE(OrvSystem::LoadXmlFile(doc, L"dlg_main"));
}

}  // namespace
