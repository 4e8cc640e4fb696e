// The dialog registry and handler delivery: registration on dialogs, popups and controls, the
// delivery chain, removals during a delivery, lookups and dialog creation from names and XML.
#include "tests/core/DeliveryTestKit.h"
#include "windows/CDlgPopup.h"

// Drives the registry of dialogs and handlers through OrvSystem and judges the outcome by a shared
// journal of handler calls, by lookups and by window state. A typical test builds dialogs with
// control trees, attaches KitHandler objects, sends a message from a control and compares the
// order of the journal and the returned result. Dialogs and handlers given to the registry are
// left to it, while popups and one popup control live on the stack. The class here opens two
// strings of a dialog to the creation test, which needs them to see what source a dialog was
// given.
class CDlgBaseTestApi {
public:
    // Returned by value, so a caller's copy stays good after the dialog has been deleted.
    static CString XmlFile(CDlgBase* d) { return d->m_strXmlFile; }
    static CString XmlContent(CDlgBase* d) { return d->m_strXmlContent; }
};

using namespace deliverykit;
using Access = OrvSystemDialogsTestAccess;

namespace {

// Adds nothing to Fixture; the separate name groups these tests into a suite of their own.
class RegistryTest : public Fixture {};

// Ends the modal dialog named in the timer's id table once its loop runs.
CString g_endName;
// Read by the timer procedure when it posts the end message, so it has to be set before the modal
// loop starts.
int g_endCode = 0;
// Captured by the timer procedure while the modal dialog still exists; once ShowOrvDialog has
// returned, the dialog can no longer be asked for its parent.
COrvObject* g_seenParent = nullptr;
// Ticks arrive through the modal loop. As long as the dialog is not listed or has no window yet, a
// tick returns early and leaves the timer running, so the next one tries again.
void CALLBACK EndNamedLater(HWND, UINT, UINT_PTR id, DWORD) {
    CDlgBase* d = OrvSystem::FindOrvDialog(g_endName);
    if (!d || !d->GetSafeHwnd()) return;
    // A timer set without a window is known by the id the system chose, which arrives as the third
    // argument. Killing it before the end message goes out keeps a further tick from ending the
    // next dialog of the same name.
    KillTimer(nullptr, id);
    g_seenParent = d->GetParentObject();
    // Posted rather than sent, so the dialog's own loop handles the request after this callback
    // has returned.
    d->PostMessage(WM_ORV_ENDDIALOG, static_cast<WPARAM>(g_endCode), 0);
}

}  // namespace

// Checks by list position which registrations are kept: two refused calls leave the list empty,
// the next six fill positions 0 to 5, and the last of these is kept although its control does not
// exist.
TEST_F(RegistryTest, RegisterHandlerOnDialogPopupAndControl) {
    CDlgBase* dlg = new CDlgBase(kTemplate, nullptr);
    static_cast<COrvObject*>(dlg)->SetName(L"dlg_reg");
    sys->AddOrvDialog(dlg);
    auto* inBody = new KitControl(dlg, 31, L"body.one");
    dlg->GetControls().push_back(inBody);
    // Nested below body.one instead of being put on the dialog directly, so that registering by
    // its name shows the search going deeper than one level.
    auto* child = new KitControl(inBody, 32, L"body.child");
    // Base controls form a second list beside the body's, and lookups by name and by id have to
    // cover both.
    auto* inBase = new KitControl(dlg, 33, L"base.one");
    dlg->GetBaseControls().push_back(inBase);
    // Lives on the stack and is not passed to AddOrvDialog; a popup can be given a handler without
    // being listed.
    CDlgPopup popup;

    auto* onDialog = new KitHandler(L"dlg", &journal);
    auto* onChild = new KitHandler(L"child", &journal);
    auto* onBase = new KitHandler(L"base", &journal);
    auto* onPopup = new KitHandler(L"popup", &journal);
    auto* onSelf = new KitHandler(L"self", &journal);
    auto* lost = new KitHandler(L"lost", &journal);

    EXPECT_FALSE(OrvSystem::RegisterHandler(nullptr, onDialog, L"", TRUE));
    EXPECT_FALSE(OrvSystem::RegisterHandler(dlg, nullptr, L"", TRUE));
    // Neither refusal may leave an entry behind, not even the one that had a usable handler but no
    // object.
    EXPECT_EQ(sys->GetOrvHandler(0), nullptr);

    EXPECT_TRUE(OrvSystem::RegisterHandler(dlg, onDialog, L"", TRUE));
    EXPECT_TRUE(OrvSystem::RegisterHandler(dlg, onChild, L"body.child", FALSE));
    EXPECT_TRUE(OrvSystem::RegisterHandler(dlg, onBase, L"base.one", TRUE));
    EXPECT_TRUE(OrvSystem::RegisterHandler(&popup, onPopup, L"", TRUE));
    EXPECT_TRUE(OrvSystem::RegisterHandler(dlg, onSelf, L"dlg_reg", FALSE));  // the dialog's own name
    // A missing control: FALSE, yet the handler is listed (and deleted at release).
    EXPECT_FALSE(OrvSystem::RegisterHandler(dlg, lost, L"nothing", TRUE));

    EXPECT_EQ(child->GetHandler(), onChild);
    EXPECT_EQ(inBase->GetHandler(), onBase);
    EXPECT_EQ(popup.GetHandler(), onPopup);
    // The later registration replaced onDialog as the dialog's handler, yet onDialog keeps its
    // place in the list.
    EXPECT_EQ(static_cast<COrvObject*>(dlg)->GetHandler(), onSelf);
    EXPECT_EQ(onChild->GetAttachedObject(), child);
    // The last argument of RegisterHandler asks for the init call: TRUE gives onDialog a count of
    // 1, FALSE gives onChild 0. For lost the count stays 0 despite TRUE, because there was no
    // object to attach it to.
    EXPECT_EQ(onDialog->inits, 1);
    EXPECT_EQ(onChild->inits, 0);
    EXPECT_EQ(lost->inits, 0);
    EXPECT_EQ(sys->GetOrvHandler(5), lost);
    EXPECT_EQ(sys->GetOrvHandler(6), nullptr);
    // Attaches onDialog a second time without a seventh entry. The helper calls below go through
    // onSelf, which still works from the dialog it was attached to before.
    EXPECT_TRUE(OrvSystem::RegisterHandler(dlg, onDialog, L"", FALSE));  // listed once
    EXPECT_EQ(sys->GetOrvHandler(6), nullptr);

    // The handler's helpers reach controls under what it is attached to, never the dialog itself.
    EXPECT_EQ(onSelf->GetControl(L"body.child"), child);
    EXPECT_EQ(onSelf->GetControl(L"base.one"), inBase);
    EXPECT_EQ(onSelf->GetControl(L"dlg_reg"), nullptr);
    EXPECT_EQ(onSelf->GetControlById(33), inBase);
    // Searches by control id but returns the dialog holding the control: 32 sits inside body.one
    // and still yields dlg.
    EXPECT_EQ(onSelf->GetControlDialog(32), dlg);
    EXPECT_EQ(onSelf->GetControlDialog(999), nullptr);
    EXPECT_TRUE(onSelf->GetControlTitle(L"body.one").IsEmpty());  // a control without a title
    onSelf->SetControlVisible(L"body.one", FALSE);
    EXPECT_FALSE(inBody->GetShow());
    onSelf->SetControlDisable(L"body.child", TRUE);
    EXPECT_TRUE(child->GetDisable());
    onSelf->SetControlTitle(L"nothing", L"x");  // missing: nothing happens
    // Not attached to anything, so it has no object to search from, although both controls exist
    // in a listed dialog.
    COrvHandler loose;
    EXPECT_EQ(loose.GetControl(L"body.one"), nullptr);
    EXPECT_EQ(loose.GetControlById(31), nullptr);
}

// Builds one long chain of parents and adds handlers from the outside in, so that each stage shows
// a nearer handler taking over from the one before.
TEST_F(RegistryTest, DeliveryReachesOwnThenNearestAncestorThenEveryHandler) {
    CDlgBase* main = new CDlgBase(kTemplate, nullptr);
    sys->AddOrvDialog(main);
    auto* opener = new KitControl(main, 40, L"opener");
    main->GetControls().push_back(opener);
    // A dialog opened by that control, a popup opened inside it, and controls in both.
    CDlgBase* sub = new CDlgBase(kTemplate, nullptr);
    // This link leads from the dialog to the control that opened it; delivery follows it from sub
    // to opener and so on to main.
    sub->SetParentObject(opener);
    sys->AddOrvDialog(sub);
    auto* panel = new KitControl(sub, 41, L"panel");
    sub->GetControls().push_back(panel);
    auto* leaf = new KitControl(panel, 42, L"leaf");
    CDlgPopup popup;
    popup.SetParentObject(panel);
    // With the popup as parent, the way up from this control runs through popup, panel, sub and
    // opener to main.
    KitControl item(&popup, 43, L"item");

    auto* all1 = new KitHandler(L"all1", &journal);
    auto* all2 = new KitHandler(L"all2", &journal);
    sys->AddOrvHandler(all1);
    sys->AddOrvHandler(all2);

    // No handler anywhere: every registered one, in order, and the result is 0.
    all1->answer = 5;
    // The 5 answered by all1 must not come back: when a message goes to all registered handlers,
    // their answers are dropped.
    EXPECT_EQ(leaf->SendMessage(MSG_BUTTON_UP, 0, 0), 0);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_TRUE(journal[0].first == L"all1");
    EXPECT_TRUE(journal[1].first == L"all2");
    journal.clear();

    auto* onMain = new KitHandler(L"main", &journal);
    OrvSystem::RegisterHandler(main, onMain, L"", FALSE);
    // With a handler found on the way up, its answer does become the result of SendMessage, and 7
    // tells it apart from the 0 above.
    onMain->answer = 7;
    // Up through the dialog to the control that opened it, and on to the main dialog's handler.
    EXPECT_EQ(leaf->SendMessage(MSG_BUTTON_DOWN, 0, 0), 7);
    // From a popup control through the popup's opener chain alike.
    EXPECT_EQ(item.SendMessage(MSG_BUTTON_UP, 0, 0), 7);
    // Two messages and two entries: once a handler is found on the chain, all1 and all2 are no
    // longer called.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_TRUE(journal[0].first == L"main");
    EXPECT_EQ(journal[0].second.id, 42u);  // the control's own id and name, not the owner's
    EXPECT_TRUE(journal[0].second.name == L"leaf");
    EXPECT_EQ(journal[0].second.msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_TRUE(journal[1].second.name == L"item");
    journal.clear();

    auto* onPanel = new KitHandler(L"panel", &journal);
    OrvSystem::RegisterHandler(sub, onPanel, L"panel", FALSE);
    auto* onLeaf = new KitHandler(L"leaf", &journal);
    OrvSystem::RegisterHandler(sub, onLeaf, L"leaf", FALSE);
    onLeaf->answer = 3;
    EXPECT_EQ(leaf->SendMessage(MSG_BUTTON_UP, 0, 0), 3);
    // The popup was opened from panel, so panel's handler is now nearer to item than main's.
    item.SendMessage(MSG_BUTTON_UP, 0, 0);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_TRUE(journal[0].first == L"leaf");
    EXPECT_TRUE(journal[1].first == L"panel");
    EXPECT_EQ(journal[1].second.id, 43u);
}

TEST_F(RegistryTest, HandlersRemovedDuringADeliveryAreSkippedAndDeletedAfterIt) {
    static int deaths;  // outlives the test: the handlers still listed go at release
    // Static storage keeps the value of an earlier run in the same process, hence the explicit
    // reset.
    deaths = 0;
    auto* first = new KitHandler(L"first", &journal, &deaths);
    auto* second = new KitHandler(L"second", &journal, &deaths);
    auto* third = new KitHandler(L"third", &journal, &deaths);
    sys->AddOrvHandler(first);
    sys->AddOrvHandler(second);
    sys->AddOrvHandler(third);
    // A count of deaths is 0 or more, so -1 means that the callback has not run yet; the same
    // value keeps the removals from being repeated on a later call.
    int deathsSeenInside = -1;
    first->onMessage = [&] {
        if (deathsSeenInside >= 0) return;
        sys->RemoveOrvHandler(second);  // not yet called in this delivery
        sys->RemoveOrvHandler(first);   // itself, while running
        // Taken before control returns to the delivery loop, at a moment when first is still
        // running its own code.
        deathsSeenInside = deaths;
        sys->AddOrvHandler(new KitHandler(L"late", &journal, &deaths));
    };
    // Called on the registry itself, so there is no chain to climb and the list is walked in
    // order: first runs, second is skipped, third runs.
    sys->CallOrvHandler(9, L"c", MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(deathsSeenInside, 0);  // nobody deleted under a running delivery
    // Both removed handlers are gone when the call returns; third and late remain listed.
    EXPECT_EQ(deaths, 2);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_TRUE(journal[0].first == L"first");
    EXPECT_TRUE(journal[1].first == L"third");  // the late one joins the next delivery
    // The list closes up behind the removed entries, which moves third from position 2 to 0.
    EXPECT_EQ(sys->GetOrvHandler(0), third);

    // A control whose handler was removed no longer reaches it: delivery goes on past it.
    journal.clear();
    CDlgBase* dlg = new CDlgBase(kTemplate, nullptr);
    sys->AddOrvDialog(dlg);
    auto* c = new KitControl(dlg, 50, L"c50");
    dlg->GetControls().push_back(c);
    auto* own = new KitHandler(L"own", &journal, &deaths);
    OrvSystem::RegisterHandler(dlg, own, L"c50", FALSE);
    auto* onDlg = new KitHandler(L"dlg", &journal, &deaths);
    OrvSystem::RegisterHandler(dlg, onDlg, L"", FALSE);
    EXPECT_TRUE(sys->RemoveOrvHandler(own));
    c->SendMessage(MSG_BUTTON_UP, 0, 0);
    // The handlers third and late are still listed and would show up here if delivery had fallen
    // back to the whole list.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].first == L"dlg");
}

// Looks at the window twice, from inside the handler and after the send, since the dialog has to
// survive as long as a delivery passes through it.
TEST_F(RegistryTest, DialogRemovedByItsHandlerGoesAfterTheDelivery) {
    CDlgBase* dlg = Open(L"<rect name=\"r\" id=\"60\" pos=\"10,10,50,50\"/>", L"dlg_gone");
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->GetSafeHwnd(), nullptr);
    CControlBase* r = dlg->GetControl(CString(L"r"));
    ASSERT_NE(r, nullptr);
    auto* h = new KitHandler(L"h", &journal);
    OrvSystem::RegisterHandler(dlg, h, L"", FALSE);
    // Kept as a bare handle because dlg must not be used after the delivery, whereas IsWindow can
    // be asked about a window that is gone.
    HWND wnd = dlg->GetSafeHwnd();
    BOOL aliveInside = FALSE;
    h->onMessage = [&] {
        sys->RemoveOrvDialog(dlg);
        aliveInside = IsWindow(wnd);
    };
    // The message climbs from r to the handler on the dialog. By the time this returns the dialog
    // is destroyed together with r, so neither pointer is used below.
    r->SendMessage(MSG_BUTTON_UP, 0, 0);
    EXPECT_TRUE(aliveInside);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_gone"), nullptr);
    EXPECT_EQ(sys->GetOrvDialogCount(), 0);
}

// Two dialogs with one differently named control each show which lookups stay within a dialog and
// which cross over: dialog names match in full and by case, and a control name is sought in the
// given dialog alone.
TEST_F(RegistryTest, LookupsAndExactDialogNames) {
    CDlgBase* a = Open(L"<rect name=\"x\" id=\"70\" pos=\"0,0,10,10\"/>", L"dlg_main");
    CDlgBase* b = Open(L"<rect name=\"y\" id=\"71\" pos=\"0,0,10,10\"/>", L"dlg_other");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_main"), a);
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"DLG_MAIN"), nullptr);
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_mai"), nullptr);
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_other"), b);
    CControlBase* y = OrvSystem::GetDialogControl(L"dlg_other", L"y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->GetID(), 71u);
    EXPECT_EQ(OrvSystem::GetDialogControl(L"dlg_other", L"x"), nullptr);
    EXPECT_EQ(OrvSystem::GetDialogControl(L"nope", L"y"), nullptr);
    // The control y exists, but in the other dialog; a lookup by name does not leave the object it
    // starts from, unlike the lookup by id that follows.
    EXPECT_EQ(OrvSystem::GetControlByName(a, L"y"), nullptr);
    // By id the bodies of all listed dialogs are searched after the object's own.
    EXPECT_EQ(OrvSystem::GetControlById(a, 71), y);
    EXPECT_EQ(OrvSystem::GetControlFromDialogs(71), y);
    EXPECT_EQ(OrvSystem::GetControlById(y, 71), y);
    EXPECT_EQ(OrvSystem::GetControlById(nullptr, 71), nullptr);
    EXPECT_EQ(OrvSystem::GetControlByName(nullptr, L"y"), nullptr);
    EXPECT_EQ(OrvSystem::GetControlByName(a, L""), nullptr);
    // Returns the number of dialogs handled, and two are listed at this point.
    EXPECT_EQ(sys->ResetAllDialogsBackground(), 2);
    // Modeless: shown, listed, and 0.
    EXPECT_EQ(OrvSystem::ShowOrvDialog(L"<?xml version=\"1.0\"?><dlg width=\"90\" height=\"60\"/>", a, L"dlg_modeless",
                                       FALSE),
              0);
    // A modeless call returns no pointer, so the new dialog has to be fetched by its name.
    CDlgBase* m = OrvSystem::FindOrvDialog(L"dlg_modeless");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_EQ(sys->GetOrvDialog(2), m);
}

// Each row is one form the text argument can take, with the source string the dialog is expected
// to hold afterwards.
TEST_F(RegistryTest, CreationResolvesInlineTextTableNamesAndFiles) {
    // Without this entry dlg_table would be turned down just as dlg_unlisted is.
    Access::ListXmlFile(L"dlg_table", L"table_file.xml");
    struct Case {
        LPCWSTR text;
        bool made;
        // Empty for inline text, the table's file for a listed name, the name behind an xml:
        // prefix for a relative file, and the unchanged path for an absolute one.
        LPCWSTR file;
        bool inlineText;
    } cases[] = {
        {L"<?xml version=\"1.0\"?><dlg name=\"inline\"/>", true, L"", true},
        {L"dlg_table", true, L"table_file.xml", false},
        {L"plain.xml", true, L"xml:plain.xml", false},
        {L"C:\\skins\\abs.xml", true, L"C:\\skins\\abs.xml", false},
        {L"dlg_unlisted", false, L"", false},
        {L"", false, L"", false},
        {L" <?xml version=\"1.0\"?><dlg/>", false, L"", false},  // the XML text must start at position 0
    };
    for (const Case& c : cases) {
        // The final FALSE keeps the dialog off the registry's list, so the count stays 0 and the
        // loop has to delete it itself.
        CDlgBase* d = OrvSystem::CreateOrvDialog(c.text, nullptr, L"named", TRUE, 0, FALSE);
        EXPECT_EQ(d != nullptr, c.made) << CString(c.text).ToUtf8();
        if (!d) continue;
        EXPECT_TRUE(CDlgBaseTestApi::XmlFile(d) == c.file) << CDlgBaseTestApi::XmlFile(d).ToUtf8();
        // Compares two truth values: inline text has to be stored as the content, and for a file
        // the content has to differ from the argument.
        EXPECT_EQ(CDlgBaseTestApi::XmlContent(d) == c.text, c.inlineText);
        EXPECT_TRUE(static_cast<COrvObject*>(d)->GetName() == L"named");
        EXPECT_EQ(d->GetSafeHwnd(), nullptr);  // modal: nothing made yet
        EXPECT_EQ(sys->GetOrvDialogCount(), 0);
        delete d;
    }
    // A name that resolves to nothing gives 0, which differs from the -1 of a modal dialog whose
    // window could not be made.
    EXPECT_EQ(OrvSystem::ShowOrvDialog(L"dlg_unlisted", nullptr, L"", TRUE), 0);
}

// Takes the template id from three sources in turn: the parent dialog, the stored default and an
// explicit argument.
TEST_F(RegistryTest, TemplateIdComesFromTheParentDialogOrTheDefault) {
    CDlgBase* parent = new CDlgBase(kTemplate, nullptr);
    sys->AddOrvDialog(parent);
    // Cleared so that the first creation can get its id from the parent alone.
    Access::DefaultTemplate() = 0;
    CDlgBase* d = OrvSystem::CreateOrvDialog(L"<?xml version=\"1.0\"?><dlg/>", parent, L"", TRUE, 0, TRUE);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetTemplateId(), kTemplate);
    EXPECT_EQ(d->GetParentObject(), static_cast<COrvObject*>(parent));
    EXPECT_EQ(Access::DefaultTemplate(), kTemplate);  // the first non-zero id becomes the default
    // With neither a parent nor an id of its own, this dialog depends on the default stored a
    // moment ago.
    CDlgBase* e = OrvSystem::CreateOrvDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, L"", TRUE, 0, TRUE);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetTemplateId(), kTemplate);
    // An explicit 55 wins over the default and leaves the stored value as it was.
    CDlgBase* f = OrvSystem::CreateOrvDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, L"", TRUE, 55, TRUE);
    EXPECT_EQ(f->GetTemplateId(), 55u);
    EXPECT_EQ(Access::DefaultTemplate(), kTemplate);
    // The parent plus d, e and f, each created with the listing flag set.
    EXPECT_EQ(sys->GetOrvDialogCount(), 4);
}

// Regression: a modal dialog whose template is missing returned -1 without a word in the log.
TEST_F(RegistryTest, ModalDialogWithoutItsTemplateSaysSo) {
    testfiles::LogCapture log(L"registry_modal.log");
    // A non-zero default with no matching resource: it is used as the dialog's template and window
    // creation fails on it.
    Access::DefaultTemplate() = 4711;
    EXPECT_EQ(OrvSystem::ShowOrvDialog(L"<?xml version=\"1.0\"?><dlg width=\"100\" height=\"80\"/>", nullptr,
                                       L"dlg_orphan", TRUE),
              -1);
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_orphan"), nullptr);
    CString text = log.Text();
    EXPECT_GE(
        text.Find(L"] : DoModal: the window of the dialog's XML text could not be created (template 4711 not found)"),
        0)
        << text.ToUtf8();
}

TEST_F(RegistryTest, ModalDialogReturnsItsEndCodeAndLeavesTheList) {
    CDlgBase* main = Open(L"", L"dlg_main");
    ASSERT_NE(main, nullptr);
    // The 42 shows that an end code is passed through as it is and need not be one of the standard
    // button ids.
    for (int code : {IDOK, IDCANCEL, IDYES, IDNO, 42}) {
        g_endName = L"dlg_modal";
        g_endCode = code;
        g_seenParent = nullptr;
        // Has to be set before ShowOrvDialog, which blocks until the dialog ends; the dialog's own
        // loop then dispatches the ticks.
        SetTimer(nullptr, 0, 20, EndNamedLater);
        int result = OrvSystem::ShowOrvDialog(L"<?xml version=\"1.0\"?><dlg width=\"100\" height=\"80\"/>", main,
                                              L"dlg_modal", TRUE);
        EXPECT_EQ(result, code);
        EXPECT_EQ(g_seenParent, static_cast<COrvObject*>(main));
        EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_modal"), nullptr);
        // Each round leaves main as the sole listed dialog, so no round depends on the one before.
        EXPECT_EQ(sys->GetOrvDialogCount(), 1);
    }
}
