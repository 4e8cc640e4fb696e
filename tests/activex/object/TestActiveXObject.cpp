// A small in-process ActiveX object: the interfaces a real control has, a window or a windowless
// drawing of one colour, and a record of every call the container makes.
#include "tests/activex/object/TestActiveXObject.h"
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>
#include <cstdio>
#include <string>

using namespace TestActiveXObject;

namespace {

HMODULE g_module = nullptr;
int g_mode = 0;
// The calls in the order they came, each closed by a semicolon, as in "InitNew;Close(1);". It
// grows until TestObjectReset empties it.
std::wstring g_log;
// Objects constructed and not yet destroyed. Tests can read it to find leaked references, and
// DllCanUnloadNow depends on it.
int g_alive = 0;
int g_drawCount = 0;
RECT g_lastDraw = {};
class Object;
// The newest object, held without a reference. It becomes null when that object dies, even if an
// older one is still alive, so the exports that read it suit tests with one object at a time.
Object* g_last = nullptr;

// Adds one entry to the record, cut to 159 characters if it is longer. In quiet mode it returns
// before any formatting.
void Record(const wchar_t* format, ...) {
    if (g_mode & MODE_QUIET) return;
    wchar_t line[160];
    va_list args;
    va_start(args, format);
    _vsnwprintf(line, 159, format, args);
    va_end(args);
    // _vsnwprintf writes no closing zero when the text fills the space it was given, so the last
    // place is set by hand.
    line[159] = 0;
    g_log += line;
    g_log += L";";
}

LRESULT CALLBACK ObjectWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            HBRUSH brush = CreateSolidBrush(kWindowColour);
            FillRect(dc, &rc, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background is erased: WM_PAINT fills the whole client area, and erasing
            // first would only flicker.
            return 1;
        case WM_LBUTTONDOWN:
            // The casts keep the sign: a coordinate of -5 arrives as 65531 in its word and becomes
            // -5 again as a short.
            Record(L"WindowClick(%d,%d)", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        case WM_KEYDOWN:
            Record(L"WindowKey(%x)", static_cast<unsigned>(wParam));
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The hosted object. The container sets a site and calls DoVerb, which leads to Activate; from
// then on m_inPlaceSite is set, and that pointer is what marks the object as active. Close and
// InPlaceDeactivate both end in Deactivate, which undoes it. Calls are handled on the caller's
// thread with no locking, and the count is a plain number, so one thread must do all the work.
class Object : public IOleObject,
               public IOleInPlaceObjectWindowless,
               public IOleInPlaceActiveObject,
               public IViewObject,
               public IPersistStreamInit,
               public IOleControl,
               public IConnectionPointContainer {
public:
    Object() {
        ++g_alive;
        g_last = this;
    }
    // An object released without a Close gives back its window and its sites here, but without
    // telling the site that it was deactivated. m_windowlessSite is left alone because
    // m_inPlaceSite holds the reference for both.
    virtual ~Object() {
        --g_alive;
        if (g_last == this) g_last = nullptr;
        if (m_hwnd) DestroyWindow(m_hwnd);
        if (m_inPlaceSite) m_inPlaceSite->Release();
        if (m_site) m_site->Release();
        Record(L"Destroyed");
    }
    int Refs() const { return static_cast<int>(m_refs); }
    HWND Window() const { return m_hwnd; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Several bases derive from IUnknown, so a plain cast would be ambiguous. IUnknown is
        // answered through IOleObject each time, since COM compares objects by that pointer.
        // IOleWindow has two possible bases as well and goes through the in-place object.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleInPlaceObjectWindowless || riid == IID_IOleInPlaceObject || riid == IID_IOleWindow)
            *ppv = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (riid == IID_IOleInPlaceActiveObject)
            *ppv = static_cast<IOleInPlaceActiveObject*>(this);
        else if (riid == IID_IViewObject)
            *ppv = static_cast<IViewObject*>(this);
        else if (riid == IID_IPersistStreamInit || riid == IID_IPersist)
            *ppv = static_cast<IPersistStreamInit*>(this);
        else if (riid == IID_IOleControl)
            *ppv = static_cast<IOleControl*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is copied first, because m_refs is gone once the object has deleted itself.
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        Record(L"SetClientSite(%d)", site ? 1 : 0);
        // The new site is referenced before the old one is released, so setting the same site
        // again cannot drop its last reference in between.
        if (site) site->AddRef();
        if (m_site) m_site->Release();
        m_site = site;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override {
        if (!site) return E_POINTER;
        *site = m_site;
        if (m_site) m_site->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR) override {
        Record(L"SetHostNames(%ls)", app ? app : L"");
        return S_OK;
    }
    STDMETHODIMP Close(DWORD save) override {
        // A windowed object closed after its window was taken down with the host's (too late).
        if (m_hwnd && !IsWindow(m_hwnd)) Record(L"WindowGoneBeforeClose");
        Record(L"Close(%lu)", save);
        // Does nothing on an object that is not active, so Close may follow InPlaceDeactivate or
        // come twice.
        Deactivate();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** mk) override {
        if (mk) *mk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override {
        if (data) *data = nullptr;
        return E_NOTIMPL;
    }
    // Handles two verbs: in-place activation and UI activation. A null rectangle is recorded as
    // four times -1. The rectangle is recorded but not used, since a windowed object takes its
    // place from the site's GetWindowContext.
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override {
        Record(L"DoVerb(%ld,%d,%d,%d,%d)", verb, rect ? static_cast<int>(rect->left) : -1,
               rect ? static_cast<int>(rect->top) : -1, rect ? static_cast<int>(rect->right) : -1,
               rect ? static_cast<int>(rect->bottom) : -1);
        if (verb == OLEIVERB_UIACTIVATE) {
            // UI activation counts only on an object already active in place, and the site hears
            // of it once until the state is left again. In other cases the verb still answers
            // S_OK.
            if (m_inPlaceSite && !m_uiActive) {
                m_uiActive = true;
                m_inPlaceSite->OnUIActivate();
            }
            return S_OK;
        }
        if (verb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
        // Already active: a second activation must not query the site again, as that would
        // overwrite the reference held.
        if (m_inPlaceSite) return S_OK;
        // A caller may leave the site out, in which case the one from SetClientSite is used. With
        // neither there is nothing to activate in.
        if (!site) site = m_site;
        if (!site) return E_UNEXPECTED;
        return Activate(site);
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** e) override {
        if (e) *e = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = kClsid;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* type) override {
        if (type) *type = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
        Record(L"SetExtent(%lu,%ld,%ld)", aspect, size ? size->cx : -1L, size ? size->cy : -1L);
        // Kept so that GetExtent returns the size the container set last; before that it is 0 by
        // 0.
        if (size) m_extent = *size;
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD, SIZEL* size) override {
        if (!size) return E_POINTER;
        *size = m_extent;
        return S_OK;
    }
    STDMETHODIMP Advise(IAdviseSink*, DWORD* cookie) override {
        if (cookie) *cookie = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** e) override {
        if (e) *e = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
        Record(L"GetMiscStatus");
        if (!status) return E_POINTER;
        *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                  ((g_mode & MODE_SETCLIENTSITEFIRST) ? OLEMISC_SETCLIENTSITEFIRST : 0);
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow / IOleInPlaceObject / IOleInPlaceObjectWindowless
    STDMETHODIMP GetWindow(HWND* hwnd) override {
        if (!hwnd) return E_POINTER;
        *hwnd = m_hwnd;
        // A windowless object, one made without a window and one not yet active all give null and
        // E_FAIL, which is how a container can tell that there is no window to move or to give
        // focus.
        return m_hwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP InPlaceDeactivate() override {
        Record(L"InPlaceDeactivate");
        Deactivate();
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override {
        // The site is told only if the UI was active, so repeated calls make one notification.
        if (m_uiActive && m_inPlaceSite) m_inPlaceSite->OnUIDeactivate(FALSE);
        m_uiActive = false;
        return S_OK;
    }
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override {
        if (!pos) return E_POINTER;
        Record(L"SetObjectRects(%d,%d,%d,%d)", static_cast<int>(pos->left), static_cast<int>(pos->top),
               static_cast<int>(pos->right), static_cast<int>(pos->bottom));
        m_pos = *pos;
        // The rectangle is in the parent window's coordinates, as MoveWindow wants for a child. An
        // object without a window has nothing to move: its place comes with the bounds of the next
        // Draw.
        if (m_hwnd) MoveWindow(m_hwnd, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IOleInPlaceActiveObject: F5 is the object's accelerator.
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override {
        // S_OK means the key was used up and S_FALSE leaves it to the container. Other key presses
        // are recorded too, so a test can see that they were offered.
        if (!msg || msg->message != WM_KEYDOWN) return S_FALSE;
        Record(L"Accelerator(%x)", static_cast<unsigned>(msg->wParam));
        return msg->wParam == VK_F5 ? S_OK : S_FALSE;
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // The windowless object's input. The container passes on messages from its own window, and the
    // return value says whether they were handled: S_OK with the result set to 0, or S_FALSE.
    STDMETHODIMP OnWindowMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) override {
        if (result) *result = 0;
        // Mouse moves are accepted without an entry; otherwise the record would depend on how many
        // of them Windows happens to send.
        if (msg == WM_MOUSEMOVE) return S_OK;
        Record(L"OnWindowMessage(0x%X,%d,%d)", msg, static_cast<short>(LOWORD(lParam)),
               static_cast<short>(HIWORD(lParam)));
        if (!m_windowlessSite) return S_FALSE;
        if (msg == WM_LBUTTONDOWN) {
            // Each press flips the colour, so a second click brings the first colour back. Draw
            // notices the change the next time it is called.
            m_clicked = !m_clicked;
            // One click tries out the site's windowless services in turn and records their results
            // in hex. If all of them succeed, the entry reads
            // "Site(focus=0,capture=0,dc=0,invalidate=0)".
            HRESULT focus = m_windowlessSite->SetFocus(TRUE);
            HRESULT capture = m_windowlessSite->SetCapture(TRUE);
            HDC dc = nullptr;
            HRESULT getDc = m_windowlessSite->GetDC(nullptr, 0, &dc);
            if (getDc == S_OK && dc) m_windowlessSite->ReleaseDC(dc);
            HRESULT invalidate = m_windowlessSite->InvalidateRect(nullptr, TRUE);
            Record(L"Site(focus=%lx,capture=%lx,dc=%lx,invalidate=%lx)", focus, capture, getDc, invalidate);
        } else if (msg == WM_LBUTTONUP) {
            // Gives back the capture taken on the press.
            m_windowlessSite->SetCapture(FALSE);
        }
        return S_OK;
    }
    STDMETHODIMP GetDropTarget(IDropTarget** target) override {
        if (target) *target = nullptr;
        return E_NOTIMPL;
    }

    // IViewObject
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        // Counted before the arguments are checked, so a refused call counts as well, though it
        // leaves g_lastDraw as it was.
        ++g_drawCount;
        if (!bounds || !dc) return E_INVALIDARG;
        g_lastDraw = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        // The brush is kept between calls and made anew only for the first drawing and after a
        // click has changed the colour.
        if (!m_brush || m_brushClicked != m_clicked) {
            if (m_brush) DeleteObject(m_brush);
            m_brush = CreateSolidBrush(m_clicked ? kClickedColour : kDrawColour);
            m_brushClicked = m_clicked;
        }
        FillRect(dc, &g_lastDraw, m_brush);
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** set) override {
        if (set) *set = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD* freeze) override {
        if (freeze) *freeze = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override {
        if (aspects) *aspects = 0;
        if (advf) *advf = 0;
        if (sink) *sink = nullptr;
        return S_OK;
    }

    // IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
        if (size) size->QuadPart = 0;
        return S_OK;
    }
    STDMETHODIMP InitNew() override {
        Record(L"InitNew");
        return S_OK;
    }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override {
        if (!info) return E_POINTER;
        info->cb = sizeof(CONTROLINFO);
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    STDMETHODIMP OnMnemonic(MSG*) override { return S_OK; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** e) override {
        if (e) *e = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID, IConnectionPoint** cp) override {
        if (cp) *cp = nullptr;
        return CONNECT_E_NOCONNECTION;
    }

private:
    // Tries windowless activation first if the mode asks for it, and goes on to the windowed way
    // when the site lacks the interface or declines. On success m_inPlaceSite holds one reference
    // to the site.
    HRESULT Activate(IOleClientSite* site) {
        if ((g_mode & MODE_WINDOWLESS) &&
            SUCCEEDED(
                site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&m_windowlessSite)))) {
            HRESULT can = m_windowlessSite->CanWindowlessActivate();
            Record(L"CanWindowlessActivate(%lx)", can);
            if (can == S_OK) {
                m_inPlaceSite = m_windowlessSite;
                // QueryInterface has already added one reference and this adds a second. The
                // Release after the notification takes one away, which leaves the single reference
                // that Deactivate later gives back.
                m_inPlaceSite->AddRef();
                BOOL noRedraw = FALSE;
                HRESULT hr = m_windowlessSite->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
                Record(L"OnInPlaceActivateEx(%lx)", hr);
                m_windowlessSite->Release();  // the in-place site reference stands for both
                if (FAILED(hr)) {
                    // The site refused after all. Both pointers are cleared so that the object
                    // counts as inactive and DoVerb may try again.
                    m_inPlaceSite->Release();
                    m_inPlaceSite = nullptr;
                    m_windowlessSite = nullptr;
                }
                return hr;
            }
            // The site knows the interface but declines windowless activation now, so the
            // reference is returned and the windowed way follows.
            m_windowlessSite->Release();
            m_windowlessSite = nullptr;
        }
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&m_inPlaceSite))))
            return E_NOINTERFACE;
        HRESULT can = m_inPlaceSite->CanInPlaceActivate();
        HRESULT act = m_inPlaceSite->OnInPlaceActivate();
        Record(L"OnInPlaceActivate(%lx,%lx)", can, act);
        // Starts as -1 and not as null, so a 0 in the record means that the site itself wrote a
        // null window.
        HWND parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
        HRESULT win = m_inPlaceSite->GetWindow(&parent);
        Record(L"GetWindow(%lx,%d)", win, parent ? 1 : 0);
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* doc = nullptr;
        RECT pos = {}, clip = {};
        OLEINPLACEFRAMEINFO info = {};
        // The caller fills in the size before the call; the record shows cb afterwards, so a site
        // that overwrites it is noticed.
        info.cb = sizeof(info);
        HRESULT ctx = m_inPlaceSite->GetWindowContext(&frame, &doc, &pos, &clip, &info);
        Record(L"GetWindowContext(%lx,cb=%u,accel=%d,entries=%u,pos=%d,%d,%d,%d)", ctx, info.cb, info.haccel ? 1 : 0,
               info.cAccelEntries, static_cast<int>(pos.left), static_cast<int>(pos.top), static_cast<int>(pos.right),
               static_cast<int>(pos.bottom));
        // The frame and document window come with references that belong to this object. It needs
        // neither after the call.
        if (frame) frame->Release();
        if (doc) doc->Release();
        // The table is destroyed here, so a site must hand out one that it does not go on using
        // itself.
        if (info.haccel) DestroyAcceleratorTable(info.haccel);
        // Without a parent window or the site's consent to activate there is no place for a child
        // window. The reference is dropped so that the object stays inactive.
        if (win != S_OK || !parent || FAILED(act)) {
            m_inPlaceSite->Release();
            m_inPlaceSite = nullptr;
            return E_FAIL;
        }
        // Active from here on but with m_hwnd null, so GetWindow fails and the object shows itself
        // only through Draw.
        if (g_mode & MODE_NOWINDOW) return S_OK;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ObjectWndProc;
        wc.hInstance = g_module;
        wc.lpszClassName = L"OrvTestObjectWnd";
        // For a second object the class already exists and this call fails, which does no harm:
        // the window is then made from the class registered before.
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, L"OrvTestObjectWnd", L"", WS_CHILD | WS_VISIBLE, pos.left, pos.top,
                                 pos.right - pos.left, pos.bottom - pos.top, parent, nullptr, g_module, nullptr);
        return m_hwnd ? S_OK : E_FAIL;
    }

    // Leaves the active state in the reverse order of entering it: first the UI, then the window,
    // then the word to the site, and last the reference.
    void Deactivate() {
        if (!m_inPlaceSite) return;
        IOleInPlaceSite* site = m_inPlaceSite;
        // Cleared before the site is called. A site that answers with Close or InPlaceDeactivate
        // comes back into this method, finds null and returns, so nothing is released twice.
        m_inPlaceSite = nullptr;
        if (m_uiActive) site->OnUIDeactivate(FALSE);
        m_uiActive = false;
        if (m_hwnd) {
            DestroyWindow(m_hwnd);
            m_hwnd = nullptr;
        }
        if (m_windowlessSite) {
            // Must come before the Release below, because this pointer has no reference of its
            // own. TRUE tells the site that no redraw is needed.
            m_windowlessSite->OnInPlaceDeactivateEx(TRUE);
            m_windowlessSite = nullptr;
        } else {
            site->OnInPlaceDeactivate();
        }
        site->Release();
    }

    // Starts at zero; the factory takes the first reference right after construction.
    ULONG m_refs = 0;
    IOleClientSite* m_site = nullptr;
    IOleInPlaceSite* m_inPlaceSite = nullptr;
    IOleInPlaceSiteWindowless* m_windowlessSite = nullptr;  // the same object as m_inPlaceSite, no own reference
    HWND m_hwnd = nullptr;
    SIZEL m_extent = {};
    RECT m_pos = {};
    bool m_uiActive = false;
    bool m_clicked = false;
    bool m_brushClicked = false;
    HBRUSH m_brush = nullptr;
};

// One static factory serves the whole library, so its reference counts are fixed numbers and
// releasing it never deletes it.
class Factory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Object* object = new Object;
        // A temporary reference guards the query. With a known interface the count goes 1, 2, 1
        // and the caller owns what is left. With an unknown one it goes 1, 0 and the object
        // deletes itself, so "Destroyed" then stands before "Created" in the record.
        object->AddRef();
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        Record(L"Created");
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

// Living objects alone keep the library loaded; the static factory does not count.
extern "C" HRESULT WINAPI DllCanUnloadNow() { return g_alive == 0 ? S_OK : S_FALSE; }

// Starts a new record. Living objects are not touched: they stay in g_alive, and as the mode is
// read at the moment of use, they follow the new one from their next call on.
extern "C" void TestObjectReset(int mode) {
    g_mode = mode;
    g_log.clear();
    g_drawCount = 0;
    g_lastDraw = {};
}

// Points into the record itself, so the text must be read or copied before the next recorded call
// or reset.
extern "C" const wchar_t* TestObjectLog() { return g_log.c_str(); }
extern "C" int TestObjectAlive() { return g_alive; }
// Reads the newest object's count without changing it; 0 means that object is gone.
extern "C" int TestObjectRefs() { return g_last ? g_last->Refs() : 0; }
extern "C" HWND TestObjectWindow() { return g_last ? g_last->Window() : nullptr; }
extern "C" int TestObjectDrawCount() { return g_drawCount; }
extern "C" void TestObjectLastDraw(RECT* bounds) {
    if (bounds) *bounds = g_lastDraw;
}
