// CZipCachePool: the memory of unpacked archive entries, taken from large blocks. Clearing the
// cache keeps the blocks, so a skin reload unpacks into memory the process already touched.
#pragma once
#include <windows.h>
#include <vector>

class CZipCachePool {
public:
    // Every entry up to this size fits in one block.
    static const size_t BlockSize = 0x400000;

    CZipCachePool() = default;
    ~CZipCachePool() { Release(); }
    CZipCachePool(const CZipCachePool&) = delete;
    CZipCachePool& operator=(const CZipCachePool&) = delete;

    // Zero-filled memory for size bytes (1..BlockSize), or null.
    BYTE* Allocate(size_t size);
    // Gives back the most recent allocation (an entry that failed to unpack); others stay.
    void FreeLast(BYTE* data);
    BOOL Owns(const BYTE* data) const;
    // Every allocation ends; the blocks are kept for reuse.
    void Reset();
    // Every allocation ends and the blocks go back to the system.
    void Release();

private:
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
