// Combo boxes in a real dialog under the display server, driven by real pointer and key input: the
// drop-down list opens by its button and by Down, takes the chosen row's name and value, closes on
// Escape, and clearing the items closes the combo box's own list and nothing else.
#include "tests/containers/EditDialogFixture.h"
#include "controls/containers/COrvComboBox.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgPopup.h"
#include "windows/CPopupList.h"
#include "windows/CPopupRef.h"

namespace {

// The drop-down button is the small picture at (198, 25, 218, 45).
const wchar_t kCombo[] =
    L"<combobox name='recent' id='71' pos='20,20,220,50' small-image='skin:edit_btn' value='b'>"
    L"<item name='Alpha' value='a'/><item name='Beta' value='b'/><item name='Gamma' value='c'/></combobox>"
    L"<button name='other' id='72' pos='20,200,100,230' title='Go'/>";

class ComboBoxWindowTest : public EditDialogFixture {
protected:
    void OpenCombo(const std::vector<Preset>& presets = {}) {
        // The pointer waits away from where the list opens: the list's selection follows it.
        realinput::MoveTo(nullptr, POINT{1200, 1000}, realinput::Approach{true, realinput::Rounding::Down, 500});
        Open(kCombo, presets);
        combo = Control<COrvComboBox>(L"recent");
        ASSERT_NE(combo, nullptr);
        combo->SetHandler(&handler);
    }
    void TearDown() override {
        if (combo) combo->SetHandler(nullptr);
        EditDialogFixture::TearDown();
    }
    bool ListShown() {
        CPopupList* list = combo->GetOpenList();
        return list && IsWindowVisible(list->GetSafeHwnd());
    }
    void ClickButton() {
        const CPoint c = combo->GetSmallImageRect().CenterPoint();
        ClickAt(c.x, c.y);
    }
    COrvComboBox* combo = nullptr;
    EditRecordingHandler handler;
};

TEST_F(ComboBoxWindowTest, ButtonOpensTheListAndAClickedRowGivesItsNameAndValue) {
    OpenCombo();
    EXPECT_EQ(combo->GetTitle(), CString(L"Beta"));
    ClickButton();
    ASSERT_TRUE(Until([&] { return ListShown(); }));
    CPopupList* list = combo->GetOpenList();
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetCurSel(), 1);  // the current value's row
    CRect wr;
    GetWindowRect(list->GetSafeHwnd(), &wr);
    POINT below = {20, 50};
    ClientToScreen(hwnd, &below);
    EXPECT_EQ(wr.TopLeft(), CPoint(below));
    EXPECT_EQ(wr.Width(), 200);

    // A second press while it is open opens no second list.
    const int live = CDlgPopup::GetLiveCount();
    combo->OnControlMessage(71, MSG_CONTROL_BUTTON, 1, 1);
    EXPECT_EQ(CDlgPopup::GetLiveCount(), live);
    EXPECT_EQ(combo->GetOpenList(), list);

    realinput::MoveTo(list->GetSafeHwnd(), POINT{40, 2 + 24 * 2 + 12},
                      realinput::Approach{true, realinput::Rounding::Down, 500});
    ASSERT_TRUE(Until([&] { return combo->GetOpenList() && combo->GetOpenList()->GetCurSel() == 2; }));
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(Until([&] { return combo->GetOpenList() == nullptr; }));
    EXPECT_EQ(combo->GetTitle(), CString(L"Gamma"));
    EXPECT_EQ(combo->GetComboValue(), CString(L"c"));
    EXPECT_TRUE(handler.Saw(CPopupList::MSG_LIST_CHOOSE, 71, 2));  // the handlers still hear of it
    EXPECT_EQ(combo->GetButtonState(), COrvEdit::STATE_NORMAL);
    EXPECT_EQ(combo->GetEditWnd(), nullptr);  // read-only: never a native edit
}

TEST_F(ComboBoxWindowTest, ListClosedByAClickElsewhereOpensAgainOnTheNextPress) {
    OpenCombo();
    ClickButton();
    ASSERT_TRUE(Until([&] { return ListShown(); }));
    ClickAt(260, 160);  // the dialog: the list loses the activation and closes itself
    ASSERT_TRUE(Until([&] { return combo->GetOpenList() == nullptr; }));
    ClickButton();
    EXPECT_TRUE(Until([&] { return ListShown(); }));
    EXPECT_EQ(combo->GetComboValue(), CString(L"b"));
}

TEST_F(ComboBoxWindowTest, DownOpensTheListForTheFocusedComboAndEscapeClosesIt) {
    OpenCombo();
    // Down while another control has the focus, or with Ctrl held, opens nothing.
    dialog->SetFocusControl(Control<CControlBase>(L"other"));
    Press(VK_DOWN);
    testpump::Pump(150);
    EXPECT_EQ(combo->GetOpenList(), nullptr);
    dialog->SetFocusControl(nullptr);
    Press(VK_TAB);
    ASSERT_TRUE(Until([&] { return dialog->GetFocusControl() == combo; }));
    realinput::Key(VK_CONTROL, false);
    Press(VK_DOWN);
    realinput::Key(VK_CONTROL, true);
    testpump::Pump(150);
    EXPECT_EQ(combo->GetOpenList(), nullptr);

    Press(VK_DOWN);
    ASSERT_TRUE(Until([&] { return ListShown(); }));
    HWND list = combo->GetOpenList()->GetSafeHwnd();
    SetForegroundWindow(list);
    SetFocus(list);
    testpump::Pump(30);
    Press(VK_ESCAPE);
    ASSERT_TRUE(Until([&] { return combo->GetOpenList() == nullptr; }));
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(combo->GetComboValue(), CString(L"b"));  // nothing chosen
    EXPECT_EQ(combo->GetTitle(), CString(L"Beta"));
}

// Clearing the items used to close whatever popup the dialog kept open, which need not be the
// combo box's list at all.
TEST_F(ComboBoxWindowTest, ClearItemsClosesOnlyItsOwnList) {
    OpenCombo();
    auto* other = new CDlgPopup();
    other->LoadXmlText(L"<popup width='60' height='40'/>");
    dialog->OpenDlgPopup(other, CRect(200, 150, 260, 190), 99, TRUE);
    CPopupRef otherRef(other);
    testpump::Pump(50);
    ASSERT_NE(otherRef.Get(), nullptr);
    combo->ClearItems();
    testpump::Pump(150);
    EXPECT_NE(otherRef.Get(), nullptr);
    EXPECT_EQ(combo->GetItemCount(), 0);
    dialog->CloseDlgPopup();
    ASSERT_TRUE(Until([&] { return otherRef.Get() == nullptr; }));

    combo->AddItem(L"Delta", L"", L"d", 0, CString());
    combo->OnControlMessage(71, MSG_CONTROL_BUTTON, 1, 1);
    ASSERT_TRUE(Until([&] { return ListShown(); }));
    CPopupRef listRef(combo->GetOpenList());
    // An item added while the list is open shows in it too.
    EXPECT_EQ(combo->AddItem(L"Epsilon", L"", L"e", 0, CString()), 2);
    combo->ClearItems();
    EXPECT_EQ(combo->GetOpenList(), nullptr);
    EXPECT_TRUE(Until([&] { return listRef.Get() == nullptr; }));
}

TEST_F(ComboBoxWindowTest, ValuePresetOfTheDialogFillsTheComboBox) {
    OpenCombo({{L"recent", L"value", L"c"}, {L"other", L"value", L"a"}});
    EXPECT_EQ(combo->GetComboValue(), CString(L"c"));
    EXPECT_EQ(combo->GetTitle(), CString(L"Gamma"));
}

// Message 17 deletes a row from the open list only when the combo box has a delete picture.
TEST_F(ComboBoxWindowTest, DeleteReportWithoutADeletePictureDeletesNothing) {
    OpenCombo();
    combo->OnControlMessage(71, MSG_CONTROL_BUTTON, 1, 1);
    ASSERT_TRUE(Until([&] { return ListShown(); }));
    combo->OnControlMessage(71, CPopupList::MSG_LIST_DELETE, 71, 0);
    EXPECT_EQ(combo->GetOpenList()->GetItemCount(), 3);
    combo->SetAttribute(L"del-image", L"skin:edit_btn", FALSE);
    combo->OnControlMessage(71, CPopupList::MSG_LIST_DELETE, 71, 0);
    EXPECT_EQ(combo->GetOpenList()->GetItemCount(), 2);
    EXPECT_EQ(combo->GetItemCount(), 3);  // the combo box's own items are the handler's to change
}

}  // namespace

// A popup that closes when it loses activation hosts the combo box: opening the list takes the
// activation, and the popup stays open while its list is open (deleted, it would delete the combo
// box under its own list); a row taken closes the list and the popup with it.
TEST_F(ComboBoxWindowTest, ListOpenedFromAnAutoClosingPopupKeepsThePopupOpenUntilItCloses) {
    Open(L"");
    auto* host = new CDlgPopup;
    host->SetParentObject(dialog);
    host->LoadXmlText(CString(L"<popup width='240' height='200'>") + kCombo + L"</popup>");
    POINT at = {40, 40};
    ClientToScreen(hwnd, &at);
    ASSERT_TRUE(host->Create(hwnd, CRect(at.x, at.y, at.x + 10, at.y + 10), 1029));
    const CPopupRef ref(host);
    const HWND hostWnd = host->GetSafeHwnd();
    ShowWindow(hostWnd, SW_SHOW);
    SetForegroundWindow(hostWnd);
    ASSERT_TRUE(Until([&] { return GetForegroundWindow() == hostWnd; }));
    // Not the fixture's: this one goes with the popup.
    auto* box = dynamic_cast<COrvComboBox*>(host->GetControl(CString(L"recent")));
    ASSERT_NE(box, nullptr);
    auto listShown = [&] {
        CPopupList* list = ref.Get() ? box->GetOpenList() : nullptr;
        return list && IsWindowVisible(list->GetSafeHwnd());
    };
    const CPoint button = box->GetSmallImageRect().CenterPoint();
    ClickAt(button.x, button.y, hostWnd);
    Until(listShown);
    testpump::Pump(200);
    ASSERT_NE(ref.Get(), nullptr) << "the popup closed as its list opened";
    ASSERT_TRUE(listShown());
    CPopupList* list = box->GetOpenList();
    const CPoint row = list->GetItemRect(0).CenterPoint();
    ClickAt(row.x, row.y, list->GetSafeHwnd());
    EXPECT_TRUE(Until([&] { return !IsWindow(hostWnd); }));
}
