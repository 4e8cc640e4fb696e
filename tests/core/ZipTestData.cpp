// A small ZIP writer for tests: stored, deflated and directory entries, optional "UT" times.
#include "tests/core/ZipTestData.h"
#include <zlib.h>

namespace {

// Writes the low byte first, as ZIP records need, and drops bits above the lower 16: 0x12345
// becomes 45 23.
void Append16(ZipBytes& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

// Low half first, so the signature 0x04034b50 comes out as the bytes 50 4B 03 04, "PK" and then 3,
// 4.
void Append32(ZipBytes& out, uint32_t v) {
    Append16(out, v & 0xFFFF);
    Append16(out, v >> 16);
}

void AppendBytes(ZipBytes& out, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + size);
}

}  // namespace

// Copies name and data into a new last entry; nothing is packed until Build. The setters for
// times, attributes, flags and extra fields change the last entry only, so call them straight
// after the Add they belong to. A repeated name makes a second entry.
ZipTestData& ZipTestData::AddFile(const std::string& name, const std::string& data, bool deflate) {
    Entry entry;
    entry.name = name;
    entry.data = data;
    entry.deflate = deflate;
    entries.push_back(entry);
    return *this;
}

ZipTestData& ZipTestData::AddStored(const std::string& name, const std::string& data) {
    return AddFile(name, data, false);
}

ZipTestData& ZipTestData::AddDeflated(const std::string& name, const std::string& data) {
    return AddFile(name, data, true);
}

// A trailing slash is what marks a directory in a ZIP name, so "docs" is stored as "docs/", with
// no data.
ZipTestData& ZipTestData::AddDirectory(const std::string& name) {
    std::string folder = name;
    if (folder.empty() || folder.back() != '/') folder += '/';
    AddFile(folder, std::string(), false);
    // 0x10 is the DOS directory attribute. It is set after AddFile, when back() is the new entry.
    entries.back().externalAttributes = 0x10;
    return *this;
}

ZipTestData& ZipTestData::SetDosTime(uint16_t dosDate, uint16_t dosTime) {
    if (!entries.empty()) {
        entries.back().dosDate = dosDate;
        entries.back().dosTime = dosTime;
    }
    return *this;
}

// The high byte of versionMadeBy names the host system, which tells a reader how to interpret the
// attributes, so the two are set together.
ZipTestData& ZipTestData::SetExternalAttributes(uint32_t attributes, uint16_t versionMadeBy) {
    if (!entries.empty()) {
        entries.back().externalAttributes = attributes;
        entries.back().versionMadeBy = versionMadeBy;
    }
    return *this;
}

// Times are written only for the flag bits set, in the order modification, access, creation. With
// flags 3 the body is 1 + 4 + 4 = 9 bytes and the whole field 13. Both extra fields of the entry
// are replaced, so a different central one must be set afterwards with SetCentralExtra.
ZipTestData& ZipTestData::SetUnixTimes(uint8_t flags, int32_t modification, int32_t access, int32_t creation) {
    if (entries.empty()) return *this;
    ZipBytes body;
    body.push_back(flags);
    if (flags & 1) Append32(body, static_cast<uint32_t>(modification));
    if (flags & 2) Append32(body, static_cast<uint32_t>(access));
    if (flags & 4) Append32(body, static_cast<uint32_t>(creation));
    ZipBytes field;
    field.push_back('U');
    field.push_back('T');
    Append16(field, static_cast<uint32_t>(body.size()));
    field.insert(field.end(), body.begin(), body.end());
    entries.back().centralExtra = field;
    entries.back().localExtra = field;
    return *this;
}

// Bit 11 declares the name to be UTF-8. The name's bytes are not converted, so the caller must
// pass them in that encoding.
ZipTestData& ZipTestData::SetUtf8Name() {
    if (!entries.empty()) entries.back().generalFlags |= 0x800;
    return *this;
}

// Leaves the local extra field as it was, so the two records of one entry can differ.
ZipTestData& ZipTestData::SetCentralExtra(const ZipBytes& extra) {
    if (!entries.empty()) entries.back().centralExtra = extra;
    return *this;
}

ZipTestData& ZipTestData::SetPrefix(const std::string& text) {
    prefix = text;
    return *this;
}

ZipTestData& ZipTestData::SetComment(const std::string& text) {
    comment = text;
    return *this;
}

ZipBytes ZipTestData::Deflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits give a raw deflate stream without the zlib header and checksum, which
    // is the form ZIP entries hold.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return ZipBytes();
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to write
    // the whole stream.
    ZipBytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Writes the prefix, each local header with its data, the central directory, then the end record
// and comment. It changes no member, so it can be called again after more entries are added. The
// positions in layout index the returned bytes, prefix included, while the offsets stored in the
// records leave it out: with a 100-byte prefix the first local header is at 100 but recorded as 0.
ZipBytes ZipTestData::Build(Layout* layout) const {
    Layout where;
    ZipBytes out(prefix.begin(), prefix.end());
    ZipBytes central;
    std::vector<ZipBytes> packed;
    std::vector<uint32_t> crcs;
    // Packing comes first because the local header, written ahead of the data, already holds the
    // packed size and checksum. The CRC covers the unpacked bytes.
    for (const Entry& e : entries) {
        packed.push_back(e.deflate ? Deflate(e.data) : ZipBytes(e.data.begin(), e.data.end()));
        crcs.push_back(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
    }
    // Offsets in the records count from the first local header, as writers that prepend a stub do.
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const uint16_t method = e.deflate ? 8 : 0;
        where.localHeaders.push_back(out.size());
        Append32(out, 0x04034b50);
        Append16(out, 20);
        Append16(out, e.generalFlags);
        Append16(out, method);
        Append16(out, e.dosTime);
        Append16(out, e.dosDate);
        Append32(out, crcs[i]);
        Append32(out, static_cast<uint32_t>(packed[i].size()));
        Append32(out, static_cast<uint32_t>(e.data.size()));
        Append16(out, static_cast<uint32_t>(e.name.size()));
        // The data begins after 30 fixed bytes, the name and this local extra field: a 5-byte name
        // and 13-byte extra put it 48 bytes past the header. The central extra length may differ
        // and cannot be used for this.
        Append16(out, static_cast<uint32_t>(e.localExtra.size()));
        AppendBytes(out, e.name.data(), e.name.size());
        AppendBytes(out, e.localExtra.data(), e.localExtra.size());
        where.dataOffsets.push_back(out.size());
        AppendBytes(out, packed[i].data(), packed[i].size());
    }
    where.centralDirectory = out.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        where.centralHeaders.push_back(out.size());
        Append32(out, 0x02014b50);
        Append16(out, e.versionMadeBy);
        Append16(out, 20);
        Append16(out, e.generalFlags);
        Append16(out, e.deflate ? 8 : 0);
        Append16(out, e.dosTime);
        Append16(out, e.dosDate);
        Append32(out, crcs[i]);
        Append32(out, static_cast<uint32_t>(packed[i].size()));
        Append32(out, static_cast<uint32_t>(e.data.size()));
        Append16(out, static_cast<uint32_t>(e.name.size()));
        Append16(out, static_cast<uint32_t>(e.centralExtra.size()));
        // Entry comment length, starting disk and internal attributes, all zero.
        Append16(out, 0);
        Append16(out, 0);
        Append16(out, 0);
        Append32(out, e.externalAttributes);
        Append32(out, static_cast<uint32_t>(where.localHeaders[i] - prefix.size()));
        AppendBytes(out, e.name.data(), e.name.size());
        AppendBytes(out, e.centralExtra.data(), e.centralExtra.size());
    }
    // Measured before the end record is appended, so that it covers the central headers alone.
    const size_t directorySize = out.size() - where.centralDirectory;
    where.endRecord = out.size();
    Append32(out, 0x06054b50);
    Append16(out, 0);
    Append16(out, 0);
    // The count is stored twice: entries on this disk and entries in total, equal in a single-disk
    // archive.
    Append16(out, static_cast<uint32_t>(entries.size()));
    Append16(out, static_cast<uint32_t>(entries.size()));
    Append32(out, static_cast<uint32_t>(directorySize));
    Append32(out, static_cast<uint32_t>(where.centralDirectory - prefix.size()));
    Append16(out, static_cast<uint32_t>(comment.size()));
    AppendBytes(out, comment.data(), comment.size());
    if (layout) *layout = where;
    return out;
}

// Overwrites bytes in place and never grows the buffer; a value that would cross the end is not
// written at all.
void ZipTestData::Put16(ZipBytes& bytes, size_t offset, uint16_t value) {
    if (offset + 2 > bytes.size()) return;
    bytes[offset] = static_cast<unsigned char>(value & 0xFF);
    bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

// Each half is checked on its own: in 10 bytes, offset 8 writes the low half and skips the high
// one.
void ZipTestData::Put32(ZipBytes& bytes, size_t offset, uint32_t value) {
    Put16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
    Put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// Returns 0 when fewer than four bytes remain, which looks the same as a stored 0.
uint32_t ZipTestData::Get32(const ZipBytes& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) return 0;
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}
