// The tab control's model and drawing on their own: loading, the width share, selection, deleting
// and hiding tabs, the slide steps and frames, the looks of the strip and hostile values.
#include <gtest/gtest.h>
#include "controls/containers/COrvTabCtrl.h"
#include "core/xml/CXmlDocument.h"
#include "platform/AfxGdi.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/containers/TabTestSkin.h"
#include <memory>
#include <vector>

namespace {

class Recorder : public COrvObject {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
    };
    LRESULT OnMessage(UINT, UINT uMsg, WPARAM wParam, LPARAM) override {
        messages.push_back({uMsg, wParam});
        return 0;
    }
    LRESULT OnControlUpdate(CRect, BOOL bUpdate, CControlBase* pControl) override {
        ++updates;
        if (bUpdate && pControl) pControl->SetUpdate(FALSE, 0);
        return 0;
    }
    std::vector<Message> messages;
    int updates = 0;
};

// A canvas like a dialog's paint buffer: filled with the background, then the control drawn on it.
class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h) {
        HDC screen = GetDC(nullptr);
        dc.CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = dc.SelectObject(bitmap);
    }
    ~Canvas() {
        dc.SelectObject(old);
        DeleteObject(bitmap);
    }
    void Paint(CControlBase& c, COLORREF back) {
        dc.FillSolidRect(0, 0, width, height, back);
        c.Draw(dc, CRect(0, 0, width, height));
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // How many pixels of the rectangle the test accepts.
    template <class F>
    int Count(CRect rc, F accept) const {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) n += accept(At(x, y)) ? 1 : 0;
        return n;
    }
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    int width, height;
};

class TabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        tab.reset();
        DestroyWindow(host);
    }
    COrvTabCtrl* Make(LPCWSTR xml) {
        tab.reset(new COrvTabCtrl(host, &parent));
        CXmlDocument doc;
        EXPECT_TRUE(doc.LoadText(xml));
        EXPECT_TRUE(tab->Load(doc.GetChild(L"tabctrl"), TRUE));
        parent.messages.clear();
        return tab.get();
    }
    // Tabs added by code, each with a panel page below the strip.
    COrvTabCtrl* MakeByCode(CRect rc, int count, int width, LPCWSTR extra = L"") {
        CString xml;
        xml.Format(L"<tabctrl pos='%d,%d,%d,%d' tab-height='30' %s/>", rc.left, rc.top, rc.right, rc.bottom, extra);
        Make(xml);
        for (int i = 0; i < count; ++i) {
            COrvPanel* page = new COrvPanel(host, tab.get());
            page->SetRect(CRect(rc.left, rc.top + 30, rc.right, rc.bottom));
            tab->AddControl(page);
            CString name;
            name.Format(L"t%d", i);
            tab->InsertItem(-1, static_cast<UINT>(i), name, name, CString(), CString(), page, -1, FALSE, width);
        }
        tab->RefreshItems();
        return tab.get();
    }
    std::vector<BOOL> PagesShown() {
        std::vector<BOOL> out;
        for (int i = 0; i < tab->GetItemCount(); ++i) out.push_back(tab->GetItem(i)->pControl->GetShow());
        return out;
    }

    HWND host = nullptr;
    Recorder parent;
    std::unique_ptr<COrvTabCtrl> tab;
};

TEST_F(TabCtrlTest, LoadsTabsAndPagesAndShowsOnlyTheCurrentPage) {
    Make(
        L"<tabctrl name='tabs' pos='0,0,300,200' tab-height='30' item-width='80'>"
        L"  <tab name='hidden' title='Hidden' visible='0' pos='0,30,-0,-0'/>"
        L"  <tab name='one' title='One' pos='0,30,-0,-0'><rect name='r1' pos='10,10,50,50' color='FF0000'/></tab>"
        L"  <tab name='one' title='Twice'/>"
        L"  <tab title='Two' pos='0,30,-0,-0' outlink='true'/>"
        L"  <tab title='Three' pos='0,30,-0,-0' id='77'/>"
        L"</tabctrl>");
    ASSERT_EQ(tab->GetItemCount(), 4);  // the second "one" is skipped
    EXPECT_STREQ(tab->GetClassName(), L"tabctrl");
    // The hidden first tab handed the current role on.
    EXPECT_EQ(tab->GetSelectItem(), 1);
    EXPECT_EQ(PagesShown(), std::vector<BOOL>({FALSE, TRUE, FALSE, FALSE}));
    EXPECT_EQ(tab->GetItem(1)->strText, CString(L"One"));
    EXPECT_EQ(tab->GetItem(3)->nItemID, 77);
    EXPECT_EQ(tab->GetItem(2)->nItemID, 2);  // the skipped element takes no number
    EXPECT_TRUE(tab->GetItem(2)->bOutLink);
    // The page is a panel, a child of the tab control, and holds the element's controls once,
    // behind its two scroll bars.
    COrvPanel* page = tab->GetItem(1)->pControl;
    EXPECT_STREQ(page->GetClassName(), L"div");
    EXPECT_EQ(page->GetParent(), tab.get());
    EXPECT_EQ(page->GetRect(), CRect(0, 30, 300, 200));
    ASSERT_EQ(page->GetControls().size(), 3u);
    EXPECT_EQ(page->GetControls()[0]->GetID(), 1u);
    EXPECT_EQ(page->GetControls()[1]->GetID(), 2u);
    EXPECT_EQ(page->GetControls()[2]->GetName(), CString(L"r1"));
    EXPECT_EQ(page->GetControls()[2]->GetRect(), CRect(10, 40, 50, 80));
    // Hidden tabs take no room; the others follow each other.
    EXPECT_TRUE(tab->GetItem(0)->rc.IsRectEmpty());
    EXPECT_EQ(tab->GetItem(1)->rc, CRect(0, 0, 80, 30));
    EXPECT_EQ(tab->GetItem(2)->rc, CRect(80, 0, 160, 30));
}

// A page is a real panel: it loads its "div" file through the panel (which logs a file without a
// "div" root), then the element's own children, and scrolls its content when "scroll" is "1".
TEST_F(TabCtrlTest, PagesArePanelsThatLoadTheirDivFileThenTheElementAndScroll) {
    Make(
        L"<tabctrl name='tabs' pos='0,0,300,200' tab-height='30' item-width='80'>"
        L"  <tab name='a' title='A' pos='0,30,-0,-0' div='panel_content' scroll='1'>"
        L"    <rect name='mine' pos='60,0,100,400' color='0000FF'/></tab>"
        L"  <tab name='b' title='B' pos='0,30,-0,-0' div='not_a_div'/>"
        L"</tabctrl>");
    ASSERT_EQ(tab->GetItemCount(), 2);
    COrvPanel* page = tab->GetItem(0)->pControl;
    EXPECT_EQ(tab->GetItem(0)->strText, CString(L"A"));
    ASSERT_EQ(page->GetControls().size(), 4u);  // the bars, the file's rectangle, the element's
    EXPECT_EQ(page->GetControls()[2]->GetName(), CString(L"from.file"));
    EXPECT_EQ(page->GetControls()[3]->GetName(), CString(L"mine"));
    EXPECT_EQ(page->GetControls()[3]->GetRect(), CRect(60, 30, 100, 430));
    EXPECT_EQ(tab->GetItem(1)->pControl->GetControls().size(), 2u);
    EXPECT_GE(ContainersTestSkin::LogText().Find(L"COrvPanel::LoadXmlFile not_a_div failed, not found div node"), 0);
    // The wheel over the current page scrolls it; a page without "scroll" takes no wheel.
    ASSERT_EQ(page->GetOffsetY(), 0);
    EXPECT_TRUE(tab->OnScroll(TRUE, 1, CPoint(150, 100)));
    EXPECT_GT(page->GetOffsetY(), 0);
    tab->SetSelectItem(1);
    EXPECT_FALSE(tab->OnScroll(TRUE, 1, CPoint(150, 100)));
}

// Regression: the controls of a page's "div" file were placed against the empty rectangle the page
// had before its element's "pos" applied, so they showed at the dialog's corner instead of in the
// page (until the window was resized).
TEST_F(TabCtrlTest, DivFileControlsArePlacedInThePageNotAtTheCorner) {
    Make(
        L"<tabctrl name='tabs' pos='20,10,320,210' tab-height='30' item-width='80'>"
        L"  <tab name='a' title='A' pos='0,30,-0,-0' div='panel_content'>"
        L"    <rect name='mine' pos='60,0,100,40' color='0000FF'/></tab>"
        L"</tabctrl>");
    ASSERT_EQ(tab->GetItemCount(), 1);
    COrvPanel* page = tab->GetItem(0)->pControl;
    EXPECT_EQ(page->GetRect(), CRect(20, 40, 320, 210));
    ASSERT_EQ(page->GetControls().size(), 4u);
    ASSERT_EQ(page->GetControls()[2]->GetName(), CString(L"from.file"));
    EXPECT_EQ(page->GetControls()[2]->GetRect(), CRect(20, 40, 70, 340));
    EXPECT_EQ(page->GetControls()[3]->GetRect(), CRect(80, 40, 120, 80));
    // The content reaches below the page: its extent says so.
    EXPECT_EQ(page->GetVirtualHeight(), 300);
}

struct ShareCase {
    int tabs;
    LPCWSTR extra;
    int expected;
};

// 300 pixels, "item-width" 100, "item-width-min" 60; with a 4-pixel separator between tabs.
TEST_F(TabCtrlTest, WidthShareLeavesRoomForTheSeparators) {
    const ShareCase cases[] = {
        {4, L"", 75},
        {6, L"", 60},
        {2, L"", 100},
        {4, L"img-sep='skin:tab_sep'", 72},  // (300 - 3 x 4) / 4
        {3, L"img-sep='skin:tab_sep'", 97},  // (300 - 2 x 4) / 3 = 97.3: below 100
    };
    for (const ShareCase& c : cases) {
        CString extra;
        extra.Format(L"item-width='100' item-width-min='60' %s", c.extra);
        MakeByCode(CRect(0, 0, 300, 200), c.tabs, 0, extra);
        EXPECT_EQ(tab->GetItemWidth(), c.expected) << c.tabs << " " << CString(c.extra).ToUtf8();
        // Unless the minimum wins, the tabs and separators fit the control.
        const CRect last = tab->GetItem(c.tabs - 1)->rc;
        if (c.expected > 60) {
            EXPECT_LE(last.right, 300) << c.tabs;
        }
    }
}

TEST_F(TabCtrlTest, HiddenTabShownAgainGetsItsWidthBack) {
    MakeByCode(CRect(0, 0, 400, 200), 3, 70);
    ASSERT_EQ(tab->GetItem(1)->rc, CRect(70, 0, 140, 30));
    tab->SetItemVisible(1, FALSE);
    EXPECT_TRUE(tab->GetItem(1)->rc.IsRectEmpty());
    EXPECT_EQ(tab->GetItem(2)->rc, CRect(70, 0, 140, 30));
    tab->SetItemVisible(1, TRUE);
    EXPECT_EQ(tab->GetItem(1)->rc, CRect(70, 0, 140, 30));
    EXPECT_EQ(tab->GetItem(2)->rc, CRect(140, 0, 210, 30));
}

TEST_F(TabCtrlTest, DeletingATabBeforeTheCurrentKeepsTheSamePageCurrent) {
    MakeByCode(CRect(0, 0, 400, 200), 4, 60);
    tab->SetSelectItem(2);
    CControlBase* page = tab->GetItem(2)->pControl;
    parent.messages.clear();
    ASSERT_TRUE(tab->DeleteItem(0));
    EXPECT_EQ(tab->GetSelectItem(), 1);
    EXPECT_EQ(tab->GetItem(1)->pControl, page);
    EXPECT_EQ(PagesShown(), std::vector<BOOL>({FALSE, TRUE, FALSE}));
    EXPECT_TRUE(parent.messages.empty());
    // Deleting the current tab makes the one that follows current; off the end, the last one.
    ASSERT_TRUE(tab->DeleteItem(CString(L"t2")));
    EXPECT_EQ(tab->GetSelectItem(), 1);
    EXPECT_EQ(tab->GetItem(1)->strName, CString(L"t3"));
    ASSERT_TRUE(tab->DeleteItem(1));
    EXPECT_EQ(tab->GetSelectItem(), 0);
    EXPECT_EQ(PagesShown(), std::vector<BOOL>({TRUE}));
    EXPECT_FALSE(tab->DeleteItem(5));
}

// Regression: an insert at or before the current tab moved no index, so the tab before it became
// current without a word; deleting the current tab could make a hidden tab or an outlink current.
TEST_F(TabCtrlTest, InsertsKeepTheSameTabCurrentAndADeletedCurrentPassesToATabThatMayBe) {
    MakeByCode(CRect(0, 0, 600, 200), 4, 60);
    tab->SetSelectItem(2);
    CControlBase* page = tab->GetItem(2)->pControl;
    ASSERT_EQ(tab->GetPreviousItem(), 0);
    parent.messages.clear();
    auto insert = [&](int at, LPCWSTR name) {
        COrvPanel* p = new COrvPanel(host, tab.get());
        p->SetRect(CRect(0, 30, 600, 200));
        p->SetVisible(FALSE);
        tab->AddControl(p);
        return tab->InsertItem(at, 9, name, name, CString(), CString(), p, -1, FALSE, 60);
    };
    struct InsertCase {
        int at;
        int current;   // afterwards
        int previous;  // afterwards
    };
    const InsertCase inserts[] = {{0, 3, 1}, {3, 4, 1}, {5, 4, 1}, {-1, 4, 1}, {1, 5, 2}};
    for (const InsertCase& c : inserts) {
        ASSERT_TRUE(insert(c.at, L"new"));
        EXPECT_EQ(tab->GetSelectItem(), c.current) << "insert at " << c.at;
        EXPECT_EQ(tab->GetItem(tab->GetSelectItem())->pControl, page) << "insert at " << c.at;
        EXPECT_EQ(tab->GetPreviousItem(), c.previous) << "insert at " << c.at;
    }
    std::vector<BOOL> shown(tab->GetItemCount(), FALSE);
    shown[5] = TRUE;
    EXPECT_EQ(PagesShown(), shown);
    EXPECT_TRUE(parent.messages.empty());

    // Tabs: new new t0 t1 new [t2] new t3 new. Behind the current: a hidden tab, then an outlink.
    tab->SetItemVisible(6, FALSE);
    tab->GetItem(7)->bOutLink = TRUE;
    ASSERT_TRUE(tab->DeleteItem(5));
    EXPECT_EQ(tab->GetSelectItem(), 7);
    EXPECT_EQ(tab->GetItem(7)->strName, CString(L"new"));
    shown.assign(tab->GetItemCount(), FALSE);
    shown[7] = TRUE;
    EXPECT_EQ(PagesShown(), shown);
    // Nothing behind it may be current: the last before it that may.
    tab->GetItem(4)->bOutLink = TRUE;
    ASSERT_TRUE(tab->DeleteItem(7));
    EXPECT_EQ(tab->GetSelectItem(), 3);
    EXPECT_EQ(tab->GetItem(3)->strName, CString(L"t1"));
    EXPECT_TRUE(tab->GetItem(3)->pControl->GetShow());
    EXPECT_TRUE(parent.messages.empty());
}

struct SlideCase {
    int count;
    int ticks;  // to the end of a slide over 400 pixels
};

TEST_F(TabCtrlTest, AnimateCountOfZeroOrAStepOfZeroStillEndsTheSlide) {
    const SlideCase cases[] = {{10, 10}, {0, 1}, {-3, 1}, {400, 400}, {1000, 400}, {3, 4}};
    for (const SlideCase& c : cases) {
        CString extra;
        extra.Format(L"animate='1' animate-count='%d'", c.count);
        MakeByCode(CRect(0, 0, 400, 200), 2, 60, extra);
        EXPECT_GE(tab->GetAnimateCount(), 1);
        tab->SetSelectItem(1);
        ASSERT_TRUE(tab->IsSliding());
        int ticks = 0;
        while (tab->IsSliding() && ticks < 1000) {
            EXPECT_TRUE(tab->OnTimer());
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.count;
        EXPECT_EQ(tab->GetSlideOffset(), 400) << c.count;
        EXPECT_FALSE(tab->OnTimer());
    }
}

// A slide frame half way: the old page has moved half out to the left, the new one fills the
// right half; the paint neither shows nor hides a page nor asks for another paint.
TEST_F(TabCtrlTest, SlideFrameShowsBothPagesAndThePaintLeavesPageVisibilityAlone) {
    Make(
        L"<tabctrl pos='0,0,400,200' tab-height='30' item-width='80' animate='1' animate-count='4'>"
        L"  <tab name='a' title='A' pos='0,30,-0,-0'><rect pos='0,0,-0,-0' color='FF0000'/></tab>"
        L"  <tab name='b' title='B' pos='0,30,-0,-0'><rect pos='0,0,-0,-0' color='0000FF'/></tab>"
        L"</tabctrl>");
    Canvas canvas(400, 200);
    canvas.Paint(*tab, RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(200, 100), RGB(255, 0, 0));
    tab->SetSelectItem(1);
    EXPECT_EQ(PagesShown(), std::vector<BOOL>({FALSE, TRUE}));
    tab->OnTimer();
    tab->OnTimer();
    ASSERT_EQ(tab->GetSlideOffset(), 200);
    const int updates = parent.updates;
    canvas.Paint(*tab, RGB(0, 0, 0));
    EXPECT_EQ(parent.updates, updates);
    EXPECT_EQ(PagesShown(), std::vector<BOOL>({FALSE, TRUE}));
    EXPECT_EQ(canvas.At(50, 100), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(199, 100), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(200, 100), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(390, 190), RGB(0, 0, 255));
    // Back to the first tab in the middle: the page that was coming in leaves to the right.
    tab->SetSelectItem(0);
    tab->OnTimer();
    canvas.Paint(*tab, RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(50, 100), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(150, 100), RGB(0, 0, 255));
    while (tab->IsSliding()) tab->OnTimer();
    canvas.Paint(*tab, RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(390, 190), RGB(255, 0, 0));
}

bool Near(COLORREF c, COLORREF want) {
    return abs(GetRValue(c) - GetRValue(want)) < 40 && abs(GetGValue(c) - GetGValue(want)) < 40 &&
           abs(GetBValue(c) - GetBValue(want)) < 40;
}

// The hover look is copied from the cache without rendering again, so the second tab shows the
// hover colour although it was not the hover tab when the strip was rendered.
TEST_F(TabCtrlTest, CaptionColoursComeFromTheTabsOwnStateWhenDrawn) {
    Make(
        L"<tabctrl pos='0,0,300,100' tab-height='40' item-width='100' fontwidth='28' "
        L"crtext='FF0000' crhover='00FF00' crpush='0000FF'>"
        L"  <tab name='a' title='MMM'/><tab name='b' title='MMM'/><tab name='c' title='MMM'/>"
        L"</tabctrl>");
    Canvas canvas(300, 100);
    canvas.Paint(*tab, RGB(0, 0, 0));
    const CRect first(0, 0, 100, 40), second(100, 0, 200, 40), third(200, 0, 300, 40);
    auto red = [](COLORREF c) { return Near(c, RGB(255, 0, 0)); };
    auto green = [](COLORREF c) { return Near(c, RGB(0, 255, 0)); };
    auto blue = [](COLORREF c) { return Near(c, RGB(0, 0, 255)); };
    EXPECT_GT(canvas.Count(first, blue), 20);
    EXPECT_GT(canvas.Count(second, red), 20);
    EXPECT_EQ(canvas.Count(second, green), 0);

    ASSERT_TRUE(tab->OnControlMouseMove(0, CPoint(150, 20)));
    ASSERT_TRUE(tab->IsUpdate());
    canvas.Paint(*tab, RGB(0, 0, 0));
    EXPECT_GT(canvas.Count(second, green), 20);
    EXPECT_EQ(canvas.Count(second, red), 0);
    EXPECT_GT(canvas.Count(third, red), 20);
    // A new current tab shows the current colour, the old one the normal colour.
    tab->SetSelectItem(2);
    canvas.Paint(*tab, RGB(0, 0, 0));
    EXPECT_GT(canvas.Count(third, blue), 20);
    EXPECT_EQ(canvas.Count(first, blue), 0);
    EXPECT_GT(canvas.Count(first, red), 20);
}

TEST_F(TabCtrlTest, OutlinkActionAndTabButtonMessages) {
    Make(
        L"<tabctrl pos='0,0,300,100' tab-height='30' item-width='100' img-tabbtn='skin:tab_btn'>"
        L"  <tab name='a' title='A'/><tab name='b' title='B' outlink='1'/><tab name='c' title='C'/>"
        L"</tabctrl>");
    // Default button place: right edge - width - 3, 6 from the top.
    EXPECT_EQ(tab->GetItem(1)->rcButton, CRect(187, 6, 197, 16));
    tab->OnControlMouseMove(0, CPoint(120, 25));
    tab->OnControlLButtonDown(0, CPoint(120, 25));
    EXPECT_EQ(tab->GetSelectItem(), 0);
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].msg, static_cast<UINT>(MSG_BUTTON_DOWN));
    EXPECT_EQ(parent.messages[0].wParam, 1u);
    // The button of a tab that is not current reports that tab and changes nothing else.
    parent.messages.clear();
    tab->OnControlMouseMove(0, CPoint(290, 10));
    EXPECT_EQ(tab->GetItem(2)->buttonState, 1);
    EXPECT_TRUE(tab->OnControlLButtonDown(0, CPoint(290, 10)));
    EXPECT_EQ(tab->GetItem(2)->buttonState, 2);
    EXPECT_EQ(tab->GetSelectItem(), 0);
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].msg, static_cast<UINT>(MSG_CONTROL_BUTTON));
    EXPECT_EQ(parent.messages[0].wParam, 2u);
    EXPECT_FALSE(tab->OnControlLButtonUp(0, CPoint(290, 10)));
    EXPECT_EQ(parent.messages.size(), 1u);
}

TEST_F(TabCtrlTest, HostileValuesAreLoggedAndSafe) {
    Make(L"<tabctrl pos='0,0,300,100' tab-height='30' animate-count='0'/>");
    EXPECT_EQ(tab->GetAnimateCount(), 1);
    EXPECT_EQ(tab->SetAttribute(L"tab-type", L"diagonal", TRUE), E_FAIL);
    EXPECT_EQ(tab->SetAttribute(L"tabimg-mode", L"twist", TRUE), E_FAIL);
    EXPECT_EQ(tab->SetAttribute(L"img-sep", L"", TRUE), E_FAIL);
    EXPECT_EQ(tab->SetAttribute(L"img-hover", L"skin:nothing", TRUE), E_FAIL);
    EXPECT_EQ(tab->SetAttribute(L"tabbtnpos", L"", TRUE), E_FAIL);
    // No tabs: keys, the wheel and presses do nothing; the control still draws.
    EXPECT_FALSE(tab->OnControlKeyDown(VK_RIGHT, 1, 0));
    EXPECT_FALSE(tab->OnControlScroll(TRUE, 0, CPoint(10, 10)));
    EXPECT_FALSE(tab->OnControlLButtonDown(0, CPoint(10, 10)));
    EXPECT_EQ(tab->SetSelectItem(3), 0);
    Canvas canvas(300, 100);
    canvas.Paint(*tab, RGB(9, 9, 9));
    EXPECT_EQ(canvas.At(10, 10), RGB(9, 9, 9));
    // A tab XML file that names itself ends, logged.
    EXPECT_TRUE(tab->LoadTabXml(L"loop.xml"));
    EXPECT_EQ(tab->GetItemCount(), 0);
    EXPECT_TRUE(tab->LoadTabXml(L"missing.xml"));
    // Every tab hidden or an outlink: no current tab and no page shown.
    Make(
        L"<tabctrl pos='0,0,300,100' tab-height='30' item-width='50'>"
        L"<tab name='a' outlink='1'/><tab name='b' visible='0'/><tab name='c' active='true'/></tabctrl>");
    ASSERT_EQ(tab->GetSelectItem(), 2);
    tab->DeleteItem(2);
    EXPECT_EQ(tab->GetSelectItem(), -1);
    EXPECT_EQ(PagesShown(), std::vector<BOOL>({FALSE, FALSE}));
    canvas.Paint(*tab, RGB(9, 9, 9));
    // A control too small for its strip and pages.
    tab->SetRect(CRect(0, 0, 0, 0));
    canvas.Paint(*tab, RGB(9, 9, 9));
}

TEST_F(TabCtrlTest, VerticalStripPlacesTabsDownTheLeftEdgeWithSeparators) {
    Make(
        L"<tabctrl pos='10,10,310,210' tab-type='vertical' tab-width='80' item-height='30' img-sep='skin:tab_sep' "
        L"crtext='FFFFFF'>"
        L"  <tab name='a' title='A' pos='80,0,-0,-0'/><tab name='b' title='B' pos='80,0,-0,-0'/>"
        L"  <tab name='c' title='C' pos='80,0,-0,-0'/>"
        L"</tabctrl>");
    EXPECT_EQ(tab->GetItem(0)->rc, CRect(10, 10, 90, 40));
    EXPECT_EQ(tab->GetItem(1)->rc, CRect(10, 70, 90, 100));  // 30 rows of separator between
    ASSERT_EQ(tab->GetSeparatorRects().size(), 2u);
    EXPECT_EQ(tab->GetSeparatorRects()[0], CRect(10, 40, 14, 70));
    EXPECT_FALSE(tab->OnCheckMouseResponse(0, CPoint(50, 190)));
    EXPECT_TRUE(tab->OnCheckMouseResponse(0, CPoint(50, 80)));
    EXPECT_TRUE(tab->OnCheckMouseResponse(0, CPoint(200, 190)));
    Canvas canvas(320, 220);
    canvas.Paint(*tab, RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(20, 50), TabTestSkin::kSep);
    EXPECT_EQ(canvas.At(20, 110), TabTestSkin::kSep);
    EXPECT_NE(canvas.At(20, 170), TabTestSkin::kSep);  // none after the last tab
    tab->OnControlMouseMove(0, CPoint(50, 80));
    tab->OnControlLButtonDown(0, CPoint(50, 80));
    EXPECT_EQ(tab->GetSelectItem(), 1);
    EXPECT_EQ(PagesShown(), std::vector<BOOL>({FALSE, TRUE, FALSE}));
}

// The strip's height (or width for a vertical strip) sizes a render cache of three strips: huge
// and negative values are taken into a sane range and the control still draws.
TEST_F(TabCtrlTest, HugeAndNegativeStripSidesAreClamped) {
    const struct {
        LPCWSTR attribute, asked;
        int kept;
    } cases[] = {
        {L"tab-height", L"2147483647", 4096}, {L"tab-height", L"-2147483648", 0},  {L"tab-height", L"-7", 0},
        {L"tab-height", L"40", 40},           {L"tab-width", L"2147483647", 4096}, {L"tab-width", L"-3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.attribute).ToUtf8() + " " + CString(c.asked).ToUtf8());
        const bool vertical = CString(c.attribute) == L"tab-width";
        CString xml;
        xml.Format(
            L"<tabctrl pos='0,0,300,100' %s %s='%s' item-width='50' item-height='30'>"
            L"<tab name='a'/><tab name='b'/></tabctrl>",
            vertical ? L"tab-type='vertical'" : L"", c.attribute, c.asked);
        Make(xml);
        const CRect strip = tab->GetStripRect();
        EXPECT_EQ(vertical ? strip.Width() : strip.Height(), c.kept);
        Canvas canvas(300, 100);
        canvas.Paint(*tab, RGB(9, 9, 9));
    }
}

}  // namespace
