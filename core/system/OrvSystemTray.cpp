// The service object: the tray icon.
#include "core/system/OrvSystem.h"
#include <shlwapi.h>
#include "core/drawing/OrvGdiplus.h"
#include <algorithm>
#include <cstdarg>
#include <new>
#include "core/xml/CXmlDocument.h"
#include "core/skin/CZipArchive.h"
#include "core/system/CDpiHelper.h"
#include "core/runtime/CLogWriter.h"
#include "core/drawing/DrawFunctions.h"
#include "core/system/COrvHandler.h"
#include "core/runtime/COrvNotifyMsgTask.h"
#include "windows/CDlgBase.h"
#include <memory>
#include "core/system/SkinFileHelpers.h"

using namespace SkinFileHelpers;

// ---------------------------------------------------------------- tray icon

namespace {

const UINT TrayCallbackMessage = 1028;
const UINT TrayIconId = 1;

// A number is an icon resource of the module (copied, so every tray icon is ours to destroy);
// anything with a dot is a skin file.
HICON LoadTrayIconFrom(const CString& name) {
    HICON icon = nullptr;
    if (name.Find(L'.') < 0) {
        HICON shared = nullptr;
        if (LoadIconResource(static_cast<UINT>(_wtoi(name)), shared) && shared) icon = CopyIcon(shared);
    } else {
        OrvSystem::LoadIconFile(name, icon);
    }
    return icon;
}

void CopyTip(NOTIFYICONDATAW& data, const CString& tip) {
    wcsncpy_s(data.szTip, _countof(data.szTip), tip.GetString(), _TRUNCATE);
}

}  // namespace

BOOL OrvSystem::InitTray(COrvHandler* handler, CString icon, CString tip, CString menuXml) {
    CDlgBase* main = GetOrvDialog(0);
    if (!main) return FALSE;
    main->SetTrayHandler(handler);
    main->SetTrayMenuXml(menuXml);
    // The real size of the structure on this target, so the shell reads every member we fill.
    trayIconData.cbSize = sizeof(NOTIFYICONDATAW);
    trayIconData.hWnd = main->GetSafeHwnd();
    trayIconData.uID = TrayIconId;
    trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIconData.uCallbackMessage = TrayCallbackMessage;
    CString name = icon.IsEmpty() ? GetSkin(L"IDB_TRAY_ICON") : icon;
    if (name.IsEmpty()) return FALSE;
    if (trayIconData.hIcon) DestroyIcon(trayIconData.hIcon);
    trayIconData.hIcon = LoadTrayIconFrom(name);
    CopyTip(trayIconData, tip.IsEmpty() ? GetString(L"APP_NAME") : tip);
    BOOL ok = FALSE;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) Sleep(100);  // the shell may not be ready yet at log-on
        ok = Shell_NotifyIconW(NIM_ADD, &trayIconData);
        if (ok) break;
    }
    return ok;
}

BOOL OrvSystem::SetTrayTip(CString text) {
    if (trayIconData.cbSize == 0) return FALSE;
    trayIconData.uFlags = NIF_MESSAGE | NIF_TIP;
    CString tip = GetString(L"APP_NAME");
    if (!text.IsEmpty()) tip += L"\n" + text;
    CopyTip(trayIconData, tip);
    return Shell_NotifyIconW(NIM_MODIFY, &trayIconData);
}

BOOL OrvSystem::SetTrayIcon(CString icon) {
    if (trayIconData.cbSize == 0) return FALSE;
    trayIconData.uFlags = NIF_ICON;
    if (trayIconData.hIcon) DestroyIcon(trayIconData.hIcon);
    trayIconData.hIcon = LoadTrayIconFrom(icon);
    BOOL ok = FALSE;
    for (int attempt = 0; attempt < 11 && !ok; ++attempt) ok = Shell_NotifyIconW(NIM_MODIFY, &trayIconData);
    return ok;
}

void OrvSystem::RemoveTray() {
    if (trayIconData.cbSize == 0) return;
    if (trayIconData.hIcon) DestroyIcon(trayIconData.hIcon);
    trayIconData.hIcon = nullptr;
    Shell_NotifyIconW(NIM_DELETE, &trayIconData);
    ZeroMemory(&trayIconData, sizeof(trayIconData));
}
