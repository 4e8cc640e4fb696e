// The native edit window of an edit control whose skin sets colours: it answers the colour
// question its parent reflects to it with its own text and back colours, or, when the back is
// transparent, with a brush of what its parent shows beneath it.
#pragma once
#include "platform/CBrush.h"
#include "platform/CEdit.h"
#include "platform/CRect.h"

class CColorEdit : public CEdit {
public:
    CColorEdit(COLORREF backColor, COLORREF textColor, BOOL transparent);
    ~CColorEdit() override;

    COLORREF GetBackColor() const { return m_clrBack; }
    COLORREF GetTextColor() const { return m_clrText; }
    BOOL IsTransparent() const { return m_bTransparent; }
    // The answer to the next colour question, for the edit's own kinds (edit and read-only).
    HBRUSH AnswerCtlColor(CDC* dc, UINT ctlColor);

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

private:
    // A brush of the parent's picture under the window, made again when the window moved or
    // changed its size; null when the parent cannot paint into another DC.
    HBRUSH UnderBrush();

    COLORREF m_clrBack;
    COLORREF m_clrText;
    CBrush m_brush;
    BOOL m_bTransparent;
    CBrush m_underBrush;
    CRect m_rcUnder;
};
