// The site's COM answers as the hosted object sees them: interfaces and references, out parameters
// on every path, the frame information, the small objects it hands out, and late calls.
#include <gtest/gtest.h>
#include "activex/CActiveXCtrl.h"
#include "activex/COrvActiveX.h"
#include "tests/activex/ActiveXTestEnv.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"

namespace {

using namespace ActiveXTestEnv;

struct SiteDialog {
    SiteDialog() {
        CString xml;
        xml.Format(
            L"<dlg width='200' height='140'><body><activex name='ax' id='31' modulename='%s' clsid='%s' "
            L"show-scroll='0' show-contextmenu='0' pos='20,30,120,80'/></body></dlg>",
            TestActiveXObject::kDllName, TestActiveXObject::kClsidText);
        dialog = new CDlgBase(102, nullptr);
        dialog->SetXmlContent(xml);
        dialog->Create(102u, nullptr);
        dialog->ShowWindow(SW_SHOWNOACTIVATE);
        ax = dynamic_cast<COrvActiveX*>(dialog->GetControl(31u));
        site = ax ? ax->GetSite() : nullptr;
    }
    ~SiteDialog() {
        delete dialog;
        testpump::Pump(10);
    }
    CDlgBase* dialog = nullptr;
    COrvActiveX* ax = nullptr;
    CActiveXCtrl* site = nullptr;
};

// Regression: IUnknown was refused, and some interfaces were handed out without a reference.
TEST(SiteObjectsTest, EveryInterfaceIsHandedOutWithAReference) {
    Reset(0);
    SiteDialog d;
    ASSERT_NE(d.site, nullptr);
    const IID asked[] = {IID_IUnknown,          IID_IOleClientSite,  IID_IOleInPlaceSiteWindowless,
                         IID_IOleInPlaceSiteEx, IID_IOleInPlaceSite, IID_IOleWindow,
                         IID_IOleControlSite,   IID_IOleContainer,   IID_IObjectWithSite,
                         IID_IDocHostUIHandler};
    IUnknown* identity = nullptr;
    ASSERT_EQ(d.site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    for (const IID& iid : asked) {
        const ULONG before = d.site->GetRefCount();
        void* out = nullptr;
        ASSERT_EQ(d.site->QueryInterface(iid, &out), S_OK);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(d.site->GetRefCount(), before + 1);
        IUnknown* again = nullptr;
        static_cast<IUnknown*>(out)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again));
        EXPECT_EQ(again, identity);
        again->Release();
        static_cast<IUnknown*>(out)->Release();
        EXPECT_EQ(d.site->GetRefCount(), before);
    }
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(d.site->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    identity->Release();
}

// Regression: a hidden control answered S_FALSE and left the window and DC out parameters unset.
TEST(SiteObjectsTest, HiddenControlClearsTheOutParameters) {
    Reset(0);
    SiteDialog d;
    ASSERT_NE(d.site, nullptr);
    HWND hwnd = reinterpret_cast<HWND>(1);
    EXPECT_EQ(d.site->GetWindow(&hwnd), S_OK);
    EXPECT_EQ(hwnd, d.ax->GetControlWnd());
    d.ax->SetControlVisible(FALSE);
    hwnd = reinterpret_cast<HWND>(1);
    EXPECT_EQ(d.site->GetWindow(&hwnd), S_FALSE);
    EXPECT_EQ(hwnd, nullptr);
    HDC dc = reinterpret_cast<HDC>(1);
    EXPECT_EQ(d.site->GetDC(nullptr, 0, &dc), S_FALSE);
    EXPECT_EQ(dc, nullptr);
    EXPECT_EQ(d.site->GetDC(nullptr, 0, nullptr), E_POINTER);
    EXPECT_EQ(d.site->GetFocus(), S_FALSE);
    EXPECT_EQ(d.site->InvalidateRect(nullptr, TRUE), S_FALSE);
}

// Regression: the frame information was filled as 20 bytes with a new accelerator table each time.
TEST(SiteObjectsTest, WindowContextGivesTheRealFrameInfoAndNoAcceleratorTable) {
    Reset(0);
    SiteDialog d;
    ASSERT_NE(d.site, nullptr);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* doc = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT pos = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof(info);
    ASSERT_EQ(d.site->GetWindowContext(&frame, &doc, &pos, &clip, &info), S_OK);
    EXPECT_EQ(info.cb, sizeof(OLEINPLACEFRAMEINFO));
    EXPECT_EQ(info.haccel, nullptr);
    EXPECT_EQ(info.cAccelEntries, 0u);
    EXPECT_EQ(info.hwndFrame, d.dialog->GetSafeHwnd());
    EXPECT_FALSE(info.fMDIApp);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(CRect(pos), CRect(0, 0, 100, 50));  // the windowed object's window sits at the origin
    ASSERT_NE(frame, nullptr);
    HWND frameWnd = nullptr;
    EXPECT_EQ(frame->GetWindow(&frameWnd), S_OK);
    EXPECT_EQ(frameWnd, d.dialog->GetSafeHwnd());
    EXPECT_EQ(frame->RequestBorderSpace(nullptr), INPLACE_E_NOTOOLSPACE);
    EXPECT_EQ(frame->Release(), 0u);
    EXPECT_EQ(d.site->GetWindowContext(nullptr, &doc, &pos, &clip, &info), E_POINTER);
}

// Regression: the external object started at no reference and was handed out that way, so the
// caller's first Release deleted it under the next caller.
TEST(SiteObjectsTest, ExternalObjectEnumeratorAndHostInfo) {
    Reset(0);
    SiteDialog d;
    ASSERT_NE(d.site, nullptr);
    IDispatch* external = nullptr;
    ASSERT_EQ(d.site->GetExternal(&external), S_OK);
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->AddRef(), 2u);
    EXPECT_EQ(external->Release(), 1u);
    LPOLESTR name = const_cast<LPOLESTR>(L"runCommand");
    DISPID id = 0;
    EXPECT_EQ(external->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    DISPPARAMS none = {};
    EXPECT_EQ(external->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    // COM identity: asked for IUnknown it answers itself (it refused before); other interfaces it
    // has not.
    void* unk = nullptr;
    ASSERT_EQ(external->QueryInterface(IID_IUnknown, &unk), S_OK);
    EXPECT_EQ(unk, static_cast<void*>(external));
    EXPECT_EQ(static_cast<IUnknown*>(unk)->Release(), 1u);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(external->QueryInterface(IID_IOleObject, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(external->Release(), 0u);

    IEnumUnknown* objects = nullptr;
    ASSERT_EQ(d.site->EnumObjects(OLECONTF_EMBEDDINGS, &objects), S_OK);
    IUnknown* first = nullptr;
    ULONG fetched = 0;
    EXPECT_EQ(objects->Next(1, &first, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    ASSERT_NE(first, nullptr);
    first->Release();
    IUnknown* second = nullptr;
    EXPECT_EQ(objects->Next(1, &second, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(objects->Release(), 0u);

    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof(info);
    EXPECT_EQ(d.site->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, 12u);
    EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
    EXPECT_EQ(d.site->ShowContextMenu(0, nullptr, nullptr, nullptr), S_OK);  // "show-contextmenu" off
}

TEST(SiteObjectsTest, LateCallsAfterTheControlLetGoDoNoHarm) {
    Reset(0);
    CActiveXCtrl* site = nullptr;
    {
        SiteDialog d;
        ASSERT_NE(d.site, nullptr);
        site = d.site;
        site->AddRef();
    }
    EXPECT_EQ(Alive(), 0);
    EXPECT_EQ(site->GetOwner(), nullptr);
    HWND hwnd = reinterpret_cast<HWND>(1);
    EXPECT_EQ(site->GetWindow(&hwnd), E_UNEXPECTED);
    EXPECT_EQ(hwnd, nullptr);
    HDC dc = reinterpret_cast<HDC>(1);
    EXPECT_EQ(site->GetDC(nullptr, 0, &dc), E_UNEXPECTED);
    EXPECT_EQ(dc, nullptr);
    EXPECT_EQ(site->ShowContextMenu(0, nullptr, nullptr, nullptr), E_NOTIMPL);
    IEnumUnknown* e = reinterpret_cast<IEnumUnknown*>(1);
    EXPECT_EQ(site->EnumObjects(0, &e), E_UNEXPECTED);
    EXPECT_EQ(e, nullptr);
    BOOL noRedraw = TRUE;
    EXPECT_EQ(site->OnInPlaceActivateEx(&noRedraw, 0), E_UNEXPECTED);
    // The reference taken above is the last one.
    EXPECT_EQ(site->Release(), 0u);
}

// Regression: the frame kept a raw pointer to the control that nothing cleared; an object that kept
// the frame past ReleaseControl and asked it for its window read the freed control.
TEST(SiteObjectsTest, FrameKeptPastTheControlAnswersLateCallsHarmlessly) {
    Reset(0);
    IOleInPlaceFrame* frame = nullptr;
    {
        SiteDialog d;
        ASSERT_NE(d.site, nullptr);
        IOleInPlaceUIWindow* doc = nullptr;
        RECT pos = {}, clip = {};
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof(info);
        ASSERT_EQ(d.site->GetWindowContext(&frame, &doc, &pos, &clip, &info), S_OK);
        ASSERT_NE(frame, nullptr);
        HWND hwnd = nullptr;
        EXPECT_EQ(frame->GetWindow(&hwnd), S_OK);
        EXPECT_EQ(hwnd, d.dialog->GetSafeHwnd());
        // The control lets its object go first, and is deleted with the dialog after.
        d.ax->ReleaseControl();
        hwnd = reinterpret_cast<HWND>(1);
        EXPECT_EQ(frame->GetWindow(&hwnd), E_UNEXPECTED);
        EXPECT_EQ(hwnd, nullptr);
    }
    EXPECT_EQ(Alive(), 0);
    HWND hwnd = reinterpret_cast<HWND>(1);
    EXPECT_EQ(frame->GetWindow(&hwnd), E_UNEXPECTED);
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(frame->RequestBorderSpace(nullptr), INPLACE_E_NOTOOLSPACE);
    EXPECT_EQ(frame->SetActiveObject(nullptr, nullptr), S_OK);
    // The frame's reference is the last one: with it go the frame and the site it held.
    EXPECT_EQ(frame->Release(), 0u);
}

}  // namespace
