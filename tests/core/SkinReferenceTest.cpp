// The skin reference docs/skins.md against the code: every kind the factory makes has its section,
// every attribute a section lists is taken by a fresh control of that kind with the listed example,
// every attribute name a kind takes is listed for it, and the message codes it names are the
// code's own. Where the page says what a value does, its own examples are loaded and the effect is
// looked for: the pictures it names drawn where it says, the wheel step it gives, the log lines
// each "loglevel" writes.
#include <gtest/gtest.h>
#include "controls/basic/COrvScrollVertical.h"
#include "controls/containers/COrvPanel.h"
#include "core/runtime/CLogWriter.h"
#include "core/xml/CXmlDocument.h"
#include "platform/AfxGdi.h"
#include "core/model/CStandInControl.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include "windows/COrvMenu.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using testfiles::WinPath;

// The folders whose wide string literals may name attributes.
const char* const kSourceFolders[] = {"controls", "windows", "activex", "core/model"};
// Values every candidate name is tried with, beside the examples the reference gives for it.
const LPCWSTR kProbeValues[] = {L"1",    L"0",      L"true",   L"FF0000", L"#FF0000",    L"0,0,10,10",
                                L"left", L"middle", L"normal", L"word",   L"picture.png"};

std::wstring Widen(const std::string& utf8) {
    return CString::FromUtf8(utf8.c_str(), static_cast<int>(utf8.size())).GetString();
}

std::string Narrow(const std::wstring& text) { return CString(text.c_str()).ToUtf8(); }

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The cells of a table row "| a | b |", trimmed; a backslash before a bar keeps it inside its cell.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    const std::string body = Trim(line);
    if (body.size() < 2 || body.front() != '|') return cells;
    std::string cell;
    for (size_t i = 1; i < body.size(); ++i) {
        if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (body[i] == '|') {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += body[i];
        }
    }
    if (!Trim(cell).empty()) cells.push_back(Trim(cell));
    return cells;
}

// The text between the first pair of backticks of a cell; empty when there is none.
std::string Quoted(const std::string& cell) {
    const size_t open = cell.find('`');
    if (open == std::string::npos) return std::string();
    const size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) return std::string();
    return cell.substr(open + 1, close - open - 1);
}

// The anchor a Markdown viewer gives a heading: lower case, punctuation dropped, spaces as dashes.
std::string Anchor(const std::string& heading) {
    std::string out;
    for (char c : heading) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_')
            out += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            out += '-';
    }
    return out;
}

// One attribute row: its example and the attributes (name, value) that must be set before it, given
// in the example cell as further `name=value` pieces.
struct Listed {
    std::string example;
    std::vector<std::pair<std::string, std::string>> before;
};

struct Section {
    std::string title;  // heading text without its marks
    std::string kind;   // element name for a kind's section ("### `button`"), else empty
    std::map<std::string, Listed> attributes;
    std::vector<std::string> includes;  // anchors named in "Also takes the attributes of"
};

struct Reference {
    std::vector<Section> sections;                          // the level-3 sections in order
    std::vector<std::pair<std::string, int>> messages;      // every "`NAME` (number)" of the message tables
    std::map<std::string, std::set<std::string>> examples;  // attribute name -> every example given
    std::vector<std::string> faults;                        // rows the reader could not take
    std::set<std::string> anchors;                          // of every heading
    std::vector<std::string> links;                         // every "](#anchor)" of the text

    const Section* ByAnchor(const std::string& anchor) const {
        for (const Section& s : sections)
            if (Anchor(s.title) == anchor) return &s;
        return nullptr;
    }
    const Section* ByKind(const std::string& kind) const {
        for (const Section& s : sections)
            if (s.kind == kind) return &s;
        return nullptr;
    }
    // A section's attributes with those of the sections it includes and of "Every control".
    // A section's attributes with those of the sections it includes; a control kind's also with
    // those of "Every control".
    std::map<std::string, Listed> AttributesOf(const Section& section, bool control) const {
        std::map<std::string, Listed> out;
        std::vector<const Section*> todo = {&section};
        const Section* every = ByAnchor("every-control");
        if (control && every) todo.push_back(every);
        std::set<const Section*> seen;
        while (!todo.empty()) {
            const Section* s = todo.back();
            todo.pop_back();
            if (!seen.insert(s).second) continue;
            out.insert(s->attributes.begin(), s->attributes.end());
            for (const std::string& anchor : s->includes)
                if (const Section* inc = ByAnchor(anchor)) todo.push_back(inc);
        }
        return out;
    }
};

// Reads the level-3 sections: their attribute tables (header "| Attribute | ..."; the name and the
// example in backticks in the first and last cells), their "Also takes the attributes of" links
// and the message tables (header "| Message | ..."; "`NAME` (number)" in the first cell); and the
// anchors of all headings and all links to them.
Reference ReadReference(const std::string& text) {
    Reference ref;
    Section* current = nullptr;
    std::string table;  // first header cell of the table being read, empty outside tables
    bool headerRow = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        static const std::regex link(R"(\]\(#([^)]+)\))");
        for (std::sregex_iterator it(line.begin(), line.end(), link), none; it != none; ++it)
            ref.links.push_back((*it)[1]);
        if (line.rfind("#", 0) == 0) {
            table.clear();
            const size_t level = line.find_first_not_of('#');
            ref.anchors.insert(Anchor(Trim(line.substr(level))));
            if (level <= 3) current = nullptr;
            if (level == 3) {
                ref.sections.emplace_back();
                current = &ref.sections.back();
                current->title = Trim(line.substr(level));
                const std::string quoted = Quoted(current->title);
                if (!quoted.empty() && current->title == "`" + quoted + "`") current->kind = quoted;
            }
            continue;
        }
        if (line.empty() || line.front() != '|') {
            table.clear();
            if (current && line.rfind("Also takes the attributes of", 0) == 0) {
                for (std::sregex_iterator it(line.begin(), line.end(), link), none; it != none; ++it)
                    current->includes.push_back((*it)[1]);
            }
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (table.empty()) {
            table = cells.empty() ? std::string("?") : cells.front();
            headerRow = true;
            continue;
        }
        if (headerRow) {  // the row of dashes under the header
            headerRow = false;
            continue;
        }
        if (table == "Attribute") {
            const std::string name = Quoted(cells.front());
            Listed listed;
            if (cells.size() >= 4) {
                static const std::regex piece("`([^`]+)`");
                const std::string& cell = cells.back();
                for (std::sregex_iterator it(cell.begin(), cell.end(), piece), none; it != none; ++it) {
                    const std::string text = (*it)[1];
                    const size_t eq = text.find('=');
                    if (listed.example.empty())
                        listed.example = text;
                    else if (eq != std::string::npos)
                        listed.before.emplace_back(text.substr(0, eq), text.substr(eq + 1));
                }
            }
            if (!current || name.empty() || listed.example.empty()) {
                ref.faults.push_back(line);
                continue;
            }
            ref.examples[name].insert(listed.example);
            for (const auto& b : listed.before) ref.examples[b.first].insert(b.second);
            current->attributes[name] = listed;
        } else if (table == "Message") {
            static const std::regex code(R"(^`(\w+)` \((\d+)\))");
            std::smatch m;
            if (!std::regex_search(cells.front(), m, code)) {
                ref.faults.push_back(line);
                continue;
            }
            ref.messages.emplace_back(m[1], std::stoi(m[2]));
        }
    }
    return ref;
}

// The first xml block of the level-3 section with that anchor; empty when it has none.
std::string ExampleOf(const std::string& text, const std::string& anchor) {
    bool inSection = false, inBlock = false;
    std::string block;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (inBlock) {
            if (Trim(line).rfind("```", 0) == 0) return block;
            block += line + "\n";
            continue;
        }
        if (line.rfind("#", 0) == 0) {
            const size_t level = line.find_first_not_of('#');
            if (level <= 3) inSection = level == 3 && Anchor(Trim(line.substr(level))) == anchor;
            continue;
        }
        if (inSection && Trim(line) == "```xml") inBlock = true;
    }
    return std::string();
}

// The example without the attribute on the elements of that name.
std::string Without(const std::string& xml, const std::string& element, const std::string& attribute) {
    const std::regex on("(<" + element + "\\b[^>]*?)\\s+" + attribute + "=\"[^\"]*\"");
    return std::regex_replace(xml, on, "$1");
}

// Every picture file an example names.
std::set<std::string> PicturesOf(const std::string& xml) {
    std::set<std::string> out;
    static const std::regex file(R"re("([\w\\]+\.(png|bmp))")re");
    for (std::sregex_iterator it(xml.begin(), xml.end(), file), none; it != none; ++it) out.insert((*it)[1]);
    return out;
}

// Every .cpp and .h below folder (a Windows path with its trailing backslash).
void ListSources(const CString& folder, std::vector<CString>& out) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(folder + L"*", &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const CString name(found.cFileName);
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListSources(folder + name + L"\\", out);
        } else {
            const int dot = name.ReverseFind(L'.');
            const CString ext = dot >= 0 ? name.Mid(dot) : CString();
            if (ext == L".cpp" || ext == L".h") out.push_back(folder + name);
        }
    } while (FindNextFileW(h, &found));
    FindClose(h);
}

struct SourceScan {
    std::set<std::string> names;                    // wide literals that could be attribute names
    std::map<std::string, int> messages;            // "MSG_X = n" of the sources
    std::map<std::string, std::string> declaredIn;  // the name of the file each of them stands in
};

SourceScan ScanSources() {
    SourceScan scan;
    static const std::regex literal(R"(L"([a-z][a-z0-9._-]*)\")");
    static const std::regex code(R"(\b(MSG_\w+)\s*=\s*(\d+))");
    for (const char* sub : kSourceFolders) {
        std::vector<CString> files;
        ListSources(WinPath((std::string(ORV_SOURCE_ROOT) + "/" + sub).c_str()) + L"\\", files);
        EXPECT_FALSE(files.empty()) << "no sources found in " << sub;
        for (const CString& file : files) {
            const std::string text = testfiles::ReadBytes(file);
            for (std::sregex_iterator it(text.begin(), text.end(), literal), none; it != none; ++it)
                scan.names.insert((*it)[1]);
            for (std::sregex_iterator it(text.begin(), text.end(), code), none; it != none; ++it) {
                scan.messages[(*it)[1]] = std::stoi((*it)[2]);
                scan.declaredIn[(*it)[1]] = file.Mid(file.ReverseFind(L'\\') + 1).ToUtf8();
            }
        }
    }
    return scan;
}

// What the attribute checks run over: every kind the factory makes, and the dialog, popup and menu
// elements, each with a maker of fresh objects.
struct Subject {
    std::string label;
    const Section* section;
    bool control;
    std::function<std::unique_ptr<COrvObject>()> make;
};

// A skin folder of its own beside a service object built over it: the pictures and the font the
// reference's examples name exist in it.
class SkinReferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string text = testfiles::ReadBytes(WinPath(ORV_SOURCE_ROOT "/docs/skins.md"));
        ASSERT_FALSE(text.empty()) << "docs/skins.md not found";
        ref = ReadReference(text);
        folder = testfiles::TempFolder(L"skinref");
        CreateDirectoryW(folder + L"xml", nullptr);
        std::string index = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
        index += "  <res type=\"font\" name=\"title\" font=\"Arial\" size=\"12\" bold=\"true\"/>\n";
        std::set<std::string> pictures = {"picture.png"};
        for (const auto& named : ref.examples) {
            for (const std::string& example : named.second) {
                const std::wstring value = Widen(example);
                if (value.rfind(L"skin:", 0) == 0) {
                    index += "  <res type=\"img\" name=\"" + example.substr(5) + "\" file=\"" + example.substr(5) +
                             ".bmp\"/>\n";
                    pictures.insert(example.substr(5) + ".bmp");
                } else if (std::regex_match(example, std::regex(R"([\w\\]+\.(png|bmp|gif|jpg))"))) {
                    pictures.insert(example);
                }
            }
        }
        index += "</root>\n";
        for (const std::string& picture : pictures) {
            const CString path = folder + Widen(picture).c_str();
            const int slash = path.ReverseFind(L'\\');
            CreateDirectoryW(path.Left(slash), nullptr);
            const bool gif = picture.size() > 4 && picture.compare(picture.size() - 4, 4, ".gif") == 0;
            testfiles::WriteBytes(path, gif ? testimages::GifBuilder(8, 8).Frame({0, 10}).Frame({1, 10}).Bytes()
                                            : testimages::Bmp(48, 12, [](int x, int) { return RGB(x * 5, 0, 0); }));
        }
        testfiles::WriteBytes(folder + L"xml\\resource.xml", index);
        log.reset(new testfiles::LogCapture(L"skinref.log"));
        OrvSystem::Release();
        OrvSystem::SetExePath(folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
    }

    void TearDown() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        log.reset();
        testfiles::RemoveFolder(folder);
    }

    std::vector<Subject> Subjects();

    Reference ref;
    CString folder;
    std::unique_ptr<testfiles::LogCapture> log;
    CStandInControl parent{nullptr, nullptr, L"div"};
};

}  // namespace

// Every attribute row has its name and example, and every link of the reference leads to a heading.
TEST_F(SkinReferenceTest, ReadsEveryRow) {
    for (const std::string& row : ref.faults) ADD_FAILURE() << "row without a name or example: " << row;
    EXPECT_NE(ref.ByAnchor("every-control"), nullptr) << "no \"Every control\" section";
    for (const Section& s : ref.sections)
        for (const std::string& anchor : s.includes)
            EXPECT_NE(ref.ByAnchor(anchor), nullptr)
                << s.title << " takes the attributes of #" << anchor << ", which is no section";
    for (const std::string& anchor : ref.links)
        EXPECT_EQ(ref.anchors.count(anchor), 1u) << "no heading for #" << anchor;
}

// Each registered kind has its section and no section names a kind the factory does not make.
TEST_F(SkinReferenceTest, EveryKindHasItsSection) {
    std::set<std::string> kinds;
    for (ControlFactoryInfo* info : OrvSystem::Instance()->GetControlFactories()) {
        const std::string kind = Narrow(info->GetClassName());
        kinds.insert(kind);
        EXPECT_NE(ref.ByKind(kind), nullptr) << "no section for \"" << kind << "\"";
    }
    EXPECT_FALSE(kinds.empty());
    for (const Section& s : ref.sections)
        if (!s.kind.empty()) {
            EXPECT_EQ(kinds.count(s.kind), 1u) << "section for \"" << s.kind << "\", no such kind";
        }
}

std::vector<Subject> SkinReferenceTest::Subjects() {
    std::vector<Subject> out;
    for (ControlFactoryInfo* info : OrvSystem::Instance()->GetControlFactories()) {
        const std::string kind = Narrow(info->GetClassName());
        const Section* section = ref.ByKind(kind);
        if (!section) continue;  // reported by EveryKindHasItsSection
        std::function<std::unique_ptr<COrvObject>()> make = [this, info] {
            return std::unique_ptr<COrvObject>(info->CreateControl(info->GetClassName(), nullptr, &parent));
        };
        if (!make()) {
            static std::set<std::string> noted;
            if (noted.insert(kind).second)
                std::printf("[ note ] \"%s\" cannot be made on this machine: its section is not checked\n",
                            kind.c_str());
            continue;
        }
        out.push_back({kind, section, true, make});
    }
    const std::pair<const char*, std::function<std::unique_ptr<COrvObject>()>> windows[] = {
        {"the-dialog-dlg", [] { return std::unique_ptr<COrvObject>(new CDlgBase()); }},
        {"the-popup-popup", [] { return std::unique_ptr<COrvObject>(new CDlgPopup()); }},
        {"the-menu-menu",
         [] { return std::unique_ptr<COrvObject>(new COrvMenu(OrvSystem::GetDefaultFont(CString()), 12, 0)); }},
    };
    for (const auto& w : windows) {
        const Section* section = ref.ByAnchor(w.first);
        EXPECT_NE(section, nullptr) << "no section #" << w.first;
        if (section) out.push_back({w.first, section, false, w.second});
    }
    return out;
}

// Every attribute a section lists (with those it includes) is taken with its example by a fresh
// object of its kind.
TEST_F(SkinReferenceTest, ListedAttributesAreTaken) {
    for (const Subject& subject : Subjects()) {
        for (const auto& attribute : ref.AttributesOf(*subject.section, subject.control)) {
            std::unique_ptr<COrvObject> object = subject.make();
            ASSERT_NE(object, nullptr);
            for (const auto& b : attribute.second.before)
                EXPECT_NE(object->SetAttribute(Widen(b.first).c_str(), Widen(b.second).c_str(), TRUE), E_FAIL)
                    << subject.label << " refuses " << b.first << "=\"" << b.second << "\", set before "
                    << attribute.first;
            const std::string& example = attribute.second.example;
            const int result = object->SetAttribute(Widen(attribute.first).c_str(), Widen(example).c_str(), TRUE);
            EXPECT_NE(result, E_FAIL) << subject.label << " refuses " << attribute.first << "=\"" << example << "\"";
        }
    }
}

// Every name a kind takes, among the names the sources spell and the reference lists, is listed in
// its section (or a section it includes). Each name is tried with its own examples, a few plain
// values and every example of the reference (the words of enumerations, such as `vertical`).
TEST_F(SkinReferenceTest, TakenAttributesAreListed) {
    const SourceScan scan = ScanSources();
    std::set<std::string> candidates = scan.names;
    std::vector<std::wstring> common(std::begin(kProbeValues), std::end(kProbeValues));
    for (const auto& named : ref.examples) {
        candidates.insert(named.first);
        for (const std::string& e : named.second) common.push_back(Widen(e));
    }
    for (const Subject& subject : Subjects()) {
        const std::map<std::string, Listed> listed = ref.AttributesOf(*subject.section, subject.control);
        for (const std::string& name : candidates) {
            if (listed.count(name)) continue;
            std::vector<std::wstring> values;
            const auto examples = ref.examples.find(name);
            if (examples != ref.examples.end())
                for (const std::string& e : examples->second) values.push_back(Widen(e));
            values.insert(values.end(), common.begin(), common.end());
            std::unique_ptr<COrvObject> object = subject.make();
            ASSERT_NE(object, nullptr);
            for (const std::wstring& value : values) {
                if (object->SetAttribute(Widen(name).c_str(), value.c_str(), TRUE) == E_FAIL) continue;
                ADD_FAILURE() << subject.label << " takes " << name << "=\"" << Narrow(value)
                              << "\" but its section does not list it";
                break;
            }
        }
    }
}

// The message codes the reference names are the sources' own.
TEST_F(SkinReferenceTest, MessageCodesAreReal) {
    const SourceScan scan = ScanSources();
    EXPECT_FALSE(ref.messages.empty());
    for (const auto& message : ref.messages) {
        const auto found = scan.messages.find(message.first);
        if (found == scan.messages.end()) {
            ADD_FAILURE() << message.first << " is no message code of the sources";
            continue;
        }
        EXPECT_EQ(found->second, message.second) << message.first;
    }
}

// The page says where each code is declared and how code names it: at file scope in
// core/model/CControlBase.h, or as a member of CPopupList (windows/CPopupList.h), written
// CPopupList::NAME.
TEST_F(SkinReferenceTest, MessageCodesAreNamedWhereTheyAreDeclared) {
    const std::string text = testfiles::ReadBytes(WinPath(ORV_SOURCE_ROOT "/docs/skins.md"));
    EXPECT_NE(text.find("`core/model/CControlBase.h`"), std::string::npos);
    EXPECT_NE(text.find("`windows/CPopupList.h`"), std::string::npos);
    const SourceScan scan = ScanSources();
    for (const auto& message : ref.messages) {
        const auto found = scan.declaredIn.find(message.first);
        if (found == scan.declaredIn.end()) continue;  // MessageCodesAreReal says so
        const bool member = text.find("`CPopupList::" + message.first + "`") != std::string::npos;
        EXPECT_EQ(found->second, member ? "CPopupList.h" : "CControlBase.h") << message.first;
    }
}

namespace {

// A control drawn on a blue canvas. The test pictures are opaque strips of red shades over a green
// and a blue that no title, frame or background has, so a pixel with those is one of theirs.
const BYTE kMarkGreen = 52, kMarkBlue = 86;

class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h) {
        HDC screen = GetDC(nullptr);
        dc.CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = dc.SelectObject(bitmap);
        dc.FillSolidRect(0, 0, width, height, RGB(0, 0, 255));
    }
    ~Canvas() {
        dc.SelectObject(old);
        DeleteObject(bitmap);
    }
    int PicturePixels(const CRect& rc) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                n += GetGValue(c) == kMarkGreen && GetBValue(c) == kMarkBlue ? 1 : 0;
            }
        return n;
    }
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    int width, height;
};

// A message-only window for the controls that need one (a tab control makes its pages in it).
struct HostWindow {
    HostWindow() : hwnd(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~HostWindow() {
        if (hwnd) DestroyWindow(hwnd);
    }
    HWND hwnd;
};

// One claim of the page: in the example of a section, this attribute of these elements puts a
// picture into this region; without it none is there.
struct DrawnClaim {
    const char* anchor;
    const char* element;
    const char* attribute;
    CRect region;
    const char* says;
};

const DrawnClaim kDrawnClaims[] = {
    {"tabctrl", "tab", "image", CRect(0, 0, 200, 24), "the tab's image is drawn in the strip"},
    {"tabctrl", "tab", "pos", CRect(10, 34, 58, 46), "the tab's pos places its page and the page's controls show"},
    {"treectrl", "treectrl", "img-toggle", CRect(0, 0, 8, 24), "img-toggle draws the toggle of the first row"},
    {"treectrl", "treectrl", "img-collapse", CRect(100, 0, 200, 24), "img-collapse draws the fold mark of the item"},
    {"listctrl", "listctrl", "img-scroll", CRect(192, 0, 200, 100), "img-scroll draws the bar at the right"},
    {"slider", "slider", "img-thumb", CRect(94, 0, 106, 6), "the thumb stands at the top, centred on the value"},
    {"slider", "slider", "img-back", CRect(110, 6, 200, 12), "the bar runs the width from thumb-top"},
};

}  // namespace

// The section's example, loaded as it stands, draws each picture where the page says; the same
// example without the attribute draws none there.
TEST_F(SkinReferenceTest, ExamplesDrawWhatTheySay) {
    const std::string text = testfiles::ReadBytes(WinPath(ORV_SOURCE_ROOT "/docs/skins.md"));
    const HostWindow window;
    const HWND host = window.hwnd;
    ASSERT_NE(host, nullptr);
    parent.SetRect(CRect(0, 0, 200, 120));
    for (const DrawnClaim& claim : kDrawnClaims) {
        const std::string example = ExampleOf(text, claim.anchor);
        if (example.empty()) {
            ADD_FAILURE() << "#" << claim.anchor << " gives no xml example";
            continue;
        }
        for (const std::string& picture : PicturesOf(example)) {
            const CString path = folder + Widen(picture).c_str();
            testfiles::WriteBytes(
                path, testimages::Bmp(48, 12, [](int x, int) { return RGB(x * 5, kMarkGreen, kMarkBlue); }));
        }
        int pixels[2] = {0, 0};
        const std::string variants[2] = {example, Without(example, claim.element, claim.attribute)};
        EXPECT_NE(variants[0], variants[1]) << "#" << claim.anchor << ": the example has no " << claim.attribute;
        for (int k = 0; k < 2; ++k) {
            CXmlDocument doc;
            ASSERT_TRUE(doc.LoadText(Widen(variants[k]).c_str())) << variants[k];
            CXmlNode root = doc.GetChild(Widen(claim.anchor).c_str());
            ASSERT_TRUE(root.IsValid()) << "#" << claim.anchor << ": the example is no " << claim.anchor;
            std::unique_ptr<CControlBase> control(OrvSystem::CreateControlByName(root.GetName(), host, &parent));
            ASSERT_NE(control, nullptr) << claim.anchor;
            control->Load(root, TRUE);
            Canvas canvas(200, 120);
            control->Draw(canvas.dc, CRect(0, 0, 200, 120));
            pixels[k] = canvas.PicturePixels(claim.region);
        }
        EXPECT_GT(pixels[0], 0) << "#" << claim.anchor << ": " << claim.says << ", but nothing is drawn there";
        EXPECT_EQ(pixels[1], 0) << "#" << claim.anchor << ": without " << claim.attribute
                                << " a picture is still drawn there";
    }
}

// The wheel step the list section gives is what one notch moves its example's bar.
TEST_F(SkinReferenceTest, WheelStepIsTheOneGiven) {
    const std::string text = testfiles::ReadBytes(WinPath(ORV_SOURCE_ROOT "/docs/skins.md"));
    std::smatch step;
    ASSERT_TRUE(std::regex_search(text, step, std::regex(R"(notch moves the bar's position by (\d+))")))
        << "the page gives no wheel step";
    const std::string example = ExampleOf(text, "listctrl");
    ASSERT_FALSE(example.empty()) << "#listctrl gives no xml example";
    for (const char* kind : {"listctrl", "gridctrl", "treectrl"}) {
        // The list's example, its rows made the kind's own.
        std::string xml = std::regex_replace(example, std::regex("listctrl"), kind);
        const std::regex row(R"re(<row title="(\w+)"/>)re");
        if (std::string(kind) == "treectrl") xml = std::regex_replace(xml, row, "<node><item title=\"$1\"/></node>");
        if (std::string(kind) == "gridctrl") xml = std::regex_replace(xml, row, "<row><item title=\"$1\"/></row>");
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadText(Widen(xml).c_str())) << xml;
        CXmlNode root = doc.GetChild(Widen(kind).c_str());
        ASSERT_TRUE(root.IsValid()) << kind;
        std::unique_ptr<CControlBase> control(OrvSystem::CreateControlByName(root.GetName(), nullptr, &parent));
        ASSERT_NE(control, nullptr) << kind;
        control->Load(root, TRUE);
        auto* panel = dynamic_cast<COrvPanel*>(control.get());
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->GetVScroll(), nullptr);
        EXPECT_TRUE(control->OnScroll(TRUE, TRUE, CPoint(50, 50))) << kind << ": the wheel does not scroll it";
        EXPECT_EQ(panel->GetVScroll()->GetScrollCurrentPos(), std::stoi(step[1])) << kind;
    }
}

// The default face the index section names for a program in 0x0804 and for every other language,
// on any system from Vista on, is the one the framework picks: by the program's language.
TEST_F(SkinReferenceTest, DefaultFaceFollowsTheProgramsLanguageAsThePageSays) {
    const std::string text = testfiles::ReadBytes(WinPath(ORV_SOURCE_ROOT "/docs/skins.md"));
    std::smatch chinese, other;
    ASSERT_TRUE(std::regex_search(text, chinese, std::regex(R"((\S+) when that language is 0x([0-9A-Fa-f]{4}))")))
        << "the page names no default face for a language";
    ASSERT_TRUE(std::regex_search(text, other, std::regex(R"(; ([\w ]+) for every other language)")))
        << "the page names no default face for the other languages";
    const LANGID named = static_cast<LANGID>(std::stoi(chinese[2], nullptr, 16));
    const struct {
        LANGID language;
        std::wstring face;
    } cases[] = {{named, Widen(chinese[1])}, {0x0409, Widen(other[1])}, {0x0404, Widen(other[1])}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        OrvSystem::Release();
        new OrvSystem(nullptr, c.language, L"", 7, 0, L"");
        const std::wstring expected = OrvSystem::GetOSMajorVersion() < 6 ? L"Tahoma" : c.face;
        EXPECT_EQ(std::wstring(OrvSystem::GetDefaultFont(CString()).GetString()), expected);
    }
}

// Each row of the "loglevel" table: the levels of the lines that value writes, and no others.
TEST_F(SkinReferenceTest, LogLevelsWriteWhatTheTableSays) {
    const std::string text = testfiles::ReadBytes(WinPath(ORV_SOURCE_ROOT "/docs/skins.md"));
    const int levels[] = {CLogWriter::LevelDebug, CLogWriter::LevelInfo, CLogWriter::LevelError,
                          CLogWriter::LevelCritical};
    int rows = 0;
    bool inTable = false;
    size_t start = 0;
    const CString path = testfiles::TempFolder(L"skinref-log") + L"levels.log";
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() < 2) {
            inTable = false;
            continue;
        }
        if (cells[0] == "`loglevel`") {
            inTable = true;
            continue;
        }
        if (!inTable || cells[0].find("---") == 0) continue;
        std::vector<std::string> values;
        static const std::regex piece("`([^`]*)`");
        for (std::sregex_iterator it(cells[0].begin(), cells[0].end(), piece), none; it != none; ++it)
            values.push_back((*it)[1]);
        if (cells[0].find("missing") != std::string::npos || cells[0].find("empty") != std::string::npos)
            values.push_back("");
        if (cells[0].find("a word") != std::string::npos) values.push_back("verbose");
        for (const std::string& value : values) {
            ++rows;
            DeleteFileW(path);
            ASSERT_TRUE(CLogWriter::Start(path, CString(), Widen(value).c_str(), L"", L"", L"App", L"1"));
            for (int level : levels) CLogWriter::Log(level, L"probe %d", level);
            const std::string written = testfiles::ReadBytes(path);
            for (int level : levels) {
                const std::string name = Narrow(CLogWriter::GetLevelName(level));
                const bool listed = cells[1].find(name) != std::string::npos;
                const bool found = written.find(" : probe " + std::to_string(level)) != std::string::npos;
                EXPECT_EQ(found, listed) << "loglevel \"" << value << "\": " << name
                                         << (listed ? " listed but not written" : " written but not listed");
            }
        }
    }
    EXPECT_GT(rows, 0) << "the page has no loglevel table";
    // The capture the fixture set up takes the writer back.
    CLogWriter::GetInstance()->SetLogPath(log->path);
    CLogWriter::GetInstance()->SetLogLevel(1);
    DeleteFileW(path);
    testfiles::RemoveFolder(testfiles::TempFolder(L"skinref-log"));
}
