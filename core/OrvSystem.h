// The process-wide service object: skin tables, control factory, dialogs and handlers.
#pragma once
#include "Afx.h"
#include <vector>

class COrvObject;
class CControlBase;
class CDlgBase;
class COrvHandler;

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

class OrvSystem : public Singleton<OrvSystem> {
public:
    OrvSystem(HINSTANCE instance, LANGID language, CString resourceFile, UINT appId, UINT templateId, CString style);
    ~OrvSystem() override;
    OrvSystem(const OrvSystem&) = delete;
    OrvSystem& operator=(const OrvSystem&) = delete;

    static OrvSystem* Instance();
    static BOOL HasInstance();
    static void Release();

    // Text-table references ("[name]") in text are replaced by their texts.
    static void ExpandString(CString& text);

    // Control factory (types asked in registration order, first match wins).
    void RegisterBuiltinControls();
    void AddControlFactory(ControlFactoryInfo* info);
    BOOL RemoveControlFactory(LPCTSTR className);
    int ReleaseControlFactories();
    std::vector<ControlFactoryInfo*>& GetControlFactories() { return controlFactories; }
    static CControlBase* CreateControlByName(LPCTSTR elementName, HWND hostWnd, COrvObject* parent);

private:
    static OrvSystem* instance;
    std::vector<ControlFactoryInfo*> controlFactories;
};
