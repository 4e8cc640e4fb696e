// Walks the blocks of a GIF file held in memory and cuts it into single-frame GIFs. Every read is
// checked against the bytes that remain: a block that would run past the end, or that lies about
// its sizes, ends the walk like an unknown block, and the walker says where and why.
#pragma once
#include "controls/basic/GifFrameInfo.h"
#include <cstddef>
#include <vector>

class CGifBlockWalker {
public:
    enum BlockKind {
        BLOCK_NONE = 0,
        BLOCK_APPLICATION = 1,
        BLOCK_COMMENT = 2,
        BLOCK_GRAPHIC_CONTROL = 3,
        BLOCK_PLAIN_TEXT = 4,
        BLOCK_IMAGE = 5,
        BLOCK_TRAILER = 6,
    };

    // The bytes stay the caller's and must outlive the walker.
    CGifBlockWalker(const BYTE* data, size_t length);

    // Header, logical screen descriptor and global colour table all inside the bytes.
    bool ReadHeader();
    int GetScreenWidth() const { return m_screenWidth; }
    int GetScreenHeight() const { return m_screenHeight; }

    // Back to the first block after the global colour table.
    void Reset();
    // The block at the cursor and its whole length (0 for BLOCK_NONE).
    BlockKind PeekBlock(size_t& length);
    // Steps over the block at the cursor; false for BLOCK_NONE.
    bool NextBlock();
    // Steps over everything up to and including the next image or plain text block.
    bool NextFrame();
    // The next frame as a GIF of its own (header, screen descriptor, colour table, the frame's
    // blocks, trailer); false when no whole frame remains.
    bool CutFrame(std::vector<BYTE>& gif, GifFrameInfo& info);

    // Where the walk stopped on bytes it could not use (not on the trailer or at a clean end):
    // the byte offset, or -1 when it never did.
    long long GetFaultOffset() const { return m_faultOffset; }
    const wchar_t* GetFault() const { return m_fault; }
    size_t GetCursor() const { return m_cursor; }

private:
    // Length of the chain of data sub-blocks starting at pos, its terminator included; 0 when the
    // chain runs past the end.
    size_t SubBlockChain(size_t pos) const;
    unsigned Read16(size_t pos) const;
    void SetFault(size_t offset, const wchar_t* what);

    const BYTE* m_data;
    size_t m_length;
    size_t m_cursor = 0;
    size_t m_prefix = 0;  // header, screen descriptor and global colour table
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    long long m_faultOffset = -1;
    const wchar_t* m_fault = L"";
};
