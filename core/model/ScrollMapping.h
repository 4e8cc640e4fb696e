// The one mapping between a scroll bar's position and the offset of the view into content longer
// than the view, both ways: offset = (content - view) x position / maximum, in 64 bits. The panel,
// the list, the grid and the tree all go through it (through their bars' ViewOffset and
// PositionShowing), so that where a bar is put and what then shows cannot disagree.
#pragma once
#include <cstdint>

namespace ScrollMapping {

// The offset that a position shows, within 0 .. content - view; 0 when the content fits or the
// bar has no range.
int64_t OffsetOfPosition(int64_t content, int64_t view, int position, int maximum);

// The position whose offset comes nearest the one wanted: the first at or past it with roundUp,
// else the last at or before it; within 0 .. maximum.
int PositionOfOffset(int64_t content, int64_t view, int64_t offset, int maximum, bool roundUp);

// The position that shows content top .. bottom in full with the least move from the current
// position: the current one when it already does, else the item's top at the view's top when it
// lay above, or its bottom at the view's bottom when it lay below.
int PositionShowing(int64_t content, int64_t view, int position, int maximum, int64_t top, int64_t bottom);

}  // namespace ScrollMapping
