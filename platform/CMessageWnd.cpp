/*
 * Passes messages in an inclusive range to a receiver callback and leaves the rest to CWnd.
 */
#include "platform/CMessageWnd.h"

BOOL CMessageWnd::Create(UINT first, UINT last, Receiver receiver_, void* context_) {
    // Stored before CreateEx, since a window can receive messages while being created.
    firstMessage = first;
    lastMessage = last;
    receiver = receiver_;
    context = context_;
    return CreateEx(0, nullptr, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

LRESULT CMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (receiver && message >= firstMessage && message <= lastMessage) {
        receiver(context, message, wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
