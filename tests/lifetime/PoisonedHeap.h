// The lifetime tests' heap: every block freed through operator delete is filled with a poison
// byte and kept out of reuse for a while, so a use after free reads poison (a virtual call through
// a freed object faults) instead of whatever object took the memory next.
#pragma once
#include <cstddef>

namespace poisonedheap {
const unsigned char kPoison = 0xDD;
// Blocks freed so far and blocks still held back from reuse.
size_t FreedCount();
size_t QuarantinedCount();
// Blocks written to after they were freed, found among those still held back (and counted once).
size_t DamagedCount();
}  // namespace poisonedheap
