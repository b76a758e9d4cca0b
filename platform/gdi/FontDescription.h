#pragma once
// What a font is asked for with: family, size and weight. Apart from the font object that
// holds one, so the font engine can read a description without the object that asks it.

#include <string>

enum FontWeight : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };

// A font description. height < 0 is the character (em) height in pixels, height > 0 the cell
// height (em plus internal leading), 0 the default size.
struct LOGFONT {
  int lfHeight = 0;
  int lfWidth = 0;
  int lfWeight = FW_NORMAL;
  bool lfItalic = false;
  bool lfUnderline = false;
  std::string lfFaceName;
};
