// The mapping between a bar's position and the view's offset: bounds, contents past 32 bits, and
// the position chosen to show a span.
#include <gtest/gtest.h>
#include "core/model/ScrollMapping.h"
#include <climits>

namespace {

using namespace ScrollMapping;

TEST(ScrollMappingTest, OffsetsStayInRangeAndGrowWithThePosition) {
    struct Case {
        int64_t content, view;
        int maximum;
    };
    // Small, exact and long contents; the last two would overflow range x position in 64 bits if
    // it were multiplied out.
    const Case cases[] = {{600, 160, 100},
                          {900, 180, 900},
                          {2000000000LL, 200, 100000},
                          {int64_t(1) << 40, 500, INT_MAX},
                          {(int64_t(1) << 62), 1000, INT_MAX}};
    for (const Case& c : cases) {
        const int64_t range = c.content - c.view;
        EXPECT_EQ(OffsetOfPosition(c.content, c.view, 0, c.maximum), 0);
        EXPECT_EQ(OffsetOfPosition(c.content, c.view, c.maximum, c.maximum), range);
        EXPECT_EQ(OffsetOfPosition(c.content, c.view, -5, c.maximum), 0);
        EXPECT_EQ(OffsetOfPosition(c.content, c.view, INT_MAX, c.maximum), range);
        int64_t last = -1;
        for (int step = 0; step <= 16; ++step) {
            const int p = static_cast<int>(static_cast<int64_t>(c.maximum) * step / 16);
            const int64_t o = OffsetOfPosition(c.content, c.view, p, c.maximum);
            EXPECT_GE(o, last) << c.content << " at " << p;
            EXPECT_LE(o, range);
            last = o;
            // Back to a position: rounding up reaches the offset, rounding down does not pass it.
            EXPECT_GE(
                OffsetOfPosition(c.content, c.view, PositionOfOffset(c.content, c.view, o, c.maximum, true), c.maximum),
                o);
            EXPECT_LE(OffsetOfPosition(c.content, c.view, PositionOfOffset(c.content, c.view, o, c.maximum, false),
                                       c.maximum),
                      o);
        }
    }
    // Content that fits, or a bar without range, shows from the top.
    EXPECT_EQ(OffsetOfPosition(100, 200, 50, 100), 0);
    EXPECT_EQ(OffsetOfPosition(1000, 200, 50, 0), 0);
    EXPECT_EQ(PositionOfOffset(100, 200, 50, 100, true), 0);
}

TEST(ScrollMappingTest, PositionShowingMovesOnlyAsFarAsTheSpanNeeds) {
    // 1,000 rows of 20 in a 200 body, bar range 20,000 (row x height).
    const int64_t content = 20000, view = 200;
    const int maximum = 20000;
    auto shows = [&](int position, int64_t top, int64_t bottom) {
        const int64_t o = OffsetOfPosition(content, view, position, maximum);
        return top >= o && bottom <= o + view;
    };
    // Already in view: no move.
    EXPECT_EQ(PositionShowing(content, view, 0, maximum, 40, 60), 0);
    // Below: its bottom at the view's bottom; above: its top at the view's top.
    const int down = PositionShowing(content, view, 0, maximum, 10000, 10020);
    EXPECT_TRUE(shows(down, 10000, 10020));
    EXPECT_LT(OffsetOfPosition(content, view, down, maximum) + view - 10020, 20);
    const int up = PositionShowing(content, view, down, maximum, 4000, 4020);
    EXPECT_TRUE(shows(up, 4000, 4020));
    EXPECT_LE(OffsetOfPosition(content, view, up, maximum), 4000);
    EXPECT_GT(OffsetOfPosition(content, view, up, maximum), 4000 - 20);
    // The last row and a span taller than the view (shown from its top).
    EXPECT_TRUE(shows(PositionShowing(content, view, 0, maximum, 19980, 20000), 19980, 20000));
    const int tall = PositionShowing(content, view, 0, maximum, 5000, 5600);
    EXPECT_LE(OffsetOfPosition(content, view, tall, maximum), 5000);
    // Content that fits: the position stays.
    EXPECT_EQ(PositionShowing(100, 200, 7, 100, 0, 20), 7);
}

}  // namespace
