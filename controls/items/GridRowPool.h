// Where one grid's row records live. A load of a hundred thousand rows made as many heap blocks for
// them, one at a time; the pool carves records from blocks of many and keeps the places of deleted
// rows for the next ones. Records stay move-only owners of their images: the pool runs their
// destructors when they are handed back, and Owned hands them back by itself.
#pragma once
#include "controls/items/GridRowInfo.h"
#include <cstddef>
#include <memory>
#include <vector>

class GridRowPool {
public:
    // Gives a record back to the pool it came from.
    struct Releaser {
        GridRowPool* pool = nullptr;
        void operator()(GridRowInfo* row) const {
            if (pool && row) pool->Release(row);
        }
    };
    using Owned = std::unique_ptr<GridRowInfo, Releaser>;

    GridRowPool() = default;
    // Every record must have been handed back by then.
    ~GridRowPool() = default;
    GridRowPool(const GridRowPool&) = delete;
    GridRowPool& operator=(const GridRowPool&) = delete;

    // The row moved into a record of the pool; empty when there is no memory for it.
    Owned Make(GridRowInfo&& row);
    // Lets go of the blocks once no record is left, as a grid that empties gives its memory back.
    void Trim();
    size_t Live() const { return m_nLive; }

private:
    struct alignas(GridRowInfo) Slot {
        unsigned char bytes[sizeof(GridRowInfo)];
    };
    // Records a block: small enough that the heap keeps the block and reuses it after a clear, instead
    // of mapping fresh pages for every load.
    enum { kBlockRows = 96 };

    void Release(GridRowInfo* row);

    std::vector<std::unique_ptr<Slot[]>> m_vecBlocks;
    // Records handed out from the last block.
    size_t m_nUsedInLast = kBlockRows;
    std::vector<Slot*> m_vecFree;
    size_t m_nLive = 0;
};
