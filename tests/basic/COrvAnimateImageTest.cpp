// The animated image: GIF frames cut and shown in turn at their delays, strips, the tick rule,
// and hostile GIFs (truncated at every block boundary, lying sizes): logged, safe, what decoded shown.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/basic/RecordingParent.h"
#include "tests/basic/TestCanvas.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/TestFiles.h"
#include "controls/basic/COrvAnimateImage.h"
#include <memory>
#include <string>
#include <vector>

namespace {

using testimages::GifBuilder;
using testimages::GifFrame;
using testimages::kGifColours;

const COLORREF kBack = RGB(40, 40, 40);
const CRect kRect(4, 4, 12, 12);  // 8 x 8, the size of the test GIFs' screen
const CPoint kInside(8, 8);

// Red for 10/100 s (4 ticks), green for 0 (1 tick), blue without an extension (1 tick).
GifBuilder ThreeFrames() {
    GifBuilder gif(8, 8);
    // The braces hold the colour index and the delay. A delay of -1 writes no control extension,
    // which is a different case from an extension saying 0.
    gif.Loop().Frame({0, 10}).Frame({1, 0}).Frame({2, -1});
    return gif;
}

// Builds GIFs and strips in memory, writes them to the skin folder and plays them by calling
// OnTimer directly. Every frame is one plain colour, so the centre pixel identifies the frame on
// show.
class COrvAnimateImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        image.reset(new COrvAnimateImage(nullptr, &parent));
        image->SetRect(kRect);
    }
    void TearDown() override {
        // The control goes before the files, so a picture it may still hold open cannot block
        // their deletion.
        image.reset();
        for (const CString& f : written) DeleteFileW(f);
    }

    CString Write(const std::string& bytes, LPCWSTR name = L"anim.gif") {
        CString path = ButtonTestSkin::Folder() + name;
        testfiles::WriteBytes(path, bytes);
        // Several writes in one test may reuse a name and list it twice; the second deletion then
        // simply finds no file.
        written.push_back(path);
        return path;
    }

    COLORREF Paint() {
        canvas.Fill(kBack);
        image->Draw(canvas.DC(), CRect(0, 0, 32, 32));
        return canvas.Pixel(kInside.x, kInside.y);
    }

    // The colour shown after each tick that changes the frame, over count ticks.
    std::vector<COLORREF> Shown(int ticks, std::vector<int>* ticksBetween = nullptr) {
        std::vector<COLORREF> seen;
        int since = 0;
        for (int i = 0; i < ticks; ++i) {
            ++since;
            // OnTimer reports whether the tick changed the frame. The canvas is painted only then,
            // and the tick that made the change is included in the gap.
            if (image->OnTimer()) {
                seen.push_back(Paint());
                if (ticksBetween) ticksBetween->push_back(since);
                since = 0;
            }
        }
        return seen;
    }

    RecordingParent parent;
    TestCanvas canvas{32, 32, kBack};
    std::unique_ptr<COrvAnimateImage> image;
    std::vector<CString> written;
};

TEST_F(COrvAnimateImageTest, GifFramesShowInTurnAtTheirDelays) {
    // Goes through the attribute, so loading by name is covered together with the frame parsing.
    ASSERT_EQ(image->SetAttribute(L"img-gif", Write(ThreeFrames().Bytes()), TRUE), 1);
    ASSERT_TRUE(image->IsGif());
    ASSERT_EQ(image->GetFrameCount(), 3);
    const std::vector<GifFrameInfo>& frames = image->GetFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].delay, 10);
    // Delays are kept as found in the file: 0 and the missing one (-1) stay distinct in the list
    // although both last a single tick.
    EXPECT_EQ(frames[1].delay, 0);
    EXPECT_EQ(frames[2].delay, -1);
    EXPECT_EQ(frames[0].disposal, 1);
    // The value belongs to the current frame, here frame 0 with its delay of 10.
    EXPECT_EQ(image->GetTicksPerFrame(), 4);
    EXPECT_EQ(Paint(), kGifColours[0]);

    EXPECT_FALSE(image->OnTimer());  // not running yet
    ASSERT_EQ(image->SetAttribute(L"run", L"1", TRUE), 1);
    std::vector<int> gaps;
    // Ten ticks: a full round of 4 + 1 + 1 and then the four ticks of frame 0 again, which checks
    // that the wrap restores the longer delay as well.
    const std::vector<COLORREF> seen = Shown(4 + 1 + 1 + 4, &gaps);
    // A frame's delay decides how long it stays: red 4 ticks, green and blue 1 each.
    EXPECT_EQ(seen, std::vector<COLORREF>({kGifColours[1], kGifColours[2], kGifColours[0], kGifColours[1]}));
    EXPECT_EQ(gaps, std::vector<int>({4, 1, 1, 4}));
}

TEST_F(COrvAnimateImageTest, FrameStepRecopiesTheCacheWithoutRendering) {
    image->SetAttribute(L"img-gif", Write(ThreeFrames().Bytes()), TRUE);
    // Starts at frame 1, whose delay lasts one tick, so the single OnTimer below is enough to
    // reach frame 2.
    image->SetRun(TRUE, 1);
    // Renders the frames before the counters are cleared; otherwise the first rendering could not
    // be told apart from what the frame step asks for.
    Paint();
    parent.Clear();
    image->OnTimer();
    EXPECT_EQ(image->GetCurrentFrame(), 2);
    EXPECT_EQ(parent.updates, 1);
    // Stepping only picks another finished cell, so the cache stays valid and the parent is asked
    // for a copy, not for new rendering.
    EXPECT_EQ(parent.staleUpdates, 0);
    EXPECT_TRUE(image->IsUpdate());
    EXPECT_EQ(Paint(), kGifColours[2]);
}

TEST_F(COrvAnimateImageTest, TicksPerFrameFollowTheDelay) {
    struct Case {
        int delay;
        int ticks;
    };
    // The delay is divided by 3 and rounded up, with at least one tick: 3 gives 1, 4 gives 2, 10
    // gives 4. The largest 16-bit delay gives 65535 / 3 = 21845, and 0 and -1 are raised to 1.
    const Case cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {10, 4}, {65535, 21845}};
    for (const Case& c : cases) EXPECT_EQ(COrvAnimateImage::TicksForDelay(c.delay), c.ticks) << c.delay;
}

TEST_F(COrvAnimateImageTest, CommentBetweenControlAndImageStaysInTheFrame) {
    GifBuilder gif(8, 8);
    // Comments must neither count as frames nor cut an image off from the control data before it:
    // exactly two frames are expected, and the first keeps its delay of 20.
    gif.Frame({2, 20}, true).Comment("loose").Frame({1, 5});
    ASSERT_TRUE(image->LoadGif(Write(gif.Bytes())));
    ASSERT_EQ(image->GetFrames().size(), 2u);
    EXPECT_EQ(image->GetFrames()[0].delay, 20);
    EXPECT_EQ(Paint(), kGifColours[2]);
    image->SetRun(TRUE, 1);
    EXPECT_EQ(Paint(), kGifColours[1]);
}

TEST_F(COrvAnimateImageTest, PartialFramesShowAloneOverTheBackground) {
    GifBuilder gif(8, 8);
    // After colour and delay come left, top, width and height: frame 0 fills the upper left
    // quarter and frame 1 the lower right. The control is as large as the GIF's screen, so picture
    // and control pixels match one to one.
    gif.Frame({0, 3, 0, 0, 4, 4}).Frame({1, 3, 4, 4, 4, 4});
    ASSERT_TRUE(image->LoadGif(Write(gif.Bytes())));
    Paint();
    EXPECT_EQ(canvas.Pixel(kRect.left + 1, kRect.top + 1), kGifColours[0]);
    EXPECT_EQ(canvas.Pixel(kRect.left + 6, kRect.top + 6), kBack);
    image->SetRun(TRUE, 1);
    Paint();
    // Frame 0's quarter is empty again once frame 1 shows. Frames are not laid over one another,
    // although that is how many GIF players would treat them.
    EXPECT_EQ(canvas.Pixel(kRect.left + 1, kRect.top + 1), kBack);
    EXPECT_EQ(canvas.Pixel(kRect.left + 6, kRect.top + 6), kGifColours[1]);
}

// A surface made like the screen, as the window's painting surface is (the test canvas is a DIB).
class ScreenLikeSurface {
public:
    ScreenLikeSurface(int width, int height, COLORREF background) {
        // The screen's context serves only as a model and is released at once. The bitmap must be
        // made from it and not from the new memory context, which starts with a monochrome bitmap
        // and would yield a monochrome one.
        HDC screen = GetDC(nullptr);
        m_dc.Attach(CreateCompatibleDC(screen));
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc.GetSafeHdc(), m_bitmap);
        m_dc.FillSolidRect(0, 0, width, height, background);
    }
    ~ScreenLikeSurface() {
        // The old bitmap goes back first, because GDI cannot properly delete one that is still
        // selected. Detach then takes the handle away from the wrapper, so that it is deleted only
        // once.
        SelectObject(m_dc.GetSafeHdc(), m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc.Detach());
    }
    CDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) {
        // GDI may hold drawing calls back in a batch; flushing makes sure they have been carried
        // out before the pixel is read.
        GdiFlush();
        return GetPixel(m_dc.GetSafeHdc(), x, y);
    }

private:
    CDC m_dc;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// Regression: the transparent colour of a GIF frame came out black on a surface made like the
// screen, the one the dialogs paint on; only the test's DIB canvas showed the background.
TEST_F(COrvAnimateImageTest, TransparentGifColourShowsTheBackgroundOnEverySurface) {
    // Frame 0 is all of its transparent colour; frame 1 is red with white as the transparent colour.
    GifBuilder gif(8, 8);
    // The fill colour and the transparent colour are both index 3, so nothing of this frame is
    // visible. The red frame names the same transparent colour but never uses it, so it must stay
    // fully opaque.
    GifFrame clear{3, 10};
    clear.transparent = 3;
    GifFrame red{0, 10};
    red.transparent = 3;
    gif.Frame(clear).Frame(red);
    const CString file = Write(gif.Bytes());
    for (bool screenLike : {false, true}) {
        SCOPED_TRACE(screenLike ? "screen-like surface" : "DIB canvas");
        // A new control for each surface, so that a cache rendered for one kind of surface is not
        // reused on the other.
        COrvAnimateImage shown(nullptr, &parent);
        shown.SetRect(kRect);
        ASSERT_TRUE(shown.LoadGif(file));
        ASSERT_EQ(shown.GetFrameCount(), 2);
        ScreenLikeSurface screen(32, 32, kBack);
        auto paint = [&]() {
            if (screenLike) {
                screen.DC().FillSolidRect(0, 0, 32, 32, kBack);
                shown.Draw(screen.DC(), CRect(0, 0, 32, 32));
                return screen.Pixel(kInside.x, kInside.y);
            }
            canvas.Fill(kBack);
            shown.Draw(canvas.DC(), CRect(0, 0, 32, 32));
            return canvas.Pixel(kInside.x, kInside.y);
        };
        // The transparent frame has to leave the background as it was; black here would mean that
        // the transparency was lost on the way through the cache.
        EXPECT_EQ(paint(), kBack);
        shown.SetRun(TRUE, 1);
        EXPECT_EQ(paint(), kGifColours[0]);
    }
}

TEST_F(COrvAnimateImageTest, SingleFrameGifIsAPlainPictureKeepingTheFrameCount) {
    GifBuilder gif(8, 8);
    gif.Frame({2, 10});
    ASSERT_TRUE(image->LoadGif(Write(gif.Bytes())));
    EXPECT_FALSE(image->IsGif());
    // One frame makes no animation, so the picture is not treated as a GIF and the count keeps its
    // default of 10 instead of becoming 1.
    EXPECT_EQ(image->GetFrameCount(), 10);
    EXPECT_EQ(Paint(), kGifColours[2]);
    // Index 1 is accepted because the count is still 10, but nothing of the picture is painted
    // there and the background stays.
    image->SetRun(TRUE, 1);
    EXPECT_EQ(Paint(), kBack);
}

TEST_F(COrvAnimateImageTest, StripFramesStepByTimerCount) {
    const COLORREF cells[3] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    // Three cells of 8 pixels side by side. Since the file is not a GIF, it is cut by the maxindex
    // count: 24 / 3 = 8.
    CString file = Write(testimages::Bmp(24, 8, [&](int x, int) { return cells[x / 8]; }), L"anim_strip.bmp");
    ASSERT_EQ(image->SetAttribute(L"img-gif", file, TRUE), 1);
    // Has to follow the picture: without one, maxindex returns E_FAIL, as
    // BadValuesGiveFailuresNotCrashes checks.
    ASSERT_EQ(image->SetAttribute(L"maxindex", L"3", TRUE), 1);
    ASSERT_EQ(image->SetAttribute(L"timer-count", L"2", TRUE), 1);
    EXPECT_FALSE(image->IsGif());
    EXPECT_EQ(Paint(), cells[0]);
    image->SetRun(TRUE);
    std::vector<int> gaps;
    EXPECT_EQ(Shown(6, &gaps), std::vector<COLORREF>({cells[1], cells[2], cells[0]}));
    // For a strip timer-count sets the pace, so every second tick changes the cell, and six ticks
    // go once round and back to cell 0.
    EXPECT_EQ(gaps, std::vector<int>({2, 2, 2}));
}

TEST_F(COrvAnimateImageTest, RunAndSetRunRules) {
    image->SetAttribute(L"img-gif", Write(ThreeFrames().Bytes()), TRUE);
    // The word is accepted with result 1 but does not start the animation, whereas "1" does in the
    // other tests; an empty value is an error.
    EXPECT_EQ(image->SetAttribute(L"run", L"true", TRUE), 1);
    EXPECT_FALSE(image->IsRunning());
    EXPECT_EQ(image->SetAttribute(L"run", L"", TRUE), E_FAIL);
    // Only the index is ignored: the call still succeeds and starts the animation at the current
    // frame.
    EXPECT_TRUE(image->SetRun(TRUE, 7));  // an index beyond the frames is ignored
    EXPECT_EQ(image->GetCurrentFrame(), 0);
    image->SetDisable(TRUE);
    // A disabled control refuses the whole call, so neither the running state nor the frame
    // changes.
    EXPECT_FALSE(image->SetRun(FALSE, 2));
    EXPECT_TRUE(image->IsRunning());
    EXPECT_EQ(image->GetCurrentFrame(), 0);
}

// "maxindex" above the frames that were cut used to let the index walk off the frame list.
TEST_F(COrvAnimateImageTest, AnimateImageIndexWrapsWithinDecodedFrames) {
    image->SetAttribute(L"img-gif", Write(ThreeFrames().Bytes()), TRUE);
    image->SetAttribute(L"maxindex", L"8", TRUE);
    // For a GIF the count comes from the frames that were cut, so a larger maxindex does not raise
    // it.
    EXPECT_EQ(image->GetFrameCount(), 3);
    image->SetAttribute(L"index", L"7", TRUE);
    EXPECT_LT(image->GetCurrentFrame(), 3);
    image->SetRun(TRUE, 0);
    // Eleven ticks are one full round of six and five more, so the wrap from frame 2 back to 0
    // lies inside the checked range.
    std::vector<COLORREF> seen = Shown(4 + 1 + 1 + 4 + 1);
    EXPECT_EQ(seen,
              std::vector<COLORREF>({kGifColours[1], kGifColours[2], kGifColours[0], kGifColours[1], kGifColours[2]}));
    for (int i = 0; i < 40; ++i) {
        image->OnTimer();
        ASSERT_LT(image->GetCurrentFrame(), 3);
        // Bare background would mean that the index pointed at a frame with no picture.
        ASSERT_NE(Paint(), kBack);
    }
}

TEST_F(COrvAnimateImageTest, HostileStripCountsAreClampedAndLogged) {
    CString file = Write(testimages::Bmp(4, 8, [](int, int) { return RGB(9, 99, 9); }), L"anim_narrow.bmp");
    image->SetAttribute(L"img-gif", file, TRUE);
    // Zero and negative counts have to end at 1 or more and huge ones at 256 or less. At 256 a
    // picture 4 pixels wide leaves cells of no width, so the animation is run and painted for each
    // count as well.
    for (LPCWSTR count : {L"0", L"-5", L"100000", L"2147483647"}) {
        EXPECT_EQ(image->SetAttribute(L"maxindex", count, TRUE), 1) << count;
        EXPECT_GE(image->GetFrameCount(), 1);
        EXPECT_LE(image->GetFrameCount(), 256);
        image->SetRun(TRUE);
        for (int i = 0; i < 12; ++i) image->OnTimer();
        Paint();
    }
    EXPECT_NE(ButtonTestSkin::LogText().Find(L"frame count 100000 taken as 256"), -1);
}

TEST_F(COrvAnimateImageTest, GifTruncatedAtEveryBlockBoundaryShowsWhatDecoded) {
    GifBuilder gif = ThreeFrames();
    const std::string whole = gif.Bytes();
    // Whole frames before each cut: the image blocks end at boundaries 3, 5 and 6.
    std::vector<size_t> cuts;
    // Each boundary is tried exactly, one byte later and one byte earlier, so blocks are also cut
    // just after they begin and just before they end. The check for zero keeps the unsigned
    // subtraction from wrapping round.
    for (size_t b : gif.Boundaries()) {
        cuts.push_back(b);
        cuts.push_back(b + 1);
        if (b > 0) cuts.push_back(b - 1);
    }
    cuts.push_back(3);
    // The signature and screen descriptor take 13 bytes together, so 12 leaves the descriptor one
    // byte short, and 3 leaves only "GIF".
    cuts.push_back(12);
    for (size_t cut : cuts) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << whole.size());
        int imagesBefore = 0;
        for (size_t i = 0; i < gif.Boundaries().size(); ++i) {
            // The third image follows the second directly, at 6 after 5, because that frame was
            // built without a control extension.
            const bool isImage = i == 3 || i == 5 || i == 6;
            // An image that ends exactly at the cut is complete and counts.
            if (isImage && gif.Boundaries()[i] <= cut) ++imagesBefore;
        }
        image.reset(new COrvAnimateImage(nullptr, &parent));
        image->SetRect(kRect);
        // A cut one past the end of the data is harmless, since substr stops at the end of the
        // string.
        const BOOL loaded = image->LoadGif(Write(whole.substr(0, cut)));
        EXPECT_EQ(loaded != FALSE, imagesBefore > 0);
        // A single whole image still loads, but only as a plain picture; it takes two to make an
        // animation.
        if (imagesBefore >= 2) {
            EXPECT_TRUE(image->IsGif());
            EXPECT_EQ(image->GetFrameCount(), imagesBefore);
        } else {
            EXPECT_FALSE(image->IsGif());
        }
        // Runs even when nothing was loaded, so that ticks and painting are tried without a
        // picture too.
        image->SetRun(TRUE);
        COLORREF first = Paint();
        if (imagesBefore > 0) {
            EXPECT_EQ(first, kGifColours[0]);
        }
        // A full round takes 6 ticks, so 20 ticks pass the last decoded frame several times.
        for (int i = 0; i < 20; ++i) {
            image->OnTimer();
            Paint();
        }
    }
    const CString log = ButtonTestSkin::LogText();
    EXPECT_NE(log.Find(L"the data ends without a trailer"), -1);
    EXPECT_NE(log.Find(L"image data runs past the end"), -1);
    EXPECT_NE(log.Find(L"has no frame"), -1);
}

TEST_F(COrvAnimateImageTest, GifWithLyingSizesIsLoggedAndSafe) {
    using testimages::Put16;
    // 13 bytes of signature and screen descriptor plus a table of four colours at 3 bytes each
    // make 25. Whatever follows is frame data, which the cases below put together in new ways.
    const std::string header = GifBuilder(8, 8).Bytes().substr(0, 25);
    const std::string red = GifBuilder(8, 8).Frame({0, 10}).Bytes().substr(25);  // frame + trailer
    // Leaves off the trailer byte, so that frames can be strung together and the cases add "\x3B"
    // themselves where they want a proper end.
    const std::string redFrame = red.substr(0, red.size() - 1);
    // Builds the 13 byte start of a GIF with any screen size and flag byte. With 0x87 the top bit
    // announces a colour table and the low bits its size, 2 to the power of 8 = 256 entries or 768
    // bytes.
    auto screen = [](unsigned w, unsigned h, unsigned char packed) {
        std::string s = "GIF89a";
        Put16(s, w);
        Put16(s, h);
        s += static_cast<char>(packed);
        // The length is given explicitly because a literal starting with a zero byte would
        // otherwise count as empty.
        s += std::string("\0\0", 2);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        BOOL loads;
        // Null where the case expects no particular log message.
        const wchar_t* logged;
    };
    std::string wideFrame = redFrame;
    // An image descriptor is one marker byte, two bytes each for left and top, then the width, so
    // the width lies at offsets 5 and 6. Setting both bytes makes it 65535 on a screen 8 pixels
    // wide.
    wideFrame[8 + 5] = '\xFF';  // image width 0xFFxx after the 8-byte extension
    wideFrame[8 + 6] = '\xFF';
    // The split between the cases is whether a usable frame remains. Damage that comes after a
    // whole frame, or an unknown block between two, still loads; a bad screen size or a colour
    // table cut short before the first image does not. Strings with zero bytes inside carry their
    // length, and both table cases announce 256 colours while supplying far fewer bytes.
    const Case cases[] = {
        {"sub-block longer than the file", header + redFrame + redFrame.substr(0, 20) + "\xF0" + "abc", TRUE,
         L"image data runs past the end"},
        {"global table beyond the end", screen(8, 8, 0x87) + std::string(30, '\0'), FALSE,
         L"global colour table runs past the end"},
        {"local table beyond the end", header + std::string("\x2C\0\0\0\0\x08\0\x08\0\x87\x02", 11) + "xyz", FALSE,
         L"local colour table runs past the end"},
        {"zero screen", screen(0, 0, 0) + redFrame + redFrame + "\x3B", FALSE, L"has a 0 x 0 screen"},
        {"huge screen", screen(65535, 65535, 0) + redFrame + redFrame + "\x3B", FALSE, L"65535 x 65535 screen"},
        {"frame wider than the screen", header + wideFrame + redFrame + "\x3B", TRUE, nullptr},
        {"extension without terminator", header + redFrame + redFrame + std::string("\x21\xFE\x05hello", 8), TRUE,
         L"extension runs past the end"},
        {"unknown extension", header + redFrame + redFrame + std::string("\x21\x77\x01z\0", 5) + "\x3B", TRUE,
         L"unknown extension"},
        {"unknown block", header + redFrame + "\x99" + redFrame + "\x3B", TRUE, L"unknown block"},
        {"control extension with a short first block",
         header + std::string("\x21\xF9\x01\x04\0", 5) + redFrame.substr(8) + redFrame + "\x3B", TRUE, nullptr},
        {"header only", std::string("GIF89a\x08\0", 8), FALSE, L"no logical screen descriptor"},
        {"just GIF", "GIF", FALSE, L"no logical screen descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image.reset(new COrvAnimateImage(nullptr, &parent));
        image->SetRect(kRect);
        EXPECT_EQ(image->LoadGif(Write(c.bytes)), c.loads);
        // Follows failed loads too: a control without a picture has to stand the same ticks and
        // paints as one that loaded.
        image->SetRun(TRUE);
        for (int i = 0; i < 12; ++i) {
            image->OnTimer();
            Paint();
        }
        if (c.logged) {
            EXPECT_NE(ButtonTestSkin::LogText().Find(c.logged), -1) << CString(c.logged).ToUtf8();
        }
    }
}

// Regression: a control so large that its render cache holds only some frames showed frame 0 in
// place of every frame past them. Here 4 cells fit (16M pixels over 4096 x 1024): three frames are
// kept, the fourth cell is free for the rest, and each of six frames shows its own colour.
TEST_F(COrvAnimateImageTest, FramesPastAShortCacheShowTheirOwnPicture) {
    GifBuilder gif(8, 8);
    gif.Loop();
    // The colours repeat every three frames and each frame lasts one tick, so every OnTimer below
    // moves exactly one frame on.
    for (int i = 0; i < 6; ++i) gif.Frame({i % 3, 0});
    image->SetRect(CRect(0, 0, 4096, 1024));
    ASSERT_EQ(image->SetAttribute(L"img-gif", Write(gif.Bytes()), TRUE), 1);
    ASSERT_EQ(image->GetFrameCount(), 6);
    // The canvas shows only the upper left corner of the huge control, which is enough because
    // each frame has one colour throughout.
    auto shown = [&] {
        canvas.Fill(kBack);
        image->Draw(canvas.DC(), CRect(0, 0, 32, 32));
        return canvas.Pixel(4, 4);
    };
    EXPECT_EQ(shown(), kGifColours[0]);
    // Read after the first draw, since the cells are filled when the control renders.
    EXPECT_EQ(image->GetCachedCells(), 3);
    ASSERT_EQ(image->SetAttribute(L"run", L"1", TRUE), 1);
    // Eight steps go past the last frame: step 6 is frame 0 again and step 8 is frame 2. Frames 4
    // and 5 tell most, because showing frame 0 in their place would give the wrong colour.
    for (int step = 1; step <= 8; ++step) {
        ASSERT_TRUE(image->OnTimer()) << step;
        EXPECT_EQ(shown(), kGifColours[(step % 6) % 3]) << "frame " << step % 6;
    }
}

// Regression: GIFs were cut at 256 frames. Frames past the first 256 are kept as the small GIF each
// was cut into and decoded when shown; every one of 300 frames shows its own colour.
TEST_F(COrvAnimateImageTest, EveryFrameOfALongGifShows) {
    GifBuilder gif(8, 8);
    gif.Loop();
    for (int i = 0; i < 300; ++i) gif.Frame({i % 3, 0});
    ASSERT_EQ(image->SetAttribute(L"img-gif", Write(gif.Bytes()), TRUE), 1);
    ASSERT_EQ(image->GetFrameCount(), 300);
    // Index 299 lies beyond the frames held decoded, so it has no picture, only its own packed
    // data.
    EXPECT_EQ(image->GetFrames()[299].picture, nullptr);  // kept packed until shown
    EXPECT_FALSE(image->GetFrames()[299].packed.empty());
    ASSERT_EQ(image->SetAttribute(L"run", L"1", TRUE), 1);
    EXPECT_EQ(Paint(), kGifColours[0]);
    int wrong = 0;
    // 300 steps visit every frame and end on frame 0 again. Wrong colours are only counted, so one
    // fault does not print hundreds of failures.
    for (int step = 1; step <= 300; ++step) {
        ASSERT_TRUE(image->OnTimer()) << step;
        if (Paint() != kGifColours[(step % 300) % 3]) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(COrvAnimateImageTest, BadValuesGiveFailuresNotCrashes) {
    EXPECT_EQ(image->SetAttribute(L"img-gif", L"", TRUE), E_FAIL);
    EXPECT_EQ(image->SetAttribute(L"img-gif", L"skin:nothing_here", TRUE), E_FAIL);
    // A value without a dot is accepted with result 1, while one that looks like a file name has
    // to load, so the missing GIF fails.
    EXPECT_EQ(image->SetAttribute(L"img-gif", L"nodot", TRUE), 1);
    EXPECT_EQ(image->SetAttribute(L"img-gif", L"missing.gif", TRUE), E_FAIL);
    // Relies on none of the calls above having left a picture behind.
    EXPECT_EQ(image->SetAttribute(L"maxindex", L"3", TRUE), E_FAIL);  // no picture yet
    // Regression: a file that is neither a GIF nor any other picture was taken as a strip.
    const CString junk = Write("this is no picture at all", L"junk.bin");
    EXPECT_EQ(image->SetAttribute(L"img-gif", junk, TRUE), E_FAIL);
    EXPECT_GE(ButtonTestSkin::LogText().Find(L"junk.bin"), 0);
    // With an empty rectangle and no picture, ticks and painting have neither an area nor a frame
    // to work with and still have to return normally.
    image->SetRect(CRect(0, 0, 0, 0));
    image->SetRun(TRUE);
    for (int i = 0; i < 6; ++i) image->OnTimer();
    Paint();
}

}  // namespace
