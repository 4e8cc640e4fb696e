// Check boxes and a radio group in a real dialog under the display server: real clicks, Space and
// shortcuts through the input queue, the looks read back from the screen, the reports reaching the
// dialog's handler, and the dialog's "check" presets.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PumpedInput.h"
#include "tests/support/RealInput.h"
#include "controls/basic/CCheckButton.h"
#include "controls/basic/COrvRadioButton.h"
#include "core/system/COrvHandler.h"
#include "windows/CDlgBase.h"
#include <memory>
#include <vector>

namespace {

using namespace ButtonTestSkin;
using namespace testpump;
using pumpedinput::ClickAt;
using pumpedinput::MoveTo;
using realinput::Key;

// The lParam is kept because MSG_BUTTON_CHECK carries the new state in it, 1 for checked and 0 for
// unchecked.
struct Report {
    UINT id;
    UINT msg;
    LPARAM lParam;
};

class RecordingHandler : public COrvHandler {
public:
    LRESULT OnOrvMessage(UINT id, CString, UINT msg, WPARAM, LPARAM lParam) override {
        reports.push_back({id, msg, lParam});
        return 0;
    }
    std::vector<Report> reports;
};

// Reads from the window's client area, so what counts is the picture that was really painted, not
// the state the control holds.
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

// A full key stroke: the second argument of Key is false for down and true for up. Messages are
// pumped after each half so that the dialog sees them in turn.
void Press(WORD vk) {
    Key(vk, false);
    Pump(20);
    Key(vk, true);
    Pump(20);
}

// Over each control's state picture (12 x 12 at its left edge, centred in its 16-pixel height).
const CPoint kBox(16, 18);
// Worked out from the XML: a picture 12 wide from x = 10 has its centre at 16, and a row from y =
// 40 to 56 has its centre at 48. Points must move along when a pos changes.
const CPoint kRadio[3] = {CPoint(16, 48), CPoint(16, 68), CPoint(16, 88)};
const CPoint kOther(116, 48);
const CPoint kPreset(116, 18);
// Below all controls, the lowest of which ends at y = 96, so no control shows its hover look.
const CPoint kAway(170, 120);

// All controls share one image strip, so a frame number means the same look for boxes and radios.
// Groups g and h each start with one checked member.
const wchar_t kXml[] =
    L"<dlg width='200' height='140'><body>"
    L"<chkbtn name='box' id='31' pos='10,10,90,26' image='skin:chk_strip' shortcut='F6'/>"
    L"<radiobtn name='r1' id='41' pos='10,40,90,56' image='skin:chk_strip' group='g' value='one' check='true'/>"
    L"<radiobtn name='r2' id='42' pos='10,60,90,76' image='skin:chk_strip' group='g' value='two'/>"
    L"<radiobtn name='r3' id='43' pos='10,80,90,96' image='skin:chk_strip' group='g' value='three' "
    L"shortcut='F7'/>"
    L"<chkbtn name='preset' id='32' pos='110,10,190,26' image='skin:chk_strip'/>"
    L"<radiobtn name='other' id='44' pos='110,40,190,56' image='skin:chk_strip' group='h' value='x' "
    L"check='true'/>"
    L"</body></dlg>";

class CheckInDialogTest : public ::testing::Test {
protected:
    // Presets are set before Create, when no control exists yet, so the dialog has to keep them
    // and apply them itself. The handler is also in place by then and would see any report they
    // cause.
    void Open(const std::vector<ControlValue>& presets = {}) {
        dialog.reset(new CDlgBase(102, nullptr));
        dialog->SetXmlContent(kXml);
        for (const ControlValue& v : presets) dialog->SetControlValue(v.controlName, v.attribute, v.value);
        dialog->SetHandler(&handler);
        ASSERT_TRUE(dialog->Create(102u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        SetForegroundWindow(hwnd);
        box = dynamic_cast<CCheckButton*>(dialog->GetControl(31u));
        // Relies on the three radios of group g having the consecutive ids 41, 42 and 43.
        for (int i = 0; i < 3; ++i) radio[i] = dynamic_cast<COrvRadioButton*>(dialog->GetControl(41u + i));
        ASSERT_NE(box, nullptr);
        for (COrvRadioButton* r : radio) ASSERT_NE(r, nullptr);
        MoveTo(hwnd, kAway);
        Pump(50);
    }
    void TearDown() override {
        dialog.reset();
        Drain();
    }
    // Waits until the screen shows the frame of cell at the point.
    bool Shows(CPoint p, int cell) {
        // Polls, since the repaint comes some time after the state change. The sampled pixel must
        // equal the frame's colour exactly.
        return PumpUntil([&] { return ScreenPixel(hwnd, p.x, p.y) == kCheckFrames[cell]; }, 2000);
    }
    std::vector<BOOL> RadioChecks() const { return {radio[0]->GetCheck(), radio[1]->GetCheck(), radio[2]->GetCheck()}; }
    // Searches everything recorded so far, not just the latest report. A test that expects the
    // same report twice has to clear the list in between.
    bool Reported(UINT id, UINT msg, LPARAM lParam) {
        return PumpUntil(
            [&] {
                for (const Report& r : handler.reports)
                    if (r.id == id && r.msg == msg && r.lParam == lParam) return true;
                return false;
            },
            2000);
    }

    RecordingHandler handler;
    std::unique_ptr<CDlgBase> dialog;
    HWND hwnd = nullptr;
    CCheckButton* box = nullptr;
    COrvRadioButton* radio[3] = {};
};

TEST_F(CheckInDialogTest, CheckBoxTogglesByClickSpaceAndShortcut) {
    Open();
    EXPECT_TRUE(Shows(kBox, 0));
    MoveTo(hwnd, kBox);
    EXPECT_TRUE(Shows(kBox, 1));

    // The pointer stays on the box after the click, hence frame 4 here and frame 2, plain checked,
    // once it has moved away.
    ClickAt(hwnd, kBox);
    EXPECT_TRUE(box->GetCheck());
    EXPECT_TRUE(Shows(kBox, 4));
    // The lParam is 0 although the box is now checked: a mouse release does not carry the state,
    // unlike the MSG_BUTTON_CHECK sent for keys.
    EXPECT_TRUE(Reported(31, MSG_BUTTON_UP, 0));
    MoveTo(hwnd, kAway);
    EXPECT_TRUE(Shows(kBox, 2));

    // A press on the checked box gives it the focus; its release unchecks it.
    ClickAt(hwnd, kBox);
    EXPECT_FALSE(box->GetCheck());
    EXPECT_TRUE(box->IsFocused());
    // From here on the list holds keyboard reports only, which the loop at the end of the test
    // depends on.
    handler.reports.clear();
    Press(VK_SPACE);
    // The key travels through the input queue, so the state is waited for and not read at once.
    EXPECT_TRUE(PumpUntil([&] { return box->GetCheck() != FALSE; }));
    EXPECT_TRUE(Reported(31, MSG_BUTTON_CHECK, 1));
    // A key sets the plain checked look, pointer or not.
    EXPECT_TRUE(Shows(kBox, 2));

    MoveTo(hwnd, kAway);
    Press(VK_F6);
    EXPECT_TRUE(PumpUntil([&] { return box->GetCheck() == FALSE; }));
    EXPECT_TRUE(Reported(31, MSG_BUTTON_CHECK, 0));
    EXPECT_TRUE(Shows(kBox, 0));
    // Space and the shortcut toggle the box without passing for a mouse press.
    for (const Report& r : handler.reports) EXPECT_NE(r.msg, static_cast<UINT>(MSG_BUTTON_DOWN));
}

TEST_F(CheckInDialogTest, OnlyOneRadioOfTheGroupStaysChecked) {
    Open();
    EXPECT_EQ(RadioChecks(), std::vector<BOOL>({TRUE, FALSE, FALSE}));
    // Any member can be asked for the group's value: the third radio, itself unchecked, answers
    // with the value of the first.
    EXPECT_EQ(radio[2]->GetGroupValue(), L"one");
    EXPECT_TRUE(Shows(kRadio[0], 2));

    ClickAt(hwnd, kRadio[1]);
    // Checking the second radio unchecks the first without a click on it; the screen checks below
    // confirm that both were repainted.
    EXPECT_EQ(RadioChecks(), std::vector<BOOL>({FALSE, TRUE, FALSE}));
    EXPECT_TRUE(Reported(42, MSG_BUTTON_UP, 0));
    EXPECT_EQ(radio[0]->GetGroupValue(), L"two");
    EXPECT_TRUE(Shows(kRadio[0], 0));
    EXPECT_TRUE(Shows(kRadio[1], 4));

    // Clicked again it reports again and stays checked.
    handler.reports.clear();
    // A radio does not toggle like a check box. The list was cleared, so the report found next
    // must come from this second click.
    ClickAt(hwnd, kRadio[1]);
    EXPECT_TRUE(Reported(42, MSG_BUTTON_UP, 0));
    EXPECT_EQ(RadioChecks(), std::vector<BOOL>({FALSE, TRUE, FALSE}));

    MoveTo(hwnd, kAway);
    // The shortcut belongs to the third radio and works while the pointer is away, so the expected
    // look is frame 2 and not 4.
    Press(VK_F7);
    EXPECT_TRUE(PumpUntil([&] { return radio[2]->GetCheck() != FALSE; }));
    EXPECT_EQ(RadioChecks(), std::vector<BOOL>({FALSE, FALSE, TRUE}));
    EXPECT_TRUE(Reported(43, MSG_BUTTON_CHECK, 1));
    EXPECT_EQ(radio[1]->GetGroupValue(), L"three");
    EXPECT_TRUE(Shows(kRadio[1], 0));
    EXPECT_TRUE(Shows(kRadio[2], 2));

    // The other group kept its member.
    EXPECT_TRUE(dynamic_cast<COrvRadioButton*>(dialog->GetControl(44u))->GetCheck());
    EXPECT_TRUE(Shows(kOther, 2));
}

TEST_F(CheckInDialogTest, CheckPresetsApplyOnceTheControlsExist) {
    // The last entry names a control that does not exist; the dialog must still open and apply the
    // others.
    Open({{L"preset", L"check", L"true"},
          {L"r3", L"check", L"true"},
          {L"other", L"check", L"1"},
          {L"nobody", L"check", L"true"}});
    auto* preset = dynamic_cast<CCheckButton*>(dialog->GetControl(32u));
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->GetCheck());
    // A radio preset unchecks the rest of its group; only "true" checks.
    EXPECT_EQ(RadioChecks(), std::vector<BOOL>({FALSE, FALSE, TRUE}));
    // The XML checks this radio, and the preset value "1" unchecks it again, so a preset overrides
    // the layout.
    EXPECT_FALSE(dynamic_cast<COrvRadioButton*>(dialog->GetControl(44u))->GetCheck());
    EXPECT_TRUE(Shows(kPreset, 2));
    EXPECT_TRUE(Shows(kRadio[2], 2));
    EXPECT_TRUE(Shows(kRadio[0], 0));
    EXPECT_TRUE(Shows(kOther, 0));
    // Presets report nothing.
    EXPECT_TRUE(handler.reports.empty());
}

}  // namespace
