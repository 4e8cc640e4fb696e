// Skin files that pull in other skin files: a menu item's "menu", a panel's "xml", a tab page's
// "div" and a tab's "tabxml". A file that includes itself, a cycle A -> B -> A (also across two
// paths), a chain deeper than the limit and the files past the bound of one load (files that each
// name the next twice) are refused with one log line naming the chain, and the rest of the skin
// loads. Before the guard every cycle but "tabxml" recursed until the stack overflowed (the test
// program died), and "tabxml" stopped at 8 files without naming the chain. Before the bound of one
// load, 14 files that each named the next twice were read 2^14 times at the bottom: menus 9.4 s,
// panels 6.5 s, tab pages 566 s, tab files 2.9 s.
#include <gtest/gtest.h>
#include "controls/containers/COrvPanel.h"
#include "controls/containers/COrvTabCtrl.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinIncludeGuard.h"
#include "core/xml/CXmlDocument.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgBase.h"
#include "windows/COrvMenu.h"
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testpump;

// Names the kind of control that takes up a case's entry file, and so the attribute that names the
// file. TabDiv and TabXml are loaded through the same tab control and differ only in that
// attribute.
enum class Entry { MenuFile, PanelXml, TabDiv, TabXml };

// One file of a case as the test writes it to disk: a wide name for the path, and the text as the
// bytes that go into the file.
struct SkinFile {
    std::wstring name;
    std::string text;
};

// One load and what must come of it. The test writes the files, loads entryFile through the
// control that entry picks, looks up each name in loaded and absent, then compares the log with
// chain.
struct IncludeCase {
    const char* label;
    std::vector<SkinFile> files;
    Entry entry;
    std::wstring entryFile;
    std::vector<std::wstring> loaded;  // controls that must be there after the load
    // Stays empty for the files that fan out: a copy past the bound bears the same control names
    // as the copy that loaded on the first path down, so a lookup by name could not tell them
    // apart.
    std::vector<std::wstring> absent;  // controls past the refused include
    // Each name stands as the including attribute spells it, prefix and case included, and the
    // refused file comes last. Empty means that no refusal may be logged at all.
    std::wstring chain;                // what the one refusal line names
};

// Cuts each wide character down to one char, which holds only for ASCII. The names built here are
// ASCII, and the result serves only for failure messages.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::string Xml(const std::string& body) { return "<?xml version='1.0' encoding='utf-8'?>\n" + body + "\n"; }

// A chain of menu, panel, tab-page or tab files prefix0 -> prefix1 -> ... -> prefix(count - 1); each
// holds a control named <prefix><i> and includes the next, as many times as mentions says.
std::vector<SkinFile> Chain(Entry kind, const std::string& prefix, int count, int mentions = 1) {
    std::vector<SkinFile> files;
    for (int i = 0; i < count; ++i) {
        const std::string me = prefix + std::to_string(i);
        const std::string next = prefix + std::to_string(i + 1) + ".xml";
        std::string include;
        // The element that pulls in the next file. Its own name ("inc", "in...", "page...",
        // "inc...") differs from the name looked up later, so finding "pd3" proves that pd3.xml
        // itself was read and not merely that pd2.xml mentions it.
        switch (kind) {
            case Entry::MenuFile:
                include = "<menuitem name='inc' menu='" + next + "'/>";
                break;
            case Entry::PanelXml:
                include = "<div name='in" + me + "' pos='0,0,50,50' xml='" + next + "'/>";
                break;
            case Entry::TabDiv:
                include = "<tabctrl name='tabs" + me + "' pos='0,0,100,100'><tab name='page" + me + "' div='" + next +
                          "'/></tabctrl>";
                break;
            case Entry::TabXml:
                include = "<tab name='inc" + me + "' tabxml='" + next + "'/>";
                break;
        }
        std::string includes;
        // The last file gets no include, since i + 1 == count there, so no chain names a file that
        // was not written. With count 3 and mentions 2, files 0 and 1 each name their successor
        // twice and file 2 names none.
        for (int m = 0; m < mentions && i + 1 < count; ++m) includes += include;
        std::string body;
        // The file's own control stands ahead of the includes. PanelXml and TabDiv share a body
        // because a panel's file and a tab page's file both have a div as root; only the include
        // inside differs.
        switch (kind) {
            case Entry::MenuFile:
                body = "<menu width='100'><menuitem name='" + me + "' title='x'/>" + includes + "</menu>";
                break;
            case Entry::PanelXml:
            case Entry::TabDiv:
                body = "<div><rect name='" + me + "' pos='0,0,5,5'/>" + includes + "</div>";
                break;
            case Entry::TabXml:
                body = "<tabctrl><tab name='" + me + "'/>" + includes + "</tabctrl>";
                break;
        }
        files.push_back({std::wstring(me.begin(), me.end()) + L".xml", Xml(body)});
    }
    return files;
}

// The range is half open: Names("md", 0, 3) gives md0, md1 and md2. Two calls that share a bound,
// as in the chain cases, therefore split a chain without overlap or gap.
std::vector<std::wstring> Names(const std::string& prefix, int from, int to) {
    std::vector<std::wstring> out;
    for (int i = from; i < to; ++i) {
        const std::string n = prefix + std::to_string(i);
        out.emplace_back(n.begin(), n.end());
    }
    return out;
}

// "p0.xml -> p1.xml -> ... -> p<last>.xml"
std::wstring FullChain(const std::string& prefix, int last) {
    // Unlike Names, this counts last in: last = 2 gives three files and two arrows. For last = -1
    // the result is empty, which a case reads as "no refusal expected".
    std::wstring out;
    for (int i = 0; i <= last; ++i) {
        const std::string n = prefix + std::to_string(i) + ".xml";
        if (i) out += L" -> ";
        out += std::wstring(n.begin(), n.end());
    }
    return out;
}

// How deep the file lies that the first include past the bound of one load names, when each of
// depth files names the next twice: the files are read depth first.
int DepthPastTheBound(int depth) {
    int read = 0, found = -1;
    // Walks the files in the order a load meets them. With depth 3 the levels come as 0, 1, 2, 2,
    // 1, 2, 2; were the bound 4, the fifth file would be the first past it, at level 1, and the
    // chain would be p0.xml -> p1.xml.
    std::function<void(int)> visit = [&](int level) {
        // Once the file is found, the calls still pending higher up return here, so found keeps
        // the first hit and not a later one.
        if (found >= 0) return;
        if (++read > SkinIncludeGuard::kMaxFiles) {
            found = level;
            return;
        }
        for (int m = 0; m < 2 && level + 1 < depth; ++m) visit(level + 1);
    };
    visit(0);
    return found;
}

// Builds the table anew from the guard's own limits, so a changed kMaxDepth or kMaxFiles moves the
// expected names and chains with it.
std::vector<IncludeCase> Cases() {
    const int limit = SkinIncludeGuard::kMaxDepth;
    // Fourteen levels that each name the next twice make 2^14 - 1 = 16383 reads without a bound.
    // The expected results need kMaxFiles to be below that, so that a refusal occurs, and at least
    // 14, so that the first path down loads whole.
    const int fanDepth = 14;
    const int pastBound = DepthPastTheBound(fanDepth);
    std::vector<IncludeCase> cases;
    // ---- menu item "menu"
    cases.push_back({"menu names itself",
                     {{L"m_self.xml", Xml("<menu width='100'><menuitem name='ms.before' title='a'/>"
                                          "<menuitem name='inc' menu='m_self.xml'/>"
                                          "<menuitem name='ms.after' title='b'/></menu>")}},
                     Entry::MenuFile,
                     L"m_self.xml",
                     {L"ms.before", L"ms.after"},
                     {},
                     L"m_self.xml -> m_self.xml"});
    // The way back is written with the "xml:" prefix, so the cycle is seen only if both spellings
    // count as one file. The chain keeps the prefix as written.
    cases.push_back({"menu A -> B -> A",
                     {{L"m_a.xml", Xml("<menu width='100'><menuitem name='ma.before' title='a'/>"
                                       "<menuitem name='inc' menu='m_b.xml'/>"
                                       "<menuitem name='ma.after' title='b'/></menu>")},
                      {L"m_b.xml", Xml("<menu><menuitem name='mb.item' title='c'/>"
                                       "<menuitem name='inc' menu='xml:m_a.xml'/></menu>")}},
                     Entry::MenuFile,
                     L"m_a.xml",
                     {L"ma.before", L"mb.item", L"ma.after"},
                     {},
                     L"m_a.xml -> m_b.xml -> xml:m_a.xml"});
    // Were the limit 3, md0 to md10 would be written, md0 to md2 would load and md3.xml would be
    // refused. The chain then names md0 to md3, one file more than was loaded.
    cases.push_back({"menu chain past the limit", Chain(Entry::MenuFile, "md", limit + 8), Entry::MenuFile, L"md0.xml",
                     Names("md", 0, limit), Names("md", limit, limit + 8), FullChain("md", limit)});
    // ---- panel "xml"
    cases.push_back({"panel file names itself",
                     {{L"p_self.xml", Xml("<div><rect name='ps.before' pos='0,0,5,5'/>"
                                          "<div name='ps.inner' pos='0,0,50,50' xml='p_self.xml'/>"
                                          "<rect name='ps.after' pos='0,10,5,15'/></div>")}},
                     Entry::PanelXml,
                     L"p_self.xml",
                     {L"ps.before", L"ps.inner", L"ps.after"},
                     {},
                     L"p_self.xml -> p_self.xml"});
    // The second mention differs in case only (P_A.xml), yet must count as p_a.xml. Both panels
    // that carry an "xml" attribute stay, pb.inner too, though its file is refused.
    cases.push_back({"panel A -> B -> A",
                     {{L"p_a.xml", Xml("<div><rect name='pa.before' pos='0,0,5,5'/>"
                                       "<div name='pa.inner' pos='0,0,50,50' xml='p_b.xml'/>"
                                       "<rect name='pa.after' pos='0,10,5,15'/></div>")},
                      {L"p_b.xml", Xml("<div><rect name='pb.item' pos='0,0,5,5'/>"
                                       "<div name='pb.inner' pos='0,0,50,50' xml='P_A.xml'/></div>")}},
                     Entry::PanelXml,
                     L"p_a.xml",
                     {L"pa.before", L"pa.inner", L"pb.item", L"pb.inner", L"pa.after"},
                     {},
                     L"p_a.xml -> p_b.xml -> P_A.xml"});
    cases.push_back({"panel chain past the limit", Chain(Entry::PanelXml, "pd", limit + 8), Entry::PanelXml, L"pd0.xml",
                     Names("pd", 0, limit), Names("pd", limit, limit + 8), FullChain("pd", limit)});
    // ---- tab page "div"
    cases.push_back({"tab page file names itself",
                     {{L"t_self.xml", Xml("<div><rect name='ts.before' pos='0,0,5,5'/>"
                                          "<tabctrl name='ts.tabs' pos='0,0,100,100'>"
                                          "<tab name='ts.page' div='t_self.xml'/><tab name='ts.next'/></tabctrl>"
                                          "<rect name='ts.after' pos='0,10,5,15'/></div>")}},
                     Entry::TabDiv,
                     L"t_self.xml",
                     {L"ts.before", L"ts.tabs", L"ts.page", L"ts.next", L"ts.after"},
                     {},
                     L"t_self.xml -> t_self.xml"});
    // This cycle passes through two kinds of include, a tab page's "div" and a panel's "xml". It
    // is caught at the first return to t_a.xml only if both kinds share one stack.
    cases.push_back({"tab page A -> panel B -> A",
                     {{L"t_a.xml", Xml("<div><rect name='ta.before' pos='0,0,5,5'/>"
                                       "<div name='ta.panel' pos='0,0,50,50' xml='t_b.xml'/></div>")},
                      {L"t_b.xml", Xml("<div><tabctrl name='tb.tabs' pos='0,0,100,100'>"
                                       "<tab name='tb.page' div='t_a.xml'/></tabctrl>"
                                       "<rect name='tb.after' pos='0,10,5,15'/></div>")}},
                     Entry::TabDiv,
                     L"t_a.xml",
                     {L"ta.before", L"ta.panel", L"tb.tabs", L"tb.page", L"tb.after"},
                     {},
                     L"t_a.xml -> t_b.xml -> t_a.xml"});
    cases.push_back({"tab page chain past the limit", Chain(Entry::TabDiv, "td", limit + 8), Entry::TabDiv, L"td0.xml",
                     Names("td", 0, limit), Names("td", limit, limit + 8), FullChain("td", limit)});
    // ---- tab "tabxml"
    cases.push_back({"tab file names itself",
                     {{L"x_self.xml", Xml("<tabctrl><tab name='xs.one'/><tab name='again' tabxml='x_self.xml'/>"
                                          "<tab name='xs.two'/></tabctrl>")}},
                     Entry::TabXml,
                     L"x_self.xml",
                     {L"xs.one", L"xs.two"},
                     {},
                     L"x_self.xml -> x_self.xml"});
    // Here the next file's tabs come in through a tab of the same control rather than through a
    // nested one, yet the depth limit and the chain are the same as for the other kinds.
    cases.push_back({"tab file chain past the limit", Chain(Entry::TabXml, "xd", limit + 8), Entry::TabXml, L"xd0.xml",
                     Names("xd", 0, limit), Names("xd", limit, limit + 8), FullChain("xd", limit)});
    // ---- files that each name the next twice: the first path down loads whole, the bound ends the rest
    struct FanOut {
        const char* label;
        Entry kind;
        std::string prefix;
    };
    // The four kinds share one expected depth, pastBound, because each include reads exactly one
    // file whatever its kind, so the bound is passed at the same place.
    for (const FanOut& f :
         {FanOut{"menus that fan out", Entry::MenuFile, "mf"}, FanOut{"panels that fan out", Entry::PanelXml, "pf"},
          FanOut{"tab pages that fan out", Entry::TabDiv, "tf"}, FanOut{"tab files that fan out", Entry::TabXml, "xf"}})
        cases.push_back({f.label,
                         Chain(f.kind, f.prefix, fanDepth, 2),
                         f.kind,
                         std::wstring(f.prefix.begin(), f.prefix.end()) + L"0.xml",
                         Names(f.prefix, 0, fanDepth),
                         {},
                         FullChain(f.prefix, pastBound)});
    // ---- a chain just inside the limit loads whole, with no refusal
    cases.push_back({"panel chain at the limit",
                     Chain(Entry::PanelXml, "pk", limit),
                     Entry::PanelXml,
                     L"pk0.xml",
                     Names("pk", 0, limit),
                     {},
                     L""});
    return cases;
}

// Gives each test a program folder of its own with an xml subfolder, a running OrvSystem and a
// created main dialog, which the menu cases use as owner.
class SkinIncludeTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testfiles::TempFolder(L"includes");
        CreateDirectoryW(folder + L"xml", nullptr);
        OrvSystem::Release();
        // Points the program path at the temporary folder, so that the bare file names in the
        // cases resolve to the files written there.
        OrvSystem::SetExePath(folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        main = new CDlgBase(102, nullptr);
        main->SetXmlContent(L"<dlg name='inc_main' title='Includes' width='300' height='200'/>");
        ASSERT_TRUE(main->Create(102u, nullptr));
        Pump(20);
    }
    void TearDown() override {
        Pump(20);
        // The dialog goes while the system it was created under still exists; Release follows. The
        // program path is then emptied so that later tests do not look in this folder.
        delete main;
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        Pump(10);
    }
    CString folder;
    CDlgBase* main = nullptr;
};

TEST_F(SkinIncludeTest, CyclesDeepChainsAndFanOutsAreRefusedOnceWithTheirChainAndTheRestLoads) {
    int index = 0;
    for (const IncludeCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // Half the files in the skin's xml\ folder, half beside the program: both are found.
        for (size_t i = 0; i < c.files.size(); ++i)
            ASSERT_TRUE(
                testfiles::WriteBytes(folder + (i % 2 ? L"xml\\" : L"") + c.files[i].name.c_str(), c.files[i].text));
        CString logName;
        logName.Format(L"include_%d.log", index++);
        testfiles::LogCapture log(logName);

        // Declared ahead of top, so it is destroyed after it on each way out, an early return by
        // ASSERT included: the controls are given a pointer to this dialog.
        CDlgBase host(102, nullptr);
        std::unique_ptr<CControlBase> top;
        COrvMenu* menu = nullptr;
        CXmlDocument doc;
        const std::wstring file = c.entryFile;
        const auto t0 = std::chrono::steady_clock::now();
        switch (c.entry) {
            case Entry::MenuFile:
                menu = COrvMenu::Open(CString(file.c_str()), main, main->GetSafeHwnd(), CPoint(100, 100), nullptr,
                                      nullptr, nullptr);
                // Must end the test on null: find below takes a null menu to mean that top is set,
                // and in a menu case top is empty.
                ASSERT_NE(menu, nullptr);
                break;
            case Entry::PanelXml:
                // The entry file is not loaded directly but named by a control made here, so it
                // passes through the same include path as the files below it and comes first in
                // the chain.
                doc.LoadText(CString((L"<div name='top' pos='0,0,200,200' xml='" + file + L"'/>").c_str()));
                top.reset(new COrvPanel(nullptr, &host));
                top->Load(doc.GetChild(L"div"), TRUE);
                break;
            case Entry::TabDiv:
            case Entry::TabXml:
                doc.LoadText(
                    CString((L"<tabctrl name='top' pos='0,0,200,200' tab-height='20' item-width='40'><tab name='" +
                             std::wstring(c.entry == Entry::TabDiv ? L"top.page' div='" : L"top.page' tabxml='") +
                             file + L"'/></tabctrl>")
                                .c_str()));
                top.reset(new COrvTabCtrl(nullptr, &host));
                top->Load(doc.GetChild(L"tabctrl"), TRUE);
                break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // A wide bound, against a load whose reads multiply; the refusal count below is the exact
        // check.
        EXPECT_LT(seconds, 8.0);
        // Each guard must have left the stack by now. One left behind would count towards the
        // depth of the next case and lengthen its chain.
        EXPECT_EQ(SkinIncludeGuard::Depth(), 0);
        auto find = [&](const std::wstring& name) -> CControlBase* {
            return menu ? menu->GetControl(CString(name.c_str())) : top->GetControl(CString(name.c_str()));
        };
        for (const std::wstring& name : c.loaded) EXPECT_NE(find(name), nullptr) << Narrow(name) << " did not load";
        for (const std::wstring& name : c.absent) EXPECT_EQ(find(name), nullptr) << Narrow(name) << " loaded";
        if (menu) {
            // The handle is taken before the close, so the wait asks Windows about the window and
            // does not touch the menu object again.
            HWND h = menu->GetSafeHwnd();
            menu->ClosePopup();
            PumpUntil([&] { return !IsWindow(h); }, 2000);
        }
        top.reset();

        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"end of capture");
        const CString text = log.Text();
        int refusals = 0;
        // Searches on from one past the last hit, so each refusal counts once; Find's negative
        // result ends the loop.
        for (int at = text.Find(L"not loaded:"); at >= 0; at = text.Find(L"not loaded:", at + 1)) ++refusals;
        EXPECT_EQ(refusals, c.chain.empty() ? 0 : 1) << text.ToUtf8();
        // The parentheses are part of the search, so the chain must begin and end exactly there; a
        // longer chain that merely contains this one does not pass.
        if (!c.chain.empty()) EXPECT_GE(text.Find(CString((L"(" + c.chain + L")").c_str())), 0) << text.ToUtf8();
        if (HasFailure()) return;
    }
}

// The guard on its own: the stack, the key by which one file is known and the release on the way out.
TEST_F(SkinIncludeTest, GuardKnowsOneFileByEachOfItsNamesAndPopsOnTheWayOut) {
    testfiles::LogCapture log(L"include_guard.log");
    // The test writes no menu.xml, so these keys must come out equal from the names alone: prefix,
    // case, the xml folder, a full path and "./" make no difference.
    EXPECT_EQ(SkinIncludeGuard::Key(L"xml:Menu.XML"), SkinIncludeGuard::Key(L"menu.xml"));
    EXPECT_EQ(SkinIncludeGuard::Key(L"xml\\menu.xml"), SkinIncludeGuard::Key(L"menu.xml"));
    EXPECT_EQ(SkinIncludeGuard::Key(folder + L"xml\\menu.xml"), SkinIncludeGuard::Key(L"menu.xml"));
    EXPECT_EQ(SkinIncludeGuard::Key(folder + L"menu.xml"), SkinIncludeGuard::Key(L"./menu.xml"));
    EXPECT_NE(SkinIncludeGuard::Key(L"menu.xml"), SkinIncludeGuard::Key(L"menu2.xml"));
    {
        SkinIncludeGuard a(L"a.xml");
        EXPECT_TRUE(a.IsAdmitted());
        SkinIncludeGuard b(L"b.xml");
        EXPECT_TRUE(b.IsAdmitted());
        EXPECT_EQ(SkinIncludeGuard::Depth(), 2);
        EXPECT_EQ(SkinIncludeGuard::Chain(), CString(L"a.xml -> b.xml"));
        // Same file as a, by prefix and case. The refused guard is not pushed, so the depth stays
        // 2, and its destructor must not pop either: after the block the depth has to be 0, not
        // less.
        SkinIncludeGuard again(L"xml:A.xml");
        EXPECT_FALSE(again.IsAdmitted());
        EXPECT_EQ(SkinIncludeGuard::Depth(), 2);
    }
    EXPECT_EQ(SkinIncludeGuard::Depth(), 0);
    // A file that has left the stack may be loaded again; only one still being loaded makes a
    // cycle.
    SkinIncludeGuard fresh(L"a.xml");
    EXPECT_TRUE(fresh.IsAdmitted());
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"end of capture");
    EXPECT_GE(log.Text().Find(L"(a.xml -> b.xml -> xml:A.xml)"), 0);
}

}  // namespace
