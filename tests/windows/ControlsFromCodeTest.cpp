// The program of docs/controls-from-code.md, run against real dialogs: the page's code blocks are
// the handlers and skin files below as they are (the first test compares them), and the other tests
// call its recipes and check what they did to the controls.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/PumpedInput.h"
#include "tests/support/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "core/model/CControlBaseFont.h"
#include <sstream>
#include <string>
#include <vector>

// ---------------------------------------------------------------- the page's program

#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "controls/basic/CCheckButton.h"
#include "controls/basic/COrvProgress.h"
#include "controls/basic/COrvRadioButton.h"
#include "controls/basic/COrvSlider.h"
#include "controls/containers/COrvComboBox.h"
#include "controls/containers/COrvEdit.h"
#include "controls/containers/COrvRichEdit.h"
#include "controls/containers/COrvTabCtrl.h"
#include "controls/items/COrvGridCtrl.h"
#include "controls/items/COrvListCtrl.h"
#include "controls/items/COrvTreeCtrl.h"
#include "windows/CDlgBase.h"
#include "windows/COrvMenu.h"

// The main dialog's handler: every recipe of the page is one of its methods.
class CMainHandler : public COrvHandler {
public:
    void OnInit() override;
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT timerId, CString timerName) override;

    void FillGrid();
    void AddFromEdit();
    void DeleteSelected();
    void SortByName();
    void OpenGridMenu();
    void FillList();
    void FillTree();
    void ReadTreeSelection();
    void SetValues();
    void ReadChoices();
    void SetTexts();
    void OpenDetails();
    void ShowTray();
    void PickUnit();
    void ReadGreeting();
    void AddCheckedFolders();
    CRect GridRowInWindow(int row);
    CRect NodeInWindow(CString nodeId, BOOL checkBox);
    void AskForName();

    // What the recipes read, kept for the rest of the program.
    int deletions = 0;
    BOOL askBeforeDeleting = FALSE;
    int zoom = 0;
    CString size;
    CString notes;
    CString selectedNode;
    CString unit;
    CString greeting;
    CString askedName;
};

// The details window's handler: it closes its own window.
class CDetailsHandler : public COrvHandler {
public:
    void OnInit() override;
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT timerId, CString timerName) override;
};

void CMainHandler::OnInit() {
    FillGrid();
    // Served by the main dialog (the first one listed): its ticks come to OnTimer below.
    OrvSystem::AddOrvTimer(20, L"progress.step", TRUE);
}

void CMainHandler::OnTimer(UINT timerId, CString timerName) {
    // Every handler gets every named tick: each one picks its own by name.
    if (timerName != L"progress.step") return;
    auto* progress = dynamic_cast<COrvProgress*>(GetControl(L"progress"));
    if (!progress) return;
    progress->SetProgress(progress->GetProgress() + 1);
    if (progress->GetProgress() >= progress->GetMaxProgress()) OrvSystem::RemoveOrvTimerById(timerId);
}

LRESULT CMainHandler::OnOrvMessage(UINT, CString name, UINT msg, WPARAM wParam, LPARAM) {
    if (name == L"btn.add" && msg == MSG_BUTTON_UP) AddFromEdit();
    if (name == L"btn.delete" && msg == MSG_BUTTON_UP) DeleteSelected();
    // wParam: the row under the pointer; lParam: its column.
    if (name == L"grid" && msg == MSG_MOUSE_RUP) OpenGridMenu();
    // The menu's items: they report here while the menu has this handler.
    if (name == L"menu.delete" && msg == MSG_BUTTON_UP) DeleteSelected();
    if (name == L"menu.details" && msg == MSG_BUTTON_UP) OpenDetails();
    // Every change of the current tab, with the new tab's index.
    if (name == L"tabs" && msg == MSG_BUTTON_DOWN) SetControlTitle(L"status", wParam == 0 ? L"Options" : L"More");
    return 0;
}

void CMainHandler::FillGrid() {
    auto* grid = dynamic_cast<COrvGridCtrl*>(GetControl(L"grid"));
    if (!grid) return;
    grid->ClearRows();
    for (int i = 0; i < 5000; ++i) {
        CString name;
        name.Format(L"Order %04d", i);
        // -1 appends; the id is the program's own key of the row.
        const int row = grid->InsertRow(-1, name);
        grid->SetSubItem(row, 0, name);
        grid->SetSubItem(row, 1, i % 2 ? L"open" : L"shipped");
    }
}

void CMainHandler::AddFromEdit() {
    auto* grid = dynamic_cast<COrvGridCtrl*>(GetControl(L"grid"));
    const CString name = GetControlTitle(L"edit.name");
    if (!grid || name.IsEmpty()) return;
    const int row = grid->InsertRow(0, name);
    grid->SetSubItem(row, 0, name);
    grid->SetSubItem(row, 1, L"new");
    grid->EnsureVisible(row);
    SetControlTitle(L"edit.name", L"");
}

void CMainHandler::DeleteSelected() {
    auto* grid = dynamic_cast<COrvGridCtrl*>(GetControl(L"grid"));
    // The row last pressed (the grid has down-row="1"), -1 when none.
    const int row = grid ? grid->GetSelectedRow() : -1;
    if (row < 0) return;
    CString question;
    question.Format(L"Delete %s?", grid->GetItemText(row, 0).GetString());
    CDlgBase* dialog = OrvSystem::GetOwnerDialog(GetAttachedObject());
    if (OrvSystem::OrvMessageBox(dialog, question, L"Delete", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (grid->DeleteRow(row)) ++deletions;
}

void CMainHandler::SortByName() {
    auto* grid = dynamic_cast<COrvGridCtrl*>(GetControl(L"grid"));
    if (grid) grid->SortItemsByText(0, FALSE);
}

void CMainHandler::OpenGridMenu() {
    CDlgBase* dialog = OrvSystem::GetOwnerDialog(GetAttachedObject());
    if (!dialog) return;
    CPoint at;
    ::GetCursorPos(&at);
    // The menu opens at a screen point and takes this handler until it closes.
    COrvMenu::Open(L"menu_grid", dialog, dialog->GetSafeHwnd(), at, this, nullptr, nullptr);
}

void CMainHandler::FillList() {
    auto* list = dynamic_cast<COrvListCtrl*>(GetControl(L"list"));
    if (!list) return;
    list->ClearItems();
    // Title, check box (-1: none, 0 or 1: shown), text colour (0: the list's), picture cell, two links and
    // their actions, back colour.
    list->InsertItem(-1, L"Backups", 1, Gdiplus::Color(0), -1, L"", L"", L"", L"", Gdiplus::Color(0));
    list->InsertItem(-1, L"Reports", 0, Gdiplus::Color(0), -1, L"", L"", L"", L"", Gdiplus::Color(0));
    list->InsertItem(-1, L"Drafts", 0, Gdiplus::Color(0), -1, L"", L"", L"", L"", Gdiplus::Color(0));
    list->SetItemCheck(1, 1);
    list->DeleteItem(2);
    const CString first = list->GetItemInfo(0)->strTitle;
    SetControlTitle(L"status", first);
}

void CMainHandler::FillTree() {
    auto* tree = dynamic_cast<COrvTreeCtrl*>(GetControl(L"tree"));
    if (!tree) return;
    tree->ClearNodes();
    // Parent 0 makes a top-level node; the answer is the new node's id.
    const int root = tree->InsertNode(0, L"docs", L"Documents");
    tree->InsertNode(root, L"letters", L"Letters");
    const int old = tree->InsertNode(root, L"old", L"Old");
    tree->SetNodeCheck(old, 1);
    tree->DeleteNode(tree->FindNode(L"letters"));
}

void CMainHandler::ReadTreeSelection() {
    auto* tree = dynamic_cast<COrvTreeCtrl*>(GetControl(L"tree"));
    // The selection is a position in the node list (-1: none); the node there has the id.
    const TreeNodeInfo* selected = tree ? tree->GetNodeAt(tree->GetSelectedRow()) : nullptr;
    // Column 0 holds the node's title: the tree needs at least one column.
    const TreeItemInfo* item = selected ? tree->GetItemInfo(selected->nNodeId, 0) : nullptr;
    selectedNode = item ? CString(item->strTitle) : CString();
}

void CMainHandler::SetValues() {
    if (auto* progress = dynamic_cast<COrvProgress*>(GetControl(L"progress"))) progress->SetProgress(50);
    auto* slider = dynamic_cast<COrvSlider*>(GetControl(L"slider.zoom"));
    // Cut to the maximum; the answer is the value the slider took.
    if (slider) zoom = slider->SetValue(slider->GetMaxValue() + 10);
}

void CMainHandler::ReadChoices() {
    auto* confirm = dynamic_cast<CCheckButton*>(GetControl(L"check.confirm"));
    askBeforeDeleting = confirm && confirm->GetCheck();
    auto* large = dynamic_cast<COrvRadioButton*>(GetControl(L"radio.large"));
    // Checking one member unchecks the others; no report is sent for a change made from code.
    if (large) large->SetCheck(TRUE);
    size = large ? large->GetGroupValue() : CString();
}

void CMainHandler::SetTexts() {
    SetControlTitle(L"edit.name", L"Order 9999");
    auto* rich = dynamic_cast<COrvRichEdit*>(GetControl(L"notes"));
    if (!rich) return;
    rich->SetText(L"First line");
    rich->AppendText(L"\r\nSecond line");
    notes = rich->GetText();
}

void CMainHandler::OpenDetails() {
    CDlgBase* dialog = OrvSystem::GetOwnerDialog(GetAttachedObject());
    // Modeless: made, listed and shown now; null when the skin has no such dialog.
    CDlgBase* details = OrvSystem::CreateOrvDialog(L"dlg_details", dialog, CString(), FALSE, 0, TRUE);
    if (!details) return;
    // Its window exists already: TRUE runs the new handler's OnInit now.
    OrvSystem::RegisterHandler(details, new CDetailsHandler(), CString(), TRUE);
}

void CDetailsHandler::OnInit() {
    // The dialog's own timer: it stops when the dialog goes.
    if (CDlgBase* details = OrvSystem::GetOwnerDialog(GetAttachedObject()))
        details->StartTimer(100, L"details.tick", TRUE);
}

void CDetailsHandler::OnTimer(UINT, CString timerName) {
    if (timerName != L"details.tick") return;
    SetControlTitle(L"details.text", L"Ticked");
}

LRESULT CDetailsHandler::OnOrvMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) {
    if (name != L"btn.done" || msg != MSG_BUTTON_UP) return 0;
    // Safe from here: the window is hidden and unlisted now, and deleted once this report returns.
    OrvSystem::Instance()->RemoveOrvDialog(OrvSystem::GetOwnerDialog(GetAttachedObject()));
    // This handler goes too, once this report has returned.
    OrvSystem::Instance()->RemoveOrvHandler(this);
    return 0;
}

void CMainHandler::ShowTray() {
    // An icon resource number or a skin file, the tip, and the menu its right button opens.
    if (!OrvSystem::Instance()->InitTray(this, L"301", L"Orders", L"menu_grid")) return;
    OrvSystem::Instance()->SetTrayTip(L"5000 orders");
}

void CMainHandler::PickUnit() {
    auto* combo = dynamic_cast<COrvComboBox*>(GetControl(L"combo.unit"));
    if (!combo) return;
    combo->ClearItems();
    // The name shown, a second line for the list, the value the program reads, a picture cell and file.
    combo->AddItem(L"Pieces", L"", L"pcs", -1, L"");
    combo->AddItem(L"Boxes", L"", L"box", -1, L"");
    // Chooses by value: the text becomes that item's name (empty when no item has the value).
    combo->SetComboValue(L"box");
    unit = combo->GetComboValue();
}

void CMainHandler::ReadGreeting() {
    // The text of the program's language: the last entry of the name whose lang is empty or that
    // language; empty when none is.
    greeting = OrvSystem::GetString(L"greeting");
}

void CMainHandler::AddCheckedFolders() {
    auto* tree = dynamic_cast<COrvTreeCtrl*>(GetControl(L"tree"));
    if (!tree) return;
    // The last argument is the check box: -1 none, 0 shown unchecked, 1 shown checked (it is
    // drawn only when the tree has img-check).
    const int mail = tree->InsertNode(0, L"mail", L"Mail", FALSE, -1, Gdiplus::Color(0), CString(), -1, CString(), 0);
    tree->InsertNode(mail, L"sent", L"Sent", FALSE, -1, Gdiplus::Color(0), CString(), -1, CString(), 1);
}

CRect CMainHandler::GridRowInWindow(int row) {
    auto* grid = dynamic_cast<COrvGridCtrl*>(GetControl(L"grid"));
    if (!grid) return CRect();
    // Content coordinates: row i spans i x row height from the top of the rows, below the header.
    CRect rc = grid->GetRowRect(row);
    if (rc.IsRectEmpty()) return rc;
    const CRect at = grid->GetRect();
    rc.OffsetRect(at.left, at.top + grid->GetHeaderHeight() - grid->GetVerticalOffset());
    return rc;
}

CRect CMainHandler::NodeInWindow(CString nodeId, BOOL checkBox) {
    auto* tree = dynamic_cast<COrvTreeCtrl*>(GetControl(L"tree"));
    // Laid out first; rc and rcCheck are content coordinates: the rows stacked from the tree's top.
    const TreeNodeInfo* node = tree ? tree->GetNodeInfo(tree->FindNode(nodeId)) : nullptr;
    if (!node || node->nVisibleRow < 0) return CRect();  // no such node, or folded away
    CRect rc = checkBox ? node->rcCheck : node->rc;
    if (rc.IsRectEmpty()) return rc;
    const CRect at = tree->GetRect();
    rc.OffsetRect(at.left, at.top - tree->GetVirtualTop());
    return rc;
}

void CMainHandler::AskForName() {
    CDlgBase* dialog = OrvSystem::GetOwnerDialog(GetAttachedObject());
    // Modal: made and listed now, its window made by DoModal; template 0 takes the parent's.
    CDlgBase* ask = OrvSystem::CreateOrvDialog(L"dlg_ask", dialog, CString(), TRUE, 0, TRUE);
    if (!ask) return;
    // Its button.ok ends the run with IDOK and reports nothing: the answer is read from the
    // dialog's controls, which live on after DoModal until the dialog is removed.
    if (ask->DoModal() == IDOK) {
        auto* name = dynamic_cast<CControlBaseFont*>(ask->GetControl(CString(L"ask.name")));
        askedName = name ? name->GetTitle() : CString();
    }
    OrvSystem::Instance()->RemoveOrvDialog(ask);
}

// ---------------------------------------------------------------- its skin

namespace {

const char kResourceXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="xml" name="dlg_main" file="xml\dlg_main.xml"/>
  <res type="xml" name="dlg_details" file="xml\dlg_details.xml"/>
  <res type="xml" name="menu_grid" file="xml\menu_grid.xml"/>
  <res type="xml" name="dlg_msgbox" file="xml\dlg_msgbox.xml"/>
  <res type="xml" name="dlg_ask" file="xml\dlg_ask.xml"/>
  <res type="str" name="greeting" value="Hello"/>
  <res type="str" name="greeting" value="你好" lang="zh-cn"/>
</root>
)";

const char kMainXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="dlg_main" title="Orders" width="640" height="520" appwin="1" crbk="F4F6F8">
  <body>
    <gridctrl name="grid" pos="10,10,-10,230" row-height="24" header-height="24" down-row="1">
      <column title="Order" width="300"/>
      <column title="State"/>
    </gridctrl>
    <edit name="edit.name" pos="10,240,300,266"/>
    <button name="btn.add" pos="310,240,400,266" title="Add"/>
    <button name="btn.delete" pos="410,240,500,266" title="Delete"/>
    <progress name="progress" pos="10,274,-10,290" max-value="100"/>
    <text name="status" pos="10,296,-10,316" title=""/>
    <tabctrl name="tabs" pos="10,320,-10,-10" tab-height="24">
      <tab name="tab.options" title="Options" pos="0,24,-0,-0">
        <chkbtn name="check.confirm" pos="10,10,200,30" title="Ask before deleting" check="true"/>
        <radiobtn name="radio.small" pos="10,40,100,60" title="Small" group="size" value="small" check="true"/>
        <radiobtn name="radio.large" pos="110,40,200,60" title="Large" group="size" value="large"/>
        <slider name="slider.zoom" pos="10,70,300,90" max-value="200" value="100"/>
        <combobox name="combo.unit" pos="310,10,450,34"/>
      </tab>
      <tab name="tab.more" title="More" pos="0,24,-0,-0">
        <listctrl name="list" pos="0,0,200,-0"/>
        <treectrl name="tree" pos="210,0,400,-0" row-height="24" img-check="check.png">
          <column title="Folder"/>
        </treectrl>
        <richedit name="notes" pos="410,0,-0,-0" multiline="1"/>
      </tab>
    </tabctrl>
  </body>
</dlg>
)";

const char kDetailsXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="dlg_details" title="Details" width="300" height="160" crbk="FFFFFF">
  <body>
    <text name="details.text" pos="10,10,-10,40" title=""/>
    <button name="btn.done" pos="-100,-40,-10,-10" title="Done"/>
  </body>
</dlg>
)";

const char kAskXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="dlg_ask" title="Name" width="300" height="120" crbk="FFFFFF">
  <body>
    <edit name="ask.name" pos="10,10,-10,36"/>
    <button name="button.ok" pos="-100,-40,-10,-10" title="OK"/>
  </body>
</dlg>
)";

const char kMenuXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<menu name="menu_grid" width="160">
  <menuitem name="menu.details" title="Details..."/>
  <menuitem name="menu.delete" title="Delete"/>
</menu>
)";

// A box of the smallest kind docs/skins.md describes: the text and the two groups the tests use.
const char kMessageBoxXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="dlg_msgbox" width="300" height="160" crbk="FFFFFF">
  <body>
    <text name="msgbox.text" pos="50,40,-10,90"/>
    <div name="msgbox.type.0" pos="0,-50,-0,-0">
      <button name="button.ok" pos="-90,10,-10,-10" title="OK"/>
    </div>
    <div name="msgbox.type.4" pos="0,-50,-0,-0" show="0">
      <button name="button.yes" pos="-180,10,-100,-10" title="Yes"/>
      <button name="button.no" pos="-90,10,-10,-10" title="No"/>
    </div>
  </body>
</dlg>
)";

const UINT kTemplate = 102;

// ---------------------------------------------------------------- the page against this file

// The file's text without its carriage returns.
std::string ReadText(const char* unixPath) {
    std::string out;
    for (char c : testfiles::ReadBytes(testfiles::WinPath(unixPath)))
        if (c != '\r') out += c;
    return out;
}

// The fenced blocks of one language, each with its final line break.
std::vector<std::string> Blocks(const std::string& markdown, const std::string& language) {
    std::vector<std::string> blocks;
    std::istringstream lines(markdown);
    std::string line, block;
    bool inside = false, wanted = false;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            if (!inside) {
                inside = true;
                wanted = line.substr(3) == language;
                block.clear();
            } else {
                inside = false;
                if (wanted) blocks.push_back(block);
            }
            continue;
        }
        if (inside) block += line + "\n";
    }
    return blocks;
}

TEST(ControlsFromCodeGuide, EveryCodeBlockOfThePageIsInThisTest) {
    const std::string page = ReadText(ORV_SOURCE_ROOT "/docs/controls-from-code.md");
    const std::string source = ReadText(ORV_SOURCE_ROOT "/tests/windows/ControlsFromCodeTest.cpp");
    ASSERT_FALSE(page.empty());
    ASSERT_FALSE(source.empty());
    size_t checked = 0;
    for (const char* language : {"cpp", "xml"}) {
        for (const std::string& block : Blocks(page, language)) {
            EXPECT_NE(source.find(block), std::string::npos) << "not in the test:\n" << block;
            ++checked;
        }
    }
    EXPECT_GE(checked, 10u);
}

// ---------------------------------------------------------------- the recipes at work

using namespace testpump;

class ControlsFromCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        folder = testfiles::TempFolder(L"controls_from_code");
        ::CreateDirectoryW(folder + L"xml", nullptr);
        ASSERT_TRUE(testfiles::WriteBytes(folder + L"xml\\resource.xml", kResourceXml, sizeof(kResourceXml) - 1));
        ASSERT_TRUE(testfiles::WriteBytes(folder + L"xml\\dlg_main.xml", kMainXml, sizeof(kMainXml) - 1));
        ASSERT_TRUE(testfiles::WriteBytes(folder + L"xml\\dlg_details.xml", kDetailsXml, sizeof(kDetailsXml) - 1));
        ASSERT_TRUE(testfiles::WriteBytes(folder + L"xml\\menu_grid.xml", kMenuXml, sizeof(kMenuXml) - 1));
        ASSERT_TRUE(testfiles::WriteBytes(folder + L"xml\\dlg_msgbox.xml", kMessageBoxXml, sizeof(kMessageBoxXml) - 1));
        ASSERT_TRUE(testfiles::WriteBytes(folder + L"xml\\dlg_ask.xml", kAskXml, sizeof(kAskXml) - 1));
        // The tree's check boxes: six cells of 14 x 14.
        ASSERT_TRUE(testfiles::WriteBytes(folder + L"check.png",
                                          testimages::Png(6 * 14, 14, [](int, int) { return 0xFF406080u; })));
        OrvSystem::SetExePath(folder);
        new OrvSystem(nullptr, 0x0409, L"", 0, kTemplate, CString());
        main = OrvSystem::CreateOrvDialog(L"dlg_main", nullptr, CString(), FALSE, kTemplate, TRUE);
        ASSERT_NE(main, nullptr);
        ::MoveWindow(main->GetSafeHwnd(), 60, 60, 640, 520, TRUE);
        ::SetForegroundWindow(main->GetSafeHwnd());
        handler = new CMainHandler;
        ASSERT_TRUE(OrvSystem::RegisterHandler(main, handler, CString(), TRUE));
        Pump(60);
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        Pump(10);
        testfiles::RemoveFolder(folder);
    }
    template <class Kind>
    Kind* Control(LPCWSTR name) {
        return dynamic_cast<Kind*>(handler->GetControl(name));
    }
    // The grid row's middle in the dialog's client area.
    POINT RowPoint(int row) {
        auto* grid = Control<COrvGridCtrl>(L"grid");
        const CRect rc = grid->GetRect();
        const int y = rc.top + grid->GetHeaderHeight() + row * grid->GetRowHeight() + grid->GetRowHeight() / 2 -
                      grid->GetVerticalOffset();
        return POINT{rc.left + 60, y};
    }

    CString folder;
    CDlgBase* main = nullptr;
    CMainHandler* handler = nullptr;
};

// Answers the message box the recipe opens: the box's end code is posted once it shows.
struct BoxAnswer {
    static WPARAM code;
    static int shown;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        CDlgBase* box = OrvSystem::HasInstance() ? OrvSystem::FindOrvDialog(L"dlg_msgbox") : nullptr;
        if (!box || !::IsWindowVisible(box->GetSafeHwnd()) || !box->IsInit()) return;
        CControlBase* yesGroup = box->GetControl(CString(L"msgbox.type.4"));
        if (yesGroup && yesGroup->GetShow()) ++shown;
        ::PostMessageW(box->GetSafeHwnd(), WM_ORV_ENDDIALOG, code, 0);
    }
};
WPARAM BoxAnswer::code = IDYES;
int BoxAnswer::shown = 0;

TEST_F(ControlsFromCodeTest, TheGridIsFilledAddedToSortedAndARowDeletedAfterTheBox) {
    auto* grid = Control<COrvGridCtrl>(L"grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Control<COrvListCtrl>(L"grid"), nullptr) << "a cast to another kind gives null";
    EXPECT_EQ(grid->GetColumnCount(), 2);
    ASSERT_EQ(grid->GetRowCount(), 5000);  // OnInit
    EXPECT_EQ(grid->GetItemText(4999, 0), L"Order 4999");
    EXPECT_EQ(grid->GetItemText(1, 1), L"open");

    handler->SetTexts();
    handler->AddFromEdit();
    EXPECT_EQ(grid->GetRowCount(), 5001);
    EXPECT_EQ(grid->GetItemText(0, 0), L"Order 9999");
    EXPECT_EQ(handler->GetControlTitle(L"edit.name"), L"");

    handler->SortByName();
    EXPECT_EQ(grid->GetItemText(0, 0), L"Order 9999");
    EXPECT_EQ(grid->GetItemText(1, 0), L"Order 4999");
    EXPECT_EQ(grid->GetSortColumn(), 0);

    // Nothing selected yet: no box, nothing deleted.
    handler->DeleteSelected();
    EXPECT_EQ(handler->deletions, 0);

    pumpedinput::ClickAt(main->GetSafeHwnd(), RowPoint(1));
    ASSERT_EQ(grid->GetSelectedRow(), 1);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &BoxAnswer::Tick);
    BoxAnswer::code = IDNO;
    BoxAnswer::shown = 0;
    handler->DeleteSelected();
    EXPECT_EQ(BoxAnswer::shown, 1) << "the Yes and No group showed";
    EXPECT_EQ(grid->GetRowCount(), 5001);
    BoxAnswer::code = IDYES;
    handler->DeleteSelected();
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(handler->deletions, 1);
    EXPECT_EQ(grid->GetRowCount(), 5000);
    EXPECT_EQ(grid->GetItemText(1, 0), L"Order 4998");
}

TEST_F(ControlsFromCodeTest, TheRightButtonOpensTheMenuAndItsItemReportsToTheLentHandler) {
    auto* grid = Control<COrvGridCtrl>(L"grid");
    ASSERT_NE(grid, nullptr);
    const HWND wnd = main->GetSafeHwnd();
    pumpedinput::ClickAt(wnd, RowPoint(2));
    ASSERT_EQ(grid->GetSelectedRow(), 2);
    realinput::MoveTo(wnd, RowPoint(2));
    Pump(30);
    realinput::Buttons({MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
    COrvMenu* menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = dynamic_cast<COrvMenu*>(handler->GetAttachedObject())) != nullptr; }))
        << "no menu opened";
    PumpUntil([&] { return ::IsWindowVisible(menu->GetSafeHwnd()) != FALSE; });
    EXPECT_EQ(handler->GetControl(L"grid"), grid) << "the lent handler still finds the dialog's controls";
    CControlBase* item = menu->GetControl(CString(L"menu.delete"));
    ASSERT_NE(item, nullptr);
    const HWND menuWnd = menu->GetSafeHwnd();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &BoxAnswer::Tick);
    BoxAnswer::code = IDYES;
    pumpedinput::ClickAt(menuWnd, item->GetRect().CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return handler->deletions == 1; }));
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(menuWnd); }));
    EXPECT_EQ(grid->GetRowCount(), 4999);
    EXPECT_EQ(grid->GetItemText(2, 0), L"Order 0003");
    EXPECT_EQ(handler->GetAttachedObject(), static_cast<COrvObject*>(main)) << "the dialog is served again";
}

TEST_F(ControlsFromCodeTest, ListTreeValuesChoicesAndTextsAreSetAndRead) {
    handler->FillList();
    auto* list = Control<COrvListCtrl>(L"list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemCheck(0), 1);
    EXPECT_EQ(list->GetItemCheck(1), 1);
    EXPECT_EQ(handler->GetControlTitle(L"status"), L"Backups");

    handler->FillTree();
    auto* tree = Control<COrvTreeCtrl>(L"tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetNodeCount(), 2);
    EXPECT_EQ(tree->FindNode(L"letters"), 0) << "deleted";
    EXPECT_EQ(tree->GetNodeCheck(tree->FindNode(L"old")), 1);
    EXPECT_EQ(tree->GetParentNode(tree->FindNode(L"old")), tree->FindNode(L"docs"));
    handler->ReadTreeSelection();
    EXPECT_EQ(handler->selectedNode, L"") << "nothing selected";
    tree->SetSelectedRow(1);
    handler->ReadTreeSelection();
    EXPECT_EQ(handler->selectedNode, L"Old");

    handler->SetValues();
    EXPECT_EQ(Control<COrvSlider>(L"slider.zoom")->GetValue(), 200);
    EXPECT_EQ(handler->zoom, 200);
    EXPECT_GE(Control<COrvProgress>(L"progress")->GetProgress(), 50);

    handler->ReadChoices();
    EXPECT_TRUE(handler->askBeforeDeleting);
    EXPECT_EQ(handler->size, L"large");
    EXPECT_FALSE(Control<COrvRadioButton>(L"radio.small")->GetCheck());

    handler->SetTexts();
    EXPECT_EQ(handler->GetControlTitle(L"edit.name"), L"Order 9999");
    EXPECT_NE(handler->notes.Find(L"First line"), -1);
    EXPECT_NE(handler->notes.Find(L"Second line"), -1);

    auto* tabs = Control<COrvTabCtrl>(L"tabs");
    ASSERT_NE(tabs, nullptr);
    tabs->SetSelectItem(1);
    EXPECT_EQ(handler->GetControlTitle(L"status"), L"More") << "a tab change from code reports too";
}

TEST_F(ControlsFromCodeTest, TheApplicationTimerDrivesTheProgressBarToItsEnd) {
    auto* progress = Control<COrvProgress>(L"progress");
    ASSERT_NE(progress, nullptr);
    ASSERT_EQ(OrvSystem::Instance()->GetOrvDialog(0), main);
    EXPECT_TRUE(main->HasTimerName(L"progress.step"));
    EXPECT_TRUE(PumpUntil([&] { return progress->GetProgress() == 100; }, 10000)) << progress->GetProgress();
    EXPECT_FALSE(main->HasTimerName(L"progress.step")) << "removed at the maximum";
}

TEST_F(ControlsFromCodeTest, TheModelessDetailsWindowTicksAndClosesItself) {
    handler->OpenDetails();
    CDlgBase* details = OrvSystem::FindOrvDialog(L"dlg_details");
    ASSERT_NE(details, nullptr);
    const HWND wnd = details->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowVisible(wnd));
    EXPECT_TRUE(details->HasTimerName(L"details.tick"));
    EXPECT_TRUE(PumpUntil([&] {
        auto* text = dynamic_cast<CControlBaseFont*>(details->GetControl(CString(L"details.text")));
        return text && text->GetTitle() == L"Ticked";
    }));
    CControlBase* done = details->GetControl(CString(L"btn.done"));
    ASSERT_NE(done, nullptr);
    ::SetForegroundWindow(wnd);
    pumpedinput::ClickAt(wnd, done->GetRect().CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }));
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_details"), nullptr);
    EXPECT_EQ(OrvSystem::Instance()->GetOrvDialogCount(), 1);
}

TEST_F(ControlsFromCodeTest, TheComboBoxIsSetByValueAndReadBack) {
    handler->PickUnit();
    auto* combo = Control<COrvComboBox>(L"combo.unit");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetItemCount(), 2);
    EXPECT_EQ(handler->unit, L"box");
    EXPECT_EQ(combo->GetTitle(), L"Boxes");
    const struct { LPCWSTR value, shown; } cases[] = {{L"pcs", L"Pieces"}, {L"kg", L""}, {L"box", L"Boxes"}};
    for (const auto& c : cases) {
        combo->SetComboValue(c.value);
        EXPECT_EQ(combo->GetComboValue(), c.value);
        EXPECT_EQ(combo->GetTitle(), c.shown) << CString(c.value).ToUtf8();
    }
}

TEST_F(ControlsFromCodeTest, TheGreetingIsTheTextOfTheProgramsLanguage) {
    const struct {
        LANGID language;
        LPCWSTR text;
    } cases[] = {{0x0409, L"Hello"}, {0x0804, L"\x4F60\x597D"}, {0x0404, L"Hello"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        OrvSystem::Release();
        new OrvSystem(nullptr, c.language, L"", 0, kTemplate, CString());
        CMainHandler reader;
        reader.ReadGreeting();
        EXPECT_EQ(reader.greeting, c.text);
    }
}

// The rectangles the recipes turn into window points are where a real click lands: on the check
// box it toggles the node, on the node's row it is over that node, on a grid row far down it
// selects that row.
TEST_F(ControlsFromCodeTest, RectanglesTurnedIntoWindowPointsAreWhereClicksLand) {
    const HWND wnd = main->GetSafeHwnd();
    auto* tree = Control<COrvTreeCtrl>(L"tree");
    ASSERT_NE(tree, nullptr);
    Control<COrvTabCtrl>(L"tabs")->SetSelectItem(1);
    handler->AddCheckedFolders();
    Pump(60);
    const int mail = tree->FindNode(L"mail"), sent = tree->FindNode(L"sent");
    EXPECT_EQ(tree->GetNodeCheck(mail), 0);
    EXPECT_EQ(tree->GetNodeCheck(sent), 1);
    const CRect box = handler->NodeInWindow(L"mail", TRUE);
    ASSERT_FALSE(box.IsRectEmpty());
    EXPECT_TRUE(tree->GetRect().PtInRect(box.CenterPoint()));
    realinput::Click(wnd, box.CenterPoint(), realinput::Approach{true, realinput::Rounding::Down, 500});
    EXPECT_TRUE(PumpUntil([&] { return tree->GetNodeCheck(mail) == 1; })) << "the check box was not hit";
    const CRect row = handler->NodeInWindow(L"sent", FALSE);
    ASSERT_FALSE(row.IsRectEmpty());
    realinput::Click(wnd, CPoint(row.right - 10, row.CenterPoint().y),
                     realinput::Approach{true, realinput::Rounding::Down, 500});
    EXPECT_TRUE(PumpUntil([&] { return tree->GetHoverRow() == tree->GetNodeIndex(sent); })) << tree->GetHoverRow();
    Pump(60);
    EXPECT_EQ(tree->GetNodeCheck(sent), 1) << "a click beside the box leaves it";

    auto* grid = Control<COrvGridCtrl>(L"grid");
    ASSERT_TRUE(grid->EnsureVisible(2000));
    Pump(60);
    ASSERT_GT(grid->GetVerticalOffset(), 0);
    const CRect gridRow = handler->GridRowInWindow(2000);
    ASSERT_TRUE(grid->GetRect().PtInRect(gridRow.CenterPoint()));
    realinput::Click(wnd, gridRow.CenterPoint(), realinput::Approach{true, realinput::Rounding::Down, 500});
    EXPECT_TRUE(PumpUntil([&] { return grid->GetSelectedRow() == 2000; })) << grid->GetSelectedRow();
}

// Types a name into the modal dialog once it shows and clicks its built-in OK.
struct AskAnswer {
    static bool clicked;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        CDlgBase* ask = OrvSystem::HasInstance() ? OrvSystem::FindOrvDialog(L"dlg_ask") : nullptr;
        if (clicked || !ask || !::IsWindowVisible(ask->GetSafeHwnd()) || !ask->IsInit()) return;
        auto* name = dynamic_cast<CControlBaseFont*>(ask->GetControl(CString(L"ask.name")));
        CControlBase* ok = ask->GetControl(CString(L"button.ok"));
        if (!name || !ok) return;
        clicked = true;
        name->SetControlTitle(L"Ann");
        ::SetForegroundWindow(ask->GetSafeHwnd());
        realinput::Click(ask->GetSafeHwnd(), ok->GetRect().CenterPoint(),
                         realinput::Approach{true, realinput::Rounding::Down, 500});
    }
};
bool AskAnswer::clicked = false;

TEST_F(ControlsFromCodeTest, AModalDialogsControlsAreReadAfterItsBuiltInOk) {
    AskAnswer::clicked = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &AskAnswer::Tick);
    handler->AskForName();
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(AskAnswer::clicked);
    EXPECT_EQ(handler->askedName, L"Ann");
    EXPECT_EQ(OrvSystem::FindOrvDialog(L"dlg_ask"), nullptr) << "removed";
}

TEST_F(ControlsFromCodeTest, TheTrayIconIsPutUpWithItsTip) {
    handler->ShowTray();
    const NOTIFYICONDATAW& tray = OrvSystem::Instance()->GetTrayIconData();
    EXPECT_EQ(tray.hWnd, main->GetSafeHwnd());
    EXPECT_NE(tray.hIcon, nullptr);
    OrvSystem::Instance()->RemoveTray();
    EXPECT_EQ(OrvSystem::Instance()->GetTrayIconData().hWnd, nullptr);
}

}  // namespace
