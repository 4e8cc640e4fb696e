// XML layer: loading from text and files, walking, empty reads through invalid handles.
#include <gtest/gtest.h>
#include "core/xml/CXmlDocument.h"
#include <cstdio>
#include <string>

namespace {
CString TempFilePath(LPCWSTR name) {
    WCHAR dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return CString(dir) + name;
}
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
