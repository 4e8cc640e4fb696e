// Control base: construction, attribute vocabulary, children, parent chain, tooltips, popups, positions.
#include "CControlBase.h"
#include "ValueParser.h"
#include "controls/containers/IOrvHostWnd.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

// Gives a control its attributes, place, children and way to the window around it. SetAttribute
// turns name and value texts into fields; a position text is kept and resolved against the
// parent's rectangle, again on each UpdatePosition. Repaint requests and messages go to the parent
// object, while dialog, host window and tooltip calls climb the parent chain until something can
// answer. A control owns the controls in its two lists and deletes them with itself; one that is
// removed or deleted directly first tells its dialog, while the chain above it still stands.
UINT CControlBase::s_controlCounter = 1000;
CControlBase::HostWndOfPanelFn CControlBase::s_hostWndOfPanel = nullptr;

namespace {
// Parent chains are short; a longer one can only be a loop made through SetParent.
const int kMaxChainSteps = 100000;

// Parsed numbers beyond this are clamped so every later float-to-int conversion is defined.
const double kPosValueLimit = 1.0e9;

// Saturates instead of wrapping: position sums are made in 64 bits and come back to int here.
int ClampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Converting a double outside the range of long long is undefined, so the value is cut at 4e18,
// below the type's limit of about 9.2e18, and NaN becomes 0.
long long TruncateToLong(double v) {
    if (std::isnan(v)) return 0;
    if (v > 4.0e18) return 4000000000000000000LL;
    if (v < -4.0e18) return -4000000000000000000LL;
    return static_cast<long long>(v);
}

// Exact name test that looks at the length first; attribute loading runs it for every attribute.
template <size_t N>
inline bool Is(const std::wstring& name, const wchar_t (&literal)[N]) {
    // N counts the literal's closing zero: L"id" has N = 3 and matches only names of length 2.
    return name.size() == N - 1 && wmemcmp(name.data(), literal, N - 1) == 0;
}

// _wtoi rules: leading white space, optional sign, digits.
int ParseWtoi(LPCWSTR value) {
    while (*value == L' ' || (*value >= L'\t' && *value <= L'\r')) ++value;
    return ParseDecimal(value);
}
}

CControlBase::CControlBase(HWND hWnd, COrvObject* pParent) : m_pParent(pParent), m_hWnd(hWnd) {
    m_uID = s_controlCounter++;
    // Id 20000 is still handed out, then numbering goes on from 10000. Ids can therefore repeat in
    // a long run, and a lookup by id returns the first match it meets.
    if (s_controlCounter > 20000) s_controlCounter = 10000;
}

CControlBase::CControlBase(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, BOOL bVisible, BOOL bDisable,
                           BOOL bResponse)
    : m_pParent(pParent), m_hWnd(hWnd), m_bIsVisible(bVisible), m_bDisable(bDisable), m_bResponse(bResponse) {
    // The caller picks the id and the shared counter stays put, so nothing here keeps it apart
    // from a counted one. The rectangle is stored without a repaint request to the parent.
    m_uID = id;
    m_rc = rc;
}

// Runs in one of two ways. Through DeleteOwnedChild the owner has already dropped the pointer, and
// the unlinking is skipped; on a direct delete the control takes itself out of its parent's lists
// first. The kept popup, the children and the cached bitmap follow in both cases.
CControlBase::~CControlBase() {
    if (!m_bDetached) {
        // Deleted directly rather than through its owner: leave no pointer to it behind.
        NotifyRemoved();
        if (CControlBase* parent = dynamic_cast<CControlBase*>(m_pParent)) {
            if (parent->m_pControl == this) parent->m_pControl = nullptr;
            auto& kids = parent->m_vecControls;
            kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
            auto& areas = parent->m_vecArea;
            areas.erase(std::remove(areas.begin(), areas.end(), this), areas.end());
        }
    }
    CloseDlgPopup();
    m_pControl = nullptr;
    std::vector<CControlBase*> kids;
    // The list is emptied before the deletes, so a search of this control made meanwhile meets no
    // deleted child.
    kids.swap(m_vecControls);
    for (CControlBase* child : kids) DeleteOwnedChild(child);
    std::vector<CControlBase*> areas;
    areas.swap(m_vecArea);
    for (CControlBase* area : areas) DeleteOwnedChild(area);
    ReleaseRenderCache();
}

void CControlBase::DeleteOwnedChild(CControlBase* child) {
    if (!child) return;
    // The mark makes the child's destructor skip its notice and the search of its parent's lists.
    // Callers must therefore have taken the child out of their list beforehand and, where the
    // dialog has to know, have called NotifyRemoved.
    child->m_bDetached = TRUE;
    delete child;
}

void CControlBase::ReleaseRenderCache() {
    // GDI does not delete a bitmap that is selected into a device context, so the old one goes
    // back in first. The fields are cleared at the end, which makes a second call do nothing.
    if (m_hMemDC && m_hOldBitmap) SelectObject(m_hMemDC, m_hOldBitmap);
    if (m_hMemDC) DeleteDC(m_hMemDC);
    if (m_hBitmap) DeleteObject(m_hBitmap);
    m_hMemDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_nDCWidth = m_nDCHeight = 0;
}

// Climbs to the nearest dialog and reports this control as going. It needs intact parent pointers,
// so it must run before anything is unlinked or deleted. A popup on the way ends the climb, and
// the dialog behind it hears nothing.
void CControlBase::NotifyRemoved() {
    COrvObject* p = m_pParent;
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        if (p->IsClass(L"dlg")) {
            static_cast<CDlgBase*>(p)->OnControlRemoved(this);
            return;
        }
        if (p->IsClass(L"popup")) return;
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        if (!c) return;
        p = c->m_pParent;
    }
}

// Climbs from this control towards root, so the cost is the depth and not the size of the subtree.
// A control counts as part of its own subtree; a parent that is no control ends the climb with
// FALSE.
BOOL CControlBase::IsInSubtree(const CControlBase* root) {
    if (!root) return FALSE;
    CControlBase* c = this;
    for (int steps = 0; c && steps < kMaxChainSteps; ++steps) {
        if (c == root) return TRUE;
        c = dynamic_cast<CControlBase*>(c->m_pParent);
    }
    return FALSE;
}

// ---- attributes -------------------------------------------------------------------------------

int CControlBase::SetAttribute(CString name, CString value, BOOL bLoading) {
    // Names must match whole and in case. An unknown name ends in E_FAIL, the same result the
    // OnAttribute handlers give for an empty value.
    const std::wstring& n = name.Str();
    // The object base knows only these two; asking it only for them spares two string copies per attribute.
    if (Is(n, L"id") || Is(n, L"name")) return COrvObject::SetAttribute(name, value, bLoading);
    if (Is(n, L"show")) {
        // Sets the flag alone; SetControlVisible is the call that also asks for a repaint.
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
        // Expanded before it is stored, so m_strAction holds the finished text.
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

int CControlBase::OnAttributeDisable(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    // Only a number above 0 disables: "1" does, while "0" and "-1" both enable.
    SetDisable(ParseDecimal(value) > 0 ? TRUE : FALSE);
    return bLoading ? 1 : 0;
}

int CControlBase::OnAttributeShortcut(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    ParseShortcut(value, m_nShortcutKey, m_nShortcutFlag);
    return bLoading ? 1 : 0;
}

int CControlBase::OnAttributeCursor(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    static const struct { LPCWSTR name; LPCWSTR id; } kCursors[] = {
        {L"arrow", IDC_ARROW}, {L"wait", IDC_WAIT},     {L"cross", IDC_CROSS}, {L"sizewe", IDC_SIZEWE},
        {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND}, {L"help", IDC_HELP},
    };
    // System cursors are shared handles: each is loaded once and kept for the process.
    static HCURSOR s_loaded[sizeof(kCursors) / sizeof(kCursors[0])] = {};
    // An unknown name leaves the present cursor in place and still counts as handled. A load that
    // fails leaves its slot null, so the next use of that name tries again.
    for (size_t i = 0; i < sizeof(kCursors) / sizeof(kCursors[0]); ++i) {
        if (value == kCursors[i].name) {
            if (!s_loaded[i]) s_loaded[i] = LoadCursorW(nullptr, kCursors[i].id);
            m_hCursor = s_loaded[i];
            break;
        }
    }
    return bLoading ? 1 : 0;
}

int CControlBase::OnAttributeOrvMsg(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    const std::wstring& s = value.Str();
    size_t start = 0;
    for (;;) {
        // "mousemove|keydown" has its bar at 9, giving the piece "mousemove", and the next search
        // starts at 10. Pieces are not trimmed, so a space beside the bar keeps a name from
        // matching. Events are only switched on here; those enabled earlier stay on.
        size_t bar = s.find(L'|', start);
        std::wstring piece = s.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
        EnableEvent(piece.c_str());
        if (bar == std::wstring::npos) break;
        start = bar + 1;
    }
    return bLoading ? 1 : 0;
}

BOOL CControlBase::EnableEvent(LPCTSTR eventName) {
    // A name's place in this table is its index in m_bEvent, so the order here has to agree with
    // the code that reads those flags.
    static const LPCWSTR kEvents[EVENT_COUNT] = {L"mousemove",  L"mouseldown",   L"mouselup", L"mouseldblclk",
                                                 L"mouserdown", L"mouserup",     L"mouserdblclk", L"keydown",
                                                 L"keyup",      L"focuschange"};
    if (!eventName) return FALSE;
    for (int i = 0; i < EVENT_COUNT; ++i) {
        if (wcscmp(eventName, kEvents[i]) == 0) {
            m_bEvent[i] = TRUE;
            return TRUE;
        }
    }
    return FALSE;
}

void CControlBase::ParseShortcut(LPCTSTR text, UINT& key, UINT& modifier) {
    // Cleared first, so each early return leaves key 0, which OnControlKeyDown takes as no
    // shortcut. A text that cannot be read thus also removes the shortcut set before.
    key = 0;
    modifier = 0;
    if (!text) return;
    CString s = CString::FromAnsi(CString(text).ToAnsi().c_str());
    s.Trim();
    s.MakeUpper();
    CString keyName = s;
    // " ctrl + s" becomes "CTRL + S" with the plus at 5: the modifier is "CTRL" and the key "S",
    // giving 0x11 and 83. A modifier not listed below leaves 0, and the key then counts as pressed
    // alone.
    int plus = s.Find(L'+');
    if (plus >= 0) {
        CString mod = s.Left(plus);
        mod.Trim();
        keyName = s.Mid(plus + 1);
        keyName.Trim();
        if (mod == L"CTRL") modifier = 0x11;
        else if (mod == L"ALT") modifier = 0x12;
        else if (mod == L"SHIFT") modifier = 0x10;
    }
    if (keyName.IsEmpty()) return;
    static const struct { LPCWSTR name; UINT code; } kKeys[] = {
        {L"RETURN", 13}, {L"ESC", 27},    {L"BACK", 8},    {L"TAB", 9},      {L"SPACE", 32},  {L"PRIOR", 33},
        {L"NEXT", 34},   {L"END", 35},    {L"HOME", 36},   {L"LEFT", 37},    {L"UP", 38},     {L"RIGHT", 39},
        {L"DOWN", 40},   {L"SELECT", 41}, {L"PRINT", 42},  {L"INSERT", 45},  {L"DELETE", 46}, {L"F1", 112},
        {L"F2", 113},    {L"F3", 114},    {L"F4", 115},    {L"F5", 116},     {L"F6", 117},    {L"F7", 118},
        {L"F8", 119},    {L"F9", 120},    {L"F10", 121},   {L"F11", 122},    {L"F12", 123},
    };
    for (const auto& k : kKeys) {
        if (keyName == k.name) {
            key = k.code;
            return;
        }
    }
    // For digits and capital letters the Windows virtual-key code equals the character, so "7"
    // gives 55. Another first character leaves the key at 0.
    WCHAR c = keyName.GetAt(0);
    if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z')) key = c;
}

// ---- position grammar --------------------------------------------------------------------------

LPCTSTR CControlBase::ParsePosItem(LPCTSTR text, PosItem& item) {
    // Reads one item of a comma-separated list: spaces, an optional | or % mark, an optional
    // minus, then the number. "|-40,10" gives type 1, minus set and value 40, and returns the text
    // "10"; null tells the caller that this item was the last.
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
    // The minus is looked for after the mark, so the order counts: in "-|5" the number starts at
    // the bar and reads as 0.
    if (*p == L'-') {
        item.minus = TRUE;
        ++p;
    }
    double v = _wtof(p);
    if (std::isnan(v)) v = 0.0;
    if (v > kPosValueLimit) v = kPosValueLimit;
    if (v < -kPosValueLimit) v = -kPosValueLimit;
    item.value = static_cast<float>(v);
    // Text left over behind the number is skipped up to the next comma. A comma at the very end
    // returns an empty text and not null, which the caller reads as one more item of value 0.
    LPCWSTR comma = wcschr(p, L',');
    return comma ? comma + 1 : nullptr;
}

// Places an item between two edges of the parent. With edges 100 and 500, "20" gives 120 and "-20"
// counts back from the far edge to 480; "|-30" starts from the middle, 300, and gives 270; "%25"
// gives 200, a quarter of the way.
int CControlBase::GetPosValue(const PosItem& item, int nMin, int nMax) {
    double value = item.value;
    // The limits are applied again here, so the method does not depend on ParsePosItem having
    // filled the item.
    if (std::isnan(value)) value = 0.0;
    value = std::max(-kPosValueLimit, std::min(kPosValueLimit, value));
    // The sums below run in 64 bits, as an edge near the int limit plus a value of up to 1e9 would
    // overflow an int.
    const long long v = TruncateToLong(value);
    const long long lo = nMin, hi = nMax;
    switch (item.type) {
    case 0:
        return ClampToInt(item.minus ? hi - v : lo + v);
    case 1:
        return ClampToInt(lo + (item.minus ? -v : v) + (hi - lo) / 2);
    case 2: {
        long long r = lo + TruncateToLong(value * static_cast<double>(hi - lo) / 100.0);
        // A share above 100 stops at the far edge: "%150" between 100 and 500 would be 700 and
        // becomes 500.
        if (r > hi) r = hi;
        return ClampToInt(r);
    }
    default:
        return 0;
    }
}

// Four items give all four edges and leave m_nWidth and m_nHeight unused. Two give the top left
// corner, and the size comes from those fields: "10,20" with width 100 and height 30 in a parent
// at 0,0 ends at 110,50. Callers must pass a count of 2 or 4.
void CControlBase::ApplyPosItems(const PosItem* items, int count, CRect p) {
    CRect rc;
    rc.left = GetPosValue(items[0], p.left, p.right);
    rc.top = GetPosValue(items[1], p.top, p.bottom);
    if (count == 4) {
        rc.right = GetPosValue(items[2], p.left, p.right);
        rc.bottom = GetPosValue(items[3], p.top, p.bottom);
    } else {
        // A width of 0 means none was set; the right edge then falls on the left one and the
        // control is empty until a width comes.
        rc.right = m_nWidth != 0 ? ClampToInt(static_cast<long long>(rc.left) + m_nWidth)
                                 : GetPosValue(items[0], p.left, p.right);
        rc.bottom = m_nHeight != 0 ? ClampToInt(static_cast<long long>(rc.top) + m_nHeight)
                                   : GetPosValue(items[1], p.top, p.bottom);
    }
    SetRect(rc);
}

namespace {
// Returns how many items were read, from 1 to 4 for a text that is not null: an empty text still
// counts as one item, and whatever follows the fourth is ignored.
int ParsePosItems(LPCWSTR text, PosItem (&items)[4]) {
    int count = 0;
    LPCWSTR p = text;
    while (p && count < 4) p = CControlBase::ParsePosItem(p, items[count++]);
    return count;
}
}

int CControlBase::OnAttributePos(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    // Kept even when the count below does not fit, because UpdatePosition and
    // SetPositionWithParent read the text again. With one or three items the rectangle stays as it
    // was.
    m_strPos = value;
    PosItem items[4];
    int count = ParsePosItems(value, items);
    if (count == 2 || count == 4) {
        // Without a parent the edges are all 0, so plain items act as absolute coordinates.
        CRect parent = m_pParent ? m_pParent->GetRect() : CRect(0, 0, 0, 0);
        ApplyPosItems(items, count, parent);
    }
    return bLoading ? 1 : 0;
}

// Resolves the kept text against the caller's rectangle in place of the parent's own. That
// rectangle is not remembered: the next UpdatePosition goes back to the parent's. FALSE means that
// nothing moved.
BOOL CControlBase::SetPositionWithParent(CRect rcParent) {
    if (m_strPos.IsEmpty()) return FALSE;
    PosItem items[4];
    int count = ParsePosItems(m_strPos, items);
    if (count != 2 && count != 4) return FALSE;
    ApplyPosItems(items, count, rcParent);
    return TRUE;
}

int CControlBase::OnAttributeWidth(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    // Kept for a position of two items, so width and pos may come in either order: width 100 and
    // pos "10,20" end with left 10 and right 110 both ways. Under a four-item position the width
    // lasts only until the text is resolved again.
    m_nWidth = ParseWtoi(value);
    CRect rc = m_rc;
    rc.right = ClampToInt(static_cast<long long>(rc.left) + m_nWidth);
    SetRect(rc);
    return bLoading ? 1 : 0;
}

int CControlBase::OnAttributeHeight(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    m_nHeight = ParseWtoi(value);
    CRect rc = m_rc;
    rc.bottom = ClampToInt(static_cast<long long>(rc.top) + m_nHeight);
    SetRect(rc);
    return bLoading ? 1 : 0;
}

int CControlBase::OnAttributeMenuPos(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    // The count is stored unchecked, so a reader of m_posMenu has to look at it before using the
    // later items.
    m_nMenuPosCount = ParsePosItems(value, m_posMenu);
    return bLoading ? 1 : 0;
}

UINT CControlBase::UpdatePosition() {
    // The control's own rectangle comes first, since the children resolve their texts against it.
    // A control without a position text keeps its place but still passes the call on. Controls in
    // m_vecArea are not reached.
    if (!m_strPos.IsEmpty()) OnAttributePos(m_strPos, FALSE);
    for (CControlBase* child : m_vecControls) child->UpdatePosition();
    return static_cast<UINT>(m_vecControls.size());
}

// ---- rectangle and repaint requests -----------------------------------------------------------

void CControlBase::SetRect(CRect rc) {
    CRect both;
    // The union is taken while m_rc still holds the old place, so that the place the control
    // leaves is repainted too. Moving from x 0..50 to 100..150 asks for 0..150.
    both.UnionRect(m_rc, rc);
    SetControlRect(rc);
    if (m_bIsVisible && m_pParent) m_pParent->OnControlUpdate(both, TRUE, this);
}

void CControlBase::SetControlRect(CRect rc) { m_rc = rc; }

// A true bVisible sends the request even for a hidden control, which is how the place of a control
// just hidden gets repainted.
void CControlBase::UpdateControl(BOOL bUpdate, BOOL bVisible) {
    if ((m_bIsVisible || bVisible) && m_pParent) m_pParent->OnControlUpdate(m_rc, bUpdate, this);
}

// Mind the order of the flags: here bVisible comes before bUpdate, the reverse of the overload
// without a rectangle.
void CControlBase::UpdateControl(CRect rc, BOOL bVisible, BOOL bUpdate) {
    if ((m_bIsVisible || bVisible) && m_pParent) m_pParent->OnControlUpdate(rc, bUpdate, this);
}

UINT CControlBase::SetUpdate(BOOL bUpdate, COLORREF clr) {
    m_bUpdate = bUpdate;
    // The colour is only handed down; this base keeps the flag and nothing else.
    for (CControlBase* child : m_vecControls) child->SetUpdate(bUpdate, clr);
    return static_cast<UINT>(m_vecControls.size());
}

void CControlBase::InvalidateRect(LPCRECT rect, BOOL bErase) {
    // A control with a window handle uses it; another one climbs to its dialog's window, and
    // inside a popup the request ends unanswered. The rectangle is passed on unconverted, so it
    // must be in the client coordinates of the window that gets it.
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

BOOL CControlBase::DrawSubControls(CDC&, CRect) { return FALSE; }
BOOL CControlBase::OnCheckHoverChange(CPoint) { return FALSE; }
void CControlBase::SetVisible(BOOL bVisible) { m_bIsVisible = bVisible; }

// The control and each parent control up to the nearest dialog or popup must be visible. The state
// of that dialog or popup itself is not asked.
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
void CControlBase::SetDisable(BOOL bDisable) { m_bDisable = bDisable; }

BOOL CControlBase::PtInRect(CPoint point) { return m_bIsVisible ? m_rc.PtInRect(point) : FALSE; }

BOOL CControlBase::SetWindowFocus() {
    CDlgBase* dlg = GetParentDialog(TRUE);
    if (!dlg || !dlg->GetSafeHwnd()) return FALSE;
    ::SetFocus(dlg->GetSafeHwnd());
    // TRUE tells that there was a dialog window to focus, not that Windows moved the focus.
    return TRUE;
}

BOOL CControlBase::OnFocus(BOOL) { return FALSE; }
BOOL CControlBase::TranslatePoint(CPoint&) { return FALSE; }
BOOL CControlBase::OnCheckMouseResponse(UINT, CPoint) { return TRUE; }
BOOL CControlBase::OnControlMouseMove(UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnControlSetCursor(UINT, CPoint point) {
    if (!m_hCursor || !m_rc.PtInRect(point)) return FALSE;
    SetCursor(m_hCursor);
    return TRUE;
}

BOOL CControlBase::OnControlLButtonDown(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlLButtonUp(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlLButtonDblClk(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlScroll(BOOL, UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnControlKeyDown(UINT nChar, UINT, UINT nFlags) {
    // The modifier is compared for equality, so nFlags must carry ParseShortcut's form, such as
    // 0x11 for CTRL, and not the flag bits of a key message.
    if (m_nShortcutKey == 0 || nChar != m_nShortcutKey || nFlags != m_nShortcutFlag) return FALSE;
    // The parent gets the down and up pair under this control's id, so a shortcut reaches it as a
    // press and release of the button.
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

BOOL CControlBase::OnControlKeyUp(UINT, UINT, UINT) { return FALSE; }
BOOL CControlBase::OnControlRButtonDown(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlRButtonUp(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlRButtonDblClk(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlDropFile(CPoint, CString) { return FALSE; }
BOOL CControlBase::OnControlTimer() { return FALSE; }
LRESULT CControlBase::OnControlMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

// ---- children ----------------------------------------------------------------------------------

void CControlBase::AddControl(CControlBase* pControl) {
    // The list owns what it holds and deletes it, so a control may be added only once and to one
    // parent. The control's own parent pointer is not set here.
    if (pControl) m_vecControls.push_back(pControl);
}

BOOL CControlBase::RemoveControl(CControlBase* pControl) {
    if (!pControl) return FALSE;
    auto it = std::find(m_vecControls.begin(), m_vecControls.end(), pControl);
    if (it == m_vecControls.end()) return FALSE;
    // The dialog is told while the control is still linked and alive; only then do the pointers
    // go, and the delete comes last. Only direct children are found, so a deeper control has to be
    // removed through its own parent.
    pControl->NotifyRemoved();
    if (m_pControl == pControl) m_pControl = nullptr;
    m_vecControls.erase(it);
    DeleteOwnedChild(pControl);
    return TRUE;
}

BOOL CControlBase::RemoveControl(CString name, UINT id) {
    for (CControlBase* child : m_vecControls) {
        // Returns at once, as the removal changes the list this loop walks.
        if (child->IsThisObject(id, name)) return RemoveControl(child);
    }
    return FALSE;
}

void CControlBase::RemoveControls(CString className) {
    // Goes backwards, so that an erase shifts only entries already seen. The check of the index
    // below covers a removal that shortens the list by more than one.
    for (size_t i = m_vecControls.size(); i-- > 0;) {
        if (i >= m_vecControls.size()) continue;
        CControlBase* child = m_vecControls[i];
        if (child->IsClass(className)) RemoveControl(child);
    }
}

// Unlike the destructor, this reports each direct child to the dialog before deleting it.
void CControlBase::RemoveAllControls() {
    while (!m_vecControls.empty()) RemoveControl(m_vecControls.back());
}

CControlBase* CControlBase::GetControl(CString name) {
    // Unnamed controls would match an empty name, so it finds nothing.
    if (name.IsEmpty()) return nullptr;
    for (CControlBase* child : m_vecControls) {
        if (child->m_strName == name) return child;
        // Each child's subtree is searched before the next sibling, so with equal names a deep
        // control under the first child wins over a later direct child. The areas come last.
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
    COrvObject* p = GetParent();
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        if (p->IsClass(L"dlg")) return static_cast<CDlgBase*>(p);
        if (p->IsClass(L"popup")) {
            if (!bThroughPopup) return nullptr;
            // A popup's parent object stands outside the popup, so the climb goes on from there
            // towards the dialog that opened it.
            p = static_cast<CDlgPopup*>(p)->GetParentObject();
            continue;
        }
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        if (!c) return nullptr;
        p = c->GetParent();
    }
    return nullptr;
}

IOrvHostWnd* CControlBase::FindHostWnd() {
    COrvObject* p = GetParent();
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        // The panel hook is null until it is set, and panels are then passed like other controls.
        // A panel without a host does not end the search either.
        if (p->IsClass(L"div") && s_hostWndOfPanel) {
            if (IOrvHostWnd* host = s_hostWndOfPanel(p)) return host;
        }
        if (p->IsClass(L"dlg")) {
            // Unlike GetParentDialog, the search does not end at a dialog: it leaves through the
            // dialog's parent object to reach a host further out.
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

HWND CControlBase::GetOwnerHWnd() {
    // A dialog in the chain settles the answer, even if it has no window yet; the host is asked
    // only when there is no dialog. The tooltip calls below choose in the same order.
    if (CDlgBase* dlg = GetParentDialog(TRUE)) return dlg->GetSafeHwnd();
    if (IOrvHostWnd* host = FindHostWnd()) return host->GetOwnerHWnd();
    return nullptr;
}

// The point is converted in place and stays unchanged when neither a dialog window nor a host is
// found.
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
    // The second TRUE forces the request: after hiding, the flag is already off, and without it
    // the old picture would stay on screen.
    UpdateControl(TRUE, TRUE);
}

void CControlBase::SetControlDisable(BOOL bDisable) {
    // Setting the same state again costs no repaint. A hidden control changes its flag but asks
    // for none.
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
        // The host takes one width where the dialog takes both arguments: for a control 200 wide
        // and a maxWidth of 300 it gets 200 with useControlWidth set, else 300.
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
    // The popup kept before is closed even when the new one is null, so a null popup serves as a
    // plain close.
    CloseDlgPopup();
    if (!popup) return;
    POINT tl = {rc.left, rc.top};
    if (m_hWnd) ::ClientToScreen(m_hWnd, &tl);
    else ClientToScreen(&tl);
    // Only the top left corner is mapped to the screen, and the whole rectangle moves by the
    // difference. If left 10 maps to 310, it shifts by 300 and keeps its size.
    rc.OffsetRect(tl.x - rc.left, tl.y - rc.top);
    m_pWndPopup = popup;
    popup->Create(m_hWnd, rc, uMessageID);
    // The handle is kept beside the pointer, because CloseDlgPopup needs it to tell whether the
    // object still lives.
    m_hWndPopup = popup->GetSafeHwnd();
    if (bShow && m_hWndPopup) ShowWindow(m_hWndPopup, SW_SHOW);
}

void CControlBase::CloseDlgPopup() {
    // A popup deletes itself with its window, so the window is checked before the object is touched.
    if (m_pWndPopup && m_hWndPopup && IsWindow(m_hWndPopup)) m_pWndPopup->ClosePopup();
    // Cleared also when the window had already gone, as the pointer then leads to a deleted
    // object.
    m_pWndPopup = nullptr;
    m_hWndPopup = nullptr;
}
