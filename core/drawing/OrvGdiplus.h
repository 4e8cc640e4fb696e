// GDI+ for framework code: the COM headers it needs under WIN32_LEAN_AND_MEAN, then <gdiplus.h>.
#pragma once
#include "platform/Afx.h"
#include <objidl.h>
#include <gdiplus.h>
