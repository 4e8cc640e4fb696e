// A read-only memory block seen by the unzip code as a seekable file.
#pragma once
#include <cstddef>
#include <cstdint>

struct zlib_filefunc64_def_s;

class ZipMemorySource {
public:
    // The block is not copied: it must stay valid and unchanged while the source is in use.
    // leadingBytes virtual zero bytes come before the block (the unzip code cannot find an
    // end record that sits at offset 0, so an empty archive is shown one byte in).
    ZipMemorySource(const void* block, size_t length, size_t leadingBytes = 0);

    // Fills the callbacks; their opaque pointer is this source.
    void FillFileFunctions(zlib_filefunc64_def_s* functions);

    uint64_t Size() const { return leading + length; }
    uint64_t Position() const { return position; }
    // Moves to any absolute position, as a file allows; reads beyond the block deliver nothing.
    void Seek(uint64_t offset) { position = offset; }
    // Copies up to count bytes from the current position; never reads beyond the block.
    size_t Read(void* buffer, size_t count);
    // The block's bytes at [offset, offset + count) of the source, or null when any of them lies
    // outside the block.
    const unsigned char* Span(uint64_t offset, uint64_t count) const {
        if (offset < leading || offset - leading > length || count > length - (offset - leading)) return nullptr;
        return data + (offset - leading);
    }
    // Whether the last read delivered fewer bytes than asked for.
    bool LastReadWasShort() const { return lastReadShort; }

private:
    const unsigned char* data;
    size_t length;
    size_t leading;
    uint64_t position = 0;
    bool lastReadShort = false;
};
