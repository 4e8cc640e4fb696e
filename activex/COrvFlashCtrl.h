// The Flash control ("flash"): the Flash Player object playing the movie "url", with its local-file
// security kept and script access limited to the movie's own domain.
#pragma once
#include "activex/COrvActiveX.h"
#include <new>

class COrvFlashCtrl : public COrvActiveX {
public:
    COrvFlashCtrl(HWND hWnd, COrvObject* pParent);
    ~COrvFlashCtrl() override;

    // No memory without the Flash Player (asked once per process): no control is made.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return operator new(size); }
    static void operator delete(void* p) noexcept;
    static BOOL IsFlashPlayerInstalled();

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"flash"; }
    LPCTSTR GetBaseClassName() override { return L"activex"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;

    void OnBeforeCreate() override;
    void OnObjectCreated(IUnknown* object) override;
    void OnReleaseObject() override;
    int Navigate(CString url) override;
    void SetFlashVars(CString vars);
    bool IsTransparent() const { return m_bTransparent; }
    CString GetFlashVars() const { return m_strVars; }
    IDispatch* GetFlash() const { return m_pFlash; }

protected:
    IDispatch* m_pFlash = nullptr;  // the player's IShockwaveFlash, a dual interface
    bool m_bTransparent = false;
    CString m_strVars;
};
