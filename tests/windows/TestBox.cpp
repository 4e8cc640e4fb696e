// The test control and its factory entry.
#include "tests/windows/TestBox.h"
#include "platform/CDC.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <algorithm>

namespace {
LPCTSTR TestBoxName() { return L"testbox"; }
CControlBase* CreateTestBox(LPCTSTR element, HWND host, COrvObject* parent) {
    // The factory answers for its own element name alone; a null or any other name yields nullptr
    // and creates nothing.
    if (!element || wcscmp(element, L"testbox") != 0) return nullptr;
    return new TestBox(host, parent);
}
}  // namespace

TestBox::~TestBox() {
    // Writes 1 while the host window still exists and 0 once it is gone or was never set; the int
    // pointed to must outlive the control.
    if (windowAliveAtDelete) *windowAliveAtDelete = m_hWnd && ::IsWindow(m_hWnd) ? 1 : 0;
}

BOOL TestBox::IsClass(LPCTSTR className) {
    if (className && wcscmp(className, L"testbox") == 0) return TRUE;
    return CControlBase::IsClass(className);
}

int TestBox::SetAttribute(CString name, CString value, BOOL bLoading) {
    if (name == L"color") {
        colour = ParseHexColorRef(value);
        return 1;
    }
    return CControlBase::SetAttribute(name, value, bLoading);
}

void TestBox::DrawControl(CDC& dc, CRect) {
    // Keeps the largest reading across draws and presses, so a later shallow call cannot lower it.
    deepestStack = std::max(deepestStack, StackInUse());
    dc.FillSolidRect(&m_rc, colour);
}

BOOL TestBox::OnControlMouseMove(UINT, CPoint point) {
    // TRUE is returned only when the pointer crosses the edge: moving from outside to inside gives
    // TRUE, a further move inside gives FALSE.
    BOOL inside = m_rc.PtInRect(point);
    BOOL changed = inside != hovered;
    hovered = inside;
    return changed;
}

BOOL TestBox::OnControlLButtonDown(UINT, CPoint) {
    ++downs;
    deepestStack = std::max(deepestStack, StackInUse());
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    return TRUE;
}

BOOL TestBox::OnControlLButtonUp(UINT, CPoint point) {
    ++ups;
    // A release outside the rectangle still counts in ups, but the parent hears nothing of it.
    if (m_rc.PtInRect(point)) SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

BOOL TestBox::OnControlTimer() {
    ++ticks;
    tickThread = GetCurrentThreadId();
    return FALSE;
}

BOOL TestBox::OnControlScroll(BOOL, UINT nFlags, CPoint) {
    scrolls.push_back(nFlags);
    return TRUE;
}

BOOL TestBox::OnControlDropFile(CPoint, CString fileName) {
    // A refused drop leaves no entry in drops.
    if (!takeDrops) return FALSE;
    drops.push_back(fileName);
    return TRUE;
}

// Needs a live OrvSystem, so a fixture calls it after creating one.
void TestBox::Register() {
    // The factory list owns and deletes its records.
    OrvSystem::Instance()->AddControlFactory(new ControlFactoryInfo{&TestBoxName, &CreateTestBox, nullptr});
}

namespace {
// The lowest and the highest address of this thread's stack; both 0 when the system cannot say.
void StackLimits(ULONG_PTR& low, ULONG_PTR& high) {
    // Zeroed first, because the query below is skipped when the export is not found.
    low = high = 0;
    using Query = VOID(WINAPI*)(PULONG_PTR, PULONG_PTR);
    // Looked up at run time, so the program still starts where kernel32 lacks this export.
    const FARPROC proc = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetCurrentThreadStackLimits");
    if (proc) reinterpret_cast<Query>(reinterpret_cast<void*>(proc))(&low, &high);
}
}  // namespace

size_t TestBox::StackInUse() {
    // The address of a local marks the current stack position; volatile keeps it in memory.
    volatile char here = 0;
    ULONG_PTR low = 0, high = 0;
    StackLimits(low, high);
    const ULONG_PTR at = reinterpret_cast<ULONG_PTR>(&here);
    // The stack grows downwards: with high at 0x200000 and the local at 0x1F0000, 65536 bytes are
    // in use. Unknown limits leave high at 0, which gives 0 instead of a wrapped difference.
    return high > at ? static_cast<size_t>(high - at) : 0;
}

size_t TestBox::StackReserve() {
    ULONG_PTR low = 0, high = 0;
    StackLimits(low, high);
    return static_cast<size_t>(high - low);
}
