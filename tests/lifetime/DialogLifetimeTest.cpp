// Dialogs, focus and handlers that go while their own code runs: a dialog removed by its own
// report, key or timer, by another window's handler, during its modal loop or with its parent; the
// focus control removed by its own focus report; the hover control chosen by a move deleted by a
// later control's report on that move; a handler lent to a menu that closes. Real input
// and real windows, over the poisoned heap, so a touch of anything freed faults here.
#include <gtest/gtest.h>
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "controls/containers/CTxtWinHost.h"
#include "tests/lifetime/DialogLifetimeFixture.h"
#include "tests/lifetime/LifetimeEnvironment.h"
#include "tests/lifetime/PoisonedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include "windows/COrvMenu.h"
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace lifetime;

// ---------------------------------------------------------------- a dialog removed by its own code

struct OwnCase {
    LPCWSTR kind;
    LPCWSTR body;  // the control has id 60
    POINT at;
    UINT trigger;  // the report whose delivery removes the dialog; 0: its timer's tick
    enum Input { LeftClick, RightClick, KeyF5, Timer } input;
};

const OwnCase kOwnCases[] = {
    {L"button up",
     L"<button id='60' name='c' pos='20,20,120,50' title='B'/>",
     {50, 35},
     MSG_BUTTON_UP,
     OwnCase::LeftClick},
    {L"button down",
     L"<button id='60' name='c' pos='20,20,120,50' title='B'/>",
     {50, 35},
     MSG_BUTTON_DOWN,
     OwnCase::LeftClick},
    {L"check box",
     L"<chkbtn id='60' name='c' pos='20,20,120,50' title='C'/>",
     {30, 30},
     MSG_BUTTON_UP,
     OwnCase::LeftClick},
    {L"grid right release",
     L"<gridctrl id='60' name='c' pos='20,20,280,180' row-height='20'><column title='A' width='150'/>"
     L"<row id='1'><item title='x'/></row><row id='2'><item title='y'/></row></gridctrl>",
     {80, 55},
     MSG_MOUSE_RUP,
     OwnCase::RightClick},
    {L"shortcut key",
     L"<button id='60' name='c' pos='20,20,120,50' title='B' shortcut='F5'/>",
     {0, 0},
     MSG_BUTTON_UP,
     OwnCase::KeyF5},
    {L"its timer", L"<button id='60' name='c' pos='20,20,120,50' title='B'/>", {0, 0}, 0, OwnCase::Timer},
};

TEST_F(DialogLifetimeTest, ItsOwnReportKeyOrTimerRemovesTheDialog) {
    for (const OwnCase& c : kOwnCases) {
        std::fprintf(stderr, "dialog lifetime case: %s\n", CString(c.kind).ToUtf8().c_str());
        SCOPED_TRACE(CString(c.kind).ToUtf8());
        CDlgBase* d = Open(c.body);
        ASSERT_NE(d, nullptr);
        const HWND hwnd = d->GetSafeHwnd();
        ScriptedHandler* h = Handle(d);
        Removal removal;
        if (c.input == OwnCase::Timer) {
            h->onTimer = [&](const CString& name) {
                if (name == L"lifetime" && !removal.done) removal = Remove(d);
            };
            d->StartTimer(40, L"lifetime", TRUE);
        } else {
            h->onMessage = [&](UINT id, UINT msg, WPARAM) {
                if (id == kControlId && msg == c.trigger && !removal.done) removal = Remove(d);
            };
            if (c.input == OwnCase::KeyF5)
                Tap(VK_F5);
            else
                Click(d, c.at, c.input == OwnCase::RightClick);
        }
        EXPECT_TRUE(testpump::PumpUntil([&] { return removal.done; }, 3000)) << "no report came";
        EXPECT_TRUE(removal.alive) << "deleted under its own code";
        EXPECT_TRUE(removal.unlisted);
        EXPECT_TRUE(removal.hidden);
        testpump::Pump(60);
        ExpectGone(d, hwnd, POINT{80, 80});
        Finish();
    }
}

// Nothing of the removed dialog is on the stack: it goes at once, and the window that asked goes on.
TEST_F(DialogLifetimeTest, AnotherWindowsHandlerRemovesIt) {
    CDlgBase* target = Open(L"<button id='61' name='t' pos='20,20,120,50' title='T'/>", nullptr, POINT{420, 80});
    CDlgBase* other = Open(L"<button id='60' name='c' pos='20,20,120,50' title='B'/>");
    ASSERT_TRUE(target && other);
    const HWND targetWnd = target->GetSafeHwnd();
    ScriptedHandler* h = Handle(other);
    Removal removal;
    h->onMessage = [&](UINT id, UINT msg, WPARAM) {
        if (id == kControlId && msg == MSG_BUTTON_UP && !removal.done) removal = Remove(target);
    };
    Click(other, POINT{50, 35});
    EXPECT_TRUE(testpump::PumpUntil([&] { return removal.done; }, 3000));
    EXPECT_FALSE(removal.alive);
    EXPECT_FALSE(::IsWindow(targetWnd));
    Click(other, POINT{50, 35});
    testpump::Pump(60);
    EXPECT_TRUE(CDlgBase::IsLiveDialog(other));
}

// ---------------------------------------------------------------- modal loops

// A modal run ended by a removal: the call returns -1 and the dialog is deleted once (a second
// delete aborts the program, a touch of the freed dialog faults). The removal comes from another
// window's timer handler, or from a click on the modal dialog's own button.
TEST_F(DialogLifetimeTest, ModalDialogRemovedDuringItsLoop) {
    struct ModalCase {
        LPCWSTR kind;
        bool messageBox;
        bool ownButton;  // removed by its own button's report, clicked from inside the loop
    };
    const ModalCase cases[] = {
        {L"shown dialog, another window's timer", false, false},
        {L"shown dialog, its own button", false, true},
        {L"message box, another window's timer", true, false},
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(CString(c.kind).ToUtf8());
        CDlgBase* main = Open(CString());
        ASSERT_NE(main, nullptr);
        ScriptedHandler* onMain = Handle(main);
        const CString modalName = c.messageBox ? L"dlg_msgbox" : L"modal";
        CDlgBase* modal = nullptr;
        HWND modalWnd = nullptr;
        Removal removal;
        bool clicked = false;
        int ticks = 0;
        onMain->onTimer = [&](const CString& name) {
            if (name != L"lifetime") return;
            // A watchdog: a loop that never ends would hang the test instead of failing it.
            if (++ticks > 150 && modal && CDlgBase::IsLiveDialog(modal)) modal->EndDialog(IDCANCEL);
            if (removal.done) return;
            modal = OrvSystem::FindOrvDialog(modalName);
            if (!modal || !modal->GetSafeHwnd() || !::IsWindowVisible(modal->GetSafeHwnd())) return;
            modalWnd = modal->GetSafeHwnd();
            if (!c.ownButton) {
                removal = Remove(modal);
            } else if (!clicked) {
                clicked = true;
                realinput::Click(modalWnd, POINT{50, 35});
            }
        };
        ScriptedHandler* onModal = Handle(nullptr);
        onModal->onMessage = [&](UINT id, UINT msg, WPARAM) {
            if (c.ownButton && id == kControlId && msg == MSG_BUTTON_UP && modal && !removal.done)
                removal = Remove(modal);
        };
        main->StartTimer(40, L"lifetime", TRUE);
        int result = 0;
        if (c.messageBox) {
            result = OrvSystem::OrvMessageBox(nullptr, L"Going", L"Box", 0x40);
        } else {
            result = OrvSystem::ShowOrvDialog(
                DialogXml(L"<button id='60' name='c' pos='20,20,120,50' title='M'/>", L"modal"), nullptr, modalName,
                TRUE);
        }
        main->StopTimerByName(L"lifetime");
        EXPECT_TRUE(removal.done) << "the loop ended before the removal";
        EXPECT_TRUE(removal.alive) << "deleted inside its own loop";
        EXPECT_TRUE(removal.unlisted);
        EXPECT_TRUE(removal.hidden);
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(CDlgBase::IsLiveDialog(modal));
        EXPECT_FALSE(::IsWindow(modalWnd));
        EXPECT_EQ(OrvSystem::FindOrvDialog(modalName), nullptr);
        Finish();
    }
}

// The reporting dialog's handler opens a modal box; while it is up another window's timer removes
// the reporting dialog, then the box. The reporting dialog goes once its click has returned.
TEST_F(DialogLifetimeTest, ReporterRemovedWhileItsModalBoxIsUp) {
    CDlgBase* main = Open(CString(), nullptr, POINT{420, 300});
    CDlgBase* reporter = Open(L"<button id='60' name='c' pos='20,20,120,50' title='B'/>");
    ASSERT_TRUE(main && reporter);
    const HWND reporterWnd = reporter->GetSafeHwnd();
    ScriptedHandler* onReporter = Handle(reporter);
    ScriptedHandler* onMain = Handle(main);
    int boxResult = 0;
    bool boxReturned = false;
    bool reporterAliveAfterBox = false;
    onReporter->onMessage = [&](UINT id, UINT msg, WPARAM) {
        if (id != kControlId || msg != MSG_BUTTON_UP || boxReturned) return;
        boxResult = OrvSystem::OrvMessageBox(reporter, L"While up", L"Box", 0x40);
        boxReturned = true;
        reporterAliveAfterBox = CDlgBase::IsLiveDialog(reporter) != FALSE;
    };
    Removal reporterRemoval, boxRemoval;
    onMain->onTimer = [&](const CString& name) {
        if (name != L"lifetime") return;
        CDlgBase* box = OrvSystem::FindOrvDialog(L"dlg_msgbox");
        if (!box || !::IsWindowVisible(box->GetSafeHwnd())) return;
        if (!reporterRemoval.done)
            reporterRemoval = Remove(reporter);
        else if (!boxRemoval.done)
            boxRemoval = Remove(box);
    };
    main->StartTimer(40, L"lifetime", TRUE);
    Click(reporter, POINT{50, 35});
    EXPECT_TRUE(testpump::PumpUntil([&] { return boxReturned; }, 5000));
    main->StopTimerByName(L"lifetime");
    EXPECT_TRUE(reporterRemoval.alive) << "deleted while its click was on the stack";
    EXPECT_TRUE(reporterRemoval.unlisted);
    EXPECT_TRUE(reporterRemoval.hidden);
    EXPECT_TRUE(reporterAliveAfterBox);
    EXPECT_EQ(boxResult, -1);
    testpump::Pump(60);
    ExpectGone(reporter, reporterWnd, POINT{80, 80});
    Remove(main);
}

// The whole service object released from a click's handler: the dialog whose click it is goes as
// the click returns, and the libraries its rich edit uses are unloaded only after that.
TEST_F(DialogLifetimeTest, ReleaseFromAClickWaitsForTheDialogBeforeItsLibraries) {
    CDlgBase* d = Open(
        L"<button id='60' name='c' pos='20,20,120,50' title='Quit'/>"
        L"<richedit id='63' name='r' pos='20,70,220,150'/>");
    ASSERT_NE(d, nullptr);
    const HWND hwnd = d->GetSafeHwnd();
    ASSERT_NE(GetRichEditModule(), nullptr);
    ScriptedHandler* h = Handle(d);
    bool released = false;
    bool heldThrough = false;
    bool libraryKept = false;
    h->onMessage = [&](UINT id, UINT msg, WPARAM) {
        if (released || id != kControlId || msg != MSG_BUTTON_UP) return;
        released = true;
        OrvSystem::Release();
        heldThrough = CDlgBase::IsLiveDialog(d) != FALSE;
        libraryKept = GetRichEditModule() != nullptr;
    };
    Click(d, POINT{50, 35});
    EXPECT_TRUE(testpump::PumpUntil([&] { return released; }, 3000));
    testpump::Pump(60);
    EXPECT_FALSE(OrvSystem::HasInstance());
    EXPECT_TRUE(heldThrough) << "deleted under its own click";
    EXPECT_TRUE(libraryKept) << "the text services went before the rich edit";
    EXPECT_FALSE(CDlgBase::IsLiveDialog(d));
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(GetRichEditModule(), nullptr) << "unloaded once the dialog had gone";
    // The release deleted this case's handler and dialog; the rest of the program gets a new object.
    handlers.clear();
    opened.clear();
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
}

// ---------------------------------------------------------------- children of a removed parent

// A modeless child forgets an opener that goes: its reports climb to what is left above it, or
// reach the listed handlers, and nothing reads the freed opener.
TEST_F(DialogLifetimeTest, ChildDialogForgetsItsRemovedOpener) {
    struct ParentCase {
        LPCWSTR kind;
        bool openerIsButton;  // opened from a button of the parent instead of the parent itself
        bool childRemovesParent;
        bool removePanelOnly;  // the panel holding the opening button goes, the parent stays
    };
    const ParentCase cases[] = {
        {L"parent removed", false, false, false},
        {L"opening button's dialog removed", true, false, false},
        {L"child's button removes the parent", false, true, false},
        {L"opening button's panel removed", true, false, true},
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(CString(c.kind).ToUtf8());
        CDlgBase* parent = Open(
            L"<div name='panel' pos='0,0,-0,-0'><button id='61' name='opener' pos='20,20,120,50' title='O'/></div>",
            nullptr, POINT{420, 80});
        ASSERT_NE(parent, nullptr);
        ScriptedHandler* onParent = Handle(parent);
        ScriptedHandler* listed = Handle(nullptr);
        COrvObject* opener = c.openerIsButton ? static_cast<COrvObject*>(parent->GetControl(CString(L"opener")))
                                              : static_cast<COrvObject*>(parent);
        ASSERT_NE(opener, nullptr);
        CDlgBase* child = Open(L"<button id='60' name='c' pos='20,20,120,50' title='C'/>", opener);
        ASSERT_NE(child, nullptr);
        Removal removal;
        if (c.childRemovesParent) {
            onParent->onMessage = [&](UINT id, UINT msg, WPARAM) {
                if (id == kControlId && msg == MSG_BUTTON_UP && !removal.done) removal = Remove(parent);
            };
            Click(child, POINT{50, 35});
            EXPECT_TRUE(testpump::PumpUntil([&] { return removal.done; }, 3000)) << "the report did not climb";
            EXPECT_TRUE(removal.alive) << "deleted while its handler ran";
        } else if (c.removePanelOnly) {
            CControlBase* panel = parent->GetControl(CString(L"panel"));
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(panel->RemoveControl(parent->GetControl(CString(L"opener"))));
        } else {
            Remove(parent);
        }
        testpump::Pump(60);
        EXPECT_TRUE(CDlgBase::IsLiveDialog(child));
        EXPECT_EQ(CDlgBase::IsLiveDialog(parent) != FALSE, c.removePanelOnly);
        const size_t before = onParent->reports.size();
        listed->reports.clear();
        Click(child, POINT{50, 35});
        testpump::PumpUntil([&] { return listed->Got(kControlId, MSG_BUTTON_UP) || onParent->reports.size() > before; },
                            3000);
        if (c.removePanelOnly) {
            // What is left above the opening button still takes the child's reports.
            EXPECT_TRUE(onParent->Got(kControlId, MSG_BUTTON_UP));
        } else {
            EXPECT_TRUE(listed->Got(kControlId, MSG_BUTTON_UP)) << "the child's report did not reach the handlers";
            EXPECT_EQ(onParent->GetAttachedObject(), nullptr) << "the parent's handler still names it";
        }
        Finish();
    }
}

// ---------------------------------------------------------------- the focus pointer

// The focus report's handler removes the control taking the focus, or its panel, or the one taking
// it next: the window's focus pointer never names a removed control, and presses and Tab go on. A
// press on a rich edit hands it the focus; the last case moves the focus from code.
TEST_F(DialogLifetimeTest, FocusReportRemovesTheFocusControl) {
    struct FocusCase {
        LPCWSTR kind;
        UINT reporter;  // whose report does it
        WPARAM gained;  // on gaining (1) or losing (0) the focus
        LPCWSTR removed;
        bool byPress;  // a press on the first rich edit; else SetFocusControl to it, then to the second
    };
    const FocusCase cases[] = {
        {L"gaining control removes itself", 60, 1, L"c", true},
        {L"gaining control removes its panel", 60, 1, L"inner", true},
        {L"losing control removes the next one", 60, 0, L"c2", false},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(CString(c.kind).ToUtf8());
        CDlgBase* d = Open(
            L"<div name='outer' pos='0,0,-0,-0'><div name='inner' pos='0,0,-0,-0'>"
            L"<richedit id='60' name='c' pos='20,20,140,80' orvmsg='focuschange'/>"
            L"<richedit id='62' name='c2' pos='20,100,140,160' orvmsg='focuschange'/>"
            L"</div></div>");
        ASSERT_NE(d, nullptr);
        ScriptedHandler* h = Handle(d);
        bool removed = false;
        h->onMessage = [&](UINT id, UINT msg, WPARAM wParam) {
            if (removed || id != c.reporter || msg != MSG_FOCUS_CHANGE || wParam != c.gained) return;
            removed = true;
            CControlBase* gone = d->GetControl(CString(c.removed));
            ASSERT_NE(gone, nullptr);
            auto* holder = dynamic_cast<CControlBase*>(gone->GetParent());
            ASSERT_NE(holder, nullptr);
            EXPECT_TRUE(holder->RemoveControl(gone));
        };
        if (c.byPress) {
            Click(d, POINT{60, 50});
        } else {
            d->SetFocusControl(d->GetControl(CString(L"c")));
            d->SetFocusControl(d->GetControl(CString(L"c2")));
        }
        EXPECT_TRUE(testpump::PumpUntil([&] { return removed; }, 3000)) << "no focus report came";
        testpump::Pump(40);
        CControlBase* focus = d->GetFocusControl();
        EXPECT_TRUE(focus == nullptr || focus == d->GetControl(focus->GetID())) << "the focus names a removed control";
        // Presses, Tab and Shift+Tab go on in the window.
        realinput::Click(d->GetSafeHwnd(), POINT{60, 130}, How());
        testpump::Pump(40);
        Tap(VK_TAB);
        realinput::Key(VK_SHIFT, false);
        Tap(VK_TAB);
        realinput::Key(VK_SHIFT, true);
        testpump::Pump(40);
        realinput::Click(d->GetSafeHwnd(), POINT{250, 180}, How());
        testpump::Pump(40);
        Finish();
    }
}

// Regression: the move that chose a body control as the new hover went on to a later one, whose
// leave report deleted the chosen control; the hover named freed memory and the next press read it.
TEST_F(DialogLifetimeTest, HoverChosenByAMoveIsDeletedByALaterControlsLeaveReport) {
    CDlgBase* d = Open(
        L"<button id='60' name='a' pos='20,20,120,60' title='A'/>"
        L"<button id='61' name='b' pos='160,20,260,60' title='B' orvmsg='mousemove'/>");
    ASSERT_NE(d, nullptr);
    ScriptedHandler* h = Handle(d);
    bool deleted = false;
    h->onMessage = [&](UINT id, UINT msg, WPARAM) {
        if (deleted || id != 61 || msg != MSG_MOUSE_LEAVE) return;
        deleted = true;
        delete d->GetControl(CString(L"a"));
    };
    const HWND hwnd = d->GetSafeHwnd();
    realinput::MoveTo(hwnd, POINT{200, 40}, How());
    ASSERT_TRUE(testpump::PumpUntil([&] { return d->GetHoverControl() == d->GetControl(CString(L"b")); }));
    realinput::MoveTo(hwnd, POINT{70, 40}, How());
    EXPECT_TRUE(testpump::PumpUntil([&] { return deleted; })) << "no leave report came";
    testpump::Pump(30);
    EXPECT_EQ(d->GetControl(CString(L"a")), nullptr);
    EXPECT_EQ(d->GetHoverControl(), nullptr) << "the hover names the deleted control";
    // A press where it lay, then a click on the other button: the window goes on.
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    testpump::Pump(40);
    Click(d, POINT{200, 40});
    EXPECT_TRUE(testpump::PumpUntil([&] { return h->Got(61, MSG_BUTTON_UP); })) << "the other button took no click";
    // While the script's variables live: the dialog's going reports a leave too.
    Finish();
}

// ---------------------------------------------------------------- a handler lent to a menu

const char kMenuXml[] =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<menu name='m' width='150'>\n"
    " <menuitem name='one' title='One'/>\n"
    " <menuitem name='two' title='Two'/>\n"
    "</menu>\n";

// The dialog's own handler goes to its menu so the items reach it: once the menu has closed the
// handler serves the dialog again, and its OnInit ran once. When the dialog goes first, the
// handler serves nothing rather than the freed dialog.
TEST_F(DialogLifetimeTest, HandlerLentToAMenuServesItsDialogAgain) {
    const CString menuFile = lifetime::Folder() + L"menu_lent.xml";
    ASSERT_TRUE(testfiles::WriteBytes(menuFile, kMenuXml, sizeof(kMenuXml) - 1));
    for (const bool dialogGoesFirst : {false, true}) {
        SCOPED_TRACE(dialogGoesFirst ? "dialog goes while the menu is open" : "menu closes");
        CDlgBase* d = Open(L"<slider id='60' name='c' pos='20,20,220,50' maxvalue='100' value='0'/>");
        ASSERT_NE(d, nullptr);
        auto* h = new ScriptedHandler;
        ASSERT_TRUE(OrvSystem::RegisterHandler(d, h, CString(), TRUE));
        handlers.push_back(h);
        ASSERT_EQ(h->inits, 1);
        CControlBase* slider = d->GetControl(CString(L"c"));
        const int livePopups = CDlgPopup::GetLiveCount();
        COrvMenu* menu = COrvMenu::Open(menuFile, d, d->GetSafeHwnd(), CPoint(200, 200), h, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        testpump::Pump(60);
        EXPECT_EQ(h->GetAttachedObject(), static_cast<COrvObject*>(menu));
        EXPECT_EQ(h->inits, 1) << "OnInit ran again for the menu";
        // Its menu's reports reach it while it serves the menu: the dialog's controls are still found.
        EXPECT_EQ(h->GetControl(L"c"), slider) << "the dialog's control, while the menu is open";
        EXPECT_EQ(h->GetControlById(kControlId), slider);
        // And the menu's own items, under the menu first.
        CControlBase* item = OrvSystem::GetControlByName(menu, L"two");
        EXPECT_NE(item, nullptr) << "no lookup under a popup";
        EXPECT_EQ(h->GetControl(L"two"), item);
        if (dialogGoesFirst) {
            Remove(d);
        } else {
            menu->ClosePopup();
        }
        EXPECT_TRUE(testpump::PumpUntil([&] { return CDlgPopup::GetLiveCount() == livePopups; }, 3000));
        testpump::Pump(30);
        if (dialogGoesFirst) {
            EXPECT_EQ(h->GetAttachedObject(), nullptr);
            EXPECT_EQ(h->GetControl(L"c"), nullptr);
        } else {
            EXPECT_EQ(h->GetAttachedObject(), static_cast<COrvObject*>(d));
            EXPECT_EQ(h->GetControl(L"c"), slider);
        }
        Finish();
    }
}

}  // namespace
