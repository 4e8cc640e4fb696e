// Control base: defaults, attribute vocabulary, child lists, removal, parent chain, tooltips, popups.
#include <gtest/gtest.h>
#include "tests/core/CControlBaseTestApi.h"
#include "tests/support/MessagePump.h"
#include "core/model/CStandInControl.h"
#include "controls/containers/IOrvHostWnd.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include "windows/CPopupRef.h"
#include <memory>

namespace {
// Checks the behaviour that controls share, using CStandInControl as a concrete control that tests
// can create freely. A typical test builds a small tree with Child, calls one operation, then
// reads the outcome from public getters, from private fields through Api, or from the lists that a
// CRecordingParent fills. Trees placed under a CDlgBase or CDlgPopup show how a control climbs its
// parent chain and which dialog pointers a removal clears. Two pieces of static state outlive a
// single test: the counter that hands out control ids, and the host lookup function, which the
// plugin test sets and must clear again.
typedef CControlBaseTestApi Api;

// Once AddControl has run, the parent's tree deletes the control, so the returned pointer is valid
// only until the control is removed or the tree is destroyed. A parent that is not a CControlBase
// fails the cast: the control then knows its parent but is in no list, and the caller would have
// to delete it. A null name leaves the name unset.
CStandInControl* Child(COrvObject* parent, LPCWSTR name, CRect rc = CRect(0, 0, 10, 10)) {
    auto* c = new CStandInControl(nullptr, parent, L"button");
    if (name) c->SetName(name);
    c->SetControlRect(rc);
    if (CControlBase* p = dynamic_cast<CControlBase*>(parent)) p->AddControl(c);
    return c;
}

// Adds one to the caller's counter whenever an instance is destroyed, so both a leaked control and
// a control deleted twice would change the total. The counter must outlive the control, because
// the destructor writes through the pointer.
class CountingDestructor : public CStandInControl {
public:
    CountingDestructor(COrvObject* parent, int* counter)
        : CStandInControl(nullptr, parent, L"text"), m_counter(counter) {}
    ~CountingDestructor() override { ++*m_counter; }

private:
    int* m_counter;
};

}  // namespace

TEST(CControlBaseTest, FactoryFormDefaults) {
    CRecordingParent parent;
    CStandInControl c(reinterpret_cast<HWND>(0x1234), &parent, L"button");
    EXPECT_EQ(c.GetParent(), &parent);
    EXPECT_EQ(c.GetHWND(), reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(c.GetControlWnd(), nullptr);
    EXPECT_TRUE(c.GetShow());
    EXPECT_FALSE(c.GetDisable());
    EXPECT_TRUE(c.GetResponse());
    EXPECT_FALSE(c.GetTabStop());
    EXPECT_FALSE(c.GetDropFile());
    EXPECT_FALSE(c.GetDblClk());
    EXPECT_EQ(c.GetRect(), CRect(0, 0, 0, 0));
    EXPECT_TRUE(c.GetControls().empty());
    EXPECT_EQ(c.GetDlgPopup(), nullptr);
    EXPECT_STREQ(c.GetClassName(), L"button");
    EXPECT_TRUE(c.IsClass(L"button"));
    // Class names compare with case, so a capital letter is enough to miss.
    EXPECT_FALSE(c.IsClass(L"Button"));
}

TEST(CControlBaseTest, FullFormTakesGivenIdAndFlags) {
    CStandInControl probe(nullptr, nullptr, L"x");
    // The probe uses up one id, which makes the following id predictable. If the probe gets 1000,
    // next is 1001, and the control named after must still get 1001 although full was built in
    // between.
    UINT next = probe.GetID() + 1;
    struct Full : CControlBase {
        Full() : CControlBase(nullptr, nullptr, 5, CRect(1, 2, 3, 4), FALSE, TRUE, FALSE) {}
        void DrawControl(CDC&, CRect) override {}
    } full;
    EXPECT_EQ(full.GetID(), 5u);
    EXPECT_EQ(full.GetRect(), CRect(1, 2, 3, 4));
    EXPECT_FALSE(full.GetShow());
    EXPECT_TRUE(full.GetDisable());
    EXPECT_FALSE(full.GetResponse());
    CStandInControl after(nullptr, nullptr, L"x");
    EXPECT_EQ(after.GetID(), next);  // the full form takes no value from the control counter
}

TEST(CControlBaseTest, ControlCounterWrapsFrom20000To10000) {
    // The counter holds the id that is handed out next, not the last one used. From 19999 the four
    // controls get 19999, 20000, 10000 and 10001, so 20000 is itself still a valid id. The
    // declaration order fixes which control gets which id.
    Api::SetControlCounter(19999);
    CStandInControl a(nullptr, nullptr, L"x"), b(nullptr, nullptr, L"x"), c(nullptr, nullptr, L"x"),
        d(nullptr, nullptr, L"x");
    EXPECT_EQ(a.GetID(), 19999u);
    EXPECT_EQ(b.GetID(), 20000u);
    EXPECT_EQ(c.GetID(), 10000u);
    EXPECT_EQ(d.GetID(), 10001u);
    // A start below 10000 is used as it stands; the lower bound applies only when the counter
    // wraps.
    Api::SetControlCounter(1000);
    CStandInControl first(nullptr, nullptr, L"x");
    EXPECT_EQ(first.GetID(), 1000u);
}

TEST(CControlBaseTest, BooleanAndNumberAttributes) {
    // One row is one SetAttribute call: result is its return value, and expected is what read
    // finds in the control afterwards. Because BOOL is an int, the expected field can also hold a
    // plain number such as 3.
    struct Case {
        LPCWSTR name;
        LPCWSTR value;
        BOOL loading;
        int result;
        BOOL (*read)(CControlBase*);
        BOOL expected;
    };
    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case. A capture would stop the table from compiling.
    auto show = [](CControlBase* c) { return c->GetShow(); };
    auto disable = [](CControlBase* c) { return c->GetDisable(); };
    auto response = [](CControlBase* c) { return c->GetResponse(); };
    auto tabstop = [](CControlBase* c) { return c->GetTabStop(); };
    auto drop = [](CControlBase* c) { return c->GetDropFile(); };
    auto drag = [](CControlBase* c) { return Api::Drag(c); };
    auto task = [](CControlBase* c) { return static_cast<BOOL>(Api::TaskMsg(c)); };
    auto ecm = [](CControlBase* c) { return Api::Ecm(c); };
    // For show, "true" sets the flag but "TRUE" clears it, because the word is matched with case.
    // For dropfile, any number other than zero reads as set, so "2" gives exactly TRUE. The word
    // "true" does not work for disable or taskmsg, which end up as zero, and taskmsg stores the
    // number itself. For disable the return value follows the loading flag, 1 or 0, and an empty
    // value fails and leaves the default in place.
    const Case cases[] = {
        {L"show", L"true", TRUE, 0, show, TRUE},
        {L"show", L"0", TRUE, 0, show, FALSE},
        {L"show", L"TRUE", TRUE, 0, show, FALSE},
        {L"disable", L"true", TRUE, 1, disable, FALSE},
        {L"disable", L"1", TRUE, 1, disable, TRUE},
        {L"disable", L"1", FALSE, 0, disable, TRUE},
        {L"disable", L"", TRUE, E_FAIL, disable, FALSE},
        {L"response", L"0", TRUE, 0, response, FALSE},
        {L"tabstop", L"true", TRUE, 0, tabstop, TRUE},
        {L"dropfile", L"2", TRUE, 0, drop, TRUE},
        {L"drag", L"1", TRUE, 0, drag, TRUE},
        {L"taskmsg", L"true", TRUE, 0, task, FALSE},
        {L"taskmsg", L"3", TRUE, 0, task, 3},
        {L"img-ecm", L"1", TRUE, 0, ecm, TRUE},
    };
    for (const Case& c : cases) {
        // A fresh control for every row keeps the rows independent. With a shared one, the rows
        // that set disable to 1 would still show in the empty-value row, which expects FALSE.
        CStandInControl ctrl(nullptr, nullptr, L"button");
        EXPECT_EQ(ctrl.SetAttribute(c.name, c.value, c.loading), c.result) << CString(c.name).ToUtf8();
        EXPECT_EQ(c.read(&ctrl), c.expected) << CString(c.name).ToUtf8() << "=" << CString(c.value).ToUtf8();
    }
}

TEST(CControlBaseTest, TextAttributesAndUnknownNames) {
    CStandInControl c(nullptr, nullptr, L"button");
    EXPECT_EQ(c.SetAttribute(L"action", L"dlg:about", FALSE), 1);
    EXPECT_EQ(c.GetAction(), L"dlg:about");
    EXPECT_EQ(c.SetAttribute(L"tip", L"hello", TRUE), 1);
    EXPECT_EQ(c.GetTooltip(), L"hello");
    // The return value depends on the attribute: tip-width gives 0 while loading, whereas action,
    // tip and id give 1, and action does so even with loading FALSE.
    EXPECT_EQ(c.SetAttribute(L"tip-width", L"120", TRUE), 0);
    EXPECT_EQ(Api::TipWidth(&c), 120);
    EXPECT_EQ(c.SetAttribute(L"id", L"55", TRUE), 1);
    EXPECT_EQ(c.GetControlID(), 55u);
    EXPECT_EQ(c.SetAttribute(L"bogus", L"1", TRUE), E_FAIL);
    // Attribute names are matched with case, so "Show" is an unknown name and the flag keeps its
    // default.
    EXPECT_EQ(c.SetAttribute(L"Show", L"0", TRUE), E_FAIL);
    EXPECT_TRUE(c.GetShow());
    // With an empty value these names fail with the same E_FAIL as an unknown name, so a caller
    // cannot tell the two cases apart by the result.
    for (LPCWSTR name : {L"pos", L"width", L"height", L"menupos", L"shortcut", L"cursor", L"orvmsg"})
        EXPECT_EQ(c.SetAttribute(name, L"", TRUE), E_FAIL) << CString(name).ToUtf8();
}

TEST(CControlBaseTest, CursorWordsAndUnknownWord) {
    CStandInControl c(nullptr, nullptr, L"button");
    // The word "pointer" leaves the cursor handle null instead of loading a system cursor. Here,
    // too, the return value mirrors the loading flag and not whether the word was known: "hand"
    // gives 0 with FALSE, and the unknown "Wait" gives 1 with TRUE.
    EXPECT_EQ(c.OnAttributeCursor(L"pointer", TRUE), 1);
    EXPECT_EQ(Api::Cursor(&c), nullptr);
    EXPECT_EQ(c.OnAttributeCursor(L"hand", FALSE), 0);
    // Loading a predefined cursor with a null instance returns the shared system handle, so two
    // separate calls can be compared for equality.
    EXPECT_EQ(Api::Cursor(&c), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(c.OnAttributeCursor(L"Wait", TRUE), 1);  // unknown word: the cursor stays
    EXPECT_EQ(Api::Cursor(&c), LoadCursorW(nullptr, IDC_HAND));
}

TEST(CControlBaseTest, OrvMsgEnablesNamedEvents) {
    CStandInControl c(nullptr, nullptr, L"button");
    // The bar separates event names. The one at the end leaves an empty last piece, which must
    // neither enable an event nor make the call fail.
    EXPECT_EQ(c.OnAttributeOrvMsg(L"mousemove|keydown|", TRUE), 1);
    // Walks through every event index, so an event that was switched on by mistake is caught as
    // well as one that was missed.
    for (int i = 0; i < CControlBase::EVENT_COUNT; ++i)
        EXPECT_EQ(Api::Event(&c, i), i == CControlBase::EVENT_MOUSEMOVE || i == CControlBase::EVENT_KEYDOWN) << i;
    // Event names need their exact lower-case spelling, and an empty name is refused.
    EXPECT_FALSE(c.EnableEvent(L"MouseMove"));
    EXPECT_FALSE(c.EnableEvent(L""));
    EXPECT_TRUE(c.EnableEvent(L"focuschange"));
    EXPECT_TRUE(Api::Event(&c, CControlBase::EVENT_FOCUSCHANGE));
}

TEST(CControlBaseTest, ShortcutGrammar) {
    // The key is a virtual-key code, and the modifier is the code of one key: 0x11 for Ctrl, 0x12
    // for Alt, 0x10 for Shift, or 0 for none.
    struct Case {
        LPCWSTR text;
        UINT key, modifier;
    };
    // Spaces and letter case do not matter. Function keys count up from F1 at 112, so F4 is 115
    // and F12 is 123, but F13 is not taken as a function key and falls back to its first letter,
    // 'F'. An unknown modifier such as "meta" is dropped while its key is kept, and "ctrl+" keeps
    // the modifier with key 0. Text without a usable key gives 0.
    const Case cases[] = {
        {L"ctrl+s", 'S', 0x11}, {L" Ctrl + S ", 'S', 0x11},
        {L"alt+F4", 115, 0x12}, {L"shift+tab", 9, 0x10},
        {L"F13", 'F', 0},       {L"9", '9', 0},
        {L"z", 'Z', 0},         {L"return", 13, 0},
        {L"meta+x", 'X', 0},    {L"ctrl+", 0, 0x11},
        {L"+", 0, 0},           {L"", 0, 0},
        {L"#", 0, 0},           {L"delete", 46, 0},
        {L"f12", 123, 0},
    };
    for (const Case& c : cases) {
        // Starting from 99 proves that both outputs are written for every input, even for empty
        // text, where a skipped write would leave 99 behind.
        UINT key = 99, mod = 99;
        CControlBase::ParseShortcut(c.text, key, mod);
        EXPECT_EQ(key, c.key) << CString(c.text).ToUtf8();
        EXPECT_EQ(mod, c.modifier) << CString(c.text).ToUtf8();
    }
}

TEST(CControlBaseTest, ShortcutMatchReportsPressThenRelease) {
    CRecordingParent parent;
    CStandInControl c(nullptr, &parent, L"button");
    EXPECT_EQ(c.OnAttributeShortcut(L"ctrl+s", TRUE), 1);
    // The held modifiers must equal the wanted one exactly: 0x11|0x12 is 0x13, which is not 0x11.
    EXPECT_FALSE(c.OnControlKeyDown('S', 1, 0x11 | 0x12));  // Ctrl and Alt held: no match
    {
        // Ctrl and Shift held: the window's code is 0x11|0x10 == 0x11, yet the held Shift stops the match.
        BYTE saved[256], held[256] = {};
        // The real key state is saved first and put back afterwards, because a Shift left held
        // here would also stop the match that the test expects further down. The value 0x80 is the
        // high bit that marks a key as down.
        GetKeyboardState(saved);
        held[VK_CONTROL] = held[VK_SHIFT] = 0x80;
        SetKeyboardState(held);
        EXPECT_FALSE(c.OnControlKeyDown('S', 1, 0x11 | 0x10));
        SetKeyboardState(saved);
    }
    EXPECT_FALSE(c.OnControlKeyDown('S', 1, 0));
    EXPECT_TRUE(parent.messages.empty());
    EXPECT_TRUE(c.OnControlKeyDown('S', 1, 0x11));
    // A single key-down call sends both messages at once, so the parent sees a complete click
    // without waiting for the key to be released. The failed attempts above must have sent
    // nothing.
    ASSERT_EQ(parent.messages.size(), 2u);
    EXPECT_EQ(parent.messages[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(parent.messages[1].msg, static_cast<UINT>(MSG_BUTTON_UP));
    EXPECT_EQ(parent.messages[0].id, c.GetID());
}

TEST(CControlBaseTest, GetControlSearchesDepthFirst) {
    CStandInControl root(nullptr, nullptr, L"div");
    CStandInControl* first = Child(&root, L"first");
    CStandInControl* grand = Child(first, L"target");
    CStandInControl* later = Child(&root, L"target");
    // The whole subtree of a child is searched before its next sibling. Thus grand, one level
    // deeper but under the first child, wins over later, which has the same name and sits directly
    // under the root.
    EXPECT_EQ(root.GetControl(L"target"), grand);
    EXPECT_EQ(root.GetControl(later->GetID()), later);
    EXPECT_EQ(root.GetControl(L"missing"), nullptr);
    EXPECT_EQ(root.GetControl(CString()), nullptr);
    Child(&root, nullptr);  // unnamed child: an empty name still finds nothing
    EXPECT_EQ(root.GetControl(CString(L"")), nullptr);
    // Area controls live in a list of their own and do not pass through AddControl, yet the name
    // search covers them too. The root deletes them together with its children.
    auto* area = new CStandInControl(nullptr, &root, L"area");
    area->SetName(L"zone");
    root.GetAreaControls().push_back(area);
    EXPECT_EQ(root.GetControl(L"zone"), area);
}

TEST(CControlBaseTest, RemoveControlByPointerNameAndClass) {
    CStandInControl root(nullptr, nullptr, L"div");
    CStandInControl* a = Child(&root, L"a");
    CStandInControl* b = Child(&root, L"b");
    CStandInControl other(nullptr, nullptr, L"button");
    // A control that is not in the list is refused and must not be deleted. This one lives on the
    // stack, so deleting it would be fatal.
    EXPECT_FALSE(root.RemoveControl(&other));
    EXPECT_FALSE(root.RemoveControl(static_cast<CControlBase*>(nullptr)));
    EXPECT_FALSE(root.RemoveControl(L"", a->GetID()));  // both keys are needed
    EXPECT_FALSE(root.RemoveControl(L"a", 0));
    EXPECT_TRUE(root.RemoveControl(L"zzz", b->GetID()));  // either key matching is enough
    ASSERT_EQ(root.GetControls().size(), 1u);
    EXPECT_EQ(root.GetControls()[0], a);
    // The two text controls are separated by another one, so the list is a, t1, c, t2. Removing by
    // class has to drop both and keep a and c, which fails if the loop skips an entry after
    // erasing.
    auto* t1 = new CStandInControl(nullptr, &root, L"text");
    root.AddControl(t1);
    Child(&root, L"c");
    auto* t2 = new CStandInControl(nullptr, &root, L"text");
    root.AddControl(t2);
    root.RemoveControls(L"text");
    ASSERT_EQ(root.GetControls().size(), 2u);
    EXPECT_FALSE(root.GetControls()[0]->IsClass(L"text"));
    EXPECT_FALSE(root.GetControls()[1]->IsClass(L"text"));
    root.RemoveAllControls();
    EXPECT_TRUE(root.GetControls().empty());
    // Adding null is ignored, so code that walks the list does not meet a null entry from this
    // call.
    root.AddControl(nullptr);
    EXPECT_TRUE(root.GetControls().empty());
}

TEST(CControlBaseTest, RemovingASubtreeClearsEveryPointerIntoIt) {
    CDlgBase dlg;
    // The dialog is only this control's parent object and does not hold it in a list, so the test
    // deletes top itself at the end.
    auto* top = new CStandInControl(nullptr, &dlg, L"div");
    CStandInControl* inner = Child(top, L"inner");
    CStandInControl* leaf = Child(inner, L"leaf");
    CStandInControl* keep = Child(top, L"keep");
    // The pointers aim at different depths on purpose: hover at the removed control itself, focus
    // and capture at its child. Clearing only those that equal the removed control would leave two
    // of them dangling.
    dlg.SetFocusControl(leaf);
    dlg.SetHoverControl(inner);
    dlg.SetCaptureControl(leaf);
    Api::SetCurrentChild(top, inner);
    EXPECT_TRUE(top->RemoveControl(inner));
    EXPECT_EQ(dlg.GetFocusControl(), nullptr);
    EXPECT_EQ(dlg.GetHoverControl(), nullptr);
    EXPECT_EQ(dlg.GetCaptureControl(), nullptr);
    EXPECT_EQ(Api::CurrentChild(top), nullptr);

    dlg.SetFocusControl(keep);
    dlg.SetHoverControl(keep);
    Child(top, L"x");
    // The id 1 is there only because a zero id would make the call fail; the name is what matches.
    top->RemoveControl(L"x", 1);
    EXPECT_EQ(dlg.GetFocusControl(), keep);  // controls outside the removed subtree stay
    EXPECT_EQ(dlg.GetHoverControl(), keep);
    // Emptying the list must clear dialog pointers just as removing one control does, since keep
    // still has focus and hover here.
    top->RemoveAllControls();
    EXPECT_EQ(dlg.GetFocusControl(), nullptr);
    EXPECT_EQ(dlg.GetHoverControl(), nullptr);
    delete top;
}

TEST(CControlBaseTest, RemovalThroughPopupReachesNoDialog) {
    CDlgBase dlg;
    CDlgPopup popup;
    popup.SetParentObject(&dlg);
    // The controls are declared after the dialog and the popup, so they are destroyed first. That
    // order matters, because a control's destructor may climb its parent chain.
    CStandInControl inPopup(nullptr, &popup, L"div");
    CStandInControl* leaf = Child(&inPopup, L"leaf");
    CStandInControl outside(nullptr, &dlg, L"button");
    // The focus sits on a control of the dialog itself, so removing a leaf inside the popup must
    // leave it alone.
    dlg.SetFocusControl(&outside);
    inPopup.RemoveControl(leaf);
    EXPECT_EQ(dlg.GetFocusControl(), &outside);
}

TEST(CControlBaseTest, DeletingAControlDirectlyDetachesIt) {
    CDlgBase dlg;
    CStandInControl root(nullptr, &dlg, L"div");
    CStandInControl* child = Child(&root, L"child");
    CStandInControl* grand = Child(child, L"grand");
    dlg.SetFocusControl(grand);
    Api::SetCurrentChild(&root, child);
    // No RemoveControl comes first, so the destructor has to take the control out of the root's
    // list. Otherwise the root would delete it a second time when the test ends. It must also
    // clear the focus held by a grandchild.
    delete child;
    EXPECT_TRUE(root.GetControls().empty());
    EXPECT_EQ(Api::CurrentChild(&root), nullptr);
    EXPECT_EQ(dlg.GetFocusControl(), nullptr);
}

TEST(CControlBaseTest, DestructorDeletesWholeSubtreeOnce) {
    int deleted = 0;
    {
        CStandInControl root(nullptr, nullptr, L"div");
        // Four instances count: a, the child of a, one area control and a second child. The root
        // is a plain CStandInControl and does not add to the total.
        auto* a = new CountingDestructor(&root, &deleted);
        root.AddControl(a);
        a->AddControl(new CountingDestructor(a, &deleted));
        root.GetAreaControls().push_back(new CountingDestructor(&root, &deleted));
        root.AddControl(new CountingDestructor(&root, &deleted));
    }
    EXPECT_EQ(deleted, 4);
}

TEST(CControlBaseTest, RemovingAControlClosesItsKeptPopup) {
    // Opening a popup creates a real window, so this test needs a real owner window where others
    // make do with a made-up handle. It is created without WS_VISIBLE and stays hidden.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    CDlgBase dlg;
    dlg.SetSafeHwnd(owner);
    CStandInControl root(owner, &dlg, L"div");
    CStandInControl* combo = Child(&root, L"combo");
    CStandInControl* inner = Child(combo, L"inner");
    inner->SetHWND(owner);
    // The popup deletes itself with its window: the test keeps only a weak reference to it.
    CDlgPopup* popup = new CDlgPopup;
    CPopupRef ref(popup);
    inner->OpenDlgPopup(popup, CRect(5, 5, 50, 40), 1044, FALSE);
    ASSERT_EQ(inner->GetDlgPopup(), popup);
    HWND popupWnd = popup->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(popupWnd));
    EXPECT_EQ(popup->GetMessageId(), 1044u);
    // The popup was opened by inner, while the removed control is its parent combo. Closing
    // therefore has to reach through the whole removed subtree.
    root.RemoveControl(combo);
    // Queued messages get a chance to run before the window is checked. After that both the window
    // and the popup object must be gone, which the weak reference shows by turning null.
    testpump::Pump(100, testpump::Route::Direct);
    EXPECT_FALSE(IsWindow(popupWnd));
    EXPECT_EQ(ref.Get(), nullptr);

    // A popup whose window is already gone is forgotten without being touched.
    CStandInControl* other = Child(&root, L"other");
    CDlgPopup* second = new CDlgPopup;
    other->OpenDlgPopup(second, CRect(0, 0, 10, 10), 1, FALSE);
    // From here on second is a dangling pointer. The control must have dropped its own copy, and
    // the later CloseDlgPopup must do nothing.
    DestroyWindow(second->GetSafeHwnd());  // deletes it
    EXPECT_EQ(other->GetDlgPopup(), nullptr);
    other->CloseDlgPopup();
    EXPECT_EQ(other->GetDlgPopup(), nullptr);
    DestroyWindow(owner);
}

TEST(CControlBaseTest, VisibilityFollowsParentsButPtInRectTestsOwnFlag) {
    CDlgBase dlg;
    CStandInControl parent(nullptr, &dlg, L"div");
    CStandInControl* child = Child(&parent, L"c", CRect(0, 0, 10, 10));
    EXPECT_TRUE(child->IsVisible());
    parent.SetVisible(FALSE);
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(child->IsControlVisible());
    // The parent is still hidden here, yet the point hits, so a caller that wants only controls on
    // screen must also ask IsVisible.
    EXPECT_TRUE(child->PtInRect(CPoint(5, 5)));
    EXPECT_FALSE(child->PtInRect(CPoint(10, 5)));  // right edge excluded
    child->SetVisible(FALSE);
    EXPECT_FALSE(child->PtInRect(CPoint(5, 5)));
    CStandInControl orphan(nullptr, nullptr, L"x");
    // With no parent to climb to, a control's own flag decides.
    EXPECT_TRUE(orphan.IsVisible());
}

TEST(CControlBaseTest, VisibleAndDisableChangesAskForRepaint) {
    CRecordingParent parent;
    CStandInControl c(nullptr, &parent, L"button");
    // Setting the rectangle this way asks for no repaint, which is why the list holds exactly one
    // entry after the next call.
    c.SetControlRect(CRect(1, 1, 5, 5));
    c.SetControlVisible(FALSE);
    ASSERT_EQ(parent.updates.size(), 1u);  // hidden now, yet its place is repainted
    EXPECT_EQ(parent.updates[0].rc, CRect(1, 1, 5, 5));
    EXPECT_TRUE(parent.updates[0].bUpdate);
    c.SetControlDisable(FALSE);  // unchanged: nothing
    EXPECT_EQ(parent.updates.size(), 1u);
    c.SetControlVisible(TRUE);
    c.SetControlDisable(TRUE);
    // Three requests in total: hiding, showing and disabling. The call that changed nothing added
    // none.
    EXPECT_EQ(parent.updates.size(), 3u);
    EXPECT_TRUE(c.GetDisable());
}

TEST(CControlBaseTest, SetRectRepaintsOldAndNewPlace) {
    CRecordingParent parent;
    CStandInControl c(nullptr, &parent, L"button");
    c.SetControlRect(CRect(0, 0, 10, 10));
    c.SetRect(CRect(20, 0, 30, 10));
    ASSERT_EQ(parent.updates.size(), 1u);
    // One request covers both places: the old 0 to 10 and the new 20 to 30 join into 0 to 30,
    // including the gap between them.
    EXPECT_EQ(parent.updates[0].rc, CRect(0, 0, 30, 10));
    EXPECT_EQ(parent.updates[0].control, &c);
    // SetVisible only changes the flag, unlike SetControlVisible, so it adds no request of its
    // own.
    c.SetVisible(FALSE);
    c.SetRect(CRect(0, 0, 5, 5));
    EXPECT_EQ(parent.updates.size(), 1u);  // a hidden control asks for nothing
    EXPECT_EQ(c.GetRect(), CRect(0, 0, 5, 5));
}

TEST(CControlBaseTest, ParentDialogThroughPopups) {
    CDlgBase dlg;
    CDlgPopup popup;
    popup.SetParentObject(&dlg);
    CStandInControl inPopup(nullptr, &popup, L"div");
    CStandInControl* leaf = Child(&inPopup, L"leaf");
    // With TRUE the climb passes through the popup to the dialog behind it; with FALSE it stops at
    // the popup and finds nothing.
    EXPECT_EQ(leaf->GetParentDialog(TRUE), &dlg);
    EXPECT_EQ(leaf->GetParentDialog(FALSE), nullptr);
    CStandInControl direct(nullptr, &dlg, L"div");
    EXPECT_EQ(direct.GetParentDialog(FALSE), &dlg);
    CStandInControl orphan(nullptr, nullptr, L"x");
    EXPECT_EQ(orphan.GetParentDialog(TRUE), nullptr);
}

TEST(CControlBaseTest, WithoutDialogOrHostRequestsDoNothing) {
    CStandInControl c(nullptr, nullptr, L"button");
    c.SetTooltip(&c, L"tip", CRect(0, 0, 1, 1), FALSE, 10);
    // The id has nowhere to be stored without a dialog or host, so it is dropped and the getter
    // gives 0.
    c.SetTooltipCtrlID(12);
    EXPECT_EQ(c.GetTooltipCtrlID(), 0u);
    EXPECT_FALSE(c.SetWindowFocus());
    EXPECT_EQ(c.GetOwnerHWnd(), nullptr);
    EXPECT_EQ(c.FindHostWnd(), nullptr);
    // With no window to convert against, the point must come back unchanged, not zeroed.
    POINT pt = {3, 4};
    c.ClientToScreen(&pt);
    EXPECT_EQ(pt.x, 3);
    EXPECT_EQ(pt.y, 4);
    c.ClearTooltip();
    c.TestMainThread();
}

TEST(CControlBaseTest, TooltipsGoToTheOwningDialog) {
    CDlgBase dlg;
    CDlgPopup popup;
    popup.SetParentObject(&dlg);
    CStandInControl c(nullptr, &popup, L"button");
    // The popup lies between the control and the dialog, so the text arrives only if the tooltip
    // call climbs past it.
    c.SetTooltip(&c, L"hello", CRect(0, 0, 5, 5), FALSE, 0);
    EXPECT_EQ(dlg.GetTooltipText(), L"hello");
    c.SetTooltipCtrlID(c.GetID());
    EXPECT_EQ(c.GetTooltipCtrlID(), c.GetID());
    c.ClearTooltip();
    EXPECT_TRUE(dlg.GetTooltipText().IsEmpty());
}

namespace {
// Stands in for a plugin's host window. Its answers are easy to recognise, such as handle 0x77 and
// an x moved by 100, so a test can tell that a call arrived here. The tooltip calls are recorded
// in the fields, and width starts at -1 to show that nothing has been set yet. AddRef and Release
// return a fixed number because the object is static and is not freed by counting.
struct FakeHost : IOrvHostWnd {
    HRESULT __stdcall QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG __stdcall AddRef() override { return 1; }
    ULONG __stdcall Release() override { return 1; }
    CString __stdcall GetAppName() override { return CString(); }
    CString __stdcall GetExePath() override { return CString(); }
    CString __stdcall GetAppVersion() override { return CString(); }
    LANGID __stdcall GetLanguageID() override { return 0; }
    CString __stdcall GetAppRegistry() override { return CString(); }
    CString __stdcall GetAppCopyright() override { return CString(); }
    CString __stdcall GetAppUrlHome() override { return CString(); }
    CString __stdcall GetAppUrlDownload() override { return CString(); }
    int __stdcall ReservedA(UINT, UINT) override { return 0; }
    int __stdcall ReservedB(UINT, UINT) override { return 0; }
    int __stdcall ReservedC(UINT, UINT, UINT, UINT) override { return 0; }
    int __stdcall ReservedD(UINT, UINT, UINT) override { return 0; }
    UINT __stdcall GetAppID() override { return 0; }
    BOOL __stdcall GetWindowBkInfo(int&, int&, COLORREF&, CString&) override { return FALSE; }
    BOOL __stdcall SetWindowBkInfo(int, int, COLORREF, LPCWSTR) override { return FALSE; }
    void __stdcall ClientToScreen(POINT* p) override { p->x += 100; }
    HWND __stdcall GetOwnerHWnd() override { return reinterpret_cast<HWND>(0x77); }
    void __stdcall SetTooltip(UINT, LPCWSTR text, int, int, int, int, int maxWidth) override {
        tip = text;
        width = maxWidth;
    }
    void __stdcall ClearTooltip() override { tip.Empty(); }
    void __stdcall SetTooltipCtrlID(UINT id) override { tipId = id; }
    UINT __stdcall GetTooltipCtrlID() override { return tipId; }
    CString tip;
    int width = -1;
    UINT tipId = 0;
};
FakeHost g_host;
// The lookup is a plain function pointer that carries no context, so the panel it should recognise
// has to be passed in this global.
CControlBase* g_panel = nullptr;
// Answers only for the panel itself. A control further down gets its host only because FindHostWnd
// climbs and asks again for its parents.
IOrvHostWnd* HostOf(COrvObject* div) { return div == g_panel ? &g_host : nullptr; }
}  // namespace

TEST(CControlBaseTest, PluginTreeUsesItsPanelsHostInterface) {
    CStandInControl panel(nullptr, nullptr, L"div");
    CStandInControl* c = Child(&panel, L"c", CRect(0, 0, 40, 10));
    g_panel = &panel;
    CControlBase::SetHostWndOfPanel(&HostOf);
    EXPECT_EQ(c->FindHostWnd(), &g_host);
    EXPECT_EQ(c->GetOwnerHWnd(), reinterpret_cast<HWND>(0x77));
    c->SetTooltip(c, L"plug", CRect(0, 0, 1, 1), TRUE, 5);
    EXPECT_EQ(g_host.tip, L"plug");
    // With the flag TRUE the control's own width of 40 replaces the 5 that was passed; with FALSE
    // the 5 goes through.
    EXPECT_EQ(g_host.width, 40);
    c->SetTooltip(c, L"plug", CRect(0, 0, 1, 1), FALSE, 5);
    EXPECT_EQ(g_host.width, 5);
    c->SetTooltipCtrlID(9);
    EXPECT_EQ(c->GetTooltipCtrlID(), 9u);
    POINT pt = {1, 1};
    c->ClientToScreen(&pt);
    EXPECT_EQ(pt.x, 101);
    // The lookup is static and shared by all controls, so it is cleared before the test ends. Left
    // set, it would be asked about controls of later tests.
    CControlBase::SetHostWndOfPanel(nullptr);
    EXPECT_EQ(c->FindHostWnd(), nullptr);
    g_panel = nullptr;
}

TEST(CControlBaseTest, SetHwndReachesChildrenNotAreas) {
    CStandInControl root(nullptr, nullptr, L"div");
    CStandInControl* a = Child(&root, L"a");
    CStandInControl* b = Child(a, L"b");
    auto* area = new CStandInControl(nullptr, &root, L"area");
    root.GetAreaControls().push_back(area);
    HWND h = reinterpret_cast<HWND>(0x42);
    // The result is 1 although the handle reaches both a and b, so it is not the number of
    // controls reached.
    EXPECT_EQ(root.SetHWND(h), 1u);
    EXPECT_EQ(b->GetHWND(), h);
    // The area control keeps the null handle from its constructor, since this call does not pass
    // through the area list.
    EXPECT_EQ(area->GetHWND(), nullptr);
}
