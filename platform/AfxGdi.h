// The framework's GDI wrappers (device contexts, bitmaps, fonts, brushes, regions) in one include.
#pragma once
#include "Afx.h"
#include "CDC.h"
#include "CBitmap.h"
#include "CFont.h"
#include "CBrush.h"
#include "CRgn.h"
