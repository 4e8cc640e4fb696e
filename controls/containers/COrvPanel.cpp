// Scrolling panel: attributes, loading its children from its element or an XML file, the content
// extent and the two bars, drawing what is in view, pointer mapping, and the UI plug-in it hosts.
#include "controls/containers/COrvPanel.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/containers/IOrvPluginPanel.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinIncludeGuard.h"
#include "core/system/SkinNestingLimit.h"
#include "core/xml/CXmlDocument.h"
#include "core/xml/ValueParser.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

namespace {
// The bars sit in m_vecControls beside the loaded children. SetControlRect picks them out by these
// ids, while IsBar compares pointers.
const UINT kVScrollId = 1;
const UINT kHScrollId = 2;

// Parent chains are short; a longer one can only be a loop.
const int kMaxChainSteps = 100000;

// A window point that lies outside the content view is sent here, where no child can be: the
// children scrolled out of sight must not take the hover or a press meant for what is beside the view.
const CPoint kNowhere(INT_MIN / 2, INT_MIN / 2);

// Saturates instead of wrapping: a sum of 3,000,000,000 becomes INT_MAX, so an extreme coordinate
// cannot turn a huge extent into a negative one.
int ClampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Without a bar there is nothing to scroll with, so the content stays at offset 0.
int OffsetAlong(int content, int view, COrvScroll* bar) {
    if (!bar) return 0;
    return ClampToInt(bar->ViewOffset(content, view));
}

// The constructor registers this function with CControlBase, which can then ask any parent for its
// host interface without knowing the panel type. An object that is not a panel answers null.
IOrvHostWnd* HostWndOfPanel(COrvObject* object) {
    COrvPanel* panel = dynamic_cast<COrvPanel*>(object);
    return panel ? panel->GetParentHostWnd() : nullptr;
}
}  // namespace

// ---- host interface ----------------------------------------------------------------------------

HRESULT __stdcall COrvPanel::XOrvPanel::QueryInterface(REFIID, void** out) {
    if (!out) return E_POINTER;
    // What is handed out carries its own reference, as COM callers release it.
    AddRef();
    *out = static_cast<IOrvHostWnd*>(this);
    return S_OK;
}

// The interlocked call returns the new count and keeps it right when a plug-in calls from another
// thread.
ULONG __stdcall COrvPanel::XOrvPanel::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_nRef)); }

// The panel belongs to its parent: the count only reports, it never deletes.
ULONG __stdcall COrvPanel::XOrvPanel::Release() { return static_cast<ULONG>(InterlockedDecrement(&m_nRef)); }

CString __stdcall COrvPanel::XOrvPanel::GetAppName() { return OrvSystem::GetString(L"APP_NAME"); }
CString __stdcall COrvPanel::XOrvPanel::GetExePath() { return OrvSystem::GetExePath(); }
CString __stdcall COrvPanel::XOrvPanel::GetAppVersion() { return OrvSystem::GetString(L"APP_VER"); }

// Answers 0 while no OrvSystem instance exists, as GetAppID does, so a plug-in can ask at any
// time.
LANGID __stdcall COrvPanel::XOrvPanel::GetLanguageID() {
    return OrvSystem::HasInstance() ? OrvSystem::Instance()->GetLanguageID() : 0;
}

CString __stdcall COrvPanel::XOrvPanel::GetAppRegistry() { return OrvSystem::GetConfig(L"APP_REGISTRY"); }
CString __stdcall COrvPanel::XOrvPanel::GetAppCopyright() { return OrvSystem::GetString(L"APP_COPYRIGHT"); }
CString __stdcall COrvPanel::XOrvPanel::GetAppUrlHome() { return OrvSystem::GetString(L"APP_URL_HOME"); }
CString __stdcall COrvPanel::XOrvPanel::GetAppUrlDownload() { return OrvSystem::GetString(L"APP_URL_DOWNLOAD"); }
int __stdcall COrvPanel::XOrvPanel::ReservedA(UINT, UINT) { return 0; }
int __stdcall COrvPanel::XOrvPanel::ReservedB(UINT, UINT) { return 0; }
int __stdcall COrvPanel::XOrvPanel::ReservedC(UINT, UINT, UINT, UINT) { return 0; }
int __stdcall COrvPanel::XOrvPanel::ReservedD(UINT, UINT, UINT) { return 0; }

UINT __stdcall COrvPanel::XOrvPanel::GetAppID() {
    return OrvSystem::HasInstance() ? OrvSystem::Instance()->GetAppID() : 0;
}

// On FALSE for want of an instance the four output arguments are left untouched, so the caller
// must not read them.
BOOL __stdcall COrvPanel::XOrvPanel::GetWindowBkInfo(int& kind, int& pictureIndex, COLORREF& colour, CString& file) {
    if (!OrvSystem::HasInstance()) return FALSE;
    return static_cast<BOOL>(OrvSystem::Instance()->GetWindowBkInfo(kind, pictureIndex, colour, file));
}

BOOL __stdcall COrvPanel::XOrvPanel::SetWindowBkInfo(int kind, int pictureIndex, COLORREF colour, LPCWSTR file) {
    if (!OrvSystem::HasInstance()) return FALSE;
    // A null file name is turned into an empty string before CString sees it.
    return static_cast<BOOL>(
        OrvSystem::Instance()->SetWindowBkInfo(kind, pictureIndex, colour, CString(file ? file : L"")));
}

void __stdcall COrvPanel::XOrvPanel::ClientToScreen(POINT* point) { m_pPanel->ClientToScreen(point); }
HWND __stdcall COrvPanel::XOrvPanel::GetOwnerHWnd() { return m_pPanel->GetOwnerHWnd(); }

void __stdcall COrvPanel::XOrvPanel::SetTooltip(UINT, LPCWSTR text, int left, int top, int right, int bottom,
                                                int maxWidth) {
    // The qualified call goes straight to CControlBase and bypasses any override. The panel itself
    // is the control the tip belongs to, and the id passed by the plug-in is not used.
    m_pPanel->CControlBase::SetTooltip(m_pPanel, CString(text ? text : L""), CRect(left, top, right, bottom), FALSE,
                                       maxWidth);
}

void __stdcall COrvPanel::XOrvPanel::ClearTooltip() { m_pPanel->CControlBase::ClearTooltip(); }
void __stdcall COrvPanel::XOrvPanel::SetTooltipCtrlID(UINT id) { m_pPanel->CControlBase::SetTooltipCtrlID(id); }
UINT __stdcall COrvPanel::XOrvPanel::GetTooltipCtrlID() { return m_pPanel->CControlBase::GetTooltipCtrlID(); }

// ---- construction ------------------------------------------------------------------------------

COrvPanel::COrvPanel(HWND hWnd, COrvObject* pParent) : CControlBaseFont(hWnd, pParent), m_xOrvPanel(this) {
    // Set on every construction: a test or another caller may have put its own answer there.
    CControlBase::SetHostWndOfPanel(&HostWndOfPanel);
    // The rectangle is only a starting value; SetControlRect puts the bar on the panel's edge with
    // the width from m_nScrollWidth.
    m_pVScroll = new (std::nothrow) COrvScrollVertical(hWnd, this, kVScrollId, CRect(-8, 0, 0, 0), TRUE);
    if (m_pVScroll) AddControl(m_pVScroll);
    m_pHScroll = new (std::nothrow) COrvScrollHorizontal(hWnd, this, kHScrollId, CRect(0, -8, 0, 0), TRUE);
    if (m_pHScroll) AddControl(m_pHScroll);
    // The panel lives on without the bar that failed. Its pointer stays null, which is why the
    // code that uses a bar tests it first.
    if (!m_pVScroll || !m_pHScroll) OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"COrvPanel: no memory for a bar");
    m_bDblClk = TRUE;
}

COrvPanel::~COrvPanel() {
    // The plug-in was handed m_xOrvPanel in OnInit, so it has to go while that member still
    // exists.
    ReleasePlugin();
    ReleaseSurface();
}

// Gives back what OnAttributePlugin took, and may be called with nothing loaded. The order
// matters: the object's code lives in the module, so Release must finish before FreeLibrary unmaps
// it.
void COrvPanel::ReleasePlugin() {
    if (m_pPlugin) {
        IOrvPluginPanel* plugin = m_pPlugin;
        // Cleared before Release, so that a call back into the panel during Release finds no
        // plug-in to forward to.
        m_pPlugin = nullptr;
        plugin->Release();
    }
    if (m_hPlugin) {
        FreeLibrary(m_hPlugin);
        m_hPlugin = nullptr;
    }
    m_strPluginFile.Empty();
}

BOOL COrvPanel::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"div") == 0) return TRUE;
    return CControlBaseFont::IsClass(className);
}

// The first test keeps a null argument from matching a bar that could not be created and is null
// as well.
BOOL COrvPanel::IsBar(const CControlBase* c) const { return c && (c == m_pVScroll || c == m_pHScroll); }

// ---- attributes --------------------------------------------------------------------------------

int COrvPanel::SetAttribute(CString name, CString value, BOOL bLoading) {
    // Base attributes end here, so the strings can be moved. Below, the base class gets copies,
    // because name and value are still needed when it does not know the attribute.
    if (IsBaseAttribute(name)) return CControlBaseFont::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CControlBaseFont::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"img-scroll" || name == L"img-scrollh") {
        // The cast gives both branches the common type COrvScroll*, since the two bars are of
        // different classes.
        COrvScroll* bar = name == L"img-scroll" ? static_cast<COrvScroll*>(m_pVScroll) : m_pHScroll;
        if (value.IsEmpty() || !bar) return E_FAIL;
        // The success value depends on the moment: 1 while the element is loading, 0 for a later
        // change. The xml and plugin attributes follow the same rule.
        return bar->OnAttributeImage(value, FALSE) >= 0 ? (bLoading ? 1 : 0) : E_FAIL;
    }
    if (name == L"scroll-width") {
        // A negative width is taken as 0, because GetContentView subtracts it and would otherwise
        // make the view larger than the panel.
        m_nScrollWidth = std::max(0, ParseDecimal(value));
        return 1;
    }
    if (name == L"xml") return OnAttributeXml(std::move(value), bLoading);
    if (name == L"plugin") return OnAttributePlugin(std::move(value), bLoading);
    if (name == L"scroll") {
        // 0 makes OnControlScroll ignore the wheel.
        m_nScroll = ParseDecimal(value);
        return 1;
    }
    return E_FAIL;
}

// Fills this panel from another file. Only an empty value is an error to the caller; a refused or
// unreadable file leaves the panel as it was and gives the same result as a loaded one.
int COrvPanel::OnAttributeXml(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    // A file already being loaded higher up (or a chain too deep) is refused, logged once.
    SkinIncludeGuard include(value);
    if (!include.IsAdmitted()) return bLoading ? 1 : 0;
    CXmlDocument doc;
    if (OrvSystem::LoadXmlFile(doc, value)) {
        m_strXmlFile = value;
        CXmlNode root = doc.GetChild(L"div");
        // The file's root is loaded into this panel, not into a new child. The guard declared
        // above stays in scope during this call, so a file that names itself further down is
        // recognised.
        if (root.IsValid()) Load(root, TRUE);
    }
    return bLoading ? 1 : 0;
}

// Does the same work as the xml attribute, but tells the caller about every failure: refused,
// unreadable, without a "div" root, or a root that does not load.
BOOL COrvPanel::LoadXmlFile(CString file) {
    SkinIncludeGuard include(file);
    if (!include.IsAdmitted()) return FALSE;
    CXmlDocument doc;
    if (!OrvSystem::LoadXmlFile(doc, file)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"COrvPanel::LoadXmlFile %s failed", file.GetString());
        return FALSE;
    }
    // Stored once the file has been read, so the name stays even when one of the two checks below
    // returns FALSE.
    m_strXmlFile = file;
    CXmlNode root = doc.GetChild(L"div");
    if (!root.IsValid()) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"COrvPanel::LoadXmlFile %s failed, not found div node",
                              file.GetString());
        return FALSE;
    }
    if (!Load(root, TRUE)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"COrvPanel::LoadXmlFile %s failed, load div node fail",
                              file.GetString());
        return FALSE;
    }
    return TRUE;
}

int COrvPanel::OnAttributePlugin(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    // A panel hosts one plug-in: an earlier one goes before the next is loaded.
    ReleasePlugin();
    HMODULE module = nullptr;
    void* object = nullptr;
    if (!OrvSystem::HasInstance() ||
        !OrvSystem::Instance()->LoadPluginFile(value, L"IOrvPluginPanel", module, object)) {
        // The module can be loaded even though the object could not be made; nobody else holds the
        // handle then, so it is freed here.
        if (module) FreeLibrary(module);
        return bLoading ? 1 : 0;
    }
    // From here the panel owns both the module and the object, and ReleasePlugin gives them back.
    m_strPluginFile = value;
    m_hPlugin = module;
    m_pPlugin = static_cast<IOrvPluginPanel*>(object);
    CDlgBase* dlg = GetParentDialog(TRUE);
    // A panel outside a dialog still hosts the plug-in, which then receives template id 0 and a
    // null window.
    const UINT templateId = dlg ? dlg->GetTemplateId() : 0;
    HWND dialogWnd = dlg ? dlg->GetSafeHwnd() : nullptr;
    // The plug-in gets the rectangle as it stands now; later changes reach it through
    // SetControlRect.
    m_pPlugin->OnInit(templateId, dialogWnd, m_strName.GetString(), m_rc.left, m_rc.top, m_rc.right, m_rc.bottom,
                      &m_xOrvPanel);
    return bLoading ? 1 : 0;
}

IOrvHostWnd* COrvPanel::QueryHostWnd() {
    // The reference is taken for the caller, who has to release it.
    m_xOrvPanel.AddRef();
    return &m_xOrvPanel;
}

// ---- loading -----------------------------------------------------------------------------------

BOOL COrvPanel::Load(CXmlNode node, BOOL) {
    // The base class reads the element first, because LoadControls measures the children from the
    // corner of m_rc. Its failure stops the load before any child is created.
    if (!CControlBaseFont::Load(node, TRUE)) return FALSE;
    if (node.IsValid()) LoadControls(m_rc, node);
    return TRUE;
}

// Creates a child of this panel. The child needs a window, so a panel without one walks up its
// parents to the nearest dialog or popup and uses that one's. Returns null when there is none, and
// LoadControls then skips the element.
CControlBase* COrvPanel::CreateControlByName(LPCTSTR elementName) {
    HWND host = m_hWnd;
    if (!host) {
        BOOL found = FALSE;
        COrvObject* p = m_pParent;
        for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
            if (p->IsClass(L"dlg")) {
                host = static_cast<CDlgBase*>(p)->GetSafeHwnd();
                found = TRUE;
                break;
            }
            if (p->IsClass(L"popup")) {
                host = static_cast<CDlgPopup*>(p)->GetSafeHwnd();
                found = TRUE;
                break;
            }
            CControlBase* c = dynamic_cast<CControlBase*>(p);
            // Only controls offer GetParent here, so the climb ends at any other kind of object.
            if (!c) break;
            p = c->GetParent();
        }
        if (!found) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"COrvPanel %s: no window to host %s", m_strName.GetString(),
                                  elementName ? elementName : L"");
            return nullptr;
        }
    }
    return OrvSystem::CreateControlByName(elementName, host, this);
}

// Records how far the content reaches from the panel's top left corner. With the panel's top at
// 100, a child whose bottom is at 460 makes the height at least 360. The values only grow here;
// LoadControls is what resets them. The subtraction is done in 64 bits so that far apart
// coordinates cannot overflow.
void COrvPanel::GrowExtent(const CRect& child) {
    m_nVirtualHeight = std::max(m_nVirtualHeight, ClampToInt(static_cast<int64_t>(child.bottom) - m_rc.top));
    m_nVirtualWidth = std::max(m_nVirtualWidth, ClampToInt(static_cast<int64_t>(child.right) - m_rc.left));
}

BOOL COrvPanel::LoadControls(CRect, CXmlNode node) {
    if (node.IsValid()) {
        // The extents start again from 0, so they describe the children of this element and not
        // those of an earlier load.
        m_nVirtualHeight = 0;
        m_nVirtualWidth = 0;
        SkinNestingLimit nesting(this);
        for (CXmlNode e = node.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
            // Elements that describe the panel itself are not children, and the nesting limit
            // turns away elements that lie too deep.
            if (IsOwnElement(e.GetName()) || !nesting.Admits(e)) continue;
            CControlBase* c = CreateControlByName(e.GetName());
            if (!c) {
                OrvSystem::LogUnknownElement(e);
                continue;
            }
            c->Load(e, TRUE);
            // An area is kept out of m_vecControls, so the loops over that list, such as drawing
            // and message routing, pass it by. It still counts towards the extent below.
            if (c->IsClass(L"area"))
                m_vecArea.push_back(c);
            else
                AddControl(c);
            GrowExtent(c->GetRect());
        }
        // Done once after the loop, when the full extent is known, instead of after each child.
        UpdateScrollBars();
    }
    // Set even for an invalid node. From now on OnControlUpdate also looks for siblings that
    // overlap a changed control.
    m_bInit = TRUE;
    return TRUE;
}

// ---- geometry ----------------------------------------------------------------------------------

BOOL COrvPanel::ContentFits() const { return m_rc.Height() >= m_nVirtualHeight && m_rc.Width() >= m_nVirtualWidth; }

int COrvPanel::GetOffsetY() { return OffsetAlong(m_nVirtualHeight, m_rc.Height(), m_pVScroll); }
int COrvPanel::GetOffsetX() { return OffsetAlong(m_nVirtualWidth, m_rc.Width(), m_pHScroll); }

// The part of the panel left for content once the visible bars have taken their strips. A 200 x
// 100 panel at (0, 0) with content 150 wide and 300 high and a scroll width of 8 gives (0, 0, 192,
// 100): only the vertical bar is needed.
CRect COrvPanel::GetContentView() {
    CRect view = m_rc;
    if (m_rc.Height() < m_nVirtualHeight) view.right -= m_nScrollWidth;
    if (m_rc.Width() < m_nVirtualWidth) view.bottom -= m_nScrollWidth;
    // A panel narrower than the bar would give an inverted rectangle; it becomes an empty one,
    // which DrawSubControls does not draw.
    if (view.right < view.left) view.right = view.left;
    if (view.bottom < view.top) view.bottom = view.top;
    return view;
}

// Brings both bars in line with the extents. Each value is set only when it differs, so calling
// this after every layout step costs nothing if nothing changed.
void COrvPanel::UpdateScrollBars() {
    if (m_pVScroll) {
        const BOOL show = m_rc.Height() < m_nVirtualHeight;
        if (m_pVScroll->GetShow() != show) m_pVScroll->SetControlVisible(show);
        if (m_pVScroll->GetScrollMaxRange() != m_nVirtualHeight) m_pVScroll->SetScrollMaxRange(m_nVirtualHeight);
    }
    if (m_pHScroll) {
        const BOOL show = m_rc.Width() < m_nVirtualWidth;
        if (m_pHScroll->GetShow() != show) m_pHScroll->SetControlVisible(show);
        if (m_pHScroll->GetScrollMaxRange() != m_nVirtualWidth) m_pHScroll->SetScrollMaxRange(m_nVirtualWidth);
    }
}

// Places the bars on the right and bottom edges. The other children keep their rectangles here and
// are only measured; UpdatePosition measures them again after they have moved.
void COrvPanel::SetControlRect(CRect rc) {
    m_rc = rc;
    if (m_pPlugin) m_pPlugin->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    for (size_t i = 0; i < m_vecControls.size(); ++i) {
        CControlBase* child = m_vecControls[i];
        const UINT id = child->GetControlID();
        if (id == kVScrollId)
            child->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
        else if (id == kHScrollId)
            child->SetRect(CRect(rc.left, rc.bottom - m_nScrollWidth, rc.right, rc.bottom));
        else
            GrowExtent(child->GetRect());
    }
    // The bars need their new ranges first, as NotifyViewMoved reads the offsets from them.
    UpdateScrollBars();
    NotifyViewMoved();
}

UINT COrvPanel::UpdatePosition() {
    const UINT count = CControlBaseFont::UpdatePosition();
    // The panel is placed before its children re-apply their own "pos": only now do their
    // rectangles say how far the content reaches.
    for (CControlBase* child : m_vecControls) {
        // A bar lies along the panel's own edge, so counting it would make the panel's size look
        // like content.
        if (!IsBar(child)) GrowExtent(child->GetRect());
    }
    UpdateScrollBars();
    NotifyViewMoved();
    return count;
}

// Tells the children that the content has shifted, so that those with a native window can move it.
// Nothing is sent while the offsets equal those of the last notice.
void COrvPanel::NotifyViewMoved() {
    const int h = Scrolls() ? GetOffsetX() : 0;
    const int v = Scrolls() ? GetOffsetY() : 0;
    if (h == m_nPlacedH && v == m_nPlacedV) return;
    // Stored before the loop, so a child that causes another call from OnViewMoved finds the
    // offsets unchanged and the call ends at once.
    m_nPlacedH = h;
    m_nPlacedV = v;
    for (size_t i = 0; i < m_vecControls.size(); ++i) {
        if (!IsBar(m_vecControls[i])) m_vecControls[i]->OnViewMoved();
    }
}

// Turns content coordinates into window coordinates by subtracting the offset of every scrolling
// panel above the control. The result is the whole rectangle; visible is the part the panels let
// through. In a panel at (0, 0, 200, 100) scrolled down by 170, a child at (10, 250, 60, 280) is
// shown at (10, 80, 60, 110) and visible at (10, 80, 60, 100).
CRect COrvPanel::MapToWindow(CControlBase* control, const CRect& rc, CRect& visible) {
    CRect shown = rc;
    visible = rc;
    COrvObject* p = control ? control->GetParent() : nullptr;
    for (int steps = 0; p && steps < kMaxChainSteps; ++steps) {
        CControlBase* c = dynamic_cast<CControlBase*>(p);
        if (!c) break;
        COrvPanel* panel = dynamic_cast<COrvPanel*>(c);
        // A plug-in maps its own points; the panel knows nothing of its offsets.
        if (panel && !panel->m_pPlugin && panel->Scrolls()) {
            const int h = panel->GetOffsetX(), v = panel->GetOffsetY();
            shown.OffsetRect(-h, -v);
            visible.OffsetRect(-h, -v);
            // Once empty, the rectangle stays empty through the outer panels, so a control hidden
            // by an inner one cannot reappear.
            if (!visible.IntersectRect(visible, panel->GetContentView())) visible.SetRectEmpty();
        }
        p = c->GetParent();
    }
    return shown;
}

// Moves a control's native window to where its content is shown and clips it to the views. FALSE
// means that there is no window or that none of it is in view; in the second case it has been
// moved all the same.
BOOL COrvPanel::PlaceChildWindow(HWND wnd, CControlBase* control, const CRect& rc) {
    if (!wnd || !::IsWindow(wnd)) return FALSE;
    CRect visible;
    const CRect shown = MapToWindow(control, rc, visible);
    ::MoveWindow(wnd, shown.left, shown.top, shown.Width(), shown.Height(), TRUE);
    if (visible.IsRectEmpty()) return FALSE;
    // Fully in view, the window gets a null region, which removes a cut left from an earlier
    // position.
    if (visible == shown) {
        ::SetWindowRgn(wnd, nullptr, TRUE);
    } else {
        // What lies outside the views is cut off, as the panels cut off what they draw.
        visible.OffsetRect(-shown.left, -shown.top);
        // A window region counts from the window's own corner. A window at (10, 80, 60, 110)
        // visible down to 100 gets the region (0, 0, 50, 20).
        HRGN region = ::CreateRectRgn(visible.left, visible.top, visible.right, visible.bottom);
        // The window owns the region from here on.
        if (region && !::SetWindowRgn(wnd, region, TRUE)) ::DeleteObject(region);
    }
    return TRUE;
}

// ---- state -------------------------------------------------------------------------------------

UINT COrvPanel::SetUpdate(BOOL bUpdate, COLORREF clr) {
    UINT result = CControlBaseFont::SetUpdate(bUpdate, clr);
    // The plug-in's answer replaces that of the base class, though both are told.
    if (m_pPlugin) result = m_pPlugin->SetUpdate(bUpdate, clr);
    return result;
}

void COrvPanel::SetVisible(BOOL bVisible) {
    m_bIsVisible = bVisible;
    SetControlWndVisible(bVisible);
    if (m_pPlugin) m_pPlugin->SetVisible(bVisible);
}

// The argument is not used: each child's window follows that child's own IsVisible, so showing the
// panel does not reveal a child hidden by itself.
void COrvPanel::SetControlWndVisible(BOOL) {
    for (size_t i = 0; i < m_vecControls.size(); ++i) {
        CControlBase* child = m_vecControls[i];
        // An edit's native window exists only while it edits.
        child->SetControlWndVisible(child->IsClass(L"edit") ? FALSE : child->IsVisible());
    }
}

void COrvPanel::SetDisable(BOOL bDisable) {
    m_bDisable = bDisable;
    // Each child gets the new state, bars included, both when disabling and when enabling.
    for (size_t i = 0; i < m_vecControls.size(); ++i) m_vecControls[i]->SetDisable(bDisable);
    if (m_pPlugin) m_pPlugin->SetDisable(bDisable);
}

BOOL COrvPanel::OnFocus(BOOL bFocus) {
    if (m_pPlugin) return m_pPlugin->OnFocus(bFocus);
    return CControlBaseFont::OnFocus(bFocus);
}

// ---- messages and repaint requests --------------------------------------------------------------

LRESULT COrvPanel::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return OnControlMessage(uID, uMsg, wParam, lParam);
}

// Routes by id: the first child with the id takes the message, then the plug-in, and the base
// class only when there is neither.
LRESULT COrvPanel::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    for (size_t i = 0; i < m_vecControls.size(); ++i) {
        CControlBase* child = m_vecControls[i];
        if (child->GetControlID() == uID) return child->OnControlMessage(uID, uMsg, wParam, lParam);
    }
    if (m_pPlugin) return m_pPlugin->OnMessage(uID, uMsg, wParam, lParam);
    return CControlBaseFont::OnControlMessage(uID, uMsg, wParam, lParam);
}

// Passes a child's repaint request upwards. The rectangle arrives in content coordinates, grows by
// the siblings drawn over it, is mapped to the window and goes on to the parent.
LRESULT COrvPanel::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) {
    if (!pControl) return 0;
    if (bUpdate) pControl->SetUpdate(FALSE, 0);
    if (m_bInit) {
        BOOL after = FALSE;
        for (size_t i = 0; i < m_vecControls.size(); ++i) {
            CControlBase* child = m_vecControls[i];
            // DrawSubControls draws in list order, so only children after the changed one can lie
            // on top of it.
            if (child == pControl) {
                after = TRUE;
                continue;
            }
            if (!after || !child->GetShow()) continue;
            CRect overlap;
            if (overlap.IntersectRect(child->GetRect(), rcUpdate) && child->IsVisible()) {
                child->SetUpdate(FALSE, 0);
                // The grown rectangle is used for the siblings still to come. An update of (0, 0,
                // 50, 50) and a child at (40, 40, 90, 90) make (0, 0, 90, 90), which also catches
                // a later child at (80, 80, 100, 100) that never touched the first.
                rcUpdate.UnionRect(rcUpdate, child->GetRect());
            }
        }
    }
    CRect area = rcUpdate;
    if (IsBar(pControl)) {
        // A bar that moved moves the whole content, and the child windows in it.
        area.UnionRect(rcUpdate, m_rc);
        NotifyViewMoved();
    } else if (Scrolls()) {
        // Content coordinates to the window; only what is in view needs painting again.
        rcUpdate.OffsetRect(-GetOffsetX(), -GetOffsetY());
        // A child scrolled wholly out of the panel needs no painting, so the request ends here.
        if (!area.IntersectRect(rcUpdate, m_rc)) return 0;
    }
    // Through the parent, so that what lies over the panel is drawn again too.
    if (m_pParent) return m_pParent->OnControlUpdate(area, FALSE, this);
    // With no parent to pass the request to, the panel invalidates the area itself.
    InvalidateRect(&area, TRUE);
    return 0;
}

// ---- drawing -----------------------------------------------------------------------------------

void COrvPanel::DrawControl(CDC& dc, CRect rcUpdate) {
    if (m_pPlugin) m_pPlugin->DrawControl(&dc, rcUpdate.left, rcUpdate.top, rcUpdate.right, rcUpdate.bottom);
}

void COrvPanel::ReleaseSurface() {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one is
    // put back first.
    if (m_surfaceDC.GetSafeHdc() && m_hOldSurfaceBitmap) m_surfaceDC.SelectObject(m_hOldSurfaceBitmap);
    m_surfaceDC.DeleteDC();
    m_surfaceBitmap.DeleteObject();
    m_hOldSurfaceBitmap = nullptr;
    m_nSurfaceWidth = m_nSurfaceHeight = 0;
}

BOOL COrvPanel::EnsureSurface(CDC& dc, int width, int height) {
    // The surface is kept between drawings and made again only when the view's size changes.
    if (width == m_nSurfaceWidth && height == m_nSurfaceHeight && m_surfaceDC.GetSafeHdc()) return TRUE;
    ReleaseSurface();
    const BOOL made = m_surfaceDC.CreateCompatibleDC(&dc) && m_surfaceBitmap.CreateCompatibleBitmap(&dc, width, height);
    if (!made) {
        // Nothing is kept: the next drawing asks again instead of drawing into a surface that is not there.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"COrvPanel %s: no %d x %d drawing surface", m_strName.GetString(),
                              width, height);
        ReleaseSurface();
        return FALSE;
    }
    // The bitmap that came with the device context is kept so that ReleaseSurface can select it
    // back.
    m_hOldSurfaceBitmap = static_cast<HBITMAP>(m_surfaceDC.SelectObject(m_surfaceBitmap.GetSafeHandle()));
    m_nSurfaceWidth = width;
    m_nSurfaceHeight = height;
    return TRUE;
}

// Marks the children that touch the view for a full redraw. The rectangle must be in content
// coordinates, like theirs. The bars are left out because they do not move with the content.
void COrvPanel::MarkViewStale(CRect contentView) {
    for (size_t i = 0; i < m_vecControls.size(); ++i) {
        CControlBase* child = m_vecControls[i];
        if (IsBar(child) || !child->GetShow()) continue;
        CRect overlap;
        if (overlap.IntersectRect(child->GetRect(), contentView)) child->SetUpdate(FALSE, 0);
    }
}

// The bars stand in window coordinates and are drawn straight to the target after the content, so
// they end up on top of it.
void COrvPanel::DrawBars(CDC& dc) {
    for (CControlBase* bar : {static_cast<CControlBase*>(m_pVScroll), static_cast<CControlBase*>(m_pHScroll)}) {
        if (bar && bar->GetShow() && bar->IsVisible()) bar->Draw(dc, bar->GetRect());
    }
}

// Draws the children of a scrolled panel into an off-screen surface and copies it to the view,
// which clips whatever reaches beyond. A panel that does not scroll leaves the work to the base
// class.
BOOL COrvPanel::DrawSubControls(CDC& dc, CRect rcUpdate) {
    if (!Scrolls()) {
        if (m_nLastHPos != 0 || m_nLastVPos != 0) {
            // The content went back to its own place: what was cached over the old place is stale.
            MarkViewStale(m_rc);
            m_nLastHPos = m_nLastVPos = 0;
        }
        return CControlBaseFont::DrawSubControls(dc, rcUpdate);
    }
    const int h = GetOffsetX(), v = GetOffsetY();
    const CRect view = GetContentView();
    CRect contentView = view;
    // The view moved into content coordinates, to compare with the children's rectangles: (0, 0,
    // 192, 100) scrolled down by 200 becomes (0, 200, 192, 300).
    contentView.OffsetRect(h, v);
    if (h != m_nLastHPos || v != m_nLastVPos) MarkViewStale(contentView);

    CRect update;
    if (view.Width() > 0 && view.Height() > 0 && update.IntersectRect(rcUpdate, view)) {
        // Without a surface only the bars are drawn. The last offsets are not recorded on this
        // path, so a scroll still counts as new at the next drawing.
        if (!EnsureSurface(dc, view.Width(), view.Height())) {
            DrawBars(dc);
            return TRUE;
        }
        // The children are drawn over what lies behind the panel.
        m_surfaceDC.SetViewportOrg(0, 0);
        m_surfaceDC.BitBlt(0, 0, view.Width(), view.Height(), &dc, view.left, view.top, SRCCOPY);
        // Content point (x, y) lands at surface pixel (x - h - left, y - v - top).
        m_surfaceDC.SetViewportOrg(-(view.left + h), -(view.top + v));
        // From here the update rectangle is in content coordinates, as the children expect.
        update.OffsetRect(h, v);
        for (size_t i = 0; i < m_vecControls.size(); ++i) {
            CControlBase* child = m_vecControls[i];
            if (IsBar(child) || !child->GetShow()) continue;
            CRect overlap;
            if (!overlap.IntersectRect(child->GetRect(), update) || !child->IsVisible()) continue;
            child->Draw(m_surfaceDC, update);
        }
        // BitBlt reads the source through its viewport origin, so it has to be back at 0 or the
        // copy would start at the wrong pixel.
        m_surfaceDC.SetViewportOrg(0, 0);
        // The whole view is copied back. Where no child drew, the surface still holds what was
        // taken from the target before, so those pixels do not change.
        dc.BitBlt(view.left, view.top, view.Width(), view.Height(), &m_surfaceDC, 0, 0, SRCCOPY);
    }
    DrawBars(dc);
    // Recorded only after the content has been drawn, so the next call compares with what is
    // really on the screen.
    m_nLastHPos = h;
    m_nLastVPos = v;
    return TRUE;
}

// ---- pointer ------------------------------------------------------------------------------------

BOOL COrvPanel::TranslatePoint(CPoint& point) {
    if (m_pPlugin) {
        POINT p = {point.x, point.y};
        const BOOL result = m_pPlugin->TranslatePoint(&p);
        point = CPoint(p.x, p.y);
        return result;
    }
    if (!Scrolls()) return FALSE;
    // The strips of the bars lie outside the content view too, so a press on a bar cannot also hit
    // a child scrolled beneath it.
    if (!GetContentView().PtInRect(point)) {
        point = kNowhere;
        return TRUE;
    }
    // With an offset of 200, window y 50 becomes content y 250.
    point.Offset(GetOffsetX(), GetOffsetY());
    return TRUE;
}

BOOL COrvPanel::OnCheckMouseResponse(UINT nFlags, CPoint point) {
    // Without a plug-in the panel raises no objection to the pointer.
    return m_pPlugin ? m_pPlugin->OnCheckMouseResponse(nFlags, point.x, point.y) : TRUE;
}

BOOL COrvPanel::OnControlMouseMove(UINT nFlags, CPoint point) {
    // Without a plug-in the panel claims no pointer event for itself. The button handlers and
    // OnControlKeyDown below work the same way.
    return m_pPlugin ? m_pPlugin->OnMouseMove(nFlags, point.x, point.y) : FALSE;
}

BOOL COrvPanel::OnControlLButtonDown(UINT nFlags, CPoint point) {
    return m_pPlugin ? m_pPlugin->OnLButtonDown(nFlags, point.x, point.y) : FALSE;
}

BOOL COrvPanel::OnControlLButtonUp(UINT nFlags, CPoint point) {
    return m_pPlugin ? m_pPlugin->OnLButtonUp(nFlags, point.x, point.y) : FALSE;
}

BOOL COrvPanel::OnControlLButtonDblClk(UINT nFlags, CPoint point) {
    return m_pPlugin ? m_pPlugin->OnLButtonDblClk(nFlags, point.x, point.y) : FALSE;
}

BOOL COrvPanel::OnControlRButtonDown(UINT nFlags, CPoint point) {
    return m_pPlugin ? m_pPlugin->OnRButtonDown(nFlags, point.x, point.y) : FALSE;
}

BOOL COrvPanel::OnControlRButtonUp(UINT nFlags, CPoint point) {
    return m_pPlugin ? m_pPlugin->OnRButtonUp(nFlags, point.x, point.y) : FALSE;
}

BOOL COrvPanel::OnControlRButtonDblClk(UINT nFlags, CPoint point) {
    return m_pPlugin ? m_pPlugin->OnRButtonDblClk(nFlags, point.x, point.y) : FALSE;
}

BOOL COrvPanel::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    return m_pPlugin ? m_pPlugin->OnKeyDown(nChar, nRepCnt, nFlags) : FALSE;
}

BOOL COrvPanel::OnControlKeyUp(UINT, UINT, UINT) { return FALSE; }

BOOL COrvPanel::OnControlTimer() {
    // The plug-in takes the timer over completely; the base class does not see it.
    if (m_pPlugin) return m_pPlugin->OnTimer(0, L"");
    return CControlBaseFont::OnControlTimer();
}

BOOL COrvPanel::OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point) {
    // The plug-in is told of the wheel and its answer is not used, so the panel's own content can
    // still scroll below.
    if (m_pPlugin) m_pPlugin->OnScroll(bVertical, nFlags, point.x, point.y);
    // FALSE when the wheel is turned off, the content fits in height or there is no vertical bar.
    // Past this point the answer is TRUE, even if ScrollRow reports no change.
    if (m_nScroll == 0 || m_rc.Height() >= m_nVirtualHeight || !m_pVScroll) return FALSE;
    // The wheel always scrolls the vertical axis.
    if (m_pVScroll->ScrollRow(nFlags == 1 ? 1 : -1)) {
        m_pVScroll->UpdateControl(TRUE, FALSE);
        // The panel draws nothing of its own; the children in view are marked when it draws next.
        UpdateControl(FALSE, FALSE);
    }
    return TRUE;
}
