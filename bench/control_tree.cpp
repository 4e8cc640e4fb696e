// Benchmark: builds a 10,000-control tree from one XML text through the factory and prints the time
// against pugixml's parse of the same text and the heap taken per control.
#include "bench/BenchClock.h"
#include "core/model/CStandInControl.h"
#include "core/xml/CXmlDocument.h"
#include "core/system/OrvSystem.h"
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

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
const wchar_t* const kKinds[] = {L"button", L"text",    L"img",    L"chkbtn",   L"edit", L"progress",
                                 L"area",   L"linkbtn", L"slider", L"combobox", L"rect", L"imgbtn"};
const int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);
const int kPanels = 100;
const int kPerPanel = 99;  // 100 panels + 9,900 children = 10,000 controls

std::wstring MakeXml() {
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"bench\"><body>\n";
    int n = 0;
    for (int p = 0; p < kPanels; ++p) {
        xml += L"<div name=\"panel" + std::to_wstring(p) + L"\" pos=\"0," + std::to_wstring(p * 30) +
               L",-0,30\" show=\"1\">\n";
        for (int c = 0; c < kPerPanel; ++c, ++n) {
            const wchar_t* kind = kKinds[n % kKindCount];
            xml += L"  <";
            xml += kind;
            xml += L" name=\"c" + std::to_wstring(n) + L"\" pos=\"" + std::to_wstring(c * 7 % 300) + L",|-" +
                   std::to_wstring(c % 10) + L",%" + std::to_wstring(50 + c % 50) + L",-2\"";
            if (n % 3 == 0) xml += L" tip=\"Item number " + std::to_wstring(n) + L"\"";
            if (n % 4 == 0) xml += L" width=\"80\" height=\"20\" tabstop=\"true\"";
            if (n % 5 == 0) xml += L" action=\"dlg:about\" shortcut=\"ctrl+s\"";
            if (n % 7 == 0) xml += L" orvmsg=\"mousemove|keydown\" cursor=\"hand\"";
            xml += L" disable=\"0\"/>\n";
        }
        xml += L"</div>\n";
    }
    xml += L"</body></dlg>\n";
    return xml;
}

int BuildChildren(CXmlNode node, CControlBase* parent) {
    int made = 0;
    for (CXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        CControlBase* c = OrvSystem::CreateControlByName(child.GetName(), nullptr, parent);
        if (!c) continue;
        ++made;
        c->Load(child, TRUE);
        if (c->IsClass(L"area"))
            parent->GetAreaControls().push_back(c);
        else
            parent->AddControl(c);
        made += BuildChildren(child, c);
    }
    return made;
}

}  // namespace

int main() {
    OrvSystem::Instance();
    const std::wstring xml = MakeXml();
    const int rounds = 7;
    double bestParse = 1e9, bestBuild = 1e9, bestTotal = 1e9;
    int controls = 0;
    double bytesPerControl = 0, allocsPerControl = 0;
    for (int r = 0; r < rounds; ++r) {
        double t0 = BenchSeconds();
        {
            CXmlDocument doc;
            if (!doc.LoadText(xml.c_str())) {
                std::printf("parse failed\n");
                return 1;
            }
        }
        double t1 = BenchSeconds();
        bestParse = std::min(bestParse, t1 - t0);

        CXmlDocument doc;
        double t2 = BenchSeconds();
        doc.LoadText(xml.c_str());
        double t3 = BenchSeconds();
        size_t bytesBefore = g_liveBytes, allocsBefore = g_allocations;
        CStandInControl* root = new CStandInControl(nullptr, nullptr, L"div");
        root->SetControlRect(CRect(0, 0, 1024, 3000));
        controls = BuildChildren(doc.GetChild(L"dlg").GetChild(L"body"), root);
        double t4 = BenchSeconds();
        bestBuild = std::min(bestBuild, t4 - t3);
        bestTotal = std::min(bestTotal, t4 - t2);
        bytesPerControl = static_cast<double>(g_liveBytes - bytesBefore) / controls;
        allocsPerControl = static_cast<double>(g_allocations - allocsBefore) / controls;
        delete root;
    }
    std::printf("controls built: %d (XML text %zu characters)\n", controls, xml.size());
    std::printf("pugixml parse:            %8.3f ms\n", bestParse * 1000);
    std::printf("tree build from document: %8.3f ms  ratio to parse %.2fx (target <= 3x)\n", bestBuild * 1000,
                bestBuild / bestParse);
    std::printf("parse + build:            %8.3f ms  ratio to parse %.2fx\n", bestTotal * 1000, bestTotal / bestParse);
    std::printf("heap per control:         %8.1f bytes requested, %.1f allocations (target <= 1024)\n", bytesPerControl,
                allocsPerControl);
    std::printf("with 16 bytes of allocator overhead per block: %.1f bytes per control\n",
                bytesPerControl + 16 * allocsPerControl);
    std::printf("sizeof(CStandInControl):  %8zu bytes\n", sizeof(CStandInControl));
    return 0;
}
