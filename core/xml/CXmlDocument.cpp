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
}  // namespace

pugi::xml_parse_result CXmlDocument::LoadFile(LPCWSTR path, unsigned int options, unsigned int encoding) {
    if (!path || !*path) {
        m_doc.reset();
        return Failure(pugi::status_file_not_found);
    }
    if (encoding > static_cast<unsigned int>(pugi::encoding_latin1)) encoding = pugi::encoding_auto;
    return Checked(m_doc.load_file(path, WithoutAttributeWhitespaceConversion(options),
                                   static_cast<pugi::xml_encoding>(encoding)));
}

pugi::xml_parse_result CXmlDocument::LoadText(LPCWSTR text, unsigned int options) {
    if (!text) {
        m_doc.reset();
        return Failure(pugi::status_io_error);
    }
    return Checked(m_doc.load_string(text, WithoutAttributeWhitespaceConversion(options)));
}

// A failed parse may leave a partial tree behind; callers must see none.
pugi::xml_parse_result CXmlDocument::Checked(pugi::xml_parse_result result) {
    if (!result) m_doc.reset();
    return result;
}

CXmlNode CXmlDocument::GetChild(LPCWSTR name) const { return CXmlNode(name ? m_doc.child(name) : pugi::xml_node()); }
