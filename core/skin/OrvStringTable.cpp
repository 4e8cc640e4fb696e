// Open-addressed table over one character pool.
#include "core/skin/OrvStringTable.h"
#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {
const size_t MaxPool = 0x7FFFFFF0;  // characters; offsets stay within 32 bits

// Inline loops: the C library's wcslen and memcmp are calls into another module for each entry.
int TextLength(LPCWSTR text) {
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    // -1 marks a text too long for the pool, and callers refuse it before any lookup. A null text
    // has length 0.
    return n > MaxPool ? -1 : static_cast<int>(n);
}

bool SameChars(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace

// FNV-1a, but taking in a whole 16-bit unit per step instead of a byte. Case is not folded, so
// keys differing only in case are separate entries.
uint32_t OrvStringTable::Hash(LPCWSTR text, int length) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < length; ++i) h = (h ^ static_cast<uint16_t>(text[i])) * 16777619u;
    return h;
}

// Linear probing that stops at the first free slot. The mask needs a power-of-two slot count,
// which SetAt keeps by starting at 64 and doubling. The loop ends because SetAt leaves at least
// half the slots free.
int OrvStringTable::FindEntry(LPCWSTR key, int keyLength, uint32_t hash) const {
    if (slots.empty()) return -1;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int32_t slot = slots[i];
        if (slot == 0) return -1;
        const Entry& e = entries[slot - 1];
        // Hash and length are compared first, so characters are read only for a likely match. A
        // removed entry never matches, but the probe goes on past it.
        if (!e.removed && e.hash == hash && e.keyLength == static_cast<uint32_t>(keyLength) &&
            SameChars(&pool[e.key], key, static_cast<size_t>(keyLength)))
            return slot - 1;
    }
}

bool OrvStringTable::Append(LPCWSTR text, int length, uint32_t& offset) {
    // The extra 1 is the terminator that each stored text carries.
    if (pool.size() + length + 1 > MaxPool) return false;
    offset = static_cast<uint32_t>(pool.size());
    // Capacity at least doubles, so filling the table entry by entry rarely copies the pool.
    // Growth may move the pool, which is why entries hold offsets instead of pointers.
    if (pool.capacity() < pool.size() + length + 1)
        pool.reserve(std::max(pool.capacity() * 2, pool.size() + length + 1));
    pool.resize(pool.size() + length + 1);
    WCHAR* out = &pool[offset];
    for (int i = 0; i < length; ++i) out[i] = text[i];
    out[length] = L'\0';
    return true;
}

// Rebuilds the slots from the stored hashes without reading any key. Removed entries get no slot
// but stay in entries until Compact, so the indices of the others hold.
void OrvStringTable::Rehash(size_t slotCount) {
    slots.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t n = 0; n < entries.size(); ++n) {
        if (entries[n].removed) continue;
        size_t i = entries[n].hash & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = static_cast<int32_t>(n + 1);
    }
}

// Drops removed entries and unreferenced texts once they make up most of the table.
void OrvStringTable::Compact() {
    std::vector<WCHAR> kept;
    kept.reserve(pool.size() - wasted);
    std::vector<Entry> live;
    live.reserve(count);
    for (const Entry& e : entries) {
        if (e.removed) continue;
        Entry moved = e;
        moved.key = static_cast<uint32_t>(kept.size());
        // The + 1 takes the terminator along with the text.
        kept.insert(kept.end(), pool.begin() + e.key, pool.begin() + e.key + e.keyLength + 1);
        moved.value = static_cast<uint32_t>(kept.size());
        kept.insert(kept.end(), pool.begin() + e.value, pool.begin() + e.value + e.valueLength + 1);
        live.push_back(moved);
    }
    pool.swap(kept);
    entries.swap(live);
    wasted = 0;
    // Dropping entries shifted the indices of those behind them, so the old slot values no longer
    // fit.
    Rehash(slots.size());
}

BOOL OrvStringTable::SetAt(LPCWSTR key, LPCWSTR value) {
    const int keyLength = TextLength(key), valueLength = TextLength(value);
    if (keyLength < 0 || valueLength < 0) return FALSE;
    // Null becomes empty text, so a null key and an empty key name the same entry.
    return SetAt(key ? key : L"", keyLength, value ? value : L"", valueLength);
}

BOOL OrvStringTable::SetAt(LPCWSTR key, int keyLength, LPCWSTR value, int valueLength) {
    if (keyLength < 0 || valueLength < 0 || (keyLength > 0 && !key) || (valueLength > 0 && !value)) return FALSE;
    const uint32_t hash = Hash(key, keyLength);
    const int found = FindEntry(key, keyLength, hash);
    if (found >= 0) {
        Entry& e = entries[found];
        // Replacing 6 characters with 2 adds 4 to wasted and records length 2. A later text of 4
        // is then appended, although the old place once held 6.
        if (static_cast<uint32_t>(valueLength) <= e.valueLength) {
            // Fits where the old text was: overwrite in place.
            if (valueLength > 0) std::memmove(&pool[e.value], value, valueLength * sizeof(WCHAR));
            pool[e.value + valueLength] = L'\0';
            wasted += e.valueLength - valueLength;
            e.valueLength = static_cast<uint32_t>(valueLength);
        } else {
            // The value may point into the pool itself: copy it out before the pool grows.
            std::vector<WCHAR> copy(value, value + valueLength);
            uint32_t offset = 0;
            if (!Append(copy.data(), valueLength, offset)) return FALSE;
            // The old text stays in the pool unreferenced, so it counts as wasted together with
            // its terminator.
            wasted += entries[found].valueLength + 1;
            entries[found].value = offset;
            entries[found].valueLength = static_cast<uint32_t>(valueLength);
        }
    } else {
        if (entries.size() >= 0x3FFFFFFF) return FALSE;
        // Append may move the pool, so a key or value that points into it is copied out first.
        const bool inPool = !pool.empty() && key >= pool.data() && key < pool.data() + pool.size();
        const bool valueInPool = !pool.empty() && value >= pool.data() && value < pool.data() + pool.size();
        std::vector<WCHAR> keyCopy, valueCopy;
        if (inPool) {
            keyCopy.assign(key, key + keyLength);
            key = keyCopy.data();
        }
        if (valueInPool) {
            valueCopy.assign(value, value + valueLength);
            value = valueCopy.data();
        }
        Entry e{};
        e.hash = hash;
        e.keyLength = static_cast<uint32_t>(keyLength);
        e.valueLength = static_cast<uint32_t>(valueLength);
        const size_t poolBefore = pool.size();
        if (!Append(key, keyLength, e.key) || !Append(value, valueLength, e.value)) {
            // If the key went in but the value did not fit, the key is taken out again, leaving
            // the table as it was.
            pool.resize(poolBefore);
            return FALSE;
        }
        entries.push_back(e);
        ++count;
        // The new entry is already counted: with 64 slots the 33rd entry gives 66 > 64 and the
        // table goes to 128. Rehash then places the new entry too.
        if (slots.empty() || static_cast<size_t>(entries.size()) * 2 > slots.size()) {
            Rehash(slots.empty() ? 64 : slots.size() * 2);
        } else {
            const size_t mask = slots.size() - 1;
            size_t i = hash & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            // The entry was just pushed, so entries.size() is already its index + 1.
            slots[i] = static_cast<int32_t>(entries.size());
        }
    }
    // Both limits must be passed: with 10000 characters in the pool, 5000 wasted changes nothing
    // and 5001 compacts.
    if (wasted > 4096 && wasted * 2 > pool.size()) Compact();
    return TRUE;
}

LPCWSTR OrvStringTable::PLookup(LPCWSTR key, int keyLength, int* valueLength) const {
    if (keyLength < 0 || (keyLength > 0 && !key)) return nullptr;
    const int found = FindEntry(key, keyLength, Hash(key, keyLength));
    if (found < 0) return nullptr;
    if (valueLength) *valueLength = static_cast<int>(entries[found].valueLength);
    return &pool[entries[found].value];
}

LPCWSTR OrvStringTable::PLookup(LPCWSTR key) const {
    const int keyLength = TextLength(key);
    return keyLength < 0 ? nullptr : PLookup(key ? key : L"", keyLength, nullptr);
}

BOOL OrvStringTable::Lookup(LPCWSTR key, CString& value) const {
    int length = 0;
    const int keyLength = TextLength(key);
    LPCWSTR text = keyLength < 0 ? nullptr : PLookup(key ? key : L"", keyLength, &length);
    if (!text) return FALSE;
    // The stored length is passed on, so a value with embedded nulls is not cut at the first one.
    value = CString(text, length);
    return TRUE;
}

BOOL OrvStringTable::RemoveKey(LPCWSTR key) {
    const int keyLength = TextLength(key);
    if (keyLength < 0) return FALSE;
    if (!key) key = L"";
    const int found = FindEntry(key, keyLength, Hash(key, keyLength));
    if (found < 0) return FALSE;
    // The slot stays taken so later probes pass it; the entry is skipped from now on.
    entries[found].removed = true;
    // The 2 stands for both terminators: a key of 4 and a value of 10 waste 16 characters.
    wasted += entries[found].keyLength + entries[found].valueLength + 2;
    --count;
    if (wasted > 4096 && wasted * 2 > pool.size()) Compact();
    return TRUE;
}

void OrvStringTable::RemoveAll() {
    // Capacity is kept: a skin reload fills the same memory again.
    pool.clear();
    entries.clear();
    // Slots must be zeroed along with entries, or FindEntry would index entries that are gone.
    // Their number stays, so the mask still fits.
    if (!slots.empty()) std::fill(slots.begin(), slots.end(), 0);
    count = 0;
    wasted = 0;
}
