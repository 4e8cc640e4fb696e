/*
 * InsertAt clamps its index to the ends of the array, while RemoveAt ignores a bad start and
 * shortens a count that is too large.
 */
#include "platform/CStringArray.h"

void CStringArray::InsertAt(int i, const CString& s) {
    if (i < 0) i = 0;
    if (i > GetSize()) i = GetSize();
    m_items.insert(m_items.begin() + i, s);
}

void CStringArray::RemoveAt(int i, int count) {
    if (i < 0 || i >= GetSize() || count <= 0) return;
    int end = i + count > GetSize() ? GetSize() : i + count;
    m_items.erase(m_items.begin() + i, m_items.begin() + end);
}
