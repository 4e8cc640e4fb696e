// Tree control: attributes, loading from XML, the node list with its id index and subtree counts,
// the operations that add, change, query and remove nodes and items, and the row layout.
#include "controls/items/COrvTreeCtrl.h"
#include "controls/items/ItemPicture.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "core/skin/OrvFontInfo.h"
#include "core/system/OrvSystem.h"
#include "core/system/SkinNestingLimit.h"
#include "core/xml/ValueParser.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

namespace {
const UINT kVScrollId = 1;
// Rows taller than this make no sense on any screen and would ask for render caches of absurd size.
const int kMaxRowHeight = 4096;

int ClampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Loading reads a dozen attributes per node of trees with a hundred thousand nodes: the absent
// ones are told from the parser's own text, without making a string for each.
LPCWSTR RawAttribute(const CXmlNode& node, LPCWSTR name) { return node.GetAttribute(name).GetValue(); }

CString AttributeText(const CXmlNode& node, LPCWSTR name) {
    LPCWSTR value = RawAttribute(node, name);
    return *value ? CString(value) : CString();
}

CString ExpandedAttribute(const CXmlNode& node, LPCWSTR name) {
    LPCWSTR value = RawAttribute(node, name);
    if (!*value) return CString();
    CString text(value);
    if (wcschr(value, L'[')) OrvSystem::ExpandString(text);
    return text;
}

Gdiplus::Color AttributeColor(const CXmlNode& node, LPCWSTR name) {
    LPCWSTR value = RawAttribute(node, name);
    return *value ? ParseColor(value, 0) : Gdiplus::Color(0, 0, 0, 0);
}
}  // namespace

COrvTreeCtrl::COrvTreeCtrl(HWND hWnd, COrvObject* pParent) : COrvPanel(hWnd, pParent) {
    m_strTitleFont = OrvSystem::GetDefaultFont(CString());
    m_bDblClk = TRUE;
    // Rows decide about the vertical bar; the tree never scrolls sideways.
    if (m_pVScroll) m_pVScroll->SetVisible(FALSE);
    if (m_pHScroll) m_pHScroll->SetVisible(FALSE);
    // Rows laid out later are laid out before the bar answers.
    if (m_pVScroll) m_pVScroll->SetOwnerCatchUp([this] { EnsureRows(); });
}

COrvTreeCtrl::~COrvTreeCtrl() = default;

BOOL COrvTreeCtrl::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"treectrl") == 0) return TRUE;
    return COrvPanel::IsClass(className);
}

// ---- attributes --------------------------------------------------------------------------------

int COrvTreeCtrl::LoadControlImage(StripImage& strip, int cells, CString value) {
    strip.image.reset();
    strip.cell = CSize(0, 0);
    if (value.IsEmpty()) return E_FAIL;
    Gdiplus::Image* image = nullptr;
    if (!LoadImageValue(value, image) || !image) return E_FAIL;
    strip.image.reset(image);
    const int width = static_cast<int>(image->GetWidth()), height = static_cast<int>(image->GetHeight());
    strip.cell = CSize(width / cells, height);
    if (strip.cell.cx <= 0 || strip.cell.cy <= 0) {
        // A picture narrower than its cells has nothing to draw: treated as not loaded.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tree %s: image %s is too small for %d cells",
                              m_strName.GetString(), value.GetString(), cells);
        strip.image.reset();
        strip.cell = CSize(0, 0);
        return E_FAIL;
    }
    return 1;
}

int COrvTreeCtrl::SetAttribute(CString name, CString value, BOOL bLoading) {
    const int result = COrvPanel::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;
    int loaded = E_FAIL - 1;
    if (name == L"img-sep")
        loaded = LoadControlImage(m_seperator, 1, value);
    else if (name == L"img-check")
        loaded = LoadControlImage(m_check, 6, value);
    else if (name == L"img-collapse")
        loaded = LoadControlImage(m_collapse, 8, value);
    else if (name == L"img-toggle")
        loaded = LoadControlImage(m_toggle, 6, value);
    if (loaded != E_FAIL - 1) {
        MarkRowsStale();
        return loaded < 0 ? E_FAIL : (bLoading ? 1 : 0);
    }
    if (name == L"font-title") {
        OrvFontInfo font;
        if (value.IsEmpty() || !OrvSystem::GetFont(value, font)) return E_FAIL;
        m_strTitleFont = font.face;
        m_nTitleFontSize = font.size;
        m_nTitleFontStyle = font.style;
        return bLoading ? 1 : 0;
    }
    static const struct {
        LPCWSTR name;
        Gdiplus::Color COrvTreeCtrl::*field;
    } kColors[] = {
        {L"crtext", &COrvTreeCtrl::m_clrText},
        {L"crhover", &COrvTreeCtrl::m_clrTextHover},
        {L"crpush", &COrvTreeCtrl::m_clrTextDown},
        {L"crtitle", &COrvTreeCtrl::m_clrTitle},
        {L"crsep", &COrvTreeCtrl::m_clrSeperator},
        {L"crrowhover", &COrvTreeCtrl::m_clrRowHover},
        {L"crrowcurrent", &COrvTreeCtrl::m_clrRowCurrent},
    };
    for (const auto& c : kColors) {
        if (name != c.name) continue;
        this->*c.field = value.Find(L',') < 0 ? ParseHexColor(value) : ParseColor(value, 0);
        return 1;
    }
    if (name == L"row-height") {
        const int asked = ParseDecimal(value);
        m_nRowHeight = std::min(std::max(asked, 1), kMaxRowHeight);
        if (m_nRowHeight != asked)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tree %s: row height %d taken as %d", m_strName.GetString(),
                                  asked, m_nRowHeight);
        MarkRowsStale();
        return 1;
    }
    if (name == L"left-pos") {
        m_nLeftPos = ParseDecimal(value);
        return 1;
    }
    if (name == L"wrap") {
        m_nWrap = ParseDecimal(value);
        return 1;
    }
    if (name == L"down-row") {
        m_bDownRow = ParseDecimal(value) != 0;
        return 1;
    }
    if (name == L"bk-transparent") {
        m_nBkTransparent = std::min(std::max(ParseDecimal(value), 0), 100);
        return 1;
    }
    if (name == L"grid-tip") {
        m_bGridTooltip = ParseDecimal(value) != 0;
        return 1;
    }
    return E_FAIL;
}

// ---- loading -----------------------------------------------------------------------------------

BOOL COrvTreeCtrl::IsOwnElement(LPCWSTR name) const {
    return name && (wcscmp(name, L"column") == 0 || wcscmp(name, L"node") == 0);
}

BOOL COrvTreeCtrl::Load(CXmlNode node, BOOL) {
    // The panel's loading creates the controls named below "treectrl" once; loading them a second
    // time, as the grid-style loading would, made every such control twice.
    if (!COrvPanel::Load(node, TRUE)) return FALSE;
    if (!node.IsValid()) return TRUE;
    for (CXmlNode c = node.GetChild(L"column"); c.IsValid(); c = c.GetNextNamedSibling(L"column")) {
        const CString width = AttributeText(c, L"width");
        InsertColumn(-1, ExpandedAttribute(c, L"title"), width.IsEmpty() ? -1 : _wtoi(width),
                     AttributeColor(c, L"crtext"));
    }
    m_bLoadingNodes = TRUE;
    LoadNodes(0, node);
    m_bLoadingNodes = FALSE;
    // The content is laid out by the tree, never by the panel's extent: hosted controls live in
    // window coordinates.
    m_nVirtualHeight = m_nVirtualWidth = 0;
    RefreshNodeRows();
    return TRUE;
}

void COrvTreeCtrl::LoadCellImage(const CString& file, int index, std::unique_ptr<Gdiplus::Image>& image, CSize& size) {
    image.reset();
    size = CSize(0, 0);
    if (!file.IsEmpty()) {
        LoadItemPictureFile(file, m_bImageUseECM, L"Tree", m_strName, image, size);
        return;
    }
    if (index != -1 && m_pImage && m_sizeImage.cx > 0 && m_sizeImage.cy > 0) size = m_sizeImage;
}

void COrvTreeCtrl::LoadItemImage(TreeItemInfo& item, const CString& file, int index) {
    // An item with no image of its own and no strip cell needs no extra part for saying so.
    if (file.IsEmpty() && index == -1 && !item.HasMore()) return;
    TreeItemExtra& more = item.Edit();
    LoadCellImage(file, index, more.pImage, more.sizeImage);
}

namespace {
// Element names are told apart here, inline: the parser's named searches compare every name through
// the runtime's wcscmp, and a load asks for several per node.
template <size_t N>
bool NameIs(LPCWSTR name, const wchar_t (&want)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (name[i] != want[i]) return false;
    }
    return true;
}

CXmlNode NodeFrom(CXmlNode c) {
    while (c.IsValid() && !NameIs(c.GetName(), L"node")) c = c.GetNextSibling();
    return c;
}
}  // namespace

// Depth-first over the XML with a stack of its own: a tree nested ten thousand levels deep must not
// run out of the thread's stack.
void COrvTreeCtrl::LoadNodes(int parentId, CXmlNode element) {
    struct Level {
        CXmlNode next;  // the next "node" element to load at this level
        int parentId;
    };
    std::vector<Level> stack;
    // One pass to count: the node list and the id index then grow once, not by doubling with every
    // record moved each time.
    size_t count = 0;
    stack.push_back({NodeFrom(element.GetFirstChild()), parentId});
    while (!stack.empty()) {
        Level& top = stack.back();
        if (!top.next.IsValid()) {
            stack.pop_back();
            continue;
        }
        const CXmlNode e = top.next;
        top.next = NodeFrom(e.GetNextSibling());
        ++count;
        stack.push_back({NodeFrom(e.GetFirstChild()), 0});
    }
    m_vecNodes.reserve(m_vecNodes.size() + count);
    m_index.Reserve(m_index.size() + count);
    // Loaded under the top level, every node goes to the end of the list (its parent's subtree is the
    // one being read), so a node's subtree size is known when its level is left: everything added
    // after it, with no walk up the chain of ancestors for every node.
    const BOOL append = parentId == 0;
    stack.push_back({NodeFrom(element.GetFirstChild()), parentId});
    const size_t outer = stack.size();
    while (!stack.empty()) {
        Level& top = stack.back();
        if (!top.next.IsValid()) {
            if (append && stack.size() > outer) {
                const int index = GetNodeIndex(top.parentId);
                if (index >= 0) m_vecNodes[index].nDescendants = GetNodeCount() - 1 - index;
            }
            stack.pop_back();
            continue;
        }
        const CXmlNode e = top.next;
        const int parent = top.parentId;
        top.next = NodeFrom(e.GetNextSibling());
        CXmlNode children;
        const int nodeId = LoadNode(parent, e, append, children);
        if (nodeId != 0) stack.push_back({children, nodeId});
    }
}

namespace {
// The first attribute of each name, as the parser's own text: one walk over an element's
// attributes instead of a search for every name it may have.
struct NodeAttributes {
    LPCWSTR check = nullptr, collapse = nullptr, image = nullptr, rightImage = nullptr, text = nullptr, back = nullptr,
            id = nullptr;
};

struct ItemAttributes {
    LPCWSTR title = nullptr, content = nullptr, link = nullptr, linkAction = nullptr, text = nullptr, image = nullptr,
            frames = nullptr, titleFont = nullptr, collapse = nullptr;
};

void Take(LPCWSTR& slot, const CXmlAttribute& a) {
    if (!slot) slot = a.GetValue();
}

NodeAttributes ReadNodeAttributes(const CXmlNode& e) {
    NodeAttributes r;
    for (CXmlAttribute a = e.GetFirstAttribute(); a.IsValid(); a = a.GetNextAttribute()) {
        LPCWSTR n = a.GetName();
        if (wcscmp(n, L"check") == 0)
            Take(r.check, a);
        else if (wcscmp(n, L"collapse") == 0)
            Take(r.collapse, a);
        else if (wcscmp(n, L"image") == 0)
            Take(r.image, a);
        else if (wcscmp(n, L"right-img") == 0)
            Take(r.rightImage, a);
        else if (wcscmp(n, L"crtext") == 0)
            Take(r.text, a);
        else if (wcscmp(n, L"crback") == 0)
            Take(r.back, a);
        else if (wcscmp(n, L"id") == 0)
            Take(r.id, a);
    }
    return r;
}

ItemAttributes ReadItemAttributes(const CXmlNode& e) {
    ItemAttributes r;
    for (CXmlAttribute a = e.GetFirstAttribute(); a.IsValid(); a = a.GetNextAttribute()) {
        LPCWSTR n = a.GetName();
        if (wcscmp(n, L"title") == 0)
            Take(r.title, a);
        else if (wcscmp(n, L"content") == 0)
            Take(r.content, a);
        else if (wcscmp(n, L"link") == 0)
            Take(r.link, a);
        else if (wcscmp(n, L"linkaction") == 0)
            Take(r.linkAction, a);
        else if (wcscmp(n, L"crtext") == 0)
            Take(r.text, a);
        else if (wcscmp(n, L"image") == 0)
            Take(r.image, a);
        else if (wcscmp(n, L"img-count") == 0)
            Take(r.frames, a);
        else if (wcscmp(n, L"font-title") == 0)
            Take(r.titleFont, a);
        else if (wcscmp(n, L"collapse") == 0)
            Take(r.collapse, a);
    }
    return r;
}

BOOL IsSet(LPCWSTR value) { return value && *value; }
BOOL IsOne(LPCWSTR value) { return value && wcscmp(value, L"1") == 0; }
Gdiplus::Color ColorOf(LPCWSTR value) { return IsSet(value) ? ParseColor(value, 0) : Gdiplus::Color(0, 0, 0, 0); }

CString ExpandedText(LPCWSTR value) {
    if (!IsSet(value)) return CString();
    CString text(value);
    if (wcschr(value, L'[')) OrvSystem::ExpandString(text);
    return text;
}

// Most texts name no string table entry: they go straight into the item, with no CString between.
void SetExpanded(ItemText& to, LPCWSTR value) {
    if (IsSet(value) && wcschr(value, L'['))
        to = ExpandedText(value);
    else
        to = value;
}
}  // namespace

// The record is made where it will stay, at the end of the list, instead of beside it and moved in.
int COrvTreeCtrl::LoadNode(int parentId, CXmlNode e, BOOL append, CXmlNode& children) {
    const NodeAttributes a = ReadNodeAttributes(e);
    m_vecNodes.emplace_back();
    TreeNodeInfo& info = m_vecNodes.back();
    info.nCheck = IsSet(a.check) ? _wtoi(a.check) : -1;
    info.bCollapsed = IsOne(a.collapse);
    CString file, rightFile;
    if (IsSet(a.image)) ParseItemPicture(a.image, info.nImageIndex, file);
    if (IsSet(a.rightImage)) ParseItemPicture(a.rightImage, info.nRightImageIndex, rightFile);
    info.clrText = ColorOf(a.text);
    info.clrBack = ColorOf(a.back);
    info.bHasTextColor = info.clrText.GetValue() != 0;
    info.bHasBackColor = info.clrBack.GetValue() != 0;
    if (IsSet(a.id)) info.Edit().strId = a.id;
    if (!file.IsEmpty() || info.nImageIndex != -1)
        LoadCellImage(file, info.nImageIndex, info.Edit().pImage, info.Edit().sizeImage);
    if (!rightFile.IsEmpty() || info.nRightImageIndex != -1)
        LoadCellImage(rightFile, info.nRightImageIndex, info.Edit().pRightImage, info.Edit().sizeRightImage);
    const int nodeId = AdoptLastNode(parentId, append);
    if (nodeId == 0) return 0;
    // One walk over the children: the items in order, and where the nested nodes begin.
    int column = 0;
    for (CXmlNode c = e.GetFirstChild(); c.IsValid(); c = c.GetNextSibling()) {
        LPCWSTR name = c.GetName();
        if (NameIs(name, L"item"))
            LoadItem(nodeId, column++, c);
        else if (!children.IsValid() && NameIs(name, L"node"))
            children = c;
    }
    return nodeId;
}

void COrvTreeCtrl::LoadItem(int nodeId, int column, CXmlNode it) {
    const ItemAttributes a = ReadItemAttributes(it);
    int imageIndex = -1;
    CString imageFile;
    if (IsSet(a.image)) ParseItemPicture(a.image, imageIndex, imageFile);
    TreeItemInfo* item = nullptr;
    CString link;
    if (IsOne(a.collapse)) {
        SetSubItemImage(nodeId, column, imageFile, IsSet(a.frames) ? _wtoi(a.frames) : 0);
        item = ItemOf(nodeId, column);
    } else if (IsSet(a.link) && !(link = ExpandedText(a.link)).IsEmpty()) {
        SetSubItemLink(nodeId, column, link, ExpandedText(a.linkAction), imageIndex, ColorOf(a.text), imageFile);
        item = ItemOf(nodeId, column);
    } else {
        // What SetSubItem does, filled in place: no string is made but the texts the item keeps.
        item = PrepareItem(nodeId, column);
        if (!item) return;
        SetExpanded(item->strTitle, a.title);
        if (IsSet(a.content) || item->HasMore()) SetExpanded(item->Edit().strContent, a.content);
        item->bUseTitleFont = IsOne(a.titleFont);
        item->nImageIndex = imageIndex;
        item->clrText = ColorOf(a.text);
        LoadItemImage(*item, imageFile, imageIndex);
    }
    if (!item) return;
    SkinNestingLimit nesting(this);
    for (CXmlNode c = it.GetFirstChild(); c.IsValid(); c = c.GetNextSibling()) {
        if (!nesting.Admits(c)) continue;
        CControlBase* control = CreateControlByName(c.GetName());
        if (!control) {
            OrvSystem::LogUnknownElement(c);
            continue;
        }
        control->Load(c, TRUE);
        control->SetControlVisible(FALSE);
        AddControl(control);
        item->Edit().vecControls.push_back(control);
    }
}

// ---- columns -----------------------------------------------------------------------------------

BOOL COrvTreeCtrl::InsertColumn(int index, CString title, int width, Gdiplus::Color clrText) {
    TreeColumnInfo column;
    column.strTitle = std::move(title);
    column.nWidth = width;
    column.clrText = clrText;
    if (index < 0 || index >= GetColumnCount())
        m_vecColumns.push_back(std::move(column));
    else
        m_vecColumns.insert(m_vecColumns.begin() + index, std::move(column));
    LayOutColumns();
    Repaint();
    return TRUE;
}

void COrvTreeCtrl::LayOutColumns() {
    int64_t x = 0;
    for (TreeColumnInfo& c : m_vecColumns) {
        const int64_t w = c.nWidth == -1 ? m_rc.Width() - x : c.nWidth;
        c.rc = CRect(ClampToInt(x), 0, ClampToInt(x + w), m_nRowHeight);
        x += w;
    }
}

const TreeColumnInfo* COrvTreeCtrl::GetColumnInfo(int column) const {
    return column >= 0 && column < GetColumnCount() ? &m_vecColumns[column] : nullptr;
}

// ---- node list ---------------------------------------------------------------------------------

TreeNodeInfo* COrvTreeCtrl::GetNodeAt(int index) {
    EnsureRows();
    return ValidRow(index) ? &m_vecNodes[index] : nullptr;
}

int COrvTreeCtrl::GetNodeIndex(int nodeId) {
    if (nodeId <= 0) return -1;
    return m_index.Find(nodeId);
}

TreeNodeInfo* COrvTreeCtrl::NodeOf(int nodeId) {
    const int index = GetNodeIndex(nodeId);
    return ValidRow(index) ? &m_vecNodes[index] : nullptr;
}

TreeNodeInfo* COrvTreeCtrl::GetNodeInfo(int nodeId) {
    EnsureRows();
    return NodeOf(nodeId);
}

void COrvTreeCtrl::ReindexFrom(int index) {
    for (int i = std::max(index, 0); i < GetNodeCount(); ++i) m_index.Set(m_vecNodes[i].nNodeId, i);
}

void COrvTreeCtrl::MarkRowsStale() {
    if (m_bRowsStale) return;
    m_bRowsStale = TRUE;
    // Loading lays out once at its end.
    if (!m_bLoadingNodes) Repaint();
}

void COrvTreeCtrl::EnsureRows() {
    if (m_bRowsStale) RefreshNodeRows();
}

int COrvTreeCtrl::InsertNode(int parentId, TreeNodeInfo&& node) {
    m_vecNodes.push_back(std::move(node));
    return AdoptLastNode(parentId, FALSE);
}

int COrvTreeCtrl::AdoptLastNode(int parentId, BOOL append) {
    if (m_nNextNodeId == INT_MAX) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tree %s: no node ids left", m_strName.GetString());
        m_vecNodes.pop_back();
        return 0;
    }
    int parentIndex = -1;
    if (parentId != 0) {
        parentIndex = GetNodeIndex(parentId);
        if (parentIndex < 0) {
            // Only a node that exists can be a parent: a parent named before it exists could later
            // close a loop, and no walk up the chain could then end.
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tree %s: parent node %d does not exist, node made top-level",
                                  m_strName.GetString(), parentId);
            parentId = 0;
        }
    }
    const int last = GetNodeCount() - 1;
    TreeNodeInfo& node = m_vecNodes[last];
    node.nParentId = parentId;
    node.nNodeId = m_nNextNodeId++;
    node.nChildCount = 0;
    node.nDescendants = 0;
    node.nVisibleRow = -1;
    node.bHidden = FALSE;
    int at = last;
    if (parentIndex >= 0) {
        TreeNodeInfo& parent = m_vecNodes[parentIndex];
        node.nLevel = parent.nLevel + 1;
        ++parent.nChildCount;
        if (!append) {
            // The subtree follows its root without gaps: the new last child goes right after it.
            at = parentIndex + parent.nDescendants + 1;
            // Every ancestor's subtree grows by one; the chain is as long as the node is deep.
            for (int a = parentIndex; a >= 0; a = GetNodeIndex(m_vecNodes[a].nParentId)) ++m_vecNodes[a].nDescendants;
        }
    } else {
        node.nLevel = 0;
        ++m_nTopLevelCount;
    }
    const int nodeId = node.nNodeId;
    if (at >= last) {
        m_index.Set(nodeId, last);
    } else {
        TreeNodeInfo moved = std::move(node);
        m_vecNodes.pop_back();
        m_vecNodes.insert(m_vecNodes.begin() + at, std::move(moved));
        ReindexFrom(at);
    }
    MarkRowsStale();
    return nodeId;
}

int COrvTreeCtrl::InsertNode(int parentId, CString id, CString title, BOOL collapsed, int imageIndex,
                             Gdiplus::Color clrText, CString imageFile, int rightImageIndex, CString rightImageFile,
                             int check, Gdiplus::Color clrBack) {
    TreeNodeInfo info;
    if (!id.IsEmpty()) info.Edit().strId = std::move(id);
    info.bCollapsed = collapsed;
    info.nImageIndex = imageIndex;
    info.nRightImageIndex = rightImageIndex;
    info.nCheck = check;
    info.clrText = clrText;
    info.clrBack = clrBack;
    info.bHasTextColor = clrText.GetValue() != 0;
    info.bHasBackColor = clrBack.GetValue() != 0;
    if (!imageFile.IsEmpty() || imageIndex != -1)
        LoadCellImage(imageFile, imageIndex, info.Edit().pImage, info.Edit().sizeImage);
    if (!rightImageFile.IsEmpty() || rightImageIndex != -1)
        LoadCellImage(rightImageFile, rightImageIndex, info.Edit().pRightImage, info.Edit().sizeRightImage);
    const int nodeId = InsertNode(parentId, std::move(info));
    if (nodeId != 0 && !title.IsEmpty()) SetSubItem(nodeId, 0, title);
    return nodeId;
}

// ---- items -------------------------------------------------------------------------------------

void COrvTreeCtrl::PlaceItem(const TreeNodeInfo& node, int column, TreeItemInfo& item) const {
    const TreeColumnInfo* c = GetColumnInfo(column);
    item.rc.left = c ? c->rc.left : 0;
    item.rc.right = c ? c->rc.right : 0;
    item.rc.top = node.rc.top;
    item.rc.bottom = node.rc.bottom;
}

TreeItemInfo* COrvTreeCtrl::PrepareItem(int nodeId, int column) {
    TreeNodeInfo* node = NodeOf(nodeId);
    if (!node || column < 0 || column >= GetColumnCount()) return nullptr;
    while (static_cast<int>(node->vecItems.size()) <= column) {
        node->vecItems.emplace_back();
        PlaceItem(*node, static_cast<int>(node->vecItems.size()) - 1, node->vecItems.back());
    }
    TreeItemInfo& item = node->vecItems[column];
    PlaceItem(*node, column, item);
    return &item;
}

BOOL COrvTreeCtrl::SetSubItem(int nodeId, int column, CString title, CString content, BOOL useTitleFont, int imageIndex,
                              Gdiplus::Color clrText, CString imageFile) {
    TreeItemInfo* item = PrepareItem(nodeId, column);
    if (!item) return FALSE;
    item->strTitle = std::move(title);
    if (!content.IsEmpty() || item->HasMore()) item->Edit().strContent = std::move(content);
    item->bUseTitleFont = useTitleFont;
    item->nImageIndex = imageIndex;
    item->clrText = clrText;
    LoadItemImage(*item, imageFile, imageIndex);
    MarkRowsStale();
    return TRUE;
}

BOOL COrvTreeCtrl::SetSubItemLink(int nodeId, int column, CString link, CString linkAction, int imageIndex,
                                  Gdiplus::Color clrText, CString imageFile) {
    TreeItemInfo* item = PrepareItem(nodeId, column);
    if (!item) return FALSE;
    TreeItemExtra& more = item->Edit();
    more.strLink = std::move(link);
    more.strLinkAction = std::move(linkAction);
    item->nImageIndex = imageIndex;
    item->clrText = clrText;
    LoadItemImage(*item, imageFile, imageIndex);
    MarkRowsStale();
    return TRUE;
}

BOOL COrvTreeCtrl::SetSubItemImage(int nodeId, int column, CString imageFile, int frameCount) {
    TreeItemInfo* item = PrepareItem(nodeId, column);
    if (!item) return FALSE;
    item->bImageItem = TRUE;
    TreeItemExtra& more = item->Edit();
    more.nFrameCount = frameCount;
    if (!imageFile.IsEmpty()) {
        // A file that fails to load (the loader logs it) leaves the item with no picture of its
        // own: the old one kept would be cut by the new frame count.
        std::unique_ptr<Gdiplus::Image> loaded;
        CSize whole;
        const BOOL ok = LoadItemPictureFile(imageFile, m_bImageUseECM, L"Tree", m_strName, loaded, whole);
        more.pImage = std::move(loaded);
        more.sizeImage = CSize(0, 0);
        if (ok) {
            if (more.nFrameCount <= 0) {
                if (more.nFrameCount < 0)
                    OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Tree %s: frame count %d taken as 6",
                                          m_strName.GetString(), frameCount);
                more.nFrameCount = 6;
            }
            more.sizeImage = CSize(whole.cx / more.nFrameCount, whole.cy);
        }
    }
    MarkRowsStale();
    return TRUE;
}

BOOL COrvTreeCtrl::SetItemInfo(int nodeId, int column, TreeItemInfo& info) {
    TreeItemInfo* item = PrepareItem(nodeId, column);
    if (!item) return FALSE;
    item->strTitle = info.strTitle;
    item->nImageIndex = info.nImageIndex;
    item->clrText = info.clrText;
    if (info.HasMore() || item->HasMore()) {
        const TreeItemExtra& from = info.More();
        TreeItemExtra& to = item->Edit();
        to.strContent = from.strContent;
        to.sizeImage = from.sizeImage;
        to.nFrameCount = from.nFrameCount;
        to.strLink = from.strLink;
        to.strLinkAction = from.strLinkAction;
        if (info.HasMore())
            to.pImage = std::move(info.Edit().pImage);
        else
            to.pImage.reset();
    }
    item->bTitleCut = info.bTitleCut;
    item->bContentCut = info.bContentCut;
    item->bUseTitleFont = info.bUseTitleFont;
    item->bImageItem = info.bImageItem;
    MarkRowsStale();
    return TRUE;
}

TreeItemInfo* COrvTreeCtrl::GetItemInfo(int nodeId, int column) {
    EnsureRows();
    return ItemOf(nodeId, column);
}

TreeItemInfo* COrvTreeCtrl::ItemOf(int nodeId, int column) {
    TreeNodeInfo* node = NodeOf(nodeId);
    if (!node || column < 0 || column >= GetColumnCount() || column >= static_cast<int>(node->vecItems.size()))
        return nullptr;
    return &node->vecItems[column];
}

BOOL COrvTreeCtrl::AddSubItemControl(int nodeId, int column, CControlBase* control) {
    if (!NodeOf(nodeId) || column < 0 || column >= GetColumnCount()) return FALSE;
    if (!ItemOf(nodeId, column)) SetSubItem(nodeId, column, CString());
    TreeItemInfo* item = ItemOf(nodeId, column);
    if (!item) return FALSE;
    if (!control) return TRUE;
    control->SetParent(this);
    control->SetControlVisible(FALSE);
    AddControl(control);
    item->Edit().vecControls.push_back(control);
    Repaint();
    return TRUE;
}

void COrvTreeCtrl::RemoveItemControls(TreeItemInfo& item) {
    if (!item.HasMore()) return;
    for (CControlBase* c : item.More().vecControls) {
        m_vecShownControls.erase(std::remove(m_vecShownControls.begin(), m_vecShownControls.end(), c),
                                 m_vecShownControls.end());
        RemoveControl(c);
    }
    item.Edit().vecControls.clear();
}

BOOL COrvTreeCtrl::RemoveSubItemControl(CString name, UINT id) {
    // Every item gives up its first match; each control unlisted so is removed, once.
    std::vector<CControlBase*> found;
    for (TreeNodeInfo& node : m_vecNodes) {
        for (TreeItemInfo& item : node.vecItems) {
            if (!item.HasMore()) continue;
            std::vector<CControlBase*>& v = item.Edit().vecControls;
            auto it = std::find_if(v.begin(), v.end(), [&](CControlBase* c) { return c->IsThisObject(id, name); });
            if (it == v.end()) continue;
            found.push_back(*it);
            v.erase(it);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (CControlBase* c : found) RemoveSubItemControl(c);
    return TRUE;
}

BOOL COrvTreeCtrl::RemoveSubItemControl(CControlBase* control) {
    if (!control) return TRUE;
    for (TreeNodeInfo& node : m_vecNodes) {
        for (TreeItemInfo& item : node.vecItems) {
            if (!item.HasMore()) continue;
            auto& v = item.Edit().vecControls;
            v.erase(std::remove(v.begin(), v.end(), control), v.end());
        }
    }
    m_vecShownControls.erase(std::remove(m_vecShownControls.begin(), m_vecShownControls.end(), control),
                             m_vecShownControls.end());
    RemoveControl(control);
    return TRUE;
}

// ---- removing ----------------------------------------------------------------------------------

// The whole subtree goes with its node. Leaving the children behind with a parent that no longer
// exists would make them roots of nowhere: they would stay visible where they were, escape every
// collapse above them and be found as nobody's descendants when later nodes are placed.
BOOL COrvTreeCtrl::DeleteNode(int nodeId) {
    const int index = GetNodeIndex(nodeId);
    if (index < 0) return FALSE;
    const int count = m_vecNodes[index].nDescendants + 1;
    for (int i = index; i < index + count; ++i) {
        for (TreeItemInfo& item : m_vecNodes[i].vecItems) RemoveItemControls(item);
        m_index.Erase(m_vecNodes[i].nNodeId);
    }
    const int parentIndex = GetNodeIndex(m_vecNodes[index].nParentId);
    if (parentIndex >= 0) {
        --m_vecNodes[parentIndex].nChildCount;
        for (int a = parentIndex; a >= 0; a = GetNodeIndex(m_vecNodes[a].nParentId))
            m_vecNodes[a].nDescendants -= count;
    } else {
        --m_nTopLevelCount;
    }
    m_vecNodes.erase(m_vecNodes.begin() + index, m_vecNodes.begin() + index + count);
    ReindexFrom(index);
    RefreshNodeRows();
    return TRUE;
}

void COrvTreeCtrl::ClearNodes() {
    for (TreeNodeInfo& node : m_vecNodes) {
        for (TreeItemInfo& item : node.vecItems) {
            if (!item.HasMore()) continue;
            for (CControlBase* c : item.More().vecControls) RemoveControl(c);
            item.Edit().vecControls.clear();
        }
    }
    m_vecShownControls.clear();
    m_vecNodes.clear();
    // Emptied and its buckets given back: the next load starts from nothing.
    m_index.Release();
    m_vecVisible.clear();
    m_nTopLevelCount = 0;
    m_nVisibleNodeCount = 0;
    m_bRowsStale = FALSE;
    if (m_pVScroll) m_pVScroll->SetControlVisible(FALSE);
    Repaint();
}

// ---- expanding and collapsing ------------------------------------------------------------------

BOOL COrvTreeCtrl::ExpandNode(int nodeId, BOOL expand) {
    const int index = GetNodeIndex(nodeId);
    if (index < 0) return FALSE;
    if (expand) {
        // Parents always exist before their children, so the chain ends after as many steps as
        // the node is deep.
        for (int a = GetNodeIndex(m_vecNodes[index].nParentId); a >= 0; a = GetNodeIndex(m_vecNodes[a].nParentId))
            m_vecNodes[a].bCollapsed = FALSE;
    }
    TreeNodeInfo& node = m_vecNodes[index];
    if (node.nChildCount > 0) node.bCollapsed = !expand;
    RefreshNodeRows();
    return TRUE;
}

BOOL COrvTreeCtrl::ToggleNode(int nodeId) {
    TreeNodeInfo* node = NodeOf(nodeId);
    if (!node || node->nChildCount == 0) return FALSE;
    node->bCollapsed = !node->bCollapsed;
    RefreshNodeRows();
    return TRUE;
}

void COrvTreeCtrl::HideItemControls(TreeNodeInfo& node) {
    for (TreeItemInfo& item : node.vecItems) {
        for (CControlBase* c : item.More().vecControls) {
            if (c->GetShow()) c->SetControlVisible(FALSE);
        }
    }
}

void COrvTreeCtrl::HideChildren(int nodeId) {
    const int index = GetNodeIndex(nodeId);
    if (index < 0) return;
    const int end = index + m_vecNodes[index].nDescendants;
    for (int i = index + 1; i <= end; ++i) {
        m_vecNodes[i].bHidden = TRUE;
        HideItemControls(m_vecNodes[i]);
    }
}

// ---- queries -----------------------------------------------------------------------------------

int COrvTreeCtrl::FindNode(CString id) {
    for (const TreeNodeInfo& node : m_vecNodes) {
        if (node.More().strId == id) return node.nNodeId;
    }
    return 0;
}

int COrvTreeCtrl::GetParentNode(int nodeId) {
    const TreeNodeInfo* node = NodeOf(nodeId);
    return node ? node->nParentId : 0;
}

int COrvTreeCtrl::GetNodeLevel(int nodeId) {
    const TreeNodeInfo* node = NodeOf(nodeId);
    return node ? node->nLevel : 0;
}

BOOL COrvTreeCtrl::HasChildren(int nodeId) {
    const TreeNodeInfo* node = NodeOf(nodeId);
    return node && node->nChildCount > 0;
}

int COrvTreeCtrl::GetChildCount(int nodeId) {
    if (nodeId == 0) return m_nTopLevelCount;
    const TreeNodeInfo* node = NodeOf(nodeId);
    return node ? node->nChildCount : 0;
}

int COrvTreeCtrl::GetFirstChild(int nodeId) {
    // The first child follows its parent at once; the first node of the list is top-level.
    if (nodeId == 0) return m_vecNodes.empty() ? 0 : m_vecNodes.front().nNodeId;
    const int index = GetNodeIndex(nodeId);
    if (index < 0 || m_vecNodes[index].nChildCount == 0) return 0;
    return m_vecNodes[index + 1].nNodeId;
}

int COrvTreeCtrl::GetNextSibling(int nodeId) {
    const int index = GetNodeIndex(nodeId);
    if (index < 0) return 0;
    const int next = index + m_vecNodes[index].nDescendants + 1;
    if (next >= GetNodeCount() || m_vecNodes[next].nParentId != m_vecNodes[index].nParentId) return 0;
    return m_vecNodes[next].nNodeId;
}

int COrvTreeCtrl::GetPrevSibling(int nodeId) {
    const int index = GetNodeIndex(nodeId);
    if (index <= 0) return 0;
    const int parentId = m_vecNodes[index].nParentId;
    // What precedes a node is its parent, or the earlier sibling's last descendant: from there up
    // the chain, at most as many steps as that descendant is deep.
    for (int i = index - 1; i >= 0; i = GetNodeIndex(m_vecNodes[i].nParentId)) {
        if (m_vecNodes[i].nNodeId == parentId) return 0;
        if (m_vecNodes[i].nParentId == parentId) return m_vecNodes[i].nNodeId;
    }
    return 0;
}

int COrvTreeCtrl::GetLastDescendant(int nodeId) {
    const int index = GetNodeIndex(nodeId);
    if (index < 0 || m_vecNodes[index].nChildCount == 0) return -1;
    return index + m_vecNodes[index].nDescendants;
}

int COrvTreeCtrl::GetNodeCheck(int nodeId) {
    const TreeNodeInfo* node = NodeOf(nodeId);
    return node ? node->nCheck : -1;
}

BOOL COrvTreeCtrl::SetNodeCheck(int nodeId, int check) {
    TreeNodeInfo* node = NodeOf(nodeId);
    if (!node) return FALSE;
    node->nCheck = check;
    return TRUE;
}

BOOL COrvTreeCtrl::SetNodeTextColor(int nodeId, Gdiplus::Color clr) {
    TreeNodeInfo* node = NodeOf(nodeId);
    if (!node) return FALSE;
    node->clrText = clr;
    node->bHasTextColor = TRUE;
    return TRUE;
}

BOOL COrvTreeCtrl::SetNodeBackColor(int nodeId, Gdiplus::Color clr) {
    TreeNodeInfo* node = NodeOf(nodeId);
    if (!node) return FALSE;
    node->clrBack = clr;
    node->bHasBackColor = TRUE;
    return TRUE;
}

int COrvTreeCtrl::GetVisibleNodeCount() {
    EnsureRows();
    return m_nVisibleNodeCount;
}

// ---- row layout --------------------------------------------------------------------------------

int COrvTreeCtrl::ViewWidth() const { return m_rc.Width() - m_nScrollWidth; }

int COrvTreeCtrl::PlacementFor(int height) const {
    if (m_nRowHeight < 2 * height || m_uVAlignment == VALIGN_MIDDLE) return (m_nRowHeight - height) / 2 + 1;
    return 3;
}

void COrvTreeCtrl::PlaceRow(TreeNodeInfo& node, int row) {
    const int64_t top = static_cast<int64_t>(row) * m_nRowHeight;
    node.nVisibleRow = row;
    node.rc = CRect(0, ClampToInt(top), ViewWidth(), ClampToInt(top + m_nRowHeight));
    const int64_t step = m_toggle.image ? m_toggle.cell.cx : 0;
    int64_t indent = 0;
    if (step > 0) indent = node.nLevel * step + ((node.nChildCount > 0 || node.nParentId == 0) ? step : 0);
    if (node.nCheck != -1 && m_check.image) {
        const int p = PlacementFor(m_check.cell.cy);
        node.rcCheck = CRect(ClampToInt(indent), node.rc.top + p, ClampToInt(indent + m_check.cell.cx),
                             node.rc.top + p + m_check.cell.cy);
    } else {
        node.rcCheck.SetRectEmpty();
    }
    for (size_t i = 0; i < node.vecItems.size(); ++i) {
        TreeItemInfo& item = node.vecItems[i];
        PlaceItem(node, static_cast<int>(i), item);
        if (i == 0 && step > 0 && node.nChildCount > 0)
            item.rc.left = ClampToInt((node.nLevel + 1) * step + node.rc.left);
    }
}

void COrvTreeCtrl::RefreshNodeRows() {
    m_bRowsStale = FALSE;
    m_vecVisible.clear();
    m_vecVisible.reserve(m_vecNodes.size());
    int hideUntil = 0;  // nodes before this list position lie under a collapsed node
    int row = 0;
    for (int i = 0; i < GetNodeCount(); ++i) {
        TreeNodeInfo& node = m_vecNodes[i];
        if (i < hideUntil) {
            node.bHidden = TRUE;
            node.nVisibleRow = -1;
            HideItemControls(node);
            continue;
        }
        node.bHidden = FALSE;
        PlaceRow(node, row++);
        m_vecVisible.push_back(i);
        if (node.bCollapsed) hideUntil = i + node.nDescendants + 1;
    }
    m_nVisibleNodeCount = row;
    UpdateBar();
    Repaint();
}

void COrvTreeCtrl::UpdateBar() {
    if (!m_pVScroll) return;
    // The count of visible rows must be the current one before the bar is measured against it.
    EnsureRows();
    const int64_t total = static_cast<int64_t>(m_nRowHeight) * m_nVisibleNodeCount;
    const BOOL show = m_rc.Height() < total;
    if (m_pVScroll->GetShow() != show) m_pVScroll->SetControlVisible(show);
    const int maximum = ClampToInt(total);
    if (m_pVScroll->GetScrollMaxRange() != maximum) m_pVScroll->SetScrollMaxRange(maximum);
}

void COrvTreeCtrl::Repaint() {
    if (m_bLoadingNodes) return;
    UpdateControl(TRUE, FALSE);
}

// ---- placement ---------------------------------------------------------------------------------

void COrvTreeCtrl::SetControlRect(CRect rc) {
    m_rc = rc;
    if (m_pVScroll) m_pVScroll->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    if (m_pHScroll && m_pHScroll->GetShow()) m_pHScroll->SetControlVisible(FALSE);
    m_nVirtualHeight = m_nVirtualWidth = 0;
    RefreshNodeRows();
}

UINT COrvTreeCtrl::UpdatePosition() {
    // Not the panel's: it would set the bar's maximum from the hosted controls' extent and clamp the
    // position to it, and the view would go back to the top on every layout pass. The tree's
    // content is its rows.
    const UINT count = CControlBaseFont::UpdatePosition();
    m_nVirtualHeight = m_nVirtualWidth = 0;
    if (m_pHScroll && m_pHScroll->GetShow()) m_pHScroll->SetControlVisible(FALSE);
    UpdateBar();
    return count;
}
