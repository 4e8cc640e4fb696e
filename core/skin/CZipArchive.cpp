// Skin archive reader: a ZIP archive held in a memory block, and the handle functions over it.
#include "core/skin/CZipArchive.h"
#include <cstring>
#include <unzip.h>
#include <zlib.h>

namespace {

// One value for the whole process, shared by all handles: a later call on another handle
// overwrites it.
DWORD lastResult = ZIP_OK;

// Hands its argument back, so a handle function can record and return a result in one expression.
DWORD Remember(DWORD result) {
    lastResult = result;
    return result;
}

unzFile Unz(void* handle) { return static_cast<unzFile>(handle); }

// A CRC mismatch shares its result with failed inflation: either way the entry's data is unusable.
// Codes not listed, UNZ_ERRNO among them, become a read error.
DWORD FromUnzipError(int err) {
    switch (err) {
        case UNZ_OK:
            return ZIP_OK;
        case UNZ_BADZIPFILE:
            return ZIP_CORRUPT;
        case UNZ_CRCERROR:
            return ZIP_INFLATE_FAILED;
        case UNZ_PARAMERROR:
            return ZIP_BAD_ARGUMENT;
        default:
            return ZIP_READ_ERROR;
    }
}

// Built byte by byte, so p needs no alignment. The bytes 'U' 'T' (0x55, 0x54) give 0x5455, the tag
// compared in ApplyExtendedTimestamp.
uint16_t ReadLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The date sits in the high word and the time in the low word. DOS times carry no zone and are
// taken as local time here. An impossible date gives a zero FILETIME; if only the step to UTC
// fails, the local value is returned.
FILETIME FileTimeFromDos(uint32_t dosDateTime) {
    FILETIME local{}, utc{};
    if (!DosDateTimeToFileTime(static_cast<WORD>(dosDateTime >> 16), static_cast<WORD>(dosDateTime & 0xFFFF), &local))
        return FILETIME{};
    if (!LocalFileTimeToFileTime(&local, &utc)) return local;
    return utc;
}

FILETIME FileTimeFromUnix(int32_t seconds) {
    // 100-ns ticks between 1601-01-01 and 1970-01-01 (UTC).
    const int64_t epochTicks = 116444736000000000LL;
    // The seconds are signed, so times before 1970 work too: -1 gives the epoch less 10,000,000
    // ticks. Even the smallest int32_t leaves the sum positive, so the cast to unsigned loses
    // nothing.
    uint64_t ticks = static_cast<uint64_t>(epochTicks + static_cast<int64_t>(seconds) * 10000000LL);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// The "UT" extended timestamp: a flag byte, then the times it selects in the order
// modification, access, creation. Only bytes inside the block (and the field) are read.
void ApplyExtendedTimestamp(const unsigned char* extra, size_t length, ZipEntryInfo& info) {
    size_t pos = 0;
    // Four bytes are the tag and length of a field. Because blockLength is cut to what is
    // available, pos never passes length and the unsigned subtraction cannot wrap.
    while (length - pos >= 4) {
        uint16_t tag = ReadLE16(extra + pos);
        size_t blockLength = ReadLE16(extra + pos + 2);
        const unsigned char* block = extra + pos + 4;
        size_t available = length - pos - 4;
        if (blockLength > available) blockLength = available;
        if (tag == 0x5455) {
            if (blockLength < 1) return;
            unsigned char flags = block[0];
            size_t at = 1;
            FILETIME* targets[3] = {&info.modificationTime, &info.accessTime, &info.creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1 << bit))) continue;
                // at starts at 1 and the block has at least one byte, so this cannot wrap either.
                // With flags 3 and a 5-byte block, the modification time is read, at becomes 5,
                // and the missing access time ends the loop, keeping the value it had before.
                if (blockLength - at < 4) break;
                *targets[bit] = FileTimeFromUnix(static_cast<int32_t>(ReadLE32(block + at)));
                at += 4;
            }
            return;
        }
        pos += 4 + blockLength;
    }
}

// The low byte holds DOS attributes and the high word a Unix mode.
DWORD AttributesFromExternal(uint32_t external) {
    const uint32_t dos = external & 0xFF;
    const uint32_t unixMode = external >> 16;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    // Either half can mark a directory: DOS bit 0x10, or the Unix file type bits, so mode 0040755
    // counts and 0100644 does not.
    if ((dos & 0x10) || (unixMode & 0170000) == 0040000) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (dos & 0x20) attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (dos & 0x02) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (dos & 0x04) attributes |= FILE_ATTRIBUTE_SYSTEM;
    if ((dos & 0x01) || !(unixMode & 0200)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Writers mark a UTF-8 name with general-purpose bit 11; other names are in the ANSI code page.
const unsigned long kUtf8NameFlag = 0x800;

UINT NameCodePage(bool utf8Name) { return utf8Name ? CP_UTF8 : CP_ACP; }

// Stored bytes to the info record's name field, truncated but always terminated.
void CopyEntryName(const std::string& stored, bool utf8Name, WCHAR (&target)[260]) {
    target[0] = 0;
    // The conversion takes an int length, so longer names are refused here; the target is already
    // an empty string by then.
    if (stored.empty() || stored.size() > 0x7FFFFFFF) return;
    const int storedLength = static_cast<int>(stored.size());
    const UINT codePage = NameCodePage(utf8Name);
    // The first call only measures and the second converts. With flags 0, malformed UTF-8 becomes
    // replacement characters instead of failing the call.
    int wideLength = MultiByteToWideChar(codePage, 0, stored.data(), storedLength, nullptr, 0);
    if (wideLength <= 0) return;
    std::vector<WCHAR> wide(static_cast<size_t>(wideLength) + 1, 0);
    MultiByteToWideChar(codePage, 0, stored.data(), storedLength, wide.data(), wideLength);
    size_t count = static_cast<size_t>(wideLength);
    // 259 characters leave room for the terminator in the 260-element field.
    if (count > 259) count = 259;
    memcpy(target, wide.data(), count * sizeof(WCHAR));
    target[count] = 0;
}

// A lookup name as an entry of that kind stores it (UTF-8 or the ANSI code page); false when it
// has no exact form there.
bool ToArchiveName(LPCWSTR name, int length, bool utf8Name, std::string& out) {
    out.clear();
    // WideCharToMultiByte fails on a length of 0, so the empty name is answered before it.
    if (length == 0) return true;
    // GetACP gives the real code page number where CP_ACP would hide it. If the system's ANSI code
    // page is itself UTF-8, the tests below must see that, since the call fails for UTF-8 when
    // given a default-character pointer.
    const UINT codePage = utf8Name ? CP_UTF8 : static_cast<UINT>(GetACP());
    // UTF-8 takes no default-character question; an unpaired surrogate has no exact form.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
    int bytes = WideCharToMultiByte(codePage, flags, name, length, nullptr, 0, nullptr, usedDefaultOut);
    if (bytes <= 0) return false;
    std::vector<char> buffer(static_cast<size_t>(bytes) + 1, 0);
    usedDefault = FALSE;
    WideCharToMultiByte(codePage, flags, name, length, buffer.data(), bytes, nullptr, usedDefaultOut);
    // A substituted character would turn the request into a different name, which could then match
    // the wrong entry.
    if (usedDefault) return false;
    out.assign(buffer.data(), static_cast<size_t>(bytes));
    return true;
}

// Folds A to Z only and ignores the locale. Bytes of multi-byte UTF-8 characters are all above
// 0x7F and stay intact, so accented letters still differ by case.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Open builds the keys of foldedNames with this and FindEntry its lookups; both must fold alike or
// entries cannot be found.
std::string FoldedName(const std::string& name) {
    std::string folded(name);
    for (char& c : folded) c = FoldAscii(c);
    return folded;
}

// Either pointer may be null when the caller does not want that output.
void MarkNotFound(int* index, ZipEntryInfo* info) {
    if (index) *index = -1;
    if (info) {
        memset(info, 0, sizeof(*info));
        info->index = -1;
    }
}

// The reader of a handle, or the reason there is none.
DWORD CheckHandle(ZipArchiveHandle* handle) {
    if (!handle) return ZIP_BAD_ARGUMENT;
    if (handle->kind != ZIP_HANDLE_READ || !handle->archive) return ZIP_NOT_READ_HANDLE;
    return ZIP_OK;
}

}  // namespace

CZipArchive::~CZipArchive() { Close(); }

DWORD CZipArchive::Open(const void* block, unsigned length) {
    if (zipFile) return ZIP_ALREADY_OPEN;
    if (!block) return ZIP_BAD_ARGUMENT;
    // A block that starts with the end record has no entry data before it, as in an empty archive;
    // the source is told so through its last argument.
    const bool endRecordFirst = length >= 4 && memcmp(block, "PK\x05\x06", 4) == 0;
    source = std::make_unique<ZipMemorySource>(block, length, endRecordFirst ? 1 : 0);
    zlib_filefunc64_def functions;
    // The unzip code reads through these functions, so source must outlive zipFile; Close keeps
    // that order.
    source->FillFileFunctions(&functions);
    unzFile file = unzOpen2_64("memory", &functions);
    if (!file) {
        source.reset();
        return ZIP_CORRUPT;
    }
    // Stored before the directory is read, so that Close can release it on the failure path below
    // and the destructor can if an allocation throws.
    zipFile = file;

    unz_global_info64 global{};
    if (unzGetGlobalInfo64(file, &global) != UNZ_OK) {
        Close();
        return ZIP_CORRUPT;
    }
    entries.clear();
    foldedNames.clear();
    directoryDamaged = false;
    if (global.number_entry == 0) return ZIP_OK;

    int err = unzGoToFirstFile(file);
    while (err == UNZ_OK) {
        unz_file_info64 fileInfo{};
        err = unzGetCurrentFileInfo64(file, &fileInfo, nullptr, 0, nullptr, 0, nullptr, 0);
        if (err != UNZ_OK) break;
        DirectoryEntry entry;
        entry.utf8Name = (fileInfo.flag & kUtf8NameFlag) != 0;
        // The record is read twice because the name's length is known only after the first read.
        // The assignment uses that length rather than the terminator.
        if (fileInfo.size_filename > 0) {
            std::vector<char> name(fileInfo.size_filename + 1, 0);
            err = unzGetCurrentFileInfo64(file, nullptr, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                          nullptr, 0);
            if (err != UNZ_OK) break;
            entry.name.assign(name.data(), fileInfo.size_filename);
        }
        unz64_file_pos position{};
        err = unzGetFilePos64(file, &position);
        if (err != UNZ_OK) break;
        // The saved position lets GoToEntry return straight to this record without walking the
        // directory again.
        entry.directoryOffset = position.pos_in_zip_directory;
        entry.entryNumber = position.num_of_file;
        // Must come before the push_back: the current size is the index the new entry will get.
        // Numbers are therefore appended in ascending order, which the early break in FindEntry
        // relies on.
        foldedNames[FoldedName(entry.name)].push_back(static_cast<int>(entries.size()));
        entries.push_back(std::move(entry));
        err = unzGoToNextFile(file);
    }
    // A damaged record does not fail Open. If 10 entries are announced and the seventh cannot be
    // read, the first six stay usable, and a lookup that misses reports ZIP_CORRUPT.
    directoryDamaged = err != UNZ_END_OF_LIST_OF_FILE && entries.size() < global.number_entry;
    return ZIP_OK;
}

// May be called repeatedly. The open entry goes first, then the unzip handle, and only then the
// source they read from.
void CZipArchive::Close() {
    if (zipFile) {
        CloseEntry();
        unzClose(Unz(zipFile));
        zipFile = nullptr;
    }
    source.reset();
    entries.clear();
    foldedNames.clear();
    directoryDamaged = false;
    // Without this, an archive opened later in the same object could answer GetEntryInfo from the
    // old archive's cache.
    infoIndex = -1;
}

// Moves the unzip code's current entry, on which the information and open calls then act. Its
// checks also cover GetEntryInfo and OpenEntryForReading, which pass their index on unchecked.
DWORD CZipArchive::GoToEntry(int index) {
    if (!zipFile) return ZIP_NOT_READ_HANDLE;
    if (index < 0 || index >= GetEntryCount()) return ZIP_BAD_ARGUMENT;
    unz64_file_pos position;
    position.pos_in_zip_directory = entries[static_cast<size_t>(index)].directoryOffset;
    position.num_of_file = entries[static_cast<size_t>(index)].entryNumber;
    return FromUnzipError(unzGoToFilePos64(Unz(zipFile), &position));
}

DWORD CZipArchive::FindEntry(LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfo* info) {
    if (!zipFile) return ZIP_NOT_READ_HANDLE;
    if (!name) {
        MarkNotFound(index, info);
        return ZIP_BAD_ARGUMENT;
    }
    // The scan stops at 256 characters, so a name of 255 is the longest that can match; anything
    // longer is treated as not found.
    const size_t wideLength = wcsnlen(name, 256);
    int found = -1;
    if (wideLength < 256) {
        // The name is asked for in both encodings; each entry answers only to its own.
        for (bool utf8Name : {false, true}) {
            std::string wanted;
            // A name the ANSI code page cannot express may still belong to a UTF-8 entry, so only
            // this pass is given up.
            if (!ToArchiveName(name, static_cast<int>(wideLength), utf8Name, wanted)) continue;
            auto candidates = foldedNames.find(FoldedName(wanted));
            if (candidates == foldedNames.end()) continue;
            // Directory order: the first match wins.
            for (int i : candidates->second) {
                // Matters in the second pass: with entry 5 found as ANSI, a UTF-8 candidate 3 may
                // still replace it, while candidate 8 ends the loop.
                if (found >= 0 && i >= found) break;
                const DirectoryEntry& entry = entries[static_cast<size_t>(i)];
                // Both kinds of name share one map, and equal bytes can mean different characters
                // in the two encodings.
                if (entry.utf8Name != utf8Name) continue;
                // The map ignores ASCII case, so an exact search has to compare the stored bytes
                // again.
                if (ignoreCase || entry.name == wanted) {
                    found = i;
                    break;
                }
            }
        }
    }
    if (found < 0) {
        MarkNotFound(index, info);
        // With part of the directory unread, the entry may exist in that part, so its absence
        // cannot be claimed.
        return directoryDamaged ? ZIP_CORRUPT : ZIP_NOT_FOUND;
    }
    // A successful lookup ends any read in progress, even of the same entry: the next ReadEntry
    // starts from the first byte. A miss leaves the read alone.
    CloseEntry();
    ZipEntryInfo built;
    DWORD result = GetEntryInfo(found, &built);
    if (result != ZIP_OK) {
        MarkNotFound(index, info);
        return result;
    }
    if (index) *index = found;
    if (info) *info = built;
    return ZIP_OK;
}

DWORD CZipArchive::GetEntryInfo(int index, ZipEntryInfo* info) {
    if (!info) return ZIP_BAD_ARGUMENT;
    // The test for a negative index is needed because infoIndex is -1 while the cache is empty.
    if (index >= 0 && index == infoIndex) {
        *info = infoCache;
        return ZIP_OK;
    }
    DWORD result = GoToEntry(index);
    if (result != ZIP_OK) return result;
    unzFile file = Unz(zipFile);
    unz_file_info64 fileInfo{};
    int err = unzGetCurrentFileInfo64(file, &fileInfo, nullptr, 0, nullptr, 0, nullptr, 0);
    if (err != UNZ_OK) return FromUnzipError(err);
    std::vector<unsigned char> extra(fileInfo.size_file_extra);
    if (!extra.empty()) {
        err = unzGetCurrentFileInfo64(file, nullptr, nullptr, 0, extra.data(), static_cast<uLong>(extra.size()),
                                      nullptr, 0);
        if (err != UNZ_OK) return FromUnzipError(err);
    }

    ZipEntryInfo built;
    memset(&built, 0, sizeof(built));
    built.index = index;
    CopyEntryName(entries[static_cast<size_t>(index)].name, entries[static_cast<size_t>(index)].utf8Name, built.name);
    built.attributes = AttributesFromExternal(static_cast<uint32_t>(fileInfo.external_fa));
    FILETIME dosTime = FileTimeFromDos(static_cast<uint32_t>(fileInfo.dosDate));
    built.accessTime = dosTime;
    built.creationTime = dosTime;
    built.modificationTime = dosTime;
    // Must follow the DOS time: that fills all three fields, and the extended timestamp, which is
    // in UTC and finer than the 2-second DOS steps, replaces just those it contains.
    if (!extra.empty()) ApplyExtendedTimestamp(extra.data(), extra.size(), built);
    // Sizes beyond 32 bits are capped, not wrapped: 5 GiB reads as 0xFFFFFFFF, where a plain cast
    // would give 1 GiB.
    built.compressedSize =
        fileInfo.compressed_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(fileInfo.compressed_size);
    built.uncompressedSize =
        fileInfo.uncompressed_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(fileInfo.uncompressed_size);

    // The cache is filled only here, after every step succeeded, so a failed call leaves the
    // earlier entry's information valid.
    infoIndex = index;
    infoCache = built;
    *info = built;
    return ZIP_OK;
}

// Safe to call with no entry open. The streaming flag prevents a second unzCloseCurrentFile after
// ReadEntry has already made that call.
void CZipArchive::CloseEntry() {
    if (openEntryStreaming && zipFile) unzCloseCurrentFile(Unz(zipFile));
    openEntry = -1;
    openEntryStreaming = false;
    openEntryDelivered = 0;
    openEntryDeclared = 0;
}

// On failure no entry is left open, so the next ReadEntry tries the opening again.
DWORD CZipArchive::OpenEntryForReading(int index) {
    CloseEntry();
    DWORD result = GoToEntry(index);
    if (result != ZIP_OK) return result;
    unzFile file = Unz(zipFile);
    unz_file_info64 fileInfo{};
    int err = unzGetCurrentFileInfo64(file, &fileInfo, nullptr, 0, nullptr, 0, nullptr, 0);
    if (err != UNZ_OK) return FromUnzipError(err);
    // Only plain stored and deflated data can be unpacked.
    if ((fileInfo.flag & 1) || (fileInfo.compression_method != 0 && fileInfo.compression_method != Z_DEFLATED))
        return ZIP_INFLATE_FAILED;
    err = unzOpenCurrentFile(file);
    // Opening compares the local header with the directory record; a disagreement comes back as
    // UNZ_BADZIPFILE.
    if (err != UNZ_OK) return err == UNZ_BADZIPFILE ? ZIP_CORRUPT : ZIP_READ_ERROR;
    openEntry = index;
    openEntryStreaming = true;
    openEntryDelivered = 0;
    openEntryDeclared = fileInfo.uncompressed_size;
    openEntryCompressed = fileInfo.compressed_size;
    openEntryCrc = fileInfo.crc;
    openEntryMethod = static_cast<int>(fileInfo.compression_method);
    return ZIP_OK;
}

// The whole entry in one step, straight from the archive's memory: its data must lie inside the
// block, unpack to exactly the declared size and match the CRC. On false nothing counts as
// delivered and the unzip code's state is untouched, so the streaming read can start over.
bool CZipArchive::UnpackWholeEntryInPlace(void* buffer) {
    // Empty entries, and sizes that do not fit zlib's 32-bit counters, are left to the streaming
    // read.
    if (openEntryDeclared == 0 || openEntryDeclared > 0xFFFFFFFFu || openEntryCompressed > 0xFFFFFFFFu) return false;
    // The data's position is known only once the entry is open, because the local header before it
    // varies in length.
    const unsigned char* in = source->Span(unzGetCurrentFileZStreamPos64(Unz(zipFile)), openEntryCompressed);
    if (!in) return false;
    const uInt declared = static_cast<uInt>(openEntryDeclared);
    if (openEntryMethod == 0) {
        // Only openEntryCompressed bytes of the span were checked, while the copy takes the
        // declared size; unequal sizes could read past it.
        if (openEntryCompressed != openEntryDeclared) return false;
        memcpy(buffer, in, declared);
    } else {
        z_stream stream{};
        // Negative window bits select raw deflate data, since ZIP entries carry no zlib header or
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
        stream.next_in = const_cast<Bytef*>(in);
        stream.avail_in = static_cast<uInt>(openEntryCompressed);
        stream.next_out = static_cast<Bytef*>(buffer);
        stream.avail_out = declared;
        // All input and the full output space are supplied at once, so anything but Z_STREAM_END
        // means the data is damaged, cut short or longer than declared.
        const int result = inflate(&stream, Z_FINISH);
        const bool whole = result == Z_STREAM_END && stream.total_out == declared;
        inflateEnd(&stream);
        if (!whole) return false;
    }
    return crc32(0L, static_cast<const Bytef*>(buffer), declared) == openEntryCrc;
}

DWORD CZipArchive::ReadEntry(int index, void* buffer, unsigned size) {
    if (!zipFile) return ZIP_NOT_READ_HANDLE;
    if (index < 0 || index >= GetEntryCount() || (!buffer && size > 0)) return ZIP_BAD_ARGUMENT;
    // Another index drops the entry being read and starts the new one at its beginning; the same
    // index continues.
    if (index != openEntry) {
        DWORD result = OpenEntryForReading(index);
        if (result != ZIP_OK) return result;
    }

    unsigned got = 0;
    // Tried only before any byte was delivered and when the buffer holds the whole entry. On false
    // the loop below starts from the first byte and overwrites whatever was left in the buffer.
    if (openEntryStreaming && openEntryDelivered == 0 && size >= openEntryDeclared && UnpackWholeEntryInPlace(buffer)) {
        unzCloseCurrentFile(Unz(zipFile));
        openEntryStreaming = false;
        got = static_cast<unsigned>(openEntryDeclared);
        openEntryDelivered = openEntryDeclared;
    }
    if (openEntryStreaming) {
        unsigned char* out = static_cast<unsigned char*>(buffer);
        while (got < size) {
            unsigned chunk = size - got;
            // unzReadCurrentFile returns its count as an int, so each request is kept well below 2
            // GiB.
            if (chunk > 0x40000000u) chunk = 0x40000000u;
            int read = unzReadCurrentFile(Unz(zipFile), out + got, chunk);
            if (read < 0) {
                CloseEntry();
                return read == UNZ_ERRNO ? ZIP_READ_ERROR : ZIP_INFLATE_FAILED;
            }
            // Zero means the end of the data; the checks below decide whether it came too early.
            if (read == 0) break;
            got += static_cast<unsigned>(read);
        }
        openEntryDelivered += got;
    }

    if (openEntryDelivered == openEntryDeclared) {
        // The whole entry came out: it counts only when its CRC matches too.
        if (openEntryStreaming) {
            // Closing is what compares the CRC in the streaming case, once all the data has been
            // read.
            int err = unzCloseCurrentFile(Unz(zipFile));
            openEntryStreaming = false;
            if (err != UNZ_OK) {
                CloseEntry();
                return err == UNZ_CRCERROR ? ZIP_INFLATE_FAILED : FromUnzipError(err);
            }
        }
        // The last bytes are also returned as ZIP_MORE. A 100-byte entry read 64 bytes at a time
        // gives 64 and ZIP_MORE, 36 and ZIP_MORE, then ZIP_OK with no data; a further call starts
        // over.
        if (got > 0) return ZIP_MORE;
        CloseEntry();
        return ZIP_OK;
    }
    // A full buffer says nothing about the end, so the entry stays open at this position for the
    // next call.
    if (got == size) return ZIP_MORE;
    // The data ended before the declared size.
    CloseEntry();
    return ZIP_READ_ERROR;
}

DWORD GetZipLastResult() { return lastResult; }

// The block is read in place for as long as the handle lives, so the caller must keep it unchanged
// until CloseZipArchive.
ZipArchiveHandle* OpenZipArchive(const void* source, unsigned length, int sourceKind) {
    if (sourceKind != ZIP_SOURCE_MEMORY || !source) {
        Remember(ZIP_BAD_ARGUMENT);
        return nullptr;
    }
    try {
        std::unique_ptr<CZipArchive> archive(new CZipArchive);
        DWORD result = archive->Open(source, length);
        if (result != ZIP_OK) {
            Remember(result);
            return nullptr;
        }
        std::unique_ptr<ZipArchiveHandle> handle(new ZipArchiveHandle);
        handle->kind = ZIP_HANDLE_READ;
        // Ownership moves only after the handle has been allocated; if that allocation throws, the
        // unique_ptr still frees the archive.
        handle->archive = archive.release();
        Remember(ZIP_OK);
        return handle.release();
    } catch (...) {
        // Out of memory while reading the directory.
        Remember(ZIP_READ_ERROR);
        return nullptr;
    }
}

DWORD FindZipEntry(ZipArchiveHandle* handle, LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfo* info) {
    DWORD result = CheckHandle(handle);
    if (result != ZIP_OK) return Remember(result);
    try {
        return Remember(handle->archive->FindEntry(name, ignoreCase, index, info));
    } catch (...) {
        // Puts the outputs into the same state as an ordinary miss, so callers need not tell the
        // two apart.
        MarkNotFound(index, info);
        return Remember(ZIP_READ_ERROR);
    }
}

DWORD UnzipEntryToBuffer(ZipArchiveHandle* handle, int index, void* buffer, unsigned size, int targetKind) {
    DWORD result = CheckHandle(handle);
    if (result != ZIP_OK) return Remember(result);
    if (targetKind != ZIP_TARGET_MEMORY) return Remember(ZIP_BAD_ARGUMENT);
    try {
        return Remember(handle->archive->ReadEntry(index, buffer, size));
    } catch (...) {
        return Remember(ZIP_READ_ERROR);
    }
}

// Frees the archive, whose destructor closes it, and then the handle itself, so the pointer must
// not be used after ZIP_OK. A handle that CheckHandle refuses is not freed.
DWORD CloseZipArchive(ZipArchiveHandle* handle) {
    DWORD result = CheckHandle(handle);
    if (result != ZIP_OK) return Remember(result);
    delete handle->archive;
    handle->archive = nullptr;
    handle->kind = 0;
    delete handle;
    return Remember(ZIP_OK);
}
