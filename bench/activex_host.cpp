// Benchmark: hosting the tests' in-process ActiveX object (orv_test_activex.dll, copied beside this
// program), both sides in this one run, alternated operation by operation; each figure cold (its
// first run) beside its warm best and median.
// (a) Creating the object and activating it in place: an "activex" element with "modulename" loaded
//     into a dialog made from XML, until the object is in-place active, against a bare container:
//     a plain window and a client site that answers only what activation asks (IOleClientSite and
//     IOleInPlaceSite(Windowless)), which gets the class object from the same DLL's
//     DllGetClassObject, makes the object, gives it the site and calls DoVerb(OLEIVERB_INPLACEACTIVATE).
//     Windowed and windowless activation each.
// (b) What a windowless hosted object adds to a repaint of its dialog (the function its WM_PAINT
//     calls, whole client area, valid caches), against the object's own IViewObject::Draw of the
//     same rectangle into a memory DC like the dialog's paint buffer.
// Arguments: [module holding dialog template 102] (default the demo program built beside this one).
#include "bench/BenchClock.h"
#include "bench/BenchVerdict.h"
#include "bench/DemoProgram.h"
#include "activex/CActiveXCtrl.h"
#include "activex/COrvActiveX.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "tests/activex/object/TestActiveXObject.h"
#include "windows/CDlgBase.h"
#include <shellapi.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using demoprogram::DefaultTemplateModule;
using demoprogram::FullPath;

// The same number serves the resource lookup in main, the Create call of each dialog and the
// OrvSystem constructor, so a change here needs a module that holds a dialog template under the
// new number.
const UINT kTemplateId = 102;
const int kWidth = 400;
const int kHeight = 300;
// Given as left, top, right, bottom, so the object is 300 x 200 inside the 400 x 300 client. Both
// sides take their place from this one rectangle, the framework through the "pos" attribute and
// the bare container through its site, which keeps the work comparable.
const CRect kObjectRect(40, 40, 340, 240);
// With 15 creates in each of 7 rounds, a completed mode gives every set of figures 105 samples:
// one cold and 104 warm. The repaint part uses the same number of rounds, but there a sample is
// the average over kPaints calls.
const int kRounds = 7;
const int kCreatesPerRound = 15;
const int kPaints = 200;

typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);

// The test object's DLL as this program loaded it: the "modulename" load finds the same module.
struct TestObjectDll {
    HMODULE module = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    TestActiveXObject::ResetFn reset = nullptr;
    TestActiveXObject::CountFn alive = nullptr;

    // Looks for the DLL by its full path in the program's own folder. It succeeds only when all
    // three exports are found, so code that runs after a successful load calls the pointers
    // without testing them.
    bool Load() {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        CString folder(path);
        // Keeps the trailing backslash, so the file name can be appended directly: for
        // "D:\bench\a.exe" the last backslash is at index 8 and Left(9) gives "D:\bench\".
        folder = folder.Left(folder.ReverseFind(L'\\') + 1);
        module = LoadLibraryW(folder + TestActiveXObject::kDllName);
        if (!module) return false;
        getClassObject = Proc<GetClassObjectFn>("DllGetClassObject");
        reset = Proc<TestActiveXObject::ResetFn>("TestObjectReset");
        alive = Proc<TestActiveXObject::CountFn>("TestObjectAlive");
        return getClassObject && reset && alive;
    }
    template <class F>
    F Proc(const char* name) {
        // The step through void (*)() converts between unrelated function types without a cast
        // warning. A missing export stays null through both casts, which is what the test at the
        // end of Load relies on.
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    }
};
TestObjectDll g_dll;

// Empties the queue without waiting for new messages. The create functions call it after their
// clock has stopped, so that messages left by one sample do not run inside the next. A window that
// does not validate its update region would keep this loop going, because WM_PAINT returns until
// the region is empty; PlainProc avoids that by passing the message to DefWindowProcW.
void PumpPending() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The bare container's site: every answer activation needs, nothing more (no frame object, no
// accelerators, no extent or position calls of its own).
class BareSite : public IOleClientSite, public IOleInPlaceSiteWindowless {
public:
    BareSite(HWND wnd, const RECT& rc) : m_wnd(wnd), m_rc(rc) {}
    virtual ~BareSite() = default;
    bool IsActive() const { return m_active; }

    // Follows the COM contract: the out pointer is null on refusal, and on success it carries a
    // reference that the caller must release.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Both bases derive from IUnknown, so the object holds two different IUnknown pointers.
        // IUnknown must be answered through the same base each time, because COM compares that
        // pointer to decide whether two interfaces belong to one object.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite || riid == IID_IOleInPlaceSiteEx ||
                 riid == IID_IOleInPlaceSiteWindowless)
            *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        // The new count is held in a local because the members are gone once the object has
        // deleted itself.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** mk) override {
        if (mk) *mk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        if (container) *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* wnd) override {
        if (!wnd) return E_POINTER;
        *wnd = m_wnd;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    // An object reports activation either here or through OnInPlaceActivateEx, depending on which
    // site interface it uses. Both set the same flag, so BareCreate can ask IsActive without
    // knowing which way was taken.
    STDMETHODIMP OnInPlaceActivate() override {
        m_active = true;
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Tells the object where it sits. The null frame and document window mean there is no outer
    // frame to negotiate menus or toolbars with, and equal position and clip rectangles mean that
    // nothing is cut off. The coordinates are relative to m_wnd, so the rectangle given to the
    // constructor must match that window.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        if (!frame || !doc || !pos || !clip) return E_POINTER;
        *frame = nullptr;
        *doc = nullptr;
        *pos = m_rc;
        *clip = m_rc;
        if (info) {
            info->cb = sizeof(OLEINPLACEFRAMEINFO);
            info->fMDIApp = FALSE;
            info->hwndFrame = m_wnd;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override {
        m_active = false;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD) override {
        // FALSE tells the object that it still has to draw itself after activation. The pointer is
        // optional: windowless objects may pass null.
        if (noRedraw) *noRedraw = FALSE;
        m_active = true;
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override {
        m_active = false;
        return S_OK;
    }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }

    // IOleInPlaceSiteWindowless
    STDMETHODIMP CanWindowlessActivate() override { return S_OK; }
    STDMETHODIMP GetCapture() override { return S_FALSE; }
    STDMETHODIMP SetCapture(BOOL) override { return S_OK; }
    STDMETHODIMP GetFocus() override { return S_FALSE; }
    STDMETHODIMP SetFocus(BOOL) override { return S_OK; }
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC* dc) override {
        if (dc) *dc = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP ReleaseDC(HDC) override { return E_NOTIMPL; }
    // Accepts the request without invalidating anything. When the comparison needs that work,
    // BareCreate invalidates the rectangle itself under withHostWork.
    STDMETHODIMP InvalidateRect(LPCRECT, BOOL) override { return S_OK; }
    STDMETHODIMP InvalidateRgn(HRGN, BOOL) override { return S_OK; }
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return S_OK; }
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) override {
        if (result) *result = 0;
        return S_FALSE;
    }

private:
    // Starts at one for the creator's own reference, which BareCreate gives back at its end.
    // References taken by the object come on top, and whichever Release brings the count to zero
    // deletes the site. The count is a plain integer, so all calls must come from one thread.
    ULONG m_refs = 1;
    HWND m_wnd;
    RECT m_rc;
    bool m_active = false;
};

LRESULT CALLBACK PlainProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// The bare container's window: a plain popup of the dialog's client size.
HWND MakePlainWindow(int x, int y) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"OrvBenchBareContainer";
    // The class stays registered after the first round, so later calls fail because the name is
    // taken, and the window is then made from the existing class. BareCreate makes its child host
    // window from this class too, so a plain window must have been made before it runs.
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, kWidth, kHeight,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

CDlgBase* OpenDialog(const CString& xml, int x, int y, BOOL show) {
    auto* d = new CDlgBase(kTemplateId, nullptr);
    d->SetXmlContent(xml);
    // The dialog is created hidden, moved into place and only then shown if asked. The repaint
    // part passes FALSE for show, so that the first paint is still to come when it starts its
    // clock. The caller owns the returned dialog; null means that Create failed and the dialog has
    // already been deleted.
    d->SetShowOnInit(FALSE);
    if (!d->Create(kTemplateId, nullptr)) {
        delete d;
        return nullptr;
    }
    SetWindowPos(d->GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (show) {
        d->ShowWindow(SW_SHOWNOACTIVATE);
        demoprogram::Pump(100);
    }
    return d;
}

// An empty body gives a dialog without controls, which is what the creation rounds start from
// before adding and removing their own.
CString DialogXml(const CString& body) {
    CString xml;
    xml.Format(L"<dlg width='%d' height='%d'><body>%s</body></dlg>", kWidth, kHeight, body.GetString());
    return xml;
}

// The position comes out as pos='40,40,340,240'. The id 31 is the one main uses to find the
// control again in the repaint dialog, so the two must change together.
CString ObjectElement() {
    CString e;
    e.Format(L"<activex name='ax' id='31' modulename='%s' clsid='%s' pos='%d,%d,%d,%d'/>", TestActiveXObject::kDllName,
             TestActiveXObject::kClsidText, kObjectRect.left, kObjectRect.top, kObjectRect.right, kObjectRect.bottom);
    return e;
}

// Matches ObjectElement in everything but the missing clsid, so the difference between the two
// timings is the cost of having an object behind the control.
CString ControlElement() {
    CString e;
    e.Format(L"<activex name='ax' id='31' modulename='%s' pos='%d,%d,%d,%d'/>", TestActiveXObject::kDllName,
             kObjectRect.left, kObjectRect.top, kObjectRect.right, kObjectRect.bottom);
    return e;
}

// Splits samples by order of arrival: the first one added becomes the cold figure and the rest are
// warm. A cold value below zero means that nothing has been added yet, which works because elapsed
// times are not negative.
struct Figures {
    double cold = -1;
    std::vector<double> warm;
    void Add(double seconds) {
        if (cold < 0)
            cold = seconds;
        else
            warm.push_back(seconds);
    }
    // With a single sample the cold figure stands in for the warm ones, so the ratios still have a
    // value to work with.
    double Best() const { return warm.empty() ? cold : *std::min_element(warm.begin(), warm.end()); }
    double Median() const {
        if (warm.empty()) return cold;
        std::vector<double> v = warm;
        std::sort(v.begin(), v.end());
        // For an even count this takes the upper of the two middle values: with 104 warm samples
        // it is index 52, the 53rd smallest.
        return v[v.size() / 2];
    }
};

// ---------------------------------------------------------------- (a) creation and activation

// The framework: the element's control made, loaded and added to the dialog, as the dialog's own
// loading does it; the clock stops once the site reports the object in place.
bool FrameworkCreate(CDlgBase* dlg, CXmlNode element, Figures& figures) {
    const double t0 = BenchSeconds();
    CControlBase* c = dlg->CreateControl(element.GetName());
    if (c) {
        c->Load(element, TRUE);
        dlg->GetControls().push_back(c);
    }
    auto* ax = dynamic_cast<COrvActiveX*>(c);
    // The chain stops at the first null, so it covers a control that was not made, one of another
    // type and one without a site. It is evaluated before the clock is read because being in place
    // is what ends the measured work.
    const bool active = ax && ax->GetSite() && ax->GetSite()->IsInPlace();
    const double t1 = BenchSeconds();
    if (active) figures.Add(t1 - t0);
    if (c) {
        // The control was put in the dialog's list above, so the dialog is told of the removal
        // while the pointer is still valid, and only then is the control deleted. All of this
        // happens after the clock has stopped.
        dlg->OnControlRemoved(c);
        delete c;
    }
    PumpPending();
    return active;
}

// withHostWork: the bare container also does what the framework's design adds on screen: a
// windowless object's rectangle invalidated so it gets painted, a windowed object activated inside
// a child window of the container's own (made at the object's place, shown, and destroyed after
// the object), as the framework's site does.
bool BareCreate(HWND wnd, Figures& figures, bool withHostWork = false, bool windowless = false) {
    RECT rc = kObjectRect;
    const double t0 = BenchSeconds();
    HWND host = wnd;
    if (withHostWork && !windowless) {
        host = CreateWindowExW(0, L"OrvBenchBareContainer", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                               kObjectRect.left, kObjectRect.top, kObjectRect.Width(), kObjectRect.Height(), wnd,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        // Inside the child window the object sits at the origin, so its rectangle becomes
        // 0,0,300,200. The child itself stands at 40,40 in the parent, which leaves the object at
        // the same place on screen.
        rc = CRect(0, 0, kObjectRect.Width(), kObjectRect.Height());
    }
    IClassFactory* factory = nullptr;
    IOleObject* object = nullptr;
    if (SUCCEEDED(
            g_dll.getClassObject(TestActiveXObject::kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
        factory) {
        // A failed creation resets the pointer, so the activation and the clean-up below can both
        // rely on a plain null test.
        if (FAILED(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&object))))
            object = nullptr;
        factory->Release();
    }
    BareSite* site = nullptr;
    bool active = false;
    if (object && host) {
        // The site must be set before DoVerb, since activation asks the object's site for its
        // window and position.
        site = new BareSite(host, rc);
        object->SetClientSite(site);
        // A success code alone does not count: the object must also have told the site that it
        // went in place. A run that fails either test adds no sample and ends the measurement.
        active = SUCCEEDED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, host, &rc)) && site->IsActive();
        // In the windowless case rc still holds kObjectRect in the coordinates of wnd, because
        // only the windowed host work replaces it. The call comes before the second clock reading,
        // so its cost is part of the figure.
        if (withHostWork && windowless) InvalidateRect(wnd, &rc, TRUE);
    }
    const double t1 = BenchSeconds();
    if (active) figures.Add(t1 - t0);
    if (object) {
        // The order matters: Close ends the activation while the site can still answer, clearing
        // the site lets the object drop its references to it, and then the object and the
        // creator's reference to the site are released. The child window goes last because the
        // object's own window lived inside it.
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        object->Release();
    }
    if (site) site->Release();
    // The window passed in belongs to MeasureCreation and is reused for the next sample, so only a
    // host window made here is destroyed.
    if (host && host != wnd) DestroyWindow(host);
    PumpPending();
    return active;
}

// The same element without "clsid": the control made, loaded and added, no object behind it.
void ControlOnly(CDlgBase* dlg, CXmlNode element, Figures& figures) {
    const double t0 = BenchSeconds();
    CControlBase* c = dlg->CreateControl(element.GetName());
    if (c) {
        c->Load(element, TRUE);
        dlg->GetControls().push_back(c);
    }
    const double t1 = BenchSeconds();
    if (c) {
        // A control that could not be made adds no sample; the function reports nothing to its
        // caller in that case.
        figures.Add(t1 - t0);
        dlg->OnControlRemoved(c);
        delete c;
    }
}

// The results of one activation mode. All five sets are filled in the same loop pass, so a ratio
// between any two compares work done under the same conditions.
struct Creation {
    Figures framework, bare, controlOnly;
    Figures bareHostWork, plainControl;
};

// Runs one activation mode; a mode of 0 means windowed. Windows are made afresh each round,
// outside the timed parts. The first failure ends the round, but its windows are still destroyed
// before the function returns false.
bool MeasureCreation(int mode, CXmlNode element, CXmlNode bareElement, CXmlNode plainElement, Creation& out) {
    g_dll.reset(TestActiveXObject::MODE_QUIET | mode);
    for (int round = 0; round < kRounds; ++round) {
        CDlgBase* dlg = OpenDialog(DialogXml(CString()), 0, 0, TRUE);
        HWND plain = MakePlainWindow(kWidth + 40, 0);
        demoprogram::Pump(50);
        bool ok = dlg && plain;
        // Alternated one by one; the framework goes first, so its cold figure is the process's
        // first activation (the object's window class, COM's first calls).
        for (int i = 0; ok && i < kCreatesPerRound; ++i) {
            // The bare container is skipped when the framework's run fails, and the later steps
            // test ok for the same reason.
            ok = FrameworkCreate(dlg, element, out.framework) && BareCreate(plain, out.bare);
            if (ok) ok = BareCreate(plain, out.bareHostWork, true, (mode & TestActiveXObject::MODE_WINDOWLESS) != 0);
            if (ok) ControlOnly(dlg, bareElement, out.controlOnly);
            if (ok) ControlOnly(dlg, plainElement, out.plainControl);
        }
        if (plain) DestroyWindow(plain);
        delete dlg;
        demoprogram::Pump(30);
        if (!ok) return false;
    }
    // Also a check on the clean-up: if the DLL still counts a living object after all rounds, the
    // measurement is reported as failed.
    return g_dll.alive() == 0;
}

void PrintCreation(const char* how, const char* label, const Creation& c, bool windowless) {
    // Judged on the best warm runs, which are the least disturbed by other activity. For example,
    // 150 us against 100 us gives 1.5, which still meets the target because the limit is
    // inclusive.
    const double ratio = c.framework.Best() / c.bare.Best();
    std::printf("  %s:\n", how);
    std::printf("    framework   cold %8.1f us   warm best %8.1f us   median %8.1f us\n", c.framework.cold * 1e6,
                c.framework.Best() * 1e6, c.framework.Median() * 1e6);
    std::printf("    bare        cold %8.1f us   warm best %8.1f us   median %8.1f us\n", c.bare.cold * 1e6,
                c.bare.Best() * 1e6, c.bare.Median() * 1e6);
    std::printf("    ratio       cold %8.2f      warm best %8.2f %s   median %.2f\n", c.framework.cold / c.bare.cold,
                ratio,
                windowless     ? "(its target is against the bare container's same work, below)"
                : ratio <= 1.5 ? "(target at most 1.5) OK"
                               : "(target at most 1.5) MISSED",
                c.framework.Median() / c.bare.Median());
    // A windowless object's target is against the bare container doing the same visible work (below);
    // a windowed one's is against the bare container itself, with the child window the control must
    // give the object (the bare container with the host's work) as its floor.
    if (!windowless) BenchVerdict("activex_host", label, ratio, 1.5, c.bareHostWork.Best() / c.bare.Best());
    std::printf(
        "    of the framework's: the control alone (no clsid, no object)   warm best %8.1f us   median %8.1f us\n",
        c.controlOnly.Best() * 1e6, c.controlOnly.Median() * 1e6);
    const double plainRatio = c.controlOnly.Best() / c.plainControl.Best();
    std::printf(
        "    a plain control (\"rect\") of the same place, made, loaded and added   warm best %8.1f us   median "
        "%8.1f us\n",
        c.plainControl.Best() * 1e6, c.plainControl.Median() * 1e6);
    std::printf("    ratio control alone / plain control   cold %8.2f   warm best %8.2f (target at most 2) %s\n",
                c.controlOnly.cold / c.plainControl.cold, plainRatio, plainRatio <= 2 ? "OK" : "MISSED");
    BenchVerdict("activex_host",
                 windowless ? "windowless control alone / plain control" : "windowed control alone / plain control",
                 plainRatio, 2);
    const double hostRatio = c.framework.Best() / c.bareHostWork.Best();
    std::printf(
        "    bare with the host's work (%s)   cold %8.1f us   warm best %8.1f us   median %8.1f us\n"
        "    ratio framework / bare with the host's work   cold %8.2f   warm best %8.2f (target at most 1.5) %s\n",
        windowless ? "the rectangle invalidated" : "inside a child window of its own", c.bareHostWork.cold * 1e6,
        c.bareHostWork.Best() * 1e6, c.bareHostWork.Median() * 1e6, c.framework.cold / c.bareHostWork.cold, hostRatio,
        hostRatio <= 1.5 ? "OK" : "MISSED");
    BenchVerdict("activex_host",
                 windowless ? "creation, windowless: framework / bare with the host's work"
                            : "creation, windowed: framework / bare with the host's work",
                 hostRatio, 1.5);
}

// ---------------------------------------------------------------- (b) repaint of a windowless object

// Reaches the function the dialog's WM_PAINT calls.
struct PaintAccess : CDlgBase {
    using CDlgBase::PaintClient;
};

double TimePaints(CDlgBase* dlg, int count) {
    // The using declaration in PaintAccess opens access to the member, but the expression still
    // has the type of a CDlgBase member pointer. It can therefore be called on any CDlgBase, and
    // no PaintAccess object is ever made.
    void (CDlgBase::*paint)(CDC&, CRect, CRect) = &PaintAccess::PaintClient;
    HWND wnd = dlg->GetSafeHwnd();
    CDC dc(GetDC(wnd), FALSE);
    const CRect client(0, 0, kWidth, kHeight);
    const double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i) (dlg->*paint)(dc, client, client);
    // GDI may queue calls in a batch, so the flush comes before the clock is read; otherwise
    // drawing still waiting would be missing from the figure.
    GdiFlush();
    const double sec = (BenchSeconds() - t0) / count;
    ReleaseDC(wnd, dc.GetSafeHdc());
    return sec;
}

// The object's Draw of its rectangle into a memory DC compatible with the dialog's window, as
// the dialog's paint buffer is.
double TimeDraws(IViewObject* view, HWND like, int count) {
    HDC wdc = GetDC(like);
    HDC mem = CreateCompatibleDC(wdc);
    // The bitmap is made from the window's DC, not from the memory DC: a new memory DC holds a
    // monochrome 1 x 1 bitmap, and a bitmap compatible with that would be monochrome too.
    HBITMAP bmp = CreateCompatibleBitmap(wdc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(mem, bmp);
    const RECTL bounds = {kObjectRect.left, kObjectRect.top, kObjectRect.right, kObjectRect.bottom};
    const double t0 = BenchSeconds();
    for (int i = 0; i < count; ++i)
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, mem, &bounds, &bounds, nullptr, 0);
    GdiFlush();
    const double sec = (BenchSeconds() - t0) / count;
    // The bitmap must be out of the DC before it is deleted, because GDI does not delete a bitmap
    // that is still selected.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(like, wdc);
    return sec;
}

// A fresh object's view, never drawn: its first Draw is the cold one.
IViewObject* FreshView(IOleObject** holder) {
    *holder = nullptr;
    // The caller receives two references, the object through holder and the returned view, and
    // must release both. On failure the view is null, but holder can still carry an object, which
    // is why main tests the two separately.
    IClassFactory* factory = nullptr;
    if (FAILED(
            g_dll.getClassObject(TestActiveXObject::kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
        !factory)
        return nullptr;
    factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(holder));
    factory->Release();
    IViewObject* view = nullptr;
    if (*holder) (*holder)->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    return view;
}

}  // namespace

// The set-up order is fixed: the dialog template, the object's DLL and then the system must all be
// in place before the first dialog is opened. Creation is measured first, windowed and then
// windowless, and the repaint after that; a failure at any of these stages ends the program with
// exit code 1.
int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    CString templateModule = argv && argc > 1 ? FullPath(argv[1]) : DefaultTemplateModule();
    if (argv) LocalFree(argv);
    // A template linked into this program wins, and the other module is then not loaded at all.
    // Otherwise that module is mapped as a data file, which makes its resources available without
    // running its code, and it stays loaded because the dialogs are made from it.
    if (!FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
        HMODULE resources = LoadLibraryExW(templateModule.GetString(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!resources || !FindResourceW(resources, MAKEINTRESOURCEW(kTemplateId), RT_DIALOG)) {
            std::printf("activex_host: no dialog template %u in %ls\n", kTemplateId, templateModule.GetString());
            return 1;
        }
        AfxSetResourceHandle(resources);
    }
    if (!g_dll.Load()) {
        std::printf("activex_host: %ls not found beside the program\n", TestActiveXObject::kDllName);
        return 1;
    }
    // The system initialises COM; "modulename" is looked up in this program's folder.
    new OrvSystem(GetModuleHandleW(nullptr), 0, CString(), 1, kTemplateId, CString());
    // The pointer from new is not kept, so this static test is how a failed start is noticed. The
    // later exits shut the system down through OrvSystem::Release.
    if (!OrvSystem::HasInstance()) {
        std::printf("activex_host: the system did not start\n");
        return 1;
    }

    CXmlDocument elementDoc;
    elementDoc.LoadText(ObjectElement());
    const CXmlNode element = elementDoc.GetChild(L"activex");

    std::printf("activex_host: the tests' ActiveX object, %d x %d, in a %d x %d window\n", kObjectRect.Width(),
                kObjectRect.Height(), kWidth, kHeight);
    std::printf(
        "(a) create and activate in place, %d rounds of %d each, alternated one by one\n"
        "    framework: the \"activex\" element (modulename, clsid, pos) made, loaded and added to a dialog,\n"
        "    until its site is in place; bare: DllGetClassObject, CreateInstance, SetClientSite, DoVerb.\n"
        "    Left out of both: the dialog or plain window (made once per round before the clock), parsing\n"
        "    the element's XML (once, before the run), releasing the object, and the paint messages the\n"
        "    new windows get afterwards.\n",
        kRounds, kCreatesPerRound);
    CXmlDocument controlDoc;
    controlDoc.LoadText(ControlElement());
    const CXmlNode controlElement = controlDoc.GetChild(L"activex");
    CString plainText;
    // Only the tag differs from the "activex" element: name, id and position are the same, so the
    // plain control carries the same attributes at the same place.
    plainText.Format(L"<rect name='ax' id='31' pos='%d,%d,%d,%d'/>", kObjectRect.left, kObjectRect.top,
                     kObjectRect.right, kObjectRect.bottom);
    CXmlDocument plainDoc;
    plainDoc.LoadText(plainText);
    const CXmlNode plainElement = plainDoc.GetChild(L"rect");
    Creation windowed, windowless;
    // The windowed mode runs first, so costs paid once per process fall into its cold figure and
    // not into that of the windowless mode.
    if (!MeasureCreation(0, element, controlElement, plainElement, windowed)) {
        std::printf("activex_host: windowed creation failed\n");
        OrvSystem::Release();
        return 1;
    }
    PrintCreation("windowed (the framework adds its own child window around the object's)",
                  "creation, windowed: framework / bare", windowed, false);
    if (!MeasureCreation(TestActiveXObject::MODE_WINDOWLESS, element, controlElement, plainElement, windowless)) {
        std::printf("activex_host: windowless creation failed\n");
        OrvSystem::Release();
        return 1;
    }
    PrintCreation("windowless", "creation, windowless: framework / bare", windowless, true);

    // (b): the same dialog with the windowless object and without it, side by side.
    g_dll.reset(TestActiveXObject::MODE_QUIET | TestActiveXObject::MODE_WINDOWLESS);
    // Both dialogs get the same two controls, so their cost cancels when one repaint time is
    // subtracted from the other.
    const CString furniture =
        L"<rect name='back' pos='10,10,390,290' color='E8ECF0'/>"
        L"<text name='label' pos='40,250,340,270' title='Hosted object' crtext='1E2A36' response='0'/>";
    CDlgBase* with = OpenDialog(DialogXml(furniture + ObjectElement()), 0, 0, FALSE);
    // Placed at x = 440, clear of the first dialog's 400 pixel client, because a window covered by
    // another would have part of its painting clipped away.
    CDlgBase* without = OpenDialog(DialogXml(furniture), kWidth + 40, 0, FALSE);
    auto* ax = with ? dynamic_cast<COrvActiveX*>(with->GetControl(31u)) : nullptr;
    IViewObject* view = nullptr;
    if (ax) ax->GetControl(IID_IViewObject, reinterpret_cast<void**>(&view));
    // The view can only be set when ax was found, so testing it first makes the calls through ax
    // valid. An object that activated with a window of its own is refused here, since the dialog's
    // paint would then not draw it.
    if (!with || !without || !view || !ax->GetSite() || !ax->GetSite()->IsWindowless()) {
        std::printf("activex_host: the repaint dialogs or the windowless object were not made\n");
        OrvSystem::Release();
        return 1;
    }
    // Cold: each dialog's first paint (its controls render their caches), and a fresh object's
    // first Draw.
    with->ShowWindow(SW_SHOWNOACTIVATE);
    without->ShowWindow(SW_SHOWNOACTIVATE);
    const double coldWith = TimePaints(with, 1);
    const double coldWithout = TimePaints(without, 1);
    IOleObject* freshObject = nullptr;
    IViewObject* freshView = FreshView(&freshObject);
    // The value -1 marks a fresh object that could not be made; the cold ratio printed further
    // down then shows 0.00 instead of dividing by it.
    const double coldDraw = freshView ? TimeDraws(freshView, with->GetSafeHwnd(), 1) : -1;
    if (freshView) freshView->Release();
    if (freshObject) freshObject->Release();
    demoprogram::Pump(200);

    // These runs only warm things up and their results are dropped, so the rounds below start with
    // caches already filled.
    TimePaints(with, 20);
    TimePaints(without, 20);
    TimeDraws(view, with->GetSafeHwnd(), 20);
    double bestWith = -1, bestWithout = -1, bestDraw = -1;
    auto keepBest = [](double& best, double value) {
        if (best < 0 || value < best) best = value;
    };
    for (int r = 0; r < kRounds; ++r) {
        // The three measurements take turns within a round, so a slow spell of the machine does
        // not fall on one of them alone.
        keepBest(bestWith, TimePaints(with, kPaints));
        keepBest(bestWithout, TimePaints(without, kPaints));
        keepBest(bestDraw, TimeDraws(view, with->GetSafeHwnd(), kPaints));
        demoprogram::Pump(10);
    }
    view->Release();
    // The object's share is found by subtraction: 50 us with it and 30 us without it leave 20 us,
    // and against a Draw of 16 us the ratio is 1.25, within the target of 1.5.
    const double added = bestWith - bestWithout;
    const double ratio = added / bestDraw;
    std::printf(
        "(b) repaint of a %d x %d dialog (a rectangle, a text, valid caches) as its WM_PAINT does it, whole\n"
        "    client into the window DC, with the windowless object and without it; unit: the object's own\n"
        "    Draw of its rectangle into a memory DC like the paint buffer. Best of %d rounds of %d; cold is\n"
        "    each dialog's first paint and a fresh object's first Draw. Left out: the window system's\n"
        "    invalidation and WM_PAINT dispatch (the same for both dialogs).\n",
        kWidth, kHeight, kRounds, kPaints);
    std::printf("    repaint with the object     cold %8.2f us   warm best %8.2f us\n", coldWith * 1e6, bestWith * 1e6);
    std::printf("    repaint without it          cold %8.2f us   warm best %8.2f us\n", coldWithout * 1e6,
                bestWithout * 1e6);
    std::printf("    Draw alone (unit)           cold %8.2f us   warm best %8.2f us\n", coldDraw * 1e6, bestDraw * 1e6);
    std::printf("    added by the object         cold %8.2f us   warm best %8.2f us\n", (coldWith - coldWithout) * 1e6,
                added * 1e6);
    std::printf("    ratio added / Draw          cold %8.2f      warm best %8.2f (target at most 1.5) %s\n",
                coldDraw > 0 ? (coldWith - coldWithout) / coldDraw : 0.0, ratio, ratio <= 1.5 ? "OK" : "MISSED");
    BenchVerdict("activex_host", "repaint: added by the object / Draw", ratio, 1.5);

    // The view was released after the last round, so no reference from here remains when the
    // dialog goes. Both dialogs are deleted and their leftover messages handled before the system
    // they run on is released.
    delete with;
    delete without;
    demoprogram::Pump(30);
    OrvSystem::Release();
    return 0;
}
