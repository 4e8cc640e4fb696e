// The split layout without a window: how divisions and bars are laid out, clamped and resized.
#include <gtest/gtest.h>
#include "controls/containers/COrvLayout.h"
#include "controls/containers/COrvPanel.h"
#include "core/xml/CXmlDocument.h"
#include "tests/containers/ContainersTestSkin.h"
#include "windows/CDlgBase.h"
#include <memory>

namespace {

struct LoadedLayout {
    explicit LoadedLayout(LPCWSTR xml) {
        CXmlDocument doc;
        doc.LoadText(xml);
        layout.reset(new COrvLayout(nullptr, &dialog));
        layout->Load(doc.GetChild(L"layout"), TRUE);
    }
    CRect Panel(int i) { return layout->GetDiv(i)->panel->GetRect(); }
    CRect Split(int i) { return layout->GetDiv(i)->splitRect; }
    CDlgBase dialog{102, nullptr};
    std::unique_ptr<COrvLayout> layout;
};

TEST(COrvLayoutTest, DivisionsAndBarsFollowTheirPositionsOneAfterTheOther) {
    LoadedLayout t(L"<layout pos='10,20,210,320' split-width='5'><layout-div div-pos='%30'/><layout-div/></layout>");
    ASSERT_EQ(t.layout->GetDivCount(), 2);
    EXPECT_EQ(t.Panel(0), CRect(10, 20, 210, 109));
    EXPECT_EQ(t.Split(0), CRect(10, 110, 210, 115));
    EXPECT_EQ(t.Panel(1), CRect(10, 115, 210, 320));
    EXPECT_TRUE(t.layout->GetDiv(1)->splitRect.IsRectEmpty());
    EXPECT_EQ(t.layout->GetDiv(2), nullptr);
    EXPECT_EQ(t.layout->GetDiv(-1), nullptr);

    LoadedLayout side(
        L"<layout pos='0,0,300,100' layout-type='vertical' img-split='skin:split' img-thumb='skin:split_thumb'>"
        L"<layout-div div-pos='100'/><layout-div/><layout-div/></layout>");
    EXPECT_EQ(side.layout->GetSplitWidth(), 8);  // the split picture's width
    EXPECT_EQ(side.Panel(0), CRect(0, 0, 99, 100));
    EXPECT_EQ(side.Split(0), CRect(100, 0, 108, 100));
    EXPECT_EQ(side.layout->GetDiv(0)->thumbRect, CRect(99, 45, 109, 55));
    // No "div-pos": size 0, but the last division takes the rest.
    EXPECT_EQ(side.Panel(1), CRect(108, 0, 108, 100));
    EXPECT_EQ(side.Split(1), CRect(108, 0, 116, 100));
    EXPECT_EQ(side.Panel(2), CRect(116, 0, 300, 100));
}

// Sizes that add up past the end used to push panels and bars out of the layout, and a "div-pos"
// far from the edge gave a negative size.
TEST(COrvLayoutTest, SizesPastTheEndAreClampedAndNoBarLeavesTheLayout) {
    struct Case {
        LPCWSTR divs;
    } cases[] = {
        {L"<layout-div div-pos='250'/><layout-div div-pos='250'/><layout-div/>"},
        {L"<layout-div div-pos='-500'/><layout-div div-pos='%150'/><layout-div/>"},
        {L"<layout-div div-pos='1000000000'/><layout-div/>"},
    };
    for (const Case& c : cases) {
        CString xml = L"<layout pos='0,0,100,300' split-width='6'>";
        xml += c.divs;
        xml += L"</layout>";
        LoadedLayout t(xml);
        const CRect box = t.layout->GetRect();
        for (int i = 0; i < t.layout->GetDivCount(); ++i) {
            const CRect panel = t.Panel(i);
            EXPECT_GE(panel.Height(), 0) << i << " " << CString(c.divs).ToUtf8();
            EXPECT_GE(panel.top, box.top);
            EXPECT_LE(panel.bottom, box.bottom);
            if (i + 1 < t.layout->GetDivCount()) {
                const CRect split = t.Split(i);
                EXPECT_GE(split.top, box.top) << i << " " << CString(c.divs).ToUtf8();
                EXPECT_LE(split.bottom, box.bottom) << i << " " << CString(c.divs).ToUtf8();
            }
        }
    }
}

// A split width from the skin is added to positions and sizes: huge and negative ones are taken
// into a sane range and lay out inside the layout.
TEST(COrvLayoutTest, HugeAndNegativeSplitWidthsAreClamped) {
    const struct {
        LPCWSTR asked;
        int kept;
    } cases[] = {{L"2147483647", 4096}, {L"5000", 4096}, {L"-2147483648", 0}, {L"-5", 0}, {L"12", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.asked).ToUtf8());
        CString xml;
        xml.Format(L"<layout pos='0,0,100,300' split-width='%s'><layout-div div-pos='100'/><layout-div/></layout>",
                   c.asked);
        LoadedLayout t(xml);
        EXPECT_EQ(t.layout->GetSplitWidth(), c.kept);
        const CRect box = t.layout->GetRect();
        EXPECT_GE(t.Split(0).top, box.top);
        EXPECT_LE(t.Split(0).bottom, box.bottom);
        EXPECT_LE(t.Split(0).top, t.Split(0).bottom);
        EXPECT_GE(t.Panel(1).Height(), 0);
        EXPECT_LE(t.Panel(1).bottom, box.bottom);
    }
}

TEST(COrvLayoutTest, DraggedSizesKeepToTheirLimits) {
    LoadedLayout t(
        L"<layout pos='0,0,100,300' split-width='6'><layout-div div-pos='100' min-pos='50' max-pos='400'/>"
        L"<layout-div/></layout>");
    struct Case {
        int asked, stored;
    } cases[] = {{20, 50}, {120, 120}, {-40, 50}, {350, 300}, {500, 400}};
    for (const Case& c : cases) EXPECT_EQ(t.layout->SetDivPos(0, c.asked), c.stored) << c.asked;
    // The stored maximum is above the room there is: the panel still ends before its bar, inside.
    EXPECT_EQ(t.Split(0), CRect(0, 294, 100, 300));
    EXPECT_EQ(t.layout->SetDivPosFromPoint(0, CPoint(5, 75)), 75);
    EXPECT_EQ(t.Panel(0), CRect(0, 0, 100, 74));
    EXPECT_EQ(t.layout->SetDivPos(5, 10), 10);  // no such division: nothing changes
    t.layout->SetDisable(TRUE);
    EXPECT_EQ(t.layout->SetDivPos(0, 200), 200);
    EXPECT_EQ(t.Panel(0), CRect(0, 0, 100, 74));

    LoadedLayout noLimits(L"<layout pos='0,0,100,300' split-width='6'><layout-div/><layout-div/></layout>");
    EXPECT_EQ(noLimits.layout->SetDivPos(0, -10), 0);
    EXPECT_EQ(noLimits.layout->SetDivPos(0, 900), 300);
    EXPECT_EQ(noLimits.layout->SetAttribute(L"layout-type", L"diagonal", TRUE), E_FAIL);
    EXPECT_EQ(noLimits.layout->SetAttribute(L"img-split", L"", TRUE), E_FAIL);
    EXPECT_EQ(noLimits.layout->SetAttribute(L"img-split", L"skin:nothing", TRUE), E_FAIL);
    EXPECT_EQ(noLimits.layout->SetAttribute(L"img-thumb", L"missing.png", TRUE), E_FAIL);
}

// A live drag ends where the button is let go, also when the last moves before it never arrived.
TEST(COrvLayoutTest, ALiveDragEndsAtTheReleasePoint) {
    for (LPCWSTR imm : {L"1", L"0"}) {
        CString xml;
        xml.Format(
            L"<layout pos='0,0,100,300' split-width='6' split-imm='%s'><layout-div div-pos='100'/>"
            L"<layout-div/></layout>",
            imm);
        LoadedLayout t(xml.GetString());
        ASSERT_EQ(t.Split(0).top, 100);
        t.layout->OnControlLButtonDown(0, CPoint(5, 103));
        t.layout->OnControlMouseMove(0, CPoint(5, 150));
        t.layout->OnControlLButtonUp(0, CPoint(5, 180));
        EXPECT_EQ(t.Split(0).top, 180) << (imm[0] == L'1' ? "live drag" : "drag taking the release");
        EXPECT_EQ(t.Panel(0), CRect(0, 0, 100, 179));
    }
}

}  // namespace
