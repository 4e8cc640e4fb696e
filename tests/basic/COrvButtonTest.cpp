// Push buttons: class questions, attributes, the four looks drawn from a strip (pixels read
// back), press and click messages, disabled input, the Space key, titles and icons.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "controls/basic/CImageButton.h"
#include "controls/basic/COrvButton.h"
#include "core/system/OrvSystem.h"
#include <memory>

namespace {

using namespace ButtonTestSkin;

const COLORREF kBack = RGB(30, 30, 30);
// Sixteen by twelve pixels. Right and bottom are exclusive, so the button covers columns 10 to 25
// and rows 10 to 21.
const CRect kRect(10, 10, 26, 22);
const CPoint kInside(18, 16);
// Off the button but still on the 64 x 40 canvas.
const CPoint kOutside(40, 30);

class COrvButtonTest : public ::testing::Test {
protected:
    void SetUp() override { parent.Clear(); }

    // Gives back an empty pointer when the factory yields nothing or a control that is no
    // COrvButton. A null image skips the attribute, so the button stays without a picture.
    std::unique_ptr<COrvButton> Make(LPCWSTR element = L"button", LPCWSTR image = L"skin:btn_strip") {
        std::unique_ptr<COrvButton> b(
            dynamic_cast<COrvButton*>(OrvSystem::CreateControlByName(element, nullptr, &parent)));
        if (!b) return b;
        if (image) b->SetAttribute(L"image", image, TRUE);
        b->SetRect(kRect);
        // Forgets what the setup itself reported, so a test counts only the updates and messages
        // it causes. The log is shared: a second Make in one test also wipes what the first button
        // sent.
        parent.Clear();
        return b;
    }

    // The colour at the middle of the button after a paint over a fresh background.
    COLORREF Paint(COrvButton& b) {
        // Without the refill, pixels of the previous paint would show through wherever the button
        // draws nothing.
        canvas.Fill(kBack);
        b.Draw(canvas.DC(), CRect(0, 0, 64, 40));
        // Samples the centre of kRect, so this helper only suits buttons placed there; tests with
        // another rectangle draw for themselves.
        return canvas.Pixel(kInside.x, kInside.y);
    }

    // Every button gets the address of this parent. The buttons are locals of the test bodies, so
    // they are gone before the fixture is destroyed.
    RecordingParent parent;
    TestCanvas canvas{64, 40, kBack};
};

TEST_F(COrvButtonTest, FactoryMakesBothKindsWithTheirClassAnswers) {
    auto button = Make(L"button", nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->GetClassName(), L"button");
    EXPECT_EQ(button->GetBaseClassName(), nullptr);
    EXPECT_TRUE(button->IsClass(L"button"));
    EXPECT_FALSE(button->IsClass(L"imgbtn"));

    auto image = Make(L"imgbtn", nullptr);
    // Make returns the base type; the cast proves that the factory built the derived class and not
    // a plain button.
    ASSERT_NE(dynamic_cast<CImageButton*>(image.get()), nullptr);
    EXPECT_STREQ(image->GetClassName(), L"imgbtn");
    EXPECT_STREQ(image->GetBaseClassName(), L"button");
    EXPECT_TRUE(image->IsClass(L"imgbtn"));
    EXPECT_TRUE(image->IsClass(L"button"));
    // Class names are compared with regard to case.
    EXPECT_FALSE(image->IsClass(L"Button"));
}

TEST_F(COrvButtonTest, ConstructorDefaults) {
    auto b = Make(L"button", nullptr);
    EXPECT_TRUE(b->GetTabStop());
    EXPECT_EQ(b->GetAlignment(), 0x4000u);
    EXPECT_EQ(b->GetVAlignment(), 0x1000u);
    EXPECT_EQ(b->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(255, 0, 0, 0));
    EXPECT_EQ(b->GetFadeCount(), 0);
    EXPECT_EQ(b->GetImageCount(), 4);

    auto f = Make(L"imgbtn", nullptr);
    EXPECT_EQ(f->GetFadeCount(), 10);
    EXPECT_TRUE(f->GetTabStop());

    // The full constructor has its own text colour, slightly transparent dark grey, where the
    // factory-made button starts with opaque black.
    COrvButton full(nullptr, &parent, 5, kRect, L"Go");
    EXPECT_EQ(full.GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(225, 64, 64, 64));
    EXPECT_EQ(full.GetID(), 5u);
    EXPECT_EQ(full.GetTitle(), L"Go");
    CImageButton arrow(nullptr, &parent, 6, kRect, FALSE);
    EXPECT_EQ(arrow.GetFadeCount(), 10);
}

TEST_F(COrvButtonTest, AttributesOfTheButton) {
    auto b = Make(L"button", nullptr);
    // E_FAIL is negative, so any result from zero up counts as accepted. Six hex digits carry no
    // alpha and give an opaque colour; the comma form below puts alpha first, so 128,1,2,3 is
    // half-transparent.
    EXPECT_GE(b->SetAttribute(L"crtext", L"102030", TRUE), 0);
    EXPECT_EQ(b->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(255, 0x10, 0x20, 0x30));
    EXPECT_GE(b->SetAttribute(L"crtext", L"128,1,2,3", TRUE), 0);
    EXPECT_EQ(b->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(128, 1, 2, 3));
    EXPECT_GE(b->SetAttribute(L"maxindex", L"6", TRUE), 0);
    EXPECT_EQ(b->GetFadeCount(), 6);
    EXPECT_EQ(b->SetAttribute(L"img-btn", L"", TRUE), E_FAIL);
    EXPECT_EQ(b->SetAttribute(L"img-btn", L"skin:no_such_icon", TRUE), E_FAIL);
    EXPECT_EQ(b->SetAttribute(L"img-btn", L"skin:btn_icon", TRUE), 1);
    // With the last argument FALSE the answer is 0, neither the 1 of a loaded icon nor E_FAIL.
    EXPECT_EQ(b->SetAttribute(L"img-btn", L"icon.bmp", FALSE), 0);
    EXPECT_EQ(b->SetAttribute(L"img-btn", L"7102", TRUE), 1);
    EXPECT_EQ(b->SetAttribute(L"img-btn", L"skin:btn_broken", TRUE), E_FAIL);
    EXPECT_EQ(b->SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
}

TEST_F(COrvButtonTest, BadFadeCountsAreBounded) {
    auto b = Make(L"imgbtn");
    b->SetAttribute(L"maxindex", L"-5", TRUE);
    EXPECT_EQ(b->GetFadeCount(), 0);
    // Each fade step takes a cell in the cache beside the four state looks, so the count has to be
    // capped: 100 steps at 16 pixels already need 104 * 16 = 1664 columns.
    b->SetAttribute(L"maxindex", L"2000000000", TRUE);
    EXPECT_LE(b->GetFadeCount(), 100);
    b->OnMouseMove(0, kInside);
    // Runs the fade until the timer reports no more work. The limit of 200 lies above the cap of
    // 100 steps, so a full fade can finish, yet one that never ends cannot hang the test.
    for (int i = 0; i < 200 && b->OnTimer(); ++i) Paint(*b);
    EXPECT_EQ(Paint(*b), kHover);
}

TEST_F(COrvButtonTest, FourLooksComeFromTheStrip) {
    auto b = Make();
    EXPECT_EQ(Paint(*b), kNormal);
    EXPECT_TRUE(b->OnMouseMove(0, kInside));
    EXPECT_EQ(Paint(*b), kHover);
    EXPECT_TRUE(b->OnLButtonDown(0, kInside));
    EXPECT_EQ(Paint(*b), kPressed);
    b->OnLButtonUp(0, kInside);
    EXPECT_EQ(Paint(*b), kHover);
    b->SetControlDisable(TRUE);
    EXPECT_EQ(Paint(*b), kDisabled);
    // Enabling returns to normal even with the pointer over the button, until the next move.
    b->SetControlDisable(FALSE);
    EXPECT_EQ(Paint(*b), kNormal);
    b->OnMouseMove(0, kInside);
    EXPECT_EQ(Paint(*b), kHover);
    // Outside the button nothing is painted over the background.
    EXPECT_EQ(canvas.Pixel(kRect.left - 1, kRect.top), kBack);
    // Column 26 is the first one right of the button, as column 9 above is the last one left of
    // it.
    EXPECT_EQ(canvas.Pixel(kRect.right, kRect.bottom - 1), kBack);
}

TEST_F(COrvButtonTest, StateChangesCopyCellsWithoutRendering) {
    auto b = Make();
    Paint(*b);
    // The first paint must have built the cache, otherwise the check at the end would say nothing
    // about the state changes.
    ASSERT_TRUE(b->IsUpdate());
    parent.Clear();
    b->OnMouseMove(0, kInside);
    b->OnLButtonDown(0, kInside);
    b->OnLButtonUp(0, kInside);
    EXPECT_EQ(parent.staleUpdates, 0);
    // A repaint is still requested, or the new look would not reach the screen; it just leaves the
    // cache valid.
    EXPECT_GT(parent.updates, 0);
    EXPECT_TRUE(b->IsUpdate());
}

TEST_F(COrvButtonTest, PressAndReleaseInsideReportDownThenUpOnce) {
    auto b = Make();
    b->OnMouseMove(0, kInside);
    b->OnLButtonDown(0, kInside);
    ASSERT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_DOWN}));
    EXPECT_EQ(parent.messages[0].id, b->GetID());
    b->OnLButtonUp(0, kInside);
    EXPECT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_DOWN, MSG_BUTTON_UP}));
    // The first release ended the press, so a second one finds nothing to report.
    b->OnLButtonUp(0, kInside);
    EXPECT_EQ(parent.Codes().size(), 2u);
}

TEST_F(COrvButtonTest, ReleaseOutsideSendsNoClick) {
    auto b = Make();
    b->OnMouseMove(0, kInside);
    b->OnLButtonDown(0, kInside);
    // The press keeps its look while the pointer wanders off.
    EXPECT_FALSE(b->OnControlMouseMove(0, kOutside));
    EXPECT_EQ(Paint(*b), kPressed);
    b->OnLButtonUp(0, kOutside);
    EXPECT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_DOWN}));
    // The pointer is no longer over the button, so the release leads to normal and not to hover.
    EXPECT_EQ(b->GetButtonState(), COrvButton::STATE_NORMAL);
    EXPECT_EQ(Paint(*b), kNormal);
}

TEST_F(COrvButtonTest, ReleaseWithoutPressSendsNothing) {
    auto b = Make();
    b->OnMouseMove(0, kInside);
    b->OnLButtonUp(0, kInside);
    // A press that starts outside the rectangle is no press, so its release has nothing to
    // complete either.
    b->OnLButtonDown(0, kOutside);
    b->OnLButtonUp(0, kOutside);
    EXPECT_TRUE(parent.messages.empty());
}

TEST_F(COrvButtonTest, DisabledButtonIgnoresInput) {
    auto b = Make();
    b->SetAttribute(L"disable", L"1", TRUE);
    EXPECT_EQ(b->GetButtonState(), COrvButton::STATE_DISABLED);
    EXPECT_FALSE(b->OnControlMouseMove(0, kInside));
    EXPECT_FALSE(b->OnControlLButtonDown(0, kInside));
    EXPECT_FALSE(b->OnControlLButtonUp(0, kInside));
    // The handlers are also called directly, past the OnControl entry points that refused above,
    // and must ignore the input on their own.
    b->OnMouseMove(0, kInside);
    b->OnLButtonDown(0, kInside);
    b->OnLButtonUp(0, kInside);
    EXPECT_TRUE(parent.messages.empty());
    EXPECT_EQ(Paint(*b), kDisabled);
    // The full form made disabled shows the disabled look too.
    COrvButton made(nullptr, &parent, 9, kRect, L"", TRUE, TRUE);
    EXPECT_EQ(made.GetButtonState(), COrvButton::STATE_DISABLED);
}

TEST_F(COrvButtonTest, SpaceClicksOnlyWithFocusAndNoModifier) {
    auto b = Make();
    b->SetAttribute(L"shortcut", L"SPACE", TRUE);      // the fall-through rule, once the focus is gone
    EXPECT_TRUE(b->OnControlKeyDown(VK_SPACE, 1, 0));  // no focus: the shortcut answers
    EXPECT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_DOWN, MSG_BUTTON_UP}));
    parent.Clear();

    auto plain = Make();
    // This button has neither focus nor a shortcut, so Space stays unhandled and is free for
    // others.
    EXPECT_FALSE(plain->OnControlKeyDown(VK_SPACE, 1, 0));
    EXPECT_TRUE(plain->OnFocus(TRUE));
    EXPECT_TRUE(plain->IsFocused());
    // Focus alone is not enough: a modifier in the third argument makes the button refuse Space,
    // and the refused keys must send no message.
    for (UINT modifier : {0x11u, 0x10u, 0x12u}) EXPECT_FALSE(plain->OnControlKeyDown(VK_SPACE, 1, modifier));
    EXPECT_FALSE(plain->OnControlKeyDown(VK_RETURN, 1, 0));
    EXPECT_TRUE(parent.messages.empty());
    EXPECT_TRUE(plain->OnControlKeyDown(VK_SPACE, 1, 0));
    EXPECT_EQ(parent.Codes(), std::vector<UINT>({MSG_BUTTON_DOWN, MSG_BUTTON_UP}));
}

TEST_F(COrvButtonTest, FocusRendersTheCellsAgainWithADottedFrame) {
    auto b = Make(L"button", nullptr);
    Paint(*b);
    parent.Clear();
    EXPECT_TRUE(b->OnFocus(TRUE));
    EXPECT_EQ(parent.staleUpdates, 1);
    Paint(*b);
    // One row, y = 13, from column 13 to 22, where the top edge of the focus frame runs. The frame
    // is dotted, so only some of these pixels need to differ.
    const CRect frame(kRect.left + 3, kRect.top + 3, kRect.right - 3, kRect.top + 4);
    EXPECT_GT(canvas.CountDiffering(frame, kBack, 10), 0);
    b->SetAttribute(L"showfocus", L"0", TRUE);
    // The cells already contain the dotted frame; dropping the cache makes the next paint render
    // them without it.
    b->SetUpdate(FALSE, 0);
    Paint(*b);
    EXPECT_EQ(canvas.CountDiffering(frame, kBack, 10), 0);
    // A disabled button takes no focus.
    b->SetControlDisable(TRUE);
    EXPECT_FALSE(b->OnFocus(TRUE));
}

TEST_F(COrvButtonTest, FocusLostWhileDisabledDoesNotLingerForSpace) {
    auto b = Make();
    ASSERT_TRUE(b->OnFocus(TRUE));
    b->SetControlDisable(TRUE);
    // The call is refused because the button is disabled, yet it must still clear the focus flag.
    // Otherwise Space would click the button as soon as it is enabled again.
    EXPECT_FALSE(b->OnFocus(FALSE));
    EXPECT_FALSE(b->IsFocused());
    b->SetControlDisable(FALSE);
    EXPECT_FALSE(b->OnControlKeyDown(VK_SPACE, 1, 0));
    EXPECT_TRUE(parent.messages.empty());
}

TEST_F(COrvButtonTest, WithoutImageTheBackgroundShowsThrough) {
    auto b = Make(L"button", L"skin:btn_broken");
    EXPECT_EQ(b->GetImage(), nullptr);
    EXPECT_EQ(Paint(*b), kBack);
    EXPECT_EQ(canvas.CountDiffering(kRect, kBack, 0), 0);
}

TEST_F(COrvButtonTest, ImageCountZeroStillDraws) {
    auto b = Make(L"button", nullptr);
    // Set before the picture, so that the frame size is worked out with a count of zero. It comes
    // out as 48 x 12, which is squeezed into a 16 x 12 button, so the test only asks that
    // something is drawn.
    b->SetAttribute(L"img-count", L"0", TRUE);
    b->SetAttribute(L"image", L"skin:btn_strip", TRUE);
    EXPECT_EQ(b->GetImageFrameSize(), CSize(48, 12));
    Paint(*b);
    EXPECT_GT(canvas.CountDiffering(kRect, kBack, 0), 0);
}

// Measures titles by brightness. The button fills the canvas and has no picture or focus frame, so
// only the title can rise above the background's 30.
class ButtonTitleTest : public COrvButtonTest {
protected:
    // Brightest channel inside the button after a paint with a white title on the dark background.
    int TitleBrightness(LPCWSTR face, BOOL disabled) {
        COrvButton b(nullptr, &parent, 1, CRect(0, 0, 64, 40), L"HH");
        b.SetAttribute(L"crtext", L"FFFFFF", TRUE);
        b.SetAttribute(L"fontname", face, TRUE);
        b.SetAttribute(L"fontwidth", L"20", TRUE);
        b.SetAttribute(L"showfocus", L"0", TRUE);
        if (disabled) b.SetControlDisable(TRUE);
        canvas.Fill(kBack);
        b.Draw(canvas.DC(), CRect(0, 0, 64, 40));
        return canvas.MaxChannel(CRect(0, 0, 64, 40));
    }
};

TEST_F(ButtonTitleTest, TitleIsDrawnAlsoWhenTheFaceIsMissing) {
    EXPECT_GT(TitleBrightness(L"DejaVu Sans", FALSE), 200);
    EXPECT_GT(TitleBrightness(L"No Such Face At All", FALSE), 200);
    // An empty face name has to fall back to some usable font, just like an unknown one.
    EXPECT_GT(TitleBrightness(L"", FALSE), 200);
}

TEST_F(ButtonTitleTest, DisabledTitleIsGrey) {
    // The disabled cell draws its title in grey 128 whatever crtext says. The range holds that
    // value with some room for smoothed edges, clear of both the background's 30 and the white of
    // 255.
    int grey = TitleBrightness(L"DejaVu Sans", TRUE);
    EXPECT_GT(grey, 90);
    EXPECT_LE(grey, 140);
}

TEST_F(COrvButtonTest, IconIsCentredAndMovesWithThePress) {
    COrvButton b(nullptr, &parent, 1, CRect(0, 0, 20, 20));
    ASSERT_EQ(b.SetAttribute(L"img-btn", L"skin:btn_icon", TRUE), 1);
    b.SetAttribute(L"showfocus", L"0", TRUE);
    canvas.Fill(kBack);
    b.Draw(canvas.DC(), CRect(0, 0, 64, 40));
    // (20 - 6) / 2 = 7: the icon covers 7..12 in both directions.
    EXPECT_EQ(canvas.Pixel(7, 7), kIcon);
    EXPECT_EQ(canvas.Pixel(12, 12), kIcon);
    EXPECT_EQ(canvas.Pixel(6, 7), kBack);
    EXPECT_EQ(canvas.Pixel(13, 13), kBack);
    // The press shifts the icon one pixel right and down, to 8..13, so (7, 7) falls back to the
    // background and (13, 13) becomes icon.
    b.OnLButtonDown(0, CPoint(10, 10));
    canvas.Fill(kBack);
    b.Draw(canvas.DC(), CRect(0, 0, 64, 40));
    EXPECT_EQ(canvas.Pixel(7, 7), kBack);
    EXPECT_EQ(canvas.Pixel(13, 13), kIcon);
}

TEST_F(COrvButtonTest, HiddenButtonIsNotDrawn) {
    auto b = Make();
    b->SetAttribute(L"show", L"0", TRUE);
    EXPECT_EQ(Paint(*b), kBack);
}

}  // namespace
