// A read-only memory block seen by the unzip code as a seekable file.
#include "core/skin/ZipMemorySource.h"
#include <cstring>
#include <unzip.h>

namespace {

ZipMemorySource* SourceOf(voidpf opaque) { return static_cast<ZipMemorySource*>(opaque); }

voidpf ZCALLBACK OpenSource(voidpf opaque, const void*, int mode) {
    // Read-only: a request to write or create is refused.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || (mode & ZLIB_FILEFUNC_MODE_CREATE))
        return nullptr;
    return opaque;
}

uLong ZCALLBACK ReadSource(voidpf opaque, voidpf, void* buffer, uLong size) {
    return static_cast<uLong>(SourceOf(opaque)->Read(buffer, size));
}

uLong ZCALLBACK WriteSource(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellSource(voidpf opaque, voidpf) { return SourceOf(opaque)->Position(); }

long ZCALLBACK SeekSource(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    ZipMemorySource* source = SourceOf(opaque);
    // The unzip code passes backward moves as wrapped unsigned offsets, so add modulo 2^64;
    // a move before the start lands far beyond the end, where nothing can be read.
    uint64_t target;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            target = offset;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            target = source->Position() + offset;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            target = source->Size() + offset;
            break;
        default:
            return -1;
    }
    source->Seek(target);
    return 0;
}

int ZCALLBACK CloseSource(voidpf, voidpf) { return 0; }

// The unzip code treats a short read as the end of the file unless an error is reported,
// and would then go on with bytes it never read.
int ZCALLBACK ErrorSource(voidpf opaque, voidpf) { return SourceOf(opaque)->LastReadWasShort() ? 1 : 0; }

}  // namespace

ZipMemorySource::ZipMemorySource(const void* block, size_t length, size_t leadingBytes)
    : data(static_cast<const unsigned char*>(block)), length(block ? length : 0), leading(leadingBytes) {}

void ZipMemorySource::FillFileFunctions(zlib_filefunc64_def_s* functions) {
    functions->zopen64_file = OpenSource;
    functions->zread_file = ReadSource;
    functions->zwrite_file = WriteSource;
    functions->ztell64_file = TellSource;
    functions->zseek64_file = SeekSource;
    functions->zclose_file = CloseSource;
    functions->zerror_file = ErrorSource;
    functions->opaque = this;
}

size_t ZipMemorySource::Read(void* buffer, size_t count) {
    lastReadShort = count > 0;
    if (!buffer || position >= Size()) return 0;
    uint64_t available = Size() - position;
    lastReadShort = count > available;
    if (lastReadShort) count = static_cast<size_t>(available);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count && position < leading) {
        out[done++] = 0;
        ++position;
    }
    if (done < count) {
        memcpy(out + done, data + (position - leading), count - done);
        position += count - done;
    }
    return count;
}
