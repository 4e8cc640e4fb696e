// Where one grid's row records live: carved from blocks of many instead of one heap block each.
#pragma once
#include "controls/items/GridRowInfo.h"
#include "controls/items/RecordPool.h"

using GridRowPool = RecordPool<GridRowInfo>;
