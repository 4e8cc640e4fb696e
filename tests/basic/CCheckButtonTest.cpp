// Check boxes and radio buttons: class answers, attributes, the six looks drawn from a strip
// (pixels read back), clicks, Space and the "shortcut", radio groups and their value, hostile sizes.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "controls/basic/CCheckButton.h"
#include "controls/basic/COrvRadioButton.h"
#include "core/model/CStandInControl.h"
#include "core/system/OrvSystem.h"
#include <memory>

namespace {

using namespace ButtonTestSkin;

const COLORREF kBack = RGB(30, 30, 30);
// The control is 60 x 16 pixels. A 12-pixel picture centred in that height covers x 10 to 21 and y
// 7 to 18.
const CRect kRect(10, 5, 70, 21);
// Over the state picture: 12 x 12 at the left edge, centred in the 16-pixel height.
const CPoint kPicture(15, 12);
// Right of and below the control, but still on the 80 x 30 canvas.
const CPoint kOutside(75, 25);

// Gives null when the factory's control is not a T, and checks for that before touching it.
// Passing null as the image leaves the attribute unset.
template <class T>
std::unique_ptr<T> Make(LPCWSTR element, COrvObject* parent, LPCWSTR image = L"skin:chk_strip") {
    std::unique_ptr<T> c(dynamic_cast<T*>(OrvSystem::CreateControlByName(element, nullptr, parent)));
    if (!c) return c;
    if (image) c->SetAttribute(L"image", image, TRUE);
    c->SetRect(kRect);
    return c;
}

class CCheckButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        box = Make<CCheckButton>(L"chkbtn", &parent);
        ASSERT_NE(box, nullptr);
        // Forgets what the set-up reported, so tests can compare the complete message list.
        parent.Clear();
    }
    // Returns the pixel inside the state picture, which tells the six frames apart by colour. The
    // canvas keeps the drawing until the next call, so a test can go on to read other pixels from
    // it.
    COLORREF Paint(CControlBase& c) {
        canvas.Fill(kBack);
        c.Draw(canvas.DC(), CRect(0, 0, 80, 30));
        return canvas.Pixel(kPicture.x, kPicture.y);
    }

    // Declared before the box because members are destroyed in reverse order: the box goes first,
    // while its parent still exists.
    RecordingParent parent;
    TestCanvas canvas{80, 30, kBack};
    std::unique_ptr<CCheckButton> box;
};

TEST(CheckKindsTest, FactoryMakesEachKindWithItsClassAnswers) {
    RecordingParent parent;
    for (LPCWSTR element : {L"chkbtn", L"radiobtn", L"hidebtn", L"linkbtn", L"textbtn"}) {
        std::unique_ptr<CControlBase> c(OrvSystem::CreateControlByName(element, nullptr, &parent));
        ASSERT_NE(c, nullptr) << element;
        EXPECT_EQ(dynamic_cast<CStandInControl*>(c.get()), nullptr) << element;
        EXPECT_STREQ(c->GetClassName(), element);
        EXPECT_EQ(c->GetBaseClassName(), nullptr) << element;
        EXPECT_TRUE(c->IsClass(element));
        EXPECT_FALSE(c->IsClass(L"button")) << element;
    }
    std::unique_ptr<CControlBase> radio(OrvSystem::CreateControlByName(L"radiobtn", nullptr, &parent));
    // Radio button and check box are separate kinds, both by class name and by C++ type, so code
    // that looks for one does not find the other.
    EXPECT_FALSE(radio->IsClass(L"chkbtn"));
    EXPECT_EQ(dynamic_cast<CCheckButton*>(radio.get()), nullptr);
}

TEST_F(CCheckButtonTest, ConstructorDefaults) {
    EXPECT_TRUE(box->GetTabStop());
    EXPECT_EQ(box->GetAlignment(), 0u);
    EXPECT_EQ(box->GetVAlignment(), 0x1000u);
    EXPECT_EQ(box->GetImageCount(), 6);
    // The strip is 72 pixels wide and is cut into six frames, which makes 12 pixels for each.
    EXPECT_EQ(box->GetImageFrameSize(), CSize(kCell, kCell));
    EXPECT_EQ(box->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(254, 0, 0, 0));
    EXPECT_TRUE(box->GetShowFocus());
    EXPECT_FALSE(box->GetCheck());
    COrvRadioButton full(nullptr, &parent, 7, kRect, L"One", TRUE, TRUE);
    EXPECT_EQ(full.GetID(), 7u);
    // Built through the long constructor with both flags set, the control starts in the disabled
    // look without any attribute being applied.
    EXPECT_EQ(full.GetImageState(), CCheckBoxBase::CELL_UNCHECKED_DISABLED);
    EXPECT_EQ(full.GetGroup(), L"");
    EXPECT_EQ(full.GetValue(), L"");
}

// A value can be accepted without checking the box: "1" and "TRUE" return 1 and still clear it,
// because the comparison is exact and looks for "true" only. An empty value fails and leaves the
// check as it was.
TEST_F(CCheckButtonTest, CheckAttributeOnlyTrueChecks) {
    struct Case {
        LPCWSTR value;
        int result;
        BOOL check;
    } cases[] = {{L"true", 1, TRUE}, {L"1", 1, FALSE}, {L"TRUE", 1, FALSE}, {L"", E_FAIL, TRUE}, {L"false", 1, FALSE}};
    for (const Case& c : cases) {
        // Each case starts from a checked box; otherwise a value that clears the check could not
        // be told from one that is ignored.
        box->SetCheck(TRUE);
        EXPECT_EQ(box->SetAttribute(L"check", c.value, TRUE), c.result) << c.value;
        EXPECT_EQ(box->GetCheck(), c.check) << c.value;
    }
    EXPECT_EQ(box->SetAttribute(L"crtext", L"102030", TRUE), 1);
    // A colour set by attribute has alpha 255, while the constructor's default text colour has
    // 254.
    EXPECT_EQ(box->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(255, 0x10, 0x20, 0x30));
    EXPECT_EQ(box->SetAttribute(L"showfocus", L"0", TRUE), 1);
    EXPECT_FALSE(box->GetShowFocus());
    EXPECT_EQ(box->SetAttribute(L"group", L"g", TRUE), E_FAIL);  // only the radio button has a group
    EXPECT_TRUE(parent.messages.empty());                        // the setter reports nothing
}

// The order of the two attributes matters: a disabled box ignores the check, so a box that should
// be both has to be checked first and disabled afterwards.
TEST_F(CCheckButtonTest, DisableBeforeCheckLeavesItUnchecked) {
    box->SetAttribute(L"disable", L"1", TRUE);
    box->SetAttribute(L"check", L"true", TRUE);
    EXPECT_FALSE(box->GetCheck());
    EXPECT_EQ(Paint(*box), kCheckFrames[3]);
}

// The steps run on one box and each starts from the state the previous one left, so they cannot be
// reordered or removed singly. The cells follow kCheckFrames, which has no pressed frame: a press
// keeps cell 1. Enabling gives 2 and not 4, because the move made while disabled did not count as
// hover.
TEST_F(CCheckButtonTest, EachStateShowsItsFrame) {
    struct Step {
        const char* what;
        void (*act)(CCheckButton&);
        int cell;
    } steps[] = {
        {"start", [](CCheckButton&) {}, 0},
        {"pointer in", [](CCheckButton& b) { b.OnControlMouseMove(0, CPoint(20, 10)); }, 1},
        {"press", [](CCheckButton& b) { b.OnControlLButtonDown(0, CPoint(20, 10)); }, 1},
        {"release", [](CCheckButton& b) { b.OnControlLButtonUp(0, CPoint(20, 10)); }, 4},
        {"pointer out", [](CCheckButton& b) { b.OnControlMouseMove(0, kOutside); }, 2},
        {"disable", [](CCheckButton& b) { b.SetControlDisable(TRUE); }, 5},
        {"pointer in while disabled", [](CCheckButton& b) { b.OnControlMouseMove(0, CPoint(20, 10)); }, 5},
        {"enable", [](CCheckButton& b) { b.SetControlDisable(FALSE); }, 2},
        {"uncheck", [](CCheckButton& b) { b.SetCheck(FALSE); }, 0},
        {"disable unchecked", [](CCheckButton& b) { b.SetControlDisable(TRUE); }, 3},
    };
    for (const Step& s : steps) {
        s.act(*box);
        // Checks the chosen cell as well as the drawn pixel, so a failure shows whether the state
        // or the drawing is wrong.
        EXPECT_EQ(box->GetImageState(), s.cell) << s.what;
        EXPECT_EQ(Paint(*box), kCheckFrames[s.cell]) << s.what;
    }
    // Beside the picture the background shows through.
    EXPECT_EQ(canvas.Pixel(40, 12), kBack);
}

TEST_F(CCheckButtonTest, ClickTogglesAndReportsOnlyTheRelease) {
    box->OnLButtonDown(0, CPoint(20, 10));
    box->OnLButtonUp(0, CPoint(20, 10));
    EXPECT_TRUE(box->GetCheck());
    ASSERT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_UP}));
    // The click's message carries 0 although the box is now checked. A receiver has to ask the box
    // for its state; the message sent for a key carries it.
    EXPECT_EQ(parent.messages[0].lParam, 0);
    box->OnLButtonDown(0, CPoint(20, 10));
    box->OnLButtonUp(0, CPoint(20, 10));
    EXPECT_FALSE(box->GetCheck());
    EXPECT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_UP, MSG_BUTTON_UP}));
}

TEST_F(CCheckButtonTest, PressInsideReleaseOutsideNeitherTogglesNorReports) {
    box->OnControlMouseMove(0, CPoint(20, 10));
    box->OnControlLButtonDown(0, CPoint(20, 10));
    box->OnControlMouseMove(0, kOutside);
    EXPECT_EQ(box->GetImageState(), 1);  // a press keeps its look while the pointer wanders
    box->OnControlLButtonUp(0, kOutside);
    EXPECT_FALSE(box->GetCheck());
    EXPECT_TRUE(parent.messages.empty());
    // The release outside ends the press, and the box goes back to the plain unchecked look,
    // neither pressed nor hovered.
    EXPECT_EQ(box->GetImageState(), 0);
    // A release inside without a press toggles nothing either.
    box->OnControlLButtonUp(0, CPoint(20, 10));
    EXPECT_FALSE(box->GetCheck());
    EXPECT_TRUE(parent.messages.empty());
}

// Keys go through two paths: the shortcut works without focus but needs its exact modifier, while
// Space needs the focus and no Ctrl. Both send MSG_BUTTON_CHECK with the new check, unlike a mouse
// click.
TEST_F(CCheckButtonTest, SpaceWhenFocusedAndTheShortcutToggleAndReportTheCheck) {
    box->SetAttribute(L"shortcut", L"ctrl+K", TRUE);
    struct Case {
        UINT key;
        UINT modifier;
        BOOL taken;
    } unfocused[] = {{VK_SPACE, 0, FALSE}, {'K', 0, FALSE}, {'K', 0x10, FALSE}, {'K', 0x11, TRUE}};
    for (const Case& c : unfocused) {
        // Cleared on each pass, so after the loop the list holds just the message of the last
        // case, the one key that was taken.
        parent.Clear();
        const BOOL before = box->GetCheck();
        EXPECT_EQ(box->OnControlKeyDown(c.key, 1, c.modifier), c.taken) << c.key << "/" << c.modifier;
        // The check has to change exactly when the key is taken. Comparing with FALSE turns the
        // BOOL into a bool for the comparison.
        EXPECT_EQ(box->GetCheck() != before, c.taken != FALSE);
        EXPECT_EQ(parent.messages.size(), c.taken ? 1u : 0u);
    }
    ASSERT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_CHECK}));
    EXPECT_EQ(parent.messages[0].lParam, 1);  // the check as it now is

    EXPECT_TRUE(box->OnFocus(TRUE));
    // Cleared after the focus change, so only the message caused by Space is compared.
    parent.Clear();
    EXPECT_TRUE(box->OnControlKeyDown(VK_SPACE, 1, 0));
    // The shortcut in the loop left the box checked, so this Space clears it and the message
    // carries 0.
    EXPECT_FALSE(box->GetCheck());
    ASSERT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_CHECK}));
    EXPECT_EQ(parent.messages[0].lParam, 0);
    EXPECT_FALSE(box->OnControlKeyDown(VK_SPACE, 1, 0x11));  // Space with Ctrl is not a toggle

    // A disabled control takes neither Space nor its shortcut.
    box->SetControlDisable(TRUE);
    parent.Clear();
    EXPECT_FALSE(box->OnControlKeyDown(VK_SPACE, 1, 0));
    EXPECT_FALSE(box->OnControlKeyDown('K', 1, 0x11));
    EXPECT_TRUE(parent.messages.empty());
}

TEST_F(CCheckButtonTest, FocusRendersTheFocusFrameAroundPictureAndTitle) {
    box->SetAttribute(L"title", L"Remember", TRUE);
    box->OnControlMouseMove(0, CPoint(20, 10));
    Paint(*box);
    // Number of pixels that differ at all from the background before the box has the focus. The
    // later count must be larger, since the focus frame adds pixels around the picture and title.
    const int plain = canvas.CountDiffering(CRect(10, 5, 70, 21), kBack, 0);
    parent.Clear();
    EXPECT_TRUE(box->OnFocus(TRUE));
    EXPECT_EQ(parent.staleUpdates, 1);  // the cells are rendered again
    Paint(*box);
    EXPECT_GT(canvas.CountDiffering(CRect(10, 5, 70, 21), kBack, 0), plain);
    EXPECT_EQ(canvas.Pixel(10, 5 + 1), RGB(128, 128, 128));  // the dotted frame's left edge
}

// ---- radio groups ------------------------------------------------------------------------------

class RadioGroupTest : public ::testing::Test {
protected:
    // Builds five radio buttons under one container: indexes 0, 1, 3 and 4 are in group "a" and
    // index 2 is alone in "b". The values "hidden" and "off" name the state that a test gives
    // those two later.
    void SetUp() override {
        container.reset(new CStandInControl(nullptr, &parent, L"div"));
        struct Member {
            LPCWSTR group;
            LPCWSTR value;
        } members[] = {{L"a", L"one"}, {L"a", L"two"}, {L"b", L"other"}, {L"a", L"hidden"}, {L"a", L"off"}};
        for (const Member& m : members) {
            auto* r = new COrvRadioButton(nullptr, container.get());
            r->SetAttribute(L"group", m.group, TRUE);
            r->SetAttribute(L"value", m.value, TRUE);
            container->AddControl(r);
            radios.push_back(r);
        }
    }
    // Lists the checks in creation order, so position i in an expected vector is radios[i].
    std::vector<BOOL> Checks() const {
        std::vector<BOOL> out;
        for (COrvRadioButton* r : radios) out.push_back(r->GetCheck());
        return out;
    }

    RecordingParent parent;
    // Declared after the parent it was given and so destroyed before it. The vector below holds
    // plain pointers for access by index and deletes nothing.
    std::unique_ptr<CStandInControl> container;
    std::vector<COrvRadioButton*> radios;
};

TEST_F(RadioGroupTest, CheckingOneUnchecksTheRestOfItsGroupOnly) {
    radios[2]->SetCheck(TRUE);
    radios[3]->SetCheck(TRUE);
    // Hidden only after it was checked and before the next member is checked: a member still
    // visible would lose its check when radios[4] gets one. The same order, check first and
    // disable second, is used for radios[4].
    radios[3]->SetControlVisible(FALSE);
    radios[4]->SetCheck(TRUE);
    radios[4]->SetControlDisable(TRUE);
    EXPECT_EQ(Checks(), std::vector<BOOL>({FALSE, FALSE, TRUE, TRUE, TRUE}));
    EXPECT_EQ(radios[0]->GetGroupValue(), L"");  // hidden and disabled members do not count

    radios[0]->SetCheck(TRUE);
    EXPECT_EQ(Checks(), std::vector<BOOL>({TRUE, FALSE, TRUE, TRUE, TRUE}));
    // The group's value can be asked of any member: radios[1] is unchecked itself and answers with
    // the value of radios[0].
    EXPECT_EQ(radios[1]->GetGroupValue(), L"one");
    radios[1]->SetAttribute(L"check", L"true", TRUE);
    // Hidden and disabled members keep their check; the other group is untouched.
    EXPECT_EQ(Checks(), std::vector<BOOL>({FALSE, TRUE, TRUE, TRUE, TRUE}));
    EXPECT_EQ(radios[0]->GetGroupValue(), L"two");
    EXPECT_EQ(radios[2]->GetGroupValue(), L"other");
}

TEST_F(RadioGroupTest, ClickingACheckedRadioReportsAgainAndKeepsTheGroup) {
    // The two rectangles do not overlap, so the point (5, 5) lies in the first button only.
    radios[0]->SetRect(CRect(0, 0, 50, 16));
    radios[1]->SetRect(CRect(0, 20, 50, 36));
    radios[1]->SetCheck(TRUE);
    // The first round moves the check from radios[1] to radios[0]. The second clicks a button that
    // is already checked, which would uncheck a check box but changes nothing here.
    for (int i = 0; i < 2; ++i) {
        radios[0]->OnControlLButtonDown(0, CPoint(5, 5));
        radios[0]->OnControlLButtonUp(0, CPoint(5, 5));
        EXPECT_EQ(Checks(), std::vector<BOOL>({TRUE, FALSE, FALSE, FALSE, FALSE})) << i;
    }
    // The key sets the check and reports it.
    radios[1]->SetAttribute(L"shortcut", L"F7", TRUE);
    EXPECT_TRUE(radios[1]->OnControlKeyDown(VK_F7, 1, 0));
    EXPECT_EQ(Checks(), std::vector<BOOL>({FALSE, TRUE, FALSE, FALSE, FALSE}));
    // Pressing the key again on the checked button still counts as handled.
    EXPECT_TRUE(radios[1]->OnControlKeyDown(VK_F7, 1, 0));
    EXPECT_TRUE(radios[1]->GetCheck());  // a radio button is never unchecked by its key
}

TEST_F(RadioGroupTest, EmptyGroupsAreOneGroupAndALoneRadioHasNone) {
    // An empty name is a group like any other, so the button that was alone in "b" now loses its
    // check to radios[4].
    for (COrvRadioButton* r : radios) r->SetAttribute(L"group", L"", TRUE);
    radios[2]->SetCheck(TRUE);
    radios[4]->SetCheck(TRUE);
    EXPECT_EQ(Checks(), std::vector<BOOL>({FALSE, FALSE, FALSE, FALSE, TRUE}));
    EXPECT_EQ(radios[0]->GetGroupValue(), L"off");

    // Without a parent there are no siblings to search: the button can be checked, but
    // UncheckGroup returns false and the group value stays empty even then.
    COrvRadioButton lone(nullptr, nullptr);
    lone.SetCheck(TRUE);
    EXPECT_TRUE(lone.GetCheck());
    EXPECT_FALSE(lone.UncheckGroup());
    EXPECT_EQ(lone.GetGroupValue(), L"");
}

// ---- hostile values ----------------------------------------------------------------------------

TEST_F(CCheckButtonTest, HostileSizesAreLoggedAndDrawNothingBroken) {
    // A strip too narrow for six frames: no picture, the background stays.
    auto narrow = Make<CCheckButton>(L"chkbtn", &parent, L"skin:chk_narrow");
    ASSERT_NE(narrow, nullptr);
    // Five pixels divided by six frames is 0 in integer division, so no frame is available to
    // draw.
    EXPECT_EQ(narrow->GetImageFrameSize().cx, 0);
    EXPECT_EQ(Paint(*narrow), kBack);
    narrow->SetCheck(TRUE);
    EXPECT_EQ(Paint(*narrow), kBack);

    // A control far too wide for a strip of six cells.
    auto wide = Make<CCheckButton>(L"chkbtn", &parent);
    // The log line is searched for by this name, which tells it from other entries, as the log
    // covers the whole run.
    wide->SetAttribute(L"name", L"huge", TRUE);
    // Six cells of 0x7FFFFFF0 pixels come to 12884901792, far more than a 32-bit int can hold, so
    // the strip's width cannot be computed in that type.
    wide->SetRect(CRect(0, 0, 0x7FFFFFF0, 16));
    canvas.Fill(kBack);
    wide->Draw(canvas.DC(), CRect(0, 0, 80, 30));
    // Drawn a second time to show that the refused size also leaves the background alone on a
    // repeat and that no update stays pending.
    wide->Draw(canvas.DC(), CRect(0, 0, 80, 30));
    EXPECT_EQ(canvas.Pixel(5, 8), kBack);
    EXPECT_FALSE(wide->IsUpdate());
    // Find returns the position or -1, so 0 or more means that the message was written.
    EXPECT_GE(LogText().Find(L"Check control huge"), 0);

    // Zero and inverted sizes draw nothing.
    box->SetRect(CRect(10, 10, 10, 10));
    EXPECT_EQ(Paint(*box), kBack);
    // Inverted in both directions: right is less than left and bottom is less than top.
    box->SetRect(CRect(30, 10, 10, 5));
    EXPECT_EQ(Paint(*box), kBack);
}

}  // namespace
