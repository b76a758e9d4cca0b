#pragma once
// The one table between the X server's pointer buttons and the window layer's: 1-3 the three
// buttons, 4/5 the wheel (4 turns it away from the user), 6/7 the horizontal wheel (7 to the
// right), 8/9 the two extra buttons (X button 1 and 2). The backend reads events through it
// and the XTest driver and the tray icons use it too, so none of them can disagree.

#include <optional>

#include "platform/ui/InputDriver.h"

namespace x11 {

struct ButtonRole {
  unsigned xButton = 0;
  // A button that goes down and up; nothing for a wheel notch, which the server reports as a
  // press and a release of its own button (the press counts, the release means nothing).
  std::optional<ui::MouseButtonId> button;
  bool horizontal = false;
  int notch = 0;  // +1 away from the user or to the right, -1 the other way
};

inline constexpr ButtonRole kButtonRoles[] = {
    {1, ui::MouseButtonId::Left}, {2, ui::MouseButtonId::Middle}, {3, ui::MouseButtonId::Right},
    {4, std::nullopt, false, +1}, {5, std::nullopt, false, -1},   {6, std::nullopt, true, -1},
    {7, std::nullopt, true, +1},  {8, ui::MouseButtonId::X1},     {9, ui::MouseButtonId::X2},
};

// What an X button means here; nothing for buttons beyond the table.
constexpr std::optional<ButtonRole> RoleOfXButton(unsigned xButton) {
  for (const ButtonRole& role : kButtonRoles) {
    if (role.xButton == xButton) return role;
  }
  return std::nullopt;
}

// The X button of a window-layer button.
constexpr unsigned XButtonOf(ui::MouseButtonId button) {
  for (const ButtonRole& role : kButtonRoles) {
    if (role.button == button) return role.xButton;
  }
  return 0;
}

// The X button of one wheel notch in a direction (notch > 0: away from the user, or right).
constexpr unsigned XButtonOfNotch(bool horizontal, int notch) {
  for (const ButtonRole& role : kButtonRoles) {
    if (!role.button && role.horizontal == horizontal && (role.notch > 0) == (notch > 0)) return role.xButton;
  }
  return 0;
}

static_assert(XButtonOf(ui::MouseButtonId::X2) == 9 && XButtonOfNotch(true, 1) == 7 && XButtonOfNotch(false, -1) == 5);

}  // namespace x11
