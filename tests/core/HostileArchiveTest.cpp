// Hostile skin archives read through the service object: lying sizes, shared and misplaced local
// headers, odd and oversized names, a damaged timestamp block, a zip bomb, include cycles and
// includes that fan out (self-referring texts are covered with the loose skin), and more entries
// than the cache holds.
#include <gtest/gtest.h>
#include "tests/support/TestFiles.h"
#include "core/system/OrvSystem.h"
#include "core/skin/CZipArchive.h"
#include "tests/core/ZipTestData.h"
#include "tests/support/ProcessCounters.h"
#include <zlib.h>
#include <chrono>
#include <cstring>
#include <string>

namespace {

using namespace testfiles;

const char kIndex[] = "<root><res type=\"cfg\" name=\"ok\" value=\"1\"/></root>";

std::string Text(size_t size, unsigned seed) {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out += static_cast<char>('a' + (seed >> 16) % 26);
    }
    return out;
}

class HostileArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        folder = TempFolder(L"hostile");
        DeleteFileW(folder + L"skin.ui");
        OrvSystem::SetExePath(folder);
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        DeleteFileW(folder + L"skin.ui");
    }
    void Start(const ZipBytes& bytes) {
        ASSERT_TRUE(WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size()));
        new OrvSystem(nullptr, 0x0409, L"skin.ui", 1, 0, L"");
    }
    // Releases the service object so that the log is complete, then returns it.
    static CString Finish(const LogCapture& log) {
        OrvSystem::Release();
        return log.Text();
    }
    CString folder;
};

TEST_F(HostileArchiveTest, SizesThatLieInBothDirectionsFailAndAreLogged) {
    const std::string data = Text(5000, 1);
    struct Case {
        const char* name;
        bool deflate;
        int64_t delta;
    };
    const Case cases[] = {
        {"stored_more.bin", false, 1000},   {"stored_less.bin", false, -1000},   {"deflated_more.bin", true, 1000},
        {"deflated_less.bin", true, -1000}, {"deflated_one_less.bin", true, -1},
    };
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", kIndex);
    for (const Case& c : cases) zip.AddFile(c.name, data, c.deflate);
    ZipTestData::Layout layout;
    ZipBytes bytes = zip.Build(&layout);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const uint32_t size = static_cast<uint32_t>(static_cast<int64_t>(data.size()) + cases[i].delta);
        ZipTestData::Put32(bytes, layout.centralHeaders[i + 1] + ZipTestData::kCentralSize, size);
        ZipTestData::Put32(bytes, layout.localHeaders[i + 1] + ZipTestData::kLocalSize, size);
    }
    LogCapture log;
    Start(bytes);
    ASSERT_EQ(OrvSystem::GetConfig(L"ok"), L"1");
    for (const Case& c : cases) {
        DWORD size = 123;
        CString name = CString::FromAnsi(c.name, static_cast<int>(strlen(c.name)));
        EXPECT_EQ(OrvSystem::LoadZipFile(name, size), nullptr) << c.name;
        EXPECT_EQ(size, 0u) << c.name;
        MemFileInfo info;
        EXPECT_FALSE(OrvSystem::GetZipFileCache(name, info)) << c.name;
    }
    CString text = Finish(log);
    for (const Case& c : cases) {
        CString line = L"Load zip file " + CString::FromAnsi(c.name, static_cast<int>(strlen(c.name))) +
                       L" failed, could not unzip file";
        EXPECT_GE(text.Find(line), 0) << c.name << "\n" << text.ToUtf8();
    }
}

TEST_F(HostileArchiveTest, OverlappingEntriesGiveNoForeignData) {
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", kIndex);
    zip.AddDeflated("first.txt", Text(3000, 2));
    zip.AddDeflated("other.txt", Text(3000, 3));  // same name length as first.txt
    zip.AddStored("intodir.txt", Text(100, 4));
    zip.AddStored("enddir.txt", Text(100, 5));
    ZipTestData::Layout layout;
    ZipBytes bytes = zip.Build(&layout);
    // Two directory records share one local header.
    ZipTestData::Put32(bytes, layout.centralHeaders[2] + ZipTestData::kCentralLocalOffset,
                       static_cast<uint32_t>(layout.localHeaders[1]));
    // Local headers that lie inside the central directory and on the end record.
    ZipTestData::Put32(bytes, layout.centralHeaders[3] + ZipTestData::kCentralLocalOffset,
                       static_cast<uint32_t>(layout.centralHeaders[1]));
    ZipTestData::Put32(bytes, layout.centralHeaders[4] + ZipTestData::kCentralLocalOffset,
                       static_cast<uint32_t>(layout.endRecord));
    LogCapture log;
    Start(bytes);
    ASSERT_EQ(OrvSystem::GetConfig(L"ok"), L"1");
    DWORD size = 0;
    // The record whose header it really is still reads its own bytes.
    BYTE* first = OrvSystem::LoadZipFile(L"first.txt", size);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first), size), Text(3000, 2));
    for (LPCWSTR name : {L"other.txt", L"intodir.txt", L"enddir.txt"}) {
        EXPECT_EQ(OrvSystem::LoadZipFile(name, size), nullptr) << CString(name).ToUtf8();
        EXPECT_EQ(size, 0u);
    }
    CString text = Finish(log);
    for (LPCWSTR name : {L"other.txt", L"intodir.txt", L"enddir.txt"}) {
        EXPECT_GE(text.Find(CString(L"Load zip file ") + name + L" failed, could not unzip file"), 0)
            << CString(name).ToUtf8() << "\n"
            << text.ToUtf8();
    }
}

TEST_F(HostileArchiveTest, DotDotAndBackslashNamesStayInsideTheCache) {
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", kIndex);
    zip.AddDeflated("../../escape.txt", "up");
    zip.AddDeflated("skins\\back.txt", "back");
    zip.AddDeflated("/abs.txt", "abs");
    LogCapture log;
    Start(zip.Build());
    DWORD size = 0;
    // A ".." name is only a key: its bytes come from memory and nothing is written anywhere.
    BYTE* up = OrvSystem::LoadZipFile(L"..\\..\\escape.txt", size);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(up), size), "up");
    EXPECT_EQ(GetFileAttributesW(folder + L"..\\..\\escape.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(folder + L"..\\escape.txt"), INVALID_FILE_ATTRIBUTES);
    // Asked for names turn '\' into '/', so a stored backslash is never matched.
    EXPECT_EQ(OrvSystem::LoadZipFile(L"skins\\back.txt", size), nullptr);
    EXPECT_EQ(OrvSystem::LoadZipFile(L"skins/back.txt", size), nullptr);
    BYTE* abs = OrvSystem::LoadZipFile(L"/abs.txt", size);
    ASSERT_NE(abs, nullptr);
    EXPECT_EQ(size, 3u);
    CString text = Finish(log);
    EXPECT_GE(text.Find(L"Load zip file skins/back.txt failed, not found file"), 0) << text.ToUtf8();
}

TEST_F(HostileArchiveTest, HugeNamesAreRefusedSafely) {
    // The longest name a record can hold: it is listed but never matched (lookups stop at 255).
    const std::string longest(65535, 'n');
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", kIndex);
    zip.AddDeflated(longest, "long");
    zip.AddDeflated("after.txt", "after");
    LogCapture log;
    Start(zip.Build());
    ASSERT_EQ(OrvSystem::GetConfig(L"ok"), L"1");
    DWORD size = 0;
    EXPECT_EQ(OrvSystem::LoadZipFile(CString::FromAnsi(longest.c_str(), 300), size), nullptr);
    BYTE* after = OrvSystem::LoadZipFile(L"after.txt", size);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after), size), "after");
    CString text = Finish(log);
    EXPECT_GE(text.Find(L"failed, not found file"), 0) << text.Left(200).ToUtf8();

    // 70,000 bytes do not fit the 16-bit length field: the records no longer line up.
    ZipTestData broken;
    broken.AddDeflated("xml/resource.xml", kIndex);
    broken.AddDeflated(std::string(70000, 'x'), "too long");
    broken.AddDeflated("tail.txt", "tail");
    LogCapture log2;
    Start(broken.Build());
    // Whatever the directory walk made of it, nothing is misread and nothing crashes.
    DWORD s2 = 0;
    BYTE* tail = OrvSystem::LoadZipFile(L"tail.txt", s2);
    if (tail) {
        EXPECT_EQ(std::string(reinterpret_cast<char*>(tail), s2), "tail");
    }
    EXPECT_EQ(OrvSystem::LoadZipFile(CString::FromAnsi(std::string(200, 'x').c_str(), 200), s2), nullptr);
    text = Finish(log2);
    EXPECT_GE(text.Find(L"Load zip file "), 0) << text.Left(300).ToUtf8();
}

TEST_F(HostileArchiveTest, DamagedTimestampBlockLeavesTheDataIntact) {
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", kIndex);
    // "UT" claiming three times and more bytes than the field holds, then a block running off the end.
    zip.AddDeflated("stamped.txt", "stamped").SetCentralExtra(ZipBytes{'U', 'T', 0xFF, 0x7F, 0x07, 1, 2});
    zip.AddDeflated("trail.txt", "trail").SetCentralExtra(ZipBytes{'x', 'y', 2, 0, 0, 0, 'U', 'T', 200, 0, 7});
    LogCapture log;
    Start(zip.Build());
    DWORD size = 0;
    BYTE* data = OrvSystem::LoadZipFile(L"stamped.txt", size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "stamped");
    data = OrvSystem::LoadZipFile(L"trail.txt", size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "trail");
    // A missing entry next to them is still reported.
    EXPECT_EQ(OrvSystem::LoadZipFile(L"absent.txt", size), nullptr);
    CString text = Finish(log);
    EXPECT_GE(text.Find(L"Load zip file absent.txt failed, not found file"), 0) << text.ToUtf8();
}

TEST_F(HostileArchiveTest, ZipBombIsStoppedAtItsDeclaredSize) {
    // 100 MiB of zeros packed to about 100 KiB, declared as 10 bytes and as the largest size allowed.
    const size_t bomb = 100u << 20;
    const ZipBytes packed = ZipTestData::Deflate(std::string(bomb, '\0'));
    ASSERT_FALSE(packed.empty());
    ASSERT_LT(packed.size(), 1u << 20);
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", kIndex);
    zip.AddStored("bomb10.bin", std::string(packed.begin(), packed.end()));
    zip.AddStored("bombmax.bin", std::string(packed.begin(), packed.end()));
    ZipTestData::Layout layout;
    ZipBytes bytes = zip.Build(&layout);
    const uint32_t declared[] = {10u, OrvSystem::MaxZipEntrySize};
    for (size_t i = 0; i < 2; ++i) {
        // Turn the stored entry into a deflated one: method 8, sizes as declared.
        ZipTestData::Put16(bytes, layout.centralHeaders[i + 1] + 10, 8);
        ZipTestData::Put16(bytes, layout.localHeaders[i + 1] + 8, 8);
        ZipTestData::Put32(bytes, layout.centralHeaders[i + 1] + ZipTestData::kCentralSize, declared[i]);
        ZipTestData::Put32(bytes, layout.localHeaders[i + 1] + ZipTestData::kLocalSize, declared[i]);
    }
    LogCapture log;
    Start(bytes);
    ASSERT_EQ(OrvSystem::GetConfig(L"ok"), L"1");
    const auto t0 = std::chrono::steady_clock::now();
    DWORD size = 0;
    EXPECT_EQ(OrvSystem::LoadZipFile(L"bomb10.bin", size), nullptr);
    EXPECT_EQ(OrvSystem::LoadZipFile(L"bombmax.bin", size), nullptr);
    EXPECT_EQ(size, 0u);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 3.0);
    CString text = Finish(log);
    EXPECT_GE(text.Find(L"Load zip file bomb10.bin failed, could not unzip file"), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"Load zip file bombmax.bin failed, could not unzip file"), 0);
}

TEST_F(HostileArchiveTest, IncludeCyclesAndDeepChainsEnd) {
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml",
                    "<root><res type=\"cfg\" name=\"start\" value=\"1\"/><res type=\"res\" file=\"xml\\a.xml\"/>"
                    "<res type=\"res\" file=\"chain/0.xml\"/><res type=\"cfg\" name=\"end\" value=\"1\"/></root>");
    // a includes b, b includes a again under another spelling.
    zip.AddDeflated("xml/a.xml",
                    "<root><res type=\"cfg\" name=\"a\" value=\"1\"/><res type=\"res\" file=\"xml/b.xml\"/></root>");
    zip.AddDeflated("xml/b.xml",
                    "<root><res type=\"cfg\" name=\"b\" value=\"1\"/><res type=\"res\" file=\"XML\\A.XML\"/></root>");
    // A chain of 60 distinct files, each including the next.
    for (int i = 0; i < 60; ++i) {
        std::string body = "<root><res type=\"cfg\" name=\"c" + std::to_string(i) +
                           "\" value=\"1\"/><res type=\"res\" file=\"chain/" + std::to_string(i + 1) +
                           ".xml\"/></root>";
        zip.AddDeflated("chain/" + std::to_string(i) + ".xml", body);
    }
    LogCapture log;
    const auto t0 = std::chrono::steady_clock::now();
    Start(zip.Build());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
    for (LPCWSTR key : {L"start", L"a", L"b", L"end", L"c0", L"c10"})
        EXPECT_EQ(OrvSystem::GetConfig(key), L"1") << CString(key).ToUtf8();
    EXPECT_EQ(OrvSystem::GetConfig(L"c59"), L"");
    CString text = Finish(log);
    EXPECT_GE(text.Find(L"the index includes itself"), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"includes nested too deep"), 0);
}

// Each index file names the next one twice: without a bound on the files of one load, depth 18 in
// an archive read 2^18 files at the bottom (13.2 s) and depth 14 on disk 2^14 (6.6 s).
TEST_F(HostileArchiveTest, IndexFilesThatNameTheNextTwiceStopAtTheFileBound) {
    struct Case {
        const char* label;
        bool archive;
        int depth;
    };
    for (const Case& c : {Case{"archive", true, 18}, Case{"loose", false, 14}}) {
        SCOPED_TRACE(c.label);
        auto name = [](int i) { return "xml/f" + std::to_string(i) + ".xml"; };
        auto include = [&](int i) { return "<res type=\"res\" file=\"" + name(i) + "\"/>"; };
        auto diskPath = [&](const std::string& file) {
            CString path = folder + CString::FromAnsi(file.c_str(), static_cast<int>(file.size()));
            path.Replace(L'/', L'\\');
            return path;
        };
        std::vector<std::pair<std::string, std::string>> files;
        files.emplace_back("xml/resource.xml", "<root><res type=\"cfg\" name=\"start\" value=\"1\"/>" + include(0) +
                                                   "<res type=\"cfg\" name=\"end\" value=\"1\"/></root>");
        for (int i = 0; i < c.depth; ++i) {
            const std::string next = i + 1 < c.depth ? include(i + 1) + include(i + 1) : std::string();
            files.emplace_back(name(i), "<root><res type=\"cfg\" name=\"c" + std::to_string(i) + "\" value=\"1\"/>" +
                                            next + "</root>");
        }
        ZipTestData zip;
        if (c.archive) {
            for (const auto& f : files) zip.AddDeflated(f.first, f.second);
        } else {
            CreateDirectoryW(folder + L"xml", nullptr);
            for (const auto& f : files) ASSERT_TRUE(WriteBytes(diskPath(f.first), f.second));
        }
        LogCapture log;
        const auto t0 = std::chrono::steady_clock::now();
        if (c.archive)
            Start(zip.Build());
        else
            new OrvSystem(nullptr, 0x0409, L"", 1, 0, L"");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(seconds, 3.0);
        // The first path down is read whole before the bound is met.
        for (const std::string& key :
             {std::string("start"), std::string("end"), std::string("c0"), "c" + std::to_string(c.depth - 1)})
            EXPECT_EQ(OrvSystem::GetConfig(CString::FromAnsi(key.c_str(), static_cast<int>(key.size()))), L"1") << key;
        const CString text = Finish(log);
        const CString line = L"the index includes more than 1024 files";
        const int first = text.Find(line);
        EXPECT_GE(first, 0) << text.ToUtf8();
        EXPECT_LT(text.Find(line, first + 1), 0) << "logged more than once";
        std::printf("[ figure ] %s index of depth %d: start-up %.2f s\n", c.label, c.depth, seconds);
        if (!c.archive)
            for (const auto& f : files) DeleteFileW(diskPath(f.first));
    }
}

// An archive of about 4 MB whose index names 1,000 entries that each unpack to 4 MB of zeros: with
// no total on the cache the process committed 4 GB and started in 23 s.
TEST_F(HostileArchiveTest, CacheKeepsNoMoreThanItsTotal) {
    const DWORD entrySize = OrvSystem::MaxZipEntrySize;
    const std::string zeros(entrySize, '\0');
    const ZipBytes packedBytes = ZipTestData::Deflate(zeros);
    const std::string packed(packedBytes.begin(), packedBytes.end());
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    const int count = 1000;
    std::string index = "<root><res type=\"cfg\" name=\"start\" value=\"1\"/>";
    for (int i = 0; i < count; ++i) index += "<res type=\"res\" file=\"big/" + std::to_string(i) + ".xml\"/>";
    index += "<res type=\"cfg\" name=\"end\" value=\"1\"/></root>";
    ZipTestData zip;
    zip.AddDeflated("xml/resource.xml", index);
    for (int i = 0; i < count; ++i) zip.AddStored("big/" + std::to_string(i) + ".xml", packed);
    ZipTestData::Layout layout;
    ZipBytes bytes = zip.Build(&layout);
    for (int i = 1; i <= count; ++i) {
        // Stored entries made deflated ones of 4 MB: method 8, the unpacked size and its checksum.
        ZipTestData::Put16(bytes, layout.centralHeaders[i] + 10, 8);
        ZipTestData::Put16(bytes, layout.localHeaders[i] + 8, 8);
        ZipTestData::Put32(bytes, layout.centralHeaders[i] + ZipTestData::kCentralSize, entrySize);
        ZipTestData::Put32(bytes, layout.localHeaders[i] + ZipTestData::kLocalSize, entrySize);
        ZipTestData::Put32(bytes, layout.centralHeaders[i] + ZipTestData::kCentralCrc, crc);
        ZipTestData::Put32(bytes, layout.localHeaders[i] + ZipTestData::kLocalCrc, crc);
    }
    ASSERT_LT(bytes.size(), 5u << 20);
    LogCapture log;
    const size_t before = processcounters::PrivateBytes();
    const auto t0 = std::chrono::steady_clock::now();
    Start(bytes);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const size_t grown = processcounters::PrivateBytes() - std::min(before, processcounters::PrivateBytes());
    EXPECT_EQ(OrvSystem::GetConfig(L"end"), L"1");
    // What was unpacked before the bound stays served from the cache.
    DWORD size = 0;
    BYTE* first = OrvSystem::LoadZipFile(L"big/0.xml", size);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(size, entrySize);
    EXPECT_EQ(OrvSystem::LoadZipFile(L"big\\0.xml", size), first);
    EXPECT_EQ(OrvSystem::LoadZipFile(L"big/999.xml", size), nullptr);
    std::printf("[ figure ] archive of %u bytes naming %d entries of 4 MB: start-up %.2f s, %s grew %.1f MB\n",
                static_cast<unsigned>(bytes.size()), count, seconds, processcounters::PrivateBytesCounter(),
                grown / 1048576.0);
    EXPECT_LT(seconds, 10.0);
    EXPECT_LT(grown, static_cast<size_t>(96u << 20));  // the 64 MB of the cache and room for the rest
    const CString text = Finish(log);
    const CString line = L"failed, the cache of unpacked files is full (64 MB)";
    const int at = text.Find(line);
    EXPECT_GE(at, 0) << text.Left(2000).ToUtf8();
    EXPECT_LT(text.Find(line, at + 1), 0) << "logged more than once";
}

}  // namespace
