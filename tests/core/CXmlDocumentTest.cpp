// XML layer: loading from text and files, walking, empty reads through invalid handles, the places
// of nodes in the log.
#include <gtest/gtest.h>
#include "tests/support/TestFiles.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include <cstdio>
#include <string>

namespace {
CString TempFilePath(LPCWSTR name) {
    WCHAR dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return CString(dir) + name;
}

// Wide text as UTF-16 or UTF-32 bytes, little or big endian, with or without a byte-order mark.
std::string WideBytes(const std::wstring& text, int unit, bool big, bool mark) {
    std::string bytes;
    for (size_t i = mark ? 0 : 1; i <= text.size(); ++i) {
        const unsigned long c = i == 0 ? 0xFEFFul : static_cast<unsigned long>(text[i - 1]);
        for (int b = 0; b < unit; ++b) bytes.push_back(static_cast<char>(c >> (8 * (big ? unit - 1 - b : b))));
    }
    return bytes;
}

std::string Utf8(const std::wstring& text) { return CString(text.c_str()).ToUtf8(); }

// A file held open for writing while it lives (none for an empty path).
struct EditorHandle {
    explicit EditorHandle(const CString& path)
        : handle(path.IsEmpty() ? INVALID_HANDLE_VALUE
                                : CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_EQ(path.IsEmpty(), handle == INVALID_HANDLE_VALUE);
    }
    ~EditorHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    HANDLE handle;
};
}  // namespace

TEST(CXmlDocumentTest, WalksElementsAndAttributesInDocumentOrder) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(L"<dlg><base><button name=\"a\" pos=\"1,2\" show=\"1\"/><text/></base></dlg>"));
    CXmlNode base = doc.GetChild(L"dlg").GetChild(L"base");
    ASSERT_TRUE(base.IsValid());
    CXmlNode first = base.GetFirstChild();
    EXPECT_STREQ(first.GetName(), L"button");
    std::wstring names;
    for (CXmlAttribute a = first.GetFirstAttribute(); a.IsValid(); a = a.GetNextAttribute()) {
        names += a.GetName();
        names += L"=";
        names += a.GetValue();
        names += L";";
    }
    EXPECT_EQ(names, L"name=a;pos=1,2;show=1;");
    CXmlNode second = first.GetNextSibling();
    EXPECT_STREQ(second.GetName(), L"text");
    EXPECT_FALSE(second.GetFirstAttribute().IsValid());  // no attributes: the loop does not run
    EXPECT_FALSE(second.GetNextSibling().IsValid());
}

TEST(CXmlDocumentTest, NamedLookupsAreExactAndCaseSensitive) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(L"<r><Button/><button id=\"1\"/><x/><button id=\"2\"/></r>"));
    CXmlNode r = doc.GetChild(L"r");
    CXmlNode b = r.GetChild(L"button");
    EXPECT_STREQ(b.GetAttribute(L"id").GetValue(), L"1");
    EXPECT_STREQ(b.GetNextNamedSibling(L"button").GetAttribute(L"id").GetValue(), L"2");
    EXPECT_FALSE(b.GetNextNamedSibling(L"button").GetNextNamedSibling(L"button").IsValid());
    EXPECT_FALSE(b.GetAttribute(L"ID").IsValid());
    EXPECT_FALSE(doc.GetChild(L"R").IsValid());
}

TEST(CXmlDocumentTest, InvalidHandlesReadEmptyAndStayInvalid) {
    CXmlNode none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_STREQ(none.GetName(), L"");
    EXPECT_FALSE(none.GetChild(L"a").GetFirstChild().GetNextSibling().IsValid());
    EXPECT_STREQ(none.GetChild(L"a").GetAttribute(L"b").GetValue(), L"");
    EXPECT_STREQ(none.GetAttribute(L"b").GetName(), L"");
    EXPECT_FALSE(none.GetFirstAttribute().GetNextAttribute().IsValid());
    EXPECT_FALSE(none.GetChild(nullptr).IsValid());
    CXmlDocument doc;
    EXPECT_FALSE(doc.GetChild(L"anything").IsValid());
    EXPECT_FALSE(doc.GetChild(nullptr).IsValid());
}

TEST(CXmlDocumentTest, AttributeValuesKeepTabsAndLineBreaksAndExpandReferences) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(L"<a t=\"x\ty\nz\" e=\"&lt;&amp;&gt;&quot;&apos;&#65;&#x42;\"/>"));
    CXmlNode a = doc.GetChild(L"a");
    EXPECT_STREQ(a.GetAttribute(L"t").GetValue(), L"x\ty\nz");
    EXPECT_STREQ(a.GetAttribute(L"e").GetValue(), L"<&>\"'AB");
    CXmlDocument forced;  // whitespace conversion stays off even when a caller asks for it
    ASSERT_TRUE(forced.LoadText(L"<a t=\"x\ty\"/>", pugi::parse_default | pugi::parse_wconv_attribute));
    EXPECT_STREQ(forced.GetChild(L"a").GetAttribute(L"t").GetValue(), L"x\ty");
}

TEST(CXmlDocumentTest, TextWithDeclarationParsesAsWideText) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(L"<?xml version=\"1.0\" encoding=\"utf-8\"?><a v=\"\u00e9\u4e2d\"/>"));
    EXPECT_STREQ(doc.GetChild(L"a").GetAttribute(L"v").GetValue(), L"\u00e9\u4e2d");
}

TEST(CXmlDocumentTest, FailuresGiveNonOkResultAndNoTree) {
    struct Case {
        LPCWSTR text;
    };
    const Case cases[] = {{L"<a><b></a>"}, {L"<a"}, {L""}, {L"text only"}, {L"<a/><"}};
    for (const Case& c : cases) {
        CXmlDocument doc;
        pugi::xml_parse_result r = doc.LoadText(c.text);
        EXPECT_FALSE(r) << CString(c.text).ToUtf8();
    }
    CXmlDocument doc;
    EXPECT_FALSE(doc.LoadText(nullptr));
    EXPECT_FALSE(doc.LoadFile(nullptr));
    EXPECT_FALSE(doc.LoadFile(L""));
    pugi::xml_parse_result missing = doc.LoadFile(TempFilePath(L"orv_no_such_file_4711.xml"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.status, pugi::status_file_not_found);
    EXPECT_FALSE(doc.GetChild(L"a").IsValid());
}

TEST(CXmlDocumentTest, LoadFileReadsBytesWithDetectedEncoding) {
    CString path = TempFilePath(L"orv_xml_test_utf8.xml");
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    const char bytes[] = "\xEF\xBB\xBF<root><item name=\"caf\xC3\xA9\" v=\"a\tb\"/></root>";
    fwrite(bytes, 1, sizeof(bytes) - 1, f);
    fclose(f);
    CXmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(path));
    CXmlNode item = doc.GetChild(L"root").GetChild(L"item");
    EXPECT_STREQ(item.GetAttribute(L"name").GetValue(), L"caf\u00e9");
    EXPECT_STREQ(item.GetAttribute(L"v").GetValue(), L"a\tb");

    f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    fputs("<root><unclosed></root>", f);
    fclose(f);
    EXPECT_FALSE(doc.LoadFile(path));
    EXPECT_FALSE(doc.GetChild(L"root").IsValid());
    DeleteFileW(path);
}

// Regression: a node's line was "line 1" in a file with CR-only line ends, in UTF-16 without a mark
// (and big endian with one), and for every node of a file an editor held open for writing (the
// lines were counted from the file read again with a sharing mode that such a handle refuses); bytes
// that are not UTF-8 moved the nodes after them to an earlier line, and a file changed after its
// load gave the lines of its new text.
TEST(CXmlDocumentTest, LoggedPlacesCountLinesAsTheParserReadTheText) {
    const std::wstring lf = L"<r>\n<a/>\n\n<bogus/></r>";
    const std::wstring cr = L"<r>\r<a/>\r\r<bogus/></r>";
    const std::wstring crlf = L"<r>\r\n<a/>\r\n\r\n<bogus/></r>";
    enum Then { LOAD, HELD_OPEN, REWRITTEN };
    struct Case {
        const char* what;
        std::string bytes;
        Then then;
    } cases[] = {
        {"UTF-8, LF", Utf8(lf), LOAD},
        {"UTF-8, CR LF", Utf8(crlf), LOAD},
        {"UTF-8, CR", Utf8(cr), LOAD},
        {"UTF-8 with its mark, CR", "\xEF\xBB\xBF" + Utf8(cr), LOAD},
        {"not UTF-8 before the node", "<r>\n<a t='\xFF\xFE\xC3\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF'/>\n\n<bogus/></r>",
         LOAD},
        {"UTF-16 LE with its mark", WideBytes(lf, 2, false, true), LOAD},
        {"UTF-16 LE", WideBytes(lf, 2, false, false), LOAD},
        {"UTF-16 BE", WideBytes(lf, 2, true, false), LOAD},
        {"UTF-16 BE with its mark", WideBytes(crlf, 2, true, true), LOAD},
        {"UTF-32 LE with its mark, CR", WideBytes(cr, 4, false, true), LOAD},
        {"held open for writing", Utf8(lf), HELD_OPEN},
        {"rewritten after the load", Utf8(lf), REWRITTEN},
    };
    const CString folder = testfiles::TempFolder(L"xml_places");
    const CString file = folder + L"places.xml";
    const CString expected = L"Skin: unknown element <bogus> (" + file + L", line 4), its control is left out";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testfiles::WriteBytes(file, c.bytes));
        // As an editor holds its file: others may read and write it too.
        EditorHandle editor(c.then == HELD_OPEN ? file : CString());
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(file));
        if (c.then == REWRITTEN) {
            ASSERT_TRUE(testfiles::WriteBytes(file, Utf8(L"<r>\n\n\n\n\n\n\n\n" + lf + L"</r>")));
        }
        CXmlNode bogus = doc.GetChild(L"r").GetChild(L"bogus");
        ASSERT_TRUE(bogus.IsValid());
        testfiles::LogCapture log(L"xml_places.log");
        OrvSystem::LogUnknownElement(bogus);
        OrvSystem::LogUnknownElement(bogus);  // counted once, read twice
        const CString text = log.Text();
        const int first = text.Find(expected);
        EXPECT_GE(first, 0) << text.ToUtf8();
        if (first >= 0) EXPECT_GE(text.Find(expected, first + 1), 0) << text.ToUtf8();
    }
    // A node of a document whose text was never at hand.
    pugi::xml_document foreign;
    ASSERT_TRUE(foreign.load_string(L"<r>\n<bogus/></r>"));
    testfiles::LogCapture log(L"xml_places.log");
    OrvSystem::LogUnknownElement(CXmlNode(foreign.child(L"r").child(L"bogus")));
    const CString text = log.Text();
    EXPECT_GE(text.Find(L"Skin: unknown element <bogus> (place not known), its control is left out"), 0)
        << text.ToUtf8();
    testfiles::RemoveFolder(folder);
}

// The line and column of a parse failure are counted the same way.
TEST(CXmlDocumentTest, ParseFailuresSayTheLineAsThePlacesDo) {
    const CString folder = testfiles::TempFolder(L"xml_failures");
    const CString file = folder + L"broken.xml";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8, CR", Utf8(L"<r>\r<a>\r\r<b></r>")},
        {"UTF-16 BE", WideBytes(L"<r>\n<a>\n\n<b></r>", 2, true, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testfiles::WriteBytes(file, c.bytes));
        CXmlDocument doc;
        EXPECT_FALSE(doc.LoadFile(file));
        const CString failure = doc.DescribeFailure();
        EXPECT_GE(failure.Find(file + L", line 4, column "), 0) << failure.ToUtf8();
    }
    testfiles::RemoveFolder(folder);
}
