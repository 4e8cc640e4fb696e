// The framework's MFC-style base types in one include.
#pragma once
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <tchar.h>
#include "CString.h"
#include "CPoint.h"
#include "CSize.h"
#include "CRect.h"
#include "CMap.h"
#include "CStringArray.h"
