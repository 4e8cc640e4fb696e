// Benchmark: the tree control at 100,000 nodes against the system list view at 100,000 rows.
// (1) Loading a 100,000-node tree ten levels deep from XML text, as a user calls it (the text
//     parsed, then the tree's Load), against the list view appending 100,000 rows with redrawing
//     off and one redraw; the parse is also printed apart from the build, and the load's measured
//     floor: the same parse with the tree's node records and id index made alone.
// (2) A repaint, and one wheel step with its repaint, with all 100,000 nodes expanded, against the
//     same with 100 nodes, and against the list view's repaint with 100,000 rows.
// (3) Expanding and collapsing a node with 9,999 descendants: printed.
// Both sides run in this program, alternated round by round; each figure cold beside its warm best.
#include "bench/BenchClock.h"
#include "bench/BenchRounds.h"
#include "bench/BenchSkinFolder.h"
#include "bench/BenchSurface.h"
#include "bench/BenchVerdict.h"
#include "bench/ListViewAnchor.h"
#include "controls/items/COrvTreeCtrl.h"
#include "controls/items/NodeIdIndex.h"
#include "controls/items/TreeNodeInfo.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "windows/CDlgBase.h"
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
const int kWidth = 400;
const int kHeight = 300;
const int kNodes = 100000;
const int kTops = 10;  // each with 9,999 descendants
const int kChain = 9;  // levels 1 to 9 below a top node
const int kRounds = 3;
const int kOps = 100;
const CRect kRect(10, 10, 10 + kWidth, 10 + kHeight);
const CRect kAll(0, 0, kRect.right + 10, kRect.bottom + 10);

void AppendNode(std::wstring& xml, int& row) {
    wchar_t text[64];
    BenchRowText(row++, 0, text, 64);
    xml += L"<node><item title='";
    xml += text;
    xml += L"'/>";
}

// Ten top-level nodes; below each, chains nine levels deep until it holds 9,999 descendants.
std::wstring TreeXml(int nodes) {
    std::wstring xml;
    xml.reserve(static_cast<size_t>(nodes) * 48);
    wchar_t head[128];
    _snwprintf(head, 128, L"<treectrl pos='%d,%d,%d,%d' row-height='24'><column title='name'/>", kRect.left, kRect.top,
               kRect.right, kRect.bottom);
    xml += head;
    const int perTop = nodes / kTops;
    int row = 0;
    for (int t = 0; t < kTops && row < nodes; ++t) {
        AppendNode(xml, row);
        int inTop = 1;
        while (inTop < perTop && row < nodes) {
            int depth = 0;
            for (; depth < kChain && inTop < perTop && row < nodes; ++depth, ++inTop) AppendNode(xml, row);
            for (int i = 0; i < depth; ++i) xml += L"</node>";
        }
        xml += L"</node>";
    }
    xml += L"</treectrl>";
    return xml;
}

struct Loaded {
    std::unique_ptr<COrvTreeCtrl> tree;
    double parse = 0, build = 0;
};

Loaded LoadTree(CDlgBase& dialog, const std::wstring& xml) {
    Loaded out;
    const double t0 = BenchSeconds();
    CXmlDocument doc;
    doc.LoadText(xml.c_str());
    const double t1 = BenchSeconds();
    out.tree.reset(new COrvTreeCtrl(nullptr, &dialog));
    out.tree->Load(doc.GetChild(L"treectrl"), TRUE);
    const double t2 = BenchSeconds();
    out.parse = t1 - t0;
    out.build = t2 - t1;
    return out;
}

// The floor of a load: the same parse, then what the tree's node records and id index take by
// themselves: as many records of the node record's own type made, and so written, in one list
// reserved for them all as the tree's is, and every id set in an index of the tree's kind. Left
// out: reading the attributes, filling the records from them and laying out the rows. Kept until
// the next round's floor is made, as a loaded tree is kept until the next load.
struct Floor {
    std::vector<TreeNodeInfo> records;
    NodeIdIndex index;
};

// The time of the records and the index; parse gets the parse's.
double LoadFloor(Floor& out, const std::wstring& xml, double& parse) {
    const double t0 = BenchSeconds();
    CXmlDocument doc;
    doc.LoadText(xml.c_str());
    const double t1 = BenchSeconds();
    out.records.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) out.records.emplace_back();
    out.index.Reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) out.index.Set(i + 1, i);
    const double t2 = BenchSeconds();
    parse = t1 - t0;
    return t2 - t1;
}

}  // namespace

int main() {
    BenchSkinFolder system(L"tree", true);
    {
        CDlgBase dialog(102, nullptr);
        const std::wstring bigXml = TreeXml(kNodes), smallXml = TreeXml(100);
        ListViewAnchor anchor(kWidth, kHeight, 1);
        Surface target(kRect.right + 10, kRect.bottom + 10, RGB(236, 240, 244));

        Figure append, load, parse, build, floorBuild, floorParse;
        Loaded big;
        Floor floorRun;
        for (int r = 0; r < kRounds; ++r) {
            anchor.Clear();
            append.Add(anchor.AppendRows(kNodes));
            big = Loaded();
            big = LoadTree(dialog, bigXml);
            load.Add(big.parse + big.build);
            parse.Add(big.parse);
            build.Add(big.build);
        }
        // Rounds of their own, after the tree's, each after the same list view append as a tree's
        // round: the heap the parse and the records find is left as the load's rounds find it.
        for (int r = 0; r < kRounds; ++r) {
            anchor.Clear();
            anchor.AppendRows(kNodes);
            floorRun = Floor();
            double floorParseTime = 0;
            floorBuild.Add(LoadFloor(floorRun, bigXml, floorParseTime));
            floorParse.Add(floorParseTime);
        }
        Loaded small = LoadTree(dialog, smallXml);
        COrvTreeCtrl& tree = *big.tree;

        Figure bigPaint, smallPaint, bigWheel, smallWheel, listPaint, listWheel, expand, collapse;
        for (int r = 0; r < kRounds; ++r) {
            listPaint.Add(anchor.Repaint());
            listWheel.Add(anchor.WheelStep(r % 2 == 0));
            smallPaint.Add(BenchRepaints(*small.tree, target, kAll, kOps, true));
            bigPaint.Add(BenchRepaints(tree, target, kAll, kOps, true));
            smallWheel.Add(BenchWheelSteps(*small.tree, target, kAll, kRect.CenterPoint(), 1, kOps));
            bigWheel.Add(BenchWheelSteps(tree, target, kAll, kRect.CenterPoint(), 1, kOps));
            const int top = tree.GetNodeAt(0)->nNodeId;
            double t0 = BenchSeconds();
            tree.ExpandNode(top, FALSE);
            collapse.Add(BenchSeconds() - t0);
            t0 = BenchSeconds();
            tree.ExpandNode(top, TRUE);
            expand.Add(BenchSeconds() - t0);
        }

        std::printf(
            "tree_ctrl: %d nodes in %d levels (%d top-level nodes of %d descendants), view %d x %d, rows "
            "24 px; %d rounds\n",
            tree.GetNodeCount(), kChain + 1, kTops, tree.GetChildCount(0) ? tree.GetNodeAt(0)->nDescendants : 0, kWidth,
            kHeight, kRounds);
        std::printf("(1) list view AppendRows(%d), 1 column: cold %.1f ms, best %.1f ms\n", kNodes, append.cold * 1e3,
                    append.best * 1e3);
        std::printf("    tree load from XML text (parse + Load): cold %.1f ms, best %.1f ms\n", load.cold * 1e3,
                    load.best * 1e3);
        std::printf("      of which XML parse: cold %.1f ms, best %.1f ms; tree build: cold %.1f ms, best %.1f ms\n",
                    parse.cold * 1e3, parse.best * 1e3, build.cold * 1e3, build.best * 1e3);
        const double loadRatio = load.best / append.best, parseRatio = load.best / parse.best;
        std::printf("    ratio load (parse included) / XML parse alone: %.3f (target at most 1.7) %s; cold %.3f\n",
                    parseRatio, parseRatio <= 1.7 ? "OK" : "MISSED", load.cold / parse.cold);
        std::printf("    ratio load (parse included) / list view append: %.3f; cold %.3f\n", loadRatio,
                    load.cold / append.cold);
        // The floor is the load rounds' parse with the records and the index beside it: the same parse
        // in the floor's own rounds has run about three times faster here (printed), and a floor set
        // against it would tell more about the heap the parse found than about the records.
        const double floorRatio = (parse.best + floorBuild.best) / parse.best;
        std::printf(
            "    floor: the same parse, then %d records of the node record's %d bytes and the id index alone: "
            "records and index cold %.1f ms, best %.1f ms (the floor rounds' parse: cold %.1f ms, best %.1f ms); "
            "ratio (parse + records and index) / XML parse alone %.3f; cold %.3f\n",
            kNodes, static_cast<int>(sizeof(TreeNodeInfo)), floorBuild.cold * 1e3, floorBuild.best * 1e3,
            floorParse.cold * 1e3, floorParse.best * 1e3, floorRatio, (parse.cold + floorBuild.cold) / parse.cold);
        BenchVerdict("tree_ctrl", "load from XML / XML parse alone", parseRatio, 1.7, floorRatio);
        std::printf("(2) repaint, %d nodes: cold %.1f us, best %.1f us; 100 nodes: cold %.1f us, best %.1f us\n",
                    kNodes, bigPaint.cold * 1e6, bigPaint.best * 1e6, smallPaint.cold * 1e6, smallPaint.best * 1e6);
        std::printf("    wheel step, %d nodes: cold %.1f us, best %.1f us; 100 nodes: cold %.1f us, best %.1f us\n",
                    kNodes, bigWheel.cold * 1e6, bigWheel.best * 1e6, smallWheel.cold * 1e6, smallWheel.best * 1e6);
        std::printf(
            "    list view with %d rows: repaint cold %.1f us, best %.1f us; wheel step cold %.1f us, best %.1f "
            "us\n",
            kNodes, listPaint.cold * 1e6, listPaint.best * 1e6, listWheel.cold * 1e6, listWheel.best * 1e6);
        const double paintRatio = bigPaint.best / smallPaint.best, wheelRatio = bigWheel.best / smallWheel.best;
        std::printf("    ratio %d / 100 nodes: repaint %.2f, wheel step %.2f (target at most 1.1) %s\n", kNodes,
                    paintRatio, wheelRatio, paintRatio <= 1.1 && wheelRatio <= 1.1 ? "OK" : "MISSED");
        BenchVerdict("tree_ctrl", "repaint: 100,000 nodes / 100 nodes", paintRatio, 1.1);
        BenchVerdict("tree_ctrl", "wheel step: 100,000 nodes / 100 nodes", wheelRatio, 1.1);
        const double listPaintRatio = bigPaint.best / listPaint.best, listWheelRatio = bigWheel.best / listWheel.best;
        std::printf("    ratio tree / list view at %d: repaint %.2f, wheel step %.2f (target at most 1) %s\n", kNodes,
                    listPaintRatio, listWheelRatio, listPaintRatio <= 1 && listWheelRatio <= 1 ? "OK" : "MISSED");
        BenchVerdict("tree_ctrl", "repaint: tree / list view", listPaintRatio, 1);
        BenchVerdict("tree_ctrl", "wheel step: tree / list view", listWheelRatio, 1);
        std::printf(
            "(3) collapse a node of %d descendants: cold %.2f ms, best %.2f ms; expand: cold %.2f ms, best "
            "%.2f ms\n",
            tree.GetNodeAt(0)->nDescendants, collapse.cold * 1e3, collapse.best * 1e3, expand.cold * 1e3,
            expand.best * 1e3);
    }
    return 0;
}
