// Counts the C++ runtime's heap allocations of a benchmark program; include it in one source file.
#pragma once
#include <cstdlib>
#include <new>

// Every new below is malloc and every delete free, so they always match; GCC cannot see that
// through replaced global operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

volatile long g_allocations = 0;

void* operator new(size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Out of line, so the compiler never pairs an inlined free with a new it sees.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, size_t) noexcept { std::free(p); }
