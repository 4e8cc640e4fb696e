// Benchmark: builds a 10,000-control tree of the factory's real control kinds from one XML text and
// prints the time against the parse of the same text, and the heap taken per control, per kind.
// The tree is built as a dialog builds its body: the factory makes each element of the body with
// the host window, the control loads itself (a panel builds its own children) and is kept.
// Kinds the factory still makes as placeholders (CStandInControl) draw and load nothing of their
// own, so they are left out and named.
#include "bench/BenchClock.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "core/drawing/CRenderCache.h"
#include "core/model/CStandInControl.h"
#include "controls/containers/COrvPanel.h"
#include "core/xml/CXmlDocument.h"
#include "core/system/OrvSystem.h"
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
size_t g_liveBytes = 0;
size_t g_allocations = 0;

// The heap traffic of one build, in order, to be replayed alone: a block made (its size) or freed
// (size 0). Kept in memory of its own from malloc, so recording allocates nothing counted.
struct HeapEvent {
    void* block;
    size_t size;
};
const size_t kMaxEvents = 1 << 20;
HeapEvent* g_events = nullptr;
size_t g_eventCount = 0;
bool g_recording = false;
bool g_eventsLost = false;

void Record(void* block, size_t size) {
    if (!g_recording) return;
    if (g_eventCount < kMaxEvents)
        g_events[g_eventCount++] = HeapEvent{block, size};
    else
        g_eventsLost = true;
}
}  // namespace

// Counting allocator. A block's size is asked of the C library's heap (_msize) when it is freed,
// so a block is exactly what the program asked for: a header of the benchmark's own in front of
// each block would add to the heap the tree takes (and to its time, where fresh memory costs by
// the byte) what the parse side, whose blocks pugixml takes from malloc, never pays.
void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_liveBytes += _msize(p);
    ++g_allocations;
    Record(p, size ? size : 1);
    return p;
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
// These operators are the program's own new and delete: the blocks they free come from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* ptr) noexcept {
    if (!ptr) return;
    Record(ptr, 0);
    g_liveBytes -= _msize(ptr);
    std::free(ptr);
}
#pragma GCC diagnostic pop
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

// The host window a dialog would be: the factory gives it to every control, and a panel hands it
// on to the children it builds. Never shown.
HWND HostWindow() {
    static const HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1024, 3000, nullptr, nullptr,
                                             GetModuleHandleW(nullptr), nullptr);
    return host;
}

// What a dialog does with its body: each element made by the factory, loaded (a panel builds its
// own children from its element as it loads) and kept by its parent. The number of elements made,
// the panels' children included.
int BuildBody(CXmlNode body, CControlBase* parent) {
    int made = 0;
    for (CXmlNode e = body.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
        CControlBase* c = OrvSystem::CreateControlByName(e.GetName(), HostWindow(), parent);
        if (!c) continue;
        c->Load(e, TRUE);
        if (c->IsClass(L"area"))
            parent->GetAreaControls().push_back(c);
        else
            parent->AddControl(c);
        ++made;
        if (COrvPanel* panel = dynamic_cast<COrvPanel*>(c)) {
            // Its children less its own two bars.
            made += static_cast<int>(panel->GetControls().size() + panel->GetAreaControls().size());
            made -= (panel->GetVScroll() ? 1 : 0) + (panel->GetHScroll() ? 1 : 0);
        }
    }
    return made;
}

// Every control object in the tree below root, the ones controls make for themselves (bars,
// arrow buttons) included.
int CountObjects(CControlBase* root) {
    int n = 0;
    for (CControlBase* c : root->GetControls()) n += 1 + CountObjects(c);
    for (CControlBase* c : root->GetAreaControls()) n += 1 + CountObjects(c);
    return n;
}

// The objects an empty panel makes for itself: its bars and their arrow buttons.
int CountObjectsOfEmptyPanel() {
    static const int n = [] {
        CControlBase* panel = OrvSystem::CreateControlByName(kPanelKind, HostWindow(), nullptr);
        const int count = panel ? CountObjects(panel) : 0;
        delete panel;
        return count;
    }();
    return n;
}

// The tree's container, made before any timing: it stands for the dialog that holds a tree.
CStandInControl* NewRoot() {
    CStandInControl* root = new CStandInControl(HostWindow(), nullptr, kPanelKind);
    root->SetControlRect(CRect(0, 0, 1024, 3000));
    return root;
}

// One kind's controls built in two passes, each timed and counted as a whole: first every control
// made by its panel's factory call, then every one loaded and added, as the panel's own loading
// does. The panels are made and loaded empty beforehand; their extent and bars, which the panel's
// loading updates once at its end, are left out.
struct Split {
    int controls = 0;
    size_t madeBytes = 0, madeAllocations = 0;
    size_t loadedBytes = 0, loadedAllocations = 0;
    double madeSeconds = 0, loadedSeconds = 0;
};

Split BuildInPasses(CXmlNode body, CXmlNode emptyBody, CControlBase* root) {
    Split split;
    std::vector<std::pair<COrvPanel*, CXmlNode>> panels;
    for (CXmlNode p = body.GetFirstChild(), q = emptyBody.GetFirstChild(); p.IsValid() && q.IsValid();
         p = p.GetNextSibling(), q = q.GetNextSibling()) {
        COrvPanel* panel = dynamic_cast<COrvPanel*>(OrvSystem::CreateControlByName(p.GetName(), HostWindow(), root));
        if (!panel) continue;
        panel->Load(q, TRUE);
        root->AddControl(panel);
        panels.emplace_back(panel, p);
    }
    std::vector<std::pair<CControlBase*, CXmlNode>> made;
    made.reserve(static_cast<size_t>(kPanels * kPerPanel));
    size_t bytes0 = g_liveBytes, allocations0 = g_allocations;
    double t0 = BenchSeconds();
    for (const auto& p : panels) {
        for (CXmlNode e = p.second.GetFirstChild(); e.IsValid(); e = e.GetNextSibling()) {
            if (CControlBase* c = p.first->CreateControlByName(e.GetName())) made.emplace_back(c, e);
        }
    }
    double t1 = BenchSeconds();
    split.madeBytes = g_liveBytes - bytes0;
    split.madeAllocations = g_allocations - allocations0;
    split.madeSeconds = t1 - t0;
    bytes0 = g_liveBytes, allocations0 = g_allocations;
    t0 = BenchSeconds();
    for (const auto& m : made) {
        CControlBase* c = m.first;
        c->Load(m.second, TRUE);
        CControlBase* parent = static_cast<CControlBase*>(c->GetParent());
        if (c->IsClass(L"area"))
            parent->GetAreaControls().push_back(c);
        else
            parent->AddControl(c);
    }
    t1 = BenchSeconds();
    split.loadedBytes = g_liveBytes - bytes0;
    split.loadedAllocations = g_allocations - allocations0;
    split.loadedSeconds = t1 - t0;
    split.controls = static_cast<int>(made.size());
    return split;
}

// The recorded heap traffic made again with malloc and free alone, in the same order and sizes:
// the part of a build's time that its memory takes on this system, without any of the work. The
// seconds it took; the blocks still held at the end are freed outside the timing.
double ReplayHeap() {
    const size_t n = g_eventCount;
    std::vector<size_t> freedFrom(n, SIZE_MAX);
    {
        std::unordered_map<void*, size_t> open;
        open.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            if (g_events[i].size) {
                open[g_events[i].block] = i;
            } else {
                auto it = open.find(g_events[i].block);
                if (it == open.end()) continue;
                freedFrom[i] = it->second;
                open.erase(it);
            }
        }
    }
    std::vector<void*> made(n, nullptr);
    const double t0 = BenchSeconds();
    for (size_t i = 0; i < n; ++i) {
        if (g_events[i].size) {
            made[i] = std::malloc(g_events[i].size);
        } else if (freedFrom[i] != SIZE_MAX) {
            std::free(made[freedFrom[i]]);
            made[freedFrom[i]] = nullptr;
        }
    }
    const double seconds = BenchSeconds() - t0;
    for (void* p : made) std::free(p);
    return seconds;
}

// Draws every control of the tree below c alone, children before their parent (whose drawing would
// otherwise make theirs), and adds up, by kind, the GDI objects each drawing left the images it
// keeps holding (render caches, the text's layers); a control counts as drawn when it keeps one.
struct KindObjects {
    int controls = 0;
    long objects = 0;
};
void DrawEachAlone(CControlBase* c, CDC& dc, std::map<std::wstring, KindObjects>& kinds) {
    for (CControlBase* child : c->GetControls()) DrawEachAlone(child, dc, kinds);
    for (CControlBase* area : c->GetAreaControls()) DrawEachAlone(area, dc, kinds);
    const long before = CRenderCache::LiveHandles();
    c->Draw(dc, c->GetRect());
    const long made = CRenderCache::LiveHandles() - before;
    if (made <= 0) return;
    KindObjects& k = kinds[c->GetClassName()];
    k.objects += made;
    ++k.controls;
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
    Figure parse, build, total, parseTeardown, treeTeardown, panelBuild, heapAlone;
    g_events = static_cast<HeapEvent*>(std::malloc(kMaxEvents * sizeof(HeapEvent)));
    int controls = 0, objects = 0;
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
        g_eventCount = 0;
        g_recording = g_events != nullptr;
        controls = BuildBody(doc.GetChild(L"dlg").GetChild(L"body"), root);
        g_recording = false;
        const double t4 = BenchSeconds();
        build.Add(t4 - t3);
        total.Add(t4 - t2);
        bytesPerControl = static_cast<double>(g_liveBytes - bytesBefore - docBytes) / controls;
        allocsPerControl = static_cast<double>(g_allocations - allocsBefore - docAllocs) / controls;
        objects = CountObjects(root);
        const double t5 = BenchSeconds();
        delete root;
        treeTeardown.Add(BenchSeconds() - t5);
        // After the teardown, so the replay finds the heap as the build found it.
        if (g_events && !g_eventsLost) heapAlone.Add(ReplayHeap());

        // The empty panels alone: their part of the build.
        CXmlDocument panelDoc;
        panelDoc.LoadText(panelsOnly.c_str());
        CStandInControl* panelRoot = NewRoot();
        t0 = BenchSeconds();
        BuildBody(panelDoc.GetChild(L"dlg").GetChild(L"body"), panelRoot);
        panelBuild.Add(BenchSeconds() - t0);
        delete panelRoot;
    }

    std::printf(
        "controls built: %d: %d of the real kinds in %d panels (XML text %zu characters); no image is "
        "named, so none is loaded\n",
        controls, kPanels * kPerPanel, kPanels, xml.size());
    std::printf(
        "control objects in the tree: %d (a panel makes its two bars, a bar its two arrow buttons, a text its bar)\n",
        objects);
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
    if (heapAlone.best >= 0) {
        size_t made = 0, freed = 0;
        for (size_t i = 0; i < g_eventCount; ++i) (g_events[i].size ? made : freed) += 1;
        std::printf(
            "of the build, its heap traffic alone (the same %zu blocks made and %zu freed, in the same order and "
            "sizes, with malloc and free and no other work): %.3f ms first, %.3f ms best, %.2fx the parse best\n",
            made, freed, heapAlone.cold * 1000, heapAlone.best * 1000, heapAlone.best / parse.best);
    } else {
        std::printf("the build's heap traffic was not recorded (more than %zu events)\n", kMaxEvents);
    }
    BenchVerdict("control_tree", "tree build / parse (best)", build.best / parse.best, 3);

    // The same tree drawn: the GDI objects its render caches hold while it stands, counted by the
    // caches themselves (the system's own count is not answered everywhere).
    {
        const long before = CRenderCache::LiveHandles();
        CStandInControl* root = NewRoot();
        CXmlDocument doc;
        doc.LoadText(xml.c_str());
        BuildBody(doc.GetChild(L"dlg").GetChild(L"body"), root);
        std::map<std::wstring, KindObjects> kinds;
        {
            Surface surface(1024, 3000, RGB(240, 240, 240));
            CDC dc(surface.dc, FALSE);
            for (CControlBase* c : root->GetControls()) DrawEachAlone(c, dc, kinds);
        }
        long cacheObjects = 0;
        int drawn = 0;
        for (const auto& k : kinds) {
            cacheObjects += k.second.objects;
            drawn += k.second.controls;
        }
        const long held = CRenderCache::LiveHandles() - before;
        const int inTree = CountObjects(root);
        delete root;
        const long left = CRenderCache::LiveHandles() - before;
        const double perControl = drawn ? static_cast<double>(cacheObjects) / drawn : 99;
        std::printf(
            "the tree drawn: %d of its %d control objects keep images; they hold %ld GDI objects, %.3f per drawn "
            "control (target <= 1.1), and %ld after the tree is gone; tree build / parse %.2fx best beside it\n"
            "  (counted by the kept images themselves: render caches, the text's and the scroll bars' layers; "
            "not the system's count, which Wine does not answer, nor a dialog's paint buffer; the three objects "
            "a thread's caches share are counted with the first control drawn)\n",
            drawn, inTree, held, perControl, left, build.best / parse.best);
        for (const auto& k : kinds)
            std::printf("  %-10ls %5d drawn, %.2f objects each\n", k.first.c_str(), k.second.controls,
                        static_cast<double>(k.second.objects) / k.second.controls);
        BenchVerdict("control_tree", "GDI objects per drawn control", perControl, 1.1);
    }
    // The build's own work over its heap traffic: no floor, since the heap the tree takes can still
    // shrink.
    if (heapAlone.best >= 0)
        std::printf(
            "tree build over its heap traffic alone: %.3f ms first, %.3f ms best, %.2fx the parse best (the heap "
            "alone %.2fx; not a floor, the tree's heap can still shrink)\n",
            (build.cold - heapAlone.cold) * 1000, (build.best - heapAlone.best) * 1000,
            (build.best - heapAlone.best) / parse.best, heapAlone.best / parse.best);
    BenchVerdict("control_tree", "heap bytes per control", bytesPerControl, 1024);

    // Per kind: the same tree with every control of that one kind, built in two timed passes.
    const int kSplitRounds = 3;
    std::printf(
        "per control by kind, a tree of %d of that kind in the same panels, in two passes timed as a whole "
        "(made = the factory's call of the panel, loaded = Load and the add to the panel; best of %d rounds; "
        "objects = the controls each element makes, its own bars and arrow buttons included):\n",
        kPanels * kPerPanel, kSplitRounds);
    CXmlDocument emptyDoc;
    emptyDoc.LoadText(panelsOnly.c_str());
    const CXmlNode emptyBody = emptyDoc.GetChild(L"dlg").GetChild(L"body");
    double sumMade = 0, sumLoaded = 0;
    for (const std::wstring& kind : real) {
        const std::wstring one = MakeXml(std::vector<std::wstring>{kind});
        CXmlDocument doc;
        doc.LoadText(one.c_str());
        Split split;
        double made = -1, loaded = -1;
        int objects = 0;
        for (int r = 0; r < kSplitRounds; ++r) {
            CStandInControl* root = NewRoot();
            split = BuildInPasses(doc.GetChild(L"dlg").GetChild(L"body"), emptyBody, root);
            if (made < 0 || split.madeSeconds < made) made = split.madeSeconds;
            if (loaded < 0 || split.loadedSeconds < loaded) loaded = split.loadedSeconds;
            objects = CountObjects(root);
            delete root;
        }
        const int n = split.controls;
        if (n <= 0) {
            std::printf("  %-8ls none built\n", kind.c_str());
            continue;
        }
        // The panels and their bars are not the kind's.
        objects -= kPanels * (1 + CountObjectsOfEmptyPanel());
        const double madeBytes = static_cast<double>(split.madeBytes) / n;
        const double madeAllocs = static_cast<double>(split.madeAllocations) / n;
        const double loadedBytes = static_cast<double>(split.loadedBytes) / n;
        const double loadedAllocs = static_cast<double>(split.loadedAllocations) / n;
        std::printf(
            "  %-8ls %d objects; heap: made %.1f bytes in %.1f allocations, loaded %.1f bytes in %.1f allocations; "
            "total %.1f bytes, %.1f with 16 bytes per block\n",
            kind.c_str(), objects / n, madeBytes, madeAllocs, loadedBytes, loadedAllocs, madeBytes + loadedBytes,
            madeBytes + loadedBytes + 16 * (madeAllocs + loadedAllocs));
        std::printf("  %-8ls time: made %.2f us, loaded %.2f us\n", kind.c_str(), made / n * 1e6, loaded / n * 1e6);
        sumMade += made / n;
        sumLoaded += loaded / n;
    }
    std::printf("  mean over the kinds: made %.2f us, loaded %.2f us; for the %d controls of the tree: %.3f ms\n",
                sumMade / real.size() * 1e6, sumLoaded / real.size() * 1e6, kPanels * kPerPanel,
                (sumMade + sumLoaded) / real.size() * kPanels * kPerPanel * 1000);
    return 0;
}
