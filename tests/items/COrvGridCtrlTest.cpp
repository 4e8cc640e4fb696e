// The grid's model without a window: loading from XML, column layout, cell operations, sorting
// against a plain reference, hostile values, and the hit zones, drags and scroll range that the
// pointer handlers and drawing rely on.
#include <gtest/gtest.h>
#include "controls/items/COrvGridCtrl.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "tests/basic/RecordingParent.h"
#include "tests/items/GridTestSkin.h"
#include <memory>
#include <random>
#include <string>
#include <vector>

class COrvGridCtrlTestApi {
public:
    static void Geometry(COrvGridCtrl& g) { (void)g.ComputeGeometry(); }
    static int Body(COrvGridCtrl& g) { return g.BodyHeight(); }
    static int SortDepth(const COrvGridCtrl& g) { return g.m_nLastSortDepth; }
    // Records held from the grid's pool: one a row, each handed back once when its row goes.
    static size_t LiveRecords(const COrvGridCtrl& g) { return g.m_rowPool.Live(); }
};

namespace {

class GridModelTest : public ::testing::Test {
protected:
    void SetUp() override { GridTestSkin::Prepare(); }

    std::unique_ptr<COrvGridCtrl> Make(const CString& xml) {
        auto grid = std::make_unique<COrvGridCtrl>(nullptr, &parent);
        CXmlDocument doc;
        doc.LoadText(xml);
        CXmlNode node = doc.GetChild(L"gridctrl");
        EXPECT_TRUE(grid->Load(node, TRUE));
        return grid;
    }

    RecordingParent parent;
};

std::vector<std::wstring> Titles(COrvGridCtrl& g, int column) {
    std::vector<std::wstring> out;
    for (int r = 0; r < g.GetRowCount(); ++r) out.push_back(g.GetItemText(r, column).GetString());
    return out;
}

TEST_F(GridModelTest, LoadsColumnsRowsAndCellsAndDropsItemsPastTheLastColumn) {
    auto g = Make(
        L"<gridctrl pos='0,0,500,300' row-height='20'>"
        L"<column title='[GRID_TITLE]' width='100' align='right'/><column title='B'/><column title='C' width='80' "
        L"valign='bottom'/>"
        L"<row id='r0' check='1' crback='10,20,30'><item title='a'/><item title='b' content='two'/><item "
        L"link='go' linkaction='link:x' title='ignored'/><item title='dropped'><button name='lost'/></item></row>"
        L"<row id='r1'><item title='only'/></row>"
        L"</gridctrl>");
    ASSERT_EQ(g->GetColumnCount(), 3);
    ASSERT_EQ(g->GetRowCount(), 2);
    EXPECT_STREQ(g->GetColumnInfo(0)->title, L"Expanded");
    EXPECT_EQ(g->GetColumnInfo(0)->align, 0x8000u);
    EXPECT_EQ(g->GetColumnInfo(1)->align, 0xFFFFu);
    EXPECT_EQ(g->GetColumnInfo(2)->valign, 0x2000u);
    EXPECT_EQ(g->GetRowInfo(0)->items.size(), 3u);
    EXPECT_EQ(g->GetRowCheck(0), 1);
    EXPECT_EQ(g->GetRowCheck(1), -1);
    EXPECT_TRUE(g->GetRowInfo(0)->hasBackColor);
    EXPECT_FALSE(g->GetRowInfo(1)->hasBackColor);
    EXPECT_STREQ(g->GetItemInfo(0, 1)->content(), L"two");
    GridItemInfo* link = g->GetItemInfo(0, 2);
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->link(), L"go");
    EXPECT_STREQ(link->linkAction(), L"link:x");
    EXPECT_STREQ(link->title, L"");
    // The fourth item made no cell and no control; only the two bars are children.
    EXPECT_EQ(g->GetControls().size(), 2u);
    EXPECT_EQ(g->GetItemInfo(1, 1), nullptr);
    EXPECT_STREQ(g->GetItemText(1, 2), L"");
    EXPECT_EQ(g->GetItemInfo(5, 0), nullptr);
    EXPECT_EQ(g->GetRowCheck(-1), -1);
}

TEST_F(GridModelTest, RestColumnTakesTheControlWidthLeft) {
    auto g = Make(L"<gridctrl pos='0,0,500,300'><column width='100'/><column/><column width='80'/></gridctrl>");
    EXPECT_EQ(g->GetColumnInfo(1)->rect, CRect(100, 0, 500, 50));
    EXPECT_EQ(g->GetColumnInfo(2)->rect.left, 500);
    EXPECT_EQ(g->GetTotalColumnWidth(), 580);
    EXPECT_TRUE(g->GetHScroll()->GetShow());
    EXPECT_EQ(g->SetColumnWidth(0, 150), 150);
    EXPECT_EQ(g->GetColumnInfo(1)->rect, CRect(150, 0, 500, 50));
    EXPECT_EQ(g->SetColumnWidth(7, 10), 0);
}

// Rows carry their cells, second lines and links through deletes, sorts and a clear, however many
// records were made and handed back before them, and cells past the first two sit beside them.
TEST_F(GridModelTest, RowsKeepTheirCellsThroughDeletesSortsAndReuse) {
    auto g = Make(L"<gridctrl pos='0,0,400,200'><column/><column/><column/></gridctrl>");
    for (int round = 0; round < 2; ++round) {
        const int n = 500;
        for (int i = 0; i < n; ++i) {
            GridRowInfo row;
            CString id;
            id.Format(L"%d", i);
            row.id = id;
            row.items.resize(3);
            row.items[0].title.Format(L"%04d", n - i);
            row.items[1].Extra().content.Format(L"second %d", i);
            row.items[2].Extra().link.Format(L"link %d", i);
            row.items[2].Extra().linkAction = L"act";
            ASSERT_EQ(g->InsertRowRecord(-1, std::move(row)), i);
        }
        // Every third row goes; the places they leave are taken by the rows added next.
        for (int i = n - 1; i >= 0; i -= 3) ASSERT_TRUE(g->DeleteRow(i));
        const int kept = g->GetRowCount();
        for (int i = 0; i < 40; ++i) {
            const int row = g->InsertRow(0, L"new");
            ASSERT_TRUE(g->SetSubItem(row, 1, L"", L"fresh"));
        }
        ASSERT_TRUE(g->SortItemsByText(0, TRUE));
        ASSERT_EQ(g->GetRowCount(), kept + 40);
        ASSERT_EQ(COrvGridCtrlTestApi::LiveRecords(*g), static_cast<size_t>(g->GetRowCount()));
        for (int r = 0; r < g->GetRowCount(); ++r) {
            GridRowInfo* row = g->GetRowInfo(r);
            ASSERT_NE(row, nullptr);
            if (r < 40) {
                // Empty titles sort first; their only cell past the first is a second line.
                ASSERT_STREQ(row->id.GetString(), L"new");
                ASSERT_STREQ(g->GetItemInfo(r, 1)->content(), L"fresh");
                ASSERT_EQ(g->GetItemInfo(r, 2), nullptr);
                continue;
            }
            const int i = _wtoi(row->id.GetString());
            ASSERT_NE(i % 3, (n - 1) % 3);
            CString text;
            text.Format(L"second %d", i);
            ASSERT_STREQ(g->GetItemInfo(r, 1)->content(), text);
            text.Format(L"link %d", i);
            ASSERT_STREQ(g->GetItemInfo(r, 2)->link(), text);
            ASSERT_STREQ(g->GetItemInfo(r, 2)->linkAction(), L"act");
            ASSERT_EQ(g->GetItemInfo(r, 0)->extra, nullptr);
        }
        g->ClearRows();
        ASSERT_EQ(g->GetRowCount(), 0);
        ASSERT_EQ(COrvGridCtrlTestApi::LiveRecords(*g), 0u);
    }
}

TEST_F(GridModelTest, SetSubItemFillsMissingCellsAndKeepsTheTitleOfALink) {
    auto g = Make(L"<gridctrl pos='0,0,400,200'><column/><column/><column/><column/></gridctrl>");
    const int row = g->InsertRow(-1, L"x");
    EXPECT_TRUE(g->SetSubItem(row, 0, L"first"));
    EXPECT_TRUE(g->SetSubItem(row, 3, L"fourth", L"", TRUE));
    ASSERT_EQ(g->GetRowInfo(row)->items.size(), 4u);
    EXPECT_STREQ(g->GetItemText(row, 1), L"");
    EXPECT_EQ(g->GetItemInfo(row, 2)->imageIndex, -1);
    EXPECT_TRUE(g->GetItemInfo(row, 3)->useTitleFont);
    EXPECT_TRUE(g->SetSubItem(row, 3, L"fourth"));
    EXPECT_FALSE(g->GetItemInfo(row, 3)->useTitleFont);
    EXPECT_TRUE(g->SetSubItemLink(row, 0, L"link", L"act"));
    EXPECT_STREQ(g->GetItemText(row, 0), L"first");
    EXPECT_FALSE(g->SetSubItem(row, 4, L"no column"));
    EXPECT_FALSE(g->SetSubItem(9, 0, L"no row"));
    EXPECT_EQ(g->GetItemRect(row, 3), CRect(g->GetColumnInfo(3)->rect.left, 0, g->GetColumnInfo(3)->rect.right, 50));
}

TEST_F(GridModelTest, TextSortIsByCodeUnitAndReversesOnTheOtherDirection) {
    auto g = Make(L"<gridctrl pos='0,0,400,200'><column/></gridctrl>");
    for (LPCWSTR t : {L"b", L"a", L"B"}) g->SetSubItem(g->InsertRow(-1, t), 0, t);
    g->InsertRow(-1, L"none");  // no cell: sorts first ascending
    EXPECT_TRUE(g->SortItemsByText(0, TRUE));
    EXPECT_EQ(Titles(*g, 0), (std::vector<std::wstring>{L"", L"B", L"a", L"b"}));
    EXPECT_TRUE(g->SortItemsByText(0, FALSE));
    EXPECT_EQ(Titles(*g, 0), (std::vector<std::wstring>{L"b", L"a", L"B", L""}));
    EXPECT_FALSE(g->SortItemsByText(3, TRUE));
    EXPECT_EQ(g->GetSortColumn(), 3);
    EXPECT_TRUE(g->GetSortAscending());
}

// The Part's quicksort exactly as written, recursing plainly over records that are exchanged whole.
struct RefRow {
    std::wstring id;
    std::vector<std::wstring> cells;
};

const std::wstring& RefKey(const RefRow& r, int column) {
    static const std::wstring empty;
    return static_cast<size_t>(column) < r.cells.size() ? r.cells[static_cast<size_t>(column)] : empty;
}

void RefSort(std::vector<RefRow>& rows, int column, bool ascending, int lo, int hi, int depth = 1,
             int* deepest = nullptr) {
    if (deepest && depth > *deepest) *deepest = depth;
    if (hi <= lo) return;
    const std::wstring pivot = RefKey(rows[static_cast<size_t>((lo + hi) / 2)], column);
    int i = lo, j = hi;
    auto cmp = [&](int k) { return wcscmp(RefKey(rows[static_cast<size_t>(k)], column).c_str(), pivot.c_str()); };
    while (i <= j) {
        while (i < hi && (ascending ? cmp(i) < 0 : cmp(i) > 0)) ++i;
        while (j > lo && (ascending ? cmp(j) > 0 : cmp(j) < 0)) --j;
        if (i <= j) {
            if (RefKey(rows[static_cast<size_t>(i)], column) != RefKey(rows[static_cast<size_t>(j)], column))
                std::swap(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    if (lo < j) RefSort(rows, column, ascending, lo, j, depth + 1, deepest);
    if (i < hi) RefSort(rows, column, ascending, i, hi, depth + 1, deepest);
}

// Random inserts, deletions, cell changes and sorts of few distinct keys (so equal keys abound):
// the grid keeps the reference's order of ids and titles throughout.
TEST_F(GridModelTest, RandomOperationsMatchAPlainReference) {
    for (unsigned seed : {1u, 7u, 42u}) {
        auto g = Make(L"<gridctrl pos='0,0,400,200' row-height='10'><column/><column/></gridctrl>");
        std::vector<RefRow> ref;
        std::mt19937 rng(seed);
        int serial = 0;
        for (int op = 0; op < 3000; ++op) {
            const int kind = static_cast<int>(rng() % 10);
            const int n = static_cast<int>(ref.size());
            if (kind < 5 || n == 0) {
                const int at = static_cast<int>(rng() % static_cast<unsigned>(n + 2)) - 1;
                const std::wstring id = L"id" + std::to_wstring(serial++);
                const int got = g->InsertRow(at, id.c_str());
                const int want = (at < 0 || at >= n) ? n : at;
                ASSERT_EQ(got, want);
                ref.insert(ref.begin() + want, RefRow{id, {}});
                const int cells = static_cast<int>(rng() % 3);
                for (int c = 0; c < cells; ++c) {
                    const std::wstring t(1, static_cast<wchar_t>(L'a' + rng() % 4));
                    g->SetSubItem(want, c, t.c_str());
                    ref[static_cast<size_t>(want)].cells.push_back(t);
                }
            } else if (kind < 7) {
                const int at = static_cast<int>(rng() % static_cast<unsigned>(n));
                ASSERT_TRUE(g->DeleteRow(at));
                ref.erase(ref.begin() + at);
            } else {
                const int column = static_cast<int>(rng() % 2);
                const bool ascending = rng() % 2 == 0;
                g->SortItemsByText(column, ascending);
                RefSort(ref, column, ascending, 0, static_cast<int>(ref.size()) - 1);
            }
            ASSERT_EQ(g->GetRowCount(), static_cast<int>(ref.size()));
        }
        for (int r = 0; r < g->GetRowCount(); ++r) {
            ASSERT_STREQ(g->GetRowInfo(r)->id.GetString(), ref[static_cast<size_t>(r)].id.c_str())
                << seed << " row " << r;
            for (int c = 0; c < 2; ++c)
                ASSERT_STREQ(g->GetItemText(r, c), RefKey(ref[static_cast<size_t>(r)], c).c_str());
        }
        COrvGridCtrlTestApi::Geometry(*g);
        EXPECT_EQ(g->GetVScroll()->GetScrollMaxRange(), g->GetRowCount() * 10);
    }
}

// Titles that share a long start and differ anywhere after it, or only in their length, in either
// direction: the grid keeps the reference's order of ids.
TEST_F(GridModelTest, TextSortOfLongSharedStartsMatchesAPlainReference) {
    for (const wchar_t* start : {L"", L"x", L"shared start "}) {
        for (bool ascending : {true, false}) {
            auto g = Make(L"<gridctrl pos='0,0,400,200' row-height='10'><column/></gridctrl>");
            std::vector<RefRow> ref;
            std::mt19937 rng(5);
            for (int i = 0; i < 400; ++i) {
                std::wstring title = start;
                const int length = static_cast<int>(rng() % 12);
                for (int k = 0; k < length; ++k) title += static_cast<wchar_t>(rng() % 3 == 0 ? L'b' : L'a');
                const std::wstring id = std::to_wstring(i);
                g->SetSubItem(g->InsertRow(-1, id.c_str()), 0, title.c_str());
                ref.push_back(RefRow{id, {title}});
            }
            EXPECT_TRUE(g->SortItemsByText(0, ascending));
            RefSort(ref, 0, ascending, 0, static_cast<int>(ref.size()) - 1);
            for (int r = 0; r < g->GetRowCount(); ++r)
                ASSERT_STREQ(g->GetRowInfo(r)->id.GetString(), ref[static_cast<size_t>(r)].id.c_str())
                    << start << " row " << r;
        }
    }
}

// A pattern that drives the middle pivot into one-sided partitions: sorting it as written recurses
// about as deep as there are rows; the grid recurses only into the smaller side and stays within
// the logarithm of the row count, with the same order.
TEST_F(GridModelTest, SortRecursesIntoTheSmallerSideFirst) {
    auto g = Make(L"<gridctrl pos='0,0,400,200' row-height='10'><column/></gridctrl>");
    const int n = 3000;
    std::vector<RefRow> ref;
    for (int i = 0; i < n; ++i) {
        const int v = i < n / 2 ? i : n - i;
        wchar_t text[16];
        _snwprintf(text, 16, L"%06d", v);
        const int r = g->InsertRow(-1, text);
        g->SetSubItem(r, 0, text);
        ref.push_back(RefRow{text, {text}});
    }
    EXPECT_TRUE(g->SortItemsByText(0, TRUE));
    int plainDepth = 0;
    RefSort(ref, 0, true, 0, n - 1, 1, &plainDepth);
    for (int r = 0; r < n; ++r) ASSERT_STREQ(g->GetRowInfo(r)->id.GetString(), ref[static_cast<size_t>(r)].id.c_str());
    int log2n = 0;
    while ((1 << log2n) < n) ++log2n;
    EXPECT_GT(plainDepth, 4 * log2n);
    EXPECT_LE(COrvGridCtrlTestApi::SortDepth(*g), log2n + 1);
}

int ByContentLength(const GridItemInfo* a, const GridItemInfo* b) {
    const int la = a ? a->content().GetLength() : -1, lb = b ? b->content().GetLength() : -1;
    return la - lb;
}

TEST_F(GridModelTest, ComparatorSortGetsCellsAndNullForMissingOnes) {
    auto g = Make(L"<gridctrl pos='0,0,400,200'><column/></gridctrl>");
    g->InsertRow(-1, L"three");
    g->SetSubItem(0, 0, L"", L"xxx");
    g->InsertRow(-1, L"none");
    g->InsertRow(-1, L"one");
    g->SetSubItem(2, 0, L"", L"x");
    EXPECT_TRUE(g->SortItems(&ByContentLength, 0, TRUE));
    EXPECT_STREQ(g->GetRowInfo(0)->id.GetString(), L"none");
    EXPECT_STREQ(g->GetRowInfo(1)->id.GetString(), L"one");
    EXPECT_STREQ(g->GetRowInfo(2)->id.GetString(), L"three");
}

TEST_F(GridModelTest, DeleteAndClearRemoveTheHostedControls) {
    auto g = Make(
        L"<gridctrl pos='0,0,400,200' row-height='20'><column/><column/>"
        L"<row id='0'/><row id='1'/><row id='2'/><row id='3'/><row id='4'/><row id='5'/><row id='6'/></gridctrl>");
    auto* hosted = OrvSystem::CreateControlByName(L"button", nullptr, g.get());
    ASSERT_NE(hosted, nullptr);
    EXPECT_TRUE(g->AddSubItemControl(2, 0, hosted));
    ASSERT_EQ(g->GetControls().size(), 3u);
    EXPECT_FALSE(hosted->GetShow());
    EXPECT_TRUE(g->DeleteRow(2));
    EXPECT_EQ(g->GetControls().size(), 2u);
    EXPECT_STREQ(g->GetRowInfo(2)->id.GetString(), L"3");
    EXPECT_FALSE(g->DeleteRow(6));
    // A control added from code is hosted and removed by name.
    auto* c = OrvSystem::CreateControlByName(L"button", nullptr, g.get());
    ASSERT_NE(c, nullptr);
    c->SetName(L"later");
    EXPECT_TRUE(g->AddSubItemControl(1, 1, c));
    EXPECT_EQ(g->GetRowInfo(1)->items.size(), 2u);
    EXPECT_EQ(g->GetControls().size(), 3u);
    EXPECT_TRUE(g->RemoveSubItemControl(L"later", c->GetID()));
    EXPECT_EQ(g->GetControls().size(), 2u);
    EXPECT_TRUE(g->GetItemInfo(1, 1)->controls().empty());
    g->ClearRows();
    EXPECT_EQ(g->GetRowCount(), 0);
    EXPECT_FALSE(g->GetVScroll()->GetShow());
}

// Rows 20 high in a 100-pixel grid under a 20-pixel header: 4 rows fit, 5 overflow and only then
// does the wheel scroll.
TEST_F(GridModelTest, VerticalBarShowsOnlyWhenRowsOverflowTheBody) {
    auto g = Make(L"<gridctrl pos='0,0,200,100' row-height='20' header-height='20'><column width='100'/></gridctrl>");
    for (int i = 0; i < 4; ++i) g->InsertRow(-1, L"r");
    EXPECT_FALSE(g->GetVScroll()->GetShow());
    EXPECT_FALSE(g->OnControlScroll(TRUE, 1, CPoint(50, 50)));
    g->InsertRow(-1, L"r");
    EXPECT_TRUE(g->OnControlScroll(TRUE, 1, CPoint(50, 50)));
    EXPECT_TRUE(g->GetVScroll()->GetShow());
    EXPECT_GT(g->GetVScroll()->GetScrollCurrentPos(), 0);
}

// Regression: the horizontal bar never hides the last row. With columns wider than the grid and the
// rows scrolled to the end, the last row ends above the bar.
TEST_F(GridModelTest, HorizontalBarNeverHidesTheLastRow) {
    auto g = Make(
        L"<gridctrl pos='0,0,200,100' row-height='20' header-height='20' scroll-width='8'><column width='300'/>"
        L"</gridctrl>");
    for (int i = 0; i < 10; ++i) g->InsertRow(-1, L"r");
    ASSERT_TRUE(g->GetHScroll()->GetShow());
    EXPECT_EQ(COrvGridCtrlTestApi::Body(*g), 100 - 20 - 8);
    COrvGridCtrlTestApi::Geometry(*g);
    g->GetVScroll()->SetScrollCurrentPos(g->GetVScroll()->GetScrollMaxRange());
    COrvGridCtrlTestApi::Geometry(*g);
    EXPECT_EQ(g->GetLastVisibleRow(), 9);
    const int lastBottom = 20 + 10 * 20 - g->GetVerticalOffset();
    EXPECT_EQ(lastBottom, 100 - 8);
    // Four rows fit a body of 72 pixels, so 4 rows overflow it once the bar takes its strip.
    auto h = Make(
        L"<gridctrl pos='0,0,200,100' row-height='20' header-height='20' scroll-width='8'><column width='300'/>"
        L"</gridctrl>");
    for (int i = 0; i < 4; ++i) h->InsertRow(-1, L"r");
    COrvGridCtrlTestApi::Geometry(*h);
    EXPECT_TRUE(h->GetVScroll()->GetShow());
}

// Regression: without a header there is no header to press on: no edge to drag, no column to sort.
TEST_F(GridModelTest, ZeroHeightHeaderGivesNoHitZones) {
    auto g = Make(
        L"<gridctrl pos='0,0,300,200' row-height='20' modify-column-width='1' sort-click='1'>"
        L"<column width='100'/><column width='100'/><row id='a'><item title='b'/></row><row id='b'><item "
        L"title='a'/></row></gridctrl>");
    EXPECT_FALSE(g->OnControlLButtonDown(0, CPoint(100, 5)) && g->GetHeaderDragState() == COrvGridCtrl::DRAG_MOVING);
    EXPECT_EQ(g->GetDragColumn(), -1);
    g->OnControlLButtonUp(0, CPoint(50, 5));
    EXPECT_EQ(g->GetSortColumn(), -1);
    EXPECT_STREQ(g->GetRowInfo(0)->id.GetString(), L"a");
}

// Regression: the release that ends a width drag over the header sets the width and does not sort.
TEST_F(GridModelTest, ReleasingAWidthDragOverTheHeaderDoesNotSort) {
    auto g = Make(
        L"<gridctrl pos='0,0,300,200' row-height='20' header-height='20' modify-column-width='1' sort-click='1'>"
        L"<column width='100'/><column width='100'/><row id='a'><item title='b'/></row><row id='b'><item "
        L"title='a'/></row></gridctrl>");
    EXPECT_TRUE(g->OnControlLButtonDown(0, CPoint(100, 10)));
    EXPECT_EQ(g->GetHeaderDragState(), COrvGridCtrl::DRAG_MOVING);
    g->OnControlLButtonUp(0, CPoint(130, 10));
    EXPECT_EQ(g->GetColumnInfo(0)->width, 130);
    EXPECT_EQ(g->GetSortColumn(), -1);
    EXPECT_STREQ(g->GetRowInfo(0)->id.GetString(), L"a");
    // A plain click on the header sorts: ascending first, descending on the same column again.
    g->OnControlLButtonDown(0, CPoint(60, 10));
    g->OnControlLButtonUp(0, CPoint(60, 10));
    EXPECT_EQ(g->GetSortColumn(), 0);
    EXPECT_STREQ(g->GetRowInfo(0)->id.GetString(), L"b");
    g->OnControlLButtonDown(0, CPoint(60, 10));
    g->OnControlLButtonUp(0, CPoint(60, 10));
    EXPECT_FALSE(g->GetSortAscending());
    EXPECT_STREQ(g->GetRowInfo(0)->id.GetString(), L"a");
}

// With no rows a press on an edge and its release still set the width in one step.
TEST_F(GridModelTest, EmptyGridTakesAnEdgeDragAndAHeaderClick) {
    auto g = Make(
        L"<gridctrl pos='0,0,300,200' header-height='20' modify-column-width='1' sort-click='1'>"
        L"<column width='100'/><column/></gridctrl>");
    EXPECT_FALSE(g->OnControlMouseMove(0, CPoint(100, 10)));
    EXPECT_TRUE(g->OnControlLButtonDown(0, CPoint(101, 10)));
    EXPECT_FALSE(g->OnControlMouseMove(0, CPoint(150, 10)));
    EXPECT_EQ(g->GetColumnInfo(0)->width, 100);
    g->OnControlLButtonUp(0, CPoint(160, 10));
    EXPECT_EQ(g->GetColumnInfo(0)->width, 160);
    g->OnControlLButtonUp(0, CPoint(200, 10));
    EXPECT_EQ(g->GetSortColumn(), 1);
    GridCanvas canvas(300, 200, RGB(0, 0, 0));
    g->Draw(canvas.DC(), CRect(0, 0, 300, 200));
}

// Hostile sizes are logged and drawn safely.
TEST_F(GridModelTest, HostileSizesDrawWithoutDividingByZero) {
    const LPCWSTR cases[] = {
        L"<gridctrl pos='0,0,200,100' row-height='0' header-height='0'><column/><row id='a'><item "
        L"title='x'/></row></gridctrl>",
        L"<gridctrl pos='0,0,200,100' row-height='-5' header-height='-9'><row><item title='no column'/></row>"
        L"</gridctrl>",
        L"<gridctrl pos='0,0,200,100' row-height='2000000000' header-height='2000000000'><column "
        L"width='2000000000'/><column width='2000000000'/><row/><row/></gridctrl>",
        L"<gridctrl pos='0,0,0,0'><column/><row check='1'><item image='99' title='t'/></row></gridctrl>",
        L"<gridctrl pos='0,0,200,100' img-check='grid_missing.bmp' image='grid_face.bmp'><column/>"
        L"<row image='nothing.bmp' right-img='5' check='0'><item image='grid_nothing.bmp' title='t'/></row>"
        L"</gridctrl>",
    };
    for (LPCWSTR xml : cases) {
        auto g = Make(xml);
        GridCanvas canvas(220, 120, RGB(0, 0, 0));
        g->Draw(canvas.DC(), CRect(0, 0, 220, 120));
        g->GetVScroll()->SetScrollCurrentPos(INT_MAX);
        g->SetUpdate(FALSE, 0);
        g->Draw(canvas.DC(), CRect(0, 0, 220, 120));
        g->OnControlMouseMove(0, CPoint(10, 10));
        g->OnControlLButtonDown(0, CPoint(10, 10));
        g->OnControlLButtonUp(0, CPoint(10, 10));
        g->OnControlScroll(TRUE, 1, CPoint(10, 10));
        g->EnsureVisible(g->GetRowCount() - 1);
        EXPECT_GE(g->GetRowHeight(), 1);
        EXPECT_GE(g->GetHeaderHeight(), 0);
        EXPECT_LE(g->GetRowHeight(), 4096);
    }
    EXPECT_EQ(Make(L"<gridctrl pos='0,0,200,100' row-height='0'/>")->GetRowHeight(), 1);
}

// A title or content written straight into the cell between two drawings is measured again: the cut
// flags that decide on a tooltip follow the texts the cell holds now, not those first measured.
TEST_F(GridModelTest, CutFlagsFollowTextsWrittenStraightIntoTheCell) {
    const CString kLong = L"a title far wider than its sixty pixel column";
    const struct {
        const char* what;
        bool content;
        CString before, after;
        BOOL cutAfter;
    } cases[] = {
        {"title grows", false, L"a", kLong, TRUE},
        {"title shrinks", false, kLong, L"a", FALSE},
        {"content grows", true, L"b", kLong, TRUE},
        {"content shrinks", true, kLong, L"b", FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Make(
            L"<gridctrl pos='0,0,300,100' row-height='40' header-height='0'><column width='60'/><row/></gridctrl>");
        ASSERT_TRUE(c.content ? g->SetSubItem(0, 0, L"t", c.before) : g->SetSubItem(0, 0, c.before));
        GridCanvas canvas(300, 100, RGB(0, 0, 0));
        g->Draw(canvas.DC(), CRect(0, 0, 300, 100));
        GridItemInfo* cell = g->GetItemInfo(0, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(c.content ? cell->contentCut : cell->titleCut, !c.cutAfter);
        if (c.content)
            cell->Extra().content = c.after;
        else
            cell->title = c.after;
        g->SetUpdate(FALSE, 0);
        g->Draw(canvas.DC(), CRect(0, 0, 300, 100));
        EXPECT_EQ(c.content ? cell->contentCut : cell->titleCut, c.cutAfter);
    }
}

// Drawing: the row's own back colour, the check-box cells by state and the left picture; a click on
// the check box reports on release and toggles; a click on a row with "down-row" selects it.
TEST_F(GridModelTest, DrawsRowsChecksAndPicturesAndReportsClicks) {
    auto g = Make(
        L"<gridctrl pos='0,0,300,200' row-height='30' header-height='0' bk-transparent='0' img-check='grid_check.bmp' "
        L"down-row='1' crrowhover='0,0,0,0'>"
        L"<column width='150'/><column width='100'/>"
        L"<row id='a' check='0' image='grid_face.bmp' crback='0,0,255'><item title='one'/></row>"
        L"<row id='b' check='1' crback='255,0,0'><item title='two'/></row>"
        L"<row id='c' crback='0,255,0'><item title='three'/></row></gridctrl>");
    GridCanvas canvas(300, 200, RGB(0, 0, 0));
    g->Draw(canvas.DC(), CRect(0, 0, 300, 200));
    // Row 0 is the hover row until the pointer first moves: its check box shows the hover cell.
    // Rows at least twice as tall as the picture place it 3 pixels below their top.
    const int p = 3;
    EXPECT_EQ(canvas.Pixel(5, p + 5), GridTestSkin::kCheckCells[1]);
    EXPECT_EQ(canvas.Pixel(5, 30 + p + 5), GridTestSkin::kCheckCells[2]);
    EXPECT_EQ(canvas.Pixel(GridTestSkin::kCheck + 3 + 5, 15), GridTestSkin::kFaceColour);
    EXPECT_EQ(canvas.Pixel(280, 15), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(280, 45), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(280, 75), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(280, 95), RGB(0, 0, 0));  // below the rows: what lay beneath

    parent.Clear();
    const CPoint check(5, 30 + p + 5);
    g->OnControlMouseMove(0, check);
    EXPECT_EQ(g->GetHoverRow(), 1);
    g->OnControlLButtonDown(0, check);
    EXPECT_TRUE(parent.messages.empty());
    EXPECT_TRUE(g->OnControlLButtonUp(0, check));
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].msg, static_cast<UINT>(MSG_BUTTON_CHECK));
    EXPECT_EQ(parent.messages[0].wParam, 1u);
    EXPECT_EQ(parent.messages[0].lParam, 0);
    EXPECT_EQ(g->GetRowCheck(1), 0);

    parent.Clear();
    g->OnControlMouseMove(0, CPoint(100, 75));
    EXPECT_TRUE(g->OnControlLButtonDown(0, CPoint(100, 75)));
    EXPECT_EQ(g->GetSelectedRow(), 2);
    EXPECT_EQ(g->GetHoverRow(), -1);
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(parent.messages[0].wParam, 2u);
    EXPECT_EQ(parent.messages[0].lParam, 0);
    // Again on the selected row: reported again, no repaint asked.
    g->OnControlMouseMove(0, CPoint(200, 75));
    g->SetUpdate(TRUE, 0);
    parent.Clear();
    EXPECT_TRUE(g->OnControlLButtonDown(0, CPoint(200, 76)));
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].lParam, -1);  // no second cell
    EXPECT_TRUE(g->IsUpdate());
}

TEST_F(GridModelTest, SeparatorsLieOnTheNextRowsTopUnderItsBackground) {
    auto g = Make(
        L"<gridctrl pos='0,0,300,200' row-height='30' header-height='0' bk-transparent='0' crsep='255,0,255' "
        L"crrowhover='0,0,0,0'><column width='150'/><column width='100'/>"
        L"<row id='a'><item title='one'/></row><row id='b' crback='0,0,255'><item title='two'/></row>"
        L"<row id='c'><item title='three'/></row><row id='d'><item title='four'/></row></gridctrl>");
    GridCanvas canvas(300, 200, RGB(0, 0, 0));
    g->Draw(canvas.DC(), CRect(0, 0, 300, 200));
    // Row 1's background covers the separator below row 0; the next ones show on the rows' tops.
    EXPECT_EQ(canvas.Pixel(280, 30), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(280, 60), RGB(255, 0, 255));
    EXPECT_EQ(canvas.Pixel(280, 90), RGB(255, 0, 255));
    EXPECT_EQ(canvas.Pixel(280, 45), RGB(0, 0, 255));
}

}  // namespace
