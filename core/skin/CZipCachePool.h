// CZipCachePool: the memory of unpacked archive entries, taken from large blocks. Clearing the
// cache keeps the blocks, so a skin reload unpacks into memory the process already touched. The
// blocks are few (MaxBlocks): an archive of a few megabytes may name a thousand entries that each
// unpack to a full block, and the process would commit gigabytes.
#pragma once
#include <windows.h>
#include <vector>

class CZipCachePool {
public:
    // Every entry up to this size fits in one block.
    static const size_t BlockSize = 0x400000;
    // The most blocks the pool takes from the system: 64 MB.
    static const size_t MaxBlocks = 16;

    CZipCachePool() = default;
    ~CZipCachePool() { Release(); }
    CZipCachePool(const CZipCachePool&) = delete;
    CZipCachePool& operator=(const CZipCachePool&) = delete;

    // Zero-filled memory for size bytes (1..BlockSize), or null (also when no block has room).
    BYTE* Allocate(size_t size);
    // Whether Allocate(size) finds room within MaxBlocks.
    BOOL HasRoomFor(size_t size) const;
    // Gives back the most recent allocation (an entry that failed to unpack); others stay.
    void FreeLast(BYTE* data);
    BOOL Owns(const BYTE* data) const;
    // Every allocation ends; the blocks are kept for reuse.
    void Reset();
    // Every allocation ends and the blocks go back to the system.
    void Release();

private:
    static size_t Rounded(size_t size) { return (size + 15) & ~static_cast<size_t>(15); }
    // The first block from current on with room for rounded bytes; blocks.size() when none has.
    size_t BlockWithRoom(size_t rounded) const;

    struct Block {
        BYTE* base;
        size_t used;
        size_t dirty;  // bytes written since the system handed the block out
    };
    std::vector<Block> blocks;
    size_t current = 0;  // block allocations come from; earlier ones are full
    BYTE* last = nullptr;
    size_t lastSize = 0;
};
