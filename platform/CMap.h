// Hash map with the lookup and iteration calls the framework uses.
#pragma once
#include <windows.h>
#include <unordered_map>

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        auto it = m_map.find(key);
        if (it == m_map.end()) return FALSE;
        value = it->second;
        return TRUE;
    }
    // Pointer to the stored value or null; stays valid until the entry is removed.
    VALUE* PLookup(ARG_KEY key) {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    const VALUE* PLookup(ARG_KEY key) const {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_map[key] = value; }
    VALUE& operator[](ARG_KEY key) { return m_map[key]; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(key) > 0; }
    void RemoveAll() { m_map.clear(); }
    int GetCount() const { return static_cast<int>(m_map.size()); }
    int GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_map.empty(); }

    // Iteration in the C++ way; the map must not change during a walk.
    typename std::unordered_map<KEY, VALUE>::iterator begin() { return m_map.begin(); }
    typename std::unordered_map<KEY, VALUE>::iterator end() { return m_map.end(); }
    typename std::unordered_map<KEY, VALUE>::const_iterator begin() const { return m_map.begin(); }
    typename std::unordered_map<KEY, VALUE>::const_iterator end() const { return m_map.end(); }

private:
    std::unordered_map<KEY, VALUE> m_map;
};
