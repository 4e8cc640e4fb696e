// Skin archive reader: a ZIP archive held in a memory block, and the handle functions over it.
#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "core/skin/ZipArchiveHandle.h"
#include "core/skin/ZipEntryInfo.h"
#include "core/skin/ZipMemorySource.h"

// Results of the archive functions.
constexpr DWORD ZIP_OK = 0;
constexpr DWORD ZIP_NOT_FOUND = 0x500;
constexpr DWORD ZIP_MORE = 0x600;        // data delivered; more may follow (counts as success)
constexpr DWORD ZIP_CORRUPT = 0x700;     // damaged entry header or not a ZIP archive
constexpr DWORD ZIP_READ_ERROR = 0x800;  // read error or short read
constexpr DWORD ZIP_BAD_ARGUMENT = 0x10000;
constexpr DWORD ZIP_NOT_READ_HANDLE = 0x80000;
constexpr DWORD ZIP_ALREADY_OPEN = 0x1000000;
constexpr DWORD ZIP_INFLATE_FAILED = 0x5000000;

// Source and target kinds; only memory is offered.
constexpr int ZIP_SOURCE_MEMORY = 3;
constexpr int ZIP_TARGET_MEMORY = 3;

class CZipArchive {
public:
    CZipArchive() = default;
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Reads the end record and the central directory of the archive in block (not copied).
    DWORD Open(const void* block, unsigned length);
    void Close();
    BOOL IsOpen() const { return zipFile != nullptr; }

    // Number of entries whose directory records could be read.
    int GetEntryCount() const { return static_cast<int>(entries.size()); }
    DWORD FindEntry(LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfo* info);
    DWORD GetEntryInfo(int index, ZipEntryInfo* info);
    // Delivers up to size bytes of the entry's data, continuing where the last call on the
    // same entry stopped.
    DWORD ReadEntry(int index, void* buffer, unsigned size);

private:
    struct DirectoryEntry {
        std::string name;          // stored bytes
        bool utf8Name;             // general-purpose bit 11: the name is UTF-8, not the ANSI code page
        uint64_t directoryOffset;  // position of its directory record for the unzip code
        uint64_t entryNumber;
    };

    DWORD GoToEntry(int index);
    DWORD OpenEntryForReading(int index);
    void CloseEntry();
    bool UnpackWholeEntryInPlace(void* buffer);

    std::unique_ptr<ZipMemorySource> source;
    void* zipFile = nullptr;  // the unzip code's handle
    std::vector<DirectoryEntry> entries;
    // Entry numbers in directory order under their ASCII-lower-cased stored names, for quick lookups.
    std::unordered_map<std::string, std::vector<int>> foldedNames;
    bool directoryDamaged = false;  // the walk stopped at a damaged record

    int openEntry = -1;               // entry open for reading, -1 = none
    bool openEntryStreaming = false;  // the unzip code still holds it open
    uint64_t openEntryDelivered = 0;
    uint64_t openEntryDeclared = 0;
    uint64_t openEntryCompressed = 0;
    unsigned long openEntryCrc = 0;
    int openEntryMethod = 0;

    int infoIndex = -1;  // entry whose information is in infoCache
    ZipEntryInfo infoCache{};
};

// The result of the last archive call in this process.
DWORD GetZipLastResult();

// Opens an archive in a memory block (sourceKind 3); null on failure, see GetZipLastResult.
ZipArchiveHandle* OpenZipArchive(const void* source, unsigned length, int sourceKind);
// Finds an entry by name; on a miss *index = -1 and info is zeroed with index -1.
DWORD FindZipEntry(ZipArchiveHandle* handle, LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfo* info);
// Unpacks an entry into buffer (targetKind 3). ZIP_MORE: bytes delivered, call again to go on;
// once the whole entry came out it has been checked against its size and CRC. ZIP_OK: nothing left.
DWORD UnzipEntryToBuffer(ZipArchiveHandle* handle, int index, void* buffer, unsigned size, int targetKind);
DWORD CloseZipArchive(ZipArchiveHandle* handle);
