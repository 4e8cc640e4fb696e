// The tree's node table without a window: insertion order and ids, the subtree counts against a
// plain reference model over random operations, collapsing, deleting, loading from XML (deep,
// hostile) and what the rendered rows show.
#include <gtest/gtest.h>
#include "controls/basic/CRectangle.h"
#include "controls/items/COrvTreeCtrl.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlDocument.h"
#include "tests/items/TreeTestSkin.h"
#include "tests/support/TestFiles.h"
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a tree with neither window nor parent. The one column gives item 0 of each node a place;
// without it a title would have no column to lie in.
std::unique_ptr<COrvTreeCtrl> MakeTree(int width = 300, int height = 200) {
    auto tree = std::make_unique<COrvTreeCtrl>(nullptr, nullptr);
    tree->SetRect(CRect(0, 0, width, height));
    tree->InsertColumn(-1, L"name");
    return tree;
}

// The result of LoadText is not looked at here: text that does not parse shows up as a missing
// treectrl root and gives false. Loading adds to what the tree already has, so the column from
// MakeTree stays in front of those from the XML.
bool LoadTree(COrvTreeCtrl& tree, const std::wstring& xml) {
    CXmlDocument doc;
    doc.LoadText(xml.c_str());
    CXmlNode root = doc.GetChild(L"treectrl");
    return root.IsValid() && tree.Load(root, TRUE);
}

std::vector<int> IdsInOrder(COrvTreeCtrl& tree) {
    std::vector<int> ids;
    for (int i = 0; i < tree.GetNodeCount(); ++i) ids.push_back(tree.GetNodeAt(i)->nNodeId);
    return ids;
}

// The plain reading of the node table: one vector in display order and a linear search for
// everything, as slow as it is obviously right.
class ReferenceTree {
public:
    // A parent of 0 marks a top-level node. Children are not listed anywhere; they are found by
    // looking for nodes that name this id as their parent.
    struct Node {
        int id, parent;
        bool collapsed;
    };
    std::vector<Node> list;
    // Starts at 1, because 0 stands for no node, and is never set back by Delete. The tree hands
    // out ids by the same rule, so the ids on both sides can be compared directly.
    int nextId = 1;

    int IndexOf(int id) const {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id) return static_cast<int>(i);
        return -1;
    }
    bool HasChildren(int id) const {
        return std::any_of(list.begin(), list.end(), [&](const Node& n) { return n.parent == id; });
    }
    // Goes to the last child, then to that child's last child, until a node has none, and returns
    // the position in the list, not the id. A node without children gives -1. In the order a b e d
    // c, with b and d under a and e under b, a leads to d at 3 and b to e at 2.
    int LastDescendant(int id) const {
        int at = -1;
        for (;;) {
            int last = -1;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].parent == id) last = static_cast<int>(i);
            if (last < 0) return at;
            at = last;
            id = list[last].id;
        }
    }
    // A new node goes behind the whole subtree of its parent, straight behind a parent without
    // children, or to the end of the list at top level. Callers pass 0 or the id of a node in the
    // list.
    int Insert(int parent) {
        const int id = nextId++;
        int at = static_cast<int>(list.size());
        const int desc = LastDescendant(parent);
        if (parent != 0 && desc >= 0)
            at = desc + 1;
        else if (parent != 0 && IndexOf(parent) >= 0)
            at = IndexOf(parent) + 1;
        list.insert(list.begin() + at, Node{id, parent, false});
        return id;
    }
    // Collects the ids to remove by sweeping the list until a sweep finds no further child of a
    // collected node, then erases them in one go. It does not depend on children standing after
    // their parents.
    void Delete(int id) {
        std::vector<int> gone = {id};
        for (bool grew = true; grew;) {
            grew = false;
            for (const Node& n : list)
                if (std::find(gone.begin(), gone.end(), n.parent) != gone.end() &&
                    std::find(gone.begin(), gone.end(), n.id) == gone.end()) {
                    gone.push_back(n.id);
                    grew = true;
                }
        }
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [&](const Node& n) { return std::find(gone.begin(), gone.end(), n.id) != gone.end(); }),
            list.end());
    }
    // Counts the steps up to a node whose parent is 0. An unknown id gives level 0, as the loop
    // never starts.
    int Level(int id) const {
        int level = 0;
        for (int i = IndexOf(id); i >= 0 && list[i].parent != 0; i = IndexOf(list[i].parent)) ++level;
        return level;
    }
    // The walk starts at the parent, because a node's own collapse flag hides its descendants and
    // not itself. For a top-level or unknown id it looks up 0, which no node has, and the answer
    // is false.
    bool Hidden(int id) const {
        for (int i = IndexOf(IndexOf(id) >= 0 ? list[IndexOf(id)].parent : 0); i >= 0; i = IndexOf(list[i].parent))
            if (list[i].collapsed) return true;
        return false;
    }
    // A node without children keeps its flag, so a toggle on it changes nothing.
    void Toggle(int id) {
        if (HasChildren(id)) list[IndexOf(id)].collapsed = !list[IndexOf(id)].collapsed;
    }
    // Expanding also opens every ancestor, or the node would stay out of sight; collapsing leaves
    // the ancestors alone. The node's own flag changes only if it has children. The id has to
    // exist, since the lookup is used unchecked.
    void Expand(int id, bool expand) {
        if (expand)
            for (int i = IndexOf(list[IndexOf(id)].parent); i >= 0; i = IndexOf(list[i].parent))
                list[i].collapsed = false;
        if (HasChildren(id)) list[IndexOf(id)].collapsed = !expand;
    }
    // Siblings need not be neighbours: the nodes between them are descendants of the first, and
    // are passed over because their parent differs. Top-level nodes share parent 0 and so count as
    // siblings. The answer 0 means there is none.
    int NextSibling(int id) const {
        const int at = IndexOf(id);
        for (size_t i = at + 1; i < list.size(); ++i)
            if (list[i].parent == list[at].parent) return list[i].id;
        return 0;
    }
    int PrevSibling(int id) const {
        const int at = IndexOf(id);
        for (int i = at - 1; i >= 0; --i)
            if (list[i].parent == list[at].parent) return list[i].id;
        return 0;
    }
    // For id 0 this gives the first top-level node, which is what the tree is asked for in the
    // same way.
    int FirstChild(int id) const {
        for (const Node& n : list)
            if (n.parent == id) return n.id;
        return 0;
    }
    int ChildCount(int id) const {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const Node& n) { return n.parent == id; }));
    }
};

// Compares each answer the tree gives with the model's. The count comes first, because the loop
// takes a node from the tree for every position of the model. An ASSERT in here leaves only this
// function, so callers that loop must look at HasFailure themselves.
void ExpectSameAsReference(COrvTreeCtrl& tree, const ReferenceTree& ref, int step) {
    ASSERT_EQ(tree.GetNodeCount(), static_cast<int>(ref.list.size())) << "step " << step;
    // Brings the rows up to date before bHidden and rc are read from the nodes.
    tree.RefreshNodeRows();
    int row = 0;
    for (size_t i = 0; i < ref.list.size(); ++i) {
        const ReferenceTree::Node& n = ref.list[i];
        const TreeNodeInfo* node = tree.GetNodeAt(static_cast<int>(i));
        ASSERT_EQ(node->nNodeId, n.id) << "step " << step << " position " << i;
        EXPECT_EQ(tree.GetNodeIndex(n.id), static_cast<int>(i));
        EXPECT_EQ(tree.GetParentNode(n.id), n.parent);
        EXPECT_EQ(tree.GetNodeLevel(n.id), ref.Level(n.id)) << "step " << step;
        const bool hidden = ref.Hidden(n.id);
        EXPECT_EQ(node->bHidden != FALSE, hidden) << "step " << step << " id " << n.id;
        // Hidden nodes take up no height, so the n-th visible node must begin at n times the row
        // height. The rectangle of a hidden node is not compared.
        if (!hidden) {
            EXPECT_EQ(node->rc.top, row * tree.GetRowHeight());
            ++row;
        }
        EXPECT_EQ(node->bCollapsed != FALSE, n.collapsed);
        EXPECT_EQ(tree.GetNextSibling(n.id), ref.NextSibling(n.id)) << "step " << step << " id " << n.id;
        EXPECT_EQ(tree.GetPrevSibling(n.id), ref.PrevSibling(n.id)) << "step " << step << " id " << n.id;
        EXPECT_EQ(tree.GetFirstChild(n.id), ref.FirstChild(n.id));
        EXPECT_EQ(tree.GetChildCount(n.id), ref.ChildCount(n.id));
        EXPECT_EQ(tree.GetLastDescendant(n.id), ref.LastDescendant(n.id));
    }
    EXPECT_EQ(tree.GetVisibleNodeCount(), row);
    EXPECT_EQ(tree.GetChildCount(0), ref.ChildCount(0));
    EXPECT_EQ(tree.GetFirstChild(0), ref.FirstChild(0));
}

}  // namespace

TEST(COrvTreeCtrlTest, NodesGoAfterTheirParentsSubtree) {
    auto tree = MakeTree();
    const int a = tree->InsertNode(0, L"a", L"A");
    const int b = tree->InsertNode(a, L"b", L"B");
    const int c = tree->InsertNode(0, L"c", L"C");
    const int d = tree->InsertNode(a, L"d", L"D");
    // b goes after a, c to the end, and d behind a's last descendant b, which puts it before c.
    // Then e goes behind b and pushes d and c down by one.
    EXPECT_EQ(IdsInOrder(*tree), (std::vector<int>{a, b, d, c}));
    const int e = tree->InsertNode(b, L"e", L"E");
    EXPECT_EQ(IdsInOrder(*tree), (std::vector<int>{a, b, e, d, c}));
    // Ids count up in the order of the calls and say nothing about the position: e has the highest
    // id but stands third.
    EXPECT_EQ((std::vector<int>{a, b, c, d, e}), (std::vector<int>{1, 2, 3, 4, 5}));

    // The last field is a position in the list, the fields from parent to first are ids, and
    // children is a count. For a, last is 3 because d stands there, and next is c, past the whole
    // subtree. Id 99 does not exist and must give 0 in each field and -1 for last, not a failure.
    const struct {
        int id, level, parent, next, prev, first, children, last;
    } kCases[] = {
        {a, 0, 0, c, 0, b, 2, 3},  {b, 1, a, d, 0, e, 1, 2},  {e, 2, b, 0, 0, 0, 0, -1},
        {d, 1, a, 0, b, 0, 0, -1}, {c, 0, 0, 0, a, 0, 0, -1}, {99, 0, 0, 0, 0, 0, 0, -1},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(tree->GetNodeLevel(k.id), k.level) << k.id;
        EXPECT_EQ(tree->GetParentNode(k.id), k.parent) << k.id;
        EXPECT_EQ(tree->GetNextSibling(k.id), k.next) << k.id;
        EXPECT_EQ(tree->GetPrevSibling(k.id), k.prev) << k.id;
        EXPECT_EQ(tree->GetFirstChild(k.id), k.first) << k.id;
        EXPECT_EQ(tree->GetChildCount(k.id), k.children) << k.id;
        EXPECT_EQ(tree->GetLastDescendant(k.id), k.last) << k.id;
    }
    // Id 0 works as an unseen root whose children are the top-level nodes a and c.
    EXPECT_EQ(tree->GetChildCount(0), 2);
    EXPECT_EQ(tree->GetFirstChild(0), a);
    EXPECT_EQ(tree->GetItemInfo(e, 0)->strTitle, CString(L"E"));
    // The tree has only one column, so the node has no item 1.
    EXPECT_EQ(tree->GetItemInfo(e, 1), nullptr);
    EXPECT_EQ(tree->GetNodeInfo(42), nullptr);
    EXPECT_EQ(tree->GetNodeIndex(42), -1);
    EXPECT_EQ(tree->GetNodeCheck(42), -1);
}

TEST(COrvTreeCtrlTest, CollapsingHidesTheSubtreeWithItsControlsAndExpandingOpensTheAncestors) {
    auto tree = MakeTree(300, 50);
    tree->SetAttribute(L"row-height", L"20", FALSE);
    const int a = tree->InsertNode(0, L"a", L"A");
    const int b = tree->InsertNode(a, L"b", L"B");
    const int c = tree->InsertNode(0, L"c", L"C");
    const int d = tree->InsertNode(a, L"d", L"D");
    const int e = tree->InsertNode(b, L"e", L"E");
    // Once added, the control belongs to the tree; the test never deletes it.
    CControlBase* onD = new CRectangle(nullptr, nullptr);
    ASSERT_TRUE(tree->AddSubItemControl(d, 0, onD));
    // Made visible first, so that the FALSE from GetShow further down can come only from the
    // collapse of a.
    onD->SetVisible(TRUE);
    // A column that does not exist and a node that does not exist are both turned down.
    EXPECT_FALSE(tree->AddSubItemControl(d, 5, nullptr));
    EXPECT_FALSE(tree->AddSubItemControl(77, 0, nullptr));

    // Only a and c are left in sight, so c moves up to 20 and the rows make 2 x 20 = 40 pixels.
    ASSERT_TRUE(tree->ExpandNode(a, FALSE));
    EXPECT_EQ(tree->GetVisibleNodeCount(), 2);
    for (int hidden : {b, d, e}) EXPECT_TRUE(tree->GetNodeInfo(hidden)->bHidden) << hidden;
    EXPECT_EQ(tree->GetNodeInfo(c)->rc.top, 20);
    EXPECT_FALSE(onD->GetShow());
    EXPECT_EQ(tree->GetVScroll()->GetScrollMaxRange(), 40);
    EXPECT_FALSE(tree->GetVScroll()->GetShow());  // 40 pixels of rows fit in 50

    // b is collapsed while it lies hidden under a, so expanding e has two closed ancestors to
    // open. All five rows then show, and 5 x 20 = 100 pixels no longer fit into 50.
    ASSERT_TRUE(tree->ExpandNode(b, FALSE));
    ASSERT_TRUE(tree->ExpandNode(e, TRUE));  // E has no children: only its ancestors open
    EXPECT_FALSE(tree->GetNodeInfo(a)->bCollapsed);
    EXPECT_FALSE(tree->GetNodeInfo(b)->bCollapsed);
    EXPECT_EQ(tree->GetVisibleNodeCount(), 5);
    EXPECT_TRUE(tree->GetVScroll()->GetShow());
    EXPECT_EQ(tree->GetVScroll()->GetScrollMaxRange(), 100);

    EXPECT_FALSE(tree->ToggleNode(c));  // no children: nothing to toggle
    EXPECT_TRUE(tree->ToggleNode(b));
    EXPECT_TRUE(tree->GetNodeInfo(e)->bHidden);
}

TEST(COrvTreeCtrlTest, IdsAreNeverReusedAndFindNodeGivesTheFirstInListOrder) {
    auto tree = MakeTree();
    const int a = tree->InsertNode(0, L"x", L"A");
    const int b = tree->InsertNode(0, L"y", L"B");
    const int c = tree->InsertNode(a, L"y", L"C");  // placed before B
    // The second y goes in under a and so stands before b. The search follows the list, so it
    // finds c although b has the lower id.
    EXPECT_EQ(tree->FindNode(L"y"), c);
    // Names are compared with regard to case, and 0 means not found.
    EXPECT_EQ(tree->FindNode(L"Y"), 0);
    tree->DeleteNode(b);
    tree->ClearNodes();
    EXPECT_EQ(tree->GetNodeCount(), 0);
    // Neither deleting nor clearing sets the counter back: after the ids 1 to 3 the next node gets
    // 4. An id kept from before the clear can therefore never mean a new node.
    EXPECT_EQ(tree->InsertNode(0, L"z", L"Z"), c + 1);
    EXPECT_EQ(tree->GetNodeInfo(a), nullptr);
}

TEST(COrvTreeCtrlTest, MatchesTheReferenceModelOverRandomOperations) {
    // Three fixed seeds give three different runs that can each be repeated.
    for (unsigned seed : {1u, 7u, 2024u}) {
        auto tree = MakeTree();
        ReferenceTree ref;
        std::mt19937 random(seed);
        for (int step = 0; step < 2500; ++step) {
            const int roll = static_cast<int>(random() % 100);
            const bool any = !ref.list.empty();
            // With an empty list there is nothing to pick, and the modulo by the size would divide
            // by zero. The branch below then inserts whatever the roll was.
            const int pick = any ? ref.list[random() % ref.list.size()].id : 0;
            if (roll < 55 || !any) {
                // About three in four inserts go under an existing node and the rest to top level,
                // so the tree gets depth as well as several roots.
                const int parent = (any && random() % 4 != 0) ? pick : 0;
                ASSERT_EQ(tree->InsertNode(parent, L"", L"n"), ref.Insert(parent));
            } else if (roll < 70 || ref.list.size() > 150) {
                ASSERT_TRUE(tree->DeleteNode(pick));
                ref.Delete(pick);
            } else if (roll < 85) {
                tree->ToggleNode(pick);
                ref.Toggle(pick);
            } else {
                const bool expand = random() % 2 == 0;
                tree->ExpandNode(pick, expand ? TRUE : FALSE);
                ref.Expand(pick, expand);
            }
            if (step % 25 == 0) ExpectSameAsReference(*tree, ref, step);
            // Stops at the first difference, since every later step would only repeat it.
            if (HasFatalFailure() || HasFailure()) return;
        }
        ExpectSameAsReference(*tree, ref, -1);
    }
}

// Loading adds up the subtree sizes once at its end instead of node by node: a loaded tree of any
// shape must answer as the same tree inserted node by node, and keep doing so as nodes are added.
TEST(COrvTreeCtrlTest, LoadedTreeMatchesTheReferenceModelAndTakesFurtherNodes) {
    for (unsigned seed : {3u, 11u, 99u}) {
        ReferenceTree ref;
        std::mt19937 random(seed);
        for (int i = 0; i < 300; ++i) {
            const bool any = !ref.list.empty();
            // Four in five nodes go below a random node that exists already, the rest to top
            // level.
            ref.Insert(any && random() % 5 != 0 ? ref.list[random() % ref.list.size()].id : 0);
        }
        // Only nodes with children are collapsed, as in the model's own Toggle, and about one in
        // six of them.
        for (ReferenceTree::Node& n : ref.list) n.collapsed = ref.HasChildren(n.id) && random() % 6 == 0;
        // Loading hands out ids in document order.
        std::vector<int> renamed(ref.list.size() + 1, 0);
        for (size_t i = 0; i < ref.list.size(); ++i) renamed[ref.list[i].id] = static_cast<int>(i) + 1;
        // Both fields go through the table or the links would break. If a is 1, c is 2 and b under
        // a is 3, the list reads a b c; b then becomes 2, c becomes 3, and b's parent stays 1.
        for (ReferenceTree::Node& n : ref.list) n.id = renamed[n.id], n.parent = renamed[n.parent];
        // The list is in display order with every subtree after its root: close each open node
        // once the next one no longer lies below it.
        std::wstring xml = L"<treectrl><column title='name'/>";
        // The ids whose node tag is still open, outermost first. Popping down to the next node's
        // parent closes every subtree that has ended; for a top-level node the parent 0 is never
        // among them, so all of them are closed.
        std::vector<int> open;
        for (const ReferenceTree::Node& n : ref.list) {
            while (!open.empty() && open.back() != n.parent) {
                xml += L"</node>";
                open.pop_back();
            }
            xml += n.collapsed ? L"<node collapse='1'><item title='n'/>" : L"<node><item title='n'/>";
            open.push_back(n.id);
        }
        // Closes what is still open after the last node, one tag for each level.
        for (size_t i = 0; i < open.size(); ++i) xml += L"</node>";
        xml += L"</treectrl>";
        // A bare tree, since the XML brings its own column. Its ids start at 1, as the renamed
        // ones do.
        COrvTreeCtrl tree(nullptr, nullptr);
        ASSERT_TRUE(LoadTree(tree, xml));
        ExpectSameAsReference(tree, ref, -1);
        for (int step = 0; step < 100; ++step) {
            const int parent = ref.list[random() % ref.list.size()].id;
            // Tree and model have each handed out 300 ids by now, so both must go on with 301.
            // Adding nodes shows that the sizes summed up at the end of loading can still be kept
            // up one insert at a time.
            ASSERT_EQ(tree.InsertNode(parent, L"", L"n"), ref.Insert(parent));
        }
        ExpectSameAsReference(tree, ref, 100);
        if (HasFailure()) return;
    }
}

// A node that named a parent which did not exist yet (itself, a later node, a number out of
// range) made parent chains that could close into a loop: the level walk never ended.
TEST(COrvTreeCtrlTest, ParentThatDoesNotExistYetIsRefusedSoNoLoopCanForm) {
    testfiles::LogCapture log(L"tree_parents.log");
    auto tree = MakeTree();
    const int a = tree->InsertNode(0, L"a", L"A");
    // The four numbers are worked out once, before the loop: with a as node 1 they are 2, 3,
    // 100000 and -3. Each insert takes the next id, so in the first two rounds the node names
    // itself as its parent.
    for (int parent : {tree->GetNextNodeId(), tree->GetNextNodeId() + 1, 100000, -3}) {
        const int id = tree->InsertNode(parent, L"", L"hostile");
        // The node is not refused, only its parent: it gets an id and goes to the end of the list
        // at top level.
        ASSERT_NE(id, 0);
        EXPECT_EQ(tree->GetParentNode(id), 0) << parent;
        EXPECT_EQ(tree->GetNodeLevel(id), 0) << parent;
        EXPECT_EQ(tree->GetNodeIndex(id), tree->GetNodeCount() - 1);
    }
    // The numbers named before now exist, and nothing hangs off them.
    const int later = tree->InsertNode(a, L"", L"child");
    EXPECT_EQ(tree->GetChildCount(later), 0);
    // EnsureVisible has to climb the chain of parents, so with a loop in it this call would not
    // come back.
    EXPECT_TRUE(tree->EnsureVisible(later));
    EXPECT_EQ(tree->GetNodeLevel(later), 1);
    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"end of capture");
    // Find gives a position, or -1 if the text is missing, so anything from 0 up means the refusal
    // was logged.
    EXPECT_GE(log.Text().Find(L"does not exist"), 0);
}

// Deleting a node used to leave its children behind with a parent that no longer existed: still
// visible, out of reach of any collapse, and nobody's descendants.
TEST(COrvTreeCtrlTest, DeleteNodeDeletesItsWholeSubtree) {
    auto tree = MakeTree();
    const int a = tree->InsertNode(0, L"a", L"A");
    const int b = tree->InsertNode(a, L"b", L"B");
    const int e = tree->InsertNode(b, L"e", L"E");
    const int c = tree->InsertNode(0, L"c", L"C");
    CControlBase* onE = new CRectangle(nullptr, nullptr);
    ASSERT_TRUE(tree->AddSubItemControl(e, 0, onE));
    // Counted before the delete. The control sits on e, one level below the deleted b, so one
    // control fewer shows that the subtree's hosted controls go as well.
    const size_t children = tree->GetControls().size();
    EXPECT_TRUE(tree->DeleteNode(b));
    EXPECT_EQ(IdsInOrder(*tree), (std::vector<int>{a, c}));
    EXPECT_EQ(tree->GetNodeInfo(e), nullptr);
    EXPECT_FALSE(tree->HasChildren(a));
    EXPECT_EQ(tree->GetControls().size(), children - 1);
    // The id is gone, so a second delete finds nothing.
    EXPECT_FALSE(tree->DeleteNode(b));
    const int d = tree->InsertNode(a, L"d", L"D");
    // d must come straight after a. Had a's subtree size still counted b and e, d would be put too
    // far down.
    EXPECT_EQ(IdsInOrder(*tree), (std::vector<int>{a, d, c}));
}

TEST(COrvTreeCtrlTest, ItemsFillUpToTheirColumnAndImageItemsDefaultToSixFrames) {
    auto tree = MakeTree();
    // The new columns go to the end and then to position 1, so the order is name, kind, size and
    // column 2 is size.
    tree->InsertColumn(-1, L"size", 80);
    tree->InsertColumn(1, L"kind", 50);
    // With no title the node starts without any items, so item 0 does not exist yet.
    const int a = tree->InsertNode(0, L"a", CString());
    EXPECT_EQ(tree->GetItemInfo(a, 0), nullptr);
    // Setting column 2 also creates the missing items 0 and 1 with empty texts, as an item's place
    // in the list is its column.
    ASSERT_TRUE(tree->SetSubItem(a, 2, L"third", L"more", TRUE));
    ASSERT_NE(tree->GetItemInfo(a, 1), nullptr);
    EXPECT_EQ(tree->GetItemInfo(a, 1)->strTitle, CString());
    EXPECT_EQ(tree->GetItemInfo(a, 2)->rc.left, tree->GetColumnInfo(2)->rc.left);
    EXPECT_FALSE(tree->SetSubItem(a, 3, L"beyond"));
    EXPECT_FALSE(tree->SetSubItem(a, -1, L"before"));
    EXPECT_TRUE(tree->SetSubItemLink(a, 1, L"open", L"link:x"));
    EXPECT_EQ(tree->GetItemInfo(a, 1)->More().strLinkAction, CString(L"link:x"));

    ASSERT_TRUE(tree->SetSubItemImage(a, 0, TreeTestSkin::File(L"tree_frames.bmp")));
    const TreeItemInfo* image = tree->GetItemInfo(a, 0);
    EXPECT_TRUE(image->bImageItem);
    // No frame count was given, so 6 is taken. The strip is 60 x 10, which makes each frame 10 x
    // 10.
    EXPECT_EQ(image->More().nFrameCount, 6);
    EXPECT_EQ(image->More().sizeImage, CSize(10, 10));

    TreeItemInfo given;
    given.strTitle = L"given";
    // The bitmap belongs to the item from here on. SetItemInfo moves it into the tree and leaves
    // this item with no picture, so it is deleted once and not by both.
    given.SetImage(new Gdiplus::Bitmap(4, 4));
    Gdiplus::Image* picture = given.GetImage();
    ASSERT_TRUE(tree->SetItemInfo(a, 2, given));
    EXPECT_EQ(tree->GetItemInfo(a, 2)->GetImage(), picture);
    EXPECT_EQ(given.GetImage(), nullptr);  // taken over, never owned twice
}

// An image item whose new file fails to load has no picture of its own left, not the old one cut by
// the new frame count.
TEST(COrvTreeCtrlTest, ImageItemWhoseNewFileFailsToLoadHasNoPicture) {
    auto tree = MakeTree();
    const int a = tree->InsertNode(0, L"a", CString());
    ASSERT_TRUE(tree->SetSubItemImage(a, 0, TreeTestSkin::File(L"tree_frames.bmp")));
    ASSERT_NE(tree->GetItemInfo(a, 0)->GetImage(), nullptr);
    // The call still succeeds although the file does not load. The item stays an image item, but
    // its picture is null and its frame size zero, and the Draw below has to cope with that.
    ASSERT_TRUE(tree->SetSubItemImage(a, 0, TreeTestSkin::File(L"tree_nothing.bmp"), 3));
    const TreeItemInfo* item = tree->GetItemInfo(a, 0);
    EXPECT_EQ(item->GetImage(), nullptr);
    EXPECT_EQ(item->More().sizeImage, CSize(0, 0));
    TreeCanvas canvas(300, 200, RGB(0, 0, 0));
    tree->Draw(canvas.DC(), CRect(0, 0, 300, 200));
}

// Removing hosted controls by name deletes every control it takes out of the items' lists.
int g_deletedRects = 0;
class CountedRect : public CRectangle {
public:
    explicit CountedRect(LPCWSTR name) : CRectangle(nullptr, nullptr) { SetName(name); }
    ~CountedRect() override { ++g_deletedRects; }
};

TEST(COrvTreeCtrlTest, RemoveSubItemControlByNameDeletesEveryMatchItUnlists) {
    auto tree = MakeTree();
    tree->InsertColumn(-1, L"size", 80);
    const int a = tree->InsertNode(0, L"a", L"A");
    const int b = tree->InsertNode(a, L"b", L"B");
    const int c = tree->InsertNode(0, L"c", L"C");
    ASSERT_TRUE(tree->AddSubItemControl(a, 0, new CountedRect(L"x")));
    ASSERT_TRUE(tree->AddSubItemControl(b, 0, new CountedRect(L"x")));
    ASSERT_TRUE(tree->AddSubItemControl(b, 1, new CountedRect(L"x")));
    ASSERT_TRUE(tree->AddSubItemControl(c, 1, new CountedRect(L"keep")));
    // Set to zero right before the call, so that only deletions made by the removal are counted.
    g_deletedRects = 0;
    ASSERT_TRUE(tree->RemoveSubItemControl(L"x", 9999));
    // The three matches are spread over two nodes and, on b, over two columns, so a search that
    // stops at the first match, node or column would come out short.
    EXPECT_EQ(g_deletedRects, 3);
    EXPECT_EQ(tree->GetControl(L"x"), nullptr);
    ASSERT_NE(tree->GetControl(L"keep"), nullptr);
    // a never had anything put into column 1, so it may have no item there; hence the check for
    // null.
    for (int node : {a, b})
        for (int column : {0, 1})
            if (const TreeItemInfo* item = tree->GetItemInfo(node, column))
                EXPECT_TRUE(item->More().vecControls.empty()) << node << " " << column;
    // The control with the other name must still be listed, and not merely still exist.
    EXPECT_EQ(tree->GetItemInfo(c, 1)->More().vecControls.size(), 1u);
    // Drawing afterwards places only what is left.
    TreeCanvas canvas(300, 200, RGB(0, 0, 0));
    tree->Draw(canvas.DC(), CRect(0, 0, 300, 200));
}

TEST(COrvTreeCtrlTest, LoadsColumnsNodesItemsAndNestedNodesFromXml) {
    auto tree = MakeTree();
    // The items of a node fill its columns in document order, and a nested node becomes a child.
    // kid is loaded collapsed, so leaf exists but is hidden: four nodes, three of them visible.
    ASSERT_TRUE(LoadTree(*tree,
                         L"<treectrl pos='0,0,300,200' row-height='24'>"
                         L"<column title='a' width='120'/><column title='b'/>"
                         L"<node id='root' check='1' crback='255,0,0,255'>"
                         L"  <item title='Root' content='second'/><item link='go' linkaction='link:x'/>"
                         L"  <node id='kid' collapse='1'><item title='Kid'/><node id='leaf'/></node>"
                         L"</node>"
                         L"<node id='other'><item collapse='1' image='" +
                             std::wstring(TreeTestSkin::File(L"tree_frames.bmp").GetString()) +
                             L"' img-count='3'/></node>"
                             L"</treectrl>"));
    EXPECT_EQ(tree->GetColumnCount(), 3);  // the one from MakeTree, then two
    ASSERT_EQ(tree->GetNodeCount(), 4);
    const int root = tree->FindNode(L"root"), kid = tree->FindNode(L"kid"), leaf = tree->FindNode(L"leaf");
    EXPECT_EQ(tree->GetParentNode(kid), root);
    EXPECT_EQ(tree->GetParentNode(leaf), kid);
    EXPECT_EQ(tree->GetNodeCheck(root), 1);
    EXPECT_TRUE(tree->GetNodeInfo(root)->bHasBackColor);
    EXPECT_TRUE(tree->GetNodeInfo(kid)->bCollapsed);
    EXPECT_TRUE(tree->GetNodeInfo(leaf)->bHidden);
    EXPECT_EQ(tree->GetVisibleNodeCount(), 3);
    EXPECT_EQ(tree->GetItemInfo(root, 0)->More().strContent, CString(L"second"));
    EXPECT_EQ(tree->GetItemInfo(root, 1)->More().strLink, CString(L"go"));
    const TreeItemInfo* image = tree->GetItemInfo(tree->FindNode(L"other"), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->More().nFrameCount, 3);
    // The same 60-pixel strip, cut into the 3 frames the XML asks for, gives frames 20 wide.
    EXPECT_EQ(image->More().sizeImage, CSize(20, 10));
    EXPECT_EQ(tree->GetNodeInfo(kid)->rc.Height(), 24);
}

// Ten thousand levels of nesting load, collapse, open and delete without recursion and with
// every walk up the chain bounded by the depth.
// Regression: the id-to-position index had an entry for every id ever issued (ids are never
// reused) and ClearNodes only refilled it, so a tree reloaded again and again grew without bound:
// a million ids issued over 400 reloads of 2,500 nodes kept 4 MB or more of index alive.
TEST(COrvTreeCtrlTest, ReloadingAgainAndAgainKeepsTheIdIndexToTheLiveNodes) {
    auto tree = MakeTree();
    const int kNodes = 2500;
    // One reload clears the tree and issues 2,500 new ids, while the number of live nodes stays
    // the same.
    auto reload = [&] {
        tree->ClearNodes();
        for (int i = 0; i < kNodes; ++i) tree->InsertNode(0, L"", L"n");
    };
    // Private memory committed, from a walk of the address space: Wine answers 0 for the process's
    // private usage counter, while this sum moves with every large block the heap maps.
    auto privateBytes = [] {
        size_t total = 0;
        MEMORY_BASIC_INFORMATION info = {};
        for (const char* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);
             at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
            if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
            if (info.RegionSize == 0) break;
        }
        return total;
    };
    // These first rounds let the heap reach its working size, so that its first growth is not
    // counted against the 400 rounds that follow.
    for (int i = 0; i < 5; ++i) reload();
    const size_t before = privateBytes();
    for (int i = 0; i < 400; ++i) reload();
    const size_t after = privateBytes();
    std::printf("tree index: %d ids issued, %zu entries, private memory %zu -> %zu KB\n", tree->GetNextNodeId() - 1,
                tree->GetIndexEntryCount(), before / 1024, after / 1024);
    // 400 x 2,500 is a million ids, and at 4 bytes each an index that kept them all would grow by
    // about 4 MB. The limit of 1.5 MB lies well below that and still leaves room for the heap's
    // own variation.
    EXPECT_LT(after, before + 1536 * 1024);
    EXPECT_EQ(tree->GetIndexEntryCount(), static_cast<size_t>(kNodes));
    // Deletions take their entries along; the ids left are still found.
    const int last = tree->GetNodeAt(kNodes - 1)->nNodeId;
    // The first node is deleted each time, because the rest move up. After 1,250 rounds the last
    // node has gone from position 2,499 to 1,249.
    for (int i = 0; i < kNodes / 2; ++i) tree->DeleteNode(tree->GetNodeAt(0)->nNodeId);
    EXPECT_EQ(tree->GetIndexEntryCount(), static_cast<size_t>(kNodes - kNodes / 2));
    EXPECT_EQ(tree->GetNodeIndex(last), kNodes - kNodes / 2 - 1);
    // Id 1 was issued in the very first round and has been gone since the next clear.
    EXPECT_EQ(tree->GetNodeIndex(1), -1);
    tree->ClearNodes();
    EXPECT_EQ(tree->GetIndexEntryCount(), 0u);
}

TEST(COrvTreeCtrlTest, TenThousandLevelsDeepLoadsWithoutRunningOutOfStack) {
    const int kDepth = 10000;
    std::wstring xml = L"<treectrl>";
    // Each node opens inside the one before it, and every one asks to be collapsed, so only the
    // outermost is visible after loading.
    for (int i = 0; i < kDepth; ++i) xml += L"<node collapse='1'><item title='n'/>";
    for (int i = 0; i < kDepth; ++i) xml += L"</node>";
    xml += L"</treectrl>";
    auto tree = MakeTree();
    tree->SetAttribute(L"img-toggle", TreeTestSkin::File(L"tree_toggle.bmp"), FALSE);
    ASSERT_TRUE(LoadTree(*tree, xml));
    ASSERT_EQ(tree->GetNodeCount(), kDepth);
    const int deepest = tree->GetNodeAt(kDepth - 1)->nNodeId;
    EXPECT_EQ(tree->GetNodeLevel(deepest), kDepth - 1);
    EXPECT_EQ(tree->GetVisibleNodeCount(), 1);
    // The outermost node's subtree is the whole list, so its last descendant is at position 9,999.
    EXPECT_EQ(tree->GetLastDescendant(tree->GetNodeAt(0)->nNodeId), kDepth - 1);
    // Has to open all 9,999 ancestors, after which every node has a row.
    EXPECT_TRUE(tree->EnsureVisible(deepest));
    EXPECT_EQ(tree->GetVisibleNodeCount(), kDepth);
    EXPECT_EQ(tree->GetPrevSibling(deepest), 0);
    // Drawing with a toggle picture set also takes in the levels and indentation of so deep a
    // tree.
    TreeCanvas canvas(300, 200, RGB(255, 255, 255));
    tree->Draw(canvas.DC(), CRect(0, 0, 300, 200));
    // Deleting the one top-level node must take the other 9,999 with it.
    EXPECT_TRUE(tree->DeleteNode(tree->GetNodeAt(0)->nNodeId));
    EXPECT_EQ(tree->GetNodeCount(), 0);
}

// Each case has to load in spite of its values and then go through drawing and mouse input at
// several sizes. Apart from the row height nothing is compared; what counts is that each call
// returns.
TEST(COrvTreeCtrlTest, HostileValuesAreLoggedAndDrawSafely) {
    const std::wstring frames = TreeTestSkin::File(L"tree_frames.bmp").GetString();
    const std::wstring tiny = TreeTestSkin::File(L"tree_tiny.bmp").GetString();
    const struct {
        const wchar_t* name;
        std::wstring xml;
    } kCases[] = {
        {L"zero row height", L"<treectrl row-height='0'><node><item title='a'/></node></treectrl>"},
        {L"negative row height", L"<treectrl row-height='-40'><node><item title='a'/></node></treectrl>"},
        {L"huge row height", L"<treectrl row-height='2000000000'><node/><node/></treectrl>"},
        {L"strip too small for its cells",
         L"<treectrl img-check='" + tiny + L"' img-toggle='" + tiny + L"'><node check='1'><node/></node></treectrl>"},
        {L"missing pictures",
         L"<treectrl img-sep='nothere.png' img-collapse='skin:nothere'>"
         L"<node image='nothere.png' right-img='7'><item image='none.png'/></node></treectrl>"},
        {L"frame counts", L"<treectrl><node><item collapse='1' image='" + frames +
                              L"' img-count='-4'/><item collapse='1' image='" + frames +
                              L"' img-count='100000'/></node></treectrl>"},
        {L"items beyond the columns",
         L"<treectrl><node><item/><item/><item title='x'><rect/></item></node></treectrl>"},
        {L"empty tree", L"<treectrl/>"},
        {L"strange checks and ids", L"<treectrl><node id='a' check='abc'><node id='a' check='99'/></node></treectrl>"},
    };
    for (const auto& k : kCases) {
        // Adds the case's name to a failure message, which would otherwise show only the same line
        // for all cases.
        SCOPED_TRACE(CString(k.name).ToUtf8());
        auto tree = MakeTree(0, 0);
        ASSERT_TRUE(LoadTree(*tree, k.xml));
        // Row heights of 0 and -40 have to be raised to at least 1, since positions are divided by
        // the height to find a row.
        EXPECT_GE(tree->GetRowHeight(), 1);
        // An empty rectangle, one whose right and bottom lie before its left and top, and an
        // ordinary one smaller than the canvas.
        for (const CRect& rc : {CRect(0, 0, 0, 0), CRect(10, 10, 5, 5), CRect(0, 0, 300, 120)}) {
            tree->SetRect(rc);
            TreeCanvas canvas(320, 140, RGB(255, 255, 255));
            tree->Draw(canvas.DC(), CRect(0, 0, 320, 140));
            // One point near the top left, one further down and one outside the view. Each goes
            // through the order a real mouse gives: move, press, release, double click, wheel.
            for (CPoint p : {CPoint(5, 5), CPoint(40, 100), CPoint(-5, 2000)}) {
                tree->OnControlMouseMove(0, p);
                tree->OnControlLButtonDown(0, p);
                tree->OnControlLButtonUp(0, p);
                tree->OnControlLButtonDblClk(0, p);
                tree->OnControlScroll(TRUE, 1, p);
            }
            // Drawn once more because the input may have toggled nodes, set checks or moved the
            // view.
            tree->Draw(canvas.DC(), CRect(0, 0, 320, 140));
        }
    }
}

// The rows rendered were one short of what the view shows whenever the view lay part way into a
// row: the copy to the window read past the render cache and the bottom of the view was left
// undrawn.
TEST(COrvTreeCtrlTest, RenderCacheHoldsThePartRowAtTheBottomOfTheView) {
    auto tree = MakeTree(208, 100);
    tree->SetAttribute(L"row-height", L"30", FALSE);
    // A hover colour with alpha 0, so that the hover row shows the same red as the others and the
    // pixel checks need no exception.
    tree->SetAttribute(L"crrowhover", L"0,0,0,0", FALSE);
    for (int i = 0; i < 10; ++i)
        tree->InsertNode(0, L"", CString(), FALSE, -1, Gdiplus::Color(0, 0, 0, 0), CString(), -1, CString(), -1,
                         Gdiplus::Color(255, 220, 0, 0));
    // The bar has to know the 300 pixels of rows before a position is set on it.
    tree->RefreshNodeRows();
    // 300 pixels of rows in a 100-pixel view: position 83 of 300 puts the view 55 pixels down,
    // 25 pixels into row 1, so row 5 shows in the view's last 5 pixels.
    tree->GetVScroll()->SetScrollCurrentPos(83);
    TreeCanvas canvas(208, 100, RGB(255, 255, 255));
    tree->Draw(canvas.DC(), CRect(0, 0, 208, 100));
    EXPECT_EQ(tree->GetVirtualTop(), 55);
    // Heights 94 and 96 lie on either side of the edge between rows 4 and 5, at 150 - 55 = 95; 99
    // is the last line of the view.
    for (int y : {0, 50, 94, 96, 99}) EXPECT_EQ(canvas.Pixel(20, y), RGB(220, 0, 0)) << "y " << y;
}

// Reads single pixels to tell which cell of the toggle and check strips a row shows, since each
// cell has a colour of its own, and compares the rectangles that drawing leaves in the nodes.
TEST(COrvTreeCtrlTest, RowsShowTogglesChecksAndIndentation) {
    using namespace TreeTestSkin;
    auto tree = MakeTree(300, 120);
    tree->SetAttribute(L"row-height", L"30", FALSE);
    ASSERT_EQ(tree->SetAttribute(L"img-toggle", File(L"tree_toggle.bmp"), FALSE), 0);
    ASSERT_EQ(tree->SetAttribute(L"img-check", File(L"tree_check.bmp"), FALSE), 0);
    EXPECT_EQ(tree->SetAttribute(L"img-check", CString(), FALSE), E_FAIL);
    // Set again after the refused empty name, so that the rows are drawn with a check picture
    // whatever that call has left behind.
    ASSERT_EQ(tree->SetAttribute(L"img-check", File(L"tree_check.bmp"), FALSE), 0);
    const int a = tree->InsertNode(0, L"a", L"A");
    // The last argument is the check: 1 for b, 0 for c, and none for a, which therefore has no
    // box.
    const int b = tree->InsertNode(a, L"b", L"B", FALSE, -1, Gdiplus::Color(0, 0, 0, 0), CString(), -1, CString(), 1);
    const int c = tree->InsertNode(0, L"c", L"C", TRUE, -1, Gdiplus::Color(0, 0, 0, 0), CString(), -1, CString(), 0);
    tree->RefreshNodeRows();
    TreeCanvas canvas(300, 120, RGB(255, 255, 255));
    tree->Draw(canvas.DC(), CRect(0, 0, 300, 120));
    // The toggle is centred in the 30-pixel row, so its middle is the space above it plus half a
    // cell.
    const int T = kToggleCell, mid = (30 - T) / 2 + T / 2;
    // A: top level, expanded, the hover row (row 0 until the pointer first moves): cell 4.
    EXPECT_EQ(canvas.Pixel(T / 2, mid), kToggleColours[4]);
    // B: level 1, no children: no toggle; its checked box at level x T.
    EXPECT_EQ(canvas.Pixel(T / 2, 30 + mid), RGB(255, 255, 255));
    const int p = (30 - kCheckCell) / 2 + 1;  // 30 < 2 x 16: the box is centred
    // The sample lies two pixels below the upper edge of the box, in row 1, which begins at 30.
    EXPECT_EQ(canvas.Pixel(T + kCheckCell / 2, 30 + p + 2), kCheckColours[2]);
    EXPECT_EQ(tree->GetNodeInfo(b)->rcCheck, CRect(T, 30 + p, T + kCheckCell, 30 + p + kCheckCell));
    // C: top level without children, collapsed: cell 0, and its unchecked box after the toggle.
    EXPECT_EQ(canvas.Pixel(T / 2, 60 + mid), kToggleColours[0]);
    EXPECT_EQ(canvas.Pixel(T + kCheckCell / 2, 60 + p + 2), kCheckColours[0]);
    EXPECT_EQ(tree->GetNodeInfo(c)->rcCheck.left, T);
    EXPECT_EQ(tree->GetItemInfo(a, 0)->rc.left, T);  // a node with children: item 0 after its toggle
}
