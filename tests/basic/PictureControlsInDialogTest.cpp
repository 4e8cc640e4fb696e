// The picture kinds built by a real dialog from its XML: an animated GIF stepping on the
// dialog's own animation tick, and the dialog's frame picture (id 903) hidden while maximised.
#include <gtest/gtest.h>
#include "tests/basic/ButtonTestSkin.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "controls/basic/CImageString.h"
#include "controls/basic/COrvAnimateImage.h"
#include "controls/basic/COrvPicture.h"
#include "windows/CDlgBase.h"
#include <vector>

namespace {

using testimages::kGifColours;

// Opens real CDlgBase windows from XML built around picture files written at run time, and judges
// them by reading colours back from the window's device context. Each test writes its files, opens
// the dialog, casts the controls to the class it expects and pumps messages until a state or pixel
// appears. The fixture holds the dialog and the list of written files, so TearDown can clear both
// even when an ASSERT ends a test early.
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

class PictureControlsInDialogTest : public ::testing::Test {
protected:
    // The dialog goes first and the queue is drained before its picture files are deleted. A test
    // that stopped before Open leaves a null pointer here, which delete accepts.
    void TearDown() override {
        delete dialog;
        testpump::Pump(20);
        for (const CString& f : written) DeleteFileW(f);
    }
    CString Write(LPCWSTR name, const std::string& bytes) {
        CString path = ButtonTestSkin::Folder() + name;
        testfiles::WriteBytes(path, bytes);
        written.push_back(path);
        return path;
    }
    // EXPECT is used because the fatal ASSERT forms need a function that returns void. Call it
    // once per test: a second call would overwrite the pointer TearDown deletes.
    HWND Open(const CString& xml) {
        dialog = new CDlgBase(102, nullptr);
        dialog->SetXmlContent(xml);
        EXPECT_TRUE(dialog->Create(102u, nullptr));
        return dialog->GetSafeHwnd();
    }

    CDlgBase* dialog = nullptr;
    std::vector<CString> written;
};

TEST_F(PictureControlsInDialogTest, GifStepsThroughItsFramesOnTheDialogTick) {
    testimages::GifBuilder gif(8, 8);
    gif.Loop().Frame({0, 6}).Frame({1, 6}).Frame({2, 6});
    const CString file = Write(L"dlg_anim.gif", gif.Bytes());
    // Two cells of 10 pixels, one for each character of the mask '01': yellow stands for 0 and
    // cyan for 1.
    const CString digits =
        Write(L"dlg_digits.bmp",
              testimages::Bmp(20, 10, [](int x, int) { return x < 10 ? RGB(250, 250, 0) : RGB(0, 250, 250); }));
    CString xml;
    xml.Format(
        L"<dlg width='120' height='80'><body>"
        L"<animateimg name='anim' id='31' pos='10,10,18,18' img-gif='%s' run='1'/>"
        L"<imgstr name='count' id='32' pos='40,10,60,20' image='%s' mask='01'/>"
        L"<img name='pic' id='33' pos='70,10,80,20' image='%s' mode='extrude'/>"
        L"</body></dlg>",
        file.GetString(), digits.GetString(), digits.GetString());
    HWND hwnd = Open(xml);
    // A null result means either that no control has the id or that it was built as another class.
    auto* anim = dynamic_cast<COrvAnimateImage*>(dialog->GetControl(31u));
    auto* count = dynamic_cast<CImageString*>(dialog->GetControl(32u));
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(dynamic_cast<COrvPicture*>(dialog->GetControl(33u)), nullptr);
    ASSERT_TRUE(anim->IsGif());
    ASSERT_TRUE(anim->IsRunning());
    EXPECT_EQ(anim->GetTicksPerFrame(), 2);

    count->SetNumber(10);
    // The number 10 puts the 1 at x 40 to 49 and the 0 at x 50 to 59, so x 45 must be cyan and x
    // 55 yellow. The wait is needed because the new number shows only after a repaint.
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 45, 15) == RGB(0, 250, 250); }));
    EXPECT_EQ(ScreenPixel(hwnd, 55, 15), RGB(250, 250, 0));

    // Frames come round in order, each one seen on the screen.
    std::vector<COLORREF> seen;
    testpump::PumpUntil(
        [&] {
            const COLORREF c = ScreenPixel(hwnd, 14, 14);
            // A colour is stored only when it differs from the last one, so a frame polled many
            // times counts once. Seven entries give six steps, which is two full rounds of the
            // three frames.
            if (seen.empty() || seen.back() != c) seen.push_back(c);
            return seen.size() >= 7;
        },
        5000);
    ASSERT_GE(seen.size(), 7u);
    // The first colour may be any frame; from there on each follows the one before.
    for (size_t i = 1; i < seen.size(); ++i) {
        // -1 means that the colour is none of the three frames. Only the first entry may be such a
        // colour, for instance the bare dialog before the first paint, and then the order check is
        // skipped for that one step.
        int before = -1, now = -1;
        for (int k = 0; k < 3; ++k) {
            if (seen[i - 1] == kGifColours[k]) before = k;
            if (seen[i] == kGifColours[k]) now = k;
        }
        ASSERT_GE(now, 0) << std::hex << seen[i];
        if (before >= 0) {
            // The remainder covers the wrap: after frame 2 comes (2 + 1) % 3 = 0.
            EXPECT_EQ(now, (before + 1) % 3) << i;
        }
    }
}

TEST_F(PictureControlsInDialogTest, FramePictureHidesWhileMaximised) {
    const COLORREF frameColour = RGB(200, 30, 90);
    // A 3 pixel border around a light 3 by 3 centre, matching framesize='3' below, so border and
    // middle can be told apart on screen.
    const CString frame = Write(L"dlg_frame.bmp", testimages::Bmp(9, 9, [&](int x, int y) {
                                    return (x < 3 || x >= 6 || y < 3 || y >= 6) ? frameColour : RGB(250, 250, 250);
                                }));
    CString xml;
    xml.Format(L"<dlg width='120' height='80' resize='1' crbk='102030' frame='%s' framesize='3'><body/></dlg>",
               frame.GetString());
    HWND hwnd = Open(xml);
    // The body is empty, so this control can only come from the dialog's own frame attribute.
    auto* picture = dynamic_cast<COrvPicture*>(dialog->GetBaseControl(903u));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetShowMode(), COrvPicture::MODE_FRAME);
    EXPECT_EQ(picture->GetFrameSize(), 3);
    CRect client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(picture->GetRect(), client);
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 1, 1) == frameColour; }));
    // The right and bottom of the client rectangle lie just outside it, so minus 2 falls inside
    // the 3 pixel border.
    EXPECT_EQ(ScreenPixel(hwnd, client.right - 2, client.bottom - 2), frameColour);
    EXPECT_EQ(ScreenPixel(hwnd, client.right / 2, client.bottom / 2), RGB(250, 250, 250));

    ShowWindow(hwnd, SW_MAXIMIZE);
    // State and pixels are awaited separately, since the flag can change before the window has
    // been repainted.
    EXPECT_TRUE(testpump::PumpUntil([&] { return IsZoomed(hwnd) && !picture->IsVisible(); }));
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 1, 1) != frameColour; }));

    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(testpump::PumpUntil([&] { return !IsZoomed(hwnd) && picture->IsVisible(); }));
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 1, 1) == frameColour; }));
}

TEST_F(PictureControlsInDialogTest, FramePictureInNinePartModeStaysWhenMaximised) {
    // One colour throughout, so the pixel check holds whichever of the nine parts covers the
    // point.
    const CString frame = Write(L"dlg_frame9.bmp", testimages::Bmp(9, 9, [](int, int) { return RGB(9, 160, 9); }));
    CString xml;
    xml.Format(
        L"<dlg width='120' height='80' resize='1' frame='%s' width-lt='2' height-lt='2' width-rb='2' "
        L"height-rb='2'/>",
        frame.GetString());
    HWND hwnd = Open(xml);
    auto* picture = dynamic_cast<COrvPicture*>(dialog->GetBaseControl(903u));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetShowMode(), COrvPicture::MODE_MID);
    ShowWindow(hwnd, SW_MAXIMIZE);
    EXPECT_TRUE(testpump::PumpUntil([&] { return IsZoomed(hwnd) != FALSE; }));
    // A hide that came late would be missed by an immediate check, so messages get some more time
    // first.
    testpump::Pump(50);
    EXPECT_TRUE(picture->IsVisible());
    EXPECT_TRUE(testpump::PumpUntil([&] { return ScreenPixel(hwnd, 1, 1) == RGB(9, 160, 9); }));
    ShowWindow(hwnd, SW_RESTORE);
    // The result is not checked; this only lets the restore finish before the dialog is deleted.
    testpump::PumpUntil([&] { return !IsZoomed(hwnd); });
}

}  // namespace
