// Loading of XML documents from files and wide text, and where their nodes stand in that text.
#include "core/xml/CXmlDocument.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <string>
#include <vector>

namespace {

// What a loaded document's text was: its source and where its lines begin (offsets of the
// characters after each line break), so that a node's offset reads as a line. The lines are counted
// the first time a place is asked for, which a skin that loads cleanly never does: until then a
// file is known by its path (read again then) and a text by a copy of it.
struct SourceLines {
    CString source;
    CString path;
    CString text;
    bool counted = false;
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

// text: NUL-terminated; length: where the scan stops at the latest.
std::vector<ptrdiff_t> LineBreaks(LPCWSTR text, ptrdiff_t length = PTRDIFF_MAX) {
    std::vector<ptrdiff_t> breaks;
    for (ptrdiff_t i = 0; i < length && text[i]; ++i)
        if (text[i] == L'\n') breaks.push_back(i + 1);
    return breaks;
}

// Line and column (both from 1) of an offset into text whose breaks are given.
void LineAndColumn(const std::vector<ptrdiff_t>& breaks, ptrdiff_t offset, int& line, int& column) {
    auto after = std::upper_bound(breaks.begin(), breaks.end(), offset);
    line = static_cast<int>(after - breaks.begin()) + 1;
    const ptrdiff_t start = after == breaks.begin() ? 0 : *(after - 1);
    column = static_cast<int>(offset - start) + 1;
}

// A file's text as the parser sees it, for counting lines: UTF-16 with its mark, else UTF-8.
CString ReadFileText(LPCWSTR path) {
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return CString();
    LARGE_INTEGER length = {};
    std::vector<char> bytes;
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 && length.QuadPart < 0x4000000) {
        bytes.resize(static_cast<size_t>(length.QuadPart));
        DWORD got = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
        bytes.resize(got);
    }
    CloseHandle(file);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        const size_t count = (bytes.size() - 2) / 2;
        std::wstring wide(count, L'\0');
        std::memcpy(&wide[0], bytes.data() + 2, count * 2);
        return CString(wide.c_str());
    }
    return CString::FromUtf8(bytes.data(), static_cast<int>(bytes.size()));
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
CString DescribeParseFailure(LPCWSTR source, const pugi::xml_parse_result& result, LPCWSTR text) {
    CString line = source && *source ? source : L"XML text";
    if (text && *text) {
        int lineNumber = 1, column = 1;
        LineAndColumn(LineBreaks(text, result.offset), result.offset, lineNumber, column);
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

void CXmlDocument::RememberSource(const pugi::xml_parse_result& result, LPCWSTR source, LPCWSTR path, LPCWSTR text) {
    std::lock_guard<std::mutex> hold(SourcesLock());
    if (!result || ((!path || !*path) && (!text || !*text))) {
        Sources().erase(m_doc.internal_object());
        return;
    }
    SourceLines& lines = Sources()[m_doc.internal_object()];
    lines = SourceLines();
    lines.source = source && *source ? source : L"XML text";
    if (path && *path)
        lines.path = path;
    else
        lines.text = text;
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
        lines.breaks = LineBreaks(lines.path.IsEmpty() ? lines.text.GetString() : ReadFileText(lines.path).GetString());
        lines.text.Empty();
        lines.counted = true;
    }
    int line = 1, column = 1;
    LineAndColumn(it->second.breaks, offset, line, column);
    CString place;
    place.Format(L"%s, line %d", it->second.source.GetString(), line);
    return place;
}

pugi::xml_parse_result CXmlDocument::LoadFile(LPCWSTR path, unsigned int options, unsigned int encoding) {
    if (!path || !*path) {
        m_doc.reset();
        m_failure.Empty();
        return Failure(pugi::status_file_not_found);
    }
    if (encoding > static_cast<unsigned int>(pugi::encoding_latin1)) encoding = pugi::encoding_auto;
    pugi::xml_parse_result result = Checked(m_doc.load_file(path, WithoutAttributeWhitespaceConversion(options),
                                                            static_cast<pugi::xml_encoding>(encoding)));
    // The text again for the failure's line and column; a loaded file is read again only when a
    // place in it is asked for.
    if (!result) m_failure = DescribeParseFailure(path, result, ReadFileText(path).GetString());
    RememberSource(result, path, path, nullptr);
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
    RememberSource(result, sourceName, nullptr, text);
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
