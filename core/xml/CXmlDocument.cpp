// Loading of XML documents from files and wide text.
#include "core/xml/CXmlDocument.h"

namespace {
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

// "<source>: <reason> at offset N[, line L]"; the line is counted only when the text is given.
CString DescribeParseFailure(LPCWSTR source, const pugi::xml_parse_result& result, LPCWSTR text) {
    CString line;
    line.Format(L"%s: %hs at offset %lld", source && *source ? source : L"XML text", result.description(),
                static_cast<long long>(result.offset));
    if (text) {
        int lineNumber = 1;
        for (ptrdiff_t i = 0; i < result.offset && text[i]; ++i)
            if (text[i] == L'\n') ++lineNumber;
        line.AppendFormat(L", line %d", lineNumber);
    }
    return line;
}
}  // namespace

pugi::xml_parse_result CXmlDocument::LoadFile(LPCWSTR path, unsigned int options, unsigned int encoding) {
    if (!path || !*path) {
        m_doc.reset();
        m_failure.Empty();
        return Failure(pugi::status_file_not_found);
    }
    if (encoding > static_cast<unsigned int>(pugi::encoding_latin1)) encoding = pugi::encoding_auto;
    pugi::xml_parse_result result = Checked(m_doc.load_file(path, WithoutAttributeWhitespaceConversion(options),
                                                            static_cast<pugi::xml_encoding>(encoding)));
    if (!result) m_failure = DescribeParseFailure(path, result, nullptr);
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
