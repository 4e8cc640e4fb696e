// Default (empty) notification slots of the handler base.
#include "COrvHandler.h"

COrvHandler::~COrvHandler() = default;
void COrvHandler::OnInit() {}
LRESULT COrvHandler::OnOrvMessage(UINT, CString, UINT, WPARAM, LPARAM) { return 0; }
void COrvHandler::OnTimer(UINT, CString) {}
