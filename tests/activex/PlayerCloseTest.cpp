// Dialogs holding the system's media player and every hosted kind, shown and then closed: the site
// outlives the control's use of it even when an object lets go of it once too often.
#include <gtest/gtest.h>
#include "activex/CActiveXCtrl.h"
#include "activex/COrvMediaPlayer.h"
#include "tests/activex/ActiveXTestEnv.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"

namespace {

CDlgBase* ShownDialog(const CString& body, int width = 300, int height = 200) {
    CString xml;
    xml.Format(L"<dlg width='%d' height='%d'><body>%s</body></dlg>", width, height, body.GetString());
    auto* dialog = new CDlgBase(102, nullptr);
    dialog->SetXmlContent(xml);
    if (!dialog->Create(102u, nullptr)) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOWNOACTIVATE);
    testpump::Pump(30);
    return dialog;
}

CString PlayerElement(LPCWSTR pos) {
    CString element;
    element.Format(L"<mediaplayer name='mp' id='81' pos='%s'/>", pos);
    return element;
}

// Regression: the system's player releases the site once more than it took while it activates in
// place, and its SetClientSite(nullptr) at the close deleted the site; the control then called
// through the freed site (a call through a null pointer in the old close order).
class MediaPlayerClose : public testing::TestWithParam<const wchar_t*> {};

TEST_P(MediaPlayerClose, DestroyingTheWindowLetsThePlayerGoAndTheDialogIsDeleted) {
    CDlgBase* dialog = ShownDialog(PlayerElement(GetParam()));
    ASSERT_NE(dialog, nullptr);
    auto* mp = dynamic_cast<COrvMediaPlayer*>(dialog->GetControl(81u));
    ASSERT_NE(mp, nullptr);
    if (!mp->GetSite()) {
        delete dialog;
        GTEST_SKIP() << "no media player object on this machine";
    }
    ASSERT_NE(mp->GetPlayer(), nullptr);
    ::DestroyWindow(dialog->GetSafeHwnd());
    testpump::Pump(20);
    EXPECT_EQ(mp->GetSite(), nullptr);
    // The closed object's interface goes with it: later calls reach no closed player.
    EXPECT_EQ(mp->GetPlayer(), nullptr);
    mp->SetControlVisible(FALSE);
    EXPECT_EQ(mp->Navigate(L"none.wav"), 1);
    delete dialog;
    testpump::Pump(20);
}

TEST_P(MediaPlayerClose, DeletingTheShownDialogClosesThePlayer) {
    CDlgBase* dialog = ShownDialog(PlayerElement(GetParam()));
    ASSERT_NE(dialog, nullptr);
    delete dialog;
    testpump::Pump(20);
}

INSTANTIATE_TEST_SUITE_P(Positions, MediaPlayerClose,
                         testing::Values(L"10,10,200,150", L"-5000,-5000,-4000,-4000", L"0,0,100000,100000",
                                         L"a,b,,c"));

// A site that notes when it goes and whether its control had let go of it by then.
int g_sitesGone = 0;
int g_sitesGoneUnderTheControl = 0;

class WatchedSite : public CActiveXCtrl {
public:
    ~WatchedSite() override {
        ++g_sitesGone;
        if (GetOwner()) ++g_sitesGoneUnderTheControl;
    }
};

class WatchedControl : public COrvActiveX {
public:
    WatchedControl(HWND hWnd, COrvObject* parent) : COrvActiveX(hWnd, parent) {}
    CActiveXCtrl* CreateSite() override { return new (std::nothrow) WatchedSite; }
};

// Regression: an object's extra Release took the shared count to zero while the control still held
// the site, and the object's next release deleted it under the control.
TEST(SiteLifetimeTest, AnObjectReleasingTheSiteOnceTooOftenDoesNotDeleteItUnderTheControl) {
    ActiveXTestEnv::Reset(0);
    g_sitesGone = g_sitesGoneUnderTheControl = 0;
    CDlgBase* dialog = ShownDialog(L"<rect name='r' id='90' pos='0,0,1,1'/>");
    ASSERT_NE(dialog, nullptr);
    auto* ax = new WatchedControl(dialog->GetSafeHwnd(), dialog);
    ASSERT_TRUE(ActiveXTestEnv::HostTestObject(ax, dialog, 91, CRect(10, 10, 200, 150)));
    CActiveXCtrl* site = ax->GetSite();
    ASSERT_NE(site, nullptr);
    ASSERT_GE(site->GetRefCount(), 2u);  // the control's and the object's client site
    // What the system's player does during its in-place activation: one Release it never took.
    const ULONG owed = site->GetRefCount() - 1;
    for (ULONG i = 0; i < owed; ++i) site->Release();
    EXPECT_EQ(g_sitesGone, 0);
    ::DestroyWindow(dialog->GetSafeHwnd());
    testpump::Pump(20);
    EXPECT_EQ(g_sitesGoneUnderTheControl, 0);
    EXPECT_EQ(g_sitesGone, 1);
    delete dialog;
    testpump::Pump(20);
    EXPECT_EQ(ActiveXTestEnv::Alive(), 0);
}

// Regression: a dialog with one control of every hosted kind at huge sizes crashed once while
// closing, inside the control's release of the media player's freed site.
TEST(SiteLifetimeTest, EveryKindAtHugeSizesClosesAgainAndAgain) {
    ActiveXTestEnv::Reset(0);
    CString body;
    body.Format(
        L"<activex name='ax' id='91' modulename='%s' clsid='%s' pos='0,0,100000,100000'/>"
        L"<flash name='fl' id='92' pos='0,0,100000,100000'/>"
        L"<mediaplayer name='mp' id='93' pos='0,0,100000,100000'/>"
        L"<webbrowser name='wb' id='94' pos='0,0,100000,100000'/>"
        L"<activex name='ax2' id='95' clsid='{6BF52A52-394A-11D3-B153-00C04F79FAA6}' pos='0,0,100000,100000'/>",
        TestActiveXObject::kDllName, TestActiveXObject::kClsidText);
    for (int i = 0; i < 5; ++i) {
        CDlgBase* dialog = ShownDialog(body);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->GetControl(91u), nullptr);
        delete dialog;
        testpump::Pump(20);
    }
    EXPECT_EQ(ActiveXTestEnv::Alive(), 0);
}

}  // namespace
