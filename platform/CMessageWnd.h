// CMessageWnd: a message-only window of the thread that creates it. Any thread may post to it; the
// window's thread runs the receiver for each message in the range it was made for.
#pragma once
#include "platform/CWnd.h"

class CMessageWnd : public CWnd {
public:
    using Receiver = void (*)(void* context, UINT message, WPARAM wParam, LPARAM lParam);

    CMessageWnd() = default;
    // Messages first..last go to receiver(context, ...) on the creating thread; null when made.
    BOOL Create(UINT first, UINT last, Receiver receiver, void* context);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT firstMessage = 0;
    UINT lastMessage = 0;
    Receiver receiver = nullptr;
    void* context = nullptr;
};
