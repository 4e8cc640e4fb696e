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
#include "platform/CString.h"
#include "platform/CPoint.h"
#include "platform/CSize.h"
#include "platform/CRect.h"
#include "platform/CMap.h"
#include "platform/CStringArray.h"
