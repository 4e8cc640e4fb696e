// The framework's window, application, file and registry wrappers in one include.
#pragma once
#include "platform/Afx.h"
#include "platform/AfxGdi.h"
#include "platform/CWnd.h"
#include "platform/CDialog.h"
#include "platform/CWinApp.h"
#include "platform/CEdit.h"
#include "platform/CToolTipCtrl.h"
#include "platform/CFile.h"
#include "platform/CFileFind.h"
#include "platform/CFileDialog.h"
#include "platform/CRegKey.h"
