// The ActiveX control: creation from a CLSID or a skin-named DLL, in-place activation through the
// site, the object's extent and position following the control's, and release.
#include "activex/COrvActiveX.h"
#include "activex/CActiveXCtrl.h"
#include "activex/CActiveXWnd.h"
#include "controls/containers/COrvPanel.h"
#include "core/runtime/CStartupTrace.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <vector>

namespace {
struct ScreenDpi {
    int x = 96;
    int y = 96;
};

// The screen's pixels per inch stay as they are for the whole session (a change needs a new
// sign-in), so the screen DC is asked once: each rectangle change of an object would otherwise
// pay a trip to the window system for it.
ScreenDpi ReadScreenDpi() {
    ScreenDpi dpi;
    HDC screen = ::GetDC(nullptr);
    if (!screen) return dpi;
    const int x = ::GetDeviceCaps(screen, LOGPIXELSX);
    const int y = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    if (x > 0) dpi.x = x;
    if (y > 0) dpi.y = y;
    return dpi;
}
}  // namespace

void PixelToHiMetric(const SIZE& pixels, SIZE& himetric) {
    static const ScreenDpi dpi = ReadScreenDpi();
    himetric.cx = ::MulDiv(2540, pixels.cx, dpi.x);
    himetric.cy = ::MulDiv(2540, pixels.cy, dpi.y);
}

namespace {
typedef HRESULT(STDAPICALLTYPE* DllGetClassObjectProc)(REFCLSID, REFIID, LPVOID*);

// The DLLs "modulename" loaded, by program folder and name as the skin wrote it, with their class
// object entry. A module stays loaded for the life of the process, so each is found on disk,
// loaded and looked into once: an object made again (a new CLSID, a page built again) skips the
// file lookup, the loader and the export search.
struct LoadedModule {
    CString key;
    DllGetClassObjectProc getClassObject;
};
std::vector<LoadedModule> g_loadedModules;

// The module's DllGetClassObject, or null when the module does not load or lacks it.
DllGetClassObjectProc ClassObjectEntry(const CString& name, BOOL& refused) {
    refused = FALSE;
    const CString key = OrvSystem::GetExePath() + L"|" + name;
    for (const LoadedModule& m : g_loadedModules)
        if (m.key.CompareNoCase(key) == 0) return m.getClassObject;
    HMODULE module = OrvSystem::LoadModuleFile(name, refused);
    if (!module) return nullptr;
    auto entry = reinterpret_cast<DllGetClassObjectProc>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, "DllGetClassObject")));
    g_loadedModules.push_back({key, entry});
    return entry;
}

CString ClsidText(const CLSID& clsid) {
    LPOLESTR text = nullptr;
    CString out;
    if (SUCCEEDED(::StringFromCLSID(clsid, &text)) && text) out = text;
    if (text) ::CoTaskMemFree(text);
    return out;
}
}  // namespace

COrvActiveX::COrvActiveX(HWND hWnd, COrvObject* pParent) : CControlBase(hWnd, pParent) {}

COrvActiveX::~COrvActiveX() { ReleaseControl(); }

BOOL COrvActiveX::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"activex") == 0) return TRUE;
    return CControlBase::IsClass(className);
}

int COrvActiveX::SetAttribute(CString name, CString value, BOOL bLoading) {
    int result = CControlBase::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    if (name == L"clsid") {
        if (value.IsEmpty()) return E_FAIL;
        SetCLSIDString(value);
        return bLoading ? 1 : 0;
    }
    if (name == L"modulename") {
        OrvSystem::ExpandString(value);
        m_strModuleName = value;
        return 1;
    }
    if (name == L"url") {
        if (value.IsEmpty()) return E_FAIL;
        m_strUrl = value;
        if (m_pSite) Navigate(value);
        return bLoading ? 1 : 0;
    }
    if (name == L"delaycreate") {
        if (value.IsEmpty()) return E_FAIL;
        SetDelayCreate(value == L"true");
        return bLoading ? 1 : 0;
    }
    if (name == L"show-contextmenu") {
        m_bShowContextMenu = ParseBool(value) != FALSE;
        return 1;
    }
    if (name == L"show-scroll") {
        m_bShowScroll = ParseBool(value) != FALSE;
        return 1;
    }
    return E_FAIL;
}

BOOL COrvActiveX::SetCLSIDString(LPCTSTR text) {
    WCHAR buffer[100] = {};
    if (text) wcsncpy(buffer, text, 99);
    CLSID clsid = GUID_NULL;
    HRESULT hr = buffer[0] == L'{' ? ::CLSIDFromString(buffer, &clsid) : ::CLSIDFromProgID(buffer, &clsid);
    if (FAILED(hr)) clsid = GUID_NULL;
    return SetCLSID(clsid);
}

BOOL COrvActiveX::SetCLSID(const CLSID& clsid) {
    if (clsid == GUID_NULL) return FALSE;
    m_bCreated = false;
    m_clsid = clsid;
    if (!m_bDelayCreate) CreateControl();
    return TRUE;
}

void COrvActiveX::SetDelayCreate(bool delay) {
    if (m_bDelayCreate == delay) return;
    m_bDelayCreate = delay;
    if (!delay && !m_bCreated && m_clsid != GUID_NULL) CreateControl();
}

CActiveXCtrl* COrvActiveX::CreateSite() { return new (std::nothrow) CActiveXCtrl; }

BOOL COrvActiveX::CreateControl() {
    CStartupTrace::Scope trace(CStartupTrace::PHASE_WEB);
    ReleaseControl();
    m_bCreated = true;
    OnBeforeCreate();
    if (m_clsid == GUID_NULL) return FALSE;

    IUnknown* created = nullptr;
    if (!m_strModuleName.IsEmpty()) {
        // The skin's DLL is found by the plug-in rules, never through the default search order.
        BOOL refused = FALSE;
        DllGetClassObjectProc getClassObject = ClassObjectEntry(m_strModuleName, refused);
        if (refused)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR,
                                  L"ActiveX %s: module %s refused, the path leaves the program folder",
                                  m_strName.GetString(), m_strModuleName.GetString());
        IClassFactory* factory = nullptr;
        if (getClassObject &&
            SUCCEEDED(getClassObject(m_clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) && factory) {
            if (FAILED(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&created))))
                created = nullptr;
        }
        if (factory) factory->Release();
    }
    if (!created) {
        HRESULT hr =
            ::CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleControl, reinterpret_cast<void**>(&created));
        if (FAILED(hr) || !created) {
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"CoCreateInstance %s failed", ClsidText(m_clsid).GetString());
            return FALSE;
        }
        OnObjectCreated(created);
    }

    HRESULT hr = created->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pUnk));
    created->Release();
    if (FAILED(hr) || !m_pUnk) {
        m_pUnk = nullptr;
        return FALSE;
    }

    m_pSite = CreateSite();
    if (!m_pSite) {
        ReleaseControl();
        return FALSE;
    }
    m_pSite->SetOwner(this);

    DWORD status = 0;
    m_pUnk->GetMiscStatus(DVASPECT_CONTENT, &status);
    IOleClientSite* clientSite = nullptr;
    m_pSite->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&clientSite));
    if (status & OLEMISC_SETCLIENTSITEFIRST) m_pUnk->SetClientSite(clientSite);
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) && persist) {
        hr = persist->InitNew();
        persist->Release();
        if (FAILED(hr)) {
            if (clientSite) clientSite->Release();
            ReleaseControl();
            return FALSE;
        }
    }
    if ((status & OLEMISC_SETCLIENTSITEFIRST) == 0) m_pUnk->SetClientSite(clientSite);

    IViewObject* view = nullptr;
    HRESULT viewHr = m_pUnk->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view));
    if (FAILED(viewHr)) viewHr = m_pUnk->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view));
    if (FAILED(viewHr)) viewHr = m_pUnk->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    if (SUCCEEDED(viewHr) && view) {
        m_pSite->SetViewObject(view);
        view->Release();
    }
    m_pUnk->SetHostNames(L"UIActiveX", nullptr);

    hr = viewHr;
    if ((status & OLEMISC_INVISIBLEATRUNTIME) == 0) hr = ActivateInPlace(clientSite);
    if (clientSite) clientSite->Release();
    if (!m_pUnk) return FALSE;  // the object went away during activation

    IObjectWithSite* withSite = nullptr;
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) && withSite) {
        withSite->SetSite(static_cast<IOleClientSite*>(m_pSite));
        withSite->Release();
    }
    OnAfterCreate();
    if (!m_strUrl.IsEmpty()) Navigate(m_strUrl);
    return SUCCEEDED(hr);
}

HRESULT COrvActiveX::ActivateInPlace(IOleClientSite* clientSite) {
    CRect rc = m_rc;
    const HRESULT hr = m_pUnk->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, GetOwnerHWnd(), &rc);
    // The child window was made hidden where the control is; a known rectangle places it.
    if (!m_rc.IsRectEmpty()) PlaceObjectWnd();
    return hr;
}

void COrvActiveX::ActivateHiddenObject() {
    if (!m_pUnk || !m_pSite || !IsVisible() || !m_pSite->TakeActivateWhenShown()) return;
    IOleClientSite* clientSite = nullptr;
    m_pSite->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&clientSite));
    ActivateInPlace(clientSite);
    if (clientSite) clientSite->Release();
}

void COrvActiveX::OnHostWindowDestroy() {
    ReleaseControl();
    CControlBase::OnHostWindowDestroy();
}

void COrvActiveX::ReleaseControl() {
    if (m_pCP) {
        m_pCP->Unadvise(m_dwCookie);
        m_pCP->Release();
        m_pCP = nullptr;
        m_dwCookie = 0;
    }
    m_hwndControl = nullptr;
    if (m_pUnk) {
        OnReleaseObject();
        IOleObject* object = m_pUnk;
        IObjectWithSite* withSite = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) && withSite) {
            withSite->SetSite(nullptr);
            withSite->Release();
        }
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        m_pUnk = nullptr;
        object->Release();
    }
    if (m_pSite) {
        CActiveXCtrl* site = m_pSite;
        m_pSite = nullptr;
        site->ReleaseObjectInterfaces();
        site->SetOwner(nullptr);
        site->ReleaseByOwner();
    }
}

HRESULT COrvActiveX::GetControl(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_pUnk) return E_PENDING;
    return m_pUnk->QueryInterface(iid, out);
}

void COrvActiveX::ApplyObjectRect() {
    if (!m_pUnk || !m_pSite) return;
    SIZE pixels = {m_rc.Width(), m_rc.Height()};
    SIZE himetric = {};
    PixelToHiMetric(pixels, himetric);
    m_pUnk->SetExtent(DVASPECT_CONTENT, &himetric);
    if (IOleInPlaceObject* inPlace = m_pSite->GetInPlaceObject()) {
        CRect rc = m_rc;
        if (!m_pSite->IsWindowless()) rc.OffsetRect(-rc.left, -rc.top);
        inPlace->SetObjectRects(&rc, &rc);
    }
    PlaceObjectWnd();
}

// The rectangle is in the content coordinates of the panels above; the object's window lives in
// the host window's, so it goes where the content shows after their scrolling, cut to what is in
// sight and hidden when nothing is.
void COrvActiveX::PlaceObjectWnd() {
    if (!m_pSite || m_pSite->IsWindowless() || !m_hwndControl) return;
    CRect visible;
    const CRect shown = COrvPanel::MapToWindow(this, m_rc, visible);
    CActiveXWnd* window = m_pSite->GetActiveXWnd();
    bool outOfSight = false;
    if (window && window->GetSafeHwnd() == m_hwndControl && !m_bCut && visible == shown) {
        // Whole in sight and never cut: one trip moves it and, the first time, shows it.
        window->Place(shown, IsVisible() != FALSE);
    } else {
        outOfSight = !COrvPanel::PlaceChildWindow(m_hwndControl, this, m_rc);
        // From here on the window may carry a clip region, so every later move sets it.
        m_bCut = true;
        if (!outOfSight && !m_bShownInPlace) {
            m_bShownInPlace = true;
            SetControlWndVisible(IsVisible());
        }
    }
    if (outOfSight != m_bOutOfSight) {
        m_bOutOfSight = outOfSight;
        SetControlWndVisible(IsVisible());
    }
}

void COrvActiveX::OnViewMoved() {
    if (m_pSite && !m_pSite->IsWindowless() && m_hwndControl) ApplyObjectRect();
}

void COrvActiveX::SetControlRect(CRect rc) {
    m_rc = rc;
    // A failed creation is not tried again on every move: only a new CLSID creates again.
    if (!m_bCreated) CreateControl();
    ApplyObjectRect();
}

void COrvActiveX::DrawControl(CDC& dc, CRect rcUpdate) {
    CRect meet;
    if (!meet.IntersectRect(rcUpdate, m_rc) || !m_pSite || !m_pSite->IsWindowless()) return;
    IViewObject* view = m_pSite->GetViewObject();
    if (!view) return;
    RECTL bounds = {m_rc.left, m_rc.top, m_rc.right, m_rc.bottom};
    view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.GetSafeHdc(), &bounds, &bounds, nullptr, 0);
}

void COrvActiveX::SetControlWndVisible(BOOL bVisible) {
    // An object hidden when it was activated has no window yet: shown, it gets one now.
    if (bVisible) ActivateHiddenObject();
    if (!m_hwndControl || !m_pSite || m_pSite->IsWindowless()) return;
    // Scrolled out of every panel's view, the window shows nowhere.
    CRect visible;
    if (bVisible) COrvPanel::MapToWindow(this, m_rc, visible);
    ::ShowWindow(m_hwndControl, bVisible && !visible.IsRectEmpty() ? SW_SHOW : SW_HIDE);
}

// The window follows the control's own flag and every parent's, as the control's drawing does.
void COrvActiveX::SetVisible(BOOL bVisible) {
    CControlBase::SetVisible(bVisible);
    SetControlWndVisible(IsVisible());
}

BOOL COrvActiveX::ForwardWindowless(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!m_pSite || !m_pSite->IsWindowless() || !m_pSite->GetInPlaceObject()) return FALSE;
    IOleInPlaceObjectWindowless* windowless = static_cast<IOleInPlaceObjectWindowless*>(m_pSite->GetInPlaceObject());
    LRESULT result = 0;
    return windowless->OnWindowMessage(msg, wParam, lParam, &result) == S_OK;
}

namespace {
LPARAM PointParam(CPoint point) { return MAKELPARAM(point.x, point.y); }
}  // namespace

BOOL COrvActiveX::OnControlMouseMove(UINT nFlags, CPoint point) {
    ForwardWindowless(WM_MOUSEMOVE, nFlags, PointParam(point));
    return FALSE;
}

BOOL COrvActiveX::OnControlLButtonDown(UINT nFlags, CPoint point) {
    return ForwardWindowless(WM_LBUTTONDOWN, nFlags, PointParam(point));
}

BOOL COrvActiveX::OnControlLButtonUp(UINT nFlags, CPoint point) {
    return ForwardWindowless(WM_LBUTTONUP, nFlags, PointParam(point));
}

BOOL COrvActiveX::OnControlLButtonDblClk(UINT nFlags, CPoint point) {
    return ForwardWindowless(WM_LBUTTONDBLCLK, nFlags, PointParam(point));
}

BOOL COrvActiveX::OnControlRButtonDown(UINT nFlags, CPoint point) {
    return ForwardWindowless(WM_RBUTTONDOWN, nFlags, PointParam(point));
}

BOOL COrvActiveX::OnControlRButtonUp(UINT nFlags, CPoint point) {
    return ForwardWindowless(WM_RBUTTONUP, nFlags, PointParam(point));
}

BOOL COrvActiveX::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (!m_pSite || !m_pSite->IsFocused()) return CControlBase::OnControlKeyDown(nChar, nRepCnt, nFlags);
    return ForwardWindowless(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
}

BOOL COrvActiveX::OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (!m_pSite || !m_pSite->IsFocused()) return CControlBase::OnControlKeyUp(nChar, nRepCnt, nFlags);
    return ForwardWindowless(WM_KEYUP, nChar, MAKELPARAM(nRepCnt, nFlags));
}

CString COrvActiveX::ParseFilePath(CString value) {
    if (value.Find(L"skin:") == 0) {
        value = OrvSystem::GetSkin(value.Mid(5));
        if (value.IsEmpty()) return value;
    }
    if (value.Find(L".") < 0) return value;
    if (value.Find(L":") >= 0) return value;
    return OrvSystem::GetResourcePath() + value;
}

BOOL COrvActiveX::OnHostedWindowKey(MSG* msg, BOOL& taken) {
    if (!msg || !m_hwndControl || (msg->hwnd != m_hwndControl && !::IsChild(m_hwndControl, msg->hwnd))) return FALSE;
    taken = FALSE;
    IOleInPlaceActiveObject* active = nullptr;
    if (m_pUnk && SUCCEEDED(m_pUnk->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) &&
        active) {
        taken = active->TranslateAccelerator(msg) == S_OK;
        active->Release();
    }
    return TRUE;
}
