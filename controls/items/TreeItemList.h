// The items of one tree node, column 0 first. Nearly every node has exactly one item, and a tree of
// a hundred thousand nodes made one heap block per node for it: the first item lives in the node
// record itself, the items of further columns in a vector made when a second item comes. Move-only,
// as its items are.
#pragma once
#include "controls/items/IndexWalker.h"
#include "controls/items/TreeItemInfo.h"
#include <cstddef>
#include <memory>
#include <vector>

class TreeItemList {
public:
    using iterator = IndexWalker<TreeItemList, TreeItemInfo>;
    using const_iterator = IndexWalker<const TreeItemList, const TreeItemInfo>;

    TreeItemList() = default;
    TreeItemList(TreeItemList&&) noexcept = default;
    TreeItemList& operator=(TreeItemList&&) noexcept = default;
    TreeItemList(const TreeItemList&) = delete;
    TreeItemList& operator=(const TreeItemList&) = delete;

    size_t size() const { return m_bHasFirst ? 1 + (m_pRest ? m_pRest->size() : 0) : 0; }
    bool empty() const { return !m_bHasFirst; }
    TreeItemInfo& operator[](size_t i) { return i == 0 ? m_first : (*m_pRest)[i - 1]; }
    const TreeItemInfo& operator[](size_t i) const { return i == 0 ? m_first : (*m_pRest)[i - 1]; }
    TreeItemInfo& back() { return !m_pRest || m_pRest->empty() ? m_first : m_pRest->back(); }
    TreeItemInfo& emplace_back() {
        if (!m_bHasFirst) {
            m_bHasFirst = true;
            return m_first;
        }
        if (!m_pRest) m_pRest.reset(new std::vector<TreeItemInfo>());
        m_pRest->emplace_back();
        return m_pRest->back();
    }
    void clear() {
        m_first = TreeItemInfo();
        m_pRest.reset();
        m_bHasFirst = false;
    }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    TreeItemInfo m_first;  // default-made until the node has an item
    std::unique_ptr<std::vector<TreeItemInfo>> m_pRest;
    bool m_bHasFirst = false;
};
