// Base of every object that XML describes: id, name, rectangle, handler and attribute loading.
#pragma once
#include "platform/Afx.h"
#include "core/xml/CXmlNode.h"

class COrvHandler;
class CControlBase;

class COrvObject {
public:
    COrvObject();
    virtual ~COrvObject();
    COrvObject(const COrvObject&) = delete;
    COrvObject& operator=(const COrvObject&) = delete;

    virtual BOOL IsClass(LPCTSTR className);
    virtual LPCTSTR GetClassName();
    virtual LPCTSTR GetBaseClassName();
    virtual LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl);
    virtual int SetAttribute(CString name, CString value, BOOL bLoading);
    virtual BOOL Load(CXmlNode node, BOOL bLoadSubControl);
    virtual BOOL OnAttributesLoaded();
    virtual void SetRect(CRect rc);
    virtual CRect GetRect();

    UINT GetID() const { return m_uID; }
    CString GetName() const { return m_strName; }
    void SetName(CString name) { m_strName = name; }
    // The handler serves this object from now on; when this object goes, every handler that
    // served it serves the object it served before.
    BOOL SetHandler(COrvHandler* handler);
    COrvHandler* GetHandler() const { return m_pHandler; }
    // Both keys must be given; either one matching is enough.
    BOOL IsThisObject(UINT id, CString name) const;
    static void ExpandString(CString& text);

protected:
    friend class COrvHandler;
    // The handler is being deleted.
    void ForgetHandler(COrvHandler* handler) {
        if (m_pHandler == handler) m_pHandler = nullptr;
    }

    // A known attribute whose value could not be taken, and whose own log line says so already
    // (a picture that cannot be had): the load writes no line calling it unknown.
    void NoteRefusalLogged() { m_bRefusalLogged = true; }
    // The element whose attributes Load is reading now, for lines that name their place and for
    // attributes whose effect depends on what the element gave before them; invalid otherwise.
    CXmlNode LoadingNode() const { return m_loadingNode; }

    UINT m_uID;
    // A handler was given to this object once: handlers are told when it goes.
    bool m_bHandlerBound = false;
    bool m_bRefusalLogged = false;
    CString m_strName;
    CRect m_rc;
    COrvHandler* m_pHandler = nullptr;
    CXmlNode m_loadingNode;
};
