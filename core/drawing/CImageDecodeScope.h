// A span of work on the user-interface thread (a dialog building its controls) in which decoding
// the same picture bytes again hands out a copy of the first decode instead of decoding anew.
#pragma once
#include "core/drawing/OrvGdiplus.h"
#include <windows.h>

class CImageDecodeScope {
public:
    // Scopes nest: an inner one shares the decodes of the outermost, which frees them when it ends.
    CImageDecodeScope();
    ~CImageDecodeScope();
    CImageDecodeScope(const CImageDecodeScope&) = delete;
    CImageDecodeScope& operator=(const CImageDecodeScope&) = delete;

    // A new copy of an earlier decode of exactly these bytes with the same colour management, or
    // null (also outside any scope). The caller owns the copy.
    static Gdiplus::Image* FindCopy(const BYTE* data, int length, BOOL useIcm);
    // Keeps a copy of a fresh decode for later finds; outside a scope, or for pictures whose copy
    // would lose something (several frames), nothing is kept.
    static void Keep(const BYTE* data, int length, BOOL useIcm, Gdiplus::Image& decoded);
    // Decodes kept by the current scopes (for tests).
    static int GetKeptCount();
};
