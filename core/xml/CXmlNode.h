// One node of a parsed XML document: a copyable handle; navigation from an invalid node stays invalid.
#pragma once
#include "core/xml/CXmlAttribute.h"

class CXmlNode {
public:
    CXmlNode() = default;
    explicit CXmlNode(pugi::xml_node node) : m_node(node) {}

    BOOL IsValid() const { return m_node ? TRUE : FALSE; }
    LPCWSTR GetName() const { return m_node.name(); }
    CXmlNode GetChild(LPCWSTR name) const { return CXmlNode(name ? m_node.child(name) : pugi::xml_node()); }
    CXmlNode GetFirstChild() const { return CXmlNode(m_node.first_child()); }
    CXmlNode GetNextSibling() const { return CXmlNode(m_node.next_sibling()); }
    CXmlNode GetNextNamedSibling(LPCWSTR name) const {
        return CXmlNode(name ? m_node.next_sibling(name) : pugi::xml_node());
    }
    CXmlAttribute GetAttribute(LPCWSTR name) const {
        return CXmlAttribute(name ? m_node.attribute(name) : pugi::xml_attribute());
    }
    CXmlAttribute GetFirstAttribute() const { return CXmlAttribute(m_node.first_attribute()); }
    // The same node of the same document.
    bool operator==(const CXmlNode& other) const { return m_node == other.m_node; }
    // "<file>, line N" of the node, for the log; empty when not known.
    CString DescribePlace() const;

private:
    pugi::xml_node m_node;
};
