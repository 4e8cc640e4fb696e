// Where a node stands in its document's text (the rest of the handle is header-only).
#include "core/xml/CXmlNode.h"
#include "core/xml/CXmlDocument.h"

CString CXmlNode::DescribePlace() const { return CXmlDocument::PlaceOf(m_node); }
