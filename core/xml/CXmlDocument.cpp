// Loading of XML documents from files and wide text, and where their nodes stand in that text.
#include "core/xml/CXmlDocument.h"
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <string>
#include <vector>

namespace {

// What a loaded document's text was: its source and where its lines begin (offsets of the
// characters after each line break), so that a node's offset reads as a line. The lines are counted
// the first time a place is asked for, which a skin that loads cleanly never does: until then a
// file is known by the bytes it was parsed from and a text by a copy of it. The file is not read
// again: an editor may hold it open, or have changed it, by then.
struct SourceLines {
    CString source;
    std::string bytes;
    pugi::xml_encoding encoding = pugi::encoding_auto;
    CString text;
    bool counted = false;
    bool lost = false;  // the text could not be decoded for counting (no memory for it)
    std::vector<ptrdiff_t> breaks;
};

std::mutex& SourcesLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// Keyed by the document's root, which every node of it reaches.
std::unordered_map<const void*, SourceLines>& Sources() {
    // Never destroyed: documents with static storage may go after it.
    static auto* sources = new std::unordered_map<const void*, SourceLines>;
    return *sources;
}

// A line ends at LF, CR LF or a lone CR, as the parser's end-of-line handling and an editor read it.
// text: NUL-terminated, or of the given length; limit: where the scan stops at the latest.
std::vector<ptrdiff_t> LineBreaks(const wchar_t* text, ptrdiff_t length, ptrdiff_t limit = PTRDIFF_MAX) {
    std::vector<ptrdiff_t> breaks;
    const ptrdiff_t end = std::min(length, limit);
    for (ptrdiff_t i = 0; i < end && text[i]; ++i) {
        if (text[i] == L'\n' || (text[i] == L'\r' && (i + 1 >= length || text[i + 1] != L'\n')))
            breaks.push_back(i + 1);
    }
    return breaks;
}

// Line and column (both from 1) of an offset into text whose breaks are given.
void LineAndColumn(const std::vector<ptrdiff_t>& breaks, ptrdiff_t offset, int& line, int& column) {
    auto after = std::upper_bound(breaks.begin(), breaks.end(), offset);
    line = static_cast<int>(after - breaks.begin()) + 1;
    const ptrdiff_t start = after == breaks.begin() ? 0 : *(after - 1);
    column = static_cast<int>(offset - start) + 1;
}

// The whole file, opened as the parser's own reads open it: another program (an editor) may hold it
// open for writing meanwhile.
pugi::xml_parse_status ReadFileBytes(LPCWSTR path, std::string& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return pugi::status_file_not_found;
    pugi::xml_parse_status status = pugi::status_ok;
    LARGE_INTEGER length = {};
    if (!GetFileSizeEx(file, &length)) {
        status = pugi::status_io_error;
    } else if (length.QuadPart > 0x7FFFFFFF) {
        status = pugi::status_out_of_memory;
    } else {
        try {
            bytes.resize(static_cast<size_t>(length.QuadPart));
            DWORD got = 0;
            if (!bytes.empty() && !ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr))
                status = pugi::status_io_error;
            bytes.resize(got);
        } catch (const std::bad_alloc&) {
            bytes.clear();
            status = pugi::status_out_of_memory;
        }
    }
    CloseHandle(file);
    return status;
}

bool IsXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsXmlNameByte(unsigned char c) {
    return c >= 0x80 || std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
}

// Whether an XML declaration at the start of data names Latin-1, read as the parser reads it.
bool DeclaresLatin1(const unsigned char* data, size_t size) {
    if (size < 6 || std::memcmp(data, "<?xml", 5) != 0 || !IsXmlSpace(data[5])) return false;
    size_t i = 6;
    while (i + 1 < size && data[i] != '?' && !(data[i] == 'e' && data[i + 1] == 'n')) ++i;
    if (i + 8 > size || std::memcmp(data + i, "encoding", 8) != 0) return false;
    i += 8;
    while (i < size && IsXmlSpace(data[i])) ++i;
    if (i >= size || data[i++] != '=') return false;
    while (i < size && IsXmlSpace(data[i])) ++i;
    if (i >= size || (data[i] != '"' && data[i] != '\'')) return false;
    const unsigned char quote = data[i++];
    const size_t start = i;
    while (i < size && IsXmlNameByte(data[i])) ++i;
    if (i >= size || data[i] != quote) return false;
    const std::string name(reinterpret_cast<const char*>(data + start), i - start);
    return _stricmp(name.c_str(), "iso-8859-1") == 0 || _stricmp(name.c_str(), "latin1") == 0;
}

// The encoding the parser takes a file's bytes to be in: the caller's, or its own guess from a
// byte-order mark, the first characters and the declaration.
pugi::xml_encoding ParserEncoding(pugi::xml_encoding asked, const unsigned char* data, size_t size) {
    switch (asked) {
        case pugi::encoding_auto:
            break;
        case pugi::encoding_utf16:
        case pugi::encoding_wchar:
            return pugi::encoding_utf16_le;
        case pugi::encoding_utf32:
            return pugi::encoding_utf32_le;
        default:
            return asked;
    }
    if (size < 4) return pugi::encoding_utf8;
    const unsigned char d0 = data[0], d1 = data[1], d2 = data[2], d3 = data[3];
    if ((d0 == 0 && d1 == 0 && d2 == 0xFE && d3 == 0xFF) || (d0 == 0 && d1 == 0 && d2 == 0 && d3 == '<'))
        return pugi::encoding_utf32_be;
    if ((d0 == 0xFF && d1 == 0xFE && d2 == 0 && d3 == 0) || (d0 == '<' && d1 == 0 && d2 == 0 && d3 == 0))
        return pugi::encoding_utf32_le;
    if ((d0 == 0xFE && d1 == 0xFF) || (d0 == 0 && d1 == '<')) return pugi::encoding_utf16_be;
    if ((d0 == 0xFF && d1 == 0xFE) || (d0 == '<' && d1 == 0)) return pugi::encoding_utf16_le;
    return DeclaresLatin1(data, size) ? pugi::encoding_latin1 : pugi::encoding_utf8;
}

// A file's text as the parser decodes it into wide characters, so that an offset into the parsed
// document is one into this text: UTF-8 through the parser's own decoder (which drops invalid
// bytes), the rest unit by unit as it converts them.
std::wstring ParserText(const std::string& bytes, pugi::xml_encoding asked) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    const pugi::xml_encoding encoding = ParserEncoding(asked, data, size);
    std::wstring text;
    switch (encoding) {
        case pugi::encoding_utf16_le:
        case pugi::encoding_utf16_be: {
            const bool big = encoding == pugi::encoding_utf16_be;
            text.resize(size / 2);
            for (size_t i = 0; i < text.size(); ++i)
                text[i] =
                    static_cast<wchar_t>(big ? data[2 * i] << 8 | data[2 * i + 1] : data[2 * i + 1] << 8 | data[2 * i]);
            break;
        }
        case pugi::encoding_utf32_le:
        case pugi::encoding_utf32_be: {
            const bool big = encoding == pugi::encoding_utf32_be;
            for (size_t i = 0; i + 4 <= size; i += 4) {
                const unsigned char* p = data + i;
                const uint32_t c = big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                                       : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                if (c < 0x10000) {
                    text.push_back(static_cast<wchar_t>(c));
                } else {
                    text.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
                    text.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                }
            }
            break;
        }
        case pugi::encoding_latin1:
            text.assign(data, data + size);
            break;
        default:
            text = pugi::as_wide(bytes);
            break;
    }
    return text;
}

// Tabs and line breaks inside attribute values stay as written.
unsigned int WithoutAttributeWhitespaceConversion(unsigned int options) {
    return options & ~static_cast<unsigned int>(pugi::parse_wconv_attribute);
}

pugi::xml_parse_result Failure(pugi::xml_parse_status status) {
    pugi::xml_parse_result r;
    r.status = status;
    r.offset = 0;
    return r;
}

// "<source>, line L, column C: <reason> at offset N"; without the text at hand, the offset alone.
CString DescribeParseFailure(LPCWSTR source, const pugi::xml_parse_result& result, const wchar_t* text,
                             ptrdiff_t length = PTRDIFF_MAX) {
    CString line = source && *source ? source : L"XML text";
    if (text && *text) {
        int lineNumber = 1, column = 1;
        LineAndColumn(LineBreaks(text, length, result.offset), result.offset, lineNumber, column);
        line.AppendFormat(L", line %d, column %d", lineNumber, column);
    }
    line.AppendFormat(L": %hs at offset %lld", result.description(), static_cast<long long>(result.offset));
    return line;
}
}  // namespace

CXmlDocument::~CXmlDocument() {
    std::lock_guard<std::mutex> hold(SourcesLock());
    Sources().erase(m_doc.internal_object());
}

void CXmlDocument::RememberSource(const pugi::xml_parse_result& result, LPCWSTR source, std::string fileBytes,
                                  unsigned int encoding, LPCWSTR text) {
    std::lock_guard<std::mutex> hold(SourcesLock());
    if (!result || (fileBytes.empty() && (!text || !*text))) {
        Sources().erase(m_doc.internal_object());
        return;
    }
    SourceLines& lines = Sources()[m_doc.internal_object()];
    lines = SourceLines();
    lines.source = source && *source ? source : L"XML text";
    if (!fileBytes.empty()) {
        lines.bytes = std::move(fileBytes);
        lines.encoding = static_cast<pugi::xml_encoding>(encoding);
    } else {
        lines.text = text;
    }
}

CString CXmlDocument::PlaceOf(const pugi::xml_node& node) {
    if (!node) return CString();
    const ptrdiff_t offset = node.offset_debug();
    if (offset < 0) return CString();
    std::lock_guard<std::mutex> hold(SourcesLock());
    auto it = Sources().find(node.root().internal_object());
    if (it == Sources().end()) return CString();
    SourceLines& lines = it->second;
    if (!lines.counted) {
        try {
            if (lines.bytes.empty()) {
                lines.breaks = LineBreaks(lines.text.GetString(), lines.text.GetLength());
            } else {
                const std::wstring text = ParserText(lines.bytes, lines.encoding);
                lines.breaks = LineBreaks(text.c_str(), static_cast<ptrdiff_t>(text.size()));
            }
        } catch (const std::bad_alloc&) {
            lines.lost = true;
        }
        lines.text.Empty();
        std::string().swap(lines.bytes);
        lines.counted = true;
    }
    if (lines.lost) return CString();
    int line = 1, column = 1;
    LineAndColumn(lines.breaks, offset, line, column);
    CString place;
    place.Format(L"%s, line %d", lines.source.GetString(), line);
    return place;
}

pugi::xml_parse_result CXmlDocument::LoadFile(LPCWSTR path, unsigned int options, unsigned int encoding) {
    if (!path || !*path) {
        m_doc.reset();
        m_failure.Empty();
        return Failure(pugi::status_file_not_found);
    }
    if (encoding > static_cast<unsigned int>(pugi::encoding_latin1)) encoding = pugi::encoding_auto;
    // Read once: the bytes parsed are the bytes whose lines a place counts, even when the file
    // changes or is held open by another program afterwards.
    std::string bytes;
    const pugi::xml_parse_status read = ReadFileBytes(path, bytes);
    pugi::xml_parse_result result =
        Checked(read != pugi::status_ok
                    ? Failure(read)
                    : m_doc.load_buffer(bytes.data(), bytes.size(), WithoutAttributeWhitespaceConversion(options),
                                        static_cast<pugi::xml_encoding>(encoding)));
    if (!result) {
        std::wstring text;
        try {
            text = ParserText(bytes, static_cast<pugi::xml_encoding>(encoding));
        } catch (const std::bad_alloc&) {
            text.clear();  // the offset alone then
        }
        m_failure = DescribeParseFailure(path, result, text.c_str(), static_cast<ptrdiff_t>(text.size()));
    }
    RememberSource(result, path, std::move(bytes), encoding, nullptr);
    return result;
}

pugi::xml_parse_result CXmlDocument::LoadText(LPCWSTR text, unsigned int options, LPCWSTR sourceName) {
    if (!text) {
        m_doc.reset();
        m_failure.Empty();
        return Failure(pugi::status_io_error);
    }
    pugi::xml_parse_result result = Checked(m_doc.load_string(text, WithoutAttributeWhitespaceConversion(options)));
    if (!result) m_failure = DescribeParseFailure(sourceName, result, text);
    RememberSource(result, sourceName, std::string(), 0, text);
    return result;
}

CString CXmlDocument::DescribeFailure() const { return m_failure; }

// A failed parse may leave a partial tree behind; callers must see none.
pugi::xml_parse_result CXmlDocument::Checked(pugi::xml_parse_result result) {
    m_failure.Empty();
    if (!result) m_doc.reset();
    return result;
}

CXmlNode CXmlDocument::GetChild(LPCWSTR name) const { return CXmlNode(name ? m_doc.child(name) : pugi::xml_node()); }
