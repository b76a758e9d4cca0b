#pragma once
// Message boxes: small modal dialogs of this framework with an optional icon, the text and the
// buttons the type asks for (OK, OK/Cancel, Yes/No). A desktop's message box hook answers them
// without showing anything, for tests and scripted runs.

#include <string_view>

#include "platform/ui/Defs.h"

class CWnd;

namespace ui {

// Shows the box owned by `owner` (may be null) and returns the button chosen (IDOK, IDCANCEL,
// IDYES, IDNO). An empty caption shows the application's name, or "错误" without one.
int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);

}  // namespace ui

int AfxMessageBox(std::string_view text, UINT type = MB_OK, UINT helpId = 0);
int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);
