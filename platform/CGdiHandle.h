// CGdiObjectT: owns one GDI object handle of type H, deleted with the wrapper unless detached.
// The move-only base of the GDI object wrappers (CBitmap, CBrush, CFont, CRgn): one handle, each
// method one call.
#pragma once
#include <windows.h>
#include <type_traits>

template <class H>
class CGdiObjectT {
    static_assert(std::is_pointer<H>::value, "a GDI object handle");

public:
    CGdiObjectT() : m_hObject(nullptr) {}
    // Takes ownership of h, which may be null (a failed create call).
    explicit CGdiObjectT(H h) : m_hObject(h) {}
    ~CGdiObjectT() { DeleteObject(); }
    CGdiObjectT(const CGdiObjectT&) = delete;
    CGdiObjectT& operator=(const CGdiObjectT&) = delete;
    CGdiObjectT(CGdiObjectT&& o) noexcept : m_hObject(o.Detach()) {}
    // The handle held before is deleted; o is left empty.
    CGdiObjectT& operator=(CGdiObjectT&& o) noexcept {
        if (this != &o) {
            DeleteObject();
            m_hObject = o.Detach();
        }
        return *this;
    }

    // Takes ownership of h; FALSE (and nothing taken) when a handle is already held or h is null.
    BOOL Attach(H h) {
        if (m_hObject != nullptr || h == nullptr) return FALSE;
        m_hObject = h;
        return TRUE;
    }
    // Gives the handle up without deleting it; the caller owns it from then on.
    H Detach() {
        H h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject() {
        if (m_hObject == nullptr) return FALSE;
        BOOL ok = ::DeleteObject(m_hObject);
        m_hObject = nullptr;
        return ok;
    }
    H GetSafeHandle() const { return m_hObject; }
    operator H() const { return m_hObject; }

    // Public as in the classic wrappers: the DC wrapper selects it directly.
    H m_hObject;
};
