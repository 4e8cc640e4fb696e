// Trees in real dialogs under the display server, driven by real pointer, wheel and key input:
// rows show, a click selects and reports the node id, a check toggles on release, a toggle
// collapses without a message, the wheel scrolls, a link reports at once and runs its action
// later, once, as a task; pixels are read back.
#include <gtest/gtest.h>
#include "controls/basic/COrvScrollVertical.h"
#include "controls/items/COrvTreeCtrl.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "tests/items/RowProbe.h"
#include "tests/items/TreeTestSkin.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealInput.h"
#include "windows/CDlgBase.h"
#include <functional>
#include <vector>

namespace {

using testpump::PumpUntil;

std::vector<CString> g_links;
void RecordLink(const CString& target) { g_links.push_back(target); }

class TreeRecordingHandler : public COrvHandler {
public:
    struct Seen {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT OnOrvMessage(UINT, CString, UINT msg, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({msg, wParam, lParam});
        if (msg == MSG_BUTTON_DOWN) linksAtPress.push_back(g_links.size());
        return 0;
    }
    int Count(UINT msg) const {
        int n = 0;
        for (const Seen& s : seen) n += s.msg == msg ? 1 : 0;
        return n;
    }
    bool Saw(UINT msg, WPARAM wParam, LPARAM lParam) const {
        for (const Seen& s : seen)
            if (s.msg == msg && s.wParam == wParam && s.lParam == lParam) return true;
        return false;
    }
    std::vector<Seen> seen;
    std::vector<size_t> linksAtPress;  // links opened when each press was reported
};

const COLORREF kRowColours[3] = {RGB(0, 160, 0), RGB(0, 0, 160), RGB(160, 120, 0)};

// A tree at (20, 20), 260 x 150, rows 30 high, toggles and checks; the nodes' colours show rows.
CString TreeXml(const CString& attributes, const CString& nodes) {
    CString xml;
    xml.Format(
        L"<treectrl name='tree' id='60' pos='20,20,280,170' row-height='30' crrowhover='0,0,0,0' "
        L"img-toggle='%s' img-check='%s' %s><column title='n'/>",
        TreeTestSkin::File(L"tree_toggle.bmp").GetString(), TreeTestSkin::File(L"tree_check.bmp").GetString(),
        attributes.GetString());
    return xml + nodes + L"</treectrl>";
}

// Three top-level nodes of one colour each; the first has two children (another colour) and
// carries a check box.
CString ColouredNodes() {
    CString nodes;
    for (int i = 0; i < 3; ++i) {
        CString node;
        node.Format(L"<node id='top%d' crback='255,%d,%d,%d'%s><item title=' '/>", i, GetRValue(kRowColours[i]),
                    GetGValue(kRowColours[i]), GetBValue(kRowColours[i]), i == 0 ? L" check='0'" : L"");
        nodes += node;
        if (i == 0)
            nodes +=
                L"<node id='kid0' crback='255,90,90,90'><item title=' '/></node>"
                L"<node id='kid1' crback='255,90,90,90'><item link='more' linkaction='link:https://x.test/'/>"
                L"</node>";
        nodes += L"</node>";
    }
    return nodes;
}

class TreeWindowTest : public ::testing::Test {
protected:
    void Open(const CString& tree) {
        realinput::MoveTo(nullptr, POINT{1200, 1000}, realinput::Approach{true, realinput::Rounding::Down, 500});
        dialog = new CDlgBase(3120, nullptr);
        dialog->SetXmlContent(L"<dlg width='320' height='220' crbk='FFFFFF'><body>" + tree + L"</body></dlg>");
        ASSERT_TRUE(dialog->Create(3120u, nullptr));
        hwnd = dialog->GetSafeHwnd();
        // Listed, so that a queued action finds its dialog again when it runs.
        OrvSystem::Instance()->AddOrvDialog(dialog);
        dialog->SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        UpdateWindow(hwnd);
        testpump::Pump(100);
        this->tree = dynamic_cast<COrvTreeCtrl*>(dialog->GetControl(CString(L"tree")));
        ASSERT_NE(this->tree, nullptr);
        this->tree->SetHandler(&handler);
    }
    void TearDown() override {
        if (tree) tree->SetHandler(nullptr);
        // The service object deletes the dialogs it lists.
        if (dialog) OrvSystem::Instance()->RemoveOrvDialog(dialog);
        dialog = nullptr;
        testpump::Pump(30);
        OrvSystem::openLinkHook = nullptr;
        g_links.clear();
    }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(hwnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    }
    bool PixelBecomes(int x, int y, COLORREF c) {
        return PumpUntil([&] { return Pixel(x, y) == c; }, 2000);
    }
    void ClickAt(int x, int y) {
        realinput::Click(hwnd, POINT{x, y}, realinput::Approach{true, realinput::Rounding::Down, 1000});
        testpump::Pump(80);
    }
    int NodeId(LPCWSTR id) { return tree->FindNode(id); }

    CDlgBase* dialog = nullptr;
    HWND hwnd = nullptr;
    COrvTreeCtrl* tree = nullptr;
    TreeRecordingHandler handler;
};

}  // namespace

TEST_F(TreeWindowTest, RowsShowAndAToggleReleaseCollapsesWithoutAMessage) {
    Open(TreeXml(L"", ColouredNodes()));
    // Rows: top0 (0-30), kid0, kid1, top1 (90-120), top2 (120-150); x 100 lies past every picture.
    EXPECT_TRUE(PixelBecomes(120, 20 + 15, kRowColours[0]));
    EXPECT_TRUE(PixelBecomes(120, 20 + 105, kRowColours[1]));
    EXPECT_TRUE(PixelBecomes(120, 20 + 135, kRowColours[2]));
    EXPECT_EQ(Pixel(120, 20 + 45), RGB(90, 90, 90));

    // The toggle of top0 sits at x 0..12 of its row.
    ClickAt(20 + 6, 20 + 15);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetNodeInfo(NodeId(L"top0"))->bCollapsed != FALSE; }));
    EXPECT_TRUE(PixelBecomes(120, 20 + 45, kRowColours[1]));  // top1 moved up to row 1
    EXPECT_EQ(tree->GetVisibleNodeCount(), 3);
    EXPECT_EQ(handler.Count(MSG_BUTTON_DOWN), 0);
}

TEST_F(TreeWindowTest, AClickSelectsAndReportsTheNodeIdAndDownMovesTheSelection) {
    Open(TreeXml(L"down-row='1'", ColouredNodes()));
    const int top1 = NodeId(L"top1");
    ClickAt(150, 20 + 105);
    ASSERT_TRUE(PumpUntil([&] { return handler.Saw(MSG_BUTTON_DOWN, top1, 0); }));
    EXPECT_EQ(tree->GetSelectedRow(), tree->GetNodeIndex(top1));

    // Nodes inserted above it: its messages still carry its id.
    tree->InsertNode(0, L"new", L"N");
    tree->DeleteNode(NodeId(L"new"));
    const int kid0 = tree->InsertNode(NodeId(L"top0"), L"extra", L" ");
    ASSERT_NE(kid0, 0);
    testpump::Pump(50);
    handler.seen.clear();
    // The selection stays a list position; Down moves it one position on.
    dialog->SetFocusControl(tree);
    const int before = tree->GetSelectedRow();
    realinput::Key(VK_DOWN, false);
    realinput::Key(VK_DOWN, true);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelectedRow() == before + 1; }));
    EXPECT_EQ(handler.Count(MSG_BUTTON_DOWN), 0);  // key selection reports nothing
    const int selectedId = tree->GetNodeAt(tree->GetSelectedRow())->nNodeId;
    const CRect row = tree->GetNodeInfo(selectedId)->rc;
    ClickAt(150, 20 + row.top - tree->GetVirtualTop() + 15);
    ASSERT_TRUE(PumpUntil([&] { return handler.Saw(MSG_BUTTON_DOWN, selectedId, 0); }));
}

TEST_F(TreeWindowTest, ACheckToggles0n1AndReportsOnReleaseOnly) {
    Open(TreeXml(L"", ColouredNodes()));
    const int top0 = NodeId(L"top0");
    const CRect box = tree->GetNodeInfo(top0)->rcCheck;
    ASSERT_FALSE(box.IsRectEmpty());
    const POINT p = {20 + box.CenterPoint().x, 20 + box.CenterPoint().y};
    realinput::MoveTo(hwnd, p, realinput::Approach{true, realinput::Rounding::Down, 1000});
    testpump::Pump(60);
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN});
    testpump::Pump(80);
    EXPECT_EQ(handler.Count(MSG_BUTTON_CHECK), 0);
    EXPECT_EQ(handler.Count(MSG_BUTTON_DOWN), 0);  // a press on the box is no row press
    realinput::Buttons({MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return handler.Saw(MSG_BUTTON_CHECK, top0, 1); }));
    EXPECT_EQ(tree->GetNodeCheck(top0), 1);
    // The hover row shows the checked box in its hover cell.
    EXPECT_TRUE(PixelBecomes(p.x, p.y, TreeTestSkin::kCheckColours[4]));
    ClickAt(p.x, p.y);
    ASSERT_TRUE(PumpUntil([&] { return handler.Saw(MSG_BUTTON_CHECK, top0, 0); }));
}

TEST_F(TreeWindowTest, TheWheelScrollsTheRowsAndTheyRepaint) {
    CString nodes;
    for (int i = 0; i < 20; ++i) {
        CString node;
        node.Format(L"<node crback='255,%d,0,0'><item title=' '/></node>", 40 + i * 10);
        nodes += node;
    }
    Open(TreeXml(L"", nodes));
    EXPECT_TRUE(tree->GetVScroll()->GetShow());
    EXPECT_EQ(tree->GetVScroll()->GetScrollMaxRange(), 600);
    EXPECT_TRUE(PixelBecomes(150, 20 + 5, RGB(40, 0, 0)));
    const POINT centre = {150, 90};
    for (int i = 0; i < 12; ++i) {
        realinput::Wheel(hwnd, centre, -WHEEL_DELTA, realinput::Approach{true, realinput::Rounding::Down, 500});
        testpump::Pump(30);
    }
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVScroll()->GetScrollCurrentPos() >= 120; }));
    testpump::Pump(100);
    const int top = tree->GetVirtualTop();
    EXPECT_GT(top, 0);
    const int row = top / 30;
    const int y = 20 + (row + 1) * 30 - top + 10;  // inside the next row, whole in view
    EXPECT_TRUE(PixelBecomes(150, y, RGB(40 + (row + 1) * 10, 0, 0))) << "offset " << top;
}

TEST_F(TreeWindowTest, ALinkReportsAtOnceAndRunsItsActionOnceLater) {
    OrvSystem::openLinkHook = &RecordLink;
    Open(TreeXml(L"", ColouredNodes()));
    const int kid1 = NodeId(L"kid1");
    ClickAt(150, 20 + 75);
    ASSERT_TRUE(PumpUntil([&] { return handler.Saw(MSG_BUTTON_DOWN, kid1, 0); }));
    ASSERT_EQ(handler.linksAtPress.size(), 1u);
    EXPECT_EQ(handler.linksAtPress[0], 0u);  // queued, not run inside the press
    ASSERT_TRUE(PumpUntil([&] { return !g_links.empty(); }));
    testpump::Pump(150);
    ASSERT_EQ(g_links.size(), 1u);
    EXPECT_EQ(g_links[0], CString(L"https://x.test/"));
}

namespace {

// Regression: Up in row-select mode on a tree with no nodes read node -1. A tree that never had a
// node has no node storage at all, so the old read faulted at once (the test program died); on a
// tree emptied by ClearNodes or deletions it read before the storage.
TEST_F(TreeWindowTest, UpAndDownOnATreeWithNoNodesSelectNothing) {
    Open(TreeXml(L"down-row='1'", L""));
    ASSERT_NE(tree, nullptr);
    dialog->SetFocusControl(tree);
    ASSERT_EQ(tree->GetNodeCount(), 0);
    tree->SetSelectedRow(3);  // a selection left from rows that are gone
    EXPECT_TRUE(tree->OnControlKeyDown(VK_UP, 1, 0));
    EXPECT_EQ(tree->GetSelectedRow(), -1);
    EXPECT_TRUE(tree->OnControlKeyDown(VK_DOWN, 1, 0));
    EXPECT_EQ(tree->GetSelectedRow(), -1);

    // Filled, a row selected, then emptied by ClearNodes and by deletions.
    for (int way = 0; way < 2; ++way) {
        const int a = tree->InsertNode(0, L"a", L"A");
        const int b = tree->InsertNode(a, L"b", L"B");
        tree->InsertNode(0, L"c", L"C");
        tree->SetSelectedRow(2);
        if (way == 0) {
            tree->ClearNodes();
        } else {
            EXPECT_TRUE(tree->DeleteNode(b));
            EXPECT_TRUE(tree->DeleteNode(a));
            EXPECT_TRUE(tree->DeleteNode(tree->GetNodeAt(0)->nNodeId));
        }
        ASSERT_EQ(tree->GetNodeCount(), 0) << way;
        EXPECT_TRUE(tree->OnControlKeyDown(VK_UP, 1, 0));
        EXPECT_EQ(tree->GetSelectedRow(), -1) << way;
        // The tree goes on working: a new node is reached by Down.
        tree->InsertNode(0, L"d", L"D");
        EXPECT_TRUE(tree->OnControlKeyDown(VK_DOWN, 1, 0));
        EXPECT_EQ(tree->GetSelectedRow(), 0) << way;
        tree->ClearNodes();
    }
}

// A tree at (20, 20), 260 x 150 with rows 20 high, no pictures: 7.5 rows in view.
CString PlainTreeXml(const CString& attributes) {
    return L"<treectrl name='tree' id='60' pos='20,20,280,170' row-height='20' crrowhover='0,0,0,0' " + attributes +
           L"><column title='n'/></treectrl>";
}

Gdiplus::Color Argb(COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

// Top-level nodes from code, row i in rowprobe's colour i; the last one's id.
int AppendNodes(COrvTreeCtrl* tree, int count, BOOL collapsed = FALSE) {
    int id = 0;
    for (int i = tree->GetVisibleNodeCount(), end = i + count; i < end; ++i)
        id = tree->InsertNode(0, CString(), CString(), collapsed, -1, Gdiplus::Color(0, 0, 0, 0), CString(), -1,
                              CString(), -1, Argb(rowprobe::RowColour(i)));
    return id;
}

// Regression: Down onto a row below the view set the bar to row x row height, while the view maps a
// position through (total - view) / total: deep in long data the selected row stayed out of sight.
TEST_F(TreeWindowTest, UpAndDownKeepTheSelectedRowWholeInViewThroughAHundredThousandRows) {
    Open(PlainTreeXml(L"down-row='1' crrowcurrent='0,0,255'"));
    AppendNodes(tree, 100000);
    dialog->SetFocusControl(tree);
    rowprobe::RowView view;
    view.hwnd = hwnd;
    view.x = 150;
    view.top = 20;
    view.bottom = 170;
    view.rowHeight = 20;
    view.rowCount = tree->GetNodeCount();
    view.bringIntoView = [&](int row) { tree->EnsureVisible(tree->GetNodeAt(row)->nNodeId); };
    view.offset = [&] { return static_cast<int64_t>(tree->GetVirtualTop()); };
    view.selected = [&] { return tree->GetSelectedRow(); };
    rowprobe::WalkByKeys(view, {5, 500, 50000, 99990});
}

// Regression: every layout pass (a resize of the dialog, a tab page loaded) ran the panel's, which
// set the bar's maximum from the hosted controls' extent and so clamped the position to 0: the
// tree went back to its top.
TEST_F(TreeWindowTest, TheScrollPositionOutlastsResizesAndLayoutPasses) {
    Open(PlainTreeXml(L""));
    AppendNodes(tree, 400);
    testpump::Pump(50);
    for (int i = 0; i < 6; ++i) {
        realinput::Wheel(hwnd, POINT{150, 90}, -WHEEL_DELTA, realinput::Approach{true, realinput::Rounding::Down, 500});
        testpump::Pump(30);
    }
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVScroll()->GetScrollCurrentPos() > 0; }));
    const int position = tree->GetVScroll()->GetScrollCurrentPos();
    testpump::Pump(100);
    const int row = (tree->GetVirtualTop() + 19) / 20;  // the first row whole in view
    const int y = 20 + row * 20 - tree->GetVirtualTop() + 10;
    ASSERT_TRUE(PixelBecomes(150, y, rowprobe::RowColour(row)));
    const std::function<void()> ways[] = {
        [&] { dialog->SetWindowPos(nullptr, 0, 0, 360, 260, SWP_NOMOVE | SWP_NOZORDER); },
        [&] { dialog->SetWindowPos(nullptr, 0, 0, 320, 220, SWP_NOMOVE | SWP_NOZORDER); },
        [&] { tree->UpdatePosition(); },
    };
    for (size_t i = 0; i < sizeof(ways) / sizeof(ways[0]); ++i) {
        ways[i]();
        testpump::Pump(100);
        EXPECT_EQ(tree->GetVScroll()->GetScrollCurrentPos(), position) << i;
        EXPECT_TRUE(PixelBecomes(150, y, rowprobe::RowColour(row))) << i;
    }
}

// Regression: the row under the pointer was found again only when the pointer moved, so after a
// wheel notch the row that had scrolled away stayed hovered, and a press where the pointer rested
// was taken as one beside the hovered row and lost.
TEST_F(TreeWindowTest, AfterAWheelNotchTheRowUnderTheRestingPointerIsHoveredAndTakesTheClick) {
    Open(PlainTreeXml(L""));
    AppendNodes(tree, 400);
    const realinput::Approach how{true, realinput::Rounding::Down, 1000};
    // Low in row 2, so that a notch of less than a row brings row 3 under the pointer.
    const POINT at = {150, 20 + 2 * 20 + 17};
    realinput::MoveTo(hwnd, POINT{at.x + 3, at.y - 3}, how);
    realinput::MoveTo(hwnd, at, how);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetHoverRow() == 2; }));
    realinput::Wheel(hwnd, at, -WHEEL_DELTA, how);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVirtualTop() > 0; }));
    testpump::Pump(60);
    const int under = (tree->GetVirtualTop() + 2 * 20 + 17) / 20;
    ASSERT_NE(under, 2);
    EXPECT_EQ(tree->GetHoverRow(), under);
    realinput::Buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    ASSERT_TRUE(PumpUntil([&] { return handler.Count(MSG_BUTTON_DOWN) > 0; }));
    ASSERT_FALSE(handler.seen.empty());
    EXPECT_EQ(handler.seen[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(handler.seen[0].wParam, static_cast<WPARAM>(tree->GetNodeAt(under)->nNodeId));
}

// Regression: nodes inserted from code were laid out only at the next drawing or input: their
// rectangles, hidden flags and the bar's maximum read stale, and scrolling to the end right after
// landed where the old rows ended.
TEST_F(TreeWindowTest, NodesInsertedFromCodeAreLaidOutForEveryQuery) {
    Open(PlainTreeXml(L""));
    COrvScroll* bar = tree->GetVScroll();
    const struct {
        int nodes;
        bool byEnsureVisible;
    } cases[] = {{300, false}, {200, true}, {1, false}};
    for (const auto& c : cases) {
        const int last = AppendNodes(tree, c.nodes);
        const int rows = tree->GetNodeCount();
        const TreeNodeInfo* node = tree->GetNodeInfo(last);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->rc, CRect(0, (rows - 1) * 20, 260 - 8, rows * 20)) << rows;
        EXPECT_EQ(tree->GetNodeAt(rows - 1)->nVisibleRow, rows - 1) << rows;
        EXPECT_EQ(bar->GetScrollMaxRange(), rows * 20) << rows;
        if (c.byEnsureVisible)
            tree->EnsureVisible(last);
        else
            bar->SetScrollCurrentPos(bar->GetScrollMaxRange());
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(PixelBecomes(150, 169 - 20 * k, rowprobe::RowColour(rows - 1 - k)));
    }
    // A child under a collapsed node is hidden as soon as it is there.
    const int parent = AppendNodes(tree, 1, TRUE);
    const int child = tree->InsertNode(parent, L"", L"child");
    EXPECT_TRUE(tree->GetNodeInfo(child)->bHidden);
    EXPECT_EQ(tree->GetNodeInfo(child)->nVisibleRow, -1);
    EXPECT_EQ(bar->GetScrollMaxRange(), tree->GetVisibleNodeCount() * 20);
}

}  // namespace
