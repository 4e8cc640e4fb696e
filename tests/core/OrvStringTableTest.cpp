// The pooled skin table: replace in place and by append, removal, aliasing its own texts, growth.
#include <gtest/gtest.h>
#include "core/skin/OrvStringTable.h"
#include <map>
#include <string>

namespace {

CString Get(const OrvStringTable& t, LPCWSTR key) {
    CString v;
    return t.Lookup(key, v) ? v : CString(L"<none>");
}

TEST(OrvStringTable, ReplacesShorterAndLongerValues) {
    OrvStringTable t;
    EXPECT_TRUE(t.SetAt(L"k", L"medium"));
    EXPECT_TRUE(t.SetAt(L"k", L"ab"));  // in place
    EXPECT_EQ(Get(t, L"k"), L"ab");
    EXPECT_TRUE(t.SetAt(L"k", L"a much longer value than before"));  // appended
    EXPECT_EQ(Get(t, L"k"), L"a much longer value than before");
    // An empty value is stored, not treated as a removal.
    EXPECT_TRUE(t.SetAt(L"k", L""));
    EXPECT_EQ(Get(t, L"k"), L"");
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_EQ(Get(t, L"K"), L"<none>");  // names are exact
    EXPECT_TRUE(t.SetAt(L"", L"empty name"));
    EXPECT_EQ(Get(t, L""), L"empty name");
    // This compares addresses, not text: a null name must reach the very entry stored under the
    // empty name.
    EXPECT_EQ(t.PLookup(nullptr), t.PLookup(L""));
}

TEST(OrvStringTable, ValueTakenFromTheTableItself) {
    OrvStringTable t;
    t.SetAt(L"a", L"x");
    t.SetAt(L"b", L"a text that is long enough to move the pool when it grows");
    // The 200 new names are each given the 57-character text, about 11,400 characters in all, to
    // force growth while the source pointer still points into the pool.
    for (int i = 0; i < 200; ++i) {
        // Each call reads from the pool while it may reallocate.
        ASSERT_TRUE(t.SetAt(L"a", t.PLookup(L"b")));
        CString key;
        key.Format(L"n%d", i);
        ASSERT_TRUE(t.SetAt(key, t.PLookup(L"b")));
    }
    EXPECT_EQ(Get(t, L"a"), Get(t, L"b"));
    EXPECT_EQ(Get(t, L"n199"), Get(t, L"b"));
}

TEST(OrvStringTable, MatchesAReferenceMapThroughManyChanges) {
    OrvStringTable t;
    std::map<std::wstring, std::wstring> ref;
    // The fixed seed repeats the same steps on each run, so a failure can be reproduced.
    unsigned seed = 7;
    for (int step = 0; step < 40000; ++step) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after short cycles, so the lowest eight
        // are dropped.
        const unsigned r = seed >> 8;
        const std::wstring key = L"key" + std::to_wstring(r % 3000);
        if (r % 5 == 0) {
            EXPECT_EQ(t.RemoveKey(key.c_str()) != FALSE, ref.erase(key) > 0);
        } else {
            const std::wstring value(r % 40, static_cast<wchar_t>(L'a' + r % 26));
            ASSERT_TRUE(t.SetAt(key.c_str(), value.c_str()));
            ref[key] = value;
        }
    }
    EXPECT_EQ(t.GetCount(), static_cast<int>(ref.size()));
    // Asks for all 3000 possible names, so one the table holds but the map lacks also shows up.
    for (int i = 0; i < 3000; ++i) {
        const std::wstring key = L"key" + std::to_wstring(i);
        auto it = ref.find(key);
        CString v;
        ASSERT_EQ(t.Lookup(key.c_str(), v) != FALSE, it != ref.end()) << i;
        if (it != ref.end()) {
            EXPECT_EQ(std::wstring(v.GetString()), it->second);
        }
    }
    t.RemoveAll();
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.PLookup(L"key1"), nullptr);
    // RemoveAll must leave the table usable.
    t.SetAt(L"key1", L"again");
    EXPECT_EQ(Get(t, L"key1"), L"again");
}

TEST(OrvStringTable, RefusesBadLengths) {
    OrvStringTable t;
    EXPECT_FALSE(t.SetAt(L"k", -1, L"v", 1));
    EXPECT_FALSE(t.SetAt(nullptr, 3, L"v", 1));
    EXPECT_FALSE(t.SetAt(L"k", 1, nullptr, 2));
    // A refused call must leave no entry behind.
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.PLookup(L"k", -4, nullptr), nullptr);
}

}  // namespace
