// Builds the folder, registers the test object's class for the run and removes both afterwards.
#include "tests/activex/ActiveXTestEnv.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include "windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <vector>
#include <string>

namespace {

// Shared by the whole file: SetUp fills it, TearDown empties the folder it names. It ends in a
// backslash, so file names are appended directly.
CString g_folder;
// Stays null when the DLL could not be loaded; Export then returns null and each wrapper gives its
// fallback.
HMODULE g_module = nullptr;
// The class keys this run wrote, each below its root, removed at the end.
struct OwnedKey {
    HKEY root;
    CString path;
};
std::vector<OwnedKey> g_keys;

// A null module handle means the running executable. The +1 keeps the backslash: for C:\t\a.exe it
// is found at index 4, and Left(5) gives C:\t\.
CString ModuleFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString p(path);
    return p.Left(p.ReverseFind(L'\\') + 1);
}

// Creates missing parent keys on the way; a null name writes the key's default value.
bool SetValue(HKEY root, const CString& path, LPCWSTR name, const CString& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return false;
    // The size is in bytes and counts the terminator: "Apartment" has 9 characters, so (9 + 1) * 2
    // = 20.
    LONG r = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                            static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

// The class and its ProgID below root\classes: InprocServer32 names the DLL in the test folder.
bool Register(HKEY root, const CString& classes) {
    const CString clsidKey = classes + L"\\CLSID\\" + TestActiveXObject::kClsidText;
    const CString progKey = classes + L"\\" + TestActiveXObject::kProgId;
    // Both keys are noted before anything is written, so TearDown also removes what a half-failed
    // registration left.
    g_keys.push_back({root, clsidKey});
    g_keys.push_back({root, progKey});
    return SetValue(root, clsidKey, nullptr, L"Orvane test ActiveX object") &&
           SetValue(root, clsidKey + L"\\InprocServer32", nullptr, g_folder + TestActiveXObject::kDllName) &&
           SetValue(root, clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
           SetValue(root, clsidKey + L"\\ProgID", nullptr, TestActiveXObject::kProgId) &&
           SetValue(root, progKey + L"\\CLSID", nullptr, TestActiveXObject::kClsidText);
}

bool ClassIsFound() {
    IUnknown* object = nullptr;
    // Needs COM initialised on the calling thread; otherwise this fails and the class counts as
    // not found.
    HRESULT hr = CoCreateInstance(TestActiveXObject::kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object));
    if (object) object->Release();
    CLSID byName = GUID_NULL;
    // Creating by CLSID is not enough: the ProgID must also resolve, and to this same class.
    return SUCCEEDED(hr) && SUCCEEDED(CLSIDFromProgID(TestActiveXObject::kProgId, &byName)) &&
           byName == TestActiveXObject::kClsid;
}

template <class F>
F Export(const char* name) {
    // Null also when the DLL lacks the export, so callers test the result before calling.
    return g_module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(g_module, name))) : nullptr;
}

class ActiveXEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // The process id keeps parallel runs apart; base already ends in a backslash, as in
        // C:\Temp\orvax_1234\.
        g_folder.Format(L"%sorvax_%lu\\", base, GetCurrentProcessId());
        CreateDirectoryW(g_folder, nullptr);
        CopyFileW(ModuleFolder() + TestActiveXObject::kDllName, g_folder + TestActiveXObject::kDllName, FALSE);
        // Loaded from the path that InprocServer32 will name, so the exports report on the same
        // module COM uses. This reference keeps it mapped for the whole run.
        g_module = LoadLibraryW(g_folder + TestActiveXObject::kDllName);

        OrvSystem::Release();
        OrvSystem::SetExePath(g_folder);
        new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        CLogWriter* log = CLogWriter::GetInstance();
        log->SetLogPath(g_folder + L"test.log");
        log->SetLogLevel(1);

        // The user's classes, which Windows merges into HKEY_CLASSES_ROOT; Wine's COM reads only
        // the machine's, so the class goes there too when the user's alone is not found.
        Register(HKEY_CURRENT_USER, L"Software\\Classes");
        if (!ClassIsFound()) Register(HKEY_LOCAL_MACHINE, L"Software\\Classes");
    }

    void TearDown() override {
        // RegDeleteTreeW takes the subkeys along, so the two noted keys per root are enough.
        for (auto it = g_keys.rbegin(); it != g_keys.rend(); ++it) RegDeleteTreeW(it->root, it->path);
        g_keys.clear();
        OrvSystem::Release();
        OrvSystem::SetExePath(CString());
        CLogWriter::DestroyInstance();
        // COM's hold on the DLL is dropped before our own, because a DLL file cannot be deleted
        // while it is mapped.
        CoFreeUnusedLibraries();
        if (g_module) FreeLibrary(g_module);
        DeleteFileW(g_folder + L"test.log");
        DeleteFileW(g_folder + TestActiveXObject::kDllName);
        // Succeeds only on an empty folder, hence after both deletions.
        RemoveDirectoryW(g_folder);
    }
};

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest owns the object and deletes it.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ActiveXEnvironment);

}  // namespace

CString ActiveXTestEnv::Folder() { return g_folder; }

CString ActiveXTestEnv::LogText() {
    std::string out;
    // Sharing for writing lets the log be opened while a writer still has it open.
    HANDLE f = CreateFileW(g_folder + L"test.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return CString();
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof(buf), &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(f);
    // Decoded only once all chunks are joined, so a UTF-8 character split at a 4096-byte boundary
    // stays whole.
    return CString::FromUtf8(out.c_str(), static_cast<int>(out.size()));
}

int ActiveXTestEnv::LogCount(const CString& text) {
    const std::wstring log = LogText().GetString();
    const std::wstring what = text.GetString();
    int n = 0;
    // An empty text would match without advancing, and the loop below would never end.
    if (what.empty()) return 0;
    // Matches do not overlap: "aa" occurs twice in "aaaa" but once in "aaa".
    for (size_t at = log.find(what); at != std::wstring::npos; at = log.find(what, at + what.size())) ++n;
    return n;
}

void ActiveXTestEnv::Reset(int mode) {
    if (auto f = Export<TestActiveXObject::ResetFn>("TestObjectReset")) f(mode);
}

CString ActiveXTestEnv::Log() {
    auto f = Export<TestActiveXObject::LogFn>("TestObjectLog");
    return f ? CString(f()) : CString(L"<no test object>");
}

int ActiveXTestEnv::Alive() {
    auto f = Export<TestActiveXObject::CountFn>("TestObjectAlive");
    // -1 rather than 0, so a test expecting no live objects fails when the DLL is absent.
    return f ? f() : -1;
}

HWND ActiveXTestEnv::ObjectWindow() {
    auto f = Export<TestActiveXObject::WindowFn>("TestObjectWindow");
    return f ? f() : nullptr;
}

int ActiveXTestEnv::DrawCount() {
    auto f = Export<TestActiveXObject::CountFn>("TestObjectDrawCount");
    return f ? f() : -1;
}

RECT ActiveXTestEnv::LastDraw() {
    RECT rc = {};
    // Without the export the rectangle stays all zero.
    if (auto f = Export<TestActiveXObject::LastDrawFn>("TestObjectLastDraw")) f(&rc);
    return rc;
}

namespace {
// The control is listed before its object is made, so it remains in the list even when this
// returns false; only the placing is skipped.
bool Host(COrvActiveX* control, std::vector<CControlBase*>& list, UINT id, const CRect& rc) {
    CString text;
    text.Format(L"%u", id);
    control->SetAttribute(L"id", text, TRUE);
    control->SetModuleName(TestActiveXObject::kDllName);
    list.push_back(control);
    if (!control->SetCLSIDString(TestActiveXObject::kClsidText)) return false;
    control->SetRect(rc);
    return true;
}
}  // namespace

bool ActiveXTestEnv::HostTestObject(COrvActiveX* control, CControlBase* parent, UINT id, const CRect& rc) {
    return Host(control, parent->GetControls(), id, rc);
}

bool ActiveXTestEnv::HostTestObject(COrvActiveX* control, CDlgBase* dialog, UINT id, const CRect& rc) {
    return Host(control, dialog->GetControls(), id, rc);
}
