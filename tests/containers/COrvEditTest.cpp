// The edit control and its coloured native edit without a window on screen: attributes, side
// picture cells, the native font and the colour answer.
#include <gtest/gtest.h>
#include "controls/containers/CColorEdit.h"
#include "controls/containers/COrvComboBox.h"
#include "controls/containers/COrvEdit.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "tests/containers/ContainersTestSkin.h"
#include "tests/containers/EditTestSkin.h"
#include <climits>
#include <memory>

namespace {

// The kind is the element's own name.
std::unique_ptr<COrvEdit> MakeEdit(LPCWSTR xml) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.LoadText(xml));
    // The nine characters compared are exactly "<combobox"; any other text is taken as an edit.
    const LPCWSTR kind = wcsncmp(xml, L"<combobox", 9) == 0 ? L"combobox" : L"edit";
    CXmlNode node = doc.GetChild(kind);
    auto* made = OrvSystem::CreateControlByName(kind, nullptr, nullptr);
    std::unique_ptr<COrvEdit> edit(dynamic_cast<COrvEdit*>(made));
    EXPECT_NE(edit, nullptr);
    // The cast gives null when another class was made. The smart pointer then owns nothing, so the
    // object is deleted through the raw pointer.
    if (!edit) {
        delete made;
        return nullptr;
    }
    edit->Load(node, TRUE);
    return edit;
}

TEST(COrvEditTest, AttributesSetTheFlagsColoursAndLimit) {
    auto edit = MakeEdit(
        L"<edit name='e' pos='0,0,200,30' password='1' multiline='true' maxchar='12' readonly='0' "
        L"crtext='FF0000' crback='0,10,20,30' crtip='808080' tip='Your name'/>");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsPassword());
    EXPECT_TRUE(edit->IsMultiLine());
    EXPECT_FALSE(edit->IsReadOnly());
    EXPECT_EQ(edit->GetMaxChar(), 12);
    EXPECT_TRUE(edit->IsBackColorSet());
    // Four numbers are read as alpha, red, green, blue, while six hex digits give alpha 255. An
    // alpha of 0 still counts as a back colour that was set.
    EXPECT_EQ(edit->GetBackColor().GetValue(), Gdiplus::Color::MakeARGB(0, 10, 20, 30));
    EXPECT_EQ(edit->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(255, 255, 0, 0));
    EXPECT_EQ(edit->GetHintColor().GetValue(), Gdiplus::Color::MakeARGB(255, 128, 128, 128));
    EXPECT_EQ(edit->GetTooltip(), CString(L"Your name"));
    EXPECT_TRUE(edit->GetTabStop());
    // An empty value is treated differently by the two colours: crback refuses it, while crtext
    // accepts it and falls back to opaque black, as checked below.
    EXPECT_EQ(edit->SetAttribute(L"crback", L"", TRUE), E_FAIL);
    EXPECT_EQ(edit->SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
    EXPECT_EQ(edit->SetAttribute(L"crtext", L"", TRUE), 1);
    EXPECT_EQ(edit->GetTextColor().GetValue(), Gdiplus::Color::MakeARGB(255, 0, 0, 0));
    edit->SetTitle(L"abc");
    // One star stands for each character of the title, whose own text is not shown.
    EXPECT_EQ(edit->GetShownText(), CString(L"***"));
    EXPECT_STREQ(edit->GetClassName(), L"edit");
    EXPECT_EQ(edit->GetBaseClassName(), nullptr);
}

// A picture up to three times as wide as high is a row of squares; a wider one the four looks of
// a button. The text area leaves room for both side pictures.
TEST(COrvEditTest, SidePicturesAreSquaresOrAFourCellButton) {
    const struct {
        LPCWSTR image;
        int cell, count;
        bool button;
    } cases[] = {
        {L"skin:edit_squares", 20, 3, false},
        {L"skin:edit_btn", 20, 4, true},
    };
    for (const auto& c : cases) {
        auto edit = MakeEdit(L"<edit pos='10,10,210,40'/>");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->SetAttribute(L"small-image", c.image, TRUE), 1) << CString(c.image).ToUtf8();
        // The pictures are 60 by 20 and 80 by 20. The first is exactly three times as wide as high
        // and still splits into squares; the second is past that limit and becomes a four-cell
        // button.
        EXPECT_EQ(edit->GetSmallImageSize(), CSize(c.cell, 20));
        EXPECT_EQ(edit->GetSmallImageCount(), c.count);
        EXPECT_EQ(edit->IsSmallImageButton() != FALSE, c.button);
        // With a cell of 20 the picture ends 2 pixels inside the right edge, at 208, and starts at
        // 188. The control is 30 high, so 5 pixels remain above and below: 15 to 35.
        EXPECT_EQ(edit->GetSmallImageRect(), CRect(210 - c.cell - 2, 15, 208, 35));
        // The text ends at 187, one pixel before the picture begins.
        EXPECT_EQ(edit->GetTextRect(), CRect(16, 14, 210 - c.cell - 3, 36));
    }
    auto edit = MakeEdit(L"<edit pos='0,0,100,30'/>");
    // Both a picture that can't be found and an empty name are refused, and the cell count stays
    // 0.
    EXPECT_EQ(edit->SetAttribute(L"small-image", L"skin:no_such_picture", TRUE), E_FAIL);
    EXPECT_EQ(edit->SetAttribute(L"left-image", L"", TRUE), E_FAIL);
    EXPECT_EQ(edit->GetSmallImageCount(), 0);
}

// The native font's height follows the control's size as 12 -> 18, 13 -> 17, 10 -> 15; the old
// rule added 2 below 13 and gave 20 and 17.
TEST(COrvEditTest, EditFontHeightFollowsTheSizeTable) {
    // The heights do not simply grow with the size: 12 and 10 come out at one and a half times,
    // but 13 gives 17, less than 12 does. Zero and negative sizes give 0.
    const struct { int size, height; } cases[] = {{12, 18}, {13, 17}, {10, 15}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) EXPECT_EQ(COrvEdit::EditFontHeight(c.size), c.height) << c.size;
    EXPECT_GT(COrvEdit::EditFontHeight(INT_MAX), 0);  // clamped, no overflow
}

// A fixed Chinese character set made the native edit pick a face of that script for any text.
TEST(COrvEditTest, EditFontUsesTheDefaultCharacterSet) {
    auto edit = MakeEdit(L"<edit pos='0,0,100,30' fontwidth='12'/>");
    ASSERT_NE(edit, nullptr);
    // Called directly, because there is no native window here whose creation could ask for the
    // font.
    edit->CreateEditFont();
    ASSERT_NE(edit->GetEditFont(), nullptr);
    LOGFONTW lf = {};
    ASSERT_GT(GetObjectW(edit->GetEditFont(), sizeof(lf), &lf), 0);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    // fontwidth 12 becomes 18 by the size table. The height is positive, which GDI reads as cell
    // height and not character height.
    EXPECT_EQ(lf.lfHeight, 18);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
}

class ColorEditProbe : public CColorEdit {
public:
    using CColorEdit::CColorEdit;
};

// A transparent edit used to answer with the solid brush of its back colour, which painted over
// whatever lay behind it.
TEST(CColorEditTest, TransparentColorEditAnswersAHollowBrush) {
    HDC screen = GetDC(nullptr);
    CDC dc(CreateCompatibleDC(screen), TRUE);
    ReleaseDC(nullptr, screen);
    // The arguments are back colour, text colour and whether the edit is transparent. The memory
    // DC stands in for the one a parent window would get with the colour message.
    ColorEditProbe transparent(RGB(1, 2, 3), RGB(200, 0, 0), TRUE);
    HBRUSH brush = transparent.AnswerCtlColor(&dc, CTLCOLOR_EDIT);
    // This is a stock object that belongs to the system, so nothing has to delete it.
    EXPECT_EQ(brush, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    LOGBRUSH lb = {};
    ASSERT_GT(GetObjectW(brush, sizeof(lb), &lb), 0);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_NULL));
    EXPECT_EQ(GetBkMode(dc.GetSafeHdc()), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc.GetSafeHdc()), RGB(200, 0, 0));

    // A fresh DC, so that the background mode and colours left by the transparent edit can't
    // influence these checks.
    CDC dc2(CreateCompatibleDC(dc.GetSafeHdc()), TRUE);
    ColorEditProbe solid(RGB(10, 20, 30), RGB(0, 0, 255), FALSE);
    brush = solid.AnswerCtlColor(&dc2, CTLCOLOR_EDIT);
    ASSERT_NE(brush, nullptr);
    ASSERT_GT(GetObjectW(brush, sizeof(lb), &lb), 0);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(10, 20, 30));
    EXPECT_EQ(GetBkColor(dc2.GetSafeHdc()), RGB(10, 20, 30));
    EXPECT_EQ(GetBkMode(dc2.GetSafeHdc()), OPAQUE);
    // A read-only edit asks as a static control; a button's question is not the edit's.
    EXPECT_EQ(solid.AnswerCtlColor(&dc2, CTLCOLOR_STATIC), brush);
    EXPECT_EQ(solid.AnswerCtlColor(&dc2, CTLCOLOR_BTN), nullptr);
}

// ---- combo box ----------------------------------------------------------------------------------

std::unique_ptr<COrvComboBox> MakeCombo(LPCWSTR xml) {
    auto edit = MakeEdit(xml);
    auto* combo = dynamic_cast<COrvComboBox*>(edit.get());
    EXPECT_NE(combo, nullptr);
    // On failure the object still belongs to edit, which frees it on return. Ownership is released
    // only after the cast has succeeded, so there are never two owners.
    if (!combo) return nullptr;
    edit.release();
    return std::unique_ptr<COrvComboBox>(combo);
}

TEST(COrvComboBoxTest, ItemsFromXmlAndTheValueAttributeShowTheMatchingName) {
    auto combo = MakeCombo(
        L"<combobox pos='0,0,200,30' value='c' list-height='60' crhover='10,20,30'>"
        L"<item name='Alpha' value='a'/><item name='Beta' desc='second' value='b' crtext='FF0000'/>"
        L"<item name='Gamma' value='c' image='12'/></combobox>");
    ASSERT_NE(combo, nullptr);
    // Nothing in the XML asks for this: a combo box is read-only by default, unlike the plain
    // edit.
    EXPECT_TRUE(combo->IsReadOnly());
    EXPECT_TRUE(combo->IsClass(L"combobox"));
    // The class check also accepts the base kind, so code written for an edit finds the combo box
    // too.
    EXPECT_TRUE(combo->IsClass(L"edit"));
    EXPECT_STREQ(combo->GetBaseClassName(), L"edit");
    ASSERT_EQ(combo->GetItemCount(), 3);
    // The value 'c' stands on the element itself, and the title must still be the name of the
    // third item, a child of that element.
    EXPECT_EQ(combo->GetTitle(), CString(L"Gamma"));
    EXPECT_EQ(combo->GetComboValue(), CString(L"c"));
    EXPECT_EQ(combo->GetItem(1)->desc, CString(L"second"));
    EXPECT_EQ(combo->GetItem(1)->nameColour.GetValue(), Gdiplus::Color::MakeARGB(255, 255, 0, 0));
    // Alpha has no crtext, so it shows the default name colour.
    EXPECT_EQ(combo->GetItem(0)->nameColour.GetValue(), Gdiplus::Color::MakeARGB(255, 0, 20, 35));
    // A plain number in image is taken as an index and leaves the file name empty; the skin name
    // given to AddItem further down fills the file name.
    EXPECT_EQ(combo->GetItem(2)->imageIndex, 12);
    EXPECT_TRUE(combo->GetItem(2)->imageFile.IsEmpty());
    // Three items have the indexes 0 to 2, so 3 is past the end and gives null.
    EXPECT_EQ(combo->GetItem(3), nullptr);
    EXPECT_EQ(combo->GetListHeight(), 60);
    EXPECT_EQ(combo->GetHoverColor().GetValue(), Gdiplus::Color::MakeARGB(255, 10, 20, 30));

    combo->SetComboValue(L"a");
    EXPECT_EQ(combo->GetTitle(), CString(L"Alpha"));
    combo->SetComboValue(L"none");  // no item has it: the text is empty
    EXPECT_TRUE(combo->GetTitle().IsEmpty());
    EXPECT_EQ(combo->GetComboValue(), CString(L"none"));
    // The value 'none' was kept although no item had it, so adding an item with that value brings
    // up its name without another SetComboValue.
    combo->AddItem(L"Delta", L"", L"none", 0, L"skin:edit_btn");
    EXPECT_EQ(combo->GetTitle(), CString(L"Delta"));
    EXPECT_FALSE(combo->GetItem(3)->imageFile.IsEmpty());
    combo->ClearItems();
    EXPECT_EQ(combo->GetItemCount(), 0);
    EXPECT_EQ(combo->GetComboValue(), CString(L"none"));  // value and text stay
    EXPECT_EQ(combo->GetTitle(), CString(L"Delta"));
    EXPECT_EQ(combo->SetAttribute(L"head-image", L"", TRUE), E_FAIL);
    EXPECT_EQ(combo->SetAttribute(L"del-image", L"skin:no_such_picture", TRUE), E_FAIL);
    // A number is accepted here, while a missing picture is refused just above.
    EXPECT_EQ(combo->SetAttribute(L"del-image", L"7", TRUE), 1);
}

}  // namespace
