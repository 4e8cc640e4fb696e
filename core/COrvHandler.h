// Stand-in of the event handler base: the attached object and the three notification slots.
#pragma once
#include "Afx.h"

class COrvObject;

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

protected:
    COrvObject* m_pObject = nullptr;
};
