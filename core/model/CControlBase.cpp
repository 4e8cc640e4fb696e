// Control base: construction, attribute vocabulary, children, parent chain, tooltips, popups, positions,
// input routing, focus order and the render cache.
#include "core/model/CControlBase.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include "controls/containers/IOrvHostWnd.h"
#include "windows/CControlHost.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace {
// Gives controls their common behaviour: a tree in which a control owns its children, reads its
// attributes and places itself inside its parent's rectangle. Input comes down from the parent: a
// router translates the point, hands it to the current child in m_pControl or to its own OnControl
// hook, and reports enabled events up through SendMessageToParent. Repaint requests travel
// upwards, with overlapping later siblings marked stale on the way. Hooks and reports may delete
// controls, so routers that go on after such a call hold a RouteGuard and ask it before touching
// members again.
void MarkRoutesGone(const CControlBase* c);
void MarkSubtreeRoutesGone(const CControlBase* root);
}  // namespace

UINT CControlBase::s_controlCounter = 1000;
// While this is null, FindHostWnd treats a "div" like other controls and goes on to its parent.
CControlBase::HostWndOfPanelFn CControlBase::s_hostWndOfPanel = nullptr;

namespace {
// Parent chains are short; a longer one can only be a loop made through SetParent.
const int kMaxChainSteps = 100000;

// Parsed numbers beyond this are clamped so every later float-to-int conversion is defined.
const double kPosValueLimit = 1.0e9;

// Edges are summed in long long and narrowed here: 2147483647 + 10 gives 2147483647 instead of
// wrapping to a negative edge.
int ClampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Both bounds lie inside the long long range of about 9.2e18, so the cast is defined for all
// input. NaN becomes 0 and fractions drop toward zero: 12.7 gives 12, -12.7 gives -12.
long long TruncateToLong(double v) {
    if (std::isnan(v)) return 0;
    if (v > 4.0e18) return 4000000000000000000LL;
    if (v < -4.0e18) return -4000000000000000000LL;
    return static_cast<long long>(v);
}

// Exact name test that looks at the length first; attribute loading runs it for every attribute.
template <size_t N>
inline bool Is(std::wstring_view name, const wchar_t (&literal)[N]) {
    // N counts the literal's terminating zero: for "pos" it is 4, so only names of length 3 get as
    // far as the comparison. Case matters.
    return name.size() == N - 1 && wmemcmp(name.data(), literal, N - 1) == 0;
}

// _wtoi rules: leading white space, optional sign, digits.
int ParseWtoi(LPCWSTR value) {
    while (*value == L' ' || (*value >= L'\t' && *value <= L'\r')) ++value;
    return ParseDecimal(value);
}
}  // namespace

CControlBase::CControlBase(HWND hWnd, COrvObject* pParent) : m_pParent(pParent), m_hWnd(hWnd) {
    m_uID = s_controlCounter++;
    // Id 20000 ends a round: the counter then stands at 20001 and is set to 10000. Later rounds
    // hand out 10000 to 20000 again, so an automatic id does not identify a control for the life
    // of the process.
    if (s_controlCounter > 20000) s_controlCounter = 10000;
}

CControlBase::CControlBase(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible, BOOL bDisable,
                           BOOL bResponse)
    : m_pParent(pParent), m_hWnd(hWnd), m_bIsVisible(bVisible), m_bDisable(bDisable), m_bResponse(bResponse) {
    // A given id does not advance the counter and is not compared with ids already in use.
    m_uID = id;
    m_rc = rc;
}

CControlBase::~CControlBase() {
    MarkRoutesGone(this);
    // m_bDetached is set by an owner that has already taken the pointer out of its lists, as
    // RemoveControl and DeleteOwnedChild do. Only a direct delete has to unlist the control here.
    if (!m_bDetached) {
        // Deleted directly rather than through its owner: leave no pointer to it behind.
        NotifyRemoved();
        // A parent that is not a CControlBase gives null, and its own bookkeeping is left alone.
        if (CControlBase* parent = dynamic_cast<CControlBase*>(m_pParent)) {
            if (parent->m_pControl == this) parent->m_pControl = nullptr;
            auto& kids = parent->m_vecControls;
            kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
            auto& areas = parent->m_vecArea;
            areas.erase(std::remove(areas.begin(), areas.end(), this), areas.end());
        }
    }
    CloseDlgPopup();
    CDlgPopup::ForgetParentObject(this);
    m_pControl = nullptr;
    std::vector<CControlBase*> kids;
    // The list is emptied before the first child is deleted, so code run from a child's destructor
    // finds no pointers to siblings that are already gone.
    kids.swap(m_vecControls);
    for (CControlBase* child : kids) DeleteOwnedChild(child);
    std::vector<CControlBase*> areas;
    areas.swap(m_vecArea);
    for (CControlBase* area : areas) DeleteOwnedChild(area);
    ReleaseRenderCache();
}

// Setting m_bDetached first makes the child's destructor skip NotifyRemoved and the search through
// its parent's lists, which the caller has already emptied.
void CControlBase::DeleteOwnedChild(CControlBase* child) {
    if (!child) return;
    child->m_bDetached = true;
    delete child;
}

// m_memDC works on the handle that m_cache selected into it, so it lets go before the cache is
// released. With no DC left, the next UpdateMemDC builds a new surface whatever size it is asked
// for.
void CControlBase::ReleaseRenderCache() {
    m_memDC.Detach();
    m_cache.Release();
    m_nDCWidth = m_nDCHeight = 0;
}

// RemoveControl and the destructor both run this before they unlist the control, while its links
// to the tree are still in place.
void CControlBase::NotifyRemoved() {
    if (CControlHost* host = CControlHost::FromControl(this)) host->OnControlRemoved(this);
    // A dialog opened from this subtree leads its reports on to the control above it instead.
    CDlgBase::ForgetOpener(this, m_pParent);
}

// Walks up from this control. A control counts as inside its own subtree, a null root contains
// nothing, and the walk ends at the first parent that is not a CControlBase.
BOOL CControlBase::IsInSubtree(const CControlBase* root) const {
    if (!root) return FALSE;
    const CControlBase* c = this;
    for (int steps = 0; c && steps < kMaxChainSteps; ++steps) {
        if (c == root) return TRUE;
        c = dynamic_cast<CControlBase*>(c->m_pParent);
    }
    return FALSE;
}

// ---- attributes -------------------------------------------------------------------------------

BOOL CControlBase::IsBaseAttribute(const CString& name) {
    // Every name SetAttribute below tests, in its order.
    static const struct {
        LPCWSTR text;
        size_t length;
    } kNames[] = {
        {L"id", 2},      {L"name", 4},      {L"show", 4},     {L"disable", 7}, {L"response", 8},
        {L"tabstop", 7}, {L"drag", 4},      {L"dropfile", 8}, {L"pos", 3},     {L"width", 5},
        {L"height", 6},  {L"menupos", 7},   {L"action", 6},   {L"taskmsg", 7}, {L"img-ecm", 7},
        {L"tip", 3},     {L"tip-width", 9}, {L"shortcut", 8}, {L"cursor", 6},  {L"orvmsg", 6},
    };
    // The match is exact, case included. A name added to SetAttribute has to be added to the table
    // as well, or this answers FALSE for an attribute the base does take.
    const std::wstring_view n = name.View();
    for (const auto& k : kNames) {
        if (n.size() == k.length && wmemcmp(n.data(), k.text, k.length) == 0) return TRUE;
    }
    return FALSE;
}

// E_FAIL means that the name is not known here or that its handler refused an empty value. Flags
// and plain numbers return 0, action and tip return 1 in both modes, and the OnAttribute handlers
// in this file return 1 while loading and 0 afterwards.
int CControlBase::SetAttribute(CString name, CString value, BOOL bLoading) {
    const std::wstring_view n = name.View();
    // The object base knows only these two; asking it only for them spares two string copies per attribute.
    if (Is(n, L"id") || Is(n, L"name")) return COrvObject::SetAttribute(std::move(name), std::move(value), bLoading);
    if (Is(n, L"show")) {
        m_bIsVisible = ParseBool(value);
        return 0;
    }
    if (Is(n, L"disable")) return OnAttributeDisable(std::move(value), bLoading);
    if (Is(n, L"response")) {
        m_bResponse = ParseBool(value);
        return 0;
    }
    if (Is(n, L"tabstop")) {
        m_bTabStop = ParseBool(value);
        return 0;
    }
    if (Is(n, L"drag")) {
        m_bDragEnable = ParseBool(value);
        return 0;
    }
    if (Is(n, L"dropfile")) {
        m_bDropFile = ParseBool(value);
        return 0;
    }
    if (Is(n, L"pos")) return OnAttributePos(std::move(value), bLoading);
    if (Is(n, L"width")) return OnAttributeWidth(std::move(value), bLoading);
    if (Is(n, L"height")) return OnAttributeHeight(std::move(value), bLoading);
    if (Is(n, L"menupos")) return OnAttributeMenuPos(std::move(value), bLoading);
    if (Is(n, L"action")) {
        ExpandString(value);
        m_strAction = std::move(value);
        return 1;
    }
    if (Is(n, L"taskmsg")) {
        m_nTaskMsg = ParseDecimal(value);
        return 0;
    }
    if (Is(n, L"img-ecm")) {
        m_bImageUseECM = ParseDecimal(value);
        return 0;
    }
    if (Is(n, L"tip")) {
        ExpandString(value);
        m_strTooltip = std::move(value);
        return 1;
    }
    if (Is(n, L"tip-width")) {
        m_nTipWidth = ParseDecimal(value);
        return 0;
    }
    if (Is(n, L"shortcut")) return OnAttributeShortcut(std::move(value), bLoading);
    if (Is(n, L"cursor")) return OnAttributeCursor(std::move(value), bLoading);
    if (Is(n, L"orvmsg")) return OnAttributeOrvMsg(std::move(value), bLoading);
    return E_FAIL;
}

// Only a number above 0 disables: "1" does, while "0" and "-1" enable. An empty value is refused
// and leaves the state as it was.
int CControlBase::OnAttributeDisable(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    SetDisable(ParseDecimal(value) > 0 ? TRUE : FALSE);
    return bLoading ? 1 : 0;
}

// A text that names no key clears an earlier shortcut, because ParseShortcut zeroes both outputs
// first and OnControlKeyDown ignores key 0.
int CControlBase::OnAttributeShortcut(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    ParseShortcut(value, m_nShortcutKey, m_nShortcutFlag);
    return bLoading ? 1 : 0;
}

// An unknown name keeps the cursor the control had and is still accepted. A load that failed
// leaves its slot null, so the next control that asks for that cursor tries again.
int CControlBase::OnAttributeCursor(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    static const struct {
        LPCWSTR name;
        LPCWSTR id;
    } kCursors[] = {
        {L"arrow", IDC_ARROW},   {L"wait", IDC_WAIT}, {L"cross", IDC_CROSS}, {L"sizewe", IDC_SIZEWE},
        {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND}, {L"help", IDC_HELP},
    };
    // System cursors are shared handles: each is loaded once and kept for the process.
    static HCURSOR s_loaded[sizeof(kCursors) / sizeof(kCursors[0])] = {};
    for (size_t i = 0; i < sizeof(kCursors) / sizeof(kCursors[0]); ++i) {
        if (value == kCursors[i].name) {
            if (!s_loaded[i]) s_loaded[i] = LoadCursorW(nullptr, kCursors[i].id);
            m_hCursor = s_loaded[i];
            break;
        }
    }
    return bLoading ? 1 : 0;
}

// Splits at the bars and enables the pieces one by one: "keydown|keyup" makes two calls. Pieces
// are not trimmed, unknown ones are passed over, and events enabled earlier stay enabled.
int CControlBase::OnAttributeOrvMsg(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    const std::wstring_view s = value.View();
    size_t start = 0;
    for (;;) {
        size_t bar = s.find(L'|', start);
        // EnableEvent compares with wcscmp and needs a terminated string, which a view into the
        // middle of value is not.
        std::wstring piece(s.substr(start, bar == std::wstring_view::npos ? std::wstring_view::npos : bar - start));
        EnableEvent(piece.c_str());
        if (bar == std::wstring_view::npos) break;
        start = bar + 1;
    }
    return bLoading ? 1 : 0;
}

BOOL CControlBase::EnableEvent(LPCTSTR eventName) {
    // The position in this table is the index into m_bEvent, so it must keep the order of the
    // EVENT_ constants that the routers use.
    static const LPCWSTR kEvents[EVENT_COUNT] = {L"mousemove",  L"mouseldown", L"mouselup",     L"mouseldblclk",
                                                 L"mouserdown", L"mouserup",   L"mouserdblclk", L"keydown",
                                                 L"keyup",      L"focuschange"};
    if (!eventName) return FALSE;
    for (int i = 0; i < EVENT_COUNT; ++i) {
        if (wcscmp(eventName, kEvents[i]) == 0) {
            m_bEvent[i] = true;
            return TRUE;
        }
    }
    return FALSE;
}

void CControlBase::ParseShortcut(LPCTSTR text, UINT& key, UINT& modifier) {
    // Both outputs are cleared before the first return, so a caller never keeps an old shortcut
    // after a text that could not be read.
    key = 0;
    modifier = 0;
    if (!text) return;
    CString s = CString::FromAnsi(CString(text).ToAnsi().c_str());
    s.Trim();
    s.MakeUpper();
    CString keyName = s;
    // The text is split at the first plus and both halves are trimmed: "ctrl + s" has become "CTRL
    // + S" and gives modifier 0x11 and key 0x53. Without a plus the whole text is the key name and
    // the modifier stays 0.
    int plus = s.Find(L'+');
    if (plus >= 0) {
        CString mod = s.Left(plus);
        mod.Trim();
        keyName = s.Mid(plus + 1);
        keyName.Trim();
        if (mod == L"CTRL")
            modifier = 0x11;
        else if (mod == L"ALT")
            modifier = 0x12;
        else if (mod == L"SHIFT")
            modifier = 0x10;
    }
    if (keyName.IsEmpty()) return;
    static const struct {
        LPCWSTR name;
        UINT code;
    } kKeys[] = {
        {L"RETURN", 13}, {L"ESC", 27},    {L"BACK", 8},   {L"TAB", 9},     {L"SPACE", 32},  {L"PRIOR", 33},
        {L"NEXT", 34},   {L"END", 35},    {L"HOME", 36},  {L"LEFT", 37},   {L"UP", 38},     {L"RIGHT", 39},
        {L"DOWN", 40},   {L"SELECT", 41}, {L"PRINT", 42}, {L"INSERT", 45}, {L"DELETE", 46}, {L"F1", 112},
        {L"F2", 113},    {L"F3", 114},    {L"F4", 115},   {L"F5", 116},    {L"F6", 117},    {L"F7", 118},
        {L"F8", 119},    {L"F9", 120},    {L"F10", 121},  {L"F11", 122},   {L"F12", 123},
    };
    // Named keys are looked up before the single-character test below, otherwise "F1" would be
    // taken for the letter F.
    for (const auto& k : kKeys) {
        if (keyName == k.name) {
            key = k.code;
            return;
        }
    }
    // Digits and capital letters have virtual-key codes equal to their characters ('A' is 0x41),
    // which is why the text was made upper case first.
    WCHAR c = keyName.GetAt(0);
    if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z')) key = c;
}

// ---- position grammar --------------------------------------------------------------------------

LPCTSTR CControlBase::ParsePosItem(LPCTSTR text, PosItem& item) {
    // Reads one item: an optional bar or percent sign, an optional minus, then a number. "|-20,5"
    // gives type 1, minus set and value 20, and returns the text "5"; after the last item the
    // result is null.
    item = PosItem();
    if (!text) return nullptr;
    LPCWSTR p = text;
    while (*p == L' ') ++p;
    if (*p == L'|') {
        item.type = 1;
        ++p;
    } else if (*p == L'%') {
        item.type = 2;
        ++p;
    }
    // The sign is kept apart from the number because "-0" has a meaning of its own: for type 0 it
    // is the far edge, while "0" is the near one.
    if (*p == L'-') {
        item.minus = TRUE;
        ++p;
    }
    // _wtof stops at the first character it cannot use, so the comma ends the number, and text
    // without a number counts as 0.
    double v = _wtof(p);
    if (std::isnan(v)) v = 0.0;
    if (v > kPosValueLimit) v = kPosValueLimit;
    if (v < -kPosValueLimit) v = -kPosValueLimit;
    item.value = static_cast<float>(v);
    LPCWSTR comma = wcschr(p, L',');
    return comma ? comma + 1 : nullptr;
}

// Turns an item into a coordinate between two edges. For 100 to 300, type 0 counts from an edge
// (20 gives 120, minus 20 gives 280), type 1 from the middle (20 gives 220, minus 20 gives 180),
// and type 2 is a percentage (25 gives 150).
int CControlBase::GetPosValue(const PosItem& item, int nMin, int nMax) {
    double value = item.value;
    if (std::isnan(value)) value = 0.0;
    value = std::max(-kPosValueLimit, std::min(kPosValueLimit, value));
    const long long v = TruncateToLong(value);
    const long long lo = nMin, hi = nMax;
    switch (item.type) {
        case 0:
            return ClampToInt(item.minus ? hi - v : lo + v);
        case 1:
            return ClampToInt(lo + (item.minus ? -v : v) + (hi - lo) / 2);
        case 2: {
            long long r = lo + TruncateToLong(value * static_cast<double>(hi - lo) / 100.0);
            // A percentage does not reach past the far edge: 150 percent of 100 to 300 would be
            // 400 and is cut to 300.
            if (r > hi) r = hi;
            return ClampToInt(r);
        }
        default:
            return 0;
    }
}

// Items 0 and 2 are measured across the parent and items 1 and 3 down it. The callers let only
// counts of 2 and 4 through; a count other than 4 is handled here as 2.
void CControlBase::ApplyPosItems(const PosItem* items, int count, CRect p) {
    CRect rc;
    rc.left = GetPosValue(items[0], p.left, p.right);
    rc.top = GetPosValue(items[1], p.top, p.bottom);
    if (count == 4) {
        rc.right = GetPosValue(items[2], p.left, p.right);
        rc.bottom = GetPosValue(items[3], p.top, p.bottom);
    } else {
        // Two items give only the top left corner, and the size comes from the width and height
        // attributes: left 10 with m_nWidth 80 gives right 90. A size of 0 means none was given,
        // and the edge is repeated, so the rectangle is empty in that direction.
        rc.right = m_nWidth != 0 ? ClampToInt(static_cast<long long>(rc.left) + m_nWidth)
                                 : GetPosValue(items[0], p.left, p.right);
        rc.bottom = m_nHeight != 0 ? ClampToInt(static_cast<long long>(rc.top) + m_nHeight)
                                   : GetPosValue(items[1], p.top, p.bottom);
    }
    SetRect(rc);
}

namespace {
// Counts the items filled, four at most, so in "1,2,3,4,5" the fifth is not read. Empty pieces
// count as items of value 0: "1,2," gives 3, which the callers that place a control do not accept.
int ParsePosItems(LPCWSTR text, PosItem (&items)[4]) {
    int count = 0;
    LPCWSTR p = text;
    while (p && count < 4) p = CControlBase::ParsePosItem(p, items[count++]);
    return count;
}
}  // namespace

int CControlBase::OnAttributePos(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    PosItem items[4];
    int count = ParsePosItems(value, items);
    if (count == 2 || count == 4) {
        // Without a parent the range is empty and lies at 0, so "10" gives 10 and "-10" gives -10.
        CRect parent = m_pParent ? m_pParent->GetRect() : CRect(0, 0, 0, 0);
        ApplyPosItems(items, count, parent);
    } else if (bLoading) {
        // The control keeps the place it had; said once, when the skin is read, not on every re-layout.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR,
                              L"Control \"%s\": pos \"%s\" cannot be placed, it takes 2 or 4 values",
                              m_strName.GetString(), value.GetString());
    }
    // Stored also when it could not be placed, and moved only after the log line has used it.
    // value is this call's own copy, so UpdatePosition can pass m_strPos itself.
    m_strPos = std::move(value);
    return bLoading ? 1 : 0;
}

// Places the control from its stored text inside a rectangle given by the caller, not the one its
// parent reports. FALSE means there is no usable position and the rectangle was left alone.
BOOL CControlBase::SetPositionWithParent(CRect rcParent) {
    if (m_strPos.IsEmpty()) return FALSE;
    PosItem items[4];
    int count = ParsePosItems(m_strPos, items);
    if (count != 2 && count != 4) return FALSE;
    ApplyPosItems(items, count, rcParent);
    return TRUE;
}

// The order of width and a two-value pos does not matter, since both compute the right edge as
// left + m_nWidth. A later pos with four values sets both edges and does not use the width.
int CControlBase::OnAttributeWidth(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    m_nWidth = ParseWtoi(value);
    CRect rc = m_rc;
    rc.right = ClampToInt(static_cast<long long>(rc.left) + m_nWidth);
    SetRect(rc);
    return bLoading ? 1 : 0;
}

// Works as the width does, for the bottom edge: top 20 and height 30 give bottom 50.
int CControlBase::OnAttributeHeight(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    m_nHeight = ParseWtoi(value);
    CRect rc = m_rc;
    rc.bottom = ClampToInt(static_cast<long long>(rc.top) + m_nHeight);
    SetRect(rc);
    return bLoading ? 1 : 0;
}

// The anchor is made when the attribute is first met, so m_pMenuPos stays null on controls without
// it. The count is stored as parsed, from 1 to 4; whoever uses the items has to look at it.
int CControlBase::OnAttributeMenuPos(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    if (!m_pMenuPos) m_pMenuPos.reset(new MenuAnchor);
    m_pMenuPos->count = ParsePosItems(value, m_pMenuPos->items);
    return bLoading ? 1 : 0;
}

// The control is placed before its children, because theirs is computed from this rectangle. One
// without a pos keeps its place, but its children are still placed again. The result is the number
// of direct children.
UINT CControlBase::UpdatePosition() {
    if (!m_strPos.IsEmpty()) OnAttributePos(m_strPos, FALSE);
    for (CControlBase* child : m_vecControls) child->UpdatePosition();
    return static_cast<UINT>(m_vecControls.size());
}

// ---- rectangle and repaint requests -----------------------------------------------------------

void CControlBase::SetRect(CRect rc) {
    // The union covers the place left and the place taken: a move from 0..50 to 30..80 asks for
    // 0..80. The new rectangle is stored before the parent is told, so the parent already sees it
    // when it looks for overlaps.
    CRect both;
    both.UnionRect(m_rc, rc);
    SetControlRect(rc);
    if (m_bIsVisible && m_pParent) m_pParent->OnControlUpdate(both, TRUE, this);
}

void CControlBase::SetControlRect(CRect rc) { m_rc = rc; }

// bUpdate says that the picture itself changed and must be rendered again; without it the parent
// only passes on the area. bVisible lets a hidden control ask too.
void CControlBase::UpdateControl(BOOL bUpdate, BOOL bVisible) {
    if ((m_bIsVisible || bVisible) && m_pParent) m_pParent->OnControlUpdate(m_rc, bUpdate, this);
}

// Note the order of the flags: bVisible comes before bUpdate here, the reverse of the overload
// above. Both are BOOL, so the compiler does not notice a swap.
void CControlBase::UpdateControl(CRect rc, BOOL bVisible, BOOL bUpdate) {
    if ((m_bIsVisible || bVisible) && m_pParent) m_pParent->OnControlUpdate(rc, bUpdate, this);
}

// m_bUpdate TRUE means the cached picture is current, FALSE that it must be rendered again;
// HasCurrentCache reads it. The flag goes down through the children, and the areas are not
// visited.
UINT CControlBase::SetUpdate(BOOL bUpdate, COLORREF clr) {
    m_bUpdate = bUpdate;
    for (CControlBase* child : m_vecControls) child->SetUpdate(bUpdate, clr);
    return static_cast<UINT>(m_vecControls.size());
}

void CControlBase::InvalidateRect(LPCRECT rect, BOOL bErase) {
    // A window handle of the control's own is used directly. Without one the nearest dialog above
    // is invalidated, and a chain that ends at something else invalidates nothing.
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, rect, bErase);
        return;
    }
    COrvObject* p = m_pParent;
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        if (p->IsClass(L"dlg")) {
            HWND h = static_cast<CDlgBase*>(p)->GetSafeHwnd();
            if (h) ::InvalidateRect(h, rect, bErase);
            return;
        }
        // A popup pushes its whole image on every repaint request; it has no area to invalidate.
        if (p->IsClass(L"popup")) return;
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        if (!c) return;
        p = c->m_pParent;
    }
}

LRESULT CControlBase::SendMessageToParent(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return m_pParent ? m_pParent->OnMessage(m_uID, uMsg, wParam, lParam) : 0;
}

// ---- plain slots -------------------------------------------------------------------------------

COrvObject* CControlBase::GetParent() { return m_pParent; }

UINT CControlBase::SetHWND(HWND hWnd) {
    m_hWnd = hWnd;
    for (CControlBase* child : m_vecControls) child->SetHWND(hWnd);
    return static_cast<UINT>(m_vecControls.size());
}

BOOL CControlBase::OnCheckHoverChange(CPoint) { return FALSE; }
void CControlBase::SetVisible(BOOL bVisible) { m_bIsVisible = bVisible; }

// A control is shown only if the controls above it are shown too. A dialog or popup ends the walk
// with TRUE, whatever the state of its window.
BOOL CControlBase::IsVisible() {
    if (!m_bIsVisible) return FALSE;
    COrvObject* p = m_pParent;
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        if (p->IsClass(L"dlg") || p->IsClass(L"popup")) return TRUE;
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        if (!c) return TRUE;
        if (!c->m_bIsVisible) return FALSE;
        p = c->m_pParent;
    }
    return TRUE;
}

void CControlBase::SetControlWndVisible(BOOL) {}

BOOL CControlBase::OnHostedWindowKey(MSG* msg, BOOL& taken) {
    // By index, as the lists may not change here but a stale iterator must never follow.
    for (size_t i = 0; i < m_vecControls.size(); ++i)
        if (m_vecControls[i]->OnHostedWindowKey(msg, taken)) return TRUE;
    return FALSE;
}

// Unlike OnViewMoved and SetHWND, this reaches the areas as well as the children.
void CControlBase::OnHostWindowDestroy() {
    // By index: a kind's answer may not change the lists, but a stale iterator must never follow.
    for (size_t i = 0; i < m_vecControls.size(); ++i) m_vecControls[i]->OnHostWindowDestroy();
    for (size_t i = 0; i < m_vecArea.size(); ++i) m_vecArea[i]->OnHostWindowDestroy();
}
void CControlBase::OnViewMoved() {
    for (size_t i = 0; i < m_vecControls.size(); ++i) m_vecControls[i]->OnViewMoved();
}

void CControlBase::SetDisable(BOOL bDisable) { m_bDisable = bDisable; }

// A hidden control contains no point, so a hit test through this method covers visibility too.
BOOL CControlBase::PtInRect(CPoint point) { return m_bIsVisible ? m_rc.PtInRect(point) : FALSE; }

// TRUE means that a dialog with a window was found and asked; whether the focus really moved is
// not looked at.
BOOL CControlBase::SetWindowFocus() {
    CDlgBase* dlg = GetParentDialog(TRUE);
    if (!dlg || !dlg->GetSafeHwnd()) return FALSE;
    ::SetFocus(dlg->GetSafeHwnd());
    return TRUE;
}

// The base leaves the point alone, so the raw and the translated point differ only in kinds that
// change it here.
BOOL CControlBase::TranslatePoint(CPoint&) { return FALSE; }
BOOL CControlBase::OnCheckMouseResponse(UINT, CPoint) { return TRUE; }
BOOL CControlBase::OnControlMouseMove(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnControlSetCursor(UINT, CPoint point) {
    if (!m_hCursor || !m_rc.PtInRect(point)) return FALSE;
    SetCursor(m_hCursor);
    return TRUE;
}

BOOL CControlBase::OnControlLButtonDown(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlTextInput(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CControlBase::OnControlLButtonUp(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlLButtonDblClk(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlScroll(BOOL, UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnControlKeyUp(UINT, UINT, UINT) { return FALSE; }
BOOL CControlBase::OnControlRButtonDown(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlRButtonUp(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlRButtonDblClk(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlTimer() { return FALSE; }

// ---- children ----------------------------------------------------------------------------------

void CControlBase::AddControl(CControlBase* pControl) {
    // The list owns the control from here on, and the same pointer must not be added twice, as the
    // destructor deletes one control per entry. The order counts: later children are drawn over
    // earlier ones and are tried first for a left press. The parent pointer is not set here.
    if (pControl) m_vecControls.push_back(pControl);
}

BOOL CControlBase::RemoveControl(CControlBase* pControl) {
    if (!pControl) return FALSE;
    auto it = std::find(m_vecControls.begin(), m_vecControls.end(), pControl);
    if (it == m_vecControls.end()) return FALSE;
    // Unlisted at once, so no hover, focus, capture, drawing or routing reaches it again; deleted
    // when the window's outermost dispatch returns, since the code that reported may be its own.
    pControl->NotifyRemoved();
    if (m_pControl == pControl) m_pControl = nullptr;
    m_vecControls.erase(it);
    // This walks the parent pointers of the controls on the route, so it has to run before the
    // subtree can be deleted below.
    MarkSubtreeRoutesGone(pControl);
    // Tells the destructor that the unlisting is done; otherwise it would run NotifyRemoved a
    // second time.
    pControl->m_bDetached = true;
    if (CControlHost* host = CControlHost::FromControl(this))
        host->DisposeControl(pControl);
    else
        delete pControl;
    return TRUE;
}

BOOL CControlBase::RemoveControl(CString name, UINT id) {
    for (CControlBase* child : m_vecControls) {
        // Returns straight after the removal, because the erase invalidates this loop's iterators.
        if (child->IsThisObject(id, name)) return RemoveControl(child);
    }
    return FALSE;
}

void CControlBase::RemoveControls(CString className) {
    for (size_t i = m_vecControls.size(); i-- > 0;) {
        // One removal may take further entries with it. With five children, if the removal at
        // index 4 leaves two, indexes 3 and 2 are skipped here and the loop goes on at 1.
        if (i >= m_vecControls.size()) continue;
        CControlBase* child = m_vecControls[i];
        if (child->IsClass(className)) RemoveControl(child);
    }
}

void CControlBase::RemoveAllControls() {
    while (!m_vecControls.empty()) RemoveControl(m_vecControls.back());
}

// Searches depth first: a child's whole subtree comes before its next sibling, and children come
// before areas. With duplicate names the first in that order wins. An empty name finds nothing,
// otherwise it would match the first unnamed control.
CControlBase* CControlBase::GetControl(CString name) {
    if (name.IsEmpty()) return nullptr;
    for (CControlBase* child : m_vecControls) {
        if (child->m_strName == name) return child;
        if (CControlBase* found = child->GetControl(name)) return found;
    }
    for (CControlBase* area : m_vecArea) {
        if (area->m_strName == name) return area;
        if (CControlBase* found = area->GetControl(name)) return found;
    }
    return nullptr;
}

CControlBase* CControlBase::GetControl(UINT id) {
    for (CControlBase* child : m_vecControls) {
        if (child->m_uID == id) return child;
        if (CControlBase* found = child->GetControl(id)) return found;
    }
    for (CControlBase* area : m_vecArea) {
        if (area->m_uID == id) return area;
        if (CControlBase* found = area->GetControl(id)) return found;
    }
    return nullptr;
}

// ---- parent chain ------------------------------------------------------------------------------

CDlgBase* CControlBase::GetParentDialog(BOOL bThroughPopup) {
    // bThroughPopup decides what a popup on the way means. With FALSE the search ends there, which
    // the focus code uses; with TRUE it goes on from the popup's parent object, which window
    // handles, coordinates and tooltips need.
    COrvObject* p = GetParent();
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        if (p->IsClass(L"dlg")) return static_cast<CDlgBase*>(p);
        if (p->IsClass(L"popup")) {
            if (!bThroughPopup) return nullptr;
            p = static_cast<CDlgPopup*>(p)->GetParentObject();
            continue;
        }
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        if (!c) return nullptr;
        p = c->GetParent();
    }
    return nullptr;
}

// Goes on through dialogs and popups by way of their parent objects, where GetParentDialog would
// stop at the dialog. A "div" for which no host is found is passed like other controls.
IOrvHostWnd* CControlBase::FindHostWnd() {
    COrvObject* p = GetParent();
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        if (p->IsClass(L"div") && s_hostWndOfPanel) {
            if (IOrvHostWnd* host = s_hostWndOfPanel(p)) return host;
        }
        if (p->IsClass(L"dlg")) {
            p = static_cast<CDlgBase*>(p)->GetParentObject();
        } else if (p->IsClass(L"popup")) {
            p = static_cast<CDlgPopup*>(p)->GetParentObject();
        } else if (CControlBase* c = dynamic_cast<CControlBase*>(p)) {
            p = c->GetParent();
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

// The dialog comes first, and the host window is asked only when there is no dialog. A dialog that
// has no window yet therefore gives null, even if a host exists further up. ClientToScreen and the
// tooltip methods choose in the same order.
HWND CControlBase::GetOwnerHWnd() {
    if (CDlgBase* dlg = GetParentDialog(TRUE)) return dlg->GetSafeHwnd();
    if (IOrvHostWnd* host = FindHostWnd()) return host->GetOwnerHWnd();
    return nullptr;
}

void CControlBase::ClientToScreen(LPPOINT point) {
    if (!point) return;
    if (CDlgBase* dlg = GetParentDialog(TRUE)) {
        if (dlg->GetSafeHwnd()) ::ClientToScreen(dlg->GetSafeHwnd(), point);
        return;
    }
    if (IOrvHostWnd* host = FindHostWnd()) host->ClientToScreen(point);
}

void CControlBase::TestMainThread() {
    if (CDlgBase* dlg = GetParentDialog(TRUE)) dlg->TestMainThread();
}

// ---- visibility --------------------------------------------------------------------------------

void CControlBase::SetControlVisible(BOOL bVisible) {
    SetVisible(bVisible);
    // The second TRUE is needed for hiding: the control's own flag is already off, and without it
    // the request would be dropped and the old picture would stay on the screen.
    UpdateControl(TRUE, TRUE);
}

void CControlBase::SetControlDisable(BOOL bDisable) {
    if (m_bDisable == bDisable) return;
    SetDisable(bDisable);
    UpdateControl(TRUE, FALSE);
}

// ---- tooltips ----------------------------------------------------------------------------------

void CControlBase::SetTooltip(CControlBase* pControl, CString tip, CRect rc, BOOL useControlWidth, int maxWidth) {
    if (CDlgBase* dlg = GetParentDialog(TRUE)) {
        dlg->SetTooltip(pControl, tip, rc, useControlWidth, maxWidth);
        return;
    }
    if (IOrvHostWnd* host = FindHostWnd()) {
        CControlBase* c = pControl ? pControl : this;
        // The host takes a finished width where the dialog takes the flag. For a control 120 wide,
        // useControlWidth passes 120; otherwise maxWidth goes through as it is.
        int width = useControlWidth ? c->GetRect().Width() : maxWidth;
        host->SetTooltip(c->GetID(), tip, rc.left, rc.top, rc.right, rc.bottom, width);
    }
}

UINT CControlBase::GetTooltipCtrlID() {
    if (CDlgBase* dlg = GetParentDialog(TRUE)) return dlg->GetTooltipCtrlID();
    if (IOrvHostWnd* host = FindHostWnd()) return host->GetTooltipCtrlID();
    return 0;
}

void CControlBase::SetTooltipCtrlID(UINT id) {
    if (CDlgBase* dlg = GetParentDialog(TRUE)) {
        dlg->SetTooltipCtrlID(id);
        return;
    }
    if (IOrvHostWnd* host = FindHostWnd()) host->SetTooltipCtrlID(id);
}

void CControlBase::ClearTooltip() {
    if (CDlgBase* dlg = GetParentDialog(TRUE)) {
        dlg->ClearTooltip();
        return;
    }
    if (IOrvHostWnd* host = FindHostWnd()) host->ClearTooltip();
}

// ---- kept popup --------------------------------------------------------------------------------

void CControlBase::OpenDlgPopup(CDlgPopup* popup, CRect rc, UINT uMessageID, BOOL bShow) {
    // The earlier popup is closed even when the new one is null, so a call with null just closes.
    CloseDlgPopup();
    if (!popup) return;
    // Only the corner is converted and the size is kept. With the client area starting at 500,300
    // on the screen, 10,20,110,70 becomes 510,320,610,370.
    POINT tl = {rc.left, rc.top};
    if (m_hWnd)
        ::ClientToScreen(m_hWnd, &tl);
    else
        ClientToScreen(&tl);
    rc.OffsetRect(tl.x - rc.left, tl.y - rc.top);
    if (!popup->Create(m_hWnd, rc, uMessageID)) {
        // No window, so it would never delete itself: it is ours to delete.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Control %s: its popup could not be opened",
                              m_strName.GetString());
        delete popup;
        return;
    }
    // Recorded only once the window exists, so m_popup never holds a popup that was deleted above.
    m_popup.Set(popup);
    if (bShow) ::ShowWindow(popup->GetSafeHwnd(), SW_SHOW);
}

void CControlBase::CloseDlgPopup() {
    if (CDlgPopup* popup = m_popup.Get()) popup->ClosePopup();
    m_popup.Reset();
}

// ---- repaint requests from children -----------------------------------------------------------

LRESULT CControlBase::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) {
    if (!pControl) return 0;
    // Only a changed picture makes the child stale. A request that merely passes an area on leaves
    // the child's cache in use.
    if (bUpdate) pControl->SetUpdate(FALSE, 0);
    // Later siblings lie over the changed child and may blend over it: they render again too.
    BOOL after = FALSE;
    for (CControlBase* child : m_vecControls) {
        if (child == pControl) {
            after = TRUE;
            continue;
        }
        if (!after || !child->m_bIsVisible) continue;
        CRect overlap;
        if (overlap.IntersectRect(child->m_rc, rcUpdate) && child->IsVisible()) {
            child->SetUpdate(FALSE, 0);
            // The area grows with each overlapped sibling, so one that touches only the grown part
            // is caught as well. A change at 0..10 with siblings at 5..20 and 15..30 ends as
            // 0..30, with both marked stale.
            rcUpdate.UnionRect(rcUpdate, child->m_rc);
        }
    }
    // This control's own picture is unchanged; the window only has to draw the area again.
    return m_pParent ? m_pParent->OnControlUpdate(rcUpdate, FALSE, this) : 0;
}

// ---- input routing -----------------------------------------------------------------------------

namespace {
// A hook may delete the control it belongs to (a handler removing the button it was told about). Each
// router keeps a frame on this UI-thread list; the destructor marks the frames of its control, and the
// router stops touching a control whose frame is marked.
struct RouteFrame {
    const CControlBase* control;
    bool gone;
    RouteFrame* outer;
};
RouteFrame* g_routeFrames = nullptr;

class RouteGuard {
public:
    // The list holds the address of the frame inside this object, so a guard must not be copied,
    // and guards must end in reverse order. As local variables they do.
    explicit RouteGuard(const CControlBase* c) : m_frame{c, false, g_routeFrames} { g_routeFrames = &m_frame; }
    ~RouteGuard() { g_routeFrames = m_frame.outer; }
    RouteGuard(const RouteGuard&) = delete;
    RouteGuard& operator=(const RouteGuard&) = delete;
    // Reads only the frame on the stack and never the control, so it can still be asked after the
    // control has been deleted.
    bool Gone() const { return m_frame.gone; }

private:
    RouteFrame m_frame;
};

void MarkRoutesGone(const CControlBase* c) {
    // The walk does not stop at the first match: a control has several frames when a hook starts
    // another dispatch that reaches it again.
    for (RouteFrame* f = g_routeFrames; f; f = f->outer) {
        if (f->control == c) f->gone = true;
    }
}

// A removed subtree stays in memory until the dispatch ends, but no router on the stack may go on
// with any control of it.
void MarkSubtreeRoutesGone(const CControlBase* root) {
    for (RouteFrame* f = g_routeFrames; f; f = f->outer) {
        if (f->control && f->control->IsInSubtree(root)) f->gone = true;
    }
}
}  // namespace

// Children with id 1 or 2 do not move with the content and get the point as it came. If the
// translation adds 100, a raw y of 30 becomes 130 for the others and stays 30 for these two. The
// id counter starts at 1000 and does not hand them out.
CPoint CControlBase::PointForChild(const CControlBase* child, CPoint raw, CPoint translated) {
    const UINT id = child->m_uID;
    return (id == 1 || id == 2) ? raw : translated;
}

// A current child that still holds the pointer gets the move alone. Otherwise the current child is
// forgotten, this control reacts itself, and then its children are searched for a new one.
BOOL CControlBase::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bIsVisible || !m_bResponse) return FALSE;
    const CPoint raw = point;
    TranslatePoint(point);

    // A disabled control may hover itself, but nothing inside it takes the pointer.
    if (CControlBase* current = m_bDisable ? nullptr : m_pControl) {
        const CPoint cp = PointForChild(current, raw, point);
        // While the press is held the pressed child keeps the moves, even outside itself.
        if (m_bMouseDown || (current->PtInRect(cp) && current->OnCheckMouseResponse(nFlags, cp)))
            return current->OnMouseMove(nFlags, cp);
    }
    const BOOL hadCurrent = m_pControl != nullptr;
    m_pControl = nullptr;

    RouteGuard guard(this);
    // The control's own rectangle is in its parent's coordinates: the raw point, not the translated one.
    const BOOL inside = m_rc.PtInRect(raw);
    // The comparison with the recorded id keeps the tooltip from being set again with each move
    // inside the same control.
    if (inside && !m_strTooltip.IsEmpty() && OnCheckMouseResponse(nFlags, point) && GetTooltipCtrlID() != m_uID) {
        SetTooltip(this, m_strTooltip, m_rc, FALSE, m_nTipWidth);
        SetTooltipCtrlID(m_uID);
    }

    OnControlSetCursor(nFlags, point);
    BOOL result = OnControlMouseMove(nFlags, point);
    // The hook may have deleted this control, so no member may be read before this test. The move
    // then counts as taken.
    if (guard.Gone()) return TRUE;

    // The shift is measured from the last point, not from the press: pressed at 10, a move to 14
    // shifts by 4 and stores 14, so a move to 15 adds only 1. The control stops following while
    // the pointer is outside the parent's rectangle.
    if (m_bDragEnable && m_bMouseDown && m_pParent && m_pParent->GetRect().PtInRect(point)) {
        CRect rc = m_rc;
        rc.OffsetRect(point - m_ptLButtonDown);
        SetRect(rc);
        m_ptLButtonDown = point;
        UpdateControl(TRUE, FALSE);
    }

    if (m_bEvent[EVENT_MOUSEMOVE]) {
        if (inside) {
            m_bMouseOutside = false;
            // The message carries the address of this local point, so a receiver must copy it
            // before returning. The other mouse reports do the same.
            SendMessageToParent(MSG_MOUSE_MOVE, nFlags, reinterpret_cast<LPARAM>(&point));
        } else if (!m_bMouseOutside) {
            m_bMouseOutside = true;
            SendMessageToParent(MSG_MOUSE_LEAVE, nFlags, reinterpret_cast<LPARAM>(&point));
        }
        if (guard.Gone()) return TRUE;
    }

    if (!m_bMouseDown && !m_bDisable) {
        for (size_t i = 0; i < m_vecControls.size(); ++i) {
            CControlBase* child = m_vecControls[i];
            const CPoint cp = PointForChild(child, raw, point);
            // The loop goes on after a child has taken the move, so the children further on hear
            // of it too.
            if (!child->OnMouseMove(nFlags, cp)) continue;
            result = TRUE;
            if (guard.Gone()) return TRUE;
            // The child may have been removed or the list shifted while it handled the move, so
            // slot i is checked before child is used. With overlapping children the last one
            // holding the point wins, which is also the one drawn on top.
            if (ChildStillAt(i, child) && child->PtInRect(cp)) m_pControl = child;
        }
        if (hadCurrent || m_pControl) result = TRUE;
    }
    return result;
}

BOOL CControlBase::OnLButtonDown(UINT nFlags, CPoint point) {
    // A disabled control takes no press, key, wheel or drop, and neither does anything inside it: the
    // routers stop there, so a panel's disabling holds for its children without a walk up from each.
    if (!m_bIsVisible || !m_bResponse || m_bDisable) return FALSE;
    const CPoint raw = point;
    TranslatePoint(point);

    // While this is set, OnMouseMove keeps sending moves to the pressed child, so it must be right
    // before the press goes further down.
    m_bMouseDown = m_rc.PtInRect(raw);
    if (m_bMouseDown) m_ptLButtonDown = point;

    // Runs from the last child to the first, because the last is drawn on top. If none is hit, the
    // current child left by the last move stays in place.
    for (size_t i = m_vecControls.size(); i-- > 0;) {
        CControlBase* child = m_vecControls[i];
        // Its own flag is enough: this control and every one above it are shown, or the press
        // would not have come down to here (a walk up at every level costs the square of the depth).
        if (child->PtInRect(PointForChild(child, raw, point)) && child->m_bIsVisible && !child->m_bDisable &&
            child->m_bResponse) {
            m_pControl = child;
            break;
        }
    }
    // A disabled control never takes a press, even when the last move left it current.
    if (m_pControl && m_pControl->m_bDisable) m_pControl = nullptr;
    if (CControlBase* current = m_pControl) return current->OnLButtonDown(nFlags, PointForChild(current, raw, point));

    RouteGuard guard(this);
    // FALSE keeps a press inside a popup from changing the focus of the dialog behind it.
    if (CDlgBase* dlg = GetParentDialog(FALSE)) dlg->SetFocusControl(this);
    if (!guard.Gone() && m_bEvent[EVENT_MOUSELDOWN] && m_rc.PtInRect(raw))
        SendMessageToParent(MSG_MOUSE_LDOWN, nFlags, reinterpret_cast<LPARAM>(&point));
    return guard.Gone() ? TRUE : OnControlLButtonDown(nFlags, point);
}

BOOL CControlBase::OnLButtonUp(UINT nFlags, CPoint point) {
    if (!m_bIsVisible || !m_bResponse) return FALSE;
    const CPoint raw = point;
    TranslatePoint(point);
    m_bMouseDown = FALSE;
    // A press held since before the disabling ends here, and is no click.
    if (m_bDisable) return FALSE;
    // A current child that was disabled during the press still gets the release, because its own
    // call clears its m_bMouseDown before refusing.
    if (CControlBase* current = m_pControl) return current->OnLButtonUp(nFlags, PointForChild(current, raw, point));
    RouteGuard guard(this);
    // No rectangle test here, unlike the press: a release outside the control is reported too.
    if (m_bEvent[EVENT_MOUSELUP]) SendMessageToParent(MSG_MOUSE_LUP, nFlags, reinterpret_cast<LPARAM>(&point));
    return guard.Gone() ? TRUE : OnControlLButtonUp(nFlags, point);
}

// Unlike the left press, this does not look for a child under the point; it relies on m_pControl
// as the last move or left press left it.
BOOL CControlBase::OnRButtonDown(UINT nFlags, CPoint point) {
    if (!m_bIsVisible || !m_bResponse || m_bDisable) return FALSE;
    const CPoint raw = point;
    TranslatePoint(point);
    // A right press also ends a held left press, so dragging stops and moves are no longer tied to
    // the pressed child.
    m_bMouseDown = FALSE;
    if (m_pControl && m_pControl->m_bDisable) m_pControl = nullptr;
    if (CControlBase* current = m_pControl) return current->OnRButtonDown(nFlags, PointForChild(current, raw, point));
    RouteGuard guard(this);
    if (m_bEvent[EVENT_MOUSERDOWN] && m_rc.PtInRect(raw))
        SendMessageToParent(MSG_MOUSE_RDOWN, nFlags, reinterpret_cast<LPARAM>(&point));
    return guard.Gone() ? TRUE : OnControlRButtonDown(nFlags, point);
}

BOOL CControlBase::OnRButtonUp(UINT nFlags, CPoint point) {
    if (!m_bIsVisible || !m_bResponse) return FALSE;
    const CPoint raw = point;
    TranslatePoint(point);
    m_bMouseDown = FALSE;
    if (m_bDisable) return FALSE;
    if (CControlBase* current = m_pControl) return current->OnRButtonUp(nFlags, PointForChild(current, raw, point));
    RouteGuard guard(this);
    if (m_bEvent[EVENT_MOUSERUP]) SendMessageToParent(MSG_MOUSE_RUP, nFlags, reinterpret_cast<LPARAM>(&point));
    return guard.Gone() ? TRUE : OnControlRButtonUp(nFlags, point);
}

BOOL CControlBase::RouteDblClk(BOOL bLeft, UINT nFlags, CPoint point) {
    if (!m_bIsVisible || !m_bResponse || m_bDisable) return FALSE;
    const CPoint raw = point;
    TranslatePoint(point);
    m_bMouseDown = FALSE;
    if (m_pControl && m_pControl->m_bDisable) m_pControl = nullptr;
    if (CControlBase* current = m_pControl) {
        const CPoint cp = PointForChild(current, raw, point);
        RouteGuard guard(this);
        if (current->RouteDblClk(bLeft, nFlags, cp)) return TRUE;
        if (guard.Gone() || m_pControl != current) return FALSE;  // removed by a hook on the way
        // A child that takes double clicks has refused this one, and that is final. For others the
        // click is sent again as a full press, with its search for a child, its focus change and
        // its report.
        if (current->m_bDblClk) return FALSE;
        return bLeft ? current->OnLButtonDown(nFlags, cp) : current->OnRButtonDown(nFlags, cp);
    }
    // Without double clicks the second click of a pair is just another press.
    if (!m_bDblClk) return bLeft ? OnControlLButtonDown(nFlags, point) : OnControlRButtonDown(nFlags, point);
    RouteGuard guard(this);
    if (m_bEvent[bLeft ? EVENT_MOUSELDBLCLK : EVENT_MOUSERDBLCLK] && m_rc.PtInRect(raw))
        SendMessageToParent(bLeft ? MSG_BUTTON_DBLCLK : MSG_MOUSE_RDBLCLK, nFlags, reinterpret_cast<LPARAM>(&point));
    if (guard.Gone()) return TRUE;
    return bLeft ? OnControlLButtonDblClk(nFlags, point) : OnControlRButtonDblClk(nFlags, point);
}

BOOL CControlBase::OnLButtonDblClk(UINT nFlags, CPoint point) { return RouteDblClk(TRUE, nFlags, point); }
BOOL CControlBase::OnRButtonDblClk(UINT nFlags, CPoint point) { return RouteDblClk(FALSE, nFlags, point); }

// The key goes to the current child first, then to this control's own hook, then to the remaining
// children, and the first to take it ends the search.
BOOL CControlBase::RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (!m_bIsVisible || !m_bResponse || m_bDisable) return FALSE;
    RouteGuard guard(this);
    // The current child is asked once: asked again with the others, every level would double the
    // work of the one below it.
    CControlBase* const asked = m_pControl;
    if (asked && asked->RouteKey(bDown, nChar, nRepCnt, nFlags)) return TRUE;
    if (guard.Gone()) return FALSE;
    BOOL taken = bDown ? OnControlKeyDown(nChar, nRepCnt, nFlags) : OnControlKeyUp(nChar, nRepCnt, nFlags);
    for (size_t i = 0; !taken && !guard.Gone() && i < m_vecControls.size(); ++i) {
        if (m_vecControls[i] != asked) taken = m_vecControls[i]->RouteKey(bDown, nChar, nRepCnt, nFlags);
    }
    if (guard.Gone()) return taken;
    // The report is sent even when the hook or one of the other children took the key. It is left
    // out only when the current child took it, since the route returned above.
    if (m_bEvent[bDown ? EVENT_KEYDOWN : EVENT_KEYUP])
        SendMessageToParent(bDown ? MSG_KEY_DOWN : MSG_KEY_UP, nChar, nFlags);
    return taken;
}

BOOL CControlBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { return RouteKey(TRUE, nChar, nRepCnt, nFlags); }
BOOL CControlBase::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) { return RouteKey(FALSE, nChar, nRepCnt, nFlags); }

BOOL CControlBase::OnScroll(BOOL bVertical, UINT nFlags, CPoint point) {
    if (!m_bIsVisible || !m_bResponse || m_bDisable) return FALSE;
    // Children are asked in their own coordinates, as the other routers do (a panel's content
    // scrolls; its bars do not).
    CPoint inner = point;
    TranslatePoint(inner);
    RouteGuard guard(this);
    CControlBase* asked = nullptr;
    if (CControlBase* current = m_pControl) {
        const CPoint cp = PointForChild(current, point, inner);
        if (current->PtInRect(cp) && current->OnCheckMouseResponse(nFlags, cp)) {
            asked = current;
            if (current->OnScroll(bVertical, nFlags, cp)) return TRUE;
            // A child under the pointer that has nothing to scroll leaves the wheel to its container.
            if (guard.Gone()) return FALSE;
        }
    }
    if (!PtInRect(point)) return FALSE;
    // The control's own hook comes before the children that are not current, so a container
    // scrolls itself before it tries them. The hook gets the untranslated point.
    if (OnControlScroll(bVertical, nFlags, point)) return TRUE;
    for (size_t i = 0; !guard.Gone() && i < m_vecControls.size(); ++i) {
        CControlBase* child = m_vecControls[i];
        if (child == asked) continue;
        const CPoint cp = PointForChild(child, point, inner);
        if (child->PtInRect(cp) && child->OnScroll(bVertical, nFlags, cp)) return TRUE;
    }
    return FALSE;
}

BOOL CControlBase::OnTimer() {
    RouteGuard guard(this);
    BOOL result = OnControlTimer();
    // All children get the tick, hidden and disabled ones included, unless this control goes away
    // meanwhile. The size is read again for each step because a tick may remove children.
    for (size_t i = 0; !guard.Gone() && i < m_vecControls.size(); ++i) {
        if (m_vecControls[i]->OnTimer()) result = TRUE;
    }
    return result;
}

BOOL CControlBase::OnControlDropFile(CPoint point, CString fileName) {
    if (!m_bIsVisible || !m_bResponse || m_bDisable) return FALSE;
    if (m_pControl && m_pControl->PtInRect(point)) return m_pControl->OnControlDropFile(point, fileName);
    if (m_bDropFile && m_rc.PtInRect(point)) {
        // Both parameters are addresses of this call's own copies, so the receiver must copy the
        // point and the name if it needs them later.
        SendMessageToParent(MSG_DROP_FILE, reinterpret_cast<WPARAM>(&point), reinterpret_cast<LPARAM>(&fileName));
        return TRUE;
    }
    return FALSE;
}

// ---- shortcuts ---------------------------------------------------------------------------------

namespace {
// The window ORs the modifier codes, and Ctrl|Shift == Ctrl (0x11|0x10). So the code alone cannot tell
// Ctrl+S from Ctrl+Shift+S: the held keys are read as well, and a shortcut fires only when no
// modifier other than its own is held.
BOOL OtherModifierHeld(UINT named) {
    // These are the codes that ParseShortcut stores (0x11, 0x10 and 0x12), so named can be
    // compared with them directly.
    static const UINT kModifiers[] = {VK_CONTROL, VK_SHIFT, VK_MENU};
    for (UINT vk : kModifiers) {
        // A negative state has the high bit set, which means the key is down. With named 0 all
        // three are tested, so a plain F5 shortcut does not fire while Alt is held.
        if (vk != named && GetKeyState(static_cast<int>(vk)) < 0) return TRUE;
    }
    return FALSE;
}
}  // namespace

BOOL CControlBase::OnControlKeyDown(UINT nChar, UINT, UINT nFlags) {
    // Key 0 means there is no shortcut. nFlags is compared as a modifier code such as 0x11, not as
    // the flags of a Windows key message.
    if (m_nShortcutKey == 0 || nChar != m_nShortcutKey || nFlags != m_nShortcutFlag) return FALSE;
    // A disabled control takes no click, from the keyboard either.
    if (m_bDisable || OtherModifierHeld(m_nShortcutFlag)) return FALSE;
    RouteGuard guard(this);
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    // The first report may remove the control. Then no button-up follows, but the key still counts
    // as taken.
    if (!guard.Gone()) SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

// ---- focus -------------------------------------------------------------------------------------

BOOL CControlBase::SetControlFocus(BOOL bFocus) {
    RouteGuard guard(this);
    const BOOL result = OnFocus(bFocus);
    if (m_bEvent[EVENT_FOCUSCHANGE]) SendMessageToParent(MSG_FOCUS_CHANGE, bFocus, 0);
    // A loss goes down the whole subtree, so a focused control further inside drops its focus too.
    // A gain concerns this control alone.
    if (!bFocus) {
        for (size_t i = 0; !guard.Gone() && i < m_vecControls.size(); ++i) m_vecControls[i]->SetControlFocus(FALSE);
    }
    return result;
}

BOOL CControlBase::OnFocus(BOOL) { return FALSE; }

// Inside a popup this is FALSE, because the search for the dialog stops at the popup.
BOOL CControlBase::IsFocusControl() {
    CDlgBase* dlg = GetParentDialog(FALSE);
    return dlg && dlg->GetFocusControl() == this;
}

BOOL CControlBase::CanTakeTabFocus(CControlBase* c) { return c->m_bTabStop && !c->m_bDisable && c->IsVisible(); }

CControlBase* CControlBase::GetNextFocusControl(CControlBase* focus) {
    // Nothing inside a disabled control is a stop.
    if (m_bDisable) return nullptr;
    // The first pass handles a focus that is a direct child and takes the next stop after it: with
    // A, a disabled B and C, focus on A gives C.
    BOOL found = FALSE;
    for (CControlBase* child : m_vecControls) {
        if (found && CanTakeTabFocus(child)) return child;
        if (child == focus) found = TRUE;
    }
    // Noted before m_pControl gets its default. Without a current child the first stop will do;
    // with one, only its inside is searched, unless focus was found at this level.
    const BOOL hadCurrent = m_pControl != nullptr;
    if (!m_pControl && !m_vecControls.empty()) m_pControl = m_vecControls.front();
    for (CControlBase* child : m_vecControls) {
        // When found is set here, focus was the last stop of this level and the search starts over
        // at the front: with stops A, B and C, focus on C gives A.
        if ((found || !hadCurrent) && CanTakeTabFocus(child)) return child;
        if (child == m_pControl) {
            if (CControlBase* inner = child->GetNextFocusControl(focus)) return inner;
        }
    }
    return nullptr;
}

// The mirror image of GetNextFocusControl, from the back: with stops A, B and C, focus on A finds
// nothing in the first pass and gives C in the second. The default current child is the last one.
CControlBase* CControlBase::GetPrevFocusControl(CControlBase* focus) {
    if (m_bDisable) return nullptr;
    BOOL found = FALSE;
    for (auto it = m_vecControls.rbegin(); it != m_vecControls.rend(); ++it) {
        if (found && CanTakeTabFocus(*it)) return *it;
        if (*it == focus) found = TRUE;
    }
    const BOOL hadCurrent = m_pControl != nullptr;
    if (!m_pControl && !m_vecControls.empty()) m_pControl = m_vecControls.back();
    for (auto it = m_vecControls.rbegin(); it != m_vecControls.rend(); ++it) {
        if ((found || !hadCurrent) && CanTakeTabFocus(*it)) return *it;
        if (*it == m_pControl) {
            if (CControlBase* inner = (*it)->GetPrevFocusControl(focus)) return inner;
        }
    }
    return nullptr;
}

// ---- drawing and the render cache -------------------------------------------------------------

void CControlBase::Draw(CDC& dc, CRect rcUpdate) {
    if (!m_bIsVisible) return;
    CRect overlap;
    // A control outside the update area is skipped with its whole subtree, so children are drawn
    // only when their parent's rectangle is touched.
    if (!overlap.IntersectRect(m_rc, rcUpdate)) return;
    // Drawn from the bottom up: the control's own picture, then the areas, then the children over
    // both.
    DrawControl(dc, rcUpdate);
    for (size_t i = 0; i < m_vecArea.size(); ++i) m_vecArea[i]->Draw(dc, rcUpdate);
    DrawSubControls(dc, rcUpdate);
}

BOOL CControlBase::DrawSubControls(CDC& dc, CRect rcUpdate) {
    for (size_t i = 0; i < m_vecControls.size(); ++i) {
        CControlBase* child = m_vecControls[i];
        // Draw tests the own flag again; the full visibility walk is only for shown children.
        if (child->m_bIsVisible && child->IsVisible()) child->Draw(dc, rcUpdate);
    }
    return TRUE;
}

void CControlBase::UpdateMemDC(CDC& /*dc*/, int width, int height) {
    // Set in advance, as the caller is expected to render straight after this call; the failure
    // path below takes it back.
    m_bUpdate = TRUE;
    if (width == m_nDCWidth && height == m_nDCHeight && m_memDC.GetSafeHdc()) {
        m_cache.Select();
        return;
    }
    ReleaseRenderCache();
    // The size asked for is remembered, not the one made: 0 x 20 stores 0 and 20 but builds 1 x
    // 20, so the same request matches next time.
    m_nDCWidth = width;
    m_nDCHeight = height;
    // An empty or inverted rectangle still gets a real (1 x 1) surface, so rendering never meets a null DC.
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    if (!m_cache.Create(w, h) || !m_memDC.Attach(m_cache.Select(), FALSE)) {
        m_cache.Release();
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Render cache: no %d x %d surface for control %u", w, h, m_uID);
        // Stale, and no size remembered: the next call tries again instead of keeping the empty DC.
        m_nDCWidth = m_nDCHeight = 0;
        m_bUpdate = FALSE;
        return;
    }
}

void CControlBase::CopyCache(CDC& dc, int x, int y, int w, int h, int sx, int sy) {
    // What lies outside the image is not copied, and its place in dc is left as it was.
    CRect part;
    if (!part.IntersectRect(CRect(sx, sy, sx + w, sy + h), CRect(0, 0, m_cache.GetWidth(), m_cache.GetHeight())))
        return;
    // The target moves by as much as was cut off at the left and top. With sx -5 and w 20, part
    // runs from 0 to 15, so 15 pixels go to x + 5.
    m_cache.CopyTo(dc.GetSafeHdc(), x + part.left - sx, y + part.top - sy, part.Width(), part.Height(), part.left,
                   part.top);
}

// The size comparison catches a rectangle changed through SetControlRect, which does not mark the
// picture stale. An empty rectangle never counts as current, although UpdateMemDC gives it a
// surface.
BOOL CControlBase::HasCurrentCache() const {
    return m_bUpdate && m_memDC.GetSafeHdc() && m_rc.Width() > 0 && m_rc.Height() > 0 && m_nDCWidth == m_rc.Width() &&
           m_nDCHeight == m_rc.Height();
}

// Prepares one surface with the cells side by side: 4 cells of width 50 need 200. FALSE tells the
// caller that there is nothing to draw into.
BOOL CControlBase::UpdateCellStrip(CDC& dc, int cells, int width, int height, LPCTSTR kind, BOOL& tooWideLogged) {
    // No control is this wide.
    const long long kMaxStripWidth = 1 << 18;
    // The product is formed in long long, so the test itself cannot overflow. For positive sizes,
    // what passes is at most 262144, and the int product handed to UpdateMemDC fits.
    if (static_cast<long long>(cells) * width > kMaxStripWidth) {
        // The flag belongs to the caller and keeps its value between calls, so the message is not
        // repeated with each redraw.
        if (!tooWideLogged)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"%s %s: %d pixels is too wide to draw", kind,
                                  m_strName.GetString(), width);
        tooWideLogged = TRUE;
        return FALSE;
    }
    UpdateMemDC(dc, cells * width, height);
    // UpdateMemDC returns nothing, so a failure shows only as a missing DC or bitmap. Clearing
    // m_bUpdate keeps HasCurrentCache from accepting a strip that was never drawn.
    if (!m_memDC.GetSafeHdc() || !m_cache.GetBitmap()) {
        m_bUpdate = FALSE;
        return FALSE;
    }
    return TRUE;
}
