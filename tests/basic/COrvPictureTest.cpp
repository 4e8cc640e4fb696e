// The picture control: every show mode read back pixel by pixel, the show-mode setters, and
// zero-size pictures and controls.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/TestFiles.h"
#include "controls/basic/COrvPicture.h"
#include "core/system/OrvSystem.h"
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The grey is far from the three picture colours in at least one channel, so a probe that expects
// it shows that the picture left that pixel alone.
const COLORREF kBack = RGB(40, 40, 40);
const COLORREF kCorner = RGB(255, 0, 0);
const COLORREF kEdge = RGB(0, 255, 0);
const COLORREF kCentre = RGB(0, 0, 255);

// 6 x 6: 2-pixel corners, edges between them and a 2 x 2 centre.
COLORREF Quad(int x, int y) {
    // Columns and rows 0, 1, 4 and 5 count as sides. (4, 1) is a side both ways and gives the
    // corner colour, (3, 1) is a side in y alone and gives the edge colour, and (3, 3) gives the
    // centre.
    const bool sideX = x < 2 || x >= 4, sideY = y < 2 || y >= 4;
    if (sideX && sideY) return kCorner;
    if (sideX || sideY) return kEdge;
    return kCentre;
}

// Allows 24 levels per channel for colours blended by stretching. The picture's colours differ by
// 255 in two channels, so the slack cannot mistake one for another.
bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 24 && std::abs(GetGValue(a) - GetGValue(b)) <= 24 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 24;
}

// The bitmap is written once for the suite, while the parent and canvas are new for each test. A
// test builds a control with Make, draws it with Paint and then reads the canvas or the parent's
// counters.
class COrvPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        quadFile = ButtonTestSkin::Folder() + L"pic_quad.bmp";
        testfiles::WriteBytes(quadFile, testimages::Bmp(6, 6, Quad));
    }
    static void TearDownTestSuite() { DeleteFileW(quadFile); }

    // Sets the image first, then the attributes in the order given, and the rectangle last. The
    // checks are EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    std::unique_ptr<COrvPicture> Make(CRect rc, const std::vector<std::pair<LPCWSTR, LPCWSTR>>& attributes) {
        std::unique_ptr<COrvPicture> picture(new COrvPicture(nullptr, &parent));
        EXPECT_EQ(picture->SetAttribute(L"image", quadFile, TRUE), 1);
        // E_FAIL is negative, so asking for 0 or more accepts the success codes and still catches
        // a refused attribute.
        for (const auto& a : attributes) EXPECT_GE(picture->SetAttribute(a.first, a.second, TRUE), 0) << a.first;
        picture->SetRect(rc);
        return picture;
    }

    void Paint(COrvPicture& picture) {
        // Refilling removes what an earlier Paint left, which could otherwise satisfy a probe. The
        // drawing area passed next is the whole canvas, so it does not hide pixels drawn outside
        // the control.
        canvas.Fill(kBack);
        picture.Draw(canvas.DC(), CRect(0, 0, 64, 48));
    }

    static CString quadFile;
    RecordingParent parent;
    TestCanvas canvas{64, 48, kBack};
};
CString COrvPictureTest::quadFile;

struct Probe {
    int x, y;  // relative to the control
    COLORREF colour;
};
// One row of the table: the attributes are applied in order, rc is in canvas coordinates, and the
// probes count from the corner of rc.
struct ModeCase {
    const char* what;
    std::vector<std::pair<LPCWSTR, LPCWSTR>> attributes;
    CRect rc;
    std::vector<Probe> probes;
};

TEST_F(COrvPictureTest, EveryShowModeDrawsWhereItShould) {
    // The probes map back to the 6 x 6 source. Tiling takes the remainder by 6, so (14, 12) shows
    // source (2, 0), an edge. Extruding to 30 x 30 divides by 5, so (2, 15) shows (0, 3), also an
    // edge. The mid margins leave 6 - 4 - 1 = 1 source pixel to stretch, the one at (4, 4), which
    // is why the middle of that control has the corner colour. A centred picture in a 2 x 2
    // control starts at (2 - 6) / 2 = -2 and shows just its centre.
    const ModeCase cases[] = {
        {"normal, top left", {}, CRect(2, 2, 22, 16), {{0, 0, kCorner}, {3, 3, kCentre}, {7, 7, kBack}}},
        {"normal, centred (offset 7, 4)",
         {{L"align", L"center"}, {L"valign", L"middle"}},
         CRect(2, 2, 22, 16),
         {{7, 4, kCorner}, {10, 7, kCentre}, {12, 9, kCorner}, {6, 4, kBack}, {13, 10, kBack}}},
        {"normal, right and bottom (offset 14, 8)",
         {{L"align", L"right"}, {L"valign", L"bottom"}},
         CRect(2, 2, 22, 16),
         {{14, 8, kCorner}, {19, 13, kCorner}, {16, 10, kCentre}, {13, 8, kBack}}},
        {"normal, larger than the control and centred: cut on both sides",
         {{L"align", L"center"}, {L"valign", L"middle"}},
         CRect(2, 2, 4, 4),
         {{0, 0, kCentre}, {1, 1, kCentre}}},
        {"tile, cut tiles at the edges",
         {{L"mode", L"tile"}},
         CRect(2, 2, 22, 16),
         {{1, 1, kCorner},
          {3, 3, kCentre},
          {7, 7, kCorner},
          {9, 9, kCentre},
          {8, 1, kEdge},
          {19, 13, kCorner},
          {14, 12, kEdge}}},
        {"extrude, five times",
         {{L"mode", L"extrude"}},
         CRect(2, 2, 32, 32),
         {{2, 2, kCorner}, {15, 15, kCentre}, {15, 2, kEdge}, {2, 15, kEdge}, {27, 27, kCorner}}},
        {"frame, edge 2",
         {{L"mode", L"frame"}, {L"framesize", L"2"}},
         CRect(2, 2, 32, 22),
         {{0, 0, kCorner},
          {1, 1, kCorner},
          {29, 19, kCorner},
          {28, 0, kCorner},
          {15, 0, kEdge},
          {0, 10, kEdge},
          {29, 10, kEdge},
          {15, 19, kEdge},
          {15, 10, kCentre},
          {3, 3, kCentre}}},
        {"mid, margins 4, 4, 1, 1",
         {{L"mode", L"mid"}, {L"width-lt", L"4"}, {L"height-lt", L"4"}, {L"width-rb", L"1"}, {L"height-rb", L"1"}},
         CRect(2, 2, 32, 22),
         {{0, 0, kCorner},
          {3, 3, kCentre},
          {29, 19, kCorner},
          {15, 0, kCorner},
          {15, 2, kEdge},
          {15, 10, kCorner},
          {2, 10, kEdge}}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new control per row keeps the mode and margins of one case out of the next.
        std::unique_ptr<COrvPicture> picture = Make(c.rc, c.attributes);
        Paint(*picture);
        for (const Probe& p : c.probes) {
            const COLORREF got = canvas.Pixel(c.rc.left + p.x, c.rc.top + p.y);
            EXPECT_TRUE(Near(got, p.colour)) << "at " << p.x << "," << p.y << " got " << std::hex << got;
        }
        // Nothing is drawn outside the control.
        EXPECT_EQ(canvas.Pixel(c.rc.right, c.rc.bottom), kBack);
    }
}

TEST_F(COrvPictureTest, ShowModeSettersRenderAgainOnlyOnAChange) {
    std::unique_ptr<COrvPicture> picture = Make(CRect(2, 2, 32, 22), {});
    Paint(*picture);
    // Drops the updates counted while the control was built and painted, so the counts below
    // belong to the setters.
    parent.Clear();
    EXPECT_FALSE(picture->SetShowMode(COrvPicture::MODE_NORMAL, 9));  // same mode: frame size ignored
    // The 9 was not stored, since the mode did not change and the size stays at its starting value
    // of 3.
    EXPECT_EQ(picture->GetFrameSize(), 3);
    EXPECT_EQ(parent.staleUpdates, 0);
    EXPECT_TRUE(picture->SetShowMode(COrvPicture::MODE_FRAME, 2));
    EXPECT_FALSE(picture->SetShowMode(COrvPicture::MODE_FRAME, 2));
    EXPECT_TRUE(picture->SetShowMode(COrvPicture::MODE_FRAME, 1));  // new edge, same mode
    // Three calls asked for the frame mode, but the repeated one changed nothing and must not
    // cause an update.
    EXPECT_EQ(parent.staleUpdates, 2);
    Paint(*picture);
    // With an edge of 1 the 4 x 4 source middle covers 28 x 18 pixels. Here x is 1 + 14 * 4 / 28 =
    // 3 and y is 1 + 9 * 4 / 18 = 3, a centre pixel.
    EXPECT_EQ(canvas.Pixel(2 + 15, 2 + 10), kCentre);
    EXPECT_TRUE(picture->SetShowModeMID(4, 4, 1, 1));
    EXPECT_EQ(picture->GetShowMode(), COrvPicture::MODE_MID);
    Paint(*picture);
    // The same canvas pixel now comes from source (4, 4), so its turn from blue to red shows that
    // the new mode reached the drawing.
    EXPECT_TRUE(Near(canvas.Pixel(2 + 15, 2 + 10), kCorner));
    // Mode names are case-sensitive. A refused name must leave the current mode as it was, which
    // the next line checks.
    EXPECT_EQ(picture->SetAttribute(L"mode", L"Tile", TRUE), E_FAIL);
    EXPECT_EQ(picture->GetShowMode(), COrvPicture::MODE_MID);
    EXPECT_EQ(picture->SetAttribute(L"nosuch", L"1", TRUE), E_FAIL);
}

TEST_F(COrvPictureTest, NoPictureZeroSizesAndHugeTilesAreSafe) {
    for (LPCWSTR mode : {L"normal", L"tile", L"extrude", L"frame", L"mid"}) {
        SCOPED_TRACE(CString(mode).ToUtf8());
        std::unique_ptr<COrvPicture> none(new COrvPicture(nullptr, &parent));
        none->SetAttribute(L"mode", mode, TRUE);
        none->SetRect(CRect(2, 2, 30, 20));
        Paint(*none);
        // A control without an image must leave the canvas untouched in all five modes.
        EXPECT_EQ(canvas.CountDiffering(CRect(0, 0, 64, 48), kBack, 0), 0);
        // An empty rectangle, an inverted one and a single pixel, with a frame size of 100 that
        // none of them can hold. No pixel is checked here; the drawing just has to return.
        for (CRect rc : {CRect(5, 5, 5, 5), CRect(5, 5, 2, 2), CRect(0, 0, 1, 1)}) {
            std::unique_ptr<COrvPicture> picture = Make(rc, {{L"mode", mode}, {L"framesize", L"100"}});
            Paint(*picture);
        }
    }
    // A 1-pixel-wide picture tiled over a huge control would be millions of draws.
    const CString thin = ButtonTestSkin::Folder() + L"pic_thin.bmp";
    testfiles::WriteBytes(thin, testimages::Bmp(1, 1, [](int, int) { return kEdge; }));
    std::unique_ptr<COrvPicture> tiled(new COrvPicture(nullptr, &parent));
    tiled->SetAttribute(L"image", thin, TRUE);
    tiled->SetAttribute(L"mode", L"tile", TRUE);
    // One-pixel tiles over 20000 x 10 make 200,000 of them, although the canvas shows 64 columns.
    tiled->SetRect(CRect(0, 0, 20000, 10));
    Paint(*tiled);
    // The result must still be the tile's colour, whichever way the area was filled. The log text
    // checked below shows that the limit on single tiles was met.
    EXPECT_EQ(canvas.Pixel(30, 5), kEdge);
    DeleteFileW(thin);
    EXPECT_NE(ButtonTestSkin::LogText().Find(L"tiles are too many to draw one by one"), -1);
}

// Three pictures naming one damaged file: it is decoded once and its failure has one log line; a
// skin loaded anew tries it once more.
TEST_F(COrvPictureTest, ADamagedFileIsTriedAndLoggedOncePerLoadedSkin) {
    const CString name = L"pic_damaged.png";
    // The eight signature bytes mark the data as PNG, and the five bytes after them are no valid
    // chunk, so decoding has to fail. The length 13 is passed explicitly and matches these bytes.
    ASSERT_TRUE(testfiles::WriteBytes(ButtonTestSkin::Folder() + name, std::string("\x89PNG\r\n\x1a\n torn", 13)));
    // Remembers where the log ends now, so that earlier entries are not counted.
    const int from = ButtonTestSkin::LogText().GetLength();
    auto linesNamingIt = [&] {
        const CString log = ButtonTestSkin::LogText().Mid(from);
        int lines = 0;
        // Find resumes one character after the last hit, so this counts mentions of the name. A
        // line that named the file twice would count as two.
        for (int at = log.Find(name); at >= 0; at = log.Find(name, at + 1)) ++lines;
        return lines;
    };
    for (int skin = 1; skin <= 2; ++skin) {
        SCOPED_TRACE(skin);
        // Loading the resources again must forget the remembered failure, otherwise the second
        // round would add no line.
        if (skin == 2) ASSERT_TRUE(OrvSystem::Instance()->LoadResources());
        for (int i = 0; i < 3; ++i) {
            COrvPicture picture(nullptr, &parent);
            EXPECT_EQ(picture.SetAttribute(L"image", name, TRUE), E_FAIL);
            EXPECT_EQ(picture.GetImage(), nullptr);
        }
        // One mention after the first round and two after the second. Decoding for every picture
        // would give 3 and 6.
        EXPECT_EQ(linesNamingIt(), skin);
    }
    DeleteFileW(ButtonTestSkin::Folder() + name);
}

}  // namespace
