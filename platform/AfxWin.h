// The framework's window, application, file and registry wrappers in one include.
#pragma once
#include "Afx.h"
#include "AfxGdi.h"
#include "CWnd.h"
#include "CDialog.h"
#include "CWinApp.h"
#include "CEdit.h"
#include "CToolTipCtrl.h"
#include "CFile.h"
#include "CFileFind.h"
#include "CFileDialog.h"
#include "CRegKey.h"
