// The progress bar ("progress"): a value from 0 to a maximum shown as a back picture and a fore
// picture filled up to the value, with an optional value text; while running it steps on its
// dialog's animation tick and wraps to 0 at the maximum.
#pragma once
#include "controls/basic/CValueBarBase.h"

class COrvProgress : public CValueBarBase {
public:
    COrvProgress(HWND hWnd, COrvObject* pParent);
    COrvProgress(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, int value = 0, BOOL bVisible = TRUE,
                 BOOL bDisable = FALSE);

    BOOL IsClass(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"progress"; }
    int SetAttribute(CString name, CString value, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlTimer() override;

    // Sets the value, cut to the maximum (ignored below 0 or while disabled); answers the value taken.
    int SetProgress(int value);
    // Starts or stops the bar stepping on its own (ignored while disabled); a value within 0 and the
    // maximum is set first. Answers whether it runs.
    BOOL SetRun(BOOL bRun, int value = -1);
    // The value, 0 to GetMaxProgress.
    int GetProgress() const { return m_nValue; }
    // The maximum ("max-value").
    int GetMaxProgress() const { return m_nMaxValue; }
    int GetTicksPerStep() const { return m_nTimerCount; }
    BOOL IsRunning() const { return m_bRunTime; }
    BOOL GetShowText() const { return m_bShowText; }

protected:
    LPCTSTR EmptyMaximumFormat() const override { return L"Progress %s: maximum %d leaves the bar empty"; }

    int m_nCount = 0;
    int m_nTimerCount = 3;
    BOOL m_bRunTime = FALSE;
};
