// Reliability: mutated and random input for the XML layer, positions, colours, booleans and tree building.
#include <gtest/gtest.h>
#include "tests/core/CControlBaseTestApi.h"
#include "core/model/CStandInControl.h"
#include "core/xml/CXmlDocument.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace {
// Starting document for mutation and for the damaged files. It mixes entities, CDATA, a
// three-value pos, a tag named unknown and an area element, so small edits land close to many
// different branches.
const wchar_t kSeedXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<dlg name=\"main\"><base><button name=\"close\" pos=\"-30,0,-0,20\" tip=\"&lt;x&gt;\" "
    L"orvmsg=\"mousemove|keydown\"/>"
    L"</base><body><div name=\"panel\" pos=\"10,10,-10,-10\" show=\"1\"><text name=\"t\" pos=\"|-50,%10\" "
    L"width=\"100\" "
    L"height=\"20\" shortcut=\"ctrl+s\" cursor=\"hand\"/><area pos=\"0,0,10,10\"/><img pos=\"%50,0,%100,-0\" "
    L"disable=\"true\"/><chkbtn id=\"7\" menupos=\"1,2,-3,-4\" tabstop=\"true\"><![CDATA[x]]></chkbtn>"
    L"<edit pos=\"1,2,3\" action=\"dlg:about\" taskmsg=\"1\"/><flash pos=\"0,0\"/><unknown a=\"b\"/>"
    L"</div></body></dlg>";

const wchar_t kAlphabet[] = L"<>/=\"' ,|%-+.0123456789eEnaifx&;#\t\n!?[]abcdivpostwhg\u00e9\u4e2d";

// Applies one to four random edits, each working on the result of the previous one. The string is
// taken by value, so the caller's text stays as it was and can be mutated again.
std::wstring Mutate(std::wstring s, std::mt19937& rng) {
    std::uniform_int_distribution<int> ops(1, 4);
    int n = ops(rng);
    for (int k = 0; k < n; ++k) {
        // An earlier erase can leave nothing, and size() - 1 would then wrap to a huge upper bound
        // for the index.
        if (s.empty()) s = L"<";
        std::uniform_int_distribution<size_t> at(0, s.size() - 1);
        size_t i = at(rng);
        switch (rng() % 5) {
            case 0:
                // erase stops at the end of the string, so a count reaching past it is harmless.
                s.erase(i, 1 + rng() % 8);
                break;
            case 1:
                // The - 1 leaves out the literal's terminator, so no NUL is inserted that would
                // end the text early once it is passed on through c_str().
                s.insert(i, 1, kAlphabet[rng() % (sizeof(kAlphabet) / sizeof(wchar_t) - 1)]);
                break;
            case 2:
                s[i] = kAlphabet[rng() % (sizeof(kAlphabet) / sizeof(wchar_t) - 1)];
                break;
            case 3: {
                size_t len = std::min<size_t>(s.size() - i, 1 + rng() % 40);
                // Duplicates up to 40 characters in place, which can repeat attributes or
                // unbalance tags. substr returns a separate copy, so inserting into the same
                // string is fine.
                s.insert(i, s.substr(i, len));
                break;
            }
            default: {
                size_t j = at(rng);
                std::swap(s[i], s[j]);
                break;
            }
        }
    }
    return s;
}

// The length runs from 0 to maxLen inclusive, so callers also get empty strings and must expect
// them.
std::wstring RandomText(std::mt19937& rng, size_t maxLen) {
    std::wstring s(rng() % (maxLen + 1), L' ');
    for (auto& c : s) c = kAlphabet[rng() % (sizeof(kAlphabet) / sizeof(wchar_t) - 1)];
    return s;
}

// Builds the children of node below parent the way loaders do; returns the number of controls made.
int BuildChildren(CXmlNode node, CControlBase* parent, int depth) {
    // Bounds the recursion: nodes are handled at depths 0 to 64, and anything nested deeper is
    // ignored and not counted.
    if (depth > 64) return 0;
    int made = 0;
    for (CXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        CControlBase* c = OrvSystem::CreateControlByName(child.GetName(), nullptr, parent);
        // When no control is made for a tag, its whole subtree is skipped too, because the
        // recursion below is never reached.
        if (!c) continue;
        ++made;
        c->Load(child, TRUE);
        // Areas go into a list of their own instead of through AddControl, but they still count as
        // made and their children are still built.
        if (c->IsClass(L"area"))
            parent->GetAreaControls().push_back(c);
        else
            parent->AddControl(c);
        made += BuildChildren(child, c, depth + 1);
    }
    return made;
}

int CountCommas(const std::wstring& s) { return static_cast<int>(std::count(s.begin(), s.end(), L',')); }

class FuzzInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory table belongs to a shared instance, so its state carries over between tests.
        // Any count other than 33 causes a release and a fresh registration; the number has to
        // follow the set of built-in controls.
        if (OrvSystem::Instance()->GetControlFactories().size() != 33) {
            OrvSystem::Instance()->ReleaseControlFactories();
            OrvSystem::Instance()->RegisterBuiltinControls();
        }
    }
};
}  // namespace

TEST_F(FuzzInputTest, MutatedXmlNeverBreaksParsingOrTreeBuilding) {
    // The fixed seed makes a failing round repeatable with the same standard library;
    // uniform_int_distribution may give other values in another one.
    std::mt19937 rng(20261216);
    int parsed = 0, built = 0;
    std::wstring text = kSeedXml;
    for (int round = 0; round < 1500; ++round) {
        // Rounds 0, 3, 6 and so on restart from the seed document, while the others drift further
        // from the last text that parsed.
        std::wstring input = (round % 3 == 0) ? Mutate(kSeedXml, rng) : Mutate(text, rng);
        // Duplication can add up to 160 characters a round, so the accumulated text needs a cap.
        if (input.size() > 8000) input.resize(8000);
        CXmlDocument doc;
        if (!doc.LoadText(input.c_str())) {
            EXPECT_FALSE(doc.GetChild(L"dlg").IsValid());  // a failed parse leaves no tree
            continue;
        }
        ++parsed;
        text = input;  // keep walking from texts that still parse
        // Declared before root so that it is destroyed after it and the parent outlives the
        // control pointing to it.
        CRecordingParent top(CRect(0, 0, 640, 480));
        CStandInControl root(nullptr, &top, L"div");
        root.SetControlRect(CRect(0, 0, 640, 480));
        for (CXmlNode n = doc.GetChild(L"dlg"); n.IsValid(); n = n.GetNextNamedSibling(L"dlg")) {
            built += BuildChildren(n.GetChild(L"base"), &root, 0);
            built += BuildChildren(n.GetChild(L"body"), &root, 0);
        }
        root.UpdatePosition();
        // The lookup results are ignored, since a mutation may have removed the name or the id 7;
        // the calls only have to survive whatever tree was built.
        root.GetControl(L"panel");
        root.GetControl(7u);
        if (!root.GetControls().empty()) root.RemoveControl(root.GetControls().front());
    }
    // These floors keep the test from passing when nearly every input is rejected and the tree
    // code hardly runs.
    EXPECT_GT(parsed, 100);
    EXPECT_GT(built, 100);
}

TEST_F(FuzzInputTest, RandomFileBytesNeverBreakLoading) {
    WCHAR dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    CString path = CString(dir) + L"orv_fuzz_bytes.xml";
    std::mt19937 rng(11);
    const std::string seed = CString(kSeedXml).ToUtf8();
    const char* boms[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xFF\xFE\x00\x00", "\x00\x00\xFE\xFF"};
    for (int round = 0; round < 150; ++round) {
        std::string bytes = boms[rng() % 6];
        // Odd rounds use a cut-off piece of the seed with four bytes overwritten, which stays
        // close to XML; even rounds use up to 599 random bytes.
        if (round % 2) {
            bytes += seed.substr(0, rng() % seed.size());
            for (int k = 0; k < 4; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
        } else {
            for (size_t n = rng() % 600; n > 0; --n) bytes += static_cast<char>(rng());
        }
        // Binary mode keeps newline bytes from being translated, and each round truncates the
        // previous content.
        FILE* f = _wfopen(path, L"wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        CXmlDocument doc;
        if (doc.LoadFile(path, pugi::parse_default, static_cast<unsigned int>(rng() % 12))) {
            for (CXmlNode n = doc.GetChild(L"dlg").GetFirstChild(); n.IsValid(); n = n.GetNextSibling()) n.GetName();
        } else {
            EXPECT_FALSE(doc.GetChild(L"dlg").IsValid());
        }
    }
    DeleteFileW(path);
}

TEST_F(FuzzInputTest, RandomPositionsFollowTheTokenCountRule) {
    std::mt19937 rng(7);
    CRecordingParent parent(CRect(-50, -50, 300, 200));
    for (int i = 0; i < 4000; ++i) {
        std::wstring pos = RandomText(rng, 40);
        // Every fourth text gets an exponent from 1e0 to 1e399, the upper end of which overflows a
        // double. The added comma also raises the token count by one.
        if (i % 4 == 0) pos = L"1e" + std::to_wstring(rng() % 400) + L"," + pos;
        CStandInControl c(nullptr, &parent, L"button");
        if (i % 2) c.OnAttributeWidth(RandomText(rng, 6).c_str(), TRUE);
        // A known rectangle, so that a position which should be ignored can be seen to have
        // changed nothing.
        c.SetControlRect(CRect(1, 2, 3, 4));
        int r = c.OnAttributePos(pos.c_str(), i % 3 == 0);
        if (pos.empty()) {
            EXPECT_EQ(r, E_FAIL);
            continue;
        }
        EXPECT_EQ(r, i % 3 == 0 ? 1 : 0);
        int commas = CountCommas(pos);
        // Two tokens or at least four set a position. For example, "1,2,3" has two commas, so the
        // rectangle must remain 1,2,3,4, while "5,6" has one and applies.
        bool applies = commas == 1 || commas >= 3;
        if (!applies) {
            EXPECT_EQ(c.GetRect(), CRect(1, 2, 3, 4)) << CString(pos.c_str()).ToUtf8();
        }
        c.OnAttributeMenuPos(pos.c_str(), TRUE);
        // However many tokens the text holds, no more than four menu position values may be kept.
        EXPECT_LE(CControlBaseTestApi::MenuPosCount(&c), 4);
        EXPECT_EQ(c.SetPositionWithParent(CRect(0, 0, 10, 10)), applies ? TRUE : FALSE);
    }
}

TEST_F(FuzzInputTest, RandomColoursAndBooleans) {
    std::mt19937 rng(99);
    for (int i = 0; i < 4000; ++i) {
        std::wstring v = RandomText(rng, 24);
        Gdiplus::Color c = ParseColor(v.c_str(), 0x11223344);
        if (v.empty()) {
            EXPECT_EQ(c.GetValue(), 0x11223344u);
        }
        // Finds the third comma, after which the alpha part would begin. In "1,2,3," it is at
        // index 5 of 6 characters, so nothing follows and the colour must be opaque.
        size_t third = std::wstring::npos;
        int commas = 0;
        for (size_t k = 0; k < v.size(); ++k)
            if (v[k] == L',' && ++commas == 3) {
                third = k;
                break;
            }
        bool alphaGiven = third != std::wstring::npos && third + 1 < v.size();
        if (!v.empty() && !alphaGiven) {
            EXPECT_EQ(c.GetA(), 255) << CString(v.c_str()).ToUtf8();
        }
        // Results are dropped here because random text gives no simple expected value; the calls
        // only need to return.
        ParseHexColorRef(v.c_str());
        ParseHex(v.c_str(), static_cast<int>(rng() % 10));
        BOOL b = ParseBool(v.c_str());
        // Checks one direction only: a true result must come from "true" or from a digit after at
        // most one sign. "+5" may be true, but " 1" may not.
        if (b && v != L"true") {
            size_t k = (v[0] == L'+' || v[0] == L'-') ? 1 : 0;
            EXPECT_TRUE(k < v.size() && iswdigit(v[k])) << CString(v.c_str()).ToUtf8();
        }
    }
}

TEST_F(FuzzInputTest, RandomAttributeValuesForEveryKnownName) {
    const LPCWSTR names[] = {L"id",     L"name",     L"show",    L"disable", L"response",  L"tabstop",
                             L"drag",   L"dropfile", L"pos",     L"width",   L"height",    L"menupos",
                             L"action", L"taskmsg",  L"img-ecm", L"tip",     L"tip-width", L"shortcut",
                             L"cursor", L"orvmsg",   L"bogus",   L""};
    std::mt19937 rng(3);
    CRecordingParent parent(CRect(0, 0, 100, 100));
    // One control takes all 6000 values, so each attribute is set on top of whatever state the
    // earlier ones left.
    CStandInControl c(nullptr, &parent, L"button");
    for (int i = 0; i < 6000; ++i) {
        LPCWSTR name = names[rng() % (sizeof(names) / sizeof(names[0]))];
        std::wstring value = RandomText(rng, 16);
        int r = c.SetAttribute(name, value.c_str(), TRUE);
        if (wcscmp(name, L"bogus") == 0 || !*name) {
            EXPECT_EQ(r, E_FAIL);
        } else if (value.empty() && (wcscmp(name, L"pos") == 0 || wcscmp(name, L"cursor") == 0)) {
            EXPECT_EQ(r, E_FAIL);
        } else if (!value.empty()) {
            EXPECT_GE(r, 0) << CString(name).ToUtf8();
        }
    }
}
