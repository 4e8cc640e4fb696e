// Value grammar: hexadecimal digits, colours and the boolean rule.
#include <gtest/gtest.h>
#include "core/xml/ValueParser.h"

// Each row is text, digit limit and value. Digits past the limit are not looked at, so "ff8" with
// limit 2 gives 255, but a non-hex character within the limit makes the whole result 0: "1G" gives
// 0, not 1.
TEST(ValueParserTest, ParseHex) {
    struct Case {
        LPCWSTR text;
        int maxDigits;
        int expected;
    };
    const Case cases[] = {
        {L"FF", 2, 255}, {L"ff8", 2, 255},     {L"F", 2, 15},
        {L"", 2, 0},     {L"G1", 2, 0},        {L"1G", 2, 0},
        {L"#F", 2, 0},   {L"1234", 4, 0x1234}, {L"7fffffff", 8, 0x7fffffff},
        {L"12", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHex(c.text, c.maxDigits), c.expected) << CString(c.text).ToUtf8();
    EXPECT_EQ(ParseHex(nullptr, 2), 0);
}

TEST(ValueParserTest, ParseColorForms) {
    struct Case {
        LPCWSTR text;
        BYTE a, r, g, b;
    };
    // Text without a comma is read as hex pairs from the left, and a bad pair counts as 0:
    // "#FF8000" splits into "#F", "F8", "00", giving 0, 248, 0. With commas the parts are decimal
    // and keep their low byte: 300 gives 44 and -1 gives 255. Four parts put alpha first, and a
    // fifth is dropped.
    const Case cases[] = {
        {L"FF8000", 255, 255, 128, 0},
        {L"255,128,0", 255, 255, 128, 0},
        {L"128,255,128,0", 128, 255, 128, 0},
        {L"#FF8000", 255, 0, 248, 0},
        {L"F80", 255, 248, 0, 0},
        {L"300,20,10", 255, 44, 20, 10},
        {L"-1,0,0", 255, 255, 0, 0},
        {L"256,1,2", 255, 0, 1, 2},
        {L"10,20", 255, 10, 0, 0},  // with one comma the rest is not used
        {L"10", 255, 0x10, 0, 0},
        {L" 7, 8 ,9", 255, 7, 8, 9},
        {L"1,2,3,4,5", 1, 2, 3, 4},
        {L"x,y,z", 255, 0, 0, 0},
        {L"FFzz00", 255, 255, 0, 0},
        {L"99999999999999999999,1,1", 255, 255, 1, 1},
    };
    for (const Case& c : cases) {
        // The default's alpha, 0x12, matches no expected alpha, so a row that fell back to the
        // default would fail.
        Gdiplus::Color col = ParseColor(c.text, 0x12345678);
        EXPECT_EQ(col.GetA(), c.a) << CString(c.text).ToUtf8();
        EXPECT_EQ(col.GetR(), c.r) << CString(c.text).ToUtf8();
        EXPECT_EQ(col.GetG(), c.g) << CString(c.text).ToUtf8();
        EXPECT_EQ(col.GetB(), c.b) << CString(c.text).ToUtf8();
    }
}

TEST(ValueParserTest, EmptyColourGivesDefaultWithItsAlpha) {
    // The default comes back whole: its alpha 0x80 is kept, not raised to 255.
    EXPECT_EQ(ParseColor(L"", 0x80FF0102).GetValue(), 0x80FF0102u);
    EXPECT_EQ(ParseColor(nullptr, 0x01020304).GetValue(), 0x01020304u);
}

TEST(ValueParserTest, HexColorRefPacksRedLow) {
    EXPECT_EQ(ParseHexColorRef(L"0000FF"), static_cast<COLORREF>(0xFF0000));
    EXPECT_EQ(ParseHexColorRef(L"FF8000"), RGB(255, 128, 0));
    EXPECT_EQ(ParseHexColorRef(L""), static_cast<COLORREF>(0));
    // Only six digits are read. The "E" that follows is itself a hex digit, so reading further
    // would change the value.
    Gdiplus::Color c = ParseHexColor(L"102030EXTRA");
    EXPECT_EQ(c.GetValue(), 0xFF102030u);
}

TEST(ValueParserTest, BooleanRule) {
    struct Case {
        LPCWSTR text;
        BOOL expected;
    };
    // True is either exactly "true", in lower case with no spaces, or a leading decimal number
    // above 0. Huge numbers keep their sign.
    const Case cases[] = {
        {L"1", TRUE},
        {L"2", TRUE},
        {L"true", TRUE},
        {L"7abc", TRUE},
        {L"+3", TRUE},
        {L"0", FALSE},
        {L"-1", FALSE},
        {L"false", FALSE},
        {L"TRUE", FALSE},
        {L"True", FALSE},
        {L"on", FALSE},
        {L"", FALSE},
        {L" true", FALSE},
        {L"true ", FALSE},
        {L"99999999999999999999", TRUE},
        {L"-99999999999999999999", FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseBool(c.text), c.expected) << CString(c.text).ToUtf8();
    EXPECT_FALSE(ParseBool(nullptr));
}

TEST(ValueParserTest, DecimalStopsAtFirstNonDigitAndSaturates) {
    struct Case {
        LPCWSTR text;
        int expected;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {L"42", 42},
        {L"-7", -7},
        {L"12ab", 12},
        {L"ab12", 0},
        {L"", 0},
        {L"-", 0},
        {L"2147483647", 2147483647},
        {L"2147483648", 2147483647},
        {L"-2147483648", -2147483647 - 1},
        {L"-99999999999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.expected) << CString(c.text).ToUtf8();
}
