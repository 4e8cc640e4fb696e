// What the log says about a skin's mistakes: a dialog XML that does not parse, misspelt attribute
// and element names, a position that cannot be placed and a modal run without its template.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/windows/TestBox.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <string>
#include <vector>

namespace {

using namespace testpump;

class SkinDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        TestBox::Register();
    }
    void TearDown() override {
        OrvSystem::Release();
        Pump(10);
    }
    // Builds a modeless dialog from the file or the text and takes it down again.
    static void Build(const CString& file, const CString& text) {
        auto* d = new CDlgBase(102, nullptr);
        d->SetXmlFile(file);
        d->SetXmlContent(text);
        EXPECT_TRUE(d->Create(102u, nullptr));
        Pump(20);
        d->DestroyWindow();
        delete d;
    }
};

// What pugixml itself says about the text, to be found in the line.
CString ParserVerdict(const wchar_t* text) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_string(text);
    CString verdict;
    verdict.Format(L"%hs at offset %lld", r.description(), static_cast<long long>(r.offset));
    return verdict;
}

// Regression: the line said only "has no usable dlg element", neither why nor where.
TEST_F(SkinDiagnosticsTest, MalformedDialogXmlIsLoggedWithTheParsersReasonAndPlace) {
    const wchar_t* broken = L"<dlg width='100'>\n <body>\n  <testbox name='a'/>\n </dlg>";
    const CString folder = testfiles::TempFolder(L"diag");
    const CString file = folder + L"broken_dlg.xml";
    testfiles::WriteBytes(file, CString(broken).ToUtf8());
    struct Case {
        CString file, text, expected;
    } cases[] = {
        {file, L"", L"Dialog XML \"" + file + L"\" has no usable dlg element: " + file + L": " + ParserVerdict(broken)},
        {L"", broken,
         L"Dialog XML \"\" has no usable dlg element: the dialog's XML text: " + ParserVerdict(broken) + L", line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.ToUtf8());
        testfiles::LogCapture log(L"diag_broken.log");
        Build(c.file, c.text);
        CString text = log.Text();
        EXPECT_GE(text.Find(c.expected), 0) << text.ToUtf8();
    }
    testfiles::RemoveFolder(folder);
}

// Regression: misspelt names were skipped without a word at every level, and a pos of three
// values left its control where it was without one either.
TEST_F(SkinDiagnosticsTest, MisspeltNamesAtTheDebugLevelAndUnplaceablePosAlways) {
    const wchar_t* xml =
        L"<dlg tilte='x' width='200' height='100'><body>"
        L"<testbox name='a' tilte='Hello' pos='0,0,10,10'/>"
        L"<testbox name='v' disable='' pos='0,0,10,10'/>"
        L"<gridctl name='g'/>"
        L"<testbox name='p' pos='10,20,30'/>"
        L"</body></dlg>";
    const CString debugLines[] = {
        L"Skin: <dlg name=\"\">: unknown attribute or value tilte=\"x\"",
        L"Skin: <testbox name=\"a\">: unknown attribute or value tilte=\"Hello\"",
        L"Skin: <testbox name=\"v\">: unknown attribute or value disable=\"\"",
        L"Skin: unknown element <gridctl>, skipped",
    };
    const CString posLine = L"Control \"p\": pos \"10,20,30\" cannot be placed, it takes 2 or 4 values";
    for (int level : {static_cast<int>(CLogWriter::LevelDebug), CLogWriter::DefaultLevel}) {
        SCOPED_TRACE(level);
        testfiles::LogCapture log(L"diag_names.log");
        CLogWriter::GetInstance()->SetLogLevel(level);
        Build(L"", xml);
        CString text = log.Text();
        for (const CString& line : debugLines) {
            if (level == CLogWriter::LevelDebug)
                EXPECT_GE(text.Find(line), 0) << line.ToUtf8() << "\n" << text.ToUtf8();
            else
                EXPECT_LT(text.Find(line), 0) << line.ToUtf8() << "\n" << text.ToUtf8();
        }
        const int pos = text.Find(posLine);
        EXPECT_GE(pos, 0) << text.ToUtf8();
        // Said when the skin is read, not at each re-layout.
        EXPECT_LT(text.Find(posLine, pos + 1), 0) << text.ToUtf8();
    }
}

// Regression: a modal run whose dialog template is missing returned -1 and logged nothing.
TEST_F(SkinDiagnosticsTest, ModalRunWithoutItsTemplateSaysSo) {
    testfiles::LogCapture log(L"diag_modal.log");
    CDlgBase dialog(4711, nullptr);
    dialog.SetXmlContent(L"<dlg width='100' height='80'/>");
    EXPECT_EQ(dialog.DoModal(), -1);
    CString text = log.Text();
    EXPECT_GE(
        text.Find(L"] : DoModal: the window of the dialog's XML text could not be created (template 4711 not found)"),
        0)
        << text.ToUtf8();
}

}  // namespace
