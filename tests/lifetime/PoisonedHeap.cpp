// Global operator new and delete of the lifetime test program: blocks carry a small header, freed
// ones are poisoned and wait in a ring before they go back to the C heap.
#include "tests/lifetime/PoisonedHeap.h"
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The two differ in either half, so a 32-bit build tells them apart too.
const size_t kLiveMagic = static_cast<size_t>(0x4C6976654C697665ull);   // a block in use
const size_t kFreedMagic = static_cast<size_t>(0x4465616444656164ull);  // a block freed, waiting in the ring
// At most this many blocks and this many bytes wait before the oldest is really freed.
const size_t kRingSlots = 1 << 16;
const size_t kRingBytes = size_t(96) << 20;

struct alignas(16) Header {
    size_t size;
    size_t magic;
};

SRWLOCK g_lock = SRWLOCK_INIT;
Header* g_ring[kRingSlots];
size_t g_head = 0;  // next slot to fill
size_t g_count = 0;
size_t g_bytes = 0;
size_t g_freed = 0;
size_t g_damaged = 0;

bool StillPoisoned(const Header* h) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(h + 1);
    for (size_t i = 0; i < h->size; ++i) {
        if (p[i] != poisonedheap::kPoison) return false;
    }
    return true;
}

// Under the lock. A write after free shows as a block whose poison changed; it is told once.
void Inspect(Header* h) {
    if (StillPoisoned(h)) return;
    ++g_damaged;
    std::fprintf(stderr, "poisoned heap: a block of %u bytes at %p was written to after it was freed\n",
                 static_cast<unsigned>(h->size), static_cast<void*>(h + 1));
    std::fflush(stderr);
    std::memset(h + 1, poisonedheap::kPoison, h->size);
}

void* Allocate(size_t size) {
    Header* h = static_cast<Header*>(std::malloc(sizeof(Header) + (size ? size : 1)));
    if (!h) return nullptr;
    h->size = size;
    h->magic = kLiveMagic;
    return h + 1;
}

void Release(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->magic != kLiveMagic) {
        std::fprintf(stderr, "poisoned heap: %s of the block at %p\n",
                     h->magic == kFreedMagic ? "second delete" : "delete of a foreign or damaged header", p);
        std::fflush(stderr);
        std::abort();
    }
    std::memset(p, poisonedheap::kPoison, h->size);
    h->magic = kFreedMagic;
    AcquireSRWLockExclusive(&g_lock);
    ++g_freed;
    while (g_count == kRingSlots || (g_count > 0 && g_bytes + h->size > kRingBytes)) {
        const size_t oldest = (g_head + kRingSlots - g_count) % kRingSlots;
        Header* old = g_ring[oldest];
        Inspect(old);
        g_bytes -= old->size;
        --g_count;
        std::free(old);
    }
    g_ring[g_head] = h;
    g_head = (g_head + 1) % kRingSlots;
    ++g_count;
    g_bytes += h->size;
    ReleaseSRWLockExclusive(&g_lock);
}

void* AllocateOrThrow(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

size_t poisonedheap::FreedCount() {
    AcquireSRWLockShared(&g_lock);
    const size_t n = g_freed;
    ReleaseSRWLockShared(&g_lock);
    return n;
}

size_t poisonedheap::DamagedCount() {
    AcquireSRWLockExclusive(&g_lock);
    for (size_t i = 0; i < g_count; ++i) Inspect(g_ring[(g_head + kRingSlots - 1 - i) % kRingSlots]);
    const size_t n = g_damaged;
    ReleaseSRWLockExclusive(&g_lock);
    return n;
}

size_t poisonedheap::QuarantinedCount() {
    AcquireSRWLockShared(&g_lock);
    const size_t n = g_count;
    ReleaseSRWLockShared(&g_lock);
    return n;
}

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
