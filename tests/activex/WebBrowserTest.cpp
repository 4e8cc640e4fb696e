// The "webbrowser" control with the system's browser object: navigation to a local file and to
// "about:blank", events reaching a handler, the site's own answers, and the commands.
#include <gtest/gtest.h>
#include "activex/CWebBrowserCtrl.h"
#include "activex/COrvWebBrowserCtrl.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "tests/activex/ActiveXTestEnv.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"
#include <exdispid.h>
#include <vector>

namespace {

using ActiveXTestEnv::Folder;

// Keeps what each event brought while the event lasted: its number, its argument count and, for
// BeforeNavigate2, the address (read only after its count and type were checked).
class EventHandler : public COrvHandler {
public:
    // The event's number comes in msg and its DISPPARAMS pointer in wParam. A null pointer is
    // noted as -1, which keeps it apart from an event that has parameters but no arguments.
    LRESULT OnOrvMessage(UINT, CString name, UINT msg, WPARAM wParam, LPARAM) override {
        const DISPPARAMS* params = reinterpret_cast<const DISPPARAMS*>(wParam);
        events.push_back(msg);
        counts.push_back(params ? static_cast<int>(params->cArgs) : -1);
        if (msg == DISPID_BEFORENAVIGATE2 && params && params->cArgs == 7 && params->rgvarg) {
            // COM passes arguments in reverse order. BeforeNavigate2 has seven, so its second
            // parameter, the address, is at 7 - 1 - 1 = 5, and the cancel flag, its last, is at 0.
            const VARIANT& url = params->rgvarg[5];
            if (url.vt == (VT_BYREF | VT_VARIANT) && url.pvarVal && url.pvarVal->vt == VT_BSTR && url.pvarVal->bstrVal)
                urls.push_back(CString(url.pvarVal->bstrVal));
        }
        // The cancel flag is the last parameter and therefore index 0. It is passed by reference,
        // so this write reaches the variable of whoever raised the event.
        if (msg == DISPID_FILEDOWNLOAD && params && params->cArgs >= 1 && params->rgvarg[0].vt == (VT_BYREF | VT_BOOL))
            *params->rgvarg[0].pboolVal = VARIANT_TRUE;  // this handler cancels downloads
        return answer;
    }
    bool Saw(UINT msg) const {
        for (UINT e : events)
            if (e == msg) return true;
        return false;
    }
    std::vector<UINT> events;
    std::vector<int> counts;
    std::vector<CString> urls;
    LRESULT answer = S_OK;
};

// A shown dialog with one browser control in it, and a handler registered under that control's
// name. wb stays null when the dialog has no control of that type under the id, so a test asserts
// it before use.
struct BrowserDialog {
    explicit BrowserDialog(LPCWSTR attributes) {
        CString xml;
        xml.Format(
            L"<dlg width='240' height='180'><body><webbrowser name='wb' id='41' %s pos='10,10,230,170'/>"
            L"</body></dlg>",
            attributes);
        dialog = new CDlgBase(102, nullptr);
        dialog->SetXmlContent(xml);
        dialog->Create(102u, nullptr);
        dialog->ShowWindow(SW_SHOWNOACTIVATE);
        // The id must match the one in the XML above; a control of another type gives null here as
        // well.
        wb = dynamic_cast<COrvWebBrowserCtrl*>(dialog->GetControl(41u));
        if (wb) OrvSystem::RegisterHandler(dialog, &handler, L"wb", FALSE);
    }
    ~BrowserDialog() {
        // The dialog goes before the handler, so the handler is still alive for anything the
        // dialog's destruction sends to it.
        delete dialog;
        // A listed handler belongs to the system, which deletes it on removal.
        if (!OrvSystem::Instance()->RemoveOrvHandler(&handler)) delete &handler;
        // Lets messages left over from the teardown run here and not in the middle of the next
        // test.
        testpump::Pump(20);
    }
    CDlgBase* dialog = nullptr;
    COrvWebBrowserCtrl* wb = nullptr;
    // On the heap: the system deletes what it was given, so a handler inside this object would be
    // freed from the stack and then destroyed a second time with the object.
    EventHandler& handler = *new EventHandler;
};

// Writes the bytes without the closing zero and replaces an existing file. A file that cannot be
// created is passed over in silence, so a failure shows up later, in the test that needs it.
void WriteText(const CString& path, const char* text) {
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(f, text, static_cast<DWORD>(strlen(text)), &put, nullptr);
    CloseHandle(f);
}

TEST(WebBrowserTest, SystemBrowserNavigatesAndItsEventsReachTheHandler) {
    BrowserDialog d(L"orvmsg='invoke'");
    ASSERT_NE(d.wb, nullptr);
    EXPECT_TRUE(d.wb->IsInvoke());
    IWebBrowser2* browser = d.wb->GetWebBrowser2();
    ASSERT_NE(browser, nullptr) << "the system has no web browser object";
    // GetWebBrowser2 hands out a counted reference. The test needs to know just that it exists, so
    // it is given back at once and the pointer is not used again.
    browser->Release();
    EXPECT_TRUE(IsWindow(d.wb->GetControlWnd()));

    const CString page = Folder() + L"page.html";
    WriteText(page, "<html><body>page</body></html>");
    // The address names no drive, so it is resolved against the resource path, as the ResolveUrl
    // test below spells out.
    EXPECT_EQ(d.wb->Navigate(L"file://page.html"), S_OK);
    // The events arrive while messages are pumped, after Navigate has returned, so the test waits
    // up to five seconds for the first address.
    EXPECT_TRUE(testpump::PumpUntil([&] { return !d.handler.urls.empty(); }, 5000));
    ASSERT_FALSE(d.handler.urls.empty());
    // Looks for the file name alone, because the browser may write the full path in its own form.
    EXPECT_GE(d.handler.urls[0].Find(L"page.html"), 0) << d.handler.urls[0].ToUtf8();

    // Without this, the wait below would end at once on the first page's address and urls[0] would
    // still be that page.
    d.handler.urls.clear();
    EXPECT_EQ(d.wb->Navigate(L"about:blank"), S_OK);
    EXPECT_TRUE(testpump::PumpUntil([&] { return !d.handler.urls.empty(); }, 5000));
    ASSERT_FALSE(d.handler.urls.empty());
    EXPECT_EQ(d.handler.urls[0], CString(L"about:blank"));
    EXPECT_TRUE(d.handler.Saw(DISPID_BEFORENAVIGATE2));
    // A -1 would mean that an event came without its parameters.
    for (int count : d.handler.counts) EXPECT_GE(count, 0);
    DeleteFileW(page);
}

// Regression: with "taskmsg" on, a forwarded event went to the task queue and its handler later
// read arguments the browser had already freed.
TEST(WebBrowserTest, InvokeDeliversTheEventDuringTheCallEvenWithTaskMessages) {
    BrowserDialog d(L"orvmsg='invoke' taskmsg='1'");
    ASSERT_NE(d.wb, nullptr);
    ASSERT_NE(d.wb->GetSite(), nullptr);
    // The test calls the site's Invoke itself, in the browser's place, so no real download is
    // needed.
    auto* site = static_cast<CWebBrowserCtrl*>(d.wb->GetSite());
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    // Reverse order again: the cancel flag, declared last, goes to index 0, and the flag declared
    // before it to index 1.
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &cancel;
    args[1].vt = VT_BOOL;
    args[1].boolVal = VARIANT_TRUE;
    DISPPARAMS params = {args, nullptr, 2, 0};
    d.handler.events.clear();
    // S_FALSE differs from the handler's default answer, so getting it back from Invoke proves
    // that the handler's own result came through.
    d.handler.answer = S_FALSE;
    EXPECT_EQ(site->Invoke(DISPID_FILEDOWNLOAD, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_FALSE);
    // No messages are pumped between Invoke and this check, so an event that had been put in a
    // queue would leave the list empty.
    ASSERT_EQ(d.handler.events.size(), 1u);
    EXPECT_EQ(d.handler.events[0], static_cast<UINT>(DISPID_FILEDOWNLOAD));
    EXPECT_EQ(d.handler.counts[0], 2);
    EXPECT_EQ(cancel, VARIANT_TRUE);  // as the handler left it
}

// Regression: FileDownload wrote through its first argument without looking at it.
TEST(WebBrowserTest, OwnAnswersCheckTheArgumentsFirst) {
    // No dialog and no browser: the control has to answer these events by itself.
    COrvWebBrowserCtrl wb(nullptr, nullptr);
    VARIANT_BOOL cancel = VARIANT_TRUE;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BYREF | VT_BOOL;
    arg.pboolVal = &cancel;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    EXPECT_EQ(wb.OnBrowserEvent(DISPID_FILEDOWNLOAD, &params, nullptr), S_OK);
    // The flag started as VARIANT_TRUE, so the control really wrote it: left to itself, it lets a
    // download go on.
    EXPECT_EQ(cancel, VARIANT_FALSE);

    VARIANT wrong;
    VariantInit(&wrong);
    // A VARIANT is a union, so code that skipped the type check would take 77 for the address of
    // the flag. The value must come back unchanged.
    wrong.vt = VT_I4;
    wrong.lVal = 77;
    DISPPARAMS wrongType = {&wrong, nullptr, 1, 0};
    EXPECT_EQ(wb.OnBrowserEvent(DISPID_FILEDOWNLOAD, &wrongType, nullptr), S_OK);
    EXPECT_EQ(wrong.lVal, 77);
    DISPPARAMS empty = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(wb.OnBrowserEvent(DISPID_FILEDOWNLOAD, &empty, nullptr), S_OK);
    EXPECT_EQ(wb.OnBrowserEvent(DISPID_FILEDOWNLOAD, nullptr, nullptr), S_OK);

    // The listed events are answered even with no arguments at all, while an id the control does
    // not know gives E_NOTIMPL.
    const struct {
        DISPID id;
        HRESULT hr;
    } answers[] = {{DISPID_BEFORENAVIGATE2, S_OK},
                   {DISPID_DOCUMENTCOMPLETE, S_OK},
                   {DISPID_TITLECHANGE, S_OK},
                   {DISPID_NEWWINDOW3, S_OK},
                   {9999, E_NOTIMPL}};
    for (const auto& a : answers) EXPECT_EQ(wb.OnBrowserEvent(a.id, &empty, nullptr), a.hr) << a.id;
}

TEST(WebBrowserTest, FileAddressesWithoutADriveLieBelowTheProgramFolder) {
    const struct {
        LPCWSTR url;
        CString expected;
    } cases[] = {
        {L"file://page.html", OrvSystem::GetResourcePath() + L"page.html"},
        {L"file://C:\\pages\\a.html", L"C:\\pages\\a.html"},
        {L"http://example.invalid/a", L"http://example.invalid/a"},
        {L"about:blank", L"about:blank"},
    };
    for (const auto& c : cases) EXPECT_EQ(COrvWebBrowserCtrl::ResolveUrl(c.url), c.expected) << CString(c.url).ToUtf8();
}

TEST(WebBrowserTest, CommandsWithoutABrowserDoNothing) {
    COrvWebBrowserCtrl wb(nullptr, nullptr);
    EXPECT_EQ(wb.Stop(), -1);
    EXPECT_EQ(wb.Refresh(), -1);
    EXPECT_EQ(wb.GoBack(), -1);
    EXPECT_EQ(wb.GoForward(), -1);
    // Starts as TRUE to show that IsBusy clears its output even when it returns -1.
    BOOL busy = TRUE;
    EXPECT_EQ(wb.IsBusy(busy), -1);
    EXPECT_FALSE(busy);
    EXPECT_EQ(wb.GetLocationURL(), CString());
    EXPECT_EQ(wb.Navigate(L"about:blank"), -1);
    EXPECT_EQ(wb.GetWebBrowser2(), nullptr);
    EXPECT_TRUE(wb.IsClass(L"activex"));
    EXPECT_STREQ(wb.GetBaseClassName(), L"activex");
    EXPECT_FALSE(wb.EnableEvent(L"nosuch"));
    EXPECT_TRUE(wb.EnableEvent(L"invoke"));
}

}  // namespace
