// The tree's id-to-position index against a standard map over random sets and erasures: ids
// crowded into a few runs of the table, so that erasing from the middle of a run moves later
// entries back into the hole.
#include "controls/items/NodeIdIndex.h"
#include <gtest/gtest.h>
#include <random>
#include <unordered_map>

TEST(NodeIdIndexTest, AnswersAsAMapThroughSetsAndErasures) {
    std::mt19937 random(7);
    for (const int span : {40, 3000}) {
        NodeIdIndex index;
        std::unordered_map<int, int> ref;
        for (int step = 0; step < 20000; ++step) {
            const int id = 1 + static_cast<int>(random() % span);
            if (random() % 3 == 0) {
                index.Erase(id);
                ref.erase(id);
            } else {
                index.Set(id, step);
                ref[id] = step;
            }
            ASSERT_EQ(index.size(), ref.size()) << step;
            if (step % 97 == 0) {
                for (int k = 0; k <= span + 1; ++k) {
                    const auto found = ref.find(k);
                    ASSERT_EQ(index.Find(k), found == ref.end() ? -1 : found->second) << step << " id " << k;
                }
            }
        }
        index.Release();
        EXPECT_EQ(index.size(), 0u);
        EXPECT_EQ(index.Find(1), -1);
    }
}
