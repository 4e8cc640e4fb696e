// The media player control: the player's interface, its media and its visibility.
#include "activex/COrvMediaPlayer.h"
#include "activex/CActiveXCtrl.h"
#include "activex/DispatchCalls.h"

namespace {
// IWMPPlayer4
const IID kIidWmpPlayer4 = {0x6c497d62, 0x8919, 0x413c, {0x82, 0xdb, 0xe9, 0x35, 0xfb, 0x3e, 0xc5, 0x84}};
}  // namespace

COrvMediaPlayer::COrvMediaPlayer(HWND hWnd, COrvObject* pParent) : COrvActiveX(hWnd, pParent) {}

COrvMediaPlayer::~COrvMediaPlayer() { OnReleaseObject(); }

void COrvMediaPlayer::OnReleaseObject() {
    if (m_pPlayer) m_pPlayer->Release();
    m_pPlayer = nullptr;
}

BOOL COrvMediaPlayer::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"mediaplayer") == 0) return TRUE;
    return COrvActiveX::IsClass(className);
}

int COrvMediaPlayer::SetAttribute(CString name, CString value, BOOL bLoading) {
    return COrvActiveX::SetAttribute(name, value, bLoading);
}

void COrvMediaPlayer::OnBeforeCreate() {
    CLSID clsid = GUID_NULL;
    if (SUCCEEDED(::CLSIDFromString(L"{6BF52A52-394A-11D3-B153-00C04F79FAA6}", &clsid))) m_clsid = clsid;
}

void COrvMediaPlayer::OnObjectCreated(IUnknown* object) {
    if (m_pPlayer) m_pPlayer->Release();
    m_pPlayer = nullptr;
    if (!object || FAILED(object->QueryInterface(kIidWmpPlayer4, reinterpret_cast<void**>(&m_pPlayer))))
        m_pPlayer = nullptr;
}

int COrvMediaPlayer::Navigate(CString url) {
    if (!m_pPlayer) return 1;
    DispatchCalls::Call(m_pPlayer, L"close");
    if (url.IsEmpty()) return 1;
    m_strUrl = url;
    DispatchCalls::PutString(m_pPlayer, L"URL", ParseFilePath(url));
    return 1;
}

void COrvMediaPlayer::SetControlWndVisible(BOOL bVisible) {
    // The player's window goes with its interface: a hidden control shows nothing of the player,
    // and a shown one only where a scrolling panel leaves it in sight.
    COrvActiveX::SetControlWndVisible(bVisible);
    if (m_pPlayer) DispatchCalls::PutString(m_pPlayer, L"uiMode", bVisible ? L"full" : L"Invisible");
}
