// A parsed XML document that owns its tree; nodes taken from it live as long as it does.
#pragma once
#include "core/xml/CXmlNode.h"
#include <string>

class CXmlDocument {
public:
    CXmlDocument() = default;
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // The file is read as raw bytes; encoding 0 detects it.
    pugi::xml_parse_result LoadFile(LPCWSTR path, unsigned int options = pugi::parse_default,
                                    unsigned int encoding = 0);
    // Wide NUL-terminated text, whatever its declaration names; sourceName is what a failure
    // description calls it (the archive entry it came from, say).
    pugi::xml_parse_result LoadText(LPCWSTR text, unsigned int options = pugi::parse_default,
                                    LPCWSTR sourceName = nullptr);

    // Why the last load failed, for the log: its source, the parser's reason and the offset (in
    // characters, with the line when the text was at hand); empty when it loaded or none was tried.
    CString DescribeFailure() const;

    CXmlNode GetChild(LPCWSTR name) const;

    // Where a node of a loaded document stands, for the log: "<source>, line N"; empty for a node
    // of no document this class loaded (or one whose text was not at hand).
    static CString PlaceOf(const pugi::xml_node& node);

private:
    pugi::xml_parse_result Checked(pugi::xml_parse_result result);
    // Keeps what PlaceOf needs of the file (the bytes it was parsed from, in the encoding asked) or
    // text just loaded, or forgets it when the load failed.
    void RememberSource(const pugi::xml_parse_result& result, LPCWSTR source, std::string fileBytes,
                        unsigned int encoding, LPCWSTR text);

    pugi::xml_document m_doc;
    CString m_failure;
};
