// Benchmark: builds a 10,000-control tree of the factory's real control kinds from one XML text and
// prints the time against the parse of the same text, and the heap taken per control, per kind.
// Kinds the factory still makes as placeholders (CStandInControl) draw and load nothing of their
// own, so they are left out and named.
#include "bench/BenchClock.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "core/model/CStandInControl.h"
#include "core/xml/CXmlDocument.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
size_t g_liveBytes = 0;
size_t g_allocations = 0;
}  // namespace

// Counting allocator: every block carries its size in front.
void* operator new(size_t size) {
    size_t* p = static_cast<size_t*>(std::malloc(size + sizeof(size_t) * 2));
    if (!p) throw std::bad_alloc();
    p[0] = size;
    g_liveBytes += size;
    ++g_allocations;
    return p + 2;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* ptr) noexcept {
    if (!ptr) return;
    size_t* p = static_cast<size_t*>(ptr) - 2;
    g_liveBytes -= p[0];
    std::free(p);
}
void operator delete[](void* ptr) noexcept { operator delete(ptr); }
void operator delete(void* ptr, size_t) noexcept { operator delete(ptr); }
void operator delete[](void* ptr, size_t) noexcept { operator delete(ptr); }

namespace {
// The kinds the tree is meant to hold; which of them are real is asked of the factory at run time.
const wchar_t* const kWantedKinds[] = {L"button", L"text",    L"img",    L"chkbtn",   L"edit", L"progress",
                                       L"area",   L"linkbtn", L"slider", L"combobox", L"rect", L"imgbtn"};
// The panels' container kind: the tree's shape, whatever the factory makes for it.
const wchar_t kPanelKind[] = L"div";
const int kPanels = 100;
const int kPerPanel = 99;  // 100 panels + 9,900 children = 10,000 controls
const int kRounds = 7;

// Whether the factory makes the kind as a class of its own rather than as a placeholder.
bool IsRealKind(LPCWSTR kind, CControlBase* parent) {
    CControlBase* c = OrvSystem::CreateControlByName(kind, nullptr, parent);
    const bool real = c && !dynamic_cast<CStandInControl*>(c);
    delete c;
    return real;
}

// The panels, each holding kPerPanel controls of the kinds in turn (none when kinds is empty).
std::wstring MakeXml(const std::vector<std::wstring>& kinds) {
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"bench\"><body>\n";
    int n = 0;
    for (int p = 0; p < kPanels; ++p) {
        xml += L"<" + std::wstring(kPanelKind) + L" name=\"panel" + std::to_wstring(p) + L"\" pos=\"0," +
               std::to_wstring(p * 30) + L",-0,30\" show=\"1\">\n";
        for (int c = 0; c < kPerPanel && !kinds.empty(); ++c, ++n) {
            xml += L"  <" + kinds[n % kinds.size()];
            xml += L" name=\"c" + std::to_wstring(n) + L"\" pos=\"" + std::to_wstring(c * 7 % 300) + L",|-" +
                   std::to_wstring(c % 10) + L",%" + std::to_wstring(50 + c % 50) + L",-2\"";
            if (n % 3 == 0) xml += L" tip=\"Item number " + std::to_wstring(n) + L"\"";
            if (n % 4 == 0) xml += L" width=\"80\" height=\"20\" tabstop=\"true\"";
            if (n % 5 == 0) xml += L" action=\"dlg:about\" shortcut=\"ctrl+s\"";
            if (n % 7 == 0) xml += L" orvmsg=\"mousemove|keydown\" cursor=\"hand\"";
            xml += L" disable=\"0\"/>\n";
        }
        xml += L"</" + std::wstring(kPanelKind) + L">\n";
    }
    xml += L"</body></dlg>\n";
    return xml;
}

// The heap and time a build took for the controls inside the panels, split at the moment each
// control is made; the panels themselves are not counted.
struct Tally {
    int controls = 0;
    size_t madeBytes = 0, madeAllocations = 0;      // the objects as the factory made them
    size_t loadedBytes = 0, loadedAllocations = 0;  // what Load and AddControl added
    double madeSeconds = 0, loadedSeconds = 0;      // with a clock read around each step
};

template <bool kTally>
int BuildChildren(CXmlNode node, CControlBase* parent, Tally* tally) {
    int made = 0;
    for (CXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        const bool counted = kTally && wcscmp(child.GetName(), kPanelKind) != 0;
        size_t bytes0 = 0, allocations0 = 0;
        double t0 = 0;
        if (counted) bytes0 = g_liveBytes, allocations0 = g_allocations, t0 = BenchSeconds();
        CControlBase* c = OrvSystem::CreateControlByName(child.GetName(), nullptr, parent);
        if (!c) continue;
        size_t bytes1 = 0, allocations1 = 0;
        double t1 = 0;
        if (counted) bytes1 = g_liveBytes, allocations1 = g_allocations, t1 = BenchSeconds();
        ++made;
        c->Load(child, TRUE);
        if (c->IsClass(L"area"))
            parent->GetAreaControls().push_back(c);
        else
            parent->AddControl(c);
        if (counted) {
            tally->madeSeconds += t1 - t0;
            tally->loadedSeconds += BenchSeconds() - t1;
            ++tally->controls;
            tally->madeBytes += bytes1 - bytes0;
            tally->madeAllocations += allocations1 - allocations0;
            tally->loadedBytes += g_liveBytes - bytes1;
            tally->loadedAllocations += g_allocations - allocations1;
        }
        made += BuildChildren<kTally>(child, c, tally);
    }
    return made;
}

// The tree's container, made before any timing: it stands for the dialog that holds a tree.
CStandInControl* NewRoot() {
    CStandInControl* root = new CStandInControl(nullptr, nullptr, kPanelKind);
    root->SetControlRect(CRect(0, 0, 1024, 3000));
    return root;
}

std::wstring Joined(const std::vector<std::wstring>& names) {
    std::wstring out;
    for (const std::wstring& n : names) out += (out.empty() ? L"" : L", ") + n;
    return out.empty() ? L"none" : out;
}

}  // namespace

int main() {
    OrvSystem::Instance();

    // Which kinds are real is the factory's answer, not this file's.
    std::vector<std::wstring> real, placeholders;
    CStandInControl* probeParent = NewRoot();
    for (const wchar_t* kind : kWantedKinds) (IsRealKind(kind, probeParent) ? real : placeholders).push_back(kind);
    const bool panelsReal = IsRealKind(kPanelKind, probeParent);
    delete probeParent;
    std::printf("kinds asked of the factory: %zu\n", sizeof(kWantedKinds) / sizeof(kWantedKinds[0]));
    std::printf("  real, measured:         %ls\n", Joined(real).c_str());
    std::printf("  placeholders, left out: %ls\n", Joined(placeholders).c_str());
    if (real.empty()) {
        std::printf("no real kind to measure\n");
        return 1;
    }
    const std::wstring xml = MakeXml(real);
    const std::wstring panelsOnly = MakeXml(std::vector<std::wstring>());

    // Both sides are timed without their teardown, which is timed on its own; the first round (the
    // process's first parse and build) is printed beside the best.
    Figure parse, build, total, parseTeardown, treeTeardown, panelBuild;
    int controls = 0;
    double bytesPerControl = 0, allocsPerControl = 0;
    for (int r = 0; r < kRounds; ++r) {
        std::unique_ptr<CXmlDocument> parsed(new CXmlDocument);
        double t0 = BenchSeconds();
        if (!parsed->LoadText(xml.c_str())) {
            std::printf("parse failed\n");
            return 1;
        }
        parse.Add(BenchSeconds() - t0);
        t0 = BenchSeconds();
        parsed.reset();
        parseTeardown.Add(BenchSeconds() - t0);

        CStandInControl* root = NewRoot();
        CXmlDocument doc;
        const size_t bytesBefore = g_liveBytes, allocsBefore = g_allocations;
        const double t2 = BenchSeconds();
        doc.LoadText(xml.c_str());
        const double t3 = BenchSeconds();
        const size_t docBytes = g_liveBytes - bytesBefore, docAllocs = g_allocations - allocsBefore;
        controls = BuildChildren<false>(doc.GetChild(L"dlg").GetChild(L"body"), root, nullptr);
        const double t4 = BenchSeconds();
        build.Add(t4 - t3);
        total.Add(t4 - t2);
        bytesPerControl = static_cast<double>(g_liveBytes - bytesBefore - docBytes) / controls;
        allocsPerControl = static_cast<double>(g_allocations - allocsBefore - docAllocs) / controls;
        const double t5 = BenchSeconds();
        delete root;
        treeTeardown.Add(BenchSeconds() - t5);

        // The empty panels alone: their part of the build.
        CXmlDocument panelDoc;
        panelDoc.LoadText(panelsOnly.c_str());
        CStandInControl* panelRoot = NewRoot();
        t0 = BenchSeconds();
        BuildChildren<false>(panelDoc.GetChild(L"dlg").GetChild(L"body"), panelRoot, nullptr);
        panelBuild.Add(BenchSeconds() - t0);
        delete panelRoot;
    }

    std::printf(
        "controls built: %d: %d of the real kinds in %d panels (XML text %zu characters); no image is "
        "named, so none is loaded\n",
        controls, kPanels * kPerPanel, kPanels, xml.size());
    std::printf("panels: \"%ls\", %s; building them empty takes %.3f ms first, %.3f ms best\n", kPanelKind,
                panelsReal ? "a real kind" : "still a placeholder, built with the tree as its shape (1 control in 100)",
                panelBuild.cold * 1000, panelBuild.best * 1000);
    std::printf("root: a placeholder \"%ls\" made outside the timing, as the dialog holding a tree is\n", kPanelKind);
    std::printf("                          first round   best of %d\n", kRounds);
    std::printf("pugixml parse:            %8.3f ms  %8.3f ms\n", parse.cold * 1000, parse.best * 1000);
    std::printf("tree build from document: %8.3f ms  %8.3f ms  ratio to parse %.2fx first, %.2fx best (target <= 3x)\n",
                build.cold * 1000, build.best * 1000, build.cold / parse.cold, build.best / parse.best);
    std::printf("parse + build:            %8.3f ms  %8.3f ms  ratio to parse %.2fx best\n", total.cold * 1000,
                total.best * 1000, total.best / parse.best);
    std::printf("left out of the figures above, timed on their own:\n");
    std::printf("  document teardown:      %8.3f ms  %8.3f ms\n", parseTeardown.cold * 1000, parseTeardown.best * 1000);
    std::printf("  tree teardown:          %8.3f ms  %8.3f ms\n", treeTeardown.cold * 1000, treeTeardown.best * 1000);
    std::printf("(the first round's parse is the process's first; the build side's parse then finds pugixml warm)\n");
    std::printf(
        "heap per control, whole tree with its panels (document not counted): %.1f bytes requested, %.1f "
        "allocations (target <= 1024); with 16 bytes of allocator overhead per block: %.1f\n",
        bytesPerControl, allocsPerControl, bytesPerControl + 16 * allocsPerControl);
    BenchVerdict("control_tree", "tree build / parse (best)", build.best / parse.best, 3);
    BenchVerdict("control_tree", "heap bytes per control", bytesPerControl, 1024);

    // Per kind: the same tree with every control of that one kind.
    std::printf(
        "per control by kind, a tree of %d of that kind in the same panels (made = the object as the factory "
        "made it, loaded = what Load and AddControl added; times of one first build, a clock read around each "
        "step):\n",
        kPanels * kPerPanel);
    for (const std::wstring& kind : real) {
        const std::wstring one = MakeXml(std::vector<std::wstring>{kind});
        CXmlDocument doc;
        doc.LoadText(one.c_str());
        CStandInControl* root = NewRoot();
        Tally tally;
        BuildChildren<true>(doc.GetChild(L"dlg").GetChild(L"body"), root, &tally);
        delete root;
        const int n = tally.controls;
        if (n <= 0) {
            std::printf("  %-8ls none built\n", kind.c_str());
            continue;
        }
        const double madeBytes = static_cast<double>(tally.madeBytes) / n;
        const double madeAllocs = static_cast<double>(tally.madeAllocations) / n;
        const double loadedBytes = static_cast<double>(tally.loadedBytes) / n;
        const double loadedAllocs = static_cast<double>(tally.loadedAllocations) / n;
        std::printf(
            "  %-8ls heap: made %.1f bytes in %.1f allocations, loaded %.1f bytes in %.1f allocations; "
            "total %.1f bytes, %.1f with 16 bytes per block\n",
            kind.c_str(), madeBytes, madeAllocs, loadedBytes, loadedAllocs, madeBytes + loadedBytes,
            madeBytes + loadedBytes + 16 * (madeAllocs + loadedAllocs));
        std::printf("  %-8ls time: made %.2f us, loaded %.2f us\n", kind.c_str(), tally.madeSeconds / n * 1e6,
                    tally.loadedSeconds / n * 1e6);
    }
    return 0;
}
