// The bounds-checked GIF block walk: block kinds and lengths, frame counting and frame cutting.
#include "controls/basic/CGifBlockWalker.h"
#include <cstring>

namespace {
const size_t kHeaderSize = 13;           // "GIF89a" and the logical screen descriptor
const size_t kImageDescriptorSize = 10;  // separator, left, top, width, height, packed
const BYTE kTrailer = 0x3B;
}  // namespace

CGifBlockWalker::CGifBlockWalker(const BYTE* data, size_t length) : m_data(data), m_length(data ? length : 0) {}

unsigned CGifBlockWalker::Read16(size_t pos) const {
    return static_cast<unsigned>(m_data[pos]) | (static_cast<unsigned>(m_data[pos + 1]) << 8);
}

void CGifBlockWalker::SetFault(size_t offset, const wchar_t* what) {
    if (m_faultOffset >= 0) return;
    m_faultOffset = static_cast<long long>(offset);
    m_fault = what;
}

bool CGifBlockWalker::ReadHeader() {
    if (m_length < kHeaderSize || memcmp(m_data, "GIF", 3) != 0) {
        SetFault(0, L"no logical screen descriptor");
        return false;
    }
    const BYTE packed = m_data[10];
    const size_t table = (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
    if (kHeaderSize + table > m_length) {
        SetFault(kHeaderSize, L"global colour table runs past the end");
        return false;
    }
    m_prefix = kHeaderSize + table;
    m_screenWidth = static_cast<int>(Read16(6));
    m_screenHeight = static_cast<int>(Read16(8));
    m_cursor = m_prefix;
    return true;
}

void CGifBlockWalker::Reset() { m_cursor = m_prefix; }

size_t CGifBlockWalker::SubBlockChain(size_t pos) const {
    size_t p = pos;
    // Each step moves forward by at least one byte and never beyond the end, so the loop ends.
    while (p < m_length) {
        const size_t size = m_data[p];
        if (size == 0) return p + 1 - pos;
        if (size + 1 > m_length - p) return 0;
        p += size + 1;
    }
    return 0;
}

CGifBlockWalker::BlockKind CGifBlockWalker::PeekBlock(size_t& length) {
    length = 0;
    const size_t pos = m_cursor;
    if (pos >= m_length) {
        SetFault(pos, L"the data ends without a trailer");
        return BLOCK_NONE;
    }
    const BYTE first = m_data[pos];
    if (first == kTrailer) {
        length = 1;
        return BLOCK_TRAILER;
    }
    if (first == 0x2C) {
        if (kImageDescriptorSize + 1 > m_length - pos) {
            SetFault(pos, L"image descriptor runs past the end");
            return BLOCK_NONE;
        }
        const BYTE packed = m_data[pos + 9];
        const size_t table = (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
        // The descriptor, the local colour table and the code size byte must all be there.
        if (kImageDescriptorSize + table + 1 > m_length - pos) {
            SetFault(pos, L"local colour table runs past the end");
            return BLOCK_NONE;
        }
        const size_t chain = SubBlockChain(pos + kImageDescriptorSize + table + 1);
        if (chain == 0) {
            SetFault(pos, L"image data runs past the end");
            return BLOCK_NONE;
        }
        length = kImageDescriptorSize + table + 1 + chain;
        return BLOCK_IMAGE;
    }
    if (first != 0x21) {
        SetFault(pos, L"unknown block");
        return BLOCK_NONE;
    }
    if (pos + 2 > m_length) {
        SetFault(pos, L"extension label runs past the end");
        return BLOCK_NONE;
    }
    BlockKind kind;
    switch (m_data[pos + 1]) {
        case 0xFF:
            kind = BLOCK_APPLICATION;
            break;
        case 0xFE:
            kind = BLOCK_COMMENT;
            break;
        case 0xF9:
            kind = BLOCK_GRAPHIC_CONTROL;
            break;
        case 0x01:
            kind = BLOCK_PLAIN_TEXT;
            break;
        default:
            SetFault(pos, L"unknown extension");
            return BLOCK_NONE;
    }
    // Every extension is its label and a chain of sub-blocks; its fixed part is the first of them,
    // so a size byte that lies cannot make the walk read beyond what the chain holds.
    const size_t chain = SubBlockChain(pos + 2);
    if (chain == 0) {
        SetFault(pos, L"extension runs past the end");
        return BLOCK_NONE;
    }
    length = 2 + chain;
    return kind;
}

bool CGifBlockWalker::NextBlock() {
    size_t length = 0;
    if (PeekBlock(length) == BLOCK_NONE || length == 0) return false;
    m_cursor += length;
    return true;
}

bool CGifBlockWalker::NextFrame() {
    // A graphic control extension and whatever follows it belong to the next image or plain text.
    for (;;) {
        size_t length = 0;
        const BlockKind kind = PeekBlock(length);
        if (kind == BLOCK_NONE || kind == BLOCK_TRAILER) return false;
        m_cursor += length;
        if (kind == BLOCK_IMAGE || kind == BLOCK_PLAIN_TEXT) return true;
    }
}

bool CGifBlockWalker::CutFrame(std::vector<BYTE>& gif, GifFrameInfo& info) {
    size_t length = 0;
    BlockKind kind;
    // Blocks before the frame's first block belong to no frame.
    for (;;) {
        kind = PeekBlock(length);
        if (kind == BLOCK_NONE || kind == BLOCK_TRAILER) return false;
        if (kind == BLOCK_APPLICATION || kind == BLOCK_COMMENT) {
            m_cursor += length;
            continue;
        }
        break;
    }
    const size_t start = m_cursor;
    info.delay = -1;
    info.disposal = 0;
    if (kind == BLOCK_GRAPHIC_CONTROL) {
        // The delay needs the extension's first sub-block to hold its four bytes.
        if (m_data[start + 2] >= 4) {
            info.disposal = (m_data[start + 3] >> 2) & 7;
            info.delay = static_cast<int>(Read16(start + 4));
        }
        m_cursor += length;
        for (;;) {
            kind = PeekBlock(length);
            if (kind == BLOCK_NONE || kind == BLOCK_TRAILER) {
                m_cursor = start;
                return false;
            }
            if (kind == BLOCK_IMAGE || kind == BLOCK_PLAIN_TEXT) break;
            m_cursor += length;
        }
    }
    if (kind == BLOCK_IMAGE) {
        info.left = static_cast<int>(Read16(m_cursor + 1));
        info.top = static_cast<int>(Read16(m_cursor + 3));
        info.width = static_cast<int>(Read16(m_cursor + 5));
        info.height = static_cast<int>(Read16(m_cursor + 7));
    } else {
        // Plain text has no picture of its own to place: it covers the logical screen.
        info.left = info.top = 0;
        info.width = m_screenWidth;
        info.height = m_screenHeight;
    }
    m_cursor += length;
    const size_t frameLength = m_cursor - start;
    gif.resize(m_prefix + frameLength + 1);
    memcpy(gif.data(), m_data, m_prefix);
    memcpy(gif.data() + m_prefix, m_data + start, frameLength);
    gif.back() = kTrailer;
    return true;
}
