// Position grammar: tokens, token values, "pos" forms, "width"/"height", "menupos" and re-application.
#include <gtest/gtest.h>
#include "tests/core/CControlBaseTestApi.h"
#include "core/model/CStandInControl.h"
#include <climits>

namespace {
// Checks how position text becomes rectangles, layer by layer. ParsePosItem cuts one token off the
// text, GetPosValue turns a token into a coordinate between two edges of the parent, and
// OnAttributePos combines two or four tokens into the control's rectangle. The text is kept, so
// SetPositionWithParent and UpdatePosition can resolve it again when the parent changes. The tests
// build their own parents and controls and share no state, so they can run in any order.
typedef CControlBaseTestApi Api;

// Builds a new parent and control for each call, so one table row cannot affect the next. A null
// width or height leaves that attribute unset.
CRect Place(LPCWSTR pos, CRect parentRect, LPCWSTR width = nullptr, LPCWSTR height = nullptr) {
    CRecordingParent parent(parentRect);
    CStandInControl c(nullptr, &parent, L"button");
    // The sizes are set before the position because a position of two tokens takes its right and
    // bottom edges from them.
    if (width) c.OnAttributeWidth(width, TRUE);
    if (height) c.OnAttributeHeight(height, TRUE);
    c.OnAttributePos(pos, TRUE);
    return c.GetRect();
}
}  // namespace

// Type 0 is a plain number, 1 follows "|" and 2 follows "%". A minus sign is taken off into its
// own flag, so "-0" still differs from "0", and in "--3" only the first sign is removed, which
// leaves -3.
TEST(CControlBasePosTest, ParsePosItemTokens) {
    struct Case {
        LPCWSTR text;
        int type;
        BOOL minus;
        float value;
        LPCWSTR rest;
    };
    const Case cases[] = {
        {L"10,20", 0, FALSE, 10.0f, L"20"}, {L"  |-5,x", 1, TRUE, 5.0f, L"x"},  {L"%50", 2, FALSE, 50.0f, nullptr},
        {L"-0", 0, TRUE, 0.0f, nullptr},    {L"| 7", 1, FALSE, 7.0f, nullptr},  {L"abc,1", 0, FALSE, 0.0f, L"1"},
        {L"\t5", 0, FALSE, 5.0f, nullptr},  {L"1.9", 0, FALSE, 1.9f, nullptr},  {L"", 0, FALSE, 0.0f, nullptr},
        {L"--3,", 0, TRUE, -3.0f, L""},     {L"%-25", 2, TRUE, 25.0f, nullptr},
    };
    for (const Case& c : cases) {
        PosItem item;
        LPCTSTR rest = CControlBase::ParsePosItem(c.text, item);
        EXPECT_EQ(item.type, c.type) << CString(c.text).ToUtf8();
        EXPECT_EQ(item.minus, c.minus) << CString(c.text).ToUtf8();
        EXPECT_FLOAT_EQ(item.value, c.value) << CString(c.text).ToUtf8();
        // A null rest means that no comma followed; an empty rest means that the text ended with
        // one, as in "--3,". Callers can therefore tell a trailing comma from the end of the text.
        if (c.rest) {
            ASSERT_NE(rest, nullptr) << CString(c.text).ToUtf8();
            EXPECT_STREQ(rest, c.rest);
        } else {
            EXPECT_EQ(rest, nullptr) << CString(c.text).ToUtf8();
        }
    }
    PosItem item;
    EXPECT_EQ(CControlBase::ParsePosItem(nullptr, item), nullptr);
}

TEST(CControlBasePosTest, TokenValues) {
    struct Case {
        int type;
        BOOL minus;
        float value;
        int nMin, nMax, expected;
    };
    const Case cases[] = {
        {0, FALSE, 10, 0, 200, 10},  {0, TRUE, 10, 0, 200, 190},   {1, FALSE, 20, 0, 100, 70},
        {1, TRUE, 20, 0, 100, 30},   {1, FALSE, 1.9f, 0, 100, 51}, {1, FALSE, 0, 0, 5, 2},
        {1, FALSE, 0, -5, 0, -3},    {2, FALSE, 50, 20, 220, 120}, {2, FALSE, 150, 20, 220, 220},
        {2, TRUE, 50, 20, 220, 120}, {2, FALSE, -50, 0, 100, -50}, {0, TRUE, 10, 0, 0, -10},
        {3, FALSE, 10, 0, 100, 0},   {-1, FALSE, 10, 0, 100, 0},   {0, FALSE, -1.9f, 0, 100, -1},
    };
    for (const Case& c : cases) {
        PosItem item;
        item.type = c.type;
        item.minus = c.minus;
        item.value = c.value;
        // Type 0 counts from the near edge, or from the far edge with minus: 10 in 0 to 200 gives
        // 10 or 190. Type 1 counts from the middle: 20 in 0 to 100 gives 70 or 30. Type 2 is a
        // share of the span: 50 in 20 to 220 gives 120, and 150 stops at 220. Fractions are cut
        // towards zero, and unknown types give 0.
        EXPECT_EQ(CControlBase::GetPosValue(item, c.nMin, c.nMax), c.expected)
            << c.type << "/" << c.minus << "/" << c.value;
    }
}

TEST(CControlBasePosTest, PosForms) {
    struct Case {
        LPCWSTR pos;
        CRect parent;
        CRect expected;
    };
    const Case cases[] = {
        {L"10,10,-10,-10", CRect(0, 0, 200, 100), CRect(10, 10, 190, 90)},
        {L"|-50,|-20,|50,|20", CRect(0, 0, 200, 100), CRect(50, 30, 150, 70)},
        {L"%50,0,%100,-0", CRect(20, 0, 220, 40), CRect(120, 0, 220, 40)},
        {L"%50,0,%150,-0", CRect(20, 0, 220, 40), CRect(120, 0, 220, 40)},
        {L"%-50,0,%100,-0", CRect(20, 0, 220, 40), CRect(120, 0, 220, 40)},
        {L"10,20", CRect(0, 0, 200, 100), CRect(10, 20, 10, 20)},
        {L"1,2,3,4,5", CRect(0, 0, 200, 100), CRect(1, 2, 3, 4)},
        {L"|1.9,0,|1,0", CRect(0, 0, 200, 100), CRect(101, 0, 101, 0)},
    };
    // "%-50" counts back from the far edge: in 20 to 220 it gives 220 - 100 = 120. Two tokens
    // without fixed sizes give an empty rectangle, and a fifth token is ignored.
    for (const Case& c : cases) EXPECT_EQ(Place(c.pos, c.parent), c.expected) << CString(c.pos).ToUtf8();
}

// Only two tokens, or four and more, can be applied. A trailing comma opens another token, so
// "10,20," counts as three and leaves the rectangle alone.
TEST(CControlBasePosTest, WrongTokenCountsAreStoredButNotApplied) {
    for (LPCWSTR pos : {L"1,2,3", L"10,20,", L"5", L"abc", L",,"}) {
        CRecordingParent parent(CRect(0, 0, 200, 100));
        CStandInControl c(nullptr, &parent, L"button");
        c.SetControlRect(CRect(7, 7, 9, 9));
        // The result follows the second argument, 1 for TRUE and 0 for FALSE, even though the
        // position is not applied.
        EXPECT_EQ(c.OnAttributePos(pos, TRUE), 1);
        EXPECT_EQ(c.OnAttributePos(pos, FALSE), 0);
        EXPECT_EQ(c.GetRect(), CRect(7, 7, 9, 9)) << CString(pos).ToUtf8();
        EXPECT_EQ(c.GetPosStr(), pos);
        EXPECT_FALSE(c.SetPositionWithParent(CRect(0, 0, 10, 10)));
    }
    CStandInControl c(nullptr, nullptr, L"button");
    EXPECT_EQ(c.OnAttributePos(L"", TRUE), E_FAIL);
    EXPECT_TRUE(c.GetPosStr().IsEmpty());
}

TEST(CControlBasePosTest, TwoTokensUseFixedWidthAndHeight) {
    EXPECT_EQ(Place(L"10,20", CRect(0, 0, 200, 100), L"80", L"30"), CRect(10, 20, 90, 50));
    // The minus tokens place the left and top edges from the far side, 200 - 90 = 110 and 100 - 40
    // = 60; the sizes are then added to reach 190 and 90.
    EXPECT_EQ(Place(L"-90,-40", CRect(0, 0, 200, 100), L"80", L"30"), CRect(110, 60, 190, 90));
    EXPECT_EQ(Place(L"10,20", CRect(0, 0, 200, 100), L"0", L"abc"), CRect(10, 20, 10, 20));
}

TEST(CControlBasePosTest, WidthAndHeightResizeAtOnce) {
    CRecordingParent parent;
    CStandInControl c(nullptr, &parent, L"button");
    c.SetControlRect(CRect(5, 5, 6, 6));
    EXPECT_EQ(c.OnAttributeWidth(L" 40", FALSE), 0);
    EXPECT_EQ(c.OnAttributeHeight(L"15px", TRUE), 1);
    // The top left corner stays put: 5 + 40 = 45 and 5 + 15 = 20. Leading blanks and the "px"
    // after the number do no harm.
    EXPECT_EQ(c.GetRect(), CRect(5, 5, 45, 20));
    EXPECT_EQ(Api::FixedWidth(&c), 40);
    // Each of the two attributes asked the parent for one repaint, whatever its second argument
    // was.
    EXPECT_EQ(parent.updates.size(), 2u);
    EXPECT_EQ(c.OnAttributeWidth(L"", TRUE), E_FAIL);
    EXPECT_EQ(Api::FixedWidth(&c), 40);
}

TEST(CControlBasePosTest, NoParentResolvesAgainstEmptyRect) {
    CStandInControl c(nullptr, nullptr, L"button");
    c.OnAttributePos(L"-10,0,0,0", TRUE);
    EXPECT_EQ(c.GetRect().left, -10);
}

TEST(CControlBasePosTest, HugeAndNonFiniteNumbersAreClamped) {
    const CRect parent(0, 0, 200, 100);
    for (LPCWSTR pos : {L"%1e30,|1e12,1e300,-1e300", L"nan,inf,-inf,%nan", L"|-1e300,%-1e300,1e39,%1e39",
                        L"99999999999999999999999999,0,0,0", L"2147483647,-2147483648,%2147483647,|2147483647"}) {
        CRect rc = Place(pos, parent);
        EXPECT_LE(rc.left, INT_MAX);  // the point is that nothing above is undefined
        EXPECT_GE(rc.top, INT_MIN);
    }
    CRect rc = Place(L"%1e30,1e12,-1e12,|1e12", parent);
    EXPECT_EQ(rc.left, 200);        // percentage limited to the far edge
    EXPECT_EQ(rc.top, 1000000000);  // clamped number
    EXPECT_EQ(rc.right, 200 - 1000000000);
    EXPECT_EQ(rc.bottom, 1000000050);
    PosItem item;
    // Set directly, without the parser and its limit, so GetPosValue has to keep the sum within
    // int by itself.
    item.value = 3.0e38f;
    EXPECT_EQ(CControlBase::GetPosValue(item, INT_MAX - 5, INT_MAX), INT_MAX);
    item.minus = TRUE;
    EXPECT_EQ(CControlBase::GetPosValue(item, INT_MIN, INT_MIN + 5), INT_MIN);
    item.type = 2;
    EXPECT_EQ(CControlBase::GetPosValue(item, INT_MIN, INT_MAX), INT_MAX);
    // Even with the left edge limited to 1000000000, adding the width goes past INT_MAX, so the
    // right edge must stop there instead of wrapping to a negative number.
    CRect wide = Place(L"2000000000,0", parent, L"2000000000", L"1");
    EXPECT_EQ(wide.right, INT_MAX);
}

TEST(CControlBasePosTest, MenuPosKeepsUpToFourTokens) {
    CStandInControl c(nullptr, nullptr, L"button");
    EXPECT_EQ(c.OnAttributeMenuPos(L"10,|-5,0,-0,99", TRUE), 1);
    EXPECT_EQ(Api::MenuPosCount(&c), 4);
    EXPECT_EQ(Api::MenuPos(&c, 1).type, 1);
    EXPECT_TRUE(Api::MenuPos(&c, 1).minus);
    EXPECT_TRUE(Api::MenuPos(&c, 3).minus);
    EXPECT_EQ(c.OnAttributeMenuPos(L"3", FALSE), 0);
    // New text replaces the whole list, so the count falls from 4 to 1. The empty text below is
    // refused and leaves that list as it was.
    EXPECT_EQ(Api::MenuPosCount(&c), 1);
    EXPECT_EQ(c.OnAttributeMenuPos(L"", TRUE), E_FAIL);
    EXPECT_EQ(Api::MenuPosCount(&c), 1);
}

TEST(CControlBasePosTest, UpdatePositionPlacesParentBeforeChildren) {
    CRecordingParent top(CRect(0, 0, 200, 100));
    CStandInControl panel(nullptr, &top, L"div");
    panel.OnAttributePos(L"10,10,-10,-10", TRUE);
    auto* child = new CStandInControl(nullptr, &panel, L"button");
    panel.AddControl(child);
    child->OnAttributePos(L"5,5,-5,-5", TRUE);
    EXPECT_EQ(child->GetRect(), CRect(15, 15, 185, 85));
    auto* fixed = new CStandInControl(nullptr, &panel, L"button");
    panel.AddControl(fixed);
    fixed->SetControlRect(CRect(1, 1, 2, 2));
    top.SetRect(CRect(0, 0, 400, 300));
    EXPECT_EQ(panel.UpdatePosition(), 2u);
    EXPECT_EQ(panel.GetRect(), CRect(10, 10, 390, 290));
    // The child resolves against the panel's new rectangle, 390 - 5 = 385. Had it been placed
    // before the panel, its right edge would still be 190 - 5 = 185.
    EXPECT_EQ(child->GetRect(), CRect(15, 15, 385, 285));
    EXPECT_EQ(fixed->GetRect(), CRect(1, 1, 2, 2));  // no pos text: left alone
    // The rectangle passed in is used in place of the panel's own: 100 + 5 = 105 and 120 - 5 =
    // 115.
    EXPECT_TRUE(child->SetPositionWithParent(CRect(100, 100, 120, 120)));
    EXPECT_EQ(child->GetRect(), CRect(105, 105, 115, 115));
}
