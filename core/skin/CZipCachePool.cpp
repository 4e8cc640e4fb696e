// Bump allocation over blocks from VirtualAlloc; fresh pages come zeroed from the system.
#include "core/skin/CZipCachePool.h"
#include <algorithm>
#include <cstring>

// The search starts at current and never looks back, so room left in an earlier block stays unused
// until Reset.
size_t CZipCachePool::BlockWithRoom(size_t rounded) const {
    size_t at = current;
    while (at < blocks.size() && blocks[at].used + rounded > BlockSize) ++at;
    return at;
}

BOOL CZipCachePool::HasRoomFor(size_t size) const {
    if (size == 0 || size > BlockSize) return FALSE;
    return BlockWithRoom(Rounded(size)) < blocks.size() || blocks.size() < MaxBlocks;
}

BYTE* CZipCachePool::Allocate(size_t size) {
    if (!HasRoomFor(size)) return nullptr;
    // Sizes go up to a multiple of 16, so 20 bytes take 32 and each address handed out stays
    // 16-byte aligned.
    const size_t rounded = Rounded(size);
    current = BlockWithRoom(rounded);
    if (current == blocks.size()) {
        void* base = VirtualAlloc(nullptr, BlockSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        // On failure current equals blocks.size(), which is why FreeLast checks current before it
        // indexes.
        if (!base) return nullptr;
        blocks.push_back(Block{static_cast<BYTE*>(base), 0, 0});
    }
    Block& block = blocks[current];
    BYTE* data = block.base + block.used;
    // Memory used before a reset holds old entries: zero what was written there.
    if (block.used < block.dirty) memset(data, 0, std::min(rounded, block.dirty - block.used));
    block.used += rounded;
    // dirty is a high-water mark: after 4096 bytes were used and a Reset, a 32-byte request clears
    // just its own 32 bytes.
    if (block.used > block.dirty) block.dirty = block.used;
    last = data;
    lastSize = rounded;
    return data;
}

void CZipCachePool::FreeLast(BYTE* data) {
    if (!data || data != last || current >= blocks.size()) return;
    Block& block = blocks[current];
    // Only used moves back; dirty stays, so Allocate zeroes these bytes before handing them out
    // again.
    if (block.base + block.used - lastSize == data) block.used -= lastSize;
    last = nullptr;
    lastSize = 0;
}

BOOL CZipCachePool::Owns(const BYTE* data) const {
    for (const Block& block : blocks)
        if (data >= block.base && data < block.base + BlockSize) return TRUE;
    return FALSE;
}

void CZipCachePool::Reset() {
    // dirty must survive here, or Allocate would return old contents as zeroed memory.
    for (Block& block : blocks) block.used = 0;
    current = 0;
    last = nullptr;
    lastSize = 0;
}

void CZipCachePool::Release() {
    for (const Block& block : blocks) VirtualFree(block.base, 0, MEM_RELEASE);
    blocks.clear();
    current = 0;
    last = nullptr;
    lastSize = 0;
}
