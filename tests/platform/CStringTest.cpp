/*
 * Checks the string class, and with it the small rectangle, map and string array types, by
 * comparing results with literal values. The later string tests are about shared storage: they run
 * tables of changes over short and long texts and check after each that the other holders keep
 * their own text. GetBuffer and ReleaseBuffer get cases of their own, because text written through
 * a raw pointer reaches the string without one of its changing methods being called.
 */
#include <gtest/gtest.h>
#include "platform/Afx.h"

TEST(CString, FormatUsesWideStringForPercentS) {
    CString s;
    s.Format(L"%s=%d [%02d]", L"wide", 42, 7);
    EXPECT_EQ(s, L"wide=42 [07]");
    CString name(L"abc");
    // GetString hands the variadic call a plain wide pointer, which is what %s reads here.
    s.Format(L"<%s>", name.GetString());
    EXPECT_EQ(s, L"<abc>");
}

TEST(CString, FindMidLeftRight) {
    CString s(L"one,two,three");
    EXPECT_EQ(s.Find(L','), 3);
    // The second argument is the index to start from; starting at 4 skips the comma at 3 and finds
    // the one at 7.
    EXPECT_EQ(s.Find(L',', 4), 7);
    EXPECT_EQ(s.Find(L',', 100), -1);
    EXPECT_EQ(s.Find(L"two"), 4);
    EXPECT_EQ(s.ReverseFind(L','), 7);
    EXPECT_EQ(s.Left(3), L"one");
    EXPECT_EQ(s.Mid(8), L"three");
    EXPECT_EQ(s.Mid(4, 3), L"two");
    // Positions and counts outside the text are clamped: a start past the end gives an empty
    // string, 99 characters from the right give the whole text, and a negative count gives
    // nothing.
    EXPECT_EQ(s.Mid(50), L"");
    EXPECT_EQ(s.Right(5), L"three");
    EXPECT_EQ(s.Right(99), s);
    EXPECT_EQ(s.Left(-1), L"");
}

TEST(CString, CaseTrimReplaceCompare) {
    CString s(L"  Hello World \t");
    s.Trim();
    EXPECT_EQ(s, L"Hello World");
    CString l(s), u(s);
    l.MakeLower();
    u.MakeUpper();
    EXPECT_EQ(l, L"hello world");
    EXPECT_EQ(u, L"HELLO WORLD");
    // Only CompareNoCase ignores case; Compare and == tell the two apart.
    EXPECT_EQ(l.CompareNoCase(u), 0);
    EXPECT_NE(l.Compare(u), 0);
    EXPECT_FALSE(l == u);
    CString r(L"a.b.c");
    EXPECT_EQ(r.Replace(L".", L"::"), 2);
    EXPECT_EQ(r, L"a::b::c");
    // An empty search text counts as no match, so nothing is inserted and the result is 0.
    EXPECT_EQ(r.Replace(L"", L"x"), 0);
}

TEST(CString, ConcatenationAndConversions) {
    CString a(L"ab");
    CString b = a + L"cd" + CString(L"ef");
    b += L'g';
    EXPECT_EQ(b, L"abcdefg");
    EXPECT_EQ(b.GetLength(), 7);
    EXPECT_TRUE(CString().IsEmpty());
    // Each accented letter takes two bytes in UTF-8 and one wide character, so five bytes become a
    // length of 3. The letter t is no hex digit and therefore ends the escape before it.
    CString u = CString::FromUtf8("\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(u.GetLength(), 3);
    EXPECT_EQ(u.GetAt(0), 0xE9);
    EXPECT_EQ(u.ToUtf8(), "\xc3\xa9t\xc3\xa9");
    CString ansi("plain");
    EXPECT_EQ(ansi, L"plain");
    EXPECT_EQ(ansi.ToAnsi(), "plain");
    // The cast selects the wide pointer constructor, where null gives an empty string.
    EXPECT_EQ(CString(static_cast<LPCWSTR>(nullptr)), L"");
    // Reading past the end yields 0.
    EXPECT_EQ(a.GetAt(5), 0);
}

TEST(CRect, EdgesIntersectionUnionOffset) {
    CRect rc(10, 20, 110, 70);
    EXPECT_EQ(rc.Width(), 100);
    EXPECT_EQ(rc.Height(), 50);
    EXPECT_TRUE(rc.PtInRect(CPoint(10, 20)));
    // The right and bottom edges lie outside the rectangle, so x = 110 and y = 70 miss, while the
    // top left corner counts as inside.
    EXPECT_FALSE(rc.PtInRect(CPoint(110, 30)));
    EXPECT_FALSE(rc.PtInRect(CPoint(30, 70)));
    CRect i;
    EXPECT_TRUE(i.IntersectRect(rc, CRect(50, 0, 200, 40)));
    // The larger left and top and the smaller right and bottom win: 50 over 10, 20 over 0, 110
    // under 200, 40 under 70.
    EXPECT_EQ(i, CRect(50, 20, 110, 40));
    // Rectangles that do not meet give FALSE, and the earlier intersection held in the result is
    // replaced by an empty one.
    EXPECT_FALSE(i.IntersectRect(rc, CRect(200, 200, 300, 300)));
    EXPECT_TRUE(i.IsRectEmpty());
    CRect u;
    u.UnionRect(rc, CRect(0, 0, 5, 5));
    // The union is the smallest rectangle around both, so it also covers the gap between them.
    EXPECT_EQ(u, CRect(0, 0, 110, 70));
    rc.OffsetRect(5, -5);
    EXPECT_EQ(rc.TopLeft(), CPoint(15, 15));
}

TEST(CMap, LookupSetRemove) {
    CMap<CString, LPCWSTR, CString, LPCWSTR> m;
    m.SetAt(L"a", L"1");
    // The index operator inserts a key that is not there yet, which is why the count below reaches
    // 2.
    m[L"b"] = L"2";
    CString v;
    EXPECT_TRUE(m.Lookup(L"a", v));
    EXPECT_EQ(v, L"1");
    // Keys are case sensitive.
    EXPECT_FALSE(m.Lookup(L"A", v));
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_TRUE(m.RemoveKey(L"a"));
    EXPECT_FALSE(m.RemoveKey(L"a"));
    CStringArray arr;
    arr.Add(L"x");
    arr.InsertAt(0, L"w");
    EXPECT_EQ(arr.GetSize(), 2);
    EXPECT_EQ(arr.GetAt(0), L"w");
    EXPECT_EQ(arr.GetAt(9), L"");
    // A count of 5 is cut down to the two elements present.
    arr.RemoveAt(0, 5);
    EXPECT_EQ(arr.GetSize(), 0);
}

// Texts past seven characters are shared by copies until one changes; every change must leave the
// other copies as they were, whichever form (in the object or in a buffer) each side has.
TEST(CString, CopiesStayApartWhenEitherChanges) {
    // The lengths 0, 3, 7 and 8 and a much longer one lie on both sides of the seven character
    // limit.
    const LPCWSTR texts[] = {L"", L"abc", L"seven77", L"eight888", L"a much longer text than the object holds"};
    struct Change {
        const char* name;
        void (*apply)(CString&);
    };
    // Some changes do nothing to some texts, such as removing e from "abc"; the copies must hold
    // their text then too. The lambdas capture nothing, so they convert to the plain function
    // pointer in the table.
    const Change changes[] = {
        {"SetAt", [](CString& s) { s.SetAt(0, L'#'); }},
        {"append", [](CString& s) { s += L"++"; }},
        {"append char", [](CString& s) { s.AppendChar(L'!'); }},
        {"MakeUpper", [](CString& s) { s.MakeUpper(); }},
        {"Replace char", [](CString& s) { s.Replace(L'e', L'E'); }},
        {"Replace text", [](CString& s) { s.Replace(L"t", L"TT"); }},
        {"Remove", [](CString& s) { s.Remove(L'e'); }},
        {"Insert", [](CString& s) { s.Insert(1, L"<>"); }},
        {"Delete", [](CString& s) { s.Delete(1, 3); }},
        {"TrimLeft", [](CString& s) { s.TrimLeft(L'a'); }},
        {"Format", [](CString& s) { s.Format(L"%d", 12345678); }},
        {"Empty", [](CString& s) { s.Empty(); }},
        {"GetBuffer",
         [](CString& s) {
             // Only the character at index 0 is written and ReleaseBuffer(1) sets the length to
             // match, so each text becomes "G".
             LPWSTR p = s.GetBuffer(10);
             p[0] = L'G';
             s.ReleaseBuffer(1);
         }},
    };
    for (LPCWSTR text : texts) {
        for (const Change& change : changes) {
            CString original(text);
            // Copy construction and assignment are both used, so that either way of sharing is
            // tested.
            CString copy(original);
            CString assigned;
            assigned = original;
            change.apply(copy);
            EXPECT_EQ(original, text) << change.name << " on a copy of \"" << CString(text).ToUtf8() << "\"";
            EXPECT_EQ(assigned, text) << change.name;
            // The same change made to a string never shared gives the same text.
            CString alone(text);
            change.apply(alone);
            EXPECT_EQ(copy, alone) << change.name;
            // The stored length must agree with the place of the terminator; a change that updated
            // only one of them shows here.
            EXPECT_EQ(copy.GetLength(), static_cast<int>(wcslen(copy.GetString()))) << change.name;
            // The changed copy has its own text by now, so this step tests the original against
            // the assigned string alone.
            change.apply(original);
            EXPECT_EQ(assigned, text) << change.name << " on the original";
        }
    }
}

// ReleaseBuffer gives the buffer back to one holder only when GetBuffer handed it out: a second
// release, or one on a string that shares its buffer, must leave the copies apart (and each
// freeing only its own share).
TEST(CString, ReleaseBufferOutsideGetBufferKeepsCopiesApart) {
    const LPCWSTR texts[] = {L"eight888", L"a much longer text than the object holds"};
    struct Case {
        const char* name;
        bool handedOutFirst;  // GetBuffer and ReleaseBuffer on the original before the copy is made
        bool onCopy;          // the release after the copy is made on the copy, else on the original
        // A negative length keeps the text up to its terminator; 3 cuts "eight888" to "eig".
        int newLength;
    };
    const Case cases[] = {
        {"released again on the original", true, false, -1},
        {"released again on the copy", true, true, -1},
        {"released on a copy never handed out", false, true, -1},
        {"released on an original never handed out", false, false, -1},
        {"released shorter on a copy never handed out", false, true, 3},
        {"released shorter again on the original", true, false, 5},
    };
    for (LPCWSTR text : texts) {
        for (const Case& c : cases) {
            for (bool changeCopy : {false, true}) {
                CString original(text);
                if (c.handedOutFirst) {
                    // This balanced pair comes before the copy, so the release after the copy has
                    // no GetBuffer of its own.
                    original.GetBuffer();
                    original.ReleaseBuffer();
                }
                CString copy(original);
                (c.onCopy ? copy : original).ReleaseBuffer(c.newLength);
                const std::wstring released = c.newLength < 0 ? text : std::wstring(text, c.newLength);
                // Only the string that got the release may be shortened. With length 3 on the
                // copy, the copy holds "eig" and the original still "eight888".
                const std::wstring copyText = c.onCopy ? released : text;
                const std::wstring originalText = c.onCopy ? text : released;
                EXPECT_EQ(copy.View(), copyText) << c.name;
                EXPECT_EQ(original.View(), originalText) << c.name;
                CString& changed = changeCopy ? copy : original;
                const CString& other = changeCopy ? original : copy;
                // Writing to one side shows whether the two still use one buffer; changeCopy makes
                // each side the writer in turn.
                changed.SetAt(0, L'#');
                EXPECT_EQ(other.View(), changeCopy ? originalText : copyText)
                    << c.name << (changeCopy ? ", the copy changed" : ", the original changed");
                EXPECT_EQ(changed[0], L'#') << c.name;
            }
        }
    }
}

TEST(CString, OwnTextAsArgumentAndBufferHandedOut) {
    // Appending, inserting or formatting a string's own text into itself.
    for (LPCWSTR text : {L"abc", L"a text of twenty-two!"}) {
        CString s(text);
        s += s;
        EXPECT_EQ(s, CString(text) + text);
        CString t(text);
        // The argument points at the second character of the string's own storage, so the source
        // must survive the growth until it has been read.
        t.Append(t.GetString() + 1);
        EXPECT_EQ(t, CString(text) + (text + 1));
        CString f(text);
        f.Format(L"[%s|%s]", f.GetString(), f.GetString());
        EXPECT_EQ(f, L"[" + CString(text) + L"|" + text + L"]");
        CString i(text);
        i.Insert(1, i.GetString());
        EXPECT_EQ(i.GetLength(), 2 * static_cast<int>(wcslen(text)));
    }
    // A copy made while the buffer is handed out takes its own text: writes through the buffer
    // reach only the string that handed it out.
    CString s(L"a text longer than seven");
    LPWSTR p = s.GetBuffer();
    CString during(s);
    p[0] = L'X';
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"X text longer than seven");
    EXPECT_EQ(during, L"a text longer than seven");
    // Growing one character at a time across the object's room and beyond.
    CString grown;
    std::wstring expected;
    // Checking after each step with ASSERT stops at the first length where growth goes wrong, and
    // k tells which.
    for (int k = 0; k < 100; ++k) {
        grown += static_cast<WCHAR>(L'a' + k % 26);
        expected += static_cast<WCHAR>(L'a' + k % 26);
        ASSERT_EQ(grown.View(), expected) << k;
    }
    // The given length decides, not the terminator: zero characters of "x" are an empty string.
    EXPECT_EQ(CString(L"x", 0), L"");
    EXPECT_EQ(CString(L'z', 9), L"zzzzzzzzz");
    EXPECT_TRUE(CString(L"abcdefgh") < CString(L"abcdefgi"));
    // Equal texts must hash alike however they were built, or a hashed container would miss its
    // keys.
    EXPECT_EQ(std::hash<CString>()(CString(L"same text here")), std::hash<CString>()(CString(L"same ") + L"text here"));
}
