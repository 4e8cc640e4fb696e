// Shared pieces of the dialog-registry and control-action tests: the shared message pump, a recording
// handler, a plain control and a fixture with a fresh service object and dialog template.
#pragma once
#include <gtest/gtest.h>
#include "platform/Afx.h"
#include "core/model/CControlBase.h"
#include "core/system/COrvHandler.h"
#include "core/system/OrvSystem.h"
#include "tests/support/TestFiles.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"
#include <functional>
#include <vector>

class OrvSystemDialogsTestAccess {
public:
    static UINT& DefaultTemplate() { return OrvSystem::defaultTemplateId; }
    static void ListXmlFile(LPCWSTR name, LPCWSTR file) { OrvSystem::instance->xmlFileTable.SetAt(name, file); }
    static void ListString(LPCWSTR name, LPCWSTR text) { OrvSystem::instance->stringTable.SetAt(name, text); }
};

namespace deliverykit {

const UINT kTemplate = 7301;

// Served like the framework's own loop: through the dialogs' pre-translation.
using testpump::Pump;
using testpump::PumpUntil;

struct Seen {
    UINT id;
    CString name;
    UINT msg;
};

// Records what reaches it in a shared journal (tag: who got it); onMessage runs after recording.
class KitHandler : public COrvHandler {
public:
    KitHandler(CString tag, std::vector<std::pair<CString, Seen>>* journal, int* deaths = nullptr)
        : tag(tag), journal(journal), deaths(deaths) {}
    ~KitHandler() override {
        if (deaths) ++*deaths;
    }
    void OnInit() override { ++inits; }
    LRESULT OnOrvMessage(UINT id, CString name, UINT msg, WPARAM, LPARAM) override {
        // The window-background exchange of a new dialog is not a control message.
        if (journal && name != L"skin.wnd") journal->push_back({tag, Seen{id, name, msg}});
        if (onMessage) onMessage();
        return answer;
    }
    CString tag;
    std::vector<std::pair<CString, Seen>>* journal;
    int* deaths;
    int inits = 0;
    LRESULT answer = 0;
    std::function<void()> onMessage;
};

// A control with nothing to draw, hung under any parent.
class KitControl : public CControlBase {
public:
    KitControl(COrvObject* parent, UINT id, CString name) : CControlBase(nullptr, parent) {
        m_uID = id;
        m_strName = name;
        if (auto* p = dynamic_cast<CControlBase*>(parent)) p->AddControl(this);
    }
    void DrawControl(CDC&, CRect) override {}
};

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        OrvSystem::Release();
        OrvSystem::SetExePath(testfiles::TempFolder(L"delivery"));
        sys = new OrvSystem(nullptr, 0x0409, L"", 7, 0, L"");
        savedTemplate = OrvSystemDialogsTestAccess::DefaultTemplate();
        OrvSystemDialogsTestAccess::DefaultTemplate() = kTemplate;
    }
    void TearDown() override {
        OrvSystem::Release();
        OrvSystemDialogsTestAccess::DefaultTemplate() = savedTemplate;
        OrvSystem::SetExePath(CString());
        Pump(10);
    }
    // A modeless listed dialog from inline XML.
    CDlgBase* Open(LPCWSTR body, LPCWSTR name) {
        CString xml;
        xml.Format(L"<?xml version=\"1.0\"?><dlg name=\"%s\" width=\"300\" height=\"200\"><body>%s</body></dlg>", name,
                   body);
        CDlgBase* d = OrvSystem::CreateOrvDialog(xml, nullptr, CString(), FALSE, 0, TRUE);
        if (d) d->ShowWindow(SW_SHOW);
        Pump(30);
        return d;
    }
    OrvSystem* sys = nullptr;
    UINT savedTemplate = 0;
    std::vector<std::pair<CString, Seen>> journal;
};

}  // namespace deliverykit
