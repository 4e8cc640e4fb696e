/*
 * Moves row records into slots carved from blocks of kBlockRows, taking released slots first; Trim
 * gives the blocks back, but only while no record is live.
 */
#include "controls/items/GridRowPool.h"
#include <new>
#include <utility>

GridRowPool::Owned GridRowPool::Make(GridRowInfo&& row) {
    Slot* slot = nullptr;
    if (!m_vecFree.empty()) {
        slot = m_vecFree.back();
        m_vecFree.pop_back();
    } else {
        if (m_nUsedInLast == kBlockRows) {
            std::unique_ptr<Slot[]> block(new (std::nothrow) Slot[kBlockRows]);
            // The row has not been moved from yet, so the caller still has it when memory runs
            // out.
            if (!block) return Owned(nullptr, Releaser{this});
            m_vecBlocks.push_back(std::move(block));
            m_nUsedInLast = 0;
        }
        slot = &m_vecBlocks.back()[m_nUsedInLast++];
    }
    GridRowInfo* made = new (slot->bytes) GridRowInfo(std::move(row));
    ++m_nLive;
    return Owned(made, Releaser{this});
}

void GridRowPool::Release(GridRowInfo* row) {
    row->~GridRowInfo();
    --m_nLive;
    m_vecFree.push_back(reinterpret_cast<Slot*>(row));
}

void GridRowPool::Trim() {
    if (m_nLive != 0) return;
    m_vecFree.clear();
    m_vecFree.shrink_to_fit();
    m_vecBlocks.clear();
    // Counts as full, so the next Make allocates a block before it indexes the now empty
    // m_vecBlocks.
    m_nUsedInLast = kBlockRows;
}
