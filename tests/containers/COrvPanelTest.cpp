// The scrolling panel without a window: content extent and bars, offsets, point mapping, the wheel,
// children from an XML file, and the host interface it offers a plug-in.
#include <gtest/gtest.h>
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/containers/COrvPanel.h"
#include "core/xml/CXmlDocument.h"
#include "tests/containers/ContainersTestSkin.h"
#include "windows/CDlgBase.h"
#include <memory>

namespace {

// A panel loaded from XML text under a dialog object that has no window yet.
struct LoadedPanel {
    explicit LoadedPanel(LPCWSTR xml) {
        CXmlDocument doc;
        doc.LoadText(xml);
        panel.reset(new COrvPanel(nullptr, &dialog));
        panel->Load(doc.GetChild(L"div"), TRUE);
    }
    CDlgBase dialog{102, nullptr};
    std::unique_ptr<COrvPanel> panel;
};

TEST(COrvPanelTest, ContentTallerThanTheViewShowsTheBarAndScrollsByItsPosition) {
    LoadedPanel t(
        L"<div pos='100,100,300,300'><rect name='a' pos='0,0,50,150' color='FF0000'/>"
        L"<rect name='b' pos='0,200,50,350' color='00FF00'/></div>");
    COrvPanel& p = *t.panel;
    EXPECT_EQ(p.GetVirtualHeight(), 350);
    EXPECT_EQ(p.GetVirtualWidth(), 50);
    ASSERT_NE(p.GetVScroll(), nullptr);
    EXPECT_TRUE(p.GetVScroll()->GetShow());
    EXPECT_FALSE(p.GetHScroll()->GetShow());
    EXPECT_EQ(p.GetVScroll()->GetScrollMaxRange(), 350);
    EXPECT_EQ(p.GetVScroll()->GetPageRange(), 200);
    EXPECT_EQ(p.GetVScroll()->GetRect(), CRect(292, 100, 300, 300));
    p.GetVScroll()->SetScrollCurrentPos(175);
    EXPECT_EQ(p.GetOffsetY(), 75);  // (350 - 200) x 175 / 350
    CPoint pt(150, 150);
    EXPECT_TRUE(p.TranslatePoint(pt));
    EXPECT_EQ(pt, CPoint(150, 225));
    // One wheel step towards the user moves one row (10) down.
    EXPECT_TRUE(p.OnControlScroll(TRUE, 1, CPoint(150, 150)));
    EXPECT_EQ(p.GetVScroll()->GetScrollCurrentPos(), 185);
}

TEST(COrvPanelTest, WhatFitsOrDoesNotScrollNeitherMovesNorTakesTheWheel) {
    struct Case {
        LPCWSTR xml;
        bool vbar, hbar, translates;
    } cases[] = {
        {L"<div pos='0,0,200,200'><rect pos='0,0,150,150'/></div>", false, false, false},
        {L"<div pos='0,0,200,200'><rect pos='0,0,400,150'/></div>", false, true, true},
        {L"<div pos='0,0,200,200' scroll='0'><rect pos='0,0,400,600'/></div>", true, true, false},
    };
    for (const Case& c : cases) {
        LoadedPanel t(c.xml);
        COrvPanel& p = *t.panel;
        EXPECT_EQ(p.GetVScroll()->GetShow() != FALSE, c.vbar) << CString(c.xml).ToUtf8();
        EXPECT_EQ(p.GetHScroll()->GetShow() != FALSE, c.hbar) << CString(c.xml).ToUtf8();
        p.GetVScroll()->SetScrollCurrentPos(p.GetVScroll()->GetScrollMaxRange());
        CPoint pt(50, 50);
        EXPECT_EQ(p.TranslatePoint(pt) != FALSE, c.translates) << CString(c.xml).ToUtf8();
        EXPECT_EQ(pt.y, 50) << CString(c.xml).ToUtf8();
        EXPECT_FALSE(p.OnControlScroll(TRUE, 1, CPoint(50, 50))) << CString(c.xml).ToUtf8();
    }
}

// Content whose extent needs more than 32 bits in (content - view) x position.
TEST(COrvPanelTest, OffsetOfAVeryLongContentIsComputedWithoutOverflow) {
    LoadedPanel t(L"<div pos='0,0,200,200'><rect pos='0,0,100,1000000000'/></div>");
    COrvPanel& p = *t.panel;
    ASSERT_EQ(p.GetVirtualHeight(), 1000000000);
    p.GetVScroll()->SetScrollCurrentPos(1000000000);
    EXPECT_EQ(p.GetOffsetY(), 1000000000 - 200);
    p.GetVScroll()->SetScrollCurrentPos(500000000);
    EXPECT_EQ(p.GetOffsetY(), 499999900);
}

// A window point beside the content (on a bar, or outside the panel) used to be moved into the
// content like any other, so a child scrolled out of sight took the hover or the press.
TEST(COrvPanelTest, PointsOutsideTheContentViewReachNoChild) {
    LoadedPanel t(L"<div pos='100,100,300,300'><rect name='wide' pos='0,0,400,900' color='FF0000'/></div>");
    COrvPanel& p = *t.panel;
    p.GetVScroll()->SetScrollCurrentPos(300);
    CControlBase* wide = p.GetControl(CString(L"wide"));
    ASSERT_NE(wide, nullptr);
    const CPoint outside[] = {CPoint(296, 150), CPoint(150, 296), CPoint(150, 50), CPoint(-1, -1)};
    for (CPoint pt : outside) {
        CPoint mapped = pt;
        p.TranslatePoint(mapped);
        EXPECT_FALSE(wide->PtInRect(mapped)) << pt.x << "," << pt.y;
    }
    CPoint inside(150, 150);
    p.TranslatePoint(inside);
    EXPECT_TRUE(wide->PtInRect(inside));
}

TEST(COrvPanelTest, ChildrenComeFromAnXmlFileWhoseRootIsDiv) {
    LoadedPanel t(L"<div pos='0,0,100,100' xml='panel_content'/>");
    COrvPanel& p = *t.panel;
    EXPECT_EQ(p.GetXmlFile(), CString(L"panel_content"));
    ASSERT_NE(p.GetControl(CString(L"from.file")), nullptr);
    EXPECT_EQ(p.GetControl(CString(L"skipped")), nullptr);  // no such kind: skipped
    EXPECT_EQ(p.GetControls().size(), 3u);                  // the two bars and the rect
    // The element's own (empty) children are counted last; the next placing counts the file's too.
    p.UpdatePosition();
    EXPECT_EQ(p.GetVirtualHeight(), 300);
    EXPECT_TRUE(p.GetVScroll()->GetShow());

    COrvPanel other(nullptr, &t.dialog);
    EXPECT_FALSE(other.LoadXmlFile(L"not_a_div"));
    EXPECT_FALSE(other.LoadXmlFile(L"missing_file"));
    EXPECT_EQ(other.GetControls().size(), 2u);
    const CString log = ContainersTestSkin::LogText();
    EXPECT_GE(log.Find(L"COrvPanel::LoadXmlFile not_a_div failed, not found div node"), 0);
    EXPECT_GE(log.Find(L"COrvPanel::LoadXmlFile missing_file failed"), 0);
    EXPECT_EQ(other.SetAttribute(L"xml", L"", TRUE), E_FAIL);
    EXPECT_EQ(other.SetAttribute(L"xml", L"missing_file", TRUE), 1);
    EXPECT_EQ(other.SetAttribute(L"plugin", L"", TRUE), E_FAIL);
    EXPECT_EQ(other.SetAttribute(L"img-scroll", L"", TRUE), E_FAIL);
    EXPECT_EQ(other.SetAttribute(L"img-scroll", L"skin:scroll_v", TRUE), 1);
}

// The drawing surface used to be as large as the whole content (plus the panel's distance from the
// window origin), which a long content cannot get; a surface that failed was drawn into anyway.
TEST(COrvPanelTest, DrawingSurfaceIsTheViewAndOneThatFailsIsLoggedAndTriedAgain) {
    LoadedPanel t(
        L"<div pos='10,10,110,110' scroll-width='10'><rect name='block' pos='0,0,90,40' color='00FF00'/>"
        L"<rect pos='0,0,10,1000000000'/></div>");
    COrvPanel& p = *t.panel;
    HDC screen = GetDC(nullptr);
    CDC target;
    target.CreateCompatibleDC(screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(screen, 200, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = target.SelectObject(bitmap.GetSafeHandle());
    target.FillSolidRect(0, 0, 200, 200, RGB(255, 255, 255));
    p.Draw(target, CRect(0, 0, 200, 200));
    EXPECT_EQ(p.GetSurfaceSize(), CSize(90, 100));
    EXPECT_EQ(GetPixel(target.GetSafeHdc(), 50, 30), RGB(0, 255, 0));

    // A view no bitmap can hold: logged, nothing kept, nothing drawn into.
    p.SetRect(CRect(10, 10, 10 + 200000, 10 + 200000));
    target.FillSolidRect(0, 0, 200, 200, RGB(255, 255, 255));
    p.Draw(target, CRect(0, 0, 200, 200));
    EXPECT_EQ(p.GetSurfaceSize(), CSize(0, 0));
    EXPECT_GE(ContainersTestSkin::LogText().Find(L"drawing surface"), 0);
    EXPECT_EQ(GetPixel(target.GetSafeHdc(), 50, 30), RGB(255, 255, 255));
    // Back to a size that fits, the next drawing makes its surface and draws.
    p.SetRect(CRect(10, 10, 110, 110));
    p.Draw(target, CRect(0, 0, 200, 200));
    EXPECT_EQ(p.GetSurfaceSize(), CSize(90, 100));
    EXPECT_EQ(GetPixel(target.GetSafeHdc(), 50, 30), RGB(0, 255, 0));
    target.SelectObject(old);
}

// QueryInterface handed out the host without a reference, so a COM caller's Release took the
// count below zero.
TEST(COrvPanelTest, HostQueryInterfaceAddsAReferenceToWhatItHandsOut) {
    CDlgBase dialog(102, nullptr);
    COrvPanel panel(nullptr, &dialog);
    COrvPanel::XOrvPanel& host = panel.GetHostInterface();
    void* out = nullptr;
    EXPECT_EQ(host.QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IOrvHostWnd*>(&host));
    EXPECT_EQ(host.GetRefCount(), 1);
    static_cast<IOrvHostWnd*>(out)->Release();
    EXPECT_EQ(host.GetRefCount(), 0);
    EXPECT_EQ(host.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    IOrvHostWnd* queried = panel.QueryHostWnd();
    EXPECT_EQ(queried, &host);
    EXPECT_EQ(host.GetRefCount(), 1);
    queried->Release();
    EXPECT_EQ(host.GetAppName(), CString(L"Panel Host"));
    EXPECT_EQ(host.GetExePath(), ContainersTestSkin::Folder());
    EXPECT_EQ(host.ReservedC(1, 2, 3, 4), 0);
}

}  // namespace
