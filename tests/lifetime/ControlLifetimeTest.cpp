// Handlers that delete what reports to them: every kind that reports a press, release, check,
// value or link, in a real dialog under real mouse input, whose handler removes the control, its
// row or its panel inside the report. Freed memory is poisoned (PoisonedHeap), so a control or a
// router that touches itself after the report faults here instead of reading stale bytes.
#include <gtest/gtest.h>
#include "controls/items/COrvGridCtrl.h"
#include "controls/items/COrvListCtrl.h"
#include "controls/items/COrvTreeCtrl.h"
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "tests/lifetime/LifetimeEnvironment.h"
#include "tests/lifetime/PoisonedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <cstdio>
#include <functional>
#include <string>

namespace {

const UINT kTemplate = lifetime::kTemplate;
const UINT kControlId = 60;

// What the handler takes away inside the report.
enum class Removes { Control, Panel, Row };

class DeletingHandler : public COrvHandler {
public:
    LRESULT OnOrvMessage(UINT id, CString, UINT msg, WPARAM wParam, LPARAM) override {
        if (id != kControlId) return 0;
        if (removed) {
            ++reportsAfterRemoval;
            return 0;
        }
        if (msg != trigger) return 0;
        removed = true;
        if (remove) remove(wParam);
        return 0;
    }
    void Reset(UINT message, std::function<void(WPARAM)> removal) {
        trigger = message;
        remove = std::move(removal);
        removed = false;
        reportsAfterRemoval = 0;
    }
    UINT trigger = 0;
    std::function<void(WPARAM)> remove;
    bool removed = false;
    int reportsAfterRemoval = 0;
};

struct Case {
    LPCWSTR kind;
    // The control's element, with id 60 and name 'c', lying at (20, 20) in the dialog.
    LPCWSTR xml;
    POINT at;
    UINT trigger;
    // The right button instead of the left.
    bool right = false;
    // When set: the press at at drags to here before the release.
    POINT dragTo = {0, 0};
};

// Every kind the factory makes that reports a press, release, check, value or link.
const Case kCases[] = {
    {L"button down", L"<button id='60' name='c' pos='20,20,120,50' title='B'/>", {50, 35}, MSG_BUTTON_DOWN},
    {L"button up", L"<button id='60' name='c' pos='20,20,120,50' title='B'/>", {50, 35}, MSG_BUTTON_UP},
    {L"imgbtn up", L"<imgbtn id='60' name='c' pos='20,20,120,50' image='btn.bmp'/>", {50, 35}, MSG_BUTTON_UP},
    {L"textbtn down", L"<textbtn id='60' name='c' pos='20,20,120,50' title='Delete'/>", {30, 30}, MSG_BUTTON_DOWN},
    {L"textbtn up", L"<textbtn id='60' name='c' pos='20,20,120,50' title='Delete'/>", {30, 30}, MSG_BUTTON_UP},
    {L"linkbtn up", L"<linkbtn id='60' name='c' pos='20,20,120,50' title='Delete'/>", {30, 30}, MSG_BUTTON_UP},
    {L"hidebtn up", L"<hidebtn id='60' name='c' pos='20,20,220,50' title='Hide'/>", {36, 27}, MSG_BUTTON_UP},
    {L"chkbtn up", L"<chkbtn id='60' name='c' pos='20,20,120,50' title='C'/>", {30, 30}, MSG_BUTTON_UP},
    {L"radiobtn up",
     L"<radiobtn id='60' name='c' pos='20,20,120,50' title='R' group='g' value='1'/>",
     {30, 30},
     MSG_BUTTON_UP},
    {L"selectbox down",
     L"<selectbox id='60' name='c' pos='20,20,120,70' col='2' row='1'><item color='C80000'/><item color='00C800'/>"
     L"</selectbox>",
     {90, 45},
     MSG_BUTTON_DOWN},
    {L"slider value",
     L"<slider id='60' name='c' pos='20,20,220,50' maxvalue='100' value='0'/>",
     {180, 35},
     MSG_SCROLL_CHANGE},
    {L"scroll value",
     L"<scrollv id='60' name='c' pos='20,20,36,220' maxrange='1000' pagerange='100'/>",
     {28, 200},
     MSG_SCROLL_CHANGE},
    {L"scroll drag",
     L"<scrollv id='60' name='c' pos='20,20,36,220' maxrange='1000' pagerange='100'/>",
     {28, 25},
     MSG_SCROLL_CHANGE,
     false,
     {28, 120}},
    {L"edit press", L"<edit id='60' name='c' pos='20,20,220,50'/>", {60, 35}, MSG_CONTROL_BUTTON},
    {L"edit small button",
     L"<edit id='60' name='c' pos='20,20,220,50' small-image='btn.bmp'/>",
     {210, 35},
     MSG_CONTROL_BUTTON},
    {L"combobox press",
     L"<combobox id='60' name='c' pos='20,20,220,50'><item name='a' value='1'/></combobox>",
     {60, 35},
     MSG_CONTROL_BUTTON},
    {L"richedit press", L"<richedit id='60' name='c' pos='20,20,220,120'/>", {60, 60}, MSG_CONTROL_BUTTON},
    {L"tabctrl tab",
     L"<tabctrl id='60' name='c' pos='20,20,320,200' tab-height='30' item-width='80'>"
     L"<tab name='one' title='One' pos='0,30,-0,-0'/><tab name='two' title='Two' pos='0,30,-0,-0'/></tabctrl>",
     {140, 35},
     MSG_BUTTON_DOWN},
    {L"listctrl row",
     L"<listctrl id='60' name='c' pos='20,20,220,160' row-height='20'><row id='a'/><row id='b'/>"
     L"<row id='d'/></listctrl>",
     {80, 50},
     MSG_BUTTON_DOWN},
    {L"gridctrl row",
     L"<gridctrl id='60' name='c' pos='20,20,320,200' row-height='20'><column title='A' width='150'/>"
     L"<row id='1'><item title='x'/></row><row id='2'><item title='y'/></row><row id='3'><item title='z'/></row>"
     L"</gridctrl>",
     {80, 55},
     MSG_BUTTON_DOWN},
    {L"gridctrl right",
     L"<gridctrl id='60' name='c' pos='20,20,320,200' row-height='20'><column title='A' width='150'/>"
     L"<row id='1'><item title='x'/></row><row id='2'><item title='y'/></row><row id='3'><item title='z'/></row>"
     L"</gridctrl>",
     {80, 55},
     MSG_MOUSE_RUP,
     true},
    {L"gridctrl link",
     L"<gridctrl id='60' name='c' pos='20,20,320,200' row-height='20'><column title='A' width='150'/>"
     L"<row id='1'><item link='open'/></row><row id='2'><item link='open'/></row><row id='3'><item link='open'/></row>"
     L"</gridctrl>",
     {30, 55},
     MSG_BUTTON_DOWN},
    {L"treectrl node",
     L"<treectrl id='60' name='c' pos='20,20,280,170' row-height='30'><column title='n'/>"
     L"<node id='a'><item title='a'/></node><node id='b'><item title='b'/></node></treectrl>",
     {120, 40},
     MSG_BUTTON_DOWN},
};

bool IsItemKind(const Case& c) {
    const CString kind = c.kind;
    return kind.Find(L"listctrl") == 0 || kind.Find(L"gridctrl") == 0 || kind.Find(L"treectrl") == 0;
}

class ControlLifetimeTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (dialog) OrvSystem::Instance()->RemoveOrvDialog(dialog);
        testpump::Pump(20);
    }
    // The control sits in the panel 'inner', which sits in the panel 'outer'.
    void Open(const Case& c) {
        // A fault ends the program: this line says which case it was in.
        std::fprintf(stderr, "lifetime case: %s\n", CString(c.kind).ToUtf8().c_str());
        dialog = new CDlgBase(kTemplate, nullptr);
        CString xml =
            L"<dlg width='400' height='300' crbk='FFFFFF'><body><div name='outer' pos='0,0,-0,-0'>"
            L"<div name='inner' pos='0,0,-0,-0'>";
        xml += c.xml;
        xml += L"</div></div></body></dlg>";
        dialog->SetXmlContent(xml);
        ASSERT_TRUE(dialog->Create(kTemplate, nullptr));
        OrvSystem::Instance()->AddOrvDialog(dialog);
        hwnd = dialog->GetSafeHwnd();
        dialog->ShowWindow(SW_SHOW);
        SetForegroundWindow(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(60);
        control = dialog->GetControl(kControlId);
        ASSERT_NE(control, nullptr) << c.kind;
        control->SetHandler(&handler);
    }
    realinput::Approach How() {
        realinput::Approach how;
        how.waitMs = 1000;
        return how;
    }
    // Moves onto the point from beside it, then presses and releases there.
    void Gesture(const Case& c) {
        realinput::MoveTo(hwnd, POINT{c.at.x + 4, c.at.y + 2}, How());
        testpump::Pump(30);
        realinput::MoveTo(hwnd, c.at, How());
        testpump::Pump(30);
        if (c.right) {
            realinput::Buttons({MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
        } else if (c.dragTo.x) {
            realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
            testpump::Pump(30);
            for (int step = 1; step <= 4; ++step) {
                realinput::MoveTo(
                    hwnd, POINT{c.at.x + (c.dragTo.x - c.at.x) * step / 4, c.at.y + (c.dragTo.y - c.at.y) * step / 4},
                    How());
                testpump::Pump(20);
            }
            realinput::Buttons({MOUSEEVENTF_LEFTUP});
        } else {
            realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
        }
        testpump::PumpUntil([&] { return handler.removed; }, 1500);
        testpump::Pump(60);
    }
    // After the removal the window goes on: moves, presses, a wheel turn and a repaint over the
    // place where the control was.
    void KeepUsing(const Case& c) {
        for (int i = 0; i < 2; ++i) {
            realinput::MoveTo(hwnd, POINT{c.at.x + 6, c.at.y + 3}, How());
            realinput::Click(hwnd, c.at, How());
            realinput::Wheel(hwnd, c.at, -120, How());
            testpump::Pump(40);
        }
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        testpump::Pump(40);
    }
    void Close() {
        OrvSystem::Instance()->RemoveOrvDialog(dialog);
        dialog = nullptr;
        testpump::Pump(20);
    }
    CControlBase* Panel(LPCWSTR name) { return dialog->GetControl(CString(name)); }

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
    CControlBase* control = nullptr;
    DeletingHandler handler;
};

// The harness itself: a freed block reads as poison, so a read through a stale pointer is caught.
TEST(PoisonedHeapTest, FreedBlocksArePoisonedAndHeldBack) {
    struct Probe {
        virtual ~Probe() = default;
        int value = 7;
    };
    const size_t freedBefore = poisonedheap::FreedCount();
    Probe* p = new Probe;
    // Kept as a number, so the compiler does not take the reads below for a mistake.
    volatile uintptr_t address = reinterpret_cast<uintptr_t>(p);
    delete p;
    volatile unsigned char* bytes = reinterpret_cast<unsigned char*>(address);
    EXPECT_EQ(poisonedheap::FreedCount(), freedBefore + 1);
    EXPECT_GT(poisonedheap::QuarantinedCount(), 0u);
    for (size_t i = 0; i < sizeof(Probe); ++i) EXPECT_EQ(bytes[i], poisonedheap::kPoison) << i;
    // A write after the delete is found.
    const size_t damaged = poisonedheap::DamagedCount();
    bytes[0] = 1;
    EXPECT_EQ(poisonedheap::DamagedCount(), damaged + 1);
}

// The control, or the panel it lies in, goes inside the report.
TEST_F(ControlLifetimeTest, HandlerRemovesTheReportingControlOrItsPanel) {
    for (const bool panel : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(::testing::Message() << CString(c.kind).ToUtf8() << (panel ? " its panel" : " itself"));
            const size_t damagedBefore = poisonedheap::DamagedCount();
            handler.Reset(c.trigger, [&, panel](WPARAM) {
                if (panel)
                    EXPECT_TRUE(Panel(L"outer")->RemoveControl(Panel(L"inner")));
                else
                    EXPECT_TRUE(Panel(L"inner")->RemoveControl(control));
            });
            Open(c);
            if (!control) continue;
            Gesture(c);
            EXPECT_TRUE(handler.removed) << "no report came";
            EXPECT_EQ(dialog->GetControl(kControlId), nullptr);
            EXPECT_EQ(Panel(L"inner") == nullptr, panel);
            EXPECT_EQ(dialog->GetPendingDeleteCount(), 0u);
            KeepUsing(c);
            EXPECT_EQ(handler.reportsAfterRemoval, 0);
            Close();
            EXPECT_EQ(poisonedheap::DamagedCount(), damagedBefore) << "freed memory was written to";
        }
    }
}

// The item controls' own rows: the reported row, or all of them, go inside the report.
TEST_F(ControlLifetimeTest, HandlerDeletesTheReportedRow) {
    for (const bool all : {false, true}) {
        for (const Case& c : kCases) {
            if (!IsItemKind(c)) continue;
            SCOPED_TRACE(::testing::Message() << CString(c.kind).ToUtf8() << (all ? " all rows" : " one row"));
            const size_t damagedBefore = poisonedheap::DamagedCount();
            handler.Reset(c.trigger, [&, all](WPARAM row) {
                if (auto* list = dynamic_cast<COrvListCtrl*>(control)) {
                    if (all)
                        list->ClearItems();
                    else
                        EXPECT_TRUE(list->DeleteItem(static_cast<int>(row)));
                } else if (auto* grid = dynamic_cast<COrvGridCtrl*>(control)) {
                    if (all)
                        while (grid->GetRowCount() > 0) grid->DeleteRow(0);
                    else
                        EXPECT_TRUE(grid->DeleteRow(static_cast<int>(row)));
                } else if (auto* tree = dynamic_cast<COrvTreeCtrl*>(control)) {
                    if (all)
                        tree->ClearNodes();
                    else
                        EXPECT_TRUE(tree->DeleteNode(static_cast<int>(row)));
                }
            });
            Open(c);
            if (!control) continue;
            Gesture(c);
            EXPECT_TRUE(handler.removed) << "no report came";
            KeepUsing(c);
            Close();
            EXPECT_EQ(poisonedheap::DamagedCount(), damagedBefore) << "freed memory was written to";
        }
    }
}

}  // namespace
