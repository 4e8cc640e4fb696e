// One attribute of a parsed XML element: a copyable handle that reads as empty when it refers to nothing.
#pragma once
#include "platform/Afx.h"
#include <pugixml.hpp>

class CXmlAttribute {
public:
    CXmlAttribute() = default;
    explicit CXmlAttribute(pugi::xml_attribute attr) : m_attr(attr) {}

    BOOL IsValid() const { return m_attr ? TRUE : FALSE; }
    LPCWSTR GetName() const { return m_attr.name(); }
    LPCWSTR GetValue() const { return m_attr.value(); }
    CXmlAttribute GetNextAttribute() const { return CXmlAttribute(m_attr.next_attribute()); }

private:
    pugi::xml_attribute m_attr;
};
