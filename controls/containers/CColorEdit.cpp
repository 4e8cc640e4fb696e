// CColorEdit: the colours of a skinned native edit.
#include "controls/containers/CColorEdit.h"
#include "platform/CDC.h"

CColorEdit::CColorEdit(COLORREF backColor, COLORREF textColor, BOOL transparent)
    : m_clrBack(backColor), m_clrText(textColor), m_brush(backColor), m_bTransparent(transparent) {
    EnableToolTips(TRUE);
}

CColorEdit::~CColorEdit() = default;

HBRUSH CColorEdit::CtlColor(CDC* dc, UINT ctlColor) { return AnswerCtlColor(dc, ctlColor); }

// A read-only edit asks as a static control does; every other kind is not this window's question.
// A transparent back needs a brush that paints nothing: a solid brush of any colour would cover
// what lies behind the edit.
HBRUSH CColorEdit::AnswerCtlColor(CDC* dc, UINT ctlColor) {
    if (!dc || (ctlColor != CTLCOLOR_EDIT && ctlColor != CTLCOLOR_STATIC)) return nullptr;
    dc->SetTextColor(m_clrText);
    if (m_bTransparent) {
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    dc->SetBkColor(m_clrBack);
    return m_brush.GetSafeHandle();
}
