// The process-wide service object: skin tables, skin archive and its cache, log front end,
// control factory, dialogs and handlers, task queue, tray icon, hand-over and other services.
#pragma once
#include "platform/Afx.h"
#include <shellapi.h>
#include <unordered_map>
#include <vector>
#include "core/skin/OrvFontInfo.h"
#include "core/skin/MemFileInfo.h"
#include "core/skin/OrvStringTable.h"
#include "core/skin/CZipCachePool.h"
#include "core/runtime/CTaskQueue.h"
#include "core/system/InterprocessMsg.h"
#include "platform/CMessageWnd.h"

class COrvObject;
class CControlBase;
class CDlgBase;
class COrvHandler;
class CXmlDocument;
class CXmlNode;
class COrvActionTask;
class CBitmap;
struct ZipArchiveHandle;
namespace Gdiplus {
class Image;
}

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

    // The object of this thread (made with a default one when there is none). User-interface thread
    // only: another thread reaches the object through the doors below.
    static OrvSystem* Instance();
    static BOOL HasInstance();
    // Ends the object: unreachable at once. While code of it is on the stack (a Hold) its windows
    // go at once (hidden, their modal loops ended with -1) and the worker takes no further task;
    // the rest of the teardown runs once, as the outermost hold returns. Asked on another thread (a
    // task's Execute on the worker, a program's own thread), it ends the newest live object: its
    // doors close and its worker takes no further task at once, and the rest runs on the object's
    // own thread as soon as that thread serves its messages; the caller never waits.
    static void Release();

    // Code of one service object on the stack: a task handed to this thread, a delivery to a handler
    // (OnInit and timer ticks included), a modal loop. One count for all of them: a release waits
    // for the outermost, and a handler removed during a delivery is deleted when the last delivery
    // has returned. A null object holds nothing, and neither does a hold taken on another thread
    // than the object's own.
    class Hold {
    public:
        enum Kind { Task, Delivery, ModalLoop };
        Hold(OrvSystem* system, Kind kind);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        OrvSystem* system;
        Kind kind;
    };
    // The object whose task queue that is, released or not, while it exists; else null. For the
    // object's own thread: another thread may find an object that is gone when it looks again.
    static OrvSystem* FromTaskQueue(const void* queue);
    // True while the object's only hold is the one ending now and a release waits for it.
    BOOL IsReleaseDue() const { return releaseAsked && holds == 1; }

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
    // The entry under the first of two names the archive holds; a name it does not hold is logged
    // only when the other is missing too.
    static BYTE* LoadZipFileUnderEither(CString first, CString second, DWORD& size);
    // The same without its line, for a caller that says so itself.
    static BYTE* FindZipFileQuietly(CString first, CString second, DWORD& size);
    static BOOL GetZipFileCache(CString entryPath, MemFileInfo& out);
    // The cache takes ownership of info.data (allocated with new[]).
    static void AddZipFileCache(CString entryPath, MemFileInfo info);
    static void ClearZipFileCache();
    // With lookedFor, a file found nowhere is not logged: lookedFor gets the places it was looked
    // for, for the caller's own line (left empty for a file that was found).
    static BOOL LoadXmlFile(CXmlDocument& doc, CString name, CString* lookedFor = nullptr);
    // A file of the loaded skin whose picture does not decode is decoded once: its failure is
    // logged then, and later loads of it fail at once until the file on disk changes or a skin
    // is loaded anew.
    // A file found nowhere is logged unless logMissing is FALSE (for a caller that says so itself).
    static BOOL LoadImageFile(CString file, BOOL useIcm, Gdiplus::Image*& image, BOOL logMissing = TRUE);
    // TRUE for a file that LoadImageFile found but could not decode, and that is still as it was
    // then; a caller that would log the failure again for its own control leaves it at that one line.
    static BOOL IsUndecodableImage(CString file);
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
    // An element read as a control whose kind no factory knows: its control is left out, and the
    // ERROR line names the element, its file and its line.
    static void LogUnknownElement(const CXmlNode& element);

    // Dialog list (entry 0 is the main dialog) and handler list; both owned.
    // Dialogs are made from an XML name, an XML file name or inline XML text ("<?xml...").
    static CDlgBase* CreateOrvDialog(LPCTSTR xmlNameOrText, COrvObject* parent, CString name, BOOL modal,
                                     UINT templateId, BOOL addToList);
    // Modal: the end code, the dialog deleted afterwards; modeless: shown and kept, 0.
    static int ShowOrvDialog(LPCTSTR xmlNameOrText, COrvObject* parent, CString name, BOOL modal);
    void AddOrvDialog(CDlgBase* dialog);
    // Takes the dialog out of the list, cancels its queued tasks and deletes it, also when it was
    // not listed. While a dispatch of its window, a delivery on its behalf or its modal loop is on
    // the stack it is hidden at once and deleted when the last of them returns; a pointer that is
    // no live dialog (one already deleted) is left alone.
    void RemoveOrvDialog(CDlgBase* dialog);
    CDlgBase* GetOrvDialog(int index) const;
    int GetOrvDialogCount() const { return static_cast<int>(dialogs.size()); }
    // First listed dialog whose object name is exactly name.
    static CDlgBase* FindOrvDialog(CString name);
    int ResetAllDialogsBackground();

    // Lists the handler (owned from then on) and attaches it to the object, or to the control of
    // that name under it (which may be the object itself).
    static BOOL RegisterHandler(COrvObject* object, COrvHandler* handler, CString controlName, BOOL callInit);
    void AddOrvHandler(COrvHandler* handler);
    // Unlists and deletes the handler; objects still pointing at it no longer reach it.
    BOOL RemoveOrvHandler(COrvHandler* handler);
    COrvHandler* GetOrvHandler(int index) const;
    LRESULT CallOrvHandler(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam);
    void CallOrvHandlerTimer(UINT timerId, CString timerName);
    // One handler's OnOrvMessage, unless it has been removed; handlers removed meanwhile are
    // deleted once the outermost delivery has ended. The dialog the handler serves is held
    // meanwhile (RemoveOrvDialog).
    static LRESULT DeliverToHandler(COrvHandler* handler, UINT id, CString name, UINT msg, WPARAM wParam,
                                    LPARAM lParam);
    // The handler's OnInit and OnTimer, delivered the same way.
    static void DeliverInit(COrvHandler* handler);
    static void DeliverTimer(COrvHandler* handler, UINT timerId, CString timerName);
    // FALSE for a handler that RemoveOrvHandler took away.
    static BOOL IsHandlerUsable(COrvHandler* handler);

    // Lookups under a dialog (body, then base), a popup or a control. Only controls are answered;
    // an object whose own name or id matches counts when it is a control.
    static CControlBase* GetControlByName(COrvObject* object, CString name);
    // As above; then the bodies of all listed dialogs.
    static CControlBase* GetControlById(COrvObject* object, UINT id);
    static CControlBase* GetControlFromDialogs(UINT id);
    static CControlBase* GetDialogControl(CString dialogName, CString controlName);
    // The object itself when its own name matches (whatever its kind), else the control below it.
    static COrvObject* FindObjectByName(COrvObject* object, CString name);
    // The dialog an object belongs to: itself, a control's owning dialog, a popup's opener's.
    static CDlgBase* GetOwnerDialog(COrvObject* object);

    // Control actions. The deferred form keeps the owner dialog's window and the parent's id and
    // name and finds the parent again when it runs. Returns the task id (0: not queued). Another
    // thread may call it with a null parent (a door, as QueueNotifyMsgTask).
    static int QueueActionTask(UINT id, UINT msg, WPARAM wParam, LPARAM lParam, CString controlName, CString action,
                               COrvObject* parent);
    static void RunActionTask(COrvActionTask& task);
    // The "run:" argument: options, text name, folder, program and parameters; then started.
    static BOOL RunProgramAction(CString argument);
    // TRUE when action begins with prefix, compared exactly; argument: the rest.
    static BOOL ActionArgument(const CString& action, LPCWSTR prefix, CString& argument);
    static void OpenLinkAction(CString argument);
    // Seams for the outside world of the actions; null: the real shell and process start.
    static BOOL (*runProgramHook)(const CString& program, const CString& parameters, BOOL elevated, BOOL wait);
    static void (*openLinkHook)(const CString& target);

    // Deferred tasks: queued from any thread, run on the user-interface thread. Both doors reach the
    // newest live object; with none (released, or being released) they answer 0 and the task made
    // for the call is deleted without running.
    static int QueueNotifyMsgTask(CString text, UINT flags, CString title, int delayMs, int width, int height);
    // Runs the task on the thread of the object whose queue that is and waits for it; the caller
    // keeps the task. Any thread may call it at any moment: a queue whose object is released (or
    // gone) runs nothing and answers 0.
    static LRESULT RunTaskOnUiThread(Orvane::IBaseTask* task, CTaskQueue* queue);

    // Skinned message box ("dlg_msgbox"): the end code, 0 when it cannot be made.
    static int OrvMessageBox(COrvObject* parent, LPCTSTR text, LPCTSTR caption = nullptr, UINT type = 0, int width = 0,
                             int height = 0);
    // Notification window ("dlg_notifymsg"): at most one, hidden until shown.
    void CreateNotifyMsgBox(LPCTSTR xml, CString name);
    void RemoveNotifyMsgBox();
    static void ShowNotifyMsgBox(UINT delayMs);
    static BOOL HideNotifyMsgBox();
    static void SetNotifyMsgBoxSize(int width, int height);
    static void SetNotifyMsgBoxControlTitle(CString controlName, CString title);
    static void SetNotifyMsgBoxControlVisible(CString controlName, BOOL visible);
    static void SetNotifyMsgBoxControlImage(CString controlName, CString image);
    static void InstallNotifyMessage();

    // Tray icon of the main dialog.
    BOOL InitTray(COrvHandler* handler = nullptr, CString icon = CString(), CString tip = CString(),
                  CString menuXml = CString());
    BOOL SetTrayTip(CString text);
    BOOL SetTrayIcon(CString icon);
    void RemoveTray();
    const NOTIFYICONDATAW& GetTrayIconData() const { return trayIconData; }

    // Single-instance hand-over. The sender writes the record, broadcasts and keeps the mapping
    // until the receiver has marked the record read (at most INTERPROCESS_READ_WAIT_MS); the
    // receiver (the main dialog, on WM_ORVANE_APPLICATION) reads a checked private copy.
    static BOOL SendInterprocessMessage(UINT msg, WPARAM wParam, LPARAM lParam, CString appKey, CString text);
    // Copies the record out of an existing mapping; FALSE when there is none, it is too small,
    // or its key is empty. Every text of the copy is terminated inside its field.
    static BOOL ReadInterprocessMessage(InterprocessMsg& out);
    // The receiver's whole check: the application id, the record, its key against "appMutex",
    // and that no one has marked it read yet; then it is marked and every handler gets it. 1
    // when delivered, else 0.
    LRESULT ReceiveInterprocessMessage(WPARAM appIdParam);

    // Window background exchange with handler 0 (kinds: 0 resource picture, 1 colour, 2 file).
    LRESULT SetWindowBkInfo(int kind, int pictureIndex, COLORREF colour, CString file);
    LRESULT GetWindowBkInfo(int& kind, int& pictureIndex, COLORREF& colour, CString& file);

    // Programs, paths and UI plug-ins.
    // A relative program is looked for beside the executable, in the system folders and in the
    // absolute folders of PATH, never in the current folder; not found: the name beside the
    // executable. Anything else comes back as it is.
    static CString FindProgram(const CString& program);
    static BOOL ExecuteProcess(CString program, CString parameters, BOOL elevated, BOOL wait);
    static BOOL CanonicalizePath(CString& path);
    BOOL LoadPluginFile(CString file, CString interfaceName, HMODULE& module, void*& object);
    // The plug-in path rules without the plug-in protocol: an absolute path as written, a relative
    // one inside the executable's folder (refused = TRUE when it climbs out), loaded by its full path
    // with dependencies from its own and the system folders. Null when refused or not loaded.
    static HMODULE LoadModuleFile(const CString& file, BOOL& refused);

    // Application timers on the main dialog (0, or nothing, without one); named ticks reach
    // every handler's OnTimer on the user-interface thread. They end with that dialog: removed, it
    // stops them at once, also while code on the stack still holds it.
    static UINT AddOrvTimer(UINT elapseMs, CString name, BOOL notifyByName);
    static void RemoveOrvTimer(CString name);
    static int RemoveOrvTimerById(UINT timerId);

private:
    friend class OrvSystemTestAccess;
    friend class OrvSystemServicesTestAccess;
    friend class OrvSystemDialogsTestAccess;

    static void Step(LPCWSTR step);

    void InitSystem();
    static void InstallActionRunner();
    void ExitSystem();
    void InitDpiAware();
    void OpenSkinArchive(CString& indexPath);
    void CloseSkinArchive();
    void FreeZipFileCache();
    // LoadZipFile; an entry the archive does not hold is logged only when logMissing is set.
    static BYTE* LoadZipEntry(CString entryPath, DWORD& size, BOOL logMissing);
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
    OrvStringTable fontTable;  // each value a packed font record (PackFontRecord)
    CMap<CString, const CString&, MemFileInfo, const MemFileInfo&> zipFileCache;
    CZipCachePool zipCachePool;  // memory of the entries LoadZipFile unpacked
    // An entry found no room in the pool since the cache was last cleared (and was logged).
    bool zipCacheFullLogged = false;
    // What an image file was when it did not decode: a disk file's size and last write, so that
    // one written anew is tried again; an archive entry does not change while its skin is loaded.
    struct ImageFileState {
        bool onDisk = false;
        ULONGLONG size = 0;
        ULONGLONG lastWrite = 0;
        bool operator==(const ImageFileState& other) const {
            return onDisk == other.onDisk && size == other.size && lastWrite == other.lastWrite;
        }
    };
    // The state of the disk file at diskPath, or of an archive entry when diskPath is empty.
    static ImageFileState ImageFileStateOf(const CString& diskPath);
    // Image files of this skin (lower case, backslashes) that were found but did not decode, each
    // with the state it had then.
    std::unordered_map<CString, ImageFileState> undecodableImages;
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
    BOOL comInitialized = FALSE;  // CoInitialize succeeded, so it is balanced at release

    HGLOBAL archiveMemory = nullptr;    // the ".ui" file's bytes, read in place by the archive
    std::vector<CString> includeStack;  // index documents being parsed, to stop include loops
    int indexFilesRead = 0;             // by the index load under way, to stop includes that fan out

    // Holds on the stack (all kinds, and the deliveries among them), and the handlers removed
    // during deliveries (deleted when the last delivery ends).
    int holds = 0;
    int deliveries = 0;
    std::vector<COrvHandler*> pendingHandlers;
    // Released while held: the teardown runs as the outermost hold ends.
    BOOL releaseAsked = FALSE;
    // Released (on its own thread): a later request does nothing.
    BOOL released = FALSE;
    // The thread that made the object: its windows, its holds and its teardown are that thread's.
    DWORD uiThreadId = 0;
    // Where a release asked on another thread is handed to the object's own thread.
    CMessageWnd ownWindow;
    // Guarded by the doors' lock: whether the doors still reach the object, and the other threads
    // inside a hand-over to it, for which the teardown waits before the queue goes.
    bool doorsOpen = false;
    int doorUsers = 0;
    // The newest object that is not released: the one the doors reach (under the doors' lock).
    static OrvSystem* live;
    // The object being taken apart: a task or delivery that its stop lets finish may release it again.
    static OrvSystem* tearingDown;
    // The object a dialog made now is listed on: the instance (made when there is none), or inside a
    // teardown the live object, null when there is none.
    static OrvSystem* ListingObject();
    // The newest live object when it is this thread's, else null.
    static OrvSystem* LiveHere();
    // The release on the object's own thread, also of a request another thread made.
    static void ReleaseHere(OrvSystem* dying);
    static void OnOwnWindowMessage(void* context, UINT message, WPARAM wParam, LPARAM lParam);
    // The doors' lock held: the doors reach the object no more.
    void CloseDoorsLocked();
    // Serves sent messages until no other thread is inside a hand-over to this object.
    void WaitForDoorUsers();
    // Queues a task made for a door on the newest live object; none: the task is deleted, 0.
    static int QueueOnLiveObject(Orvane::IBaseTask* task);
    void EndHold(Hold::Kind kind);
    // The part of the release that cannot wait: no further task, the windows gone from sight.
    void BeginHeldRelease();
    // Deletes a released object (its steps still find it as the instance).
    static void TearDown(OrvSystem* object);
    // Every object made and not yet deleted, released or not.
    static std::vector<OrvSystem*>& Systems();
    // The object that lists the handler (or removed it), else the instance.
    static OrvSystem* OwnerOf(COrvHandler* handler);
    template <class Call>
    static LRESULT Deliver(COrvHandler* handler, Call call);
    // A modal run of a listed dialog: its end code, or -1 when it was removed during the loop; the
    // dialog is removed (deleted) afterwards either way, exactly once.
    static int RunModalAndRemove(CDlgBase* dialog);
};
