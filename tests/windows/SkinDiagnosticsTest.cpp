// What the log says about a skin's mistakes: a dialog XML that does not parse, misspelt attribute
// and element names, a position that cannot be placed and a modal run without its template.
#include <gtest/gtest.h>
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/windows/TestBox.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include "windows/COrvMenu.h"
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

// What pugixml itself says about the text, to be found in the line: its reason and offset, and the
// line and column of that offset.
CString ParserVerdict(const wchar_t* text) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_string(text);
    int line = 1;
    ptrdiff_t start = 0;
    for (ptrdiff_t i = 0; i < r.offset && text[i]; ++i) {
        if (text[i] == L'\n') {
            ++line;
            start = i + 1;
        }
    }
    CString verdict;
    verdict.Format(L", line %d, column %d: %hs at offset %lld", line, static_cast<int>(r.offset - start) + 1,
                   r.description(), static_cast<long long>(r.offset));
    return verdict;
}

// Regression: the line said only "has no usable dlg element", neither why nor where; then it gave
// the offset alone, which a skin writer cannot find in an editor.
TEST_F(SkinDiagnosticsTest, MalformedDialogXmlIsLoggedWithTheParsersReasonAndPlace) {
    const wchar_t* broken = L"<dlg width='100'>\n <body>\n  <testbox name='a'/>\n </dlg>";
    const CString folder = testfiles::TempFolder(L"diag");
    const CString file = folder + L"broken_dlg.xml";
    testfiles::WriteBytes(file, CString(broken).ToUtf8());
    struct Case {
        CString file, text, expected;
    } cases[] = {
        {file, L"", L"Dialog XML \"" + file + L"\" has no usable dlg element: " + file + ParserVerdict(broken)},
        {L"", broken, L"Dialog XML \"\" has no usable dlg element: the dialog's XML text" + ParserVerdict(broken)},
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

// Regression: misspelt names were skipped without a word at every level, then named at the debug
// level alone with neither file nor line, and a pos of three values left its control where it was
// without a word either. An unknown kind loses a control: an ERROR line; a refused attribute an INFO
// line; each with its file and line.
TEST_F(SkinDiagnosticsTest, MisspeltNamesSayWhereAndUnplaceablePosAlways) {
    const wchar_t* xml =
        L"<dlg tilte='x' width='200' height='100'><body>\n"
        L"<testbox name='a' tilte='Hello' pos='0,0,10,10'/>\n"
        L"<testbox name='v' disable='' pos='0,0,10,10'/>\n"
        L"<gridctl name='g'/>\n"
        L"<testbox name='p' pos='10,20,30'/>\n"
        L"</body></dlg>";
    const CString folder = testfiles::TempFolder(L"diag_names");
    const CString file = folder + L"names_dlg.xml";
    testfiles::WriteBytes(file, CString(xml).ToUtf8());
    struct Line {
        CString text;
        int level;  // the lowest log level that leaves it out
    };
    const Line lines[] = {
        {L"Skin: <dlg name=\"\"> (" + file + L", line 1): unknown attribute or value tilte=\"x\"",
         CLogWriter::LevelError},
        {L"Skin: <testbox name=\"a\"> (" + file + L", line 2): unknown attribute or value tilte=\"Hello\"",
         CLogWriter::LevelError},
        {L"Skin: <testbox name=\"v\"> (" + file + L", line 3): unknown attribute or value disable=\"\"",
         CLogWriter::LevelError},
        {L"Skin: unknown element <gridctl> (" + file + L", line 4), its control is left out",
         CLogWriter::LevelCritical},
    };
    const CString posLine = L"Control \"p\": pos \"10,20,30\" cannot be placed, it takes 2 or 4 values";
    for (int level : {static_cast<int>(CLogWriter::LevelDebug), static_cast<int>(CLogWriter::LevelInfo),
                      CLogWriter::DefaultLevel}) {
        SCOPED_TRACE(level);
        testfiles::LogCapture log(L"diag_names.log");
        CLogWriter::GetInstance()->SetLogLevel(level);
        Build(file, L"");
        CString text = log.Text();
        for (const Line& line : lines) {
            if (level < line.level)
                EXPECT_GE(text.Find(line.text), 0) << line.text.ToUtf8() << "\n" << text.ToUtf8();
            else
                EXPECT_LT(text.Find(line.text), 0) << line.text.ToUtf8() << "\n" << text.ToUtf8();
        }
        const int pos = text.Find(posLine);
        EXPECT_GE(pos, 0) << text.ToUtf8();
        // Said when the skin is read, not at each re-layout.
        EXPECT_LT(text.Find(posLine, pos + 1), 0) << text.ToUtf8();
    }
    testfiles::RemoveFolder(folder);
}

// Regression: a correct menu's every "item" was logged as an unknown element (by the popup's reader
// of controls), and a misspelt child of a dialog ("body"), of a tab control ("tab"), of a combo box
// and of a select box ("item") was dropped without a line. Each misspelling is named with its file
// and line; the correct elements beside it are not.
TEST_F(SkinDiagnosticsTest, EveryMisspeltChildIsNamedOnceAndNoDocumentedOne) {
    const std::string dlg = "<dlg width='200' height='100'><body>\n";
    struct Unknown {
        LPCWSTR name;
        int line;
    };
    struct Case {
        const char* what;
        bool menu;
        std::string xml;
        std::vector<Unknown> unknown;
    } cases[] = {
        {"dialog body",
         false,
         "<dlg width='200' height='100'>\n<base/>\n<bodi>\n<testbox name='a' pos='0,0,10,10'/>\n</bodi></dlg>",
         {{L"bodi", 3}}},
        {"tab",
         false,
         dlg + "<tabctrl name='t' pos='0,0,100,50'>\n<tab name='one' pos='0,20,-0,-0'/>\n<tabb name='two'/>\n"
               "</tabctrl></body></dlg>",
         {{L"tabb", 4}}},
        {"combo box item",
         false,
         dlg + "<combobox name='c' pos='0,0,100,20'>\n<item name='a' value='1'/>\n<itme name='b'/>\n"
               "</combobox></body></dlg>",
         {{L"itme", 4}}},
        {"select box item",
         false,
         dlg + "<selectbox name='s' pos='0,0,100,20' col='2'>\n<item color='FF0000'/>\n<itme color='00FF00'/>\n"
               "</selectbox></body></dlg>",
         {{L"itme", 4}}},
        {"menu items",
         true,
         "<menu width='120'>\n<item title='Open'/>\n<item type='separator'/>\n<item title='Close' id='7'/>\n</menu>",
         {}},
        {"menu item", true, "<menu width='120'>\n<item title='Open'/>\n<itme title='Close'/>\n</menu>", {{L"itme", 3}}},
    };
    const CString folder = testfiles::TempFolder(L"diag_children");
    const CString file = folder + L"children.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testfiles::WriteBytes(file, c.xml));
        testfiles::LogCapture log(L"diag_children.log");
        if (c.menu) {
            COrvMenu* menu = COrvMenu::Open(file, nullptr, nullptr, CPoint(300, 300), nullptr, nullptr, nullptr);
            ASSERT_NE(menu, nullptr);
            ::DestroyWindow(menu->GetSafeHwnd());
            Pump(10);
        } else {
            Build(file, L"");
        }
        const CString text = log.Text();
        int logged = 0;
        for (int at = text.Find(L"unknown element"); at >= 0; at = text.Find(L"unknown element", at + 1)) ++logged;
        EXPECT_EQ(logged, static_cast<int>(c.unknown.size())) << text.ToUtf8();
        for (const Unknown& u : c.unknown) {
            CString line;
            line.Format(L"Skin: unknown element <%s> (%s, line %d), its control is left out", u.name, file.GetString(),
                        u.line);
            EXPECT_GE(text.Find(line), 0) << line.ToUtf8() << "\n" << text.ToUtf8();
        }
    }
    testfiles::RemoveFolder(folder);
}

// Regression: an img-count given after the element's picture left the picture cut as before
// without a word at any level. The line names the element by its name also when that comes last.
TEST_F(SkinDiagnosticsTest, ImageCountAfterThePictureSaysWhere) {
    const CString folder = testfiles::TempFolder(L"diag_count");
    const CString picture = folder + L"strip.png";
    testfiles::WriteBytes(picture, testimages::Png(8, 2, [](int, int) { return 0xFF00FF00u; }));
    const CString file = folder + L"count_dlg.xml";
    const CString xml =
        L"<dlg width='200' height='100'><body>\n"
        L"<button image='" +
        picture +
        L"' img-count='2' name='late' pos='0,0,40,20'/>\n"
        L"<button name='early' img-count='2' image='" +
        picture +
        L"' pos='0,20,40,40'/>\n"
        L"<button name='none' img-count='3' pos='0,40,40,60'/>\n"
        L"</body></dlg>";
    testfiles::WriteBytes(file, xml.ToUtf8());
    const CString late = L"Skin: <button name=\"late\"> (" + file +
                         L", line 2): img-count=\"2\" comes after the picture, which stays cut as it was; give "
                         L"img-count before image";
    for (int level : {static_cast<int>(CLogWriter::LevelInfo), static_cast<int>(CLogWriter::LevelError)}) {
        SCOPED_TRACE(level);
        testfiles::LogCapture log(L"diag_count.log");
        CLogWriter::GetInstance()->SetLogLevel(level);
        Build(file, L"");
        const CString text = log.Text();
        const int at = text.Find(late);
        EXPECT_EQ(at >= 0, level == CLogWriter::LevelInfo) << text.ToUtf8();
        // Neither the button whose count comes first nor the one without a picture is named.
        const LPCWSTR said = L"comes after the picture";
        EXPECT_LT(text.Find(said, at < 0 ? 0 : at + late.GetLength()), 0) << text.ToUtf8();
    }
    testfiles::RemoveFolder(folder);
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

CDlgBase* g_guarded = nullptr;
bool g_guardFired = false;
// Ends a modal loop that should have ended by itself, so that the case fails instead of hanging.
void CALLBACK EndGuardedLoop(HWND, UINT, UINT_PTR, DWORD) {
    g_guardFired = true;
    if (g_guarded) g_guarded->EndModalLoop(-2);
}

class CountingHandler : public COrvHandler {
public:
    void OnInit() override { ++inits; }
    int inits = 0;
};

// Regression: a dialog whose XML did not parse ran its handler's OnInit and a modal loop with no
// window on the screen, for ever; made modeless it was left listed and invisible.
TEST_F(SkinDiagnosticsTest, DialogWhoseXmlDoesNotParseNeverRunsWithoutAWindow) {
    const CString folder = testfiles::TempFolder(L"diag_unloadable");
    const CString file = folder + L"unloadable_dlg.xml";
    testfiles::WriteBytes(file, std::string("<dlg width='100' height='80'><body><edit name='e' pos='0,0,50,20'>"
                                            "</body></dlg>"));
    testfiles::LogCapture log(L"diag_unloadable.log");
    OrvSystem* sys = OrvSystem::Instance();

    CDlgBase* modal = OrvSystem::CreateOrvDialog(file, nullptr, CString(), TRUE, 102, TRUE);
    ASSERT_NE(modal, nullptr);
    auto* handler = new CountingHandler;
    OrvSystem::RegisterHandler(modal, handler, CString(), FALSE);
    g_guarded = modal;
    g_guardFired = false;
    const UINT_PTR guard = ::SetTimer(nullptr, 0, 3000, &EndGuardedLoop);
    EXPECT_EQ(modal->DoModal(), -1);
    ::KillTimer(nullptr, guard);
    g_guarded = nullptr;
    EXPECT_FALSE(g_guardFired) << "the loop ran without a window until it was ended from outside";
    EXPECT_EQ(handler->inits, 0);
    EXPECT_FALSE(::IsWindow(modal->GetSafeHwnd()));
    sys->RemoveOrvDialog(modal);

    const int listed = sys->GetOrvDialogCount();
    EXPECT_EQ(OrvSystem::CreateOrvDialog(file, nullptr, CString(), FALSE, 102, TRUE), nullptr);
    EXPECT_EQ(sys->GetOrvDialogCount(), listed) << "the dialog was left listed";
    Pump(20);
    const CString text = log.Text();
    EXPECT_GE(text.Find(L"Dialog XML \"" + file + L"\" has no usable dlg element"), 0) << text.ToUtf8();
    testfiles::RemoveFolder(folder);
}

}  // namespace
