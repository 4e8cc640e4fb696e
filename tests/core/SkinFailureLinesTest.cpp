// What the log says when a skin's file is missing: one line for a dialog whose file is found
// nowhere, naming the dialog, the file and where it was looked for; one line for a picture that
// cannot be had, naming the control, its attribute and the file; in a loose skin and in an archive.
#include <gtest/gtest.h>
#include "core/system/OrvSystem.h"
#include "tests/core/ZipTestData.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestFiles.h"
#include "windows/CDlgBase.h"
#include <string>
#include <vector>

namespace {

using namespace testfiles;

const UINT kTemplate = 7301;

// Both dialogs are in the index, but neither skin below is given a file for dlg_settings, so its
// lookup gets past the index and fails at the file.
const char kIndex[] =
    "<?xml version='1.0' encoding='utf-8'?>\n<root>\n"
    "<res type='xml' name='dlg_settings' file='xml\\dlg_settings.xml'/>\n"
    "<res type='xml' name='dlg_picture' file='xml\\dlg_picture.xml'/>\n"
    "</root>\n";
// This dialog's own file exists, so the dialog is made and only the picture inside it is missing.
const char kPictureDialog[] =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<dlg name='dlg_picture' width='200' height='100' crbk='FFFFFF'><body>\n"
    "<img name='logo' pos='10,10,74,26' image='missing.png'/>\n"
    "</body></dlg>\n";

// The lines of the log that hold the text.
std::vector<CString> LinesWith(const CString& log, const CString& text) {
    std::vector<CString> lines;
    // For "a\nb" the first line ends at 1 and start becomes 2; no further break is found, so end
    // is the length 3 and start becomes 4, which ends the loop. An empty log gives no lines.
    int start = 0;
    while (start < log.GetLength()) {
        int end = log.Find(L'\n', start);
        if (end < 0) end = log.GetLength();
        const CString line = log.Mid(start, end - start);
        if (line.Find(text) >= 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST(SkinFailureLines, AMissingFileIsOneLineThatSaysWhatWhichAndWhere) {
    for (bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "archive" : "loose files");
        OrvSystem::Release();
        const CString folder = TempFolder(archive ? L"lines_zip" : L"lines_loose");
        if (archive) {
            ZipTestData zip;
            // Entries are stored with forward slashes while the index writes backslashes, so the
            // archive pass also needs the two to match.
            zip.AddDeflated("xml/resource.xml", kIndex);
            zip.AddDeflated("xml/dlg_picture.xml", kPictureDialog);
            ZipBytes bytes = zip.Build();
            ASSERT_TRUE(WriteBytes(folder + L"skin.ui", bytes.data(), bytes.size()));
        } else {
            ::CreateDirectoryW(folder + L"xml", nullptr);
            // The size less one leaves the literal's closing null out of the file.
            ASSERT_TRUE(WriteBytes(folder + L"xml\\resource.xml", kIndex, sizeof(kIndex) - 1));
            ASSERT_TRUE(WriteBytes(folder + L"xml\\dlg_picture.xml", kPictureDialog, sizeof(kPictureDialog) - 1));
        }
        OrvSystem::SetExePath(folder);
        // Declared outside the block because the text must outlive the capture.
        CString log;
        {
            LogCapture capture(archive ? L"lines_zip.log" : L"lines_loose.log");
            // The pointer is not kept: the object is reached through Instance() and ended by
            // Release().
            new OrvSystem(nullptr, 0x0409, archive ? L"skin.ui" : L"", 7, kTemplate, L"");
            EXPECT_EQ(OrvSystem::CreateOrvDialog(L"dlg_settings", nullptr, CString(), FALSE, kTemplate, TRUE), nullptr);
            CDlgBase* picture = OrvSystem::CreateOrvDialog(L"dlg_picture", nullptr, CString(), FALSE, kTemplate, TRUE);
            EXPECT_NE(picture, nullptr);
            // Messages still queued are handled while the capture is open, so a repeated report
            // would be counted too.
            testpump::Pump(20);
            if (picture) OrvSystem::Instance()->RemoveOrvDialog(picture);
            // Released before the text is read, so that lines written during teardown are
            // included.
            OrvSystem::Release();
            log = capture.Text();
        }
        const std::vector<CString> dialog = LinesWith(log, L"dlg_settings");
        // Any second line naming the dialog fails here, whatever its level; the assert also guards
        // the indexing below.
        ASSERT_EQ(dialog.size(), 1u) << log.ToUtf8();
        // Position 0 means the line begins with its level, while the checks for 0 or more accept
        // the text anywhere.
        EXPECT_EQ(dialog[0].Find(L"ERROR "), 0) << dialog[0].ToUtf8();
        EXPECT_GE(dialog[0].Find(L"Dialog \"dlg_settings\": its file \"xml\\dlg_settings.xml\" is found nowhere"), 0)
            << dialog[0].ToUtf8();
        // The loose path is expected in both passes; the archive pass must name the archive as
        // well.
        EXPECT_GE(dialog[0].Find(L"looked for " + folder + L"xml\\dlg_settings.xml"), 0) << dialog[0].ToUtf8();
        if (archive) {
            EXPECT_GE(dialog[0].Find(L"in the skin's archive"), 0) << dialog[0].ToUtf8();
        }

        const std::vector<CString> picture = LinesWith(log, L"missing.png");
        ASSERT_EQ(picture.size(), 1u) << log.ToUtf8();
        EXPECT_EQ(picture[0].Find(L"ERROR "), 0) << picture[0].ToUtf8();
        EXPECT_GE(picture[0].Find(L"Control logo: image file missing.png could not be loaded"), 0)
            << picture[0].ToUtf8();
        // Searched separately, since such a line need not contain the file name counted above.
        EXPECT_TRUE(LinesWith(log, L"unknown attribute").empty()) << log.ToUtf8();
        OrvSystem::SetExePath(CString());
        RemoveFolder(folder);
    }
    // Each pass ends with no system, so one is left standing for whatever test runs next.
    new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
}

}  // namespace
