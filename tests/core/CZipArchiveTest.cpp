// Tests of the skin archive reader over archives built in memory.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "tests/core/ZipTestData.h"
#include "core/skin/CZipArchive.h"

namespace {

// Opens bytes that must stay alive while the handle is used; closes on scope exit.
class OpenedZip {
public:
    // The reader gets a pointer into the caller's vector, so the ZipBytes must be a named variable
    // that outlives this object and is not resized meanwhile. A refused archive leaves handle
    // null, which is why the tests check get() before they go on.
    explicit OpenedZip(const ZipBytes& bytes)
        : handle(OpenZipArchive(bytes.data(), static_cast<unsigned>(bytes.size()), ZIP_SOURCE_MEMORY)) {}
    // The null check matters for the last result as well: closing a null handle sets it to
    // ZIP_BAD_ARGUMENT.
    ~OpenedZip() {
        if (handle) CloseZipArchive(handle);
    }
    // A copy would hold the same handle, and both destructors would close it.
    OpenedZip(const OpenedZip&) = delete;
    OpenedZip& operator=(const OpenedZip&) = delete;
    // Lends the handle without giving it up: the destructor still closes it, so a caller must not.
    // Null means that the open failed.
    ZipArchiveHandle* get() const { return handle; }

private:
    ZipArchiveHandle* handle;
};

// Builds bytes with hardly any repetition from a linear congruential generator. The same size and
// seed give the same bytes on each run, so a failure can be repeated, and a test can call it again
// instead of keeping a copy.
std::string PseudoRandom(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition; with a signed seed the overflow
        // would be undefined.
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23 of the state. The low bits of such a generator repeat after a few
        // steps (the lowest one just alternates), so they would make poor test bytes.
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

// Builds text that deflates well by repeating one line of 40 characters and cutting the last one
// off at the wanted size: Repeated(100) is two whole lines and the first 20 characters of a third.
std::string Repeated(size_t size) {
    std::string s;
    while (s.size() < size) s += "<button name=\"ok\" pos=\"10,10,-10,-10\"/>\n";
    // The loop overshoots by up to one line less a character; this cuts the text to the exact
    // size.
    s.resize(size);
    return s;
}

// ReadWhole's own result for an entry it will not allocate. It must differ from ZIP_OK and
// ZIP_MORE, because the tests with falsified sizes take those two as a successful read.
const DWORD kTooLarge = 0xFFFFFFFF;

// Finds name (ignoring case) and reads it with one buffer of exactly its size, as the framework does.
DWORD ReadWhole(ZipArchiveHandle* zip, const wchar_t* name, std::string& out) {
    // A non-empty entry that reads well gives ZIP_MORE here, not ZIP_OK: one call fills the buffer
    // exactly, and only a further call would report the end. An empty entry gives ZIP_OK at once.
    int index = -1;
    ZipEntryInfo info;
    DWORD r = FindZipEntry(zip, name, TRUE, &index, &info);
    // On a failed lookup, as on a refused size, out keeps what it held before. Callers that reuse
    // one string must look at the result before the text.
    if (r != ZIP_OK) return r;
    // The framework refuses entries over 4 MB before it allocates; so does this helper.
    if (info.uncompressedSize > 0x400000) return kTooLarge;
    // The size comes from the archive's own fields, which several tests falsify; the limit above
    // keeps such a value from causing a huge allocation.
    out.assign(info.uncompressedSize, '\0');
    // An empty entry is read with a null buffer of length 0, a pair the reader accepts. Null with
    // any other length is a bad argument.
    return UnzipEntryToBuffer(zip, index, out.empty() ? nullptr : &out[0], info.uncompressedSize, ZIP_TARGET_MEMORY);
}

// Joins the two halves of a FILETIME into one count of 100-nanosecond steps that can be compared
// as a number. The cast must come before the shift, since a 32-bit value cannot be shifted by 32.
uint64_t Ticks(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// Turns Unix seconds into FILETIME steps: ten million per second, plus the distance from 1601,
// where FILETIME starts, to 1970. For 1600000000 that is 16000000000000000 + 116444736000000000 =
// 132444736000000000.
uint64_t TicksFromUnix(int64_t seconds) { return static_cast<uint64_t>(116444736000000000LL + seconds * 10000000LL); }

// Reaches the same scale from a calendar date through the Windows conversion. As it shares no
// arithmetic with TicksFromUnix, the two can be checked against each other.
uint64_t TicksFromUtc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return Ticks(ft);
}

}  // namespace

// Round trip for both storage methods. Entries must be numbered in the order they were added, and
// a read into a buffer of exactly the entry's size must take two calls: ZIP_MORE with the data,
// then ZIP_OK.
TEST(ZipArchive, StoredAndDeflatedEntriesComeOutExactly) {
    struct Case {
        const char* name;
        std::string data;
        bool deflate;
    };
    // The sizes span one byte to 70000, which is more than a 16-bit count can hold. The data is
    // both easy and hard to compress, so the deflated entries do not all shrink.
    const Case cases[] = {
        {"xml/dlg_main.xml", Repeated(20000), true},
        {"skins/bk.png", PseudoRandom(3000, 7), true},
        {"readme.txt", "hello archive", false},
        {"skins/raw.bin", PseudoRandom(70000, 3), false},
        {"one.txt", "x", true},
    };
    ZipTestData builder;
    for (const Case& c : cases) builder.AddFile(c.name, c.data, c.deflate);
    ZipBytes bytes = builder.Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    EXPECT_EQ(GetZipLastResult(), ZIP_OK);

    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        // Widening byte by byte is enough here because these names are plain ASCII.
        std::wstring wide(c.name, c.name + strlen(c.name));
        SCOPED_TRACE(c.name);
        int index = -1;
        ZipEntryInfo info;
        ASSERT_EQ(FindZipEntry(zip.get(), wide.c_str(), TRUE, &index, &info), ZIP_OK);
        EXPECT_EQ(index, static_cast<int>(i));
        EXPECT_EQ(info.index, static_cast<int>(i));
        EXPECT_STREQ(info.name, wide.c_str());
        EXPECT_EQ(info.uncompressedSize, c.data.size());
        // Only the 20000 bytes of repeated text must shrink. The one-byte entry and the
        // pseudo-random one are deflated too, but deflate may make such data longer.
        if (c.deflate && c.data.size() > 10000) {
            EXPECT_LT(info.compressedSize, info.uncompressedSize);
        }
        if (!c.deflate) {
            EXPECT_EQ(info.compressedSize, c.data.size());
        }

        std::string out(c.data.size(), '\0');
        // The buffer is filled to its end, and the reader answers ZIP_MORE although no byte is
        // left. A caller must not take that code to mean that more data will follow.
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), index, &out[0], static_cast<unsigned>(out.size()), ZIP_TARGET_MEMORY),
                  ZIP_MORE);
        EXPECT_EQ(GetZipLastResult(), ZIP_MORE);
        EXPECT_TRUE(out == c.data);
        // Nothing is left: the next call closes the entry.
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), index, &out[0], static_cast<unsigned>(out.size()), ZIP_TARGET_MEMORY),
                  ZIP_OK);
    }
}

// Names are compared whole: a path without its folder or with its last letter missing does not
// match, and a backslash is not taken for a slash.
TEST(ZipArchive, LookupIgnoresLetterCaseButNotSeparator) {
    ZipBytes bytes = ZipTestData().AddStored("Xml/Dlg_Main.XML", "<dlg/>").AddStored("other.txt", "o").Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);

    struct Case {
        const wchar_t* name;
        BOOL ignoreCase;
        DWORD result;
        int index;
    };
    const Case cases[] = {
        {L"xml/dlg_main.xml", TRUE, ZIP_OK, 0},
        {L"XML/DLG_MAIN.XML", TRUE, ZIP_OK, 0},
        {L"Xml/Dlg_Main.XML", FALSE, ZIP_OK, 0},
        {L"xml/dlg_main.xml", FALSE, ZIP_NOT_FOUND, -1},
        {L"xml\\dlg_main.xml", TRUE, ZIP_NOT_FOUND, -1},
        {L"dlg_main.xml", TRUE, ZIP_NOT_FOUND, -1},
        {L"xml/dlg_main.xm", TRUE, ZIP_NOT_FOUND, -1},
        {L"OTHER.TXT", TRUE, ZIP_OK, 1},
        {L"", TRUE, ZIP_NOT_FOUND, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.name).size() << " ignoreCase=" << c.ignoreCase);
        // A start value that no case expects, so a miss has to write -1 itself to pass.
        int index = 77;
        ZipEntryInfo info;
        // Filling the structure with a pattern shows that a miss clears the name, size and
        // attributes instead of leaving the caller's old bytes.
        memset(&info, 0xCD, sizeof(info));
        EXPECT_EQ(FindZipEntry(zip.get(), c.name, c.ignoreCase, &index, &info), c.result);
        EXPECT_EQ(GetZipLastResult(), c.result);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(info.index, c.index);
        if (c.result != ZIP_OK) {
            EXPECT_EQ(info.name[0], L'\0');
            EXPECT_EQ(info.uncompressedSize, 0u);
            EXPECT_EQ(info.attributes, 0u);
        }
    }
}

// Both names are equal when case is ignored, so the lookup has to settle on one: the entry that
// comes first in the archive. The second can still be reached by its exact spelling.
TEST(ZipArchive, FirstOfTwoEntriesDifferingInCaseWins) {
    ZipBytes bytes = ZipTestData().AddStored("a/Name.txt", "first").AddStored("a/name.TXT", "second!").Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    std::string out;
    // ReadWhole ignores case, so this spelling fits both entries. The two texts differ in length
    // as well as content, which makes a mix-up visible.
    EXPECT_EQ(ReadWhole(zip.get(), L"A/NAME.TXT", out), ZIP_MORE);
    EXPECT_EQ(out, "first");
    int index = -1;
    ZipEntryInfo info;
    EXPECT_EQ(FindZipEntry(zip.get(), L"a/name.TXT", FALSE, &index, &info), ZIP_OK);
    EXPECT_EQ(index, 1);
}

// With nothing to deliver there is no ZIP_MORE step. The answer is ZIP_OK for a stored and a
// deflated entry alike, with a buffer of length 0, a real buffer, or none at all.
TEST(ZipArchive, EmptyEntryReadsNothingAndSucceedsAtOnce) {
    ZipBytes bytes = ZipTestData().AddStored("empty.txt", "").AddDeflated("empty2.txt", "").Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    for (int index = 0; index < 2; ++index) {
        // The marker bytes show that a read of nothing leaves the buffer as it was.
        char buffer[4] = {'k', 'k', 'k', 'k'};
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), index, buffer, 0, ZIP_TARGET_MEMORY), ZIP_OK);
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), index, buffer, sizeof(buffer), ZIP_TARGET_MEMORY), ZIP_OK);
        EXPECT_EQ(buffer[0], 'k');
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), index, nullptr, 0, ZIP_TARGET_MEMORY), ZIP_OK);
    }
}

// An entry larger than the buffer is delivered over several calls, and the archive keeps the
// position in between. It keeps one for a single entry only, so reading another entry loses it.
TEST(ZipArchive, SmallBufferDeliversInChunksThenEnds) {
    const std::string data = "0123456789";
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        ZipBytes bytes = ZipTestData().AddFile("ten.txt", data, deflate).AddStored("b.txt", "bee").Build();
        OpenedZip zip(bytes);
        ASSERT_NE(zip.get(), nullptr);
        std::string got;
        char buffer[4];
        // Takes "0123" and leaves the entry half read, so that the switch to the other entry has a
        // position to drop.
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), 0, buffer, 4, ZIP_TARGET_MEMORY), ZIP_MORE);
        got.append(buffer, 4);
        // Reading another entry in between closes the first; it starts over afterwards.
        char other[3];
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), 1, other, 3, ZIP_TARGET_MEMORY), ZIP_MORE);
        EXPECT_EQ(std::string(other, 3), "bee");
        // The chunk read before the switch is thrown away because the loop below gets the entry
        // from its first byte again. Kept, it would make the text start with "0123" twice.
        got.clear();
        DWORD r;
        int calls = 0;
        // The cap on calls ends the test if the reader never reports the end.
        while ((r = UnzipEntryToBuffer(zip.get(), 0, buffer, 4, ZIP_TARGET_MEMORY)) == ZIP_MORE && calls < 10) {
            ++calls;
            // The reader does not say how many bytes it wrote, so the count comes from the known
            // size. The ten bytes arrive as 4, 4 and 2, and the fourth call gives ZIP_OK without
            // data, hence three counted calls.
            got.append(buffer, std::min<size_t>(4, data.size() - got.size()));
        }
        EXPECT_EQ(r, ZIP_OK);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(got, data);
    }
}

// Two kinds of refusal are kept apart: ZIP_CORRUPT when the bytes hold no archive, even if there
// are none, and ZIP_BAD_ARGUMENT when the pointer or the source kind is unusable.
TEST(ZipArchive, RefusesWhatIsNotAnArchive) {
    const std::string garbage = PseudoRandom(5000, 11);
    const std::string text = "this is plain text, not an archive at all";
    const unsigned char zeros[64] = {};
    struct Case {
        const void* source;
        unsigned length;
        int kind;
        DWORD result;
    };
    // The four-byte case is the signature of an end record with nothing after it, so finding the
    // signature alone must not be enough. The last three cases use source kinds that are not
    // accepted.
    const Case cases[] = {
        {garbage.data(), static_cast<unsigned>(garbage.size()), ZIP_SOURCE_MEMORY, ZIP_CORRUPT},
        {text.data(), static_cast<unsigned>(text.size()), ZIP_SOURCE_MEMORY, ZIP_CORRUPT},
        {zeros, sizeof(zeros), ZIP_SOURCE_MEMORY, ZIP_CORRUPT},
        {zeros, 0, ZIP_SOURCE_MEMORY, ZIP_CORRUPT},
        {"PK\x05\x06", 4, ZIP_SOURCE_MEMORY, ZIP_CORRUPT},
        {nullptr, 100, ZIP_SOURCE_MEMORY, ZIP_BAD_ARGUMENT},
        {zeros, sizeof(zeros), 0, ZIP_BAD_ARGUMENT},
        {zeros, sizeof(zeros), 4, ZIP_BAD_ARGUMENT},
        {zeros, sizeof(zeros), -1, ZIP_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " kind " << c.kind);
        EXPECT_EQ(OpenZipArchive(c.source, c.length, c.kind), nullptr);
        // The open call returns only a pointer, so the reason for a refusal has to be read from
        // the last result.
        EXPECT_EQ(GetZipLastResult(), c.result);
    }
}

// An archive without entries is its end record alone, and that is 22 bytes long. It must open, and
// lookups must answer ZIP_NOT_FOUND, not ZIP_CORRUPT.
TEST(ZipArchive, EmptyArchiveOpensWithNothingInIt) {
    ZipBytes bytes = ZipTestData().Build();
    ASSERT_EQ(bytes.size(), 22u);
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    int index = 5;
    ZipEntryInfo info;
    EXPECT_EQ(FindZipEntry(zip.get(), L"xml/resource.xml", TRUE, &index, &info), ZIP_NOT_FOUND);
    EXPECT_EQ(index, -1);
    char buffer[8];
    // In an archive without entries even index 0 is past the end.
    EXPECT_EQ(UnzipEntryToBuffer(zip.get(), 0, buffer, sizeof(buffer), ZIP_TARGET_MEMORY), ZIP_BAD_ARGUMENT);

    // The comment follows the end record's fixed part, so the record no longer begins 22 bytes
    // before the end and the reader has to search for it.
    ZipBytes withComment = ZipTestData().SetComment("no files here").Build();
    OpenedZip zip2(withComment);
    ASSERT_NE(zip2.get(), nullptr);
    EXPECT_EQ(FindZipEntry(zip2.get(), L"a", TRUE, &index, &info), ZIP_NOT_FOUND);
}

// Archive data may follow other bytes, as in a self-extracting program. With 300 bytes in front,
// both the directory and the entry data must still be found, for a deflated and a stored entry.
TEST(ZipArchive, ArchiveAfterAStubIsRead) {
    ZipBytes bytes = ZipTestData()
                         .SetPrefix(PseudoRandom(300, 5))
                         .AddDeflated("a.txt", Repeated(900))
                         .AddStored("b.txt", "b")
                         .Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    std::string out;
    EXPECT_EQ(ReadWhole(zip.get(), L"a.txt", out), ZIP_MORE);
    EXPECT_EQ(out, Repeated(900));
    EXPECT_EQ(ReadWhole(zip.get(), L"B.TXT", out), ZIP_MORE);
    EXPECT_EQ(out, "b");
}

TEST(ZipArchive, BadHandlesAndArgumentsAreRefused) {
    ZipBytes bytes = ZipTestData().AddStored("a.txt", "abc").AddStored("b.txt", "de").Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    int index = 0;
    ZipEntryInfo info;
    char buffer[8];

    EXPECT_EQ(FindZipEntry(nullptr, L"a.txt", TRUE, &index, &info), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(UnzipEntryToBuffer(nullptr, 0, buffer, 8, ZIP_TARGET_MEMORY), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(CloseZipArchive(nullptr), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(GetZipLastResult(), ZIP_BAD_ARGUMENT);

    // A copy of the handle structure lets the test change the kind without harming the real one.
    // Both point to the same archive, and the copy lives on the stack, so the close call below
    // must refuse it before it frees anything.
    ZipArchiveHandle wrongKind = *zip.get();
    wrongKind.kind = 2;
    EXPECT_EQ(FindZipEntry(&wrongKind, L"a.txt", TRUE, &index, &info), ZIP_NOT_READ_HANDLE);
    EXPECT_EQ(UnzipEntryToBuffer(&wrongKind, 0, buffer, 8, ZIP_TARGET_MEMORY), ZIP_NOT_READ_HANDLE);
    EXPECT_EQ(CloseZipArchive(&wrongKind), ZIP_NOT_READ_HANDLE);
    EXPECT_EQ(GetZipLastResult(), ZIP_NOT_READ_HANDLE);

    // Negative indexes are refused like ones past the end.
    for (int bad : {-1, -2, -1000, 2, 3, 0x7FFFFFFF, static_cast<int>(0x80000000u)}) {
        // With two entries the valid indexes are 0 and 1. The list holds the first index past the
        // end as well as the largest and the smallest int, where careless index arithmetic would
        // overflow.
        SCOPED_TRACE(bad);
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), bad, buffer, 8, ZIP_TARGET_MEMORY), ZIP_BAD_ARGUMENT);
    }
    EXPECT_EQ(UnzipEntryToBuffer(zip.get(), 0, buffer, 8, 1), ZIP_BAD_ARGUMENT);
    // Null is refused here because the length is 8; with length 0 it is allowed.
    EXPECT_EQ(UnzipEntryToBuffer(zip.get(), 0, nullptr, 8, ZIP_TARGET_MEMORY), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(FindZipEntry(zip.get(), nullptr, TRUE, &index, &info), ZIP_BAD_ARGUMENT);

    // The handle still works after all that.
    std::string out;
    // Shows that the refusals, above all closing the changed copy, left the shared archive open
    // and usable.
    EXPECT_EQ(ReadWhole(zip.get(), L"b.txt", out), ZIP_MORE);
    EXPECT_EQ(out, "de");
}

// Shows how the Windows attributes are put together: 0x80 is set in all results, the hidden,
// system and archive bits pass through, a folder may be marked by the DOS bit or the Unix type,
// and a clear owner-write bit gives read-only.
TEST(ZipArchive, AttributesFollowTheEntry) {
    // The high byte names the system that made the entry, 3 for Unix, and the low byte the ZIP
    // version, 20 for 2.0.
    const uint16_t unixHost = (3 << 8) | 20;
    struct Case {
        uint32_t external;
        uint16_t madeBy;
        DWORD attributes;
    };
    // The low byte of the external field holds DOS attributes, the high 16 bits the Unix mode. The
    // block device is there because its type 0060000 contains the folder bit 0040000: testing that
    // one bit would call it a folder, so the whole type has to be compared. A mode of 0 has no
    // owner-write bit, so such entries come out read-only.
    const Case cases[] = {
        {0x20 | (0100644u << 16), unixHost, 0x80 | 0x20},  // regular, owner may write
        {0x00 | (0100444u << 16), unixHost, 0x80 | 0x01},  // owner-write clear
        {0x10 | (0040755u << 16), unixHost, 0x90},         // folder by both
        {0x00 | (0040755u << 16), unixHost, 0x90},         // folder by the Unix type only
        {0x00 | (0060644u << 16), unixHost, 0x80},         // block device: not a folder
        {0x01 | (0100644u << 16), unixHost, 0x81},         // DOS read-only bit
        {0x02 | 0x04 | 0x20 | (0100600u << 16), unixHost, 0x80 | 0x02 | 0x04 | 0x20},
        {0x10, 20, 0x90 | 0x01},  // no Unix mode: owner-write clear
        {0x20, 20, 0x80 | 0x20 | 0x01},
    };
    ZipTestData builder;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        builder.AddStored("f" + std::to_string(i), "x").SetExternalAttributes(cases[i].external, cases[i].madeBy);
    ZipBytes bytes = builder.Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        std::wstring name = L"f" + std::to_wstring(i);
        int index = -1;
        ZipEntryInfo info;
        ASSERT_EQ(FindZipEntry(zip.get(), name.c_str(), TRUE, &index, &info), ZIP_OK);
        EXPECT_EQ(info.attributes, cases[i].attributes);
    }
}

// A folder is an entry of its own, stored with a slash at the end of its name, and is looked up
// with that slash. Reading it succeeds with no data, like an empty file.
TEST(ZipArchive, DirectoryEntryIsAFolder) {
    ZipBytes bytes = ZipTestData().AddDirectory("skins").AddStored("skins/a.png", "png").Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    int index = -1;
    ZipEntryInfo info;
    ASSERT_EQ(FindZipEntry(zip.get(), L"skins/", TRUE, &index, &info), ZIP_OK);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(info.attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(info.uncompressedSize, 0u);
    char buffer[4];
    EXPECT_EQ(UnzipEntryToBuffer(zip.get(), index, buffer, sizeof(buffer), ZIP_TARGET_MEMORY), ZIP_OK);
    ASSERT_EQ(FindZipEntry(zip.get(), L"skins/a.png", TRUE, &index, &info), ZIP_OK);
    EXPECT_FALSE(info.attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The DOS time stands in for all three times, and the Unix timestamp field replaces just those it
// really holds. Damaged or cut-off fields must cost no more than the times they fail to supply.
TEST(ZipArchive, TimesComeFromDosTimeOrTheUnixTimestamp) {
    // Three different values, so that a swap of two times shows up.
    const int32_t m = 1600000000, a = 1600000100, c = 1500000000;
    ZipTestData builder;
    builder.AddStored("dos", "1");
    // The first argument holds the flags: bit 0 for modification, bit 1 for access, bit 2 for
    // creation. So 7 stores all three, while 1 and 2 below store one each.
    builder.AddStored("all", "2").SetUnixTimes(7, m, a, c);
    builder.AddStored("mod", "3").SetUnixTimes(1, m);
    builder.AddStored("acc", "4").SetUnixTimes(2, 0, a);
    // Flags name all three times but the field holds only the first.
    ZipBytes shortField = {'U', 'T', 5, 0, 7, 0, 0, 0, 0};
    // The time starts at offset 5, after two bytes of id, two of length and one of flags. The
    // length of 5 leaves room for the flags and one time, so access and creation must come from
    // the DOS time.
    ZipTestData::Put32(shortField, 5, static_cast<uint32_t>(m));
    builder.AddStored("short", "5").SetCentralExtra(shortField);
    // The block claims more bytes than the extra field holds.
    ZipBytes overlong = {'U', 'T', 200, 0, 3, 0, 0, 0, 0};
    // The flags promise two times, but only four bytes follow them. The modification time is used,
    // the access time is not there, and the claimed 200 bytes must not lead the reader past the
    // field.
    ZipTestData::Put32(overlong, 5, static_cast<uint32_t>(m));
    builder.AddStored("overlong", "6").SetCentralExtra(overlong);
    // Another block first, then the timestamp.
    ZipBytes two = {0x99, 0x99, 3, 0, 1, 2, 3, 'U', 'T', 5, 0, 1, 0, 0, 0, 0};
    // The first block takes 4 + 3 = 7 bytes, and the timestamp's own header and flags take 5 more,
    // so its time starts at 12.
    ZipTestData::Put32(two, 12, static_cast<uint32_t>(c));
    builder.AddStored("second", "7").SetCentralExtra(two);
    // A lone, cut-off block header.
    builder.AddStored("stub", "8").SetCentralExtra(ZipBytes{'U', 'T', 9});
    ZipBytes bytes = builder.Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);

    // Wine runs with the machine's zone; the DOS time is local, so compare through the same conversion.
    FILETIME localDos{}, utcDos{};
    ASSERT_TRUE(DosDateTimeToFileTime(ZipTestData::kDefaultDosDate, ZipTestData::kDefaultDosTime, &localDos));
    LocalFileTimeToFileTime(&localDos, &utcDos);
    const uint64_t dos = Ticks(utcDos);
    TIME_ZONE_INFORMATION zone{};
    // The literal date is right only where local time equals UTC all year. In other zones the test
    // relies on the conversion above alone.
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_UNKNOWN && zone.Bias == 0) {
        EXPECT_EQ(dos, TicksFromUtc(2021, 6, 15, 12, 34, 56));
    }

    struct Case {
        const wchar_t* name;
        uint64_t modification, access, creation;
    };
    const Case cases[] = {
        {L"dos", dos, dos, dos},
        {L"all", TicksFromUnix(m), TicksFromUnix(a), TicksFromUnix(c)},
        {L"mod", TicksFromUnix(m), dos, dos},
        {L"acc", dos, TicksFromUnix(a), dos},
        {L"short", TicksFromUnix(m), dos, dos},
        {L"overlong", TicksFromUnix(m), dos, dos},
        {L"second", TicksFromUnix(c), dos, dos},
        {L"stub", dos, dos, dos},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(t.name).size());
        int index = -1;
        ZipEntryInfo info;
        ASSERT_EQ(FindZipEntry(zip.get(), t.name, TRUE, &index, &info), ZIP_OK);
        EXPECT_EQ(Ticks(info.modificationTime), t.modification);
        EXPECT_EQ(Ticks(info.accessTime), t.access);
        EXPECT_EQ(Ticks(info.creationTime), t.creation);
    }
    // Ties the Unix conversion used for the expected values to a calendar date worked out by
    // Windows.
    EXPECT_EQ(TicksFromUnix(m), TicksFromUtc(2020, 9, 13, 12, 26, 40));
}

// A lookup takes names of up to 255 characters. At 256 it reports ZIP_NOT_FOUND although an entry
// with just that name is stored.
TEST(ZipArchive, LongNamesAreTruncatedAndLongLookupsMiss) {
    const std::string longName = "skins/" + std::string(400, 'n') + ".png";
    const std::string name255(255, 'q');
    const std::string name256(256, 'r');
    ZipBytes bytes =
        ZipTestData().AddStored(longName, "long").AddStored(name255, "255").AddStored(name256, "256").Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);

    // The 260-character field keeps the first 259 characters and a terminator; the bytes beyond stay untouched.
    ZipEntryInfo info;
    // The pattern leaves no zero behind by chance, so the name below compares equal only if the
    // reader wrote a terminator.
    memset(&info, 0xAB, sizeof(info));
    int index = -1;
    std::wstring wide255(name255.begin(), name255.end());
    ASSERT_EQ(FindZipEntry(zip.get(), wide255.c_str(), TRUE, &index, &info), ZIP_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(std::wstring(info.name), wide255);

    std::wstring wide256(name256.begin(), name256.end());
    EXPECT_EQ(FindZipEntry(zip.get(), wide256.c_str(), TRUE, &index, &info), ZIP_NOT_FOUND);
    std::wstring wideLong(longName.begin(), longName.end());
    EXPECT_EQ(FindZipEntry(zip.get(), wideLong.c_str(), TRUE, &index, &info), ZIP_NOT_FOUND);

    // Reach the long entry through a name that is itself too long to look up: read by index instead.
    char buffer[8];
    // Index access does not go through the name, so an entry whose name is too long to look up can
    // still be read.
    EXPECT_EQ(UnzipEntryToBuffer(zip.get(), 0, buffer, 4, ZIP_TARGET_MEMORY), ZIP_MORE);
    EXPECT_EQ(std::string(buffer, 4), "long");
}

TEST(ZipArchive, LongStoredNameFillsTheFieldTruncated) {
    // Lookups stop at 255 characters, but the reader builds information for any entry by index.
    const std::string longName = std::string(300, 'z') + "-tail";
    ZipBytes bytes = ZipTestData().AddStored(longName, "zz").AddStored("short", "s").Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    ZipEntryInfo info;
    memset(&info, 0xAB, sizeof(info));
    // Asks the archive object directly, since no lookup by name could reach an entry with 305
    // characters in its name.
    ASSERT_EQ(zip.get()->archive->GetEntryInfo(0, &info), ZIP_OK);
    // The first 259 of the 300 letters fill the field, so the "-tail" is lost; the element after
    // them holds the terminator.
    EXPECT_EQ(std::wstring(info.name), std::wstring(259, L'z'));
    EXPECT_EQ(info.name[259], L'\0');
    EXPECT_EQ(info.uncompressedSize, 2u);
    std::wstring prefix(255, L'z');
    int index = -1;
    // The prefix is short enough to look up and matches the start of the stored name. It must
    // still miss, because a name that was cut off is not a match.
    EXPECT_EQ(FindZipEntry(zip.get(), prefix.c_str(), TRUE, &index, &info), ZIP_NOT_FOUND);
    EXPECT_EQ(zip.get()->archive->GetEntryInfo(-1, &info), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(zip.get()->archive->GetEntryInfo(2, &info), ZIP_BAD_ARGUMENT);
}

// The end record comes last, so a cut at any length removes at least part of it, and the open
// itself must fail. The mix of a deflated entry, a stored one with an extra field and a folder
// makes the cuts fall into different kinds of records.
TEST(ZipArchive, EveryTruncatedPrefixFailsSafely) {
    ZipBytes bytes = ZipTestData()
                         .AddDeflated("xml/resource.xml", Repeated(600))
                         .AddStored("skins/a.png", PseudoRandom(64, 9))
                         .SetUnixTimes(1, 1600000000)
                         .AddDirectory("skins")
                         .Build();
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A fresh copy of exactly this length, so reading past it would be caught by tools.
        ZipBytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        ZipArchiveHandle* zip = OpenZipArchive(cut.empty() ? "" : reinterpret_cast<const char*>(cut.data()),
                                               static_cast<unsigned>(cut.size()), ZIP_SOURCE_MEMORY);
        EXPECT_EQ(zip, nullptr) << "length " << length;
        // Reached only when the expectation above has failed; closing keeps the rest of the loop
        // from piling up open archives.
        if (zip) CloseZipArchive(zip);
    }
    // The counterpart: the same bytes uncut do open, so the refusals come from the cuts and not
    // from the archive.
    OpenedZip whole(bytes);
    EXPECT_NE(whole.get(), nullptr);
}

// Changes one byte at a time over the whole archive. Refusing to open, a missing name and a read
// error are all accepted; the one thing not allowed is a read that reports success with other data
// than was stored.
TEST(ZipArchive, NoSingleDamagedByteYieldsWrongData) {
    const std::string a = Repeated(700), b = PseudoRandom(90, 4);
    ZipBytes bytes = ZipTestData().AddDeflated("a.xml", a).AddStored("b.bin", b).SetUnixTimes(7, 1, 2, 3).Build();
    for (size_t offset = 0; offset < bytes.size(); ++offset) {
        // Flips all bits, the lowest or the highest one, so that a number in a header changes a
        // lot, a little, or towards a very large value.
        for (unsigned char mask : {0xFF, 0x01, 0x80}) {
            ZipBytes damaged = bytes;
            damaged[offset] ^= mask;
            ZipArchiveHandle* zip =
                OpenZipArchive(damaged.data(), static_cast<unsigned>(damaged.size()), ZIP_SOURCE_MEMORY);
            if (!zip) continue;
            const struct {
                const wchar_t* name;
                const std::string* data;
            } files[] = {{L"a.xml", &a}, {L"b.bin", &b}};
            for (const auto& f : files) {
                std::string out;
                DWORD r = ReadWhole(zip, f.name, out);
                // What counts as read is exactly what was stored.
                if (r == ZIP_OK || r == ZIP_MORE) {
                    // ZIP_OK is checked along with ZIP_MORE, so an entry that wrongly reads as
                    // empty is caught too.
                    EXPECT_TRUE(out == *f.data) << "offset " << offset << " mask " << int(mask);
                }
            }
            ZipEntryInfo info;
            int index;
            // The archive holds two entries, so the range takes in one index before them and two
            // after. The results are not looked at: these calls have only to return without
            // reading or writing out of bounds.
            for (int i = -1; i < 4; ++i) {
                char buffer[16];
                UnzipEntryToBuffer(zip, i, buffer, sizeof(buffer), ZIP_TARGET_MEMORY);
            }
            FindZipEntry(zip, L"B.BIN", TRUE, &index, &info);
            CloseZipArchive(zip);
        }
    }
}

// Damages the packed data while the headers stay as they were, so the archive still opens and the
// fault can only show when the entry is read.
TEST(ZipArchive, CorruptDeflateStreamFails) {
    const std::string text = Repeated(5000);
    ZipTestData::Layout layout;
    ZipTestData builder;
    builder.AddDeflated("a.xml", text);
    ZipBytes clean = builder.Build(&layout);
    const size_t start = layout.dataOffsets[0];
    // The archive has one entry and its data ends where the directory begins, so the distance
    // between the two is the packed size.
    const size_t packed = layout.centralDirectory - start;

    struct Damage {
        const char* what;
        size_t from, count;
        unsigned char value;
    };
    const Damage damages[] = {
        {"garbage at the start", start, 8, 0xFF},
        {"garbage in the middle", start + packed / 2, 4, 0xFF},
        {"zeros in the middle", start + packed / 3, 6, 0x00},
        {"garbage at the end", start + packed - 4, 4, 0xFF},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        ZipBytes bytes = clean;
        for (size_t i = 0; i < d.count; ++i) bytes[d.from + i] = d.value;
        OpenedZip zip(bytes);
        ASSERT_NE(zip.get(), nullptr);
        std::string out;
        DWORD r = ReadWhole(zip.get(), L"a.xml", out);
        // Either code will do, since what the unpacker notices depends on where the damage lies.
        EXPECT_TRUE(r == ZIP_INFLATE_FAILED || r == ZIP_READ_ERROR) << std::hex << r;
    }

    // Intact data under a CRC that does not match it.
    ZipBytes bytes = clean;
    // Both headers get the same changed CRC. If they differed, the read could fail over that
    // difference and the check of the data itself would not be tested.
    const uint32_t crc = ZipTestData::Get32(bytes, layout.centralHeaders[0] + ZipTestData::kCentralCrc) ^ 0x1;
    ZipTestData::Put32(bytes, layout.centralHeaders[0] + ZipTestData::kCentralCrc, crc);
    ZipTestData::Put32(bytes, layout.localHeaders[0] + ZipTestData::kLocalCrc, crc);
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    std::string out;
    EXPECT_EQ(ReadWhole(zip.get(), L"a.xml", out), ZIP_INFLATE_FAILED);
    // Read in chunks, the last chunk is where the CRC is checked.
    std::vector<char> chunk(1000);
    // The CRC can be compared only once the last byte is unpacked. Of the five chunks that make up
    // 5000 bytes, four are handed out with ZIP_MORE and the fifth fails, so a caller that reads in
    // chunks must drop what it already has.
    DWORD r = ZIP_MORE;
    int calls = 0;
    while (r == ZIP_MORE && calls++ < 20)
        r = UnzipEntryToBuffer(zip.get(), 0, chunk.data(), static_cast<unsigned>(chunk.size()), ZIP_TARGET_MEMORY);
    EXPECT_EQ(r, ZIP_INFLATE_FAILED);
    // The result is tested before the counter goes up, so the count is 5, the number of calls
    // made, after the failing one.
    EXPECT_EQ(calls, 5);
}

// Opening does not compare sizes with the data, so these archives open and the false size must
// come out during the read. Neither success code is allowed.
TEST(ZipArchive, LyingSizeFieldsFail) {
    const std::string text = Repeated(3000);
    struct Case {
        const char* what;
        bool deflate;
        // Offset of the falsified field in the directory record; 0 marks the case where both sizes
        // are changed.
        size_t field;
        int64_t delta;
        // When false, only the directory record is changed, so the local header contradicts it:
        // 3001 against 3000 bytes.
        bool bothHeaders;
    };
    const Case cases[] = {
        {"stored, size larger than data", false, ZipTestData::kCentralSize, 100, true},
        {"stored, size smaller than data", false, ZipTestData::kCentralSize, -100, true},
        {"stored, packed size beyond the block", false, ZipTestData::kCentralCompressedSize, 100000, true},
        {"stored, both sizes larger", false, 0, 500, true},
        {"deflated, size larger than data", true, ZipTestData::kCentralSize, 100, true},
        {"deflated, size smaller than data", true, ZipTestData::kCentralSize, -100, true},
        {"deflated, packed size short", true, ZipTestData::kCentralCompressedSize, -200, true},
        {"deflated, packed size beyond the block", true, ZipTestData::kCentralCompressedSize, 0x7FFFFFFF, true},
        {"size differs between headers", true, ZipTestData::kCentralSize, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipTestData::Layout layout;
        ZipBytes bytes = ZipTestData().AddFile("a.xml", text, c.deflate).Build(&layout);
        const size_t localField =
            c.field == ZipTestData::kCentralSize ? ZipTestData::kLocalSize : ZipTestData::kLocalCompressedSize;
        // Adds the signed difference in 64 bits and stores the low 32, so 3000 with -100 becomes
        // 2900. The local header gets the same value if both are to agree on the false number.
        auto shift = [&](size_t centralField, size_t local) {
            uint32_t v =
                static_cast<uint32_t>(ZipTestData::Get32(bytes, layout.centralHeaders[0] + centralField) + c.delta);
            ZipTestData::Put32(bytes, layout.centralHeaders[0] + centralField, v);
            if (c.bothHeaders) ZipTestData::Put32(bytes, layout.localHeaders[0] + local, v);
        };
        if (c.field == 0) {
            // The stored entry claims 3500 bytes in both fields of both headers. They agree with
            // one another, so only the real extent of the data can give them away.
            shift(ZipTestData::kCentralSize, ZipTestData::kLocalSize);
            shift(ZipTestData::kCentralCompressedSize, ZipTestData::kLocalCompressedSize);
        } else {
            shift(c.field, localField);
        }
        OpenedZip zip(bytes);
        ASSERT_NE(zip.get(), nullptr);
        std::string out;
        DWORD r = ReadWhole(zip.get(), L"a.xml", out);
        EXPECT_NE(r, ZIP_OK);
        EXPECT_NE(r, ZIP_MORE);
    }
}

// Falsifies where the end record says the directory lies or how long it is. Some of these must be
// refused at once; the others may open, but then each entry has to fail or give its true text.
TEST(ZipArchive, WrongDirectoryPlacesFail) {
    struct Case {
        const char* what;
        size_t field;
        int64_t delta;
        // True leaves the outcome of the open call free; it does not demand that the archive
        // opens.
        bool mayOpen;
    };
    const Case cases[] = {
        {"directory offset too far", ZipTestData::kEndDirectoryOffset, 10, false},
        {"directory offset too early", ZipTestData::kEndDirectoryOffset, -10, true},
        {"directory offset far beyond the block", ZipTestData::kEndDirectoryOffset, 0x7FFF0000, false},
        {"directory size too large", ZipTestData::kEndDirectorySize, 40, false},
        {"directory size too small", ZipTestData::kEndDirectorySize, -20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipTestData::Layout layout;
        ZipBytes bytes = ZipTestData().AddStored("a.txt", "aaa").AddDeflated("b.txt", Repeated(500)).Build(&layout);
        const size_t at = layout.endRecord + c.field;
        ZipTestData::Put32(bytes, at, static_cast<uint32_t>(ZipTestData::Get32(bytes, at) + c.delta));
        ZipArchiveHandle* zip = OpenZipArchive(bytes.data(), static_cast<unsigned>(bytes.size()), ZIP_SOURCE_MEMORY);
        if (!c.mayOpen) {
            EXPECT_EQ(zip, nullptr);
            EXPECT_NE(GetZipLastResult(), ZIP_OK);
        }
        if (zip) {
            std::string out;
            DWORD r = ReadWhole(zip, L"a.txt", out);
            // The text is compared only if the read succeeded, since out may be left over from
            // elsewhere after a failure.
            EXPECT_TRUE((r != ZIP_OK && r != ZIP_MORE) || out == "aaa");
            r = ReadWhole(zip, L"b.txt", out);
            EXPECT_TRUE((r != ZIP_OK && r != ZIP_MORE) || out == Repeated(500));
            EXPECT_EQ(CloseZipArchive(zip), ZIP_OK);
        }
    }
}

// Damage is reported when the walk through the directory reaches it, so entries before it stay
// readable. A name that was not found by then gives ZIP_CORRUPT instead of ZIP_NOT_FOUND, because
// the rest of the directory is unknown.
TEST(ZipArchive, DamagedDirectoryRecordsAreReported) {
    ZipTestData::Layout layout;
    ZipTestData builder;
    builder.AddStored("a.txt", "aaa").AddStored("b.txt", "bbb").AddStored("c.txt", "ccc");

    {
        // The end record counts one entry more than the directory holds.
        ZipBytes bytes = builder.Build(&layout);
        // Both counts in the end record are raised to 4, so that they agree with each other while
        // the directory holds three records.
        ZipTestData::Put16(bytes, layout.endRecord + ZipTestData::kEndEntryCount, 4);
        ZipTestData::Put16(bytes, layout.endRecord + ZipTestData::kEndTotalCount, 4);
        OpenedZip zip(bytes);
        ASSERT_NE(zip.get(), nullptr);
        std::string out;
        EXPECT_EQ(ReadWhole(zip.get(), L"c.txt", out), ZIP_MORE);
        EXPECT_EQ(out, "ccc");
        int index = 0;
        ZipEntryInfo info;
        // The search passes the three real records and then fails on the fourth, which is not
        // there. "c.txt" above is found before the walk gets that far.
        EXPECT_EQ(FindZipEntry(zip.get(), L"d.txt", TRUE, &index, &info), ZIP_CORRUPT);
        EXPECT_EQ(index, -1);
        char buffer[4];
        // Index 3 lies within the claimed count, yet it is refused like one past the end.
        EXPECT_EQ(UnzipEntryToBuffer(zip.get(), 3, buffer, 4, ZIP_TARGET_MEMORY), ZIP_BAD_ARGUMENT);
    }
    {
        // The second record's signature is broken: the first stays readable.
        ZipBytes bytes = builder.Build(&layout);
        // Overwrites the first byte of the record's signature.
        bytes[layout.centralHeaders[1]] = 'X';
        OpenedZip zip(bytes);
        ASSERT_NE(zip.get(), nullptr);
        std::string out;
        EXPECT_EQ(ReadWhole(zip.get(), L"a.txt", out), ZIP_MORE);
        // The third record is intact, but the way to it leads over the broken second one.
        EXPECT_EQ(ReadWhole(zip.get(), L"c.txt", out), ZIP_CORRUPT);
    }
    {
        // A name length that runs past the directory.
        ZipBytes bytes = builder.Build(&layout);
        ZipTestData::Put16(bytes, layout.centralHeaders[2] + ZipTestData::kCentralNameLength, 0xFFFF);
        // The first record's extra field now also claims to run past the directory, so not even
        // the first entry may be read. Refusing to open the archive is accepted as well.
        ZipTestData::Put16(bytes, layout.centralHeaders[0] + ZipTestData::kCentralExtraLength, 0xFFFF);
        ZipArchiveHandle* zip = OpenZipArchive(bytes.data(), static_cast<unsigned>(bytes.size()), ZIP_SOURCE_MEMORY);
        if (zip) {
            std::string out;
            for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) {
                DWORD r = ReadWhole(zip, name, out);
                EXPECT_NE(r, ZIP_OK);
                EXPECT_NE(r, ZIP_MORE);
            }
            CloseZipArchive(zip);
        }
    }
    {
        // A local header offset outside the block, and one pointing at the wrong header.
        ZipBytes bytes = builder.Build(&layout);
        ZipTestData::Put32(bytes, layout.centralHeaders[0] + ZipTestData::kCentralLocalOffset, 0x7FFFFFF0);
        // The record for "b.txt" now leads to the local header of "c.txt", a valid header of
        // another entry. Reading on would return "ccc" under the name "b.txt"; the result must be
        // ZIP_CORRUPT, and "c.txt" itself is not affected.
        ZipTestData::Put32(bytes, layout.centralHeaders[1] + ZipTestData::kCentralLocalOffset,
                           static_cast<uint32_t>(layout.localHeaders[2]));
        OpenedZip zip(bytes);
        ASSERT_NE(zip.get(), nullptr);
        std::string out;
        EXPECT_EQ(ReadWhole(zip.get(), L"a.txt", out), ZIP_CORRUPT);
        EXPECT_EQ(ReadWhole(zip.get(), L"b.txt", out), ZIP_CORRUPT);
        EXPECT_EQ(ReadWhole(zip.get(), L"c.txt", out), ZIP_MORE);
        EXPECT_EQ(out, "ccc");
    }
}

// Such entries can be found, but reading them must fail rather than hand out the packed or
// encrypted bytes as if they were the content.
TEST(ZipArchive, UnsupportedMethodsAndEncryptionAreNotUnpacked) {
    ZipTestData::Layout layout;
    const std::string data = "secret-ish data";
    for (int damage = 0; damage < 2; ++damage) {
        ZipBytes bytes = ZipTestData().AddStored("a.bin", data).Build(&layout);
        if (damage == 0) {
            // Method 12 is neither 0 for stored nor 8 for deflated. Record and local header are
            // changed alike, so the failure is due to the method and not to a contradiction
            // between them.
            ZipTestData::Put16(bytes, layout.centralHeaders[0] + 10, 12);  // method in the record
            ZipTestData::Put16(bytes, layout.localHeaders[0] + 8, 12);     // and in the local header
        } else {
            // Bit 0 of the flags marks an encrypted entry. The flags lie two bytes before the
            // method in both headers.
            ZipTestData::Put16(bytes, layout.centralHeaders[0] + 8, 1);  // encrypted flag
            ZipTestData::Put16(bytes, layout.localHeaders[0] + 6, 1);
        }
        OpenedZip zip(bytes);
        ASSERT_NE(zip.get(), nullptr);
        std::string out;
        EXPECT_EQ(ReadWhole(zip.get(), L"a.bin", out), ZIP_INFLATE_FAILED);
    }
}

TEST(ZipArchive, SameInfoIsGivenAgainAndCloseFreesTheHandle) {
    ZipBytes bytes = ZipTestData().AddDeflated("a.txt", Repeated(100)).SetUnixTimes(1, 1234567890).Build();
    // Held as a bare handle because the test closes it itself and checks the result; OpenedZip
    // would close it a second time.
    ZipArchiveHandle* zip = OpenZipArchive(bytes.data(), static_cast<unsigned>(bytes.size()), ZIP_SOURCE_MEMORY);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->kind, ZIP_HANDLE_READ);
    ASSERT_NE(zip->archive, nullptr);
    EXPECT_EQ(zip->archive->GetEntryCount(), 1);
    // An open archive object refuses to be opened again, even over the same bytes, and goes on
    // working with what it has.
    EXPECT_EQ(zip->archive->Open(bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_ALREADY_OPEN);
    int index = -1;
    ZipEntryInfo first, second;
    ASSERT_EQ(FindZipEntry(zip, L"a.txt", TRUE, &index, &first), ZIP_OK);
    ASSERT_EQ(FindZipEntry(zip, L"A.TXT", TRUE, &index, &second), ZIP_OK);
    EXPECT_EQ(memcmp(&first, &second, sizeof(first)), 0);
    // A partly read entry is closed by a lookup and starts over on the next read.
    char buffer[10];
    EXPECT_EQ(UnzipEntryToBuffer(zip, 0, buffer, 10, ZIP_TARGET_MEMORY), ZIP_MORE);
    ASSERT_EQ(FindZipEntry(zip, L"a.txt", TRUE, &index, &second), ZIP_OK);
    char again[10];
    // Without the lookup in between this call would give bytes 10 to 19. Getting the first ten
    // again shows that the lookup dropped the position.
    EXPECT_EQ(UnzipEntryToBuffer(zip, 0, again, 10, ZIP_TARGET_MEMORY), ZIP_MORE);
    EXPECT_EQ(memcmp(buffer, again, 10), 0);
    EXPECT_EQ(CloseZipArchive(zip), ZIP_OK);
    EXPECT_EQ(GetZipLastResult(), ZIP_OK);
}

// A conversion to the code page may put '?' in place of a character it lacks. The asked name would
// then become "?.txt" and find an entry it does not mean.
TEST(ZipArchive, NamesOutsideTheCodePageDoNotMatchReplacements) {
    ZipBytes bytes = ZipTestData().AddStored("?.txt", "question").Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    int index = 0;
    ZipEntryInfo info;
    // U+4E2D has no form in a single-byte code page; it must not turn into the '?' entry.
    if (GetACP() != CP_UTF8 && GetACP() != 936 && GetACP() != 950 && GetACP() != 932) {
        EXPECT_EQ(FindZipEntry(zip.get(), L"\x4E2D.txt", TRUE, &index, &info), ZIP_NOT_FOUND);
    }
    // A real question mark is an ordinary character and must still match.
    EXPECT_EQ(FindZipEntry(zip.get(), L"?.txt", TRUE, &index, &info), ZIP_OK);
}

// Covers the source below the archive reader: a block with an optional number of virtual zero
// bytes in front. Positions count those bytes too, and a read past the end gives fewer bytes and
// sets the short-read mark.
TEST(ZipArchive, MemorySourceNeverReadsPastTheBlock) {
    const unsigned char block[5] = {1, 2, 3, 4, 5};
    ZipMemorySource source(block, sizeof(block), 1);
    // Five real bytes and one virtual byte.
    EXPECT_EQ(source.Size(), 6u);
    unsigned char out[8];
    memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(source.Read(out, 3), 3u);
    EXPECT_EQ(out[0], 0);  // the leading virtual byte
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 2);
    EXPECT_FALSE(source.LastReadWasShort());
    // The position is 3 after the first read, so 3, 4 and 5 are left. Eight are asked for and
    // three come.
    EXPECT_EQ(source.Read(out, 8), 3u);
    EXPECT_EQ(out[2], 5);
    // Bytes beyond the returned count are not touched.
    EXPECT_EQ(out[3], 0xEE);
    EXPECT_TRUE(source.LastReadWasShort());
    source.Seek(100);
    EXPECT_EQ(source.Read(out, 1), 0u);
    EXPECT_TRUE(source.LastReadWasShort());
    // The largest position there is: adding the 4 bytes to it would wrap round to 3, which looks
    // like a place inside the block.
    source.Seek(~0ull);
    EXPECT_EQ(source.Read(out, 4), 0u);
    // Position 5 is the last byte: less the virtual one in front, it is block[4], which holds 5.
    source.Seek(5);
    EXPECT_EQ(source.Read(out, 4), 1u);
    EXPECT_EQ(out[0], 5);

    // A null block counts as empty whatever length is given, so nothing is read through the
    // pointer.
    ZipMemorySource none(nullptr, 10);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_EQ(none.Read(out, 4), 0u);
}

// Entries named by today's writers carry the UTF-8 flag; such a name is found by its Unicode
// form whatever the ANSI code page is, and reads back as that form.
TEST(ZipArchive, Utf8FlaggedNamesAreReadAsUtf8) {
    struct Case {
        const char* stored;    // bytes in the archive (UTF-8)
        const wchar_t* asked;  // the name a skin writes
        const wchar_t* named;  // the name the entry reads back as
    } cases[] = {
        {"skins/\xE5\x9B\xBE\xE7\x89\x87.png", L"skins/\x56FE\x7247.png", L"skins/\x56FE\x7247.png"},
        {"skins/\xE5\x9B\xBE\xE7\x89\x87.png", L"SKINS/\x56FE\x7247.PNG", L"skins/\x56FE\x7247.png"},
        {"xml/caf\xC3\xA9.xml", L"xml/caf\x00E9.xml", L"xml/caf\x00E9.xml"},
        {"\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x8E.xml", L"\x043C\x0435\x043D\x044E.xml", L"\x043C\x0435\x043D\x044E.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The flag is set for the entry added last, so the archive holds a plain name and a
        // flagged one side by side.
        ZipBytes bytes =
            ZipTestData().AddStored("first.txt", "1").AddDeflated(c.stored, "utf-8 named").SetUtf8Name().Build();
        OpenedZip zip(bytes);
        ASSERT_NE(zip.get(), nullptr);
        int index = -1;
        ZipEntryInfo info;
        ASSERT_EQ(FindZipEntry(zip.get(), c.asked, TRUE, &index, &info), ZIP_OK);
        EXPECT_EQ(index, 1);
        // The entry reads back in its stored spelling, not in the one asked for; the second case,
        // asked in capitals, shows the difference.
        EXPECT_STREQ(info.name, c.named);
        std::string data;
        EXPECT_EQ(ReadWhole(zip.get(), c.asked, data), ZIP_MORE);
        EXPECT_EQ(data, "utf-8 named");
    }
}

// Names without the flag keep the code-page rule, so existing archives read as before: a
// Latin-1 name under code page 1252 is found by its Unicode form, and UTF-8 bytes without the
// flag are code-page text, not UTF-8.
TEST(ZipArchive, UnflaggedNamesKeepTheCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "the names below are written for code page 1252, this is " << GetACP();
    ZipBytes bytes = ZipTestData()
                         .AddStored("caf\xC3\xA9.txt", "utf-8 bytes, flagged")
                         .SetUtf8Name()
                         .AddStored("caf\xC3\xA9.txt", "utf-8 bytes, no flag")
                         .AddStored("na\xEFve.png", "latin-1, no flag")
                         .Build();
    OpenedZip zip(bytes);
    ASSERT_NE(zip.get(), nullptr);
    // The names follow from how the bytes are decoded. C3 A9 is one character, U+00E9, under the
    // UTF-8 flag, but the two characters U+00C3 U+00A9 in code page 1252, so two entries with the
    // same name bytes are told apart by the flag. The byte EF is U+00EF in 1252, so asking for its
    // UTF-8 bytes as characters finds nothing.
    struct Case {
        const wchar_t* asked;
        DWORD result;
        int index;
        const char* data;
    } cases[] = {
        {L"caf\x00E9.txt", ZIP_MORE, 0, "utf-8 bytes, flagged"},
        {L"CAF\x00C9.TXT", ZIP_NOT_FOUND, -1, nullptr},  // letter case beyond ASCII is not folded
        {L"caf\x00C3\x00A9.txt", ZIP_MORE, 1, "utf-8 bytes, no flag"},
        {L"na\x00EFve.png", ZIP_MORE, 2, "latin-1, no flag"},
        {L"NA\x00EFVE.PNG", ZIP_MORE, 2, "latin-1, no flag"},
        {L"na\x00C3\x00AFve.png", ZIP_NOT_FOUND, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Neither a valid index nor the -1 of a miss, so the lookup has to write the value itself.
        int index = -2;
        ZipEntryInfo info;
        // The result in the table is that of a whole read. A lookup that finds the entry says
        // ZIP_OK where the read says ZIP_MORE; a miss gives the same code for both.
        EXPECT_EQ(FindZipEntry(zip.get(), c.asked, TRUE, &index, &info), c.result == ZIP_MORE ? ZIP_OK : c.result);
        EXPECT_EQ(index, c.index);
        if (c.data) {
            std::string data;
            EXPECT_EQ(ReadWhole(zip.get(), c.asked, data), c.result);
            EXPECT_EQ(data, c.data);
        }
    }
    ZipEntryInfo info;
    int index = -1;
    ASSERT_EQ(FindZipEntry(zip.get(), L"na\x00EFve.png", TRUE, &index, &info), ZIP_OK);
    // Reading the name back uses the same decoding as the lookup: the Latin-1 byte becomes one
    // character, and the unflagged UTF-8 bytes below stay two.
    EXPECT_STREQ(info.name, L"na\x00EFve.png");
    ASSERT_EQ(FindZipEntry(zip.get(), L"caf\x00C3\x00A9.txt", TRUE, &index, &info), ZIP_OK);
    EXPECT_STREQ(info.name, L"caf\x00C3\x00A9.txt");
}
