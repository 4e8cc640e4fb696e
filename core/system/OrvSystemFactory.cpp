// The control factory of the service object: built-in types, added types, creation by element name.
#include "core/system/OrvSystem.h"
#include "core/model/CStandInControl.h"
#include "controls/basic/CCheckButton.h"
#include "controls/basic/CHideButton.h"
#include "controls/basic/CArea.h"
#include "controls/basic/CImageButton.h"
#include "controls/basic/CLinkButton.h"
#include "controls/basic/COrvRadioButton.h"
#include "controls/basic/CTextButton.h"
#include "controls/basic/COrvButton.h"
#include "controls/basic/COrvProgress.h"
#include "controls/basic/COrvSlider.h"
#include "controls/basic/CRectangle.h"
#include "controls/basic/CSelectBox.h"
#include "controls/basic/CImageString.h"
#include "controls/basic/COrvAnimateImage.h"
#include "controls/basic/COrvPicture.h"
#include "controls/basic/COrvScrollHorizontal.h"
#include "controls/basic/COrvScrollVertical.h"
#include "controls/basic/COrvText.h"
#include <algorithm>
#include <new>

namespace {
// Built-in element names in registration order.
const LPCTSTR kBuiltinNames[] = {
    L"div",      L"layout",  L"nativewnd",  L"button",   L"imgbtn",      L"chkbtn",    L"radiobtn",
    L"hidebtn",  L"linkbtn", L"textbtn",    L"listctrl", L"gridctrl",    L"treectrl",  L"area",
    L"imgstr",   L"rect",    L"animateimg", L"scrollv",  L"scrollh",     L"selectbox", L"img",
    L"progress", L"slider",  L"tabctrl",    L"text",     L"menuitem",    L"edit",      L"richedit",
    L"combobox", L"activex", L"webbrowser", L"flash",    L"mediaplayer",
};
const int kBuiltinCount = sizeof(kBuiltinNames) / sizeof(kBuiltinNames[0]);
static_assert(kBuiltinCount == 33, "33 built-in control types");
const int kFlashIndex = 31;
const int kButtonIndex = 3;
const int kImageButtonIndex = 4;
const int kCheckButtonIndex = 5;
const int kRadioButtonIndex = 6;
const int kHideButtonIndex = 7;
const int kLinkButtonIndex = 8;
const int kTextButtonIndex = 9;
const int kAreaIndex = 13;
const int kRectangleIndex = 15;
const int kSelectBoxIndex = 19;
const int kProgressIndex = 21;
const int kSliderIndex = 22;
const int kImageStringIndex = 14;
const int kAnimateImageIndex = 16;
const int kPictureIndex = 20;
const int kScrollVerticalIndex = 17;
const int kScrollHorizontalIndex = 18;
const int kTextIndex = 24;

template <int N>
LPCTSTR BuiltinName() {
    return kBuiltinNames[N];
}

template <int N>
CControlBase* CreateBuiltin(LPCTSTR elementName, HWND hostWnd, COrvObject* parent) {
    if (!elementName || wcscmp(elementName, kBuiltinNames[N]) != 0) return nullptr;
    // Flash: decide before allocating whether there is a player to host.
    if (N == kFlashIndex && !CStandInControl::FlashPlayerAvailable()) return nullptr;
    if constexpr (N == kButtonIndex) return new (std::nothrow) COrvButton(hostWnd, parent);
    if constexpr (N == kImageButtonIndex) return new (std::nothrow) CImageButton(hostWnd, parent);
    if constexpr (N == kCheckButtonIndex) return new (std::nothrow) CCheckButton(hostWnd, parent);
    if constexpr (N == kRadioButtonIndex) return new (std::nothrow) COrvRadioButton(hostWnd, parent);
    if constexpr (N == kHideButtonIndex) return new (std::nothrow) CHideButton(hostWnd, parent);
    if constexpr (N == kLinkButtonIndex) return new (std::nothrow) CLinkButton(hostWnd, parent);
    if constexpr (N == kTextButtonIndex) return new (std::nothrow) CTextButton(hostWnd, parent);
    if constexpr (N == kAreaIndex) return new (std::nothrow) CArea(hostWnd, parent);
    if constexpr (N == kRectangleIndex) return new (std::nothrow) CRectangle(hostWnd, parent);
    if constexpr (N == kSelectBoxIndex) return new (std::nothrow) CSelectBox(hostWnd, parent);
    if constexpr (N == kProgressIndex) return new (std::nothrow) COrvProgress(hostWnd, parent);
    if constexpr (N == kSliderIndex) return new (std::nothrow) COrvSlider(hostWnd, parent);
    if constexpr (N == kImageStringIndex) return new (std::nothrow) CImageString(hostWnd, parent);
    if constexpr (N == kAnimateImageIndex) return new (std::nothrow) COrvAnimateImage(hostWnd, parent);
    if constexpr (N == kPictureIndex) return new (std::nothrow) COrvPicture(hostWnd, parent);
    if constexpr (N == kScrollVerticalIndex) return new (std::nothrow) COrvScrollVertical(hostWnd, parent);
    if constexpr (N == kScrollHorizontalIndex) return new (std::nothrow) COrvScrollHorizontal(hostWnd, parent);
    if constexpr (N == kTextIndex) return new (std::nothrow) COrvText(hostWnd, parent);
    return new (std::nothrow) CStandInControl(hostWnd, parent, kBuiltinNames[N]);
}

template <int... I>
struct Indices {};
template <int N, int... I>
struct MakeIndices : MakeIndices<N - 1, N - 1, I...> {};
template <int... I>
struct MakeIndices<0, I...> {
    typedef Indices<I...> type;
};

template <int... I>
void RegisterAll(OrvSystem& system, Indices<I...>) {
    const ControlFactoryInfo records[] = {{&BuiltinName<I>, &CreateBuiltin<I>, nullptr}...};
    for (const ControlFactoryInfo& r : records) {
        ControlFactoryInfo* info = new (std::nothrow) ControlFactoryInfo(r);
        if (info) system.AddControlFactory(info);
    }
}
}  // namespace

void OrvSystem::RegisterBuiltinControls() { RegisterAll(*this, MakeIndices<kBuiltinCount>::type()); }

void OrvSystem::AddControlFactory(ControlFactoryInfo* info) {
    if (!info) return;
    if (std::find(controlFactories.begin(), controlFactories.end(), info) != controlFactories.end()) return;
    controlFactories.push_back(info);
}

BOOL OrvSystem::RemoveControlFactory(LPCTSTR className) {
    if (!className) return FALSE;
    for (auto it = controlFactories.begin(); it != controlFactories.end(); ++it) {
        ControlFactoryInfo* info = *it;
        LPCTSTR name = info && info->GetClassName ? info->GetClassName() : nullptr;
        if (name && wcscmp(name, className) == 0) {
            controlFactories.erase(it);
            delete info;
            return TRUE;
        }
    }
    return FALSE;
}

int OrvSystem::ReleaseControlFactories() {
    // The list is emptied too, so nothing can reach a deleted record afterwards.
    std::vector<ControlFactoryInfo*> records;
    records.swap(controlFactories);
    for (ControlFactoryInfo* info : records) {
        if (!info) continue;
        if (info->Release) info->Release(info);
        delete info;
    }
    return static_cast<int>(records.size());
}

CControlBase* OrvSystem::CreateControlByName(LPCTSTR elementName, HWND hostWnd, COrvObject* parent) {
    if (!elementName) return nullptr;
    if (!HasInstance()) return nullptr;
    OrvSystem* system = Instance();
    for (ControlFactoryInfo* info : system->controlFactories) {
        if (!info || !info->CreateControl) continue;
        if (CControlBase* control = info->CreateControl(elementName, hostWnd, parent)) return control;
    }
    return nullptr;
}
