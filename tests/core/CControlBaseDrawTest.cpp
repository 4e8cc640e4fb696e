// Control drawing: the render cache is rendered once and then copied, repaint requests mark it stale,
// hidden and out-of-view controls are skipped; pixels are read back from a memory DC.
#include <gtest/gtest.h>
#include "tests/core/CControlBaseTestApi.h"
#include "tests/core/CProbeControl.h"
#include "windows/CDlgPopup.h"
#include <cstdlib>
#include <memory>
#include <new>

namespace {
// Allocations made on the armed thread while armed.
volatile long g_allocations = 0;
// Zero means that counting is off. Comparing with one thread id keeps allocations of other threads
// out of the count.
volatile DWORD g_countingThread = 0;
}  // namespace

// Replaces the global operator for the whole test program, not just for this file. It takes memory
// from malloc, so counting cannot call itself, and asks for at least one byte because malloc(0)
// may return null, which would look like a failure here.
void* operator new(size_t size) {
    if (g_countingThread && g_countingThread == GetCurrentThreadId()) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array allocation counts once.
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (g_countingThread && g_countingThread == GetCurrentThreadId()) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every form of delete has to be replaced along with new, since memory from malloc may only go
// back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {
typedef CControlBaseTestApi Api;

// Counts the allocations of the constructing thread for as long as the object lives. There is one
// global counter, so two of these must not overlap: the second would reset the count, and the
// first to end would stop it.
class CountAllocations {
public:
    CountAllocations() {
        g_allocations = 0;
        g_countingThread = GetCurrentThreadId();
    }
    ~CountAllocations() { g_countingThread = 0; }
    long Count() const { return g_allocations; }
};

// A 32-bit top-down DIB selected into a memory DC, filled white.
class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        // A negative height makes row 0 the top row, which lets At index the pixels as y * width +
        // x.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        m_hdc = CreateCompatibleDC(nullptr);
        m_bmp = CreateDIBSection(m_hdc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_hdc, m_bmp);
        Fill(RGB(255, 255, 255));
        dc.Attach(m_hdc, FALSE);
    }
    ~Canvas() {
        // The order matters: the wrapper lets go of the handle before it is deleted, and the old
        // bitmap is selected back first because a bitmap still selected into a DC cannot be
        // deleted.
        dc.Detach();
        SelectObject(m_hdc, m_old);
        DeleteObject(m_bmp);
        DeleteDC(m_hdc);
    }
    void Fill(COLORREF c) {
        RECT all = {0, 0, m_w, m_h};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(m_hdc, &all, b);
        DeleteObject(b);
    }
    COLORREF At(int x, int y) const {
        // GDI may still hold drawing calls in its batch; without the flush the bits read directly
        // below could be out of date.
        GdiFlush();
        // Rows of 32-bit pixels need no padding, so the width is also the row length. There is no
        // bounds check: x and y must lie inside the bitmap.
        DWORD v = m_bits[y * m_w + x];
        // The DIB holds 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue trade places:
        // kRed is stored as 0x00C80000 and comes back as 0x000000C8.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    CRect All() const { return CRect(0, 0, m_w, m_h); }
    CDC dc;

private:
    int m_w, m_h;
    HDC m_hdc;
    HBITMAP m_bmp;
    HGDIOBJ m_old;
    DWORD* m_bits = nullptr;
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kBlue = RGB(0, 0, 200);
const COLORREF kGreen = RGB(0, 160, 0);

// A drawing control that records nothing, for the allocation checks.
class CSolidControl : public CControlBase {
public:
    // Adds itself to the parent's children, which is why the tests can create one with new and
    // drop the pointer. The parent must not be null.
    CSolidControl(CControlBase* parent, CRect rc) : CControlBase(nullptr, parent) {
        SetControlRect(rc);
        parent->AddControl(this);
    }
    void DrawControl(CDC& dc, CRect) override {
        // m_bUpdate TRUE means that the cache is valid. Only a stale cache is rendered, whereas
        // the copy below happens on every draw.
        if (!m_bUpdate) {
            UpdateMemDC(dc, m_rc.Width(), m_rc.Height());
            m_memDC.FillSolidRect(0, 0, m_rc.Width(), m_rc.Height(), RGB(10, 20, 30));
        }
        CopyCache(dc, m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), 0, 0);
    }
};
}  // namespace

TEST(CControlBaseDrawTest, RendersIntoItsCacheOnceThenOnlyCopies) {
    Canvas canvas(200, 100);
    CRecordingParent top(canvas.All());
    CProbeControl root(&top, canvas.All());
    root.color = kWhite;
    CProbeControl* c = new CProbeControl(&root, CRect(10, 10, 60, 40));
    EXPECT_FALSE(c->IsUpdate());  // stale from construction

    root.Draw(canvas.dc, canvas.All());
    EXPECT_EQ(c->renders, 1);
    EXPECT_TRUE(c->IsUpdate());
    EXPECT_EQ(Api::CacheSize(c), CSize(50, 30));
    EXPECT_EQ(canvas.At(20, 20), kRed);
    EXPECT_EQ(canvas.At(59, 39), kRed);
    // Right and bottom edges are exclusive: the control covers x 10 to 59 and y 10 to 39, so (60,
    // 40) already belongs to the root.
    EXPECT_EQ(canvas.At(60, 40), kWhite);
    const HBITMAP cache = Api::CacheBitmap(c);

    // A valid cache is copied as it is: a new colour shows only after a repaint request.
    c->color = kBlue;
    // Green wipes the earlier result, so the red and white found below can only come from copying
    // the caches again.
    canvas.Fill(kGreen);
    root.Draw(canvas.dc, canvas.All());
    EXPECT_EQ(c->renders, 1);
    EXPECT_EQ(c->copies, 2);
    EXPECT_EQ(canvas.At(20, 20), kRed);
    EXPECT_EQ(canvas.At(5, 5), kWhite);

    c->UpdateControl(FALSE);  // copy again only
    root.Draw(canvas.dc, canvas.All());
    EXPECT_EQ(c->renders, 1);

    c->UpdateControl(TRUE);
    EXPECT_FALSE(c->IsUpdate());
    root.Draw(canvas.dc, canvas.All());
    EXPECT_EQ(c->renders, 2);
    EXPECT_EQ(root.renders, 1);  // the parent lies beneath: its own picture is unchanged
    EXPECT_EQ(canvas.At(20, 20), kBlue);
    EXPECT_EQ(Api::CacheBitmap(c), cache);  // same size: the bitmap is reused
}

// The target spans 20 to 60 both ways. A request must make stale the target and what is drawn
// later over it, but not what lies beneath, beside it or hidden.
TEST(CControlBaseDrawTest, RepaintRequestGoesUpWithTheControlsDrawnOverIt) {
    CRecordingParent top(CRect(0, 0, 200, 100));
    CProbeControl root(&top, CRect(0, 0, 200, 100));
    CProbeControl* under = new CProbeControl(&root, CRect(0, 0, 40, 40));
    CProbeControl* target = new CProbeControl(&root, CRect(20, 20, 60, 60));
    CProbeControl* over = new CProbeControl(&root, CRect(50, 50, 90, 90));
    CProbeControl* apart = new CProbeControl(&root, CRect(150, 0, 190, 40));
    CProbeControl* hiddenOver = new CProbeControl(&root, CRect(30, 30, 40, 40));
    hiddenOver->SetVisible(FALSE);
    Canvas canvas(200, 100);
    root.Draw(canvas.dc, canvas.All());
    // The hidden control was skipped by the draw and so has a stale cache. It is marked valid by
    // hand, so that the check below can tell whether the request touched it.
    hiddenOver->SetUpdate(TRUE, 0);

    target->UpdateControl(TRUE);
    EXPECT_TRUE(under->IsUpdate());
    EXPECT_FALSE(target->IsUpdate());
    EXPECT_FALSE(over->IsUpdate());
    EXPECT_TRUE(apart->IsUpdate());
    EXPECT_TRUE(hiddenOver->IsUpdate());
    EXPECT_TRUE(root.IsUpdate());
    ASSERT_EQ(top.updates.size(), 1u);
    // The target (20, 20, 60, 60) joined with the overlapping control (50, 50, 90, 90) gives this
    // rectangle. "under" also overlaps the target but adds nothing to it.
    EXPECT_EQ(top.updates[0].rc, CRect(20, 20, 90, 90));
    // FALSE asks for copying only: the caches that need rendering have already been marked on the
    // way up.
    EXPECT_FALSE(top.updates[0].bUpdate);
    EXPECT_EQ(top.updates[0].control, &root);

    // Hidden: nothing asked, unless the request is for the place it just left.
    target->SetVisible(FALSE);
    target->UpdateControl(TRUE);
    EXPECT_EQ(top.updates.size(), 1u);
    // Unlike SetVisible followed by a request, this call hides and still asks the parent, even
    // though the control is already hidden here.
    target->SetControlVisible(FALSE);
    EXPECT_EQ(top.updates.size(), 2u);
}

TEST(CControlBaseDrawTest, SetUpdateReachesChildrenButNotAreas) {
    CRecordingParent top(CRect(0, 0, 100, 100));
    CProbeControl root(&top, CRect(0, 0, 100, 100));
    CProbeControl* child = new CProbeControl(&root, CRect(0, 0, 50, 50));
    CProbeControl* grand = new CProbeControl(child, CRect(0, 0, 10, 10));
    new CProbeControl(&root, CRect(50, 50, 60, 60));
    auto* area = new CProbeControl(&root, CRect(0, 0, 100, 100));
    // The probe's constructor put the area among the children. It was added last, so pop_back
    // removes exactly this one, and the pointer stays usable for the other list.
    root.GetControls().pop_back();  // move it to the area list
    root.GetAreaControls().push_back(area);

    Canvas canvas(100, 100);
    root.Draw(canvas.dc, canvas.All());
    ASSERT_TRUE(grand->IsUpdate());
    ASSERT_TRUE(area->IsUpdate());
    // Two is the number of direct children left after the move. The grandchild is marked stale as
    // well, but it does not add to the result.
    EXPECT_EQ(root.SetUpdate(FALSE, RGB(1, 2, 3)), 2u);
    EXPECT_FALSE(root.IsUpdate());
    EXPECT_FALSE(child->IsUpdate());
    EXPECT_FALSE(grand->IsUpdate());
    EXPECT_TRUE(area->IsUpdate());
}

TEST(CControlBaseDrawTest, AreasLieOverTheControlAndUnderItsChildren) {
    Canvas canvas(100, 100);
    CRecordingParent top(canvas.All());
    CProbeControl root(&top, CRect(0, 0, 100, 100));
    root.color = kWhite;
    CProbeControl* child = new CProbeControl(&root, CRect(40, 0, 100, 100));
    child->color = kBlue;
    // Created without a parent so that it does not join the children; the parent is set afterwards
    // and the control goes straight into the area list.
    auto* area = new CProbeControl(nullptr, CRect(0, 0, 60, 100));
    area->SetParent(&root);
    area->color = kGreen;
    root.GetAreaControls().push_back(area);
    root.Draw(canvas.dc, canvas.All());
    EXPECT_EQ(canvas.At(10, 50), kGreen);
    // x = 50 lies both in the area (0 to 60) and in the child (40 to 100), so blue here proves
    // that the child is drawn after the area.
    EXPECT_EQ(canvas.At(50, 50), kBlue);
    EXPECT_EQ(canvas.At(80, 50), kBlue);
}

TEST(CControlBaseDrawTest, HiddenAndOutOfViewControlsAreNotDrawn) {
    Canvas canvas(200, 100);
    CRecordingParent top(canvas.All());
    CProbeControl root(&top, canvas.All());
    CProbeControl* panel = new CProbeControl(&root, CRect(0, 0, 100, 100));
    CProbeControl* inPanel = new CProbeControl(panel, CRect(10, 10, 20, 20));
    auto* area = new CProbeControl(nullptr, CRect(0, 0, 50, 50));
    area->SetParent(panel);
    panel->GetAreaControls().push_back(area);
    CProbeControl* right = new CProbeControl(&root, CRect(150, 0, 200, 50));

    panel->SetVisible(FALSE);
    root.Draw(canvas.dc, CRect(0, 0, 120, 100));  // right lies outside the update rectangle
    EXPECT_EQ(root.renders, 1);
    // The child and the area are still visible by their own flags; hiding the panel alone must
    // keep all three from being drawn.
    EXPECT_EQ(panel->copies + inPanel->copies + area->copies, 0);
    EXPECT_EQ(right->renders + right->copies, 0);
    // With the panel hidden, the root's own colour has to show through at a point that the panel,
    // its child and its area all cover.
    EXPECT_EQ(canvas.At(15, 15), root.color);

    panel->SetVisible(TRUE);
    inPanel->SetVisible(FALSE);
    root.Draw(canvas.dc, CRect(0, 0, 120, 100));
    EXPECT_EQ(panel->renders, 1);
    EXPECT_EQ(area->renders, 1);
    EXPECT_EQ(inPanel->renders + inPanel->copies, 0);

    // A hidden top-level control is skipped whatever its children say.
    root.SetVisible(FALSE);
    const int copies = panel->copies;
    root.Draw(canvas.dc, canvas.All());
    EXPECT_EQ(panel->copies, copies);
}

TEST(CControlBaseDrawTest, ResizingRecreatesTheCacheOnceAtTheNewSize) {
    Canvas canvas(200, 100);
    CRecordingParent top(canvas.All());
    CProbeControl c(&top, CRect(0, 0, 40, 30));
    c.Draw(canvas.dc, canvas.All());
    // Earlier steps may already have asked for repaints, so the checks count from here rather than
    // from zero.
    const size_t asked = top.updates.size();

    c.SetRect(CRect(10, 10, 110, 60));
    ASSERT_EQ(top.updates.size(), asked + 1);
    EXPECT_EQ(top.updates.back().rc, CRect(0, 0, 110, 60));  // old and new place
    EXPECT_TRUE(top.updates.back().bUpdate);
    c.SetUpdate(FALSE, 0);  // what the parent does for bUpdate TRUE
    c.Draw(canvas.dc, canvas.All());
    c.Draw(canvas.dc, canvas.All());
    // One render at the old size and one at the new: the second of the two draws finds a valid
    // cache and only copies it.
    EXPECT_EQ(c.renders, 2);
    EXPECT_EQ(Api::CacheSize(&c), CSize(100, 50));
    BITMAP bm = {};
    // Asks GDI for the size of the real bitmap, since the size the control remembers could be
    // right while the bitmap is still the old one.
    ASSERT_NE(GetObjectW(Api::CacheBitmap(&c), sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmWidth, 100);
    EXPECT_EQ(bm.bmHeight, 50);
    EXPECT_EQ(canvas.At(105, 55), c.color);

    // Moving a hidden control asks for nothing.
    c.SetVisible(FALSE);
    c.SetRect(CRect(0, 0, 10, 10));
    EXPECT_EQ(top.updates.size(), asked + 1);
}

// Zero and negative sizes must still end with a bitmap, so that drawing code need not check for a
// missing surface when a control has no extent.
TEST(CControlBaseDrawTest, EmptyCacheSizeStillGivesADrawableSurface) {
    Canvas canvas(10, 10);
    CRecordingParent top(canvas.All());
    CProbeControl c(&top, CRect(5, 5, 5, 5));
    c.UpdateMemDC(canvas.dc, 0, 0);
    EXPECT_TRUE(c.IsUpdate());
    EXPECT_NE(Api::CacheDC(&c), nullptr);
    EXPECT_NE(Api::CacheBitmap(&c), nullptr);
    c.UpdateMemDC(canvas.dc, -3, 4);
    EXPECT_NE(Api::CacheBitmap(&c), nullptr);
    CDC none;
    c.UpdateMemDC(none, 8, 8);  // no target DC: made like the screen
    EXPECT_NE(Api::CacheBitmap(&c), nullptr);
}

// A surface the system refuses leaves the cache stale and forgets the size, so the next paint tries
// again rather than drawing into an empty DC for ever.
TEST(CControlBaseDrawTest, RefusedCacheSurfaceStaysStaleAndIsMadeLater) {
    Canvas canvas(10, 10);
    CRecordingParent top(canvas.All());
    CProbeControl c(&top, CRect(0, 0, 8, 8));
    // At 32 bits a pixel this would take about 360 GB, so the system cannot provide the bitmap.
    c.UpdateMemDC(canvas.dc, 300000, 300000);
    EXPECT_FALSE(c.IsUpdate());
    EXPECT_EQ(Api::CacheBitmap(&c), nullptr);
    c.UpdateMemDC(canvas.dc, 300000, 300000);  // the same size again is tried again
    EXPECT_FALSE(c.IsUpdate());
    // A normal size after the refusals must work at once, which shows that the failed attempts
    // leave nothing behind that blocks a new surface.
    c.UpdateMemDC(canvas.dc, 8, 8);
    EXPECT_TRUE(c.IsUpdate());
    EXPECT_NE(Api::CacheDC(&c), nullptr);
    EXPECT_NE(Api::CacheBitmap(&c), nullptr);
}

TEST(CControlBaseDrawTest, RepaintWithValidCachesAndMouseMovesAllocateNothing) {
    Canvas canvas(400, 300);
    CRecordingParent top(canvas.All());
    CProbeControl root(&top, canvas.All());
    for (int i = 0; i < 10; ++i) {
        // Ten rows of 400 x 30, each with ten cells of 40 x 30, cover the canvas exactly. The
        // cells use canvas coordinates, not offsets within their row, hence the repeated i * 30.
        CSolidControl* row = new CSolidControl(&root, CRect(0, i * 30, 400, i * 30 + 30));
        for (int j = 0; j < 10; ++j) new CSolidControl(row, CRect(j * 40, i * 30, j * 40 + 40, i * 30 + 30));
    }
    // This draw and the mouse move after it are a warm-up: the caches are made and first-time
    // allocations are over before counting begins.
    root.Draw(canvas.dc, canvas.All());
    root.OnMouseMove(0, CPoint(5, 5));
    {
        CountAllocations count;
        root.Draw(canvas.dc, canvas.All());
        EXPECT_EQ(canvas.At(399, 299), RGB(10, 20, 30));
        root.Draw(canvas.dc, CRect(0, 0, 40, 30));
        EXPECT_EQ(count.Count(), 0);
    }
    {
        root.calls.reserve(root.calls.size() + 16);  // the probe root records its own hooks
        CountAllocations count;
        // Eleven moves, from x = 0 to 370, cross all ten cells of the row that starts at y = 150,
        // so changing from one hovered control to the next is covered too.
        for (int x = 0; x < 400; x += 37) root.OnMouseMove(0, CPoint(x, 150));
        EXPECT_EQ(count.Count(), 0);
    }
}

TEST(CControlBaseDrawTest, InvalidateRectReachesTheHostWindowOnly) {
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    // A window that has just been shown has its whole area waiting to be painted. Clearing that
    // first means the update rectangle read below comes from InvalidateRect alone.
    ValidateRect(host, nullptr);
    CRecordingParent top(CRect(0, 0, 100, 100));
    CProbeControl c(&top, CRect(0, 0, 10, 10));
    c.SetHWND(host);
    RECT r = {10, 10, 30, 30};
    c.InvalidateRect(&r, FALSE);
    RECT dirty = {};
    EXPECT_TRUE(GetUpdateRect(host, &dirty, FALSE));
    EXPECT_EQ(CRect(dirty), CRect(10, 10, 30, 30));
    DestroyWindow(host);

    // A popup's control before the popup window exists invalidates nothing.
    CDlgPopup popup;
    CProbeControl inPopup(&popup, CRect(0, 0, 10, 10));
    inPopup.InvalidateRect(&r, TRUE);
    // There is no result to compare; the test passes if the call above returns without crashing.
    SUCCEED();
}
