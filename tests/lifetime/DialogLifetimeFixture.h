// The dialog lifetime tests' fixture: a scripted handler, listed modeless dialogs at screen
// points, real clicks and keys, and the poisoned heap's count of freed blocks written to.
#pragma once
#include <gtest/gtest.h>
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "tests/lifetime/LifetimeEnvironment.h"
#include "tests/lifetime/PoisonedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <algorithm>
#include <functional>
#include <vector>

namespace lifetime {

const UINT kControlId = 60;

// A handler whose reactions each test writes.
class ScriptedHandler : public COrvHandler {
public:
    void OnInit() override {
        ++inits;
        if (onInitCall) onInitCall();
    }
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
        reports.push_back(Report{id, name, msg, wParam});
        if (onRawMessage) return onRawMessage(id, msg, wParam, lParam);
        if (onMessage) onMessage(id, msg, wParam);
        return 0;
    }
    void OnTimer(UINT, CString timerName) override {
        if (onTimer) onTimer(timerName);
    }
    struct Report {
        UINT id;
        CString name;
        UINT msg;
        WPARAM wParam;
    };
    bool Got(UINT id, UINT msg) const {
        return std::any_of(reports.begin(), reports.end(), [&](const Report& r) { return r.id == id && r.msg == msg; });
    }
    std::function<void(UINT id, UINT msg, WPARAM wParam)> onMessage;
    std::function<void(const CString& timerName)> onTimer;
    std::function<void()> onInitCall;
    // Answers the report itself (the background store's questions want an answer).
    std::function<LRESULT(UINT id, UINT msg, WPARAM wParam, LPARAM lParam)> onRawMessage;
    std::vector<Report> reports;
    int inits = 0;
};

inline OrvSystem* System() { return OrvSystem::Instance(); }

inline bool Listed(CDlgBase* dialog) {
    for (int i = 0; i < System()->GetOrvDialogCount(); ++i) {
        if (System()->GetOrvDialog(i) == dialog) return true;
    }
    return false;
}

// What a removal looked like from inside the code that asked for it.
struct Removal {
    bool done = false;
    bool unlisted = false;
    bool hidden = false;
    bool alive = false;  // still whole right after the call (held by code on the stack)
};

inline Removal Remove(CDlgBase* dialog) {
    const HWND hwnd = dialog->GetSafeHwnd();
    System()->RemoveOrvDialog(dialog);
    Removal r;
    r.done = true;
    r.alive = CDlgBase::IsLiveDialog(dialog) != FALSE;
    r.unlisted = !Listed(dialog);
    r.hidden = !::IsWindow(hwnd) || !::IsWindowVisible(hwnd);
    return r;
}

class DialogLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override { damagedBefore = poisonedheap::DamagedCount(); }
    void TearDown() override {
        Finish();
        EXPECT_EQ(poisonedheap::DamagedCount(), damagedBefore) << "freed memory was written to";
    }
    // The end of a case: its dialogs and handlers go (a handler left listed would get the next
    // case's broadcasts with this case's variables gone).
    void Finish() {
        for (CDlgBase* d : opened) {
            if (CDlgBase::IsLiveDialog(d)) System()->RemoveOrvDialog(d);
        }
        opened.clear();
        for (COrvHandler* h : handlers) System()->RemoveOrvHandler(h);
        handlers.clear();
        testpump::Pump(30);
    }
    static CString DialogXml(const CString& body, LPCWSTR name = L"d") {
        CString xml = L"<?xml version='1.0'?><dlg name='";
        xml += name;
        xml += L"' width='300' height='200' crbk='FFFFFF'><body>";
        xml += body;
        xml += L"</body></dlg>";
        return xml;
    }
    // A modeless listed dialog at a screen point, shown, active and painted.
    CDlgBase* Open(const CString& body, COrvObject* parent = nullptr, POINT at = {80, 80}) {
        CDlgBase* d = OrvSystem::CreateOrvDialog(DialogXml(body), parent, CString(), FALSE, lifetime::kTemplate, TRUE);
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        opened.push_back(d);
        ::MoveWindow(d->GetSafeHwnd(), at.x, at.y, 300, 200, TRUE);
        d->ShowWindow(SW_SHOW);
        ::SetForegroundWindow(d->GetSafeHwnd());
        d->UpdateWindow();
        testpump::Pump(60);
        return d;
    }
    // A listed handler bound to the object (null: listed only, it gets what no handler on the way took).
    ScriptedHandler* Handle(COrvObject* object) {
        auto* h = new ScriptedHandler;
        if (object)
            OrvSystem::RegisterHandler(object, h, CString(), FALSE);
        else
            System()->AddOrvHandler(h);
        handlers.push_back(h);
        return h;
    }
    static realinput::Approach How() {
        realinput::Approach how;
        how.waitMs = 1000;
        return how;
    }
    static void Click(CDlgBase* d, POINT at, bool right = false) {
        const HWND hwnd = d->GetSafeHwnd();
        realinput::MoveTo(hwnd, POINT{at.x + 4, at.y + 2}, How());
        testpump::Pump(30);
        realinput::MoveTo(hwnd, at, How());
        testpump::Pump(30);
        if (right)
            realinput::Buttons({MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
        else
            realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    }
    static void Tap(WORD vk) { realinput::Tap(vk); }
    // The dialog went, and its window with it; what was on the screen still takes input.
    void ExpectGone(CDlgBase* d, HWND hwnd, POINT where) {
        EXPECT_FALSE(CDlgBase::IsLiveDialog(d));
        EXPECT_FALSE(::IsWindow(hwnd));
        realinput::Click(nullptr, POINT{where.x + 80, where.y + 80}, How());
        testpump::Pump(40);
    }

    size_t damagedBefore = 0;
    std::vector<CDlgBase*> opened;
    std::vector<COrvHandler*> handlers;
};

}  // namespace lifetime
