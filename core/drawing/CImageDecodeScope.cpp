// Copies of decoded skin pictures, kept while a dialog builds its controls.
#include "core/drawing/CImageDecodeScope.h"
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct KeptDecode {
    std::vector<BYTE> bytes;
    BOOL useIcm;
    std::unique_ptr<Gdiplus::Image> image;
};

// Pictures larger than this are not kept: skin strips and icons are small, and a large picture
// is rarely decoded twice.
const int kMaxKeptBytes = 1 << 20;

struct ScopeState {
    int depth = 0;
    std::vector<KeptDecode> kept;
};

// Only the thread that builds dialogs opens scopes; each thread has its own state.
thread_local ScopeState t_scope;

bool SameBytes(const KeptDecode& k, const BYTE* data, int length, BOOL useIcm) {
    return (k.useIcm != FALSE) == (useIcm != FALSE) && k.bytes.size() == static_cast<size_t>(length) &&
           std::memcmp(k.bytes.data(), data, static_cast<size_t>(length)) == 0;
}

// A copy that stands for the decode in every way the framework uses: one frame, same size and format.
bool CopyIsFaithful(Gdiplus::Image& original) {
    UINT dimensions = original.GetFrameDimensionsCount();
    if (dimensions > 1) return false;
    if (dimensions == 1) {
        GUID dimension;
        if (original.GetFrameDimensionsList(&dimension, 1) != Gdiplus::Ok) return false;
        if (original.GetFrameCount(&dimension) > 1) return false;
    }
    return true;
}

Gdiplus::Image* CopyOf(Gdiplus::Image& image) {
    Gdiplus::Image* copy = image.Clone();
    if (!copy) return nullptr;
    if (copy->GetLastStatus() != Gdiplus::Ok || copy->GetWidth() != image.GetWidth() ||
        copy->GetHeight() != image.GetHeight() || copy->GetPixelFormat() != image.GetPixelFormat()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

}  // namespace

CImageDecodeScope::CImageDecodeScope() { ++t_scope.depth; }

CImageDecodeScope::~CImageDecodeScope() {
    if (--t_scope.depth == 0) t_scope.kept.clear();
}

Gdiplus::Image* CImageDecodeScope::FindCopy(const BYTE* data, int length, BOOL useIcm) {
    if (t_scope.depth == 0 || !data || length <= 0) return nullptr;
    for (KeptDecode& k : t_scope.kept) {
        if (SameBytes(k, data, length, useIcm)) return CopyOf(*k.image);
    }
    return nullptr;
}

void CImageDecodeScope::Keep(const BYTE* data, int length, BOOL useIcm, Gdiplus::Image& decoded) {
    if (t_scope.depth == 0 || !data || length <= 0 || length > kMaxKeptBytes) return;
    if (!CopyIsFaithful(decoded)) return;
    for (const KeptDecode& k : t_scope.kept) {
        if (SameBytes(k, data, length, useIcm)) return;
    }
    std::unique_ptr<Gdiplus::Image> copy(CopyOf(decoded));
    if (!copy) return;
    KeptDecode k;
    k.bytes.assign(data, data + length);
    k.useIcm = useIcm;
    k.image = std::move(copy);
    t_scope.kept.push_back(std::move(k));
}

int CImageDecodeScope::GetKeptCount() { return static_cast<int>(t_scope.kept.size()); }
