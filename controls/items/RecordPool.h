// Where the row records of one control live. A load of a hundred thousand rows made as many heap
// blocks for them, one at a time; the pool carves records from blocks of many and keeps the places
// of deleted rows for the next ones. A record keeps its address while it lives, and records stay
// move-only owners of their images: the pool runs their destructors when they are handed back, and
// Owned hands them back by itself.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class Record>
class RecordPool {
public:
    // Gives a record back to the pool it came from.
    struct Releaser {
        RecordPool* pool = nullptr;
        void operator()(Record* record) const {
            if (pool && record) pool->Release(record);
        }
    };
    using Owned = std::unique_ptr<Record, Releaser>;

    RecordPool() = default;
    // Every record must have been handed back by then.
    ~RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // A record made from the arguments; empty when there is no memory for it.
    template <class... Args>
    Owned Make(Args&&... args) {
        Slot* slot = nullptr;
        if (!m_vecFree.empty()) {
            slot = m_vecFree.back();
            m_vecFree.pop_back();
        } else {
            if (m_nUsedInLast == kBlockRecords) {
                std::unique_ptr<Slot[]> block(new (std::nothrow) Slot[kBlockRecords]);
                if (!block) return Owned(nullptr, Releaser{this});
                m_vecBlocks.push_back(std::move(block));
                m_nUsedInLast = 0;
            }
            slot = &m_vecBlocks.back()[m_nUsedInLast++];
        }
        Record* made = new (slot->bytes) Record(std::forward<Args>(args)...);
        ++m_nLive;
        return Owned(made, Releaser{this});
    }
    // Lets go of the blocks once no record is left, as a control that empties gives its memory back.
    void Trim() {
        if (m_nLive != 0) return;
        m_vecFree.clear();
        m_vecFree.shrink_to_fit();
        m_vecBlocks.clear();
        m_nUsedInLast = kBlockRecords;
    }
    size_t Live() const { return m_nLive; }
    // For a control that keeps its records as plain pointers: hands back records[first] ..
    // records[first + count - 1], each once, and takes them out of records.
    void ReleaseFrom(std::vector<Record*>& records, size_t first, size_t count) {
        for (size_t i = first; i < first + count; ++i) Release(records[i]);
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(first),
                      records.begin() + static_cast<std::ptrdiff_t>(first + count));
    }

private:
    struct alignas(Record) Slot {
        unsigned char bytes[sizeof(Record)];
    };
    // Records a block: small enough that the heap keeps the block and reuses it after a clear,
    // instead of mapping fresh pages for every load.
    enum { kBlockRecords = 96 };

    void Release(Record* record) {
        record->~Record();
        --m_nLive;
        m_vecFree.push_back(reinterpret_cast<Slot*>(record));
    }

    std::vector<std::unique_ptr<Slot[]>> m_vecBlocks;
    // Records handed out from the last block.
    size_t m_nUsedInLast = kBlockRecords;
    std::vector<Slot*> m_vecFree;
    size_t m_nLive = 0;
};
