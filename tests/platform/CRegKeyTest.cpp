/*
 * Runs the registry key wrapper against the real HKEY_CURRENT_USER hive. One test writes values,
 * reopens the key and checks good, missing, mistyped and undersized reads; the other stores
 * strings through the raw API to see how the wrapper reads irregular data. Both work under a
 * subkey named after the process id and delete it at the end through a separately opened parent
 * key.
 */
#include <gtest/gtest.h>
#include "platform/AfxWin.h"

namespace {
// The process id keeps runs at the same time from sharing a key, which matters because the first
// test expects to create a new one.
CString TestKeyName() {
    CString k;
    k.Format(L"Software\\OrvaneTest\\RegKey%lu", ::GetCurrentProcessId());
    return k;
}
}  // namespace

TEST(CRegKey, CreateSetQueryAndDefaultsForMissingValues) {
    CString name = TestKeyName();
    {
        CRegKey key;
        DWORD disp = 0;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, name, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &disp),
                  ERROR_SUCCESS);
        EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
        EXPECT_EQ(key.SetDWORDValue(L"BkType", 2), ERROR_SUCCESS);
        EXPECT_EQ(key.SetStringValue(L"BkPicFile", L"C:\\skin\\bg.png"), ERROR_SUCCESS);
    }
    // The writing object is gone by now; this one asks for read access only, so the values come
    // from the registry and the write further down has to fail.
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, name, KEY_READ), ERROR_SUCCESS);
    DWORD v = 0;
    EXPECT_EQ(key.QueryDWORDValue(L"BkType", v), ERROR_SUCCESS);
    EXPECT_EQ(v, 2u);
    WCHAR buf[64];
    ULONG chars = 64;
    EXPECT_EQ(key.QueryStringValue(L"BkPicFile", buf, &chars), ERROR_SUCCESS);
    EXPECT_STREQ(buf, L"C:\\skin\\bg.png");
    // The count includes the terminator: 14 characters of path plus the null make 15.
    EXPECT_EQ(chars, 15u);
    CString s;
    EXPECT_EQ(key.QueryStringValue(L"BkPicFile", s), ERROR_SUCCESS);
    EXPECT_EQ(s, L"C:\\skin\\bg.png");

    // Missing values and wrong types leave the caller's default alone.
    v = 7;
    EXPECT_EQ(key.QueryDWORDValue(L"BkColor", v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(key.QueryDWORDValue(L"BkPicFile", v), ERROR_INVALID_DATA);
    chars = 64;
    EXPECT_EQ(key.QueryStringValue(L"BkType", buf, &chars), ERROR_INVALID_DATA);
    // A short buffer reports the size it needs.
    chars = 4;
    EXPECT_EQ(key.QueryStringValue(L"BkPicFile", buf, &chars), ERROR_MORE_DATA);
    EXPECT_EQ(chars, 15u);
    // A read-only key refuses writes.
    EXPECT_NE(key.SetDWORDValue(L"BkType", 1), ERROR_SUCCESS);
    key.Close();
    EXPECT_EQ(key.QueryDWORDValue(L"BkType", v), ERROR_INVALID_HANDLE);

    CRegKey missing;
    EXPECT_EQ(missing.Open(HKEY_CURRENT_USER, name + L"\\Nope", KEY_READ), ERROR_FILE_NOT_FOUND);
    // A failed Open leaves the object with a null handle.
    EXPECT_EQ((HKEY)missing, (HKEY) nullptr);

    CRegKey parent;
    ASSERT_EQ(parent.Open(HKEY_CURRENT_USER, L"Software\\OrvaneTest"), ERROR_SUCCESS);
    // RecurseDeleteKey takes a name relative to the open parent, so only the part after the last
    // backslash is passed.
    CString leaf = name.Mid(name.ReverseFind(L'\\') + 1);
    EXPECT_EQ(parent.RecurseDeleteKey(leaf), ERROR_SUCCESS);
    // An empty name is refused instead of being taken as the parent itself.
    EXPECT_EQ(parent.RecurseDeleteKey(L""), ERROR_INVALID_PARAMETER);
}

TEST(CRegKey, StoredStringsWithoutTerminatorOrWithOddLengthReadSafely) {
    CString name = TestKeyName() + L"raw";
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, name), ERROR_SUCCESS);
    const WCHAR raw[] = {L'a', L'b', L'c', L'd'};
    // The raw call stores just the 8 bytes given, four characters with no terminator.
    ASSERT_EQ(::RegSetValueExW(key, L"NoNul", 0, REG_SZ, (const BYTE*)raw, sizeof(raw)), ERROR_SUCCESS);
    // Five bytes hold two whole characters and half of a third; the half is dropped, which gives
    // "ab".
    ASSERT_EQ(::RegSetValueExW(key, L"Odd", 0, REG_SZ, (const BYTE*)raw, 5), ERROR_SUCCESS);
    WCHAR buf[8];
    // The marker makes a missing terminator show, since the comparison would then run on into the
    // # characters.
    for (int i = 0; i < 8; ++i) buf[i] = L'#';
    ULONG chars = 8;
    EXPECT_EQ(key.QueryStringValue(L"NoNul", buf, &chars), ERROR_SUCCESS);
    EXPECT_STREQ(buf, L"abcd");
    EXPECT_EQ(chars, 5u);
    chars = 8;
    EXPECT_EQ(key.QueryStringValue(L"Odd", buf, &chars), ERROR_SUCCESS);
    EXPECT_STREQ(buf, L"ab");
    chars = 4;  // exactly too small for "abcd" and its terminator
    EXPECT_EQ(key.QueryStringValue(L"NoNul", buf, &chars), ERROR_MORE_DATA);
    key.Close();
    CRegKey parent;
    ASSERT_EQ(parent.Open(HKEY_CURRENT_USER, L"Software\\OrvaneTest"), ERROR_SUCCESS);
    parent.RecurseDeleteKey(name.Mid(name.ReverseFind(L'\\') + 1));
}
