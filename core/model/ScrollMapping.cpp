// Bar position and view offset, both ways, for every scrolling control.
#include "core/model/ScrollMapping.h"
#include <algorithm>
#include <climits>

namespace ScrollMapping {

int64_t OffsetOfPosition(int64_t content, int64_t view, int position, int maximum) {
    const int64_t range = content - view;
    if (range <= 0 || maximum < 1) return 0;
    const int64_t p = std::min<int64_t>(std::max(position, 0), maximum);
    // range x position passes 64 bits once the content is past 32: the division is split so it never does.
    const int64_t whole = range / maximum, rest = range % maximum;
    const int64_t offset = whole * p + rest * p / maximum;
    return std::min(std::max<int64_t>(offset, 0), range);
}

int PositionOfOffset(int64_t content, int64_t view, int64_t offset, int maximum, bool roundUp) {
    const int64_t range = content - view;
    if (range <= 0 || maximum < 1) return 0;
    const int64_t wanted = std::min(std::max<int64_t>(offset, 0), range);
    if (wanted == range) return maximum;
    // The smallest position whose offset reaches the one wanted; one back when rounding down and
    // that position overshoots. Offsets grow with the position, so a search over it is exact.
    int64_t low = 0, high = maximum;
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (OffsetOfPosition(content, view, static_cast<int>(mid), maximum) >= wanted)
            high = mid;
        else
            low = mid + 1;
    }
    if (!roundUp && low > 0 && OffsetOfPosition(content, view, static_cast<int>(low), maximum) > wanted) --low;
    return static_cast<int>(low);
}

int PositionShowing(int64_t content, int64_t view, int position, int maximum, int64_t top, int64_t bottom) {
    if (content <= view || maximum < 1) return position;
    const int64_t offset = OffsetOfPosition(content, view, position, maximum);
    if (top >= offset && bottom <= offset + view) return position;
    // An item taller than the view shows from its top.
    if (top < offset || bottom - top >= view) return PositionOfOffset(content, view, top, maximum, false);
    return PositionOfOffset(content, view, bottom - view, maximum, true);
}

}  // namespace ScrollMapping
