// CMenuRowCache: lookup by key and background, the scratch image the cells are read through, and
// the bound on the memory the kept cells take.
#include "windows/CMenuRowCache.h"
#include <algorithm>
#include <cstring>

namespace {
// A 20-row menu of the default size keeps its plain rows in about 0.75 MB.
const size_t kMaxBytes = 1u << 20;
}  // namespace

std::vector<std::unique_ptr<CMenuRowCache::Entry>> CMenuRowCache::s_entries;
std::vector<DWORD> CMenuRowCache::s_background;
size_t CMenuRowCache::s_bytes = 0;

bool CMenuRowCache::Key::operator==(const Key& o) const {
    return fontSize == o.fontSize && fontStyle == o.fontStyle && alignment == o.alignment &&
           vAlignment == o.vAlignment && width == o.width && height == o.height && indent == o.indent &&
           frameWidth == o.frameWidth && cell == o.cell && hoverColour == o.hoverColour && checkItem == o.checkItem &&
           separator == o.separator && subMenu == o.subMenu && title == o.title && font == o.font;
}

CTextLayer& CMenuRowCache::Scratch() {
    // Never destroyed: the program's last menu may be drawn while statics are torn down.
    static CTextLayer* scratch = new CTextLayer;
    return *scratch;
}

const DWORD* CMenuRowCache::Read(CDC& dc, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || !dc.GetSafeHdc() || !Scratch().Prepare(width, height)) return nullptr;
    if (!::BitBlt(Scratch().GetDC().GetSafeHdc(), 0, 0, width, height, dc.GetSafeHdc(), x, y, SRCCOPY)) return nullptr;
    ::GdiFlush();
    return reinterpret_cast<const DWORD*>(Scratch().GetBits());
}

BOOL CMenuRowCache::Take(const Key& key, CDC& dc, int x, int y) {
    s_background.clear();
    const DWORD* bg = Read(dc, x, y, key.width, key.height);
    if (!bg) return FALSE;
    const size_t count = static_cast<size_t>(key.width) * static_cast<size_t>(key.height);
    s_background.assign(bg, bg + count);
    for (const auto& e : s_entries) {
        if (!(e->key == key) || std::memcmp(e->background.data(), bg, count * sizeof(DWORD)) != 0) continue;
        // Through the scratch image, which holds the background just read and nothing else.
        std::memcpy(Scratch().GetBits(), e->cell.data(), count * sizeof(DWORD));
        return ::BitBlt(dc.GetSafeHdc(), x, y, key.width, key.height, Scratch().GetDC().GetSafeHdc(), 0, 0, SRCCOPY);
    }
    return FALSE;
}

void CMenuRowCache::Keep(const Key& key, CDC& dc, int x, int y) {
    const size_t count = static_cast<size_t>(key.width) * static_cast<size_t>(key.height);
    if (s_background.size() != count || count * 2 * sizeof(DWORD) > kMaxBytes) return;
    const DWORD* drawn = Read(dc, x, y, key.width, key.height);
    if (!drawn) return;
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->background.swap(s_background);
    entry->cell.assign(drawn, drawn + count);
    s_bytes += count * 2 * sizeof(DWORD);
    s_entries.push_back(std::move(entry));
    // The oldest cells go first.
    size_t drop = 0;
    while (s_bytes > kMaxBytes && drop < s_entries.size()) {
        s_bytes -= s_entries[drop]->cell.size() * 2 * sizeof(DWORD);
        ++drop;
    }
    s_entries.erase(s_entries.begin(), s_entries.begin() + static_cast<std::ptrdiff_t>(drop));
}

void CMenuRowCache::Clear() {
    s_entries.clear();
    s_background.clear();
    s_bytes = 0;
}
