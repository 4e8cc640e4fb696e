// Id-to-position index of the tree.
#include "controls/items/NodeIdIndex.h"
#include <utility>

// Probes from the home slot onwards, wrapping at the end, until it meets the id or a free slot (id
// 0). Ids of 0 or below are never stored.
int NodeIdIndex::Find(int id) const {
    if (id <= 0 || m_vecSlots.empty()) return -1;
    const size_t mask = m_vecSlots.size() - 1;
    for (size_t i = Home(id);; i = (i + 1) & mask) {
        const Slot& s = m_vecSlots[i];
        if (s.id == id) return s.position;
        if (s.id == 0) return -1;
    }
}

void NodeIdIndex::Set(int id, int position) {
    if (id <= 0) return;
    // Keeps at least half the slots free, so each probe loop ends. With 16 slots, the ninth entry
    // gives 18 > 16 and the table grows to 32.
    if ((m_nCount + 1) * 2 > m_vecSlots.size()) Reserve(m_nCount + 1);
    const size_t mask = m_vecSlots.size() - 1;
    for (size_t i = Home(id);; i = (i + 1) & mask) {
        Slot& s = m_vecSlots[i];
        if (s.id == id) {
            s.position = position;
            return;
        }
        if (s.id == 0) {
            s.id = id;
            s.position = position;
            ++m_nCount;
            return;
        }
    }
}

void NodeIdIndex::Erase(int id) {
    if (id <= 0 || m_vecSlots.empty()) return;
    const size_t mask = m_vecSlots.size() - 1;
    size_t hole = Home(id);
    while (m_vecSlots[hole].id != id) {
        if (m_vecSlots[hole].id == 0) return;
        hole = (hole + 1) & mask;
    }
    // Later entries of the same run move back into the hole when their home lies at or before it,
    // so that no search stops at a free slot short of its entry.
    for (size_t i = (hole + 1) & mask; m_vecSlots[i].id != 0; i = (i + 1) & mask) {
        const size_t home = Home(m_vecSlots[i].id);
        // Compares distances from i, masked to survive the wrap. With the hole at 5 and an entry
        // at 7, home 4 gives 3 >= 2 and it moves; home 6 gives 1 and it stays, as a search for it
        // never passes the hole.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_vecSlots[hole] = m_vecSlots[i];
            hole = i;
        }
    }
    m_vecSlots[hole] = Slot();
    --m_nCount;
}

void NodeIdIndex::Reserve(size_t entries) {
    size_t slots = 16;
    while (slots < entries * 2) slots *= 2;
    if (slots > m_vecSlots.size()) Rehash(slots);
}

void NodeIdIndex::Release() {
    // The swap frees the storage, which clear() would keep.
    std::vector<Slot>().swap(m_vecSlots);
    m_nCount = 0;
    m_nShift = 32;
}

void NodeIdIndex::Rehash(size_t slots) {
    std::vector<Slot> old(slots);
    old.swap(m_vecSlots);
    int bits = 0;
    while ((static_cast<size_t>(1) << bits) < slots) ++bits;
    m_nShift = 32 - bits;
    // Set counts the entries again as it places them in the new table, so the count starts from
    // zero.
    m_nCount = 0;
    for (const Slot& s : old) {
        if (s.id != 0) Set(s.id, s.position);
    }
}
