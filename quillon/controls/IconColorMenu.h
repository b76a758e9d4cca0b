#pragma once
// CIconColorMenu: the owner-drawn popup menu of the function choices. It turns every item of
// a menu tree into an owner-drawn item pointing at an entry of its own table (filled depth
// first), then measures and paints the items: teal rows, a blue highlight with a black frame
// for submenu items, and a yellow-green-to-red gradient with a frame for the chosen command.
// It has no window; the window that owns the popup passes its measure and draw messages on.

#include <array>
#include <string>

#include "platform/gdi/Color.h"
#include "platform/ui/Menu.h"
#include "quillon/controls/IconList.h"

namespace controls {

class CIconColorMenu : public CMenu {
public:
  static constexpr int kMaxEntries = 60;
  // Command ids of entries that are not commands.
  static constexpr int kSeparator = 0;
  static constexpr int kSubmenu = -1;
  static constexpr int kTopLevelSubmenu = -2;
  static constexpr int kItemHeight = 26;
  static constexpr int kItemWidth = 120;

  struct Entry {
    std::string text;
    int imageIndex = 0;
    int commandId = 0;
  };

  CIconColorMenu();
  ~CIconColorMenu() override;

  // Converts `menu` and all its submenus; a null menu is done at once. False when the tree
  // holds more items than the table: the items past the table's end stay as they were.
  bool MakeOwnerDrawn(CMenu* menu, bool topLevel);

  void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

  int UsedEntries() const { return used_; }
  int CommandCount() const { return commands_; }
  const Entry& EntryAt(int index) const { return entries_[static_cast<size_t>(index)]; }
  // The caption of a command item, by command id; empty when the menu has no such command.
  std::string TextOfCommand(int commandId) const;
  IconList& Images() { return images_; }

  // Colour of row i (from the top) of the selected command's gradient of height h.
  static COLORREF GradientRow(int h, int i);

private:
  std::array<Entry, kMaxEntries> entries_;
  int used_ = 0;
  int commands_ = 0;
  IconList images_{16, 16};
};

}  // namespace controls
