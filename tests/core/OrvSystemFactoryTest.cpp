// Control factory: built-in records and their order, creation by exact name, added and removed records.
#include <gtest/gtest.h>
#include "controls/basic/CImageButton.h"
#include "controls/basic/COrvButton.h"
#include "core/model/CStandInControl.h"
#include "core/system/FlashAvailability.h"
#include "core/system/OrvSystem.h"
#include <memory>
#include <string>

namespace {
const LPCWSTR kExpectedOrder[] = {
    L"div",      L"layout",  L"nativewnd",  L"button",   L"imgbtn",      L"chkbtn",    L"radiobtn",
    L"hidebtn",  L"linkbtn", L"textbtn",    L"listctrl", L"gridctrl",    L"treectrl",  L"area",
    L"imgstr",   L"rect",    L"animateimg", L"scrollv",  L"scrollh",     L"selectbox", L"img",
    L"progress", L"slider",  L"tabctrl",    L"text",     L"menuitem",    L"edit",      L"richedit",
    L"combobox", L"activex", L"webbrowser", L"flash",    L"mediaplayer",
};

int g_customCreates = 0;
int g_releases = 0;
LPCTSTR CustomTextName() { return L"text"; }
LPCTSTR CustomNewName() { return L"fancy"; }
CControlBase* CreateCustomText(LPCTSTR name, HWND h, COrvObject* p) {
    if (wcscmp(name, L"text") != 0) return nullptr;
    ++g_customCreates;
    return new CStandInControl(h, p, L"customtext");
}
CControlBase* CreateCustomNew(LPCTSTR name, HWND h, COrvObject* p) {
    if (wcscmp(name, L"fancy") != 0) return nullptr;
    ++g_customCreates;
    return new CStandInControl(h, p, L"fancy");
}
void CountRelease(ControlFactoryInfo*) { ++g_releases; }

const LPCWSTR kFlashKey = L"SOFTWARE\\Macromedia\\FlashPlayerActiveX";

// HKEY_LOCAL_MACHINE of this process redirected to a key of its own below HKEY_CURRENT_USER, so a
// test can write machine keys without rights and without changing the machine. The redirection is
// undone and the key deleted whatever the test does.
class PrivateMachineHive {
public:
    PrivateMachineHive() {
        m_path.Format(L"Software\\OrvTest-%lu", GetCurrentProcessId());
        if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root, nullptr) !=
            ERROR_SUCCESS) {
            m_root = nullptr;
            return;
        }
        m_redirected = RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_root) == ERROR_SUCCESS;
    }
    ~PrivateMachineHive() {
        if (m_redirected) RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (m_root) {
            RegCloseKey(m_root);
            RegDeleteTreeW(HKEY_CURRENT_USER, m_path);
        }
    }
    PrivateMachineHive(const PrivateMachineHive&) = delete;
    PrivateMachineHive& operator=(const PrivateMachineHive&) = delete;

    bool IsRedirected() const { return m_redirected; }
    // The private key's path below HKEY_CURRENT_USER.
    const CString& Path() const { return m_path; }

private:
    CString m_path;
    HKEY m_root = nullptr;
    bool m_redirected = false;
};

bool KeyExists(HKEY root, const CString& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::vector<ControlFactoryInfo*>& Factories() { return OrvSystem::Instance()->GetControlFactories(); }

class OrvSystemFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Start from the built-in table whatever earlier tests left.
        OrvSystem::Instance()->ReleaseControlFactories();
        OrvSystem::Instance()->RegisterBuiltinControls();
    }
};
}  // namespace

TEST_F(OrvSystemFactoryTest, BuiltinRecordsInRegistrationOrder) {
    auto& list = Factories();
    ASSERT_EQ(list.size(), 33u);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_STREQ(list[i]->GetClassName(), kExpectedOrder[i]) << i;
        EXPECT_EQ(list[i]->Release, nullptr);
        EXPECT_EQ(list[i]->CreateControl(L"no-such-element", nullptr, nullptr), nullptr);
    }
}

TEST_F(OrvSystemFactoryTest, EveryBuiltinNameCreatesItsKind) {
    CStandInControl parent(nullptr, nullptr, L"div");
    HWND host = reinterpret_cast<HWND>(0x99);
    for (LPCWSTR name : kExpectedOrder) {
        if (wcscmp(name, L"flash") == 0) continue;
        std::unique_ptr<CControlBase> c(OrvSystem::CreateControlByName(name, host, &parent));
        ASSERT_NE(c, nullptr) << CString(name).ToUtf8();
        EXPECT_STREQ(c->GetClassName(), name);
        EXPECT_TRUE(c->IsClass(name));
        EXPECT_EQ(c->GetParent(), &parent);
        EXPECT_EQ(c->GetHWND(), host);
        EXPECT_TRUE(parent.GetControls().empty());  // the caller adds it
    }
}

TEST_F(OrvSystemFactoryTest, NamesAreExactAndCaseSensitive) {
    for (LPCWSTR name : {L"Button", L"BUTTON", L"button ", L" button", L"", L"buttonx", L"butto"})
        EXPECT_EQ(OrvSystem::CreateControlByName(name, nullptr, nullptr), nullptr) << CString(name).ToUtf8();
    EXPECT_EQ(OrvSystem::CreateControlByName(nullptr, nullptr, nullptr), nullptr);
    std::unique_ptr<CControlBase> b(OrvSystem::CreateControlByName(L"button", nullptr, nullptr));
    EXPECT_NE(b, nullptr);
}

TEST_F(OrvSystemFactoryTest, FlashFollowsThePlayerCheckKeptForTheProcess) {
    BOOL available = FlashAvailability::FlashPlayerAvailable();
    std::unique_ptr<CControlBase> f(OrvSystem::CreateControlByName(L"flash", nullptr, nullptr));
    EXPECT_EQ(f != nullptr, available != FALSE);
    EXPECT_EQ(FlashAvailability::FlashPlayerAvailable(), available);
}

// Every kind makes its own class, which answers to its element name; none is a stand-in.
TEST_F(OrvSystemFactoryTest, EveryKindMakesItsOwnClass) {
    for (LPCWSTR name : kExpectedOrder) {
        if (wcscmp(name, L"flash") == 0) continue;
        std::unique_ptr<CControlBase> c(OrvSystem::CreateControlByName(name, nullptr, nullptr));
        ASSERT_NE(c, nullptr) << CString(name).ToUtf8();
        EXPECT_EQ(dynamic_cast<CStandInControl*>(c.get()), nullptr) << CString(name).ToUtf8();
        EXPECT_TRUE(c->IsClass(name)) << CString(name).ToUtf8();
        EXPECT_STREQ(c->GetClassName(), name);
    }
    std::unique_ptr<CControlBase> image(OrvSystem::CreateControlByName(L"imgbtn", nullptr, nullptr));
    EXPECT_NE(dynamic_cast<CImageButton*>(image.get()), nullptr);
}

// The probe reads HKEY_LOCAL_MACHINE; here that is a private key of the test, so the real machine
// keys are neither needed nor touched.
TEST(FlashPlayerCheckTest, RegistryKeyAndPlayerFile) {
    // The kept answer comes from the real machine, before any redirection.
    const BOOL kept = FlashAvailability::FlashPlayerAvailable();
    const bool realKey = KeyExists(HKEY_LOCAL_MACHINE, kFlashKey);
    CString privatePath;
    {
        PrivateMachineHive hive;
        ASSERT_TRUE(hive.IsRedirected());
        privatePath = hive.Path();
        EXPECT_FALSE(FlashAvailability::IsFlashPlayerInstalled());  // the private hive starts empty
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFlashKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Written through HKEY_LOCAL_MACHINE, the key landed in the private one.
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, privatePath + L"\\" + kFlashKey));
        EXPECT_TRUE(FlashAvailability::IsFlashPlayerInstalled());  // a key without "PlayerPath" counts
        WCHAR exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        auto setPath = [&](LPCWSTR path) {
            RegSetValueExW(key, L"PlayerPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                           static_cast<DWORD>((wcslen(path) + 1) * sizeof(WCHAR)));
        };
        setPath(exe);
        EXPECT_TRUE(FlashAvailability::IsFlashPlayerInstalled());
        setPath(L"C:\\no\\such\\player_4711.ocx");
        EXPECT_FALSE(FlashAvailability::IsFlashPlayerInstalled());
        RegCloseKey(key);
        // Asked once per process: what the private hive says now changes nothing.
        EXPECT_EQ(FlashAvailability::FlashPlayerAvailable(), kept);
    }
    // The redirection is undone and the private key gone; the machine is as it was.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, privatePath));
    EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kFlashKey), realKey);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft"));
}

TEST_F(OrvSystemFactoryTest, AddedRecordsListedOnceAndAskedAfterBuiltins) {
    OrvSystem* sys = OrvSystem::Instance();
    auto* shadow = new ControlFactoryInfo{&CustomTextName, &CreateCustomText, nullptr};
    auto* fresh = new ControlFactoryInfo{&CustomNewName, &CreateCustomNew, nullptr};
    sys->AddControlFactory(shadow);
    sys->AddControlFactory(shadow);
    sys->AddControlFactory(fresh);
    sys->AddControlFactory(nullptr);
    EXPECT_EQ(Factories().size(), 35u);
    g_customCreates = 0;
    std::unique_ptr<CControlBase> text(OrvSystem::CreateControlByName(L"text", nullptr, nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetClassName(), L"text");  // the built-in record answers first
    std::unique_ptr<CControlBase> fancy(OrvSystem::CreateControlByName(L"fancy", nullptr, nullptr));
    ASSERT_NE(fancy, nullptr);
    EXPECT_STREQ(fancy->GetClassName(), L"fancy");
    EXPECT_EQ(g_customCreates, 1);
    EXPECT_TRUE(sys->RemoveControlFactory(L"fancy"));
    EXPECT_FALSE(sys->RemoveControlFactory(L"fancy"));
    EXPECT_FALSE(sys->RemoveControlFactory(nullptr));
    EXPECT_EQ(OrvSystem::CreateControlByName(L"fancy", nullptr, nullptr), nullptr);
    EXPECT_TRUE(sys->RemoveControlFactory(L"text"));  // the first record of that name: the built-in one
    std::unique_ptr<CControlBase> now(OrvSystem::CreateControlByName(L"text", nullptr, nullptr));
    ASSERT_NE(now, nullptr);
    EXPECT_STREQ(now->GetClassName(), L"customtext");
}

TEST_F(OrvSystemFactoryTest, ReleaseCallsCustomReleaseOnceAndEmptiesTheTable) {
    OrvSystem* sys = OrvSystem::Instance();
    sys->AddControlFactory(new ControlFactoryInfo{&CustomNewName, &CreateCustomNew, &CountRelease});
    g_releases = 0;
    EXPECT_EQ(sys->ReleaseControlFactories(), 34);
    EXPECT_EQ(g_releases, 1);
    EXPECT_TRUE(Factories().empty());
    EXPECT_EQ(sys->ReleaseControlFactories(), 0);  // nothing left to release twice
    EXPECT_EQ(g_releases, 1);
    EXPECT_EQ(OrvSystem::CreateControlByName(L"button", nullptr, nullptr), nullptr);
    sys->RegisterBuiltinControls();
    EXPECT_EQ(Factories().size(), 33u);
}
