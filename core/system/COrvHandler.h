// COrvHandler: base of the application's event handlers, with helpers that reach the controls
// under the object the handler is attached to.
#pragma once
#include "platform/Afx.h"

class COrvObject;
class CControlBase;
class CDlgBase;

class COrvHandler {
public:
    COrvHandler() = default;
    virtual ~COrvHandler();
    COrvHandler(const COrvHandler&) = delete;
    COrvHandler& operator=(const COrvHandler&) = delete;

    virtual void OnInit();
    virtual LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT timerId, CString timerName);

    void SetObject(COrvObject* object) { m_pObject = object; }
    COrvObject* GetAttachedObject() const { return m_pObject; }

    // Controls under the attached object (null or empty when there is none). Only controls are
    // answered: a dialog or popup whose own name or id matches is not a control.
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
};
