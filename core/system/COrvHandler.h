// COrvHandler: base of the application's event handlers, with helpers that reach the controls
// under the object the handler is attached to.
#pragma once
#include "platform/Afx.h"
#include <vector>

class COrvObject;
class CControlBase;
class CDlgBase;

class COrvHandler {
public:
    COrvHandler();
    virtual ~COrvHandler();
    COrvHandler(const COrvHandler&) = delete;
    COrvHandler& operator=(const COrvHandler&) = delete;

    virtual void OnInit();
    virtual LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT timerId, CString timerName);

    // OnInit, the first time only: a handler that one object lends to another (a dialog's handler
    // given to its menu) is initialised once, whichever object takes it over first.
    void Init();
    BOOL IsInitialised() const { return m_bInitialised; }

    // TRUE for a handler made and not yet deleted (any thread may ask); with a serial, only for the
    // handler that had it then, not a later one the heap put at the same address.
    static BOOL IsLive(const COrvHandler* handler);
    static BOOL IsLive(const COrvHandler* handler, ULONGLONG serial);
    ULONGLONG GetSerial() const { return m_serial; }

    void SetObject(COrvObject* object) { m_pObject = object; }
    COrvObject* GetAttachedObject() const { return m_pObject; }

    // Controls under the attached object, then under the objects the handler served before it
    // (newest first: a dialog whose handler was lent to a menu), null or empty when there is none.
    // Only controls are answered: a dialog or popup whose own name or id matches is not a control.
    CControlBase* GetControl(CString name);
    CString GetControlTitle(CString name);
    void SetControlTitle(CString name, CString title);
    void SetControlDisable(CString name, BOOL disable);
    void SetControlVisible(CString name, BOOL visible);
    CControlBase* GetControlById(UINT id);
    // The dialog that owns the control with that id (climbing through popups), or null.
    CDlgBase* GetControlDialog(UINT id);

protected:
    COrvObject* m_pObject = nullptr;

private:
    friend class COrvObject;
    // The objects whose handler this is, most recent last: the one served is the newest, and when
    // it goes (a menu that was lent the handler closes) the one before it is served again.
    void Bind(COrvObject* object);
    template <class Key>
    CControlBase* FindInServed(const Key& key);
    void Unbind(COrvObject* object);
    // The object is being deleted: every handler that served it lets it go.
    static void ForgetObject(COrvObject* object);

    std::vector<COrvObject*> m_vecBound;
    BOOL m_bInitialised = FALSE;
    ULONGLONG m_serial = 0;
};
