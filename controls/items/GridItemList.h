// The cells of one grid row, by column. Most grids have few columns, and a separate heap block per
// row for its cells cost as much as the row itself when a hundred thousand rows load: the first
// cells live in the row record, the cells of further columns in a vector beside them.
// Move-only, as its cells are.
#pragma once
#include "controls/items/IndexWalker.h"
#include "controls/items/GridItemInfo.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GridItemList {
public:
    enum { kInline = 2 };

    using iterator = IndexWalker<GridItemList, GridItemInfo>;
    using const_iterator = IndexWalker<const GridItemList, const GridItemInfo>;

    GridItemList() = default;
    GridItemList(GridItemList&&) noexcept = default;
    GridItemList& operator=(GridItemList&&) noexcept = default;
    GridItemList(const GridItemList&) = delete;
    GridItemList& operator=(const GridItemList&) = delete;

    size_t size() const { return static_cast<size_t>(m_nInline) + (m_pRest ? m_pRest->size() : 0); }
    bool empty() const { return size() == 0; }
    GridItemInfo& operator[](size_t i) { return i < kInline ? m_inline[i] : (*m_pRest)[i - kInline]; }
    const GridItemInfo& operator[](size_t i) const { return i < kInline ? m_inline[i] : (*m_pRest)[i - kInline]; }
    // Room for this many cells in all, so a row filled cell by cell grows its vector once.
    void reserve(size_t count) {
        if (count > kInline) Rest().reserve(count - kInline);
    }
    // Cells past count are dropped; new ones are empty.
    void resize(size_t count) {
        for (size_t i = count; i < m_nInline && i < kInline; ++i) m_inline[i] = GridItemInfo();
        m_nInline = static_cast<uint8_t>(count < kInline ? count : static_cast<size_t>(kInline));
        if (count > kInline)
            Rest().resize(count - kInline);
        else
            m_pRest.reset();
    }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    std::vector<GridItemInfo>& Rest() {
        if (!m_pRest) m_pRest.reset(new std::vector<GridItemInfo>());
        return *m_pRest;
    }

    GridItemInfo m_inline[kInline];  // default-made until the row has that many cells
    // The cells past the first ones; made only for a row that has them, so a row of few cells does
    // not carry an empty vector.
    std::unique_ptr<std::vector<GridItemInfo>> m_pRest;
    // Inline cells in use, at most kInline: a byte after the pointer, where a size_t took a word.
    uint8_t m_nInline = 0;
};

static_assert(sizeof(GridItemList) <= GridItemList::kInline * sizeof(GridItemInfo) + 2 * sizeof(void*),
              "a row's cells grew");
