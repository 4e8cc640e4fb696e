// A small ZIP writer for tests: stored, deflated and directory entries, optional "UT" times.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> ZipBytes;

class ZipTestData {
public:
    // Where each record of the last built archive lies, for tests that damage them.
    struct Layout {
        std::vector<size_t> localHeaders;    // offset of each entry's local header
        std::vector<size_t> centralHeaders;  // offset of each entry's directory record
        std::vector<size_t> dataOffsets;     // offset of each entry's stored data
        size_t centralDirectory = 0;
        size_t endRecord = 0;
    };

    // DOS date and time every entry gets unless SetDosTime says otherwise: 2021-06-15 12:34:56.
    static constexpr uint16_t kDefaultDosDate = ((2021 - 1980) << 9) | (6 << 5) | 15;
    static constexpr uint16_t kDefaultDosTime = (12 << 11) | (34 << 5) | (56 / 2);

    // Names are stored as given (bytes of the ANSI code page, or UTF-8 with SetUtf8Name; use '/'
    // between folders).
    ZipTestData& AddStored(const std::string& name, const std::string& data);
    ZipTestData& AddDeflated(const std::string& name, const std::string& data);
    ZipTestData& AddFile(const std::string& name, const std::string& data, bool deflate = true);
    // A folder entry: the name gets a trailing '/', no data, the DOS directory bit.
    ZipTestData& AddDirectory(const std::string& name);

    // Changes to the entry added last.
    ZipTestData& SetDosTime(uint16_t dosDate, uint16_t dosTime);
    ZipTestData& SetExternalAttributes(uint32_t attributes, uint16_t versionMadeBy = 20);
    // A "UT" extra field: flags bit 0 modification, 1 access, 2 creation; only selected times are written.
    ZipTestData& SetUnixTimes(uint8_t flags, int32_t modification, int32_t access = 0, int32_t creation = 0);
    // Marks the name as UTF-8 (general-purpose bit 11, in the local header and the directory record).
    ZipTestData& SetUtf8Name();
    // Raw extra field bytes in the directory record (replaces any "UT" field).
    ZipTestData& SetCentralExtra(const ZipBytes& extra);

    // Bytes placed before the first entry (a self-extractor stub, say).
    ZipTestData& SetPrefix(const std::string& prefix);
    ZipTestData& SetComment(const std::string& comment);

    ZipBytes Build(Layout* layout = nullptr) const;
    size_t EntryCount() const { return entries.size(); }

    // Little-endian patches for damaging a built archive.
    static void Put16(ZipBytes& bytes, size_t offset, uint16_t value);
    static void Put32(ZipBytes& bytes, size_t offset, uint32_t value);
    static uint32_t Get32(const ZipBytes& bytes, size_t offset);
    // Raw deflate (no zlib header) of data, as ZIP stores it.
    static ZipBytes Deflate(const std::string& data);

    // Field offsets inside a directory record and a local header.
    static constexpr size_t kCentralCrc = 16, kCentralCompressedSize = 20, kCentralSize = 24, kCentralNameLength = 28,
                            kCentralExtraLength = 30, kCentralLocalOffset = 42;
    static constexpr size_t kLocalCrc = 14, kLocalCompressedSize = 18, kLocalSize = 22;
    static constexpr size_t kEndEntryCount = 10, kEndTotalCount = 8, kEndDirectorySize = 12, kEndDirectoryOffset = 16;

private:
    struct Entry {
        std::string name;
        std::string data;
        bool deflate = false;
        uint16_t dosDate = kDefaultDosDate;
        uint16_t dosTime = kDefaultDosTime;
        uint32_t externalAttributes = 0x20;
        uint16_t versionMadeBy = 20;
        uint16_t generalFlags = 0;
        ZipBytes centralExtra;
        ZipBytes localExtra;
    };
    std::vector<Entry> entries;
    std::string prefix;
    std::string comment;
};
