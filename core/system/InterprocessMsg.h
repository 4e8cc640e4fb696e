// InterprocessMsg: the record a second instance hands to the running one through a named
// file mapping, with the mapping's name and size.
#pragma once
#include "platform/Afx.h"
#include <cstddef>
#include <cstdint>

// Little-endian, UTF-16 texts zero-terminated inside their fields, everything unused zero.
struct InterprocessMsg {
    WCHAR key[128];     // the application key ("appMutex"), at most 127 characters
    int32_t controlId;  // 100 for a hand-over
    WCHAR controlName[64];
    int32_t msg;
    int32_t wParam;
    int32_t lParam;
    WCHAR text[10240];  // at most 10,239 characters
    int32_t reserved;
};

static_assert(sizeof(InterprocessMsg) == 20884, "hand-over record layout");
static_assert(offsetof(InterprocessMsg, controlId) == 256, "hand-over record layout");
static_assert(offsetof(InterprocessMsg, controlName) == 260, "hand-over record layout");
static_assert(offsetof(InterprocessMsg, msg) == 388, "hand-over record layout");
static_assert(offsetof(InterprocessMsg, text) == 400, "hand-over record layout");
static_assert(offsetof(InterprocessMsg, reserved) == 20880, "hand-over record layout");

// The mapping on the paging file that carries the record at its start.
constexpr LPCWSTR INTERPROCESS_MAPPING_NAME = L"DF034858-1608-4147-0604-4A0CD86F6C9F";
constexpr DWORD INTERPROCESS_MAPPING_SIZE = 41768;
// Right after the record: the receiver's mark that it has copied the record out. A sender keeps
// the mapping until the mark appears, since a copy busy during the broadcast still gets the
// message later; zero (a fresh mapping) means unread, so a sender that knows no mark is read too.
constexpr DWORD INTERPROCESS_READ_MARK_OFFSET = sizeof(InterprocessMsg);
constexpr LONG INTERPROCESS_READ_MARK = 0x44414552;
static_assert(INTERPROCESS_READ_MARK_OFFSET % sizeof(LONG) == 0, "the mark is set atomically");
static_assert(INTERPROCESS_READ_MARK_OFFSET + sizeof(LONG) <= INTERPROCESS_MAPPING_SIZE, "the mark fits the mapping");
// How long a sender waits for the mark after the broadcast: a copy that is busy longer loses it.
constexpr DWORD INTERPROCESS_READ_WAIT_MS = 3000;
// Control id the sender puts into the record.
constexpr int INTERPROCESS_CONTROL_ID = 100;
