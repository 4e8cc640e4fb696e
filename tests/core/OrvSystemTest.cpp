// Service object: construction, folders, resource index tables and filters, text expansion,
// OS, language and font rules, log set-up; the skin is the loose test skin under tests/data.
#include <gtest/gtest.h>
#include <shlwapi.h>
#include "tests/support/TestFiles.h"
#include "core/system/OrvSystem.h"
#include "core/runtime/CLogWriter.h"
#include "core/xml/CXmlDocument.h"
#include <string>
#include <vector>

// Stands outside the unnamed namespace so that it is one class with external linkage, which
// OrvSystem can name in its own header.
class OrvSystemTestAccess {
public:
    // Reads the pointer without creating an object, unlike OrvSystem::Instance(). The members
    // below that go through it therefore need a Make() or Instance() call first.
    static OrvSystem* Obj() { return OrvSystem::instance; }
    static CString ResourceFile() { return Obj()->resourceFile; }
    static CString CurrentStyle() { return Obj()->currentStyle; }
    static BOOL HasArchive() { return Obj()->zipArchive != nullptr; }
    // Tells a missing entry from one with an empty value; GetSkin returns empty text for a name it
    // does not find.
    static BOOL HasSkin(LPCWSTR name) { return Obj()->skinTable.PLookup(name) != nullptr; }
    static int ConfigCount() { return Obj()->configTable.GetCount(); }
    static int StringCount() { return Obj()->stringTable.GetCount(); }
    static int XmlCount() { return Obj()->xmlFileTable.GetCount(); }
    static int SkinCount() { return Obj()->skinTable.GetCount(); }
    static int FontCount() { return Obj()->fontTable.GetCount(); }
    static int StyleCount() { return Obj()->styleTable.GetCount(); }
    static UINT DefaultTemplateId() { return OrvSystem::defaultTemplateId; }
    // The id is static and survives Release, so a test that changes it must set it back.
    static void SetDefaultTemplateId(UINT id) { OrvSystem::defaultTemplateId = id; }
    static CString OSNameFor(DWORD platformId, DWORD major, DWORD minor) {
        return OrvSystem::OSNameFor(platformId, major, minor);
    }
};

namespace {

using namespace testfiles;

using Access = OrvSystemTestAccess;

CString SkinFolder() { return DataFolder(L"sysskin"); }

// Line and column (from 1) of an offset into ASCII text, as the log gives them.
int LineOf(const char* text, ptrdiff_t offset) {
    int line = 1;
    for (ptrdiff_t i = 0; i < offset && text[i]; ++i) line += text[i] == '\n' ? 1 : 0;
    return line;
}
int ColumnOf(const char* text, ptrdiff_t offset) {
    // Holds the index just after the last line feed before the offset. In "a\nb", offset 2 gives
    // start 2 and column 2 - 2 + 1 = 1.
    ptrdiff_t start = 0;
    for (ptrdiff_t i = 0; i < offset && text[i]; ++i)
        if (text[i] == '\n') start = i + 1;
    return static_cast<int>(offset - start) + 1;
}

class OrvSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old object goes before the path changes, so that the next construction reads its
        // index from the test skin.
        OrvSystem::Release();
        OrvSystem::SetExePath(SkinFolder());
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
    }
    // Uses application id 7 and template id 0. The constructor registers the object, so callers
    // may ignore the result and use the static functions; Release deletes it.
    static OrvSystem* Make(LPCWSTR resource = L"", LANGID lang = 0x0409, LPCWSTR style = L"") {
        return new OrvSystem(nullptr, lang, resource, 7, 0, style);
    }
};

TEST_F(OrvSystemTest, InstanceLifecycle) {
    OrvSystem::Release();
    EXPECT_FALSE(OrvSystem::HasInstance());
    EXPECT_FALSE(OrvSystem::HasInstance());  // asking creates nothing
    OrvSystem* made = Make();
    EXPECT_TRUE(OrvSystem::HasInstance());
    EXPECT_EQ(OrvSystem::Instance(), made);
    EXPECT_EQ(made->GetAppID(), 7u);
    EXPECT_EQ(made->GetLanguageID(), 0x0409);
    EXPECT_EQ(made->GetNotifyMsgBox(), nullptr);
    OrvSystem::Release();
    EXPECT_FALSE(OrvSystem::HasInstance());
    OrvSystem::Release();  // a second release does nothing
    EXPECT_FALSE(OrvSystem::HasInstance());

    // With no object present, Instance() builds one with id 0 and no module handle, and it still
    // reads the default index.
    OrvSystem* byDefault = OrvSystem::Instance();
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->GetAppID(), 0u);
    EXPECT_EQ(byDefault->GetInstanceHandle(), nullptr);
    EXPECT_EQ(Access::ResourceFile(), L"xml\\resource.xml");
    EXPECT_EQ(OrvSystem::GetConfig(L"afterInclude"), L"yes");
}

TEST_F(OrvSystemTest, HandOverMessageIsRegisteredBeforeStartUp) {
    EXPECT_NE(WM_ORVANE_APPLICATION, 0u);
    // Windows returns the same id for the same text throughout a session, so equality proves the
    // text that was registered. No service object exists here, so the id cannot depend on
    // start-up.
    EXPECT_EQ(WM_ORVANE_APPLICATION, RegisterWindowMessageW(L"##ORVANE_APPLICATION##"));
}

TEST_F(OrvSystemTest, DefaultTemplateIdIsKeptOnceSet) {
    // Cleared first because an earlier test may have left an id in the static member.
    Access::SetDefaultTemplateId(0);
    Make(L"", 0x0409);
    EXPECT_EQ(Access::DefaultTemplateId(), 0u);
    OrvSystem::Release();
    // The first id other than 0 is stored: 0 leaves it at 0, 102 sets it, and the later 300
    // changes nothing, even though a new object is built each time.
    new OrvSystem(nullptr, 0x0409, L"", 1, 102, L"");
    EXPECT_EQ(Access::DefaultTemplateId(), 102u);
    OrvSystem::Release();
    new OrvSystem(nullptr, 0x0409, L"", 1, 300, L"");
    EXPECT_EQ(Access::DefaultTemplateId(), 102u);
    Access::SetDefaultTemplateId(0);
}

TEST_F(OrvSystemTest, ExePathOverrideAndModuleFolder) {
    EXPECT_EQ(OrvSystem::GetExePath(), SkinFolder());
    EXPECT_EQ(OrvSystem::GetXmlPath(), SkinFolder() + L"xml\\");
    EXPECT_EQ(OrvSystem::GetResourcePath(), SkinFolder());
    // The override is taken as given, trailing backslash included, because the other paths are
    // formed by appending to it.
    OrvSystem::SetExePath(L"C:\\some\\where\\");
    EXPECT_EQ(OrvSystem::GetExePath(), L"C:\\some\\where\\");

    OrvSystem::SetExePath(CString());
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString expected(module);
    // The + 1 keeps the backslash: for "C:\t\a.exe" the last one is at index 4, and Left(5) gives
    // "C:\t\".
    expected = expected.Left(expected.ReverseFind(L'\\') + 1);
    CString exe = OrvSystem::GetExePath();
    EXPECT_EQ(exe, expected);
    EXPECT_EQ(exe.Right(1), L"\\");
}

TEST_F(OrvSystemTest, EmptySettingReadsTheDefaultIndex) {
    // An empty resource setting stands for the default index file, read from disk and not from an
    // archive.
    Make(L"");
    EXPECT_EQ(Access::ResourceFile(), L"xml\\resource.xml");
    EXPECT_FALSE(Access::HasArchive());
    // A later entry of a name replaces an earlier one, across included files.
    EXPECT_EQ(OrvSystem::GetConfig(L"appMutex"), L"fromInclude");
    EXPECT_EQ(OrvSystem::GetConfig(L"afterInclude"), L"yes");
    // The value is stored with its XML entity already decoded.
    EXPECT_EQ(OrvSystem::GetConfig(L"amp"), L"a&b");
    EXPECT_EQ(OrvSystem::GetConfig(L"ignored"), L"");
    EXPECT_EQ(OrvSystem::GetConfig(L"chinese"), L"");  // include for another language
    EXPECT_EQ(OrvSystem::GetConfig(L"nothing"), L"");
    EXPECT_EQ(Access::StyleCount(), 1);
    // The table gives the stored relative name; LoadXmlFile is what searches for the file.
    EXPECT_EQ(OrvSystem::GetXmlFile(L"dlg_main"), L"dialogs\\main.xml");
    EXPECT_EQ(OrvSystem::GetString(L"included"), L"Demo included");
}

TEST_F(OrvSystemTest, StringLanguageFilter) {
    // The language filter works while the index is read, so each language needs a new object.
    // Changing the id later would not bring back entries that were dropped.
    Make(L"", 0x0409);
    EXPECT_EQ(OrvSystem::GetString(L"APP_NAME"), L"Demo");
    EXPECT_EQ(OrvSystem::GetString(L"english"), L"yes");
    EXPECT_EQ(OrvSystem::GetString(L"caps"), L"");  // "EN-US" never matches
    OrvSystem::Release();

    Make(L"", 0x0804);
    EXPECT_EQ(OrvSystem::GetString(L"APP_NAME"), L"\u6F14\u793A");
    EXPECT_EQ(OrvSystem::GetString(L"english"), L"");
    // The include that the English run skips is followed here, so the filter covers whole included
    // files as well as single texts.
    EXPECT_EQ(OrvSystem::GetConfig(L"chinese"), L"1");
}

TEST_F(OrvSystemTest, StyleFilterAndDefaultStyle) {
    Make(L"xml\\styles.xml", 0x0409, L"");
    // With no style given, the index supplies its default, B. Entries for A are dropped while the
    // index is read, and "any", which is kept in both runs, does not depend on the style.
    EXPECT_EQ(Access::CurrentStyle(), L"B");
    EXPECT_EQ(OrvSystem::GetConfig(L"defaultStyle"), L"B");
    EXPECT_FALSE(Access::HasSkin(L"a1"));
    EXPECT_FALSE(Access::HasSkin(L"a2"));
    EXPECT_EQ(OrvSystem::GetSkin(L"b"), L"b.bmp");
    EXPECT_EQ(OrvSystem::GetSkin(L"any"), L"any.bmp");
    EXPECT_EQ(OrvSystem::GetXmlFile(L"dlg_b"), L"b.xml");
    EXPECT_EQ(OrvSystem::GetString(L"textA"), L"");
    OrvSystem::Release();

    // A style given to the constructor wins over the default named in the index.
    Make(L"xml\\styles.xml", 0x0409, L"A");
    EXPECT_EQ(Access::CurrentStyle(), L"A");
    EXPECT_EQ(OrvSystem::GetSkin(L"a1"), L"a1.bmp");
    EXPECT_EQ(OrvSystem::GetSkin(L"a2"), L"a2.bmp");
    EXPECT_FALSE(Access::HasSkin(L"b"));
    EXPECT_EQ(OrvSystem::GetSkin(L"any"), L"any.bmp");
    EXPECT_EQ(OrvSystem::GetString(L"textA"), L"a");
}

TEST_F(OrvSystemTest, DefaultStyleFromAnIncludeLastsUntilTheNextInclude) {
    // The filter judges entries as they are read, so their place counts: "beforeDefault" is
    // dropped, while "afterA" is kept by the default that the include before it set.
    Make(L"xml\\styleinc.xml", 0x0409, L"");
    EXPECT_FALSE(Access::HasSkin(L"beforeDefault"));
    EXPECT_TRUE(Access::HasSkin(L"inA"));
    EXPECT_TRUE(Access::HasSkin(L"afterA"));
    EXPECT_FALSE(Access::HasSkin(L"inB"));
    EXPECT_FALSE(Access::HasSkin(L"afterB"));
}

TEST_F(OrvSystemTest, SkinNamePrefix) {
    Make();
    EXPECT_EQ(OrvSystem::GetSkin(L"skin:pic"), L"pic.bmp");
    EXPECT_EQ(OrvSystem::GetSkin(L"pic"), L"pic.bmp");
    // The prefix counts at the start of the name alone, so this whole text is looked up as a name
    // and not found.
    EXPECT_EQ(OrvSystem::GetSkin(L"xskin:pic"), L"");
    EXPECT_EQ(OrvSystem::GetSkin(L"skin:"), L"");
}

TEST_F(OrvSystemTest, FontsFromTheIndex) {
    Make();
    OrvFontInfo f;
    ASSERT_TRUE(OrvSystem::GetFont(L"title", f));
    EXPECT_EQ(f.name, L"title");
    EXPECT_EQ(f.face, L"Arial");
    EXPECT_EQ(f.size, 14);
    EXPECT_EQ(f.style, 15);
    ASSERT_TRUE(OrvSystem::GetFont(L"capsbold", f));
    EXPECT_EQ(f.style, 0);  // "True" is not "true"
    EXPECT_EQ(f.size, 9);
    // An entry without its own size gives 0, and without its own face the default font for the
    // current system and language.
    ASSERT_TRUE(OrvSystem::GetFont(L"plain", f));
    EXPECT_EQ(f.size, 0);
    EXPECT_EQ(f.face, OrvSystem::GetDefaultFont(L""));
    EXPECT_FALSE(f.face.IsEmpty());

    // Filled beforehand to prove that a failed lookup leaves the caller's structure alone, so
    // callers can preset fallback values.
    OrvFontInfo untouched;
    untouched.face = L"keep";
    untouched.size = 3;
    EXPECT_FALSE(OrvSystem::GetFont(L"elsewhere", untouched));  // meant for another system
    EXPECT_FALSE(OrvSystem::GetFont(L"nosuch", untouched));
    EXPECT_EQ(untouched.face, L"keep");
    EXPECT_EQ(untouched.size, 3);
}

TEST_F(OrvSystemTest, ExpandStringCases) {
    Make();
    OrvSystem::SetString(L"a", L"A");
    OrvSystem::SetString(L"b", L"B");
    // Its value holds a reference itself: "deep [nest]" first becomes "deep <[a]>" and then "deep
    // <A>". Unknown names and unmatched brackets stay as they are, and in "[[a]]" just the inner
    // pair is replaced.
    OrvSystem::SetString(L"nest", L"<[a]>");
    struct Case {
        LPCWSTR in;
        LPCWSTR out;
    } cases[] = {
        {L"[a] and [b]", L"A and B"},
        {L"[a][a]", L"AA"},
        {L"[x] then [a]", L"[x] then A"},
        {L"] stray [a]", L"] stray A"},
        {L"[] empty", L"[] empty"},
        {L"open [a", L"open [a"},
        {L"[[a]]", L"[A]"},
        {L"deep [nest]", L"deep <A>"},
        {L"", L""},
        {L"no refs", L"no refs"},
    };
    for (const Case& c : cases) {
        // ExpandString changes the text in place, so each case works on its own copy.
        CString text(c.in);
        OrvSystem::ExpandString(text);
        EXPECT_EQ(text, c.out) << "input: " << CString(c.in).ToUtf8();
    }
    // This text comes from the index and refers to other entries; GetString returns it already
    // expanded.
    EXPECT_EQ(OrvSystem::GetString(L"greet"), L"Hello Demo 1.0");
}

TEST_F(OrvSystemTest, SelfReferringTextsStop) {
    // Declared before Make, so the capture is running when the expansion gives up.
    LogCapture log;
    Make();
    // These texts lead back to themselves and would grow or loop without end. Expansion stops by
    // itself and returns what it has, at most 0x10000 = 65536 characters.
    for (LPCWSTR name : {L"selfref", L"twice", L"ping"}) {
        CString value = OrvSystem::GetString(name);
        EXPECT_LE(value.GetLength(), 0x10000) << CString(name).ToUtf8();
    }
    CString grown = OrvSystem::GetString(L"selfref");
    EXPECT_EQ(grown.Left(5), L"xxxxx");
    OrvSystem::Release();
    EXPECT_GE(log.Text().Find(L"OrvSystem::ExpandString stopped"), 0);
}

TEST_F(OrvSystemTest, BrokenAndMissingIndexLeaveEmptyTables) {
    // Two outcomes are expected: an index named as an XML file keeps its name and leaves empty
    // tables, while an unusable archive or "res:" setting turns to the default index.
    for (LPCWSTR index : {L"xml\\broken.xml", L"xml\\nosuch.xml", L"nosuch.ui", L"res:0", L"res:77", L"res:x"}) {
        // A running log takes the broken index's line; none is started beside the test data.
        LogCapture log(L"broken_index.log");
        Make(index);
        OrvSystem* sys = OrvSystem::Instance();
        CString name = CString(index);
        if (name == L"xml\\broken.xml") {
            CString text = log.Text();
            EXPECT_GE(text.Find(L"OrvSystem::ParseResourceXml failed, " + SkinFolder() + L"xml\\broken.xml, line "), 0)
                << text.ToUtf8();
            EXPECT_GE(text.Find(L": Error parsing start element tag at offset "), 0) << text.ToUtf8();
        }
        if (name == L"xml\\broken.xml" || name == L"xml\\nosuch.xml") {
            EXPECT_EQ(Access::ConfigCount(), 0) << name.ToUtf8();
            EXPECT_EQ(Access::StringCount(), 0);
            // A parse error discards the whole index, so no entry from a broken file is kept.
            EXPECT_EQ(OrvSystem::GetConfig(L"early"), L"");
            // Loading again fails the same way and keeps the configured name, so there is no
            // silent change to the default index.
            EXPECT_FALSE(sys->LoadResources());
            EXPECT_EQ(Access::ResourceFile(), name);
        } else {
            // A missing archive or module resource falls back to the default index on disk.
            EXPECT_EQ(Access::ResourceFile(), L"xml\\resource.xml") << name.ToUtf8();
            EXPECT_EQ(OrvSystem::GetConfig(L"afterInclude"), L"yes");
        }
        OrvSystem::Release();
    }
    // A document that parses but has nothing to read counts as success with empty tables, unlike a
    // parse error.
    Make(L"xml\\noroot.xml");
    EXPECT_TRUE(OrvSystem::Instance()->LoadResources());
    EXPECT_EQ(Access::ConfigCount(), 0);
}

TEST_F(OrvSystemTest, WithoutSkinEverythingIsEmpty) {
    OrvSystem::SetExePath(TempFolder(L"noskin"));
    Make();
    EXPECT_EQ(
        Access::ConfigCount() + Access::StringCount() + Access::XmlCount() + Access::SkinCount() + Access::FontCount(),
        0);
    EXPECT_EQ(OrvSystem::GetString(L"APP_NAME"), L"");
    EXPECT_EQ(OrvSystem::GetSkin(L"pic"), L"");
    // PeekInstance returns null if there is no writer, so both no writer and a disabled one pass.
    // A program without an index must not start logging.
    EXPECT_FALSE(CLogWriter::PeekInstance() && CLogWriter::PeekInstance()->IsEnabled());
}

TEST_F(OrvSystemTest, SelfIncludingIndexIsStopped) {
    LogCapture log;
    Make(L"xml\\loop.xml");
    EXPECT_EQ(OrvSystem::GetConfig(L"loopStart"), L"1");
    EXPECT_EQ(OrvSystem::GetConfig(L"loopB"), L"1");
    // The refused include ends just that branch: reading goes on behind it, so "loopEnd" is still
    // stored.
    EXPECT_EQ(OrvSystem::GetConfig(L"loopEnd"), L"1");
    OrvSystem::Release();
    CString text = log.Text();
    EXPECT_GE(text.Find(L"includes itself"), 0) << text.ToUtf8();
}

TEST_F(OrvSystemTest, RelativeNamesIgnoreTheCurrentFolder) {
    // A skin that lies only in the current folder is never found.
    CString cwd = TempFolder(L"cwd");
    CreateDirectoryW(cwd + L"xml", nullptr);
    WriteBytes(cwd + L"xml\\cwdonly.xml", "<root><res type=\"cfg\" name=\"cwd\" value=\"1\"/></root>");
    WriteBytes(cwd + L"cwdonly.bin", "data");
    wchar_t old[MAX_PATH];
    // The current folder belongs to the whole process, so it is saved here and restored at the end
    // for the other tests.
    GetCurrentDirectoryW(MAX_PATH, old);
    SetCurrentDirectoryW(cwd);
    Make(L"xml\\cwdonly.xml");
    EXPECT_EQ(OrvSystem::GetConfig(L"cwd"), L"");
    BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_FALSE(OrvSystem::LoadFileToBuffer(L"cwdonly.bin", data, size));
    // A failed load leaves the caller's pointer null, so there is nothing to free.
    EXPECT_EQ(data, nullptr);
    CXmlDocument doc;
    EXPECT_FALSE(OrvSystem::LoadXmlFile(doc, L"xml\\cwdonly.xml"));
    // The same names given absolutely are used as they are.
    EXPECT_TRUE(OrvSystem::LoadFileToBuffer(cwd + L"cwdonly.bin", data, size));
    EXPECT_EQ(size, 4u);
    // The buffer is allocated for the caller, who frees it with delete[].
    delete[] data;
    // Called directly, this adds the entries of one more file to the tables of the running object;
    // the empty second argument gives no style.
    EXPECT_TRUE(OrvSystem::Instance()->ParseResourceXml(cwd + L"xml\\cwdonly.xml", L""));
    EXPECT_EQ(OrvSystem::GetConfig(L"cwd"), L"1");
    SetCurrentDirectoryW(old);
}

TEST_F(OrvSystemTest, XmlFileSearchOnDisk) {
    LogCapture log;
    Make();
    CXmlDocument doc;
    ASSERT_TRUE(OrvSystem::LoadXmlFile(doc, L"dlg_main"));  // table entry, found under "xml\"
    CXmlNode dlg = doc.GetChild(L"dlg");
    EXPECT_EQ(CString(dlg.GetAttribute(L"title").GetValue()), L"a&b");
    EXPECT_EQ(CString(dlg.GetAttribute(L"tip").GetValue()), L"line\ntwo");
    EXPECT_TRUE(dlg.GetChild(L"body").GetFirstChild().IsValid());  // CDATA kept
    CXmlDocument byFile;
    // The "xml:" prefix marks a file name relative to the program's folder, so the file is reached
    // without a table entry.
    EXPECT_TRUE(OrvSystem::LoadXmlFile(byFile, L"xml:xml\\dialogs\\main.xml"));
    CXmlDocument missing;
    // The name is in the table but its file is not on disk. The log line checked below therefore
    // shows "nowhere.xml", the file name, and not "dlg_none".
    EXPECT_FALSE(OrvSystem::LoadXmlFile(missing, L"dlg_none"));
    OrvSystem::Release();
    EXPECT_GE(log.Text().Find(L"OrvSystem::LoadXmlFile nowhere.xml failed, not found xml file"), 0);
}

TEST_F(OrvSystemTest, RawFileFromDiskEndsWithZero) {
    Make();
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(OrvSystem::LoadFileToBuffer(L"notes.rtf", data, size));
    ASSERT_EQ(size, 13u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "{\\rtf1 hello}");
    // One byte more than the size is allocated and set to 0, so the content can be used as a C
    // string. The size leaves it out: 13 is the length of the text itself.
    EXPECT_EQ(data[size], 0);
    delete[] data;
    EXPECT_FALSE(OrvSystem::LoadFileToBuffer(L"nosuch.rtf", data, size));
    EXPECT_FALSE(OrvSystem::LoadFileToBuffer(L"", data, size));
}

TEST_F(OrvSystemTest, OSNameTable) {
    struct Case {
        DWORD platform, major, minor;
        LPCWSTR name;
    } cases[] = {
        {2, 3, 51, L"winnt"}, {2, 4, 0, L"winnt"},  {2, 5, 0, L"win2000"}, {2, 5, 1, L"winxp"}, {2, 5, 2, L"win2003"},
        {2, 6, 0, L"vista"},  {2, 6, 1, L"win7"},   {2, 6, 2, L"win8"},    {2, 6, 3, L""},      {2, 10, 0, L""},
        {1, 4, 0, L"win95"},  {1, 4, 10, L"win98"}, {1, 4, 90, L"winme"},  {1, 4, 3, L""},      {1, 5, 0, L""},
        {0, 6, 1, L""},       {3, 6, 1, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Access::OSNameFor(c.platform, c.major, c.minor), c.name)
            << c.platform << " " << c.major << "." << c.minor;
}

TEST_F(OrvSystemTest, OSListMatching) {
    Make();
    OrvSystem* sys = OrvSystem::Instance();
    CString os = sys->GetOSName();
    // The name is empty on systems the table does not know, such as 10.0, so the test has to cover
    // both kinds of machine.
    if (!os.IsEmpty()) {
        CString upper = os;
        upper.MakeUpper();
        // Elements are separated by commas and compared without regard to case: on "win7" the list
        // "winxp,WIN7" matches.
        EXPECT_TRUE(sys->IsOSInList(L"winxp," + upper));
        EXPECT_FALSE(sys->IsOSInList(L"winxp, " + os));  // the blank stays part of the name
        // A trailing comma does no harm to the element before it.
        EXPECT_TRUE(sys->IsOSInList(os + L","));
        EXPECT_FALSE(sys->IsOSInList(L"winxp,,"));
    } else {
        // An empty element between commas equals an empty OS name; a trailing empty one never counts.
        EXPECT_TRUE(sys->IsOSInList(L"winxp,,win7"));
        EXPECT_FALSE(sys->IsOSInList(L"winxp,"));
    }
    EXPECT_FALSE(sys->IsOSInList(L""));
    EXPECT_FALSE(sys->IsOSInList(L"nosuchos"));
}

TEST_F(OrvSystemTest, LanguageNames) {
    Make();
    OrvSystem* sys = OrvSystem::Instance();
    // Chinese ids are split into traditional, "zh-tw", for 0x0404, 0x0C04 and 0x1004, and
    // simplified, "zh-cn", for 0x0804. Other languages, such as German 0x0407 and Japanese 0x0411,
    // fall back to "en-us".
    struct Case {
        LANGID id;
        LPCWSTR name;
    } cases[] = {
        {0x0404, L"zh-tw"}, {0x0C04, L"zh-tw"}, {0x1004, L"zh-tw"}, {0x0804, L"zh-cn"},
        {0x0409, L"en-us"}, {0x0407, L"en-us"}, {0x0411, L"en-us"},
    };
    for (const Case& c : cases) {
        sys->SetLanguageID(c.id);
        EXPECT_EQ(OrvSystem::GetLanguage(), c.name) << c.id;
    }
    // 0 means the language of the system, so the result depends on the machine and the check
    // accepts each of the three possible names.
    sys->SetLanguageID(0);
    CString system = OrvSystem::GetLanguage();
    EXPECT_TRUE(system == L"en-us" || system == L"zh-cn" || system == L"zh-tw");
}

TEST_F(OrvSystemTest, DefaultFontRule) {
    Make(L"", 0x0409);
    const int major = OrvSystem::GetOSMajorVersion();
    EXPECT_GT(major, 0);
    const CString yahei = L"\u5FAE\u8F6F\u96C5\u9ED1";
    // Segoe UI and the Chinese face in yahei came with Windows Vista, version 6. On older systems
    // a request for either is replaced by Tahoma, as is an empty one.
    if (major < 6) {
        EXPECT_EQ(OrvSystem::GetDefaultFont(L""), L"Tahoma");
        EXPECT_EQ(OrvSystem::GetDefaultFont(L"Segoe UI"), L"Tahoma");
        EXPECT_EQ(OrvSystem::GetDefaultFont(yahei), L"Tahoma");
    } else {
        EXPECT_EQ(OrvSystem::GetDefaultFont(L""), L"Segoe UI");
        // An empty request follows the language: simplified Chinese gets its own face, while a
        // face that is named is kept.
        OrvSystem::Instance()->SetLanguageID(0x0804);
        EXPECT_EQ(OrvSystem::GetDefaultFont(L""), yahei);
        EXPECT_EQ(OrvSystem::GetDefaultFont(L"Segoe UI"), L"Segoe UI");
    }
    EXPECT_EQ(OrvSystem::GetDefaultFont(L"Courier New"), L"Courier New");
    // Names are compared with case, so this spelling is not recognised as the special face and
    // passes through unchanged, even below version 6.
    EXPECT_EQ(OrvSystem::GetDefaultFont(L"segoe ui"), L"segoe ui");
}

// Regression: an index that did not parse was logged nowhere, since the log's own settings are in it.
TEST_F(OrvSystemTest, IndexThatDoesNotParseIsLoggedWithTheDefaultSettings) {
    const CString folder = TempFolder(L"badindex");
    CreateDirectoryW(folder + L"xml", nullptr);
    // The error lies in the third line, after a complete log level entry. That entry must have no
    // effect, because nothing is taken from an index that fails to parse.
    const char broken[] = "<root>\n<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n<res type=</root>";
    WriteBytes(folder + L"xml\\resource.xml", std::string(broken));
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString program = PathFindFileNameW(module);
    // Without a configured name the log lies in the program's folder and is called after the
    // executable: "tests.exe" gives "tests.log".
    const CString logPath = folder + program.Left(program.ReverseFind(L'.')) + L".log";
    DeleteFileW(logPath);
    OrvSystem::SetExePath(folder);
    Make();
    CLogWriter* w = CLogWriter::PeekInstance();
    ASSERT_NE(w, nullptr);
    // The level is the default and not the 1 from the second line of the index.
    EXPECT_EQ(w->GetLogLevel(), CLogWriter::DefaultLevel);
    EXPECT_EQ(w->GetMaxFileSize(), CLogWriter::DefaultMaxFileSize);
    EXPECT_EQ(w->GetBackupCount(), CLogWriter::DefaultBackupCount);
    OrvSystem::Release();
    pugi::xml_document doc;
    // The same parser supplies the expected message and offset, so the test follows pugixml when
    // its wording changes. The text is ASCII, so an offset into the converted text is also valid
    // in the narrow array.
    const pugi::xml_parse_result r = doc.load_string(CString(broken).GetString());
    CString expected;
    // The leading "] : " ties the match to the end of the line's prefix, whose time stamp and
    // other fields vary. %hs is needed because the parser's description is narrow text in a wide
    // format.
    expected.Format(
        L"] : OrvSystem::ParseResourceXml failed, %sxml\\resource.xml, line %d, column %d: %hs at offset %lld",
        folder.GetString(), LineOf(broken, r.offset), ColumnOf(broken, r.offset), r.description(),
        static_cast<long long>(r.offset));
    const std::string text = ReadBytes(logPath);
    EXPECT_NE(text.find(expected.ToUtf8()), std::string::npos) << text;
    DeleteFileW(logPath);
    RemoveFolder(folder);
}

TEST_F(OrvSystemTest, LogSetUpFromTheConfiguration) {
    CString folder = TempFolder(L"logcfg");
    CreateDirectoryW(folder + L"xml", nullptr);
    CString absolute = TempFolder(L"logabs") + L"abs.log";
    DeleteFileW(absolute);
    DeleteFileW(folder + L"rel.log");
    // The size is configured in units of 1024 bytes: 2 gives 2048. A negative size such as -3
    // falls back to 0x100000, which is 1 MB, whereas a backup count of 0 is a valid setting and is
    // kept.
    struct Case {
        std::string extra;
        CString file;
        int size;
        int count;
    } cases[] = {
        {"<res type=\"cfg\" name=\"logfile\" value=\"rel.log\"/>", folder + L"rel.log", 0x100000, 5},
        {"<res type=\"cfg\" name=\"logfile\" value=\"rel.log\"/><res type=\"cfg\" name=\"logFileSize\" value=\"-3\"/>"
         "<res type=\"cfg\" name=\"logFileNumber\" value=\"0\"/>",
         folder + L"rel.log", 0x100000, 0},
        // A leading backslash stays below the program's folder.
        {"<res type=\"cfg\" name=\"logfile\" value=\"\\rel.log\"/>", folder + L"rel.log", 0x100000, 5},
        {"<res type=\"cfg\" name=\"logfile\" value=\"rel.log\"/><res type=\"cfg\" name=\"logFileSize\" value=\"2\"/>"
         "<res type=\"cfg\" name=\"logFileNumber\" value=\"3\"/>",
         folder + L"rel.log", 2048, 3},
        {"<res type=\"cfg\" name=\"logfile\" value=\"" + absolute.ToUtf8() + "\"/>", absolute, 0x100000, 5},
    };
    OrvSystem::SetExePath(folder);
    for (const Case& c : cases) {
        // Each case writes the index anew before Make, because the log settings are read during
        // construction.
        WriteBytes(folder + L"xml\\resource.xml",
                   "<root><res type=\"str\" name=\"APP_NAME\" value=\"Kit\"/>"
                   "<res type=\"str\" name=\"APP_VER\" value=\"2\"/>"
                   "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>" +
                       c.extra + "</root>");
        Make();
        CLogWriter* w = CLogWriter::PeekInstance();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsEnabled());
        EXPECT_EQ(w->GetLogPath(), c.file);
        EXPECT_EQ(w->GetMaxFileSize(), c.size);
        EXPECT_EQ(w->GetBackupCount(), c.count);
        // Release writes the closing line and destroys the writer, so the file is complete before
        // it is read.
        OrvSystem::Release();
        EXPECT_EQ(CLogWriter::PeekInstance(), nullptr);
        std::string text = ReadBytes(c.file);
        // The start line is built from the texts APP_NAME and APP_VER, here "Kit" and "2", so the
        // string table must be loaded before the log starts.
        EXPECT_NE(text.find("------------------Kit-2 Start-------------------"), std::string::npos) << text;
        EXPECT_NE(text.find("------------------End-------------------"), std::string::npos);
        // Four cases share "rel.log"; a file left over would let the next case find the old start
        // line.
        DeleteFileW(c.file);
    }
}

}  // namespace

namespace {

// A program whose name, messages and files are Chinese and accented: its log keeps every character.
TEST_F(OrvSystemTest, TheLogKeepsChineseAndAccentedNamesAsUtf8) {
    const CString folder = TempFolder(L"utf8log");
    ::CreateDirectoryW(folder + L"xml", nullptr);
    // The bytes are UTF-8 written as escapes, so the encoding of the source file does not matter.
    // A hex escape runs on while hex digits follow, so the character after one must not be 0-9 or
    // a-f.
    const std::string index =
        "<?xml version='1.0' encoding='utf-8'?>\n<root>\n"
        "<res type='cfg' name='logfile' value='\xe7\xac\x94\xe8\xae\xb0.log'/>\n"
        "<res type='cfg' name='loglevel' value='1'/>\n"
        "<res type='str' name='APP_NAME' value='\xe7\xac\x94\xe8\xae\xb0 M\xc3\xbcller'/>\n"
        "</root>\n";
    ASSERT_TRUE(WriteBytes(folder + L"xml\\resource.xml", index));
    OrvSystem::SetExePath(folder);
    Make();
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"%s", L"\u7b14\u8bb0 \u00e9t\u00e9");
    CXmlDocument doc;
    // The file does not exist; the failed load is what puts its name, with the non-ASCII
    // characters, into the log.
    EXPECT_FALSE(OrvSystem::LoadXmlFile(doc, L"xml\\\u7b14\u8bb0\u00e9.xml"));
    // Ends the log before it is read back from the file, whose own name is Chinese as well.
    OrvSystem::Release();
    const std::string log = ReadBytes(folder + L"\u7b14\u8bb0.log");
    const char* expected[] = {
        "\xe7\xac\x94\xe8\xae\xb0 M\xc3\xbcller",        // the program's name in the start line
        ": \xe7\xac\x94\xe8\xae\xb0 \xc3\xa9t\xc3\xa9",  // a message
        "\xe7\xac\x94\xe8\xae\xb0\xc3\xa9.xml",          // a file that is missing
    };
    // Searches for raw bytes, so a log written in the system code page or with replacement
    // characters fails.
    for (const char* text : expected) EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    // Moves the path back before the folder it points to is removed.
    OrvSystem::SetExePath(SkinFolder());
    RemoveFolder(folder);
}

}  // namespace
