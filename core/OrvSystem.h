// The process-wide service object: skin tables, skin archive and its cache, log front end,
// control factory, dialogs and handlers, task queue, tray icon, hand-over and other services.
#pragma once
#include "Afx.h"
#include <shellapi.h>
#include <vector>
#include "OrvFontInfo.h"
#include "MemFileInfo.h"
#include "CTaskQueue.h"
#include "InterprocessMsg.h"

class COrvObject;
class CControlBase;
class CDlgBase;
class COrvHandler;
class CXmlDocument;
class CBitmap;
struct ZipArchiveHandle;
namespace Gdiplus { class Image; }

// One control type known to the factory.
struct ControlFactoryInfo {
    LPCTSTR (*GetClassName)();
    CControlBase* (*CreateControl)(LPCTSTR elementName, HWND hostWnd, COrvObject* parent);
    void (*Release)(ControlFactoryInfo* info);
};

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;
};

// Id of the registered window message "##ORVANE_APPLICATION##" (single-instance hand-over).
extern UINT WM_ORVANE_APPLICATION;

typedef CMap<CString, const CString&, CString, const CString&> OrvStringTable;

class OrvSystem : public Singleton<OrvSystem> {
public:
    // Log levels of LogMessage.
    enum { LOG_DEBUG = 1, LOG_INFO = 2, LOG_ERROR = 4, LOG_CRITICAL = 8 };
    // Largest archive entry that is unpacked.
    static const DWORD MaxZipEntrySize = 0x400000;

    OrvSystem(HINSTANCE instance, LANGID language, CString resourceFile, UINT appId, UINT templateId, CString style);
    ~OrvSystem() override;
    OrvSystem(const OrvSystem&) = delete;
    OrvSystem& operator=(const OrvSystem&) = delete;

    static OrvSystem* Instance();
    static BOOL HasInstance();
    static void Release();

    HINSTANCE GetInstanceHandle() const { return instanceHandle; }
    UINT GetAppID() const { return appId; }
    LANGID GetLanguageID() const { return languageId; }
    void SetLanguageID(LANGID language) { languageId = language; }
    CDlgBase* GetNotifyMsgBox() const { return notifyMsgBox; }
    CTaskQueue* GetTaskQueue() { return &taskQueue; }

    // Called with the name of each start-up and shutdown step as it begins; null: nothing.
    static void (*lifecycleHook)(LPCWSTR step);

    // Folders: the executable's (or the override's), with a trailing backslash.
    static CString GetExePath();
    static void SetExePath(CString folder);
    static CString GetXmlPath();
    static CString GetResourcePath();

    // Resource index and its tables. The static getters read the existing object and
    // answer empty (or FALSE) when there is none.
    BOOL LoadResources();
    BOOL ParseResourceXml(CString path, CString style);
    static CString GetConfig(CString name);
    static CString GetXmlFile(CString name);
    static CString GetSkin(CString name);
    static CString GetString(CString name);
    static void SetString(CString name, CString value);
    static BOOL GetFont(CString name, OrvFontInfo& out);
    // Text-table references ("[name]") in text are replaced by their texts.
    static void ExpandString(CString& text);

    // Operating system, language and font rules.
    CString GetOSName();
    static int GetOSMajorVersion();
    BOOL IsOSInList(CString list);
    static CString GetLanguage();
    static CString GetDefaultFont(CString face);

    // Skin files: disk beside the executable first, then the archive.
    // LoadZipFile's bytes belong to the cache; LoadFileToBuffer's block is the caller's
    // (free it with delete[]); it holds the bytes and one zero byte after them.
    static BYTE* LoadZipFile(CString entryPath, DWORD& size);
    static BOOL GetZipFileCache(CString entryPath, MemFileInfo& out);
    // The cache takes ownership of info.data (allocated with new[]).
    static void AddZipFileCache(CString entryPath, MemFileInfo info);
    static void ClearZipFileCache();
    static BOOL LoadXmlFile(CXmlDocument& doc, CString name);
    static BOOL LoadImageFile(CString file, BOOL useIcm, Gdiplus::Image*& image);
    static BOOL LoadIconFile(CString file, HICON& icon);
    static BOOL LoadBitmapFile(CString file, CBitmap& bitmap, SIZE& size);
    static BOOL LoadFileToBuffer(CString file, BYTE*& data, DWORD& size);

    // Log front end: the writer is configured from the skin's configuration.
    static void LogMessage(int level, LPCTSTR format, ...);
    void StartLog();
    void EndLog();

    // Control factory (types asked in registration order, first match wins).
    void RegisterBuiltinControls();
    void AddControlFactory(ControlFactoryInfo* info);
    BOOL RemoveControlFactory(LPCTSTR className);
    int ReleaseControlFactories();
    std::vector<ControlFactoryInfo*>& GetControlFactories() { return controlFactories; }
    static CControlBase* CreateControlByName(LPCTSTR elementName, HWND hostWnd, COrvObject* parent);

    // Dialog list (entry 0 is the main dialog) and handler list; both owned.
    void AddOrvDialog(CDlgBase* dialog);
    // Takes the dialog out of the list and deletes it, also when it was not listed.
    void RemoveOrvDialog(CDlgBase* dialog);
    CDlgBase* GetOrvDialog(int index) const;
    int GetOrvDialogCount() const { return static_cast<int>(dialogs.size()); }
    void AddOrvHandler(COrvHandler* handler);
    BOOL RemoveOrvHandler(COrvHandler* handler);
    COrvHandler* GetOrvHandler(int index) const;
    LRESULT CallOrvHandler(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam);
    void CallOrvHandlerTimer(UINT timerId, CString timerName);

    // Deferred tasks: queued from any thread, run on the user-interface thread.
    static int QueueNotifyMsgTask(CString text, UINT flags, CString title, int delayMs, int width, int height);
    static LRESULT RunTaskOnUiThread(Orvane::IBaseTask* task, CTaskQueue* queue);

    // Tray icon of the main dialog.
    BOOL InitTray(COrvHandler* handler = nullptr, CString icon = CString(), CString tip = CString(),
                  CString menuXml = CString());
    BOOL SetTrayTip(CString text);
    BOOL SetTrayIcon(CString icon);
    void RemoveTray();
    const NOTIFYICONDATAW& GetTrayIconData() const { return trayIconData; }
    // What the main dialog's tray menu uses: the handler given to InitTray and the menu XML
    // (empty: "menu_tray").
    COrvHandler* GetTrayHandler() const { return trayHandler; }
    CString GetTrayMenuXml() const { return trayMenuXml; }

    // Single-instance hand-over. The sender writes the record and broadcasts; the receiver
    // (the main dialog, on WM_ORVANE_APPLICATION) reads a checked private copy.
    static BOOL SendInterprocessMessage(UINT msg, WPARAM wParam, LPARAM lParam, CString appKey, CString text);
    // Copies the record out of an existing mapping; FALSE when there is none, it is too small,
    // or its key is empty. Every text of the copy is terminated inside its field.
    static BOOL ReadInterprocessMessage(InterprocessMsg& out);
    // The receiver's whole check: the application id, the record, its key against "appMutex";
    // then every handler gets the record. 1 when delivered, else 0.
    LRESULT ReceiveInterprocessMessage(WPARAM appIdParam);

    // Window background exchange with handler 0 (kinds: 0 resource picture, 1 colour, 2 file).
    LRESULT SetWindowBkInfo(int kind, int pictureIndex, COLORREF colour, CString file);
    LRESULT GetWindowBkInfo(int& kind, int& pictureIndex, COLORREF& colour, CString& file);

    // Programs, paths and UI plug-ins.
    static BOOL ExecuteProcess(CString program, CString parameters, BOOL elevated, BOOL wait);
    static BOOL CanonicalizePath(CString& path);
    BOOL LoadPluginFile(CString file, CString interfaceName, HMODULE& module, void*& object);

    // Application timers on the main dialog; named ticks reach every handler's OnTimer on the
    // user-interface thread.
    static UINT AddOrvTimer(UINT elapseMs, CString name, BOOL notifyByName);
    static void RemoveOrvTimer(CString name);
    static int RemoveOrvTimerById(UINT timerId);

private:
    friend class OrvSystemTestAccess;
    friend class OrvSystemServicesTestAccess;
    class AppTimer;

    static void Step(LPCWSTR step);

    void InitSystem();
    void ExitSystem();
    void InitDpiAware();
    void OpenSkinArchive(CString& indexPath);
    void CloseSkinArchive();
    void FreeZipFileCache();
    BOOL ParseResourceDocument(CXmlDocument& doc, CString& style);
    static CString OSNameFor(DWORD platformId, DWORD major, DWORD minor);

    static OrvSystem* instance;
    static UINT defaultTemplateId;
    static CString exePathOverride;

    CString resourceFile;
    ZipArchiveHandle* zipArchive = nullptr;
    OrvStringTable configTable;
    OrvStringTable styleTable;
    OrvStringTable xmlFileTable;
    OrvStringTable skinTable;
    OrvStringTable stringTable;
    CMap<CString, const CString&, OrvFontInfo, const OrvFontInfo&> fontTable;
    CMap<CString, const CString&, MemFileInfo, const MemFileInfo&> zipFileCache;
    HINSTANCE instanceHandle = nullptr;
    UINT appId = 0;
    LANGID languageId = 0;
    CString currentStyle;
    CTaskQueue taskQueue;
    std::vector<ControlFactoryInfo*> controlFactories;
    std::vector<CDlgBase*> dialogs;
    std::vector<COrvHandler*> handlers;
    CDlgBase* notifyMsgBox = nullptr;
    NOTIFYICONDATAW trayIconData;
    COrvHandler* trayHandler = nullptr;
    CString trayMenuXml;
    AppTimer* appTimer = nullptr;           // created by the first AddOrvTimer
    BOOL comInitialized = FALSE;            // CoInitialize succeeded, so it is balanced at release

    HGLOBAL archiveMemory = nullptr;        // the ".ui" file's bytes, read in place by the archive
    std::vector<CString> includeStack;      // index documents being parsed, to stop include loops
};
