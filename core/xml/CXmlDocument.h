// A parsed XML document that owns its tree; nodes taken from it live as long as it does.
#pragma once
#include "core/xml/CXmlNode.h"

class CXmlDocument {
public:
    CXmlDocument() = default;
    ~CXmlDocument() = default;
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // The file is read as raw bytes; encoding 0 detects it.
    pugi::xml_parse_result LoadFile(LPCWSTR path, unsigned int options = pugi::parse_default,
                                    unsigned int encoding = 0);
    // Wide NUL-terminated text, whatever its declaration names.
    pugi::xml_parse_result LoadText(LPCWSTR text, unsigned int options = pugi::parse_default);

    CXmlNode GetChild(LPCWSTR name) const;

private:
    pugi::xml_parse_result Checked(pugi::xml_parse_result result);

    pugi::xml_document m_doc;
};
