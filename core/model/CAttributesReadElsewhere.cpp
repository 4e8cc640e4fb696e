// The open scopes form a chain per thread, innermost first.
#include "core/model/CAttributesReadElsewhere.h"

namespace {
// Keeps a per-thread chain of open scopes linked through the scope objects themselves; Covers
// walks it outwards from the newest and compares names exactly, case included.
thread_local CAttributesReadElsewhere* t_innermost = nullptr;
}  // namespace

CAttributesReadElsewhere::CAttributesReadElsewhere(CXmlNode element, std::initializer_list<LPCWSTR> names)
    : m_element(element), m_names(names), m_outer(t_innermost) {
    t_innermost = this;
}

// Puts the outer scope back, so scopes must close in reverse order and on the thread that opened
// them.
CAttributesReadElsewhere::~CAttributesReadElsewhere() { t_innermost = m_outer; }

BOOL CAttributesReadElsewhere::Covers(const CXmlNode& element, LPCWSTR name) {
    if (!name) return FALSE;
    for (const CAttributesReadElsewhere* scope = t_innermost; scope; scope = scope->m_outer) {
        if (!(scope->m_element == element)) continue;
        for (LPCWSTR known : scope->m_names) {
            if (wcscmp(known, name) == 0) return TRUE;
        }
    }
    return FALSE;
}
