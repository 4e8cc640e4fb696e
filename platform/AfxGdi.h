// The framework's GDI wrappers (device contexts, bitmaps, fonts, brushes, regions) in one include.
#pragma once
#include "platform/Afx.h"
#include "platform/CDC.h"
#include "platform/CBitmap.h"
#include "platform/CFont.h"
#include "platform/CBrush.h"
#include "platform/CRgn.h"
