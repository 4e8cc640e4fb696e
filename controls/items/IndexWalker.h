// A forward iterator over anything indexed from 0 with operator[]: the item lists keep their first
// entries inside the record and the rest apart, so no pointer walks them all.
#pragma once
#include <cstddef>

template <class List, class Item>
class IndexWalker {
public:
    IndexWalker(List* list, size_t at) : m_list(list), m_at(at) {}
    Item& operator*() const { return (*m_list)[m_at]; }
    Item* operator->() const { return &(*m_list)[m_at]; }
    IndexWalker& operator++() {
        ++m_at;
        return *this;
    }
    bool operator==(const IndexWalker& other) const { return m_at == other.m_at; }
    bool operator!=(const IndexWalker& other) const { return m_at != other.m_at; }

private:
    List* m_list;
    size_t m_at;
};
