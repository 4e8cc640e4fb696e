/*
 * Checks the record and the path parts that a file dialog prepares on construction, without ever
 * showing the dialog.
 */
#include <gtest/gtest.h>
#include "platform/AfxWin.h"

TEST(CFileDialog, ConstructionPreparesTheSystemRecord) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||", nullptr);
    dlg.SetTitle(L"Open");
    EXPECT_EQ(dlg.m_ofn.lStructSize, sizeof(OPENFILENAMEW));
    EXPECT_TRUE(dlg.m_ofn.Flags & OFN_HIDEREADONLY);
    EXPECT_TRUE(dlg.m_ofn.Flags & OFN_OVERWRITEPROMPT);
    // Filter indexes count from 1, so this selects the first pair.
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
    EXPECT_EQ(dlg.m_ofn.nMaxFile, (DWORD)MAX_PATH);
    EXPECT_STREQ(dlg.m_ofn.lpstrTitle, L"Open");
    // The filter's parts are separated by NULs and end with two.
    const WCHAR* f = dlg.m_ofn.lpstrFilter;
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f, L"Skin picture(*.bmp;*.png;*.jpg)");
    f += wcslen(f) + 1;
    EXPECT_STREQ(f, L"*.bmp;*.png;*.jpg");
    // Steps over the pattern and its NUL, so f now stands on the second NUL that closes the list.
    f += wcslen(f) + 1;
    EXPECT_EQ(*f, L'\0');
    EXPECT_EQ(dlg.GetPathName(), L"");

    CFileDialog named(FALSE, L"png", L"C:\\pics\\bg.png");
    EXPECT_EQ(named.GetPathName(), L"C:\\pics\\bg.png");
    EXPECT_EQ(named.GetFileName(), L"bg.png");
    EXPECT_EQ(named.GetFileExt(), L"png");
    EXPECT_EQ(named.GetFileTitle(), L"bg");
    // The size counts the terminator: 4 leaves room for the three characters of the drive root and
    // a NUL.
    named.SetMaxPath(4);  // the kept name is cut, never overrun
    EXPECT_EQ(named.GetPathName(), L"C:\\");
}
