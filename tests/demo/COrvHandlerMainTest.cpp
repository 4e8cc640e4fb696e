// The main handler's background exchange and its registry store, in-process.
#include <gtest/gtest.h>
#include "demo/COrvHandlerMain.h"
#include "core/system/InterprocessMsg.h"
#include "demo/RegistryStore.h"
#include "tests/demo/PrivateUserHive.h"
#include "tests/demo/RegistryKeyGuard.h"
#include <memory>

namespace {

// Only the tests that call RegistryStore directly use this key; the handler tests read and write
// under KESTAMO_CONFIG_KEY.
const wchar_t* const kTestKey = L"Software\\OrvDemoTest\\Store";

// Every test works in a private HKEY_CURRENT_USER: what it writes or deletes, the user's own
// "Software\Kestamo" included, is gone with the hive.
class StoreTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so without an active hive no
    // test of this fixture gets to write a key.
    void SetUp() override {
        hive.reset(new PrivateUserHive);
        ASSERT_TRUE(hive->IsActive()) << "no private hive: the test would touch the user's keys";
    }
    void TearDown() override { hive.reset(); }
    // Writes through the plain registry API, so a value can have a type or length that the store's
    // own setters would not give it. The size is in bytes and, for text, counts the terminator. A
    // failed ASSERT leaves only this helper, not the calling test.
    static void WriteRaw(LPCWSTR key, LPCWSTR name, DWORD type, const void* data, DWORD size) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(h);
    }
    std::unique_ptr<PrivateUserHive> hive;
};

TEST_F(StoreTest, MissingKeyReadsDefaults) {
    RegistryStore store(HKEY_CURRENT_USER);
    EXPECT_EQ(store.GetDWORD(kTestKey, L"BkType", 7), 7u);
    EXPECT_EQ(store.GetString(kTestKey, L"BkPicFile", L"none"), CString(L"none"));
}

TEST_F(StoreTest, WritesCreateTheKeyAndReadBack) {
    RegistryStore store(HKEY_CURRENT_USER);
    // The key does not exist yet, so this first write has to create it; the string written next
    // finds it there. The setters are handed the root with each call, while the getters take none.
    EXPECT_TRUE(store.SetDWORD(HKEY_CURRENT_USER, kTestKey, L"BkColor", 0x00123456));
    EXPECT_TRUE(store.SetString(HKEY_CURRENT_USER, kTestKey, L"BkPicFile", L"C:\\pics\\sky.jpg"));
    EXPECT_EQ(store.GetDWORD(kTestKey, L"BkColor", 0), 0x00123456u);
    EXPECT_EQ(store.GetString(kTestKey, L"BkPicFile", L""), CString(L"C:\\pics\\sky.jpg"));
    // Here the key exists and only the value is missing, a different path from the missing key
    // above.
    EXPECT_EQ(store.GetDWORD(kTestKey, L"Missing", 5), 5u);
}

TEST_F(StoreTest, ValuesOfTheWrongTypeOrSizeReadAsDefaults) {
    const wchar_t text[] = L"12";
    // Six bytes of text: two characters and the terminator, two bytes each. The expected 3 shows
    // that the text is not parsed into 12.
    WriteRaw(kTestKey, L"AsText", REG_SZ, text, sizeof(text));
    const BYTE two[2] = {1, 2};
    WriteRaw(kTestKey, L"Short", REG_BINARY, two, sizeof(two));
    DWORD number = 9;
    WriteRaw(kTestKey, L"AsNumber", REG_DWORD, &number, sizeof(number));
    RegistryStore store(HKEY_CURRENT_USER);
    EXPECT_EQ(store.GetDWORD(kTestKey, L"AsText", 3), 3u);
    EXPECT_EQ(store.GetDWORD(kTestKey, L"Short", 3), 3u);
    EXPECT_EQ(store.GetString(kTestKey, L"AsNumber", L"d"), CString(L"d"));
}

TEST_F(StoreTest, WriteBelowAnUnopenableRootFails) {
    RegistryStore store(HKEY_CURRENT_USER);
    // The number is no open key handle, so nothing can be created below it. The second call has a
    // valid root but no key path, and must fail as well.
    EXPECT_FALSE(store.SetDWORD(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x12345678)), kTestKey, L"X", 1));
    EXPECT_FALSE(store.SetDWORD(HKEY_CURRENT_USER, nullptr, L"X", 1));
}

// The "skin.wnd" exchange as the framework runs it.
class HandlerStoreTest : public StoreTest {
protected:
    // Code 1 writes the stored kind through the pointer in w, code 2 writes the value of kind w
    // through the pointer in l, and code 3 stores kind w with value l. An answer of 1 means
    // handled.
    LRESULT Call(UINT msg, WPARAM w, LPARAM l) { return handler.OnOrvMessage(905, L"skin.wnd", msg, w, l); }
    COrvHandlerMain handler;
};

TEST_F(HandlerStoreTest, NothingStoredReadsKindZeroIndexZero) {
    // Starting from -1 shows that the handler really wrote the zeros.
    int kind = -1, index = -1;
    EXPECT_EQ(Call(1, reinterpret_cast<WPARAM>(&kind), 0), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(Call(2, 0, reinterpret_cast<LPARAM>(&index)), 1);
    EXPECT_EQ(index, 0);
}

TEST_F(HandlerStoreTest, EachKindIsStoredAndReadBack) {
    struct Case {
        int kind;
        DWORD number;
        const wchar_t* file;
    };
    // The cases share one hive and nothing is cleared between them, so each kind is stored over
    // what the one before left.
    const Case cases[] = {{0, 3, nullptr}, {1, RGB(10, 20, 30), nullptr}, {2, 0, L"Z:\\skins\\SKIN_PIC_2.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Kind 2 passes the address of this CString, so it has to outlive the calls below; the
        // other kinds pass the number itself in the LPARAM.
        CString file = c.file ? c.file : L"";
        LPARAM value = c.kind == 2 ? reinterpret_cast<LPARAM>(&file) : static_cast<LPARAM>(c.number);
        EXPECT_EQ(Call(3, c.kind, value), 1);
        int kind = -1;
        EXPECT_EQ(Call(1, reinterpret_cast<WPARAM>(&kind), 0), 1);
        EXPECT_EQ(kind, c.kind);
        if (c.kind == 0) {
            int index = -1;
            // The message carries a bare address, so the receiving variable must match the kind:
            // an int for 0, a COLORREF for 1, a CString for 2.
            EXPECT_EQ(Call(2, 0, reinterpret_cast<LPARAM>(&index)), 1);
            EXPECT_EQ(index, 3);
        } else if (c.kind == 1) {
            COLORREF colour = 0;
            EXPECT_EQ(Call(2, 1, reinterpret_cast<LPARAM>(&colour)), 1);
            EXPECT_EQ(colour, RGB(10, 20, 30));
        } else {
            CString read;
            EXPECT_EQ(Call(2, 2, reinterpret_cast<LPARAM>(&read)), 1);
            EXPECT_EQ(read, file);
        }
    }
    RegistryStore store(HKEY_CURRENT_USER);
    // The last case stored a picture, so finding the colour here shows that a change of kind keeps
    // the other kinds' values.
    EXPECT_EQ(store.GetDWORD(KESTAMO_CONFIG_KEY, L"BkColor", 0), RGB(10, 20, 30));
}

TEST_F(HandlerStoreTest, UnknownKindWritesOnlyTheKind) {
    EXPECT_EQ(Call(3, 1, RGB(1, 2, 3)), 1);
    // Kind 7 replaces the stored 1, but its value 99 goes nowhere: the colour from the call before
    // is still there.
    EXPECT_EQ(Call(3, 7, 99), 1);
    RegistryStore store(HKEY_CURRENT_USER);
    EXPECT_EQ(store.GetDWORD(KESTAMO_CONFIG_KEY, L"BkType", 0), 7u);
    EXPECT_EQ(store.GetDWORD(KESTAMO_CONFIG_KEY, L"BkColor", 0), RGB(1, 2, 3));
    int value = 0;
    EXPECT_EQ(Call(2, 7, reinterpret_cast<LPARAM>(&value)), 0);
}

TEST_F(HandlerStoreTest, NullPointersAndUnknownCodesAnswerZero) {
    EXPECT_EQ(Call(1, 0, 0), 0);
    EXPECT_EQ(Call(2, 1, 0), 0);
    EXPECT_EQ(Call(3, 2, 0), 1);  // the kind is still written
    EXPECT_EQ(Call(4, 0, 0), 0);
}

// Regression: the store tests deleted the user's real "Software\Kestamo\Orvane" key. Inside a
// private hive, deleting and writing that key leaves the user's own values as they were.
TEST(StoreTestHive, TheUsersOwnKeyIsNeverReached) {
    // Declared first so that it is destroyed last, and it puts the user's key back even when an
    // ASSERT ends the test early. This test avoids the fixture because it has to write to the real
    // key before a hive exists.
    RegistryKeyGuard keep(HKEY_CURRENT_USER, L"Software\\Kestamo");
    ASSERT_TRUE(keep.Saved());
    // The user's background: a colour.
    RegistryStore user(HKEY_CURRENT_USER);
    ASSERT_TRUE(user.SetDWORD(HKEY_CURRENT_USER, KESTAMO_CONFIG_KEY, L"BkType", 1));
    ASSERT_TRUE(user.SetDWORD(HKEY_CURRENT_USER, KESTAMO_CONFIG_KEY, L"BkColor", RGB(1, 2, 3)));
    std::wstring hivePath;
    {
        // The inner block sets the hive's lifetime: the same HKEY_CURRENT_USER leads to the
        // private keys inside it and to the user's own after it.
        PrivateUserHive hive;
        ASSERT_TRUE(hive.IsActive());
        // Copied out because the path is checked after the hive object is gone.
        hivePath = hive.Path();
        RegistryStore store(HKEY_CURRENT_USER);
        // The private hive starts empty: the user's value is not seen.
        EXPECT_EQ(store.GetDWORD(KESTAMO_CONFIG_KEY, L"BkType", 9), 9u);
        COrvHandlerMain handler;
        CString file = L"Z:\\elsewhere.png";
        EXPECT_EQ(handler.OnOrvMessage(905, L"skin.wnd", 3, 2, reinterpret_cast<LPARAM>(&file)), 1);
        EXPECT_EQ(store.GetDWORD(KESTAMO_CONFIG_KEY, L"BkType", 9), 2u);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kestamo\\Orvane");
    }
    // Kind 2 was stored and the key deleted inside the hive, so reading 1 here shows that neither
    // reached the user's key.
    EXPECT_EQ(user.GetDWORD(KESTAMO_CONFIG_KEY, L"BkType", 9), 1u);
    EXPECT_EQ(user.GetDWORD(KESTAMO_CONFIG_KEY, L"BkColor", 0), RGB(1, 2, 3));
    EXPECT_EQ(user.GetString(KESTAMO_CONFIG_KEY, L"BkPicFile", L"none"), CString(L"none"));
    // The hive itself is gone.
    HKEY left = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, hivePath.c_str(), 0, KEY_READ, &left), ERROR_FILE_NOT_FOUND);
    if (left) RegCloseKey(left);
}

TEST(COrvHandlerMain, UnhandledMessagesReturnZero) {
    COrvHandlerMain handler;
    EXPECT_EQ(handler.GetDialog(), nullptr);
    EXPECT_EQ(handler.GetTimerId(), 0u);
    EXPECT_EQ(handler.OnOrvMessage(1234, L"btn.normal", 2, 0, 0), 0);
    EXPECT_EQ(handler.OnOrvMessage(1234, L"btn.normal", 7, 0, 0), 0);
    EXPECT_EQ(handler.OnOrvMessage(5, L"tray.icon", 2, 0, 0), 0);
    EXPECT_EQ(handler.OnOrvMessage(5, L"Skin.Wnd", 1, 0, 0), 0);  // the name is matched exactly
}

TEST(COrvHandlerMain, HandOverWithoutWindowsIsAnsweredAndReadsInsideItsField) {
    COrvHandlerMain handler;
    std::unique_ptr<InterprocessMsg> record(new InterprocessMsg());
    EXPECT_EQ(handler.OnOrvMessage(100, L"", 0, 1, reinterpret_cast<LPARAM>(record.get())), 1);
    // A text that fills its whole field without a terminator.
    for (WCHAR& c : record->text) c = L'x';
    // No byte of this value is zero, so this field offers no terminator to a read that runs past
    // the text.
    record->reserved = 0x41414141;
    EXPECT_EQ(handler.OnOrvMessage(100, L"", 0, 1, reinterpret_cast<LPARAM>(record.get())), 1);
    // A null record is still answered with 1, unlike the null pointers of the "skin.wnd" reads,
    // which answer 0.
    EXPECT_EQ(handler.OnOrvMessage(100, L"", 0, 1, 0), 1);
}

}  // namespace
