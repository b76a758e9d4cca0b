#pragma once
// Menu 144: the function menu of the button-assignment page, as a menu template. Its one
// popup, "KeyMenu", holds the functions a mouse button can be given, grouped in submenus.

#include "platform/ui/Resources.h"

namespace res {

constexpr int kFunctionMenuId = 144;

const ui::MenuTemplate& FunctionMenu();

}  // namespace res
