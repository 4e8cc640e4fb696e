// The control factory of the service object: built-in types, added types, creation by element name.
#include "core/system/OrvSystem.h"
#include "core/xml/CXmlNode.h"
#include "core/runtime/CLogWriter.h"
#include "windows/CMenuItem.h"
#include "activex/COrvActiveX.h"
#include "activex/COrvWebBrowserCtrl.h"
#include "activex/COrvFlashCtrl.h"
#include "activex/COrvMediaPlayer.h"
#include "controls/basic/CArea.h"
#include "controls/basic/CCheckButton.h"
#include "controls/basic/CHideButton.h"
#include "controls/basic/CImageButton.h"
#include "controls/basic/CImageString.h"
#include "controls/basic/CLinkButton.h"
#include "controls/basic/COrvAnimateImage.h"
#include "controls/basic/COrvButton.h"
#include "controls/basic/COrvPicture.h"
#include "controls/basic/COrvProgress.h"
#include "controls/basic/COrvRadioButton.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/basic/COrvSlider.h"
#include "controls/basic/COrvText.h"
#include "controls/basic/CRectangle.h"
#include "controls/basic/CSelectBox.h"
#include "controls/basic/CTextButton.h"
#include "windows/COrvNativeWnd.h"
#include "controls/containers/COrvTabCtrl.h"
#include "controls/containers/COrvComboBox.h"
#include "controls/containers/COrvEdit.h"
#include "controls/containers/COrvLayout.h"
#include "controls/containers/COrvPanel.h"
#include "controls/items/COrvListCtrl.h"
#include "controls/containers/COrvRichEdit.h"
#include "controls/items/COrvTreeCtrl.h"
#include "controls/items/COrvGridCtrl.h"
#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace {
// Makes the control of one built-in kind; elementName is the row's own (static) text.
typedef CControlBase* (*BuiltinCreator)(HWND hostWnd, COrvObject* parent, LPCTSTR elementName);

// Gives the table one plain function per control class. The unnamed name parameter is there only
// so that the signature fits BuiltinCreator.
template <class Control>
CControlBase* CreateKind(HWND hostWnd, COrvObject* parent, LPCTSTR) {
    // When memory runs out this gives nullptr, which CreateControlByName reads as "not this
    // factory", so the caller ends up with no control instead of an exception.
    return new (std::nothrow) Control(hostWnd, parent);
}

// One table row. The name must be static text, because BuiltinName hands out the bare pointer and
// nobody frees it.
struct BuiltinControl {
    LPCTSTR elementName;
    BuiltinCreator create;
};

// The built-in kinds in the order of the control catalogue, which is the order they are
// registered in and asked.
const BuiltinControl kBuiltinControls[] = {
    {L"div", &CreateKind<COrvPanel>},
    {L"layout", &CreateKind<COrvLayout>},
    {L"nativewnd", &CreateKind<COrvNativeWnd>},
    {L"button", &CreateKind<COrvButton>},
    {L"imgbtn", &CreateKind<CImageButton>},
    {L"chkbtn", &CreateKind<CCheckButton>},
    {L"radiobtn", &CreateKind<COrvRadioButton>},
    {L"hidebtn", &CreateKind<CHideButton>},
    {L"linkbtn", &CreateKind<CLinkButton>},
    {L"textbtn", &CreateKind<CTextButton>},
    {L"listctrl", &CreateKind<COrvListCtrl>},
    {L"gridctrl", &CreateKind<COrvGridCtrl>},
    {L"treectrl", &CreateKind<COrvTreeCtrl>},
    {L"area", &CreateKind<CArea>},
    {L"imgstr", &CreateKind<CImageString>},
    {L"rect", &CreateKind<CRectangle>},
    {L"animateimg", &CreateKind<COrvAnimateImage>},
    {L"scrollv", &CreateKind<COrvScrollVertical>},
    {L"scrollh", &CreateKind<COrvScrollHorizontal>},
    {L"selectbox", &CreateKind<CSelectBox>},
    {L"img", &CreateKind<COrvPicture>},
    {L"progress", &CreateKind<COrvProgress>},
    {L"slider", &CreateKind<COrvSlider>},
    {L"tabctrl", &CreateKind<COrvTabCtrl>},
    {L"text", &CreateKind<COrvText>},
    {L"menuitem", &CreateKind<CMenuItem>},
    {L"edit", &CreateKind<COrvEdit>},
    {L"richedit", &CreateKind<COrvRichEdit>},
    {L"combobox", &CreateKind<COrvComboBox>},
    {L"activex", &CreateKind<COrvActiveX>},
    {L"webbrowser", &CreateKind<COrvWebBrowserCtrl>},
    {L"flash", &CreateKind<COrvFlashCtrl>},
    {L"mediaplayer", &CreateKind<COrvMediaPlayer>},
};
// Changing the table means changing this number too, so a row cannot be dropped or doubled
// unnoticed. The registration itself takes its count from the table.
static_assert(std::size(kBuiltinControls) == 33, "33 built-in control types");

// A factory record holds plain functions without any context, so every row gets its own pair,
// made from the row's place in the table.
template <size_t Row>
LPCTSTR BuiltinName() {
    return kBuiltinControls[Row].elementName;
}

// Answers for a single row. The comparison respects case, so an element "Button" does not match
// the row "button". A nullptr only tells the caller to ask the next record.
template <size_t Row>
CControlBase* CreateBuiltin(LPCTSTR elementName, HWND hostWnd, COrvObject* parent) {
    const BuiltinControl& row = kBuiltinControls[Row];
    if (!elementName || wcscmp(elementName, row.elementName) != 0) return nullptr;
    // Hands on the row's own text, not the caller's, so the pointer stays valid after the caller's
    // string is gone.
    return row.create(hostWnd, parent, row.elementName);
}

// Expands the row numbers 0 to 32 into one record each, which gives every table row its own
// BuiltinName and CreateBuiltin.
template <size_t... Rows>
void RegisterRows(OrvSystem& system, std::index_sequence<Rows...>) {
    // The built-in records have no Release callback; ReleaseControlFactories then simply deletes
    // them.
    const ControlFactoryInfo records[] = {{&BuiltinName<Rows>, &CreateBuiltin<Rows>, nullptr}...};
    for (const ControlFactoryInfo& r : records) {
        // The list deletes its records, so each must be a heap copy and not an element of this
        // local array. If one allocation fails, only that type is missing.
        ControlFactoryInfo* info = new (std::nothrow) ControlFactoryInfo(r);
        if (info) system.AddControlFactory(info);
    }
}
}  // namespace

void OrvSystem::RegisterBuiltinControls() {
    RegisterRows(*this, std::make_index_sequence<std::size(kBuiltinControls)>());
}

// Takes over the record, which must come from new. The same pointer is accepted once, since a
// second entry would be deleted twice. Two different records with the same name are both kept.
void OrvSystem::AddControlFactory(ControlFactoryInfo* info) {
    if (!info) return;
    if (std::find(controlFactories.begin(), controlFactories.end(), info) != controlFactories.end()) return;
    controlFactories.push_back(info);
}

// Removes and deletes the first record of this name only; a later record with the same name then
// takes its place in the lookup. Returns FALSE when no name matches.
BOOL OrvSystem::RemoveControlFactory(LPCTSTR className) {
    if (!className) return FALSE;
    for (auto it = controlFactories.begin(); it != controlFactories.end(); ++it) {
        ControlFactoryInfo* info = *it;
        LPCTSTR name = info && info->GetClassName ? info->GetClassName() : nullptr;
        if (name && wcscmp(name, className) == 0) {
            // The erase invalidates the iterator, so the record was fetched before and the loop is
            // left right after.
            controlFactories.erase(it);
            delete info;
            return TRUE;
        }
    }
    return FALSE;
}

// Gives up every record and returns how many entries the list held.
int OrvSystem::ReleaseControlFactories() {
    // The list is emptied too, so nothing can reach a deleted record afterwards.
    std::vector<ControlFactoryInfo*> records;
    // The swap comes before the loop, so a Release callback that asks for a control already finds
    // an empty list.
    records.swap(controlFactories);
    for (ControlFactoryInfo* info : records) {
        if (!info) continue;
        // The callback gets the record while it still exists; the delete has to stay behind it.
        if (info->Release) info->Release(info);
        delete info;
    }
    return static_cast<int>(records.size());
}

// Asks the records in the order they were added and takes the first control offered. For a name
// claimed twice the earlier record therefore wins, unless it returns nullptr.
CControlBase* OrvSystem::CreateControlByName(LPCTSTR elementName, HWND hostWnd, COrvObject* parent) {
    if (!elementName) return nullptr;
    if (!HasInstance()) return nullptr;
    OrvSystem* system = Instance();
    for (ControlFactoryInfo* info : system->controlFactories) {
        // A record may lack a creation function; it is passed over.
        if (!info || !info->CreateControl) continue;
        if (CControlBase* control = info->CreateControl(elementName, hostWnd, parent)) return control;
    }
    // The reader of the element says so: it knows where the element stands.
    return nullptr;
}

void OrvSystem::LogUnknownElement(const CXmlNode& element) {
    const LPCWSTR name = element.GetName();
    if (!name || !*name) return;  // text between elements is no control
    const CString place = element.DescribePlace();
    LogMessage(LOG_ERROR, L"Skin: unknown element <%s> (%s), its control is left out", name,
               place.IsEmpty() ? L"place not known" : place.GetString());
}
