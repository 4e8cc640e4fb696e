// Attributes of one element that the code loading it reads itself (a tab control's "tab", a
// layout's "layout-div"): the object made from the element refuses them, and that is no misspelling.
#pragma once
#include "platform/Afx.h"
#include "core/xml/CXmlNode.h"
#include <initializer_list>
#include <vector>

class CAttributesReadElsewhere {
public:
    // For as long as this lives, on this thread, the named attributes of element are not logged
    // when its object refuses them. Scopes nest.
    CAttributesReadElsewhere(CXmlNode element, std::initializer_list<LPCWSTR> names);
    ~CAttributesReadElsewhere();
    CAttributesReadElsewhere(const CAttributesReadElsewhere&) = delete;
    CAttributesReadElsewhere& operator=(const CAttributesReadElsewhere&) = delete;

    // Whether a scope now open names that attribute of that element.
    static BOOL Covers(const CXmlNode& element, LPCWSTR name);

private:
    CXmlNode m_element;
    std::vector<LPCWSTR> m_names;
    CAttributesReadElsewhere* m_outer;
};
