// CControlHost: lookups, state changes, focus walk, mouse and key routing over the control lists,
// and the deferred deletion of removed controls.
#include "windows/CControlHost.h"
#include "core/model/CControlBase.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include <algorithm>
#include <cstdlib>

namespace {

const int kMaxChainSteps = 100000;

template <class Key>
CControlBase* FindInList(std::vector<CControlBase*>& list, const Key& key, bool deep) {
    for (size_t i = 0; i < list.size(); ++i) {
        CControlBase* c = list[i];
        if (!c) continue;
        if constexpr (std::is_same<Key, CString>::value) {
            if (c->GetName() == key) return c;
        } else {
            if (c->GetID() == key) return c;
        }
        if (deep) {
            if (CControlBase* inner = c->GetControl(key)) return inner;
        }
    }
    return nullptr;
}

// Walks a list by index, so a control removed mid-walk cannot leave the iteration on a stale
// entry; stops at the first call returning true.
template <class Fn>
bool AnyOf(std::vector<CControlBase*>& list, Fn fn) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] && fn(list[i])) return true;
    }
    return false;
}

// Hosts waiting for their last hold, and what waits for all of them.
int g_pendingHosts = 0;
void (*g_afterPending)(void*) = nullptr;
void* g_afterPendingContext = nullptr;

void RunAfterPendingHosts() {
    if (g_pendingHosts > 0 || !g_afterPending) return;
    void (*run)(void*) = g_afterPending;
    void* context = g_afterPendingContext;
    g_afterPending = nullptr;
    g_afterPendingContext = nullptr;
    run(context);
}

bool CanTakeFocus(CControlBase* c) { return c->GetTabStop() && c->IsVisible(); }

// A key or character message as typed into a window.
bool IsTypedKey(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP ||
           m == WM_SYSCHAR;
}

}  // namespace

CControlHost::~CControlHost() {
    // Deleted directly while it waited for a hold: it waits no more.
    if (m_disposal == Disposal::Pending) --g_pendingHosts;
    FlushGraveyard();
}

void CControlHost::AfterPendingHosts(void (*run)(void* context), void* context) {
    g_afterPending = run;
    g_afterPendingContext = context;
    RunAfterPendingHosts();
}

CControlHost* CControlHost::FromControl(CControlBase* control) {
    COrvObject* p = control ? control->GetParent() : nullptr;
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        if (p->IsClass(L"dlg")) return static_cast<CDlgBase*>(p);
        if (p->IsClass(L"popup")) return static_cast<CDlgPopup*>(p);
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        if (!c) return nullptr;
        p = c->GetParent();
    }
    return nullptr;
}

// ---------------------------------------------------------------- deferred deletion

BOOL CControlHost::EndDispatch() {
    if (m_nDispatchDepth > 0) --m_nDispatchDepth;
    if (m_nDispatchDepth > 0) return FALSE;
    FlushGraveyard();
    if (m_disposal == Disposal::Pending) {
        // The destructor dispatches the window's last messages: they must not delete it again.
        m_disposal = Disposal::Deleting;
        --g_pendingHosts;
        delete this;
        RunAfterPendingHosts();
    }
    return TRUE;
}

void CControlHost::DisposeHost() {
    if (m_disposal != Disposal::None) return;
    if (m_nDispatchDepth > 0) {
        m_disposal = Disposal::Pending;
        ++g_pendingHosts;
        return;
    }
    m_disposal = Disposal::Deleting;
    delete this;
}

void CControlHost::DisposeControl(CControlBase* control) {
    if (!control) return;
    if (m_nDispatchDepth > 0) {
        if (std::find(m_vecGraveyard.begin(), m_vecGraveyard.end(), control) == m_vecGraveyard.end())
            m_vecGraveyard.push_back(control);
        return;
    }
    delete control;
}

void CControlHost::FlushGraveyard() {
    // A control's destructor may remove more (its own popups close); each round takes what is there.
    while (!m_vecGraveyard.empty()) {
        std::vector<CControlBase*> dead;
        dead.swap(m_vecGraveyard);
        for (CControlBase* c : dead) delete c;
    }
}

void CControlHost::DeleteAllControls() {
    m_pControl = m_pFocusControl = m_pCaptureControl = nullptr;
    // Controls may ask the window for things while they go (their own popups close).
    std::vector<CControlBase*> lists[4];
    lists[0].swap(m_vecControl);
    lists[1].swap(m_vecBaseControl);
    lists[2].swap(m_vecArea);
    lists[3].swap(m_vecBaseArea);
    for (auto& list : lists) {
        for (CControlBase* c : list) delete c;
    }
    m_nDispatchDepth = 0;
    FlushGraveyard();
}

void CControlHost::OnControlRemoved(CControlBase* subtreeRoot) {
    if (!subtreeRoot) return;
    if (m_pFocusControl && m_pFocusControl->IsInSubtree(subtreeRoot)) m_pFocusControl = nullptr;
    if (m_pControl && m_pControl->IsInSubtree(subtreeRoot)) m_pControl = nullptr;
    if (m_pCaptureControl && m_pCaptureControl->IsInSubtree(subtreeRoot)) {
        m_pCaptureControl = nullptr;
        ReleasePressCapture();
    }
    // A top-level control deleted directly leaves the lists too.
    for (auto* list : {&m_vecControl, &m_vecBaseControl, &m_vecArea, &m_vecBaseArea})
        list->erase(std::remove(list->begin(), list->end(), subtreeRoot), list->end());
}

// ---------------------------------------------------------------- lookups and state

CControlBase* CControlHost::GetControl(CString name) {
    if (CControlBase* c = FindInList(m_vecControl, name, true)) return c;
    return FindInList(m_vecArea, name, true);
}

CControlBase* CControlHost::GetControl(UINT id) {
    if (CControlBase* c = FindInList(m_vecControl, id, true)) return c;
    return FindInList(m_vecArea, id, true);
}

CControlBase* CControlHost::GetBaseControl(CString name) {
    if (CControlBase* c = FindInList(m_vecBaseControl, name, false)) return c;
    return FindInList(m_vecBaseArea, name, false);
}

CControlBase* CControlHost::GetBaseControl(UINT id) {
    if (CControlBase* c = FindInList(m_vecBaseControl, id, false)) return c;
    return FindInList(m_vecBaseArea, id, false);
}

CControlBase* CControlHost::SetControlRect(CControlBase* control, CRect rc) {
    if (!control) return nullptr;
    control->SetRect(rc);
    RefreshHover();
    return control;
}

CControlBase* CControlHost::SetControlRect(UINT id, CRect rc) { return SetControlRect(GetControl(id), rc); }

CControlBase* CControlHost::SetControlVisible(CControlBase* control, BOOL visible) {
    if (!control) return nullptr;
    control->SetControlVisible(visible);
    RefreshHover();
    return control;
}

CControlBase* CControlHost::SetControlVisible(UINT id, BOOL visible) {
    return SetControlVisible(GetControl(id), visible);
}

CControlBase* CControlHost::SetControlDisable(CControlBase* control, BOOL disable) {
    if (!control) return nullptr;
    control->SetControlDisable(disable);
    RefreshHover();
    return control;
}

CControlBase* CControlHost::SetControlDisable(UINT id, BOOL disable) {
    return SetControlDisable(GetControl(id), disable);
}

void CControlHost::RefreshHover() {
    HWND hwnd = GetHostHwnd();
    if (!hwnd) return;
    if (m_rules.refreshNeedsVisibleWindow && !::IsWindowVisible(hwnd)) return;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(hwnd, &pt);
    ReplayMouseMove(CPoint(pt.x, pt.y));
}

// ---------------------------------------------------------------- focus

void CControlHost::SetFocusControl(CControlBase* control) {
    CControlBase* old = m_pFocusControl;
    if (control == old) return;
    // The pointer moves before either control is told: a report may remove either one (which
    // clears the pointer again), or move the focus on, and the pointer never names a control that
    // went.
    m_pFocusControl = control;
    if (old) old->SetControlFocus(FALSE);
    if (control && m_pFocusControl == control) control->SetControlFocus(TRUE);
}

CControlBase* CControlHost::GetNextFocusControl() { return StepFocus(true); }

CControlBase* CControlHost::GetPrevFocusControl() { return StepFocus(false); }

CControlBase* CControlHost::StepFocus(bool forward) {
    std::vector<CControlBase*> order;
    bool focusIsStop = false;
    ListTabOrder(m_vecControl, order, false, focusIsStop);
    if (!forward) std::reverse(order.begin(), order.end());
    const size_t n = order.size();
    const size_t at = std::find(order.begin(), order.end(), m_pFocusControl) - order.begin();
    // From just behind the focus round to it; from the first entry when the focus is none of them.
    const size_t from = at < n ? at + 1 : 0;
    CControlBase* next = nullptr;
    for (size_t k = 0; k < n && !next; ++k) {
        CControlBase* c = order[(from + k) % n];
        if (c != m_pFocusControl || focusIsStop) next = c;
    }
    // Keys go to the hover control first: with none, a walk that does not simply go on to a later
    // body control leaves the first body control in its direction as the hover control.
    if (!m_pControl && !m_vecControl.empty()) {
        const auto focusAt = std::find(m_vecControl.begin(), m_vecControl.end(), m_pFocusControl);
        const auto nextAt = std::find(m_vecControl.begin(), m_vecControl.end(), next);
        const bool later = focusAt != m_vecControl.end() && nextAt != m_vecControl.end() &&
                           (forward ? nextAt > focusAt : nextAt < focusAt);
        if (!later) m_pControl = forward ? m_vecControl.front() : m_vecControl.back();
    }
    return next;
}

void CControlHost::ListTabOrder(std::vector<CControlBase*>& list, std::vector<CControlBase*>& order, bool disabledAbove,
                                bool& focusIsStop) const {
    // The focus control is listed wherever it sits, stop or not, so the walk goes on from it; a
    // control inside a hidden panel or tab page is not a stop (IsVisible looks at the parents), nor
    // one inside a disabled panel (the flag comes down the walk).
    for (CControlBase* c : list) {
        if (!c) continue;
        const bool disabled = disabledAbove || c->GetDisable();
        const bool stop = !disabled && CanTakeFocus(c);
        if (c == m_pFocusControl) focusIsStop = stop;
        if (stop || c == m_pFocusControl) order.push_back(c);
        ListTabOrder(c->GetControls(), order, disabled, focusIsStop);
    }
}

// ---------------------------------------------------------------- mouse

BOOL CControlHost::IsEligible(CControlBase* c, UINT flags, CPoint point) {
    return c && c->IsVisible() && (!m_rules.pressNeedsResponse || c->GetResponse()) && c->PtInRect(point) &&
           c->OnCheckMouseResponse(flags, point);
}

void CControlHost::CaptureForPress() {
    HWND hwnd = GetHostHwnd();
    if (!hwnd) return;
    ::SetCapture(hwnd);
    m_bIsSetCapture = TRUE;
    m_pCaptureControl = m_pControl;
}

void CControlHost::ReleasePressCapture() {
    HWND hwnd = GetHostHwnd();
    if (m_bIsSetCapture && hwnd && ::GetCapture() == hwnd) ::ReleaseCapture();
    m_bIsSetCapture = FALSE;
    m_pCaptureControl = nullptr;
}

BOOL CControlHost::RouteMouseMove(UINT flags, CPoint point) {
    HWND hwnd = GetHostHwnd();
    if (!m_bTracking && hwnd) {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, hwnd, 1};
        m_bTracking = ::TrackMouseEvent(&tme);
        if (m_bTracking) OnMouseTrackingStarted();
    }
    if (CControlBase* hover = m_pControl) {
        if (m_bTracking && (m_bIsLButtonDown || (hover->IsVisible() && hover->PtInRect(point) &&
                                                 hover->OnCheckMouseResponse(flags, point)))) {
            hover->OnMouseMove(flags, point);
            return FALSE;
        }
    }
    if (m_bIsLButtonDown) return FALSE;
    if (!m_bTracking) return TRUE;
    // Every control sees the move, so each can leave its hover state; a base control under the
    // point wins over the body, and the last one in list order wins within a list.
    CControlBase* hover = nullptr;
    std::vector<CControlBase*>* hoverList = nullptr;
    bool baseWon = false;
    for (auto* list : {&m_vecBaseControl, &m_vecControl}) {
        const bool base = list == &m_vecBaseControl;
        for (size_t i = 0; i < list->size(); ++i) {
            CControlBase* c = (*list)[i];
            c->OnMouseMove(flags, point);
            // The move may have removed it: only a control still listed can hover.
            if (i >= list->size() || (*list)[i] != c) continue;
            // The walk up of IsVisible comes last: most controls are not under the point.
            if ((base || !baseWon) && c->GetResponse() && c->PtInRect(point) && c->IsVisible()) {
                hover = c;
                hoverList = list;
                if (base) baseWon = true;
            }
        }
    }
    // A later control's move may have removed the chosen one (deleted at once, or kept until the
    // dispatch ends): it is looked for by address only, and a control that left the lists never hovers.
    if (hover && std::find(hoverList->begin(), hoverList->end(), hover) == hoverList->end()) hover = nullptr;
    m_pControl = hover;
    return TRUE;
}

void CControlHost::RouteMouseLeave() {
    m_bTracking = FALSE;
    if (!m_bIsLButtonDown) {
        CControlBase* hover = m_pControl;
        m_pControl = nullptr;
        if (hover) hover->OnMouseMove(0, CPoint(-1, -1));
    } else if (m_rules.leaveDropsHeldHover) {
        m_pControl = nullptr;
    }
}

void CControlHost::RouteDeactivate() {
    m_bTracking = FALSE;
    m_bIsSetCapture = FALSE;
    m_pCaptureControl = nullptr;
    m_bIsLButtonDblClk = FALSE;
    CControlBase* hover = m_pControl;
    m_pControl = nullptr;
    if (!m_bIsLButtonDown) {
        if (hover) hover->OnMouseMove(0, CPoint(-1, -1));
    } else {
        m_bIsLButtonDown = FALSE;
        if (hover) hover->OnLButtonUp(0, CPoint(-1, -1));
    }
}

void CControlHost::TakeKeysFromHiddenWindows(MSG* msg) {
    const HWND own = GetHostHwnd();
    if (!msg || !own || msg->hwnd == own) return;
    if (!IsTypedKey(msg->message) || !::IsChild(own, msg->hwnd) || ::IsWindowVisible(msg->hwnd)) return;
    ::SetFocus(own);
    msg->hwnd = own;
}

CControlHost::HostedKey CControlHost::OfferKeyToHostedWindow(MSG* msg) {
    const HWND own = GetHostHwnd();
    if (!msg || !own || msg->hwnd == own) return HostedKey::NotHosted;
    if (!IsTypedKey(msg->message) || !::IsChild(own, msg->hwnd)) return HostedKey::NotHosted;
    HostedKey answer = HostedKey::NotHosted;
    auto offer = [&](CControlBase* c) {
        BOOL taken = FALSE;
        if (!c->OnHostedWindowKey(msg, taken)) return false;
        answer = taken ? HostedKey::Taken : HostedKey::Passed;
        return true;
    };
    if (!AnyOf(m_vecControl, offer)) AnyOf(m_vecBaseControl, offer);
    return answer;
}

void CControlHost::HoverBeforePress(CPoint point) {
    // A lost activation dropped the hover control, or a Tab walk left one that is not under the
    // pointer, and the click comes with no move before it: the press finds what is under the pointer
    // as a move would, or it would drag the window instead of reaching the control.
    if (IsDisposed()) return;
    if (!m_pControl || !m_pControl->IsVisible() || !m_pControl->PtInRect(point)) ReplayMouseMove(point);
}

BOOL CControlHost::RouteLButtonDown(UINT flags, CPoint point, BOOL& handled) {
    handled = FALSE;
    // A press on the host window itself (on a windowless control or bare background) takes the
    // keyboard focus back from a child window that holds it, a hosted object's among them; a
    // control that edits in a window of its own moves it there again as it takes the press.
    const HWND own = GetHostHwnd();
    const HWND focus = ::GetFocus();
    if (own && focus && focus != own && ::IsChild(own, focus)) ::SetFocus(own);
    HoverBeforePress(point);
    m_bIsLButtonDblClk = FALSE;
    if (m_pFocusControl && m_pFocusControl != m_pControl) SetFocusControl(nullptr);
    if (m_pControl && !m_pControl->IsVisible()) m_pControl = nullptr;
    if (!IsEligible(m_pControl, flags, point)) return FALSE;
    m_bIsLButtonDown = TRUE;
    m_pFocusControl = m_pControl;
    handled = m_pControl->OnLButtonDown(flags, point);
    return TRUE;
}

template <class Route>
void CControlHost::ReleaseHover(CPoint point, BOOL needsResponse, Route route) {
    CControlBase* c = m_pControl;
    if (!c) return;
    if (!c->IsVisible() || (needsResponse && !c->GetResponse())) {
        m_pControl = nullptr;
        return;
    }
    // The rectangle is read before the report: the handler may remove the control.
    const CRect rc = c->GetRect();
    route(c);
    if (m_pControl == c && !rc.PtInRect(point)) m_pControl = nullptr;
}

void CControlHost::RouteLButtonUp(UINT flags, CPoint point) {
    if (m_bIsSetCapture) ReleasePressCapture();
    m_bIsLButtonDown = FALSE;
    ReleaseHover(point, m_rules.pressNeedsResponse, [&](CControlBase* c) { c->OnLButtonUp(flags, point); });
    m_bIsLButtonDblClk = FALSE;
}

void CControlHost::RouteLButtonDblClk(UINT flags, CPoint point) {
    HoverBeforePress(point);
    m_bIsLButtonDblClk = TRUE;
    ReleaseHover(point, TRUE, [&](CControlBase* c) { c->OnLButtonDblClk(flags, point); });
}

void CControlHost::RouteRButtonDown(UINT flags, CPoint point) {
    HoverBeforePress(point);
    m_bIsRButtonDblClk = FALSE;
    if (m_rules.rightPressTakesFocus && m_pFocusControl && m_pFocusControl != m_pControl) SetFocusControl(nullptr);
    if (m_pControl && !m_pControl->IsVisible()) m_pControl = nullptr;
    if (!IsEligible(m_pControl, flags, point)) return;
    m_bIsRButtonDown = TRUE;
    if (m_rules.rightPressTakesFocus) m_pFocusControl = m_pControl;
    m_pControl->OnRButtonDown(flags, point);
}

void CControlHost::RouteRButtonUp(UINT flags, CPoint point) {
    m_bIsRButtonDown = FALSE;
    ReleaseHover(point, m_rules.pressNeedsResponse, [&](CControlBase* c) { c->OnRButtonUp(flags, point); });
    m_bIsRButtonDblClk = FALSE;
}

void CControlHost::RouteRButtonDblClk(UINT flags, CPoint point) {
    HoverBeforePress(point);
    m_bIsRButtonDblClk = TRUE;
    ReleaseHover(point, TRUE, [&](CControlBase* c) { c->OnRButtonDblClk(flags, point); });
}

BOOL CControlHost::RouteWheel(short delta, CPoint point) {
    const int steps = std::abs(delta / 120);
    const BOOL downward = (delta / 120 <= 0);
    BOOL any = FALSE;
    auto take = [&](CControlBase* c) { return c->OnScroll(TRUE, downward, point) != FALSE; };
    for (int s = 0; s < steps; ++s) {
        if ((m_pControl && take(m_pControl)) || AnyOf(m_vecBaseControl, take) || AnyOf(m_vecControl, take)) any = TRUE;
    }
    // What scrolled moved other rows or controls under the resting pointer: the hover follows as
    // for a move, so that a press where the pointer rests goes to what is shown there.
    if (any && !IsDisposed()) RefreshHover();
    return any;
}

BOOL CControlHost::RouteKey(BOOL down, UINT key, UINT repeat, UINT flags) {
    auto take = [&](CControlBase* c) {
        return (down ? c->OnKeyDown(key, repeat, flags) : c->OnKeyUp(key, repeat, flags)) != FALSE;
    };
    if (m_pControl && take(m_pControl)) return TRUE;
    return AnyOf(m_vecBaseControl, take) || AnyOf(m_vecControl, take);
}
