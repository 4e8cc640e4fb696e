// The tree's index from node id to list position, for the live nodes only. A hash map of the
// standard library made one heap block per node, and a load of a hundred thousand nodes spent a
// fifth of its time on them: here the entries lie in one open-addressed table of (id, position)
// pairs, probed linearly, at most half full. Ids are positive; 0 marks a free slot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class NodeIdIndex {
public:
    // The position kept for the id, or -1.
    int Find(int id) const;
    // Keeps the position for the id, in place of any kept before.
    void Set(int id, int position);
    void Erase(int id);
    // Room for that many entries without the table growing.
    void Reserve(size_t entries);
    // Empties the index and gives its table back.
    void Release();
    size_t size() const { return m_nCount; }

private:
    struct Slot {
        int id = 0;
        int position = 0;
    };
    size_t Home(int id) const {
        return static_cast<size_t>((static_cast<uint32_t>(id) * 2654435769u) >> m_nShift) & (m_vecSlots.size() - 1);
    }
    void Rehash(size_t slots);

    std::vector<Slot> m_vecSlots;  // a power of two in size, or empty
    size_t m_nCount = 0;
    int m_nShift = 32;
};
