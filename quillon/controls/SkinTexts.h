#pragma once
// The texts drawn into one of the skin's pictures (quillon/res/SkinTexts.h), in the program's
// language. While the window speaks the system's own language they are the picture's own
// pixels and nothing is drawn here; with a message catalog open, each text's bare place is
// drawn over it and the translated text on that, in the text's size and colour and the face of
// the window's other texts.

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/Image.h"
#include "quillon/res/SkinTexts.h"

class CDC;

namespace controls {

class SkinTexts {
public:
  // The texts of `picture`; their bare places and fonts are loaded only when the program's
  // catalog is open.
  void Load(unsigned picture);
  bool Translated() const { return !texts_.empty(); }
  // Draws the bare places and the translated texts with the picture's top-left corner at
  // `origin` on `dc`. The picture itself is drawn first, by the caller.
  void Draw(CDC& dc, CPoint origin) const;

private:
  struct Bare {
    unsigned id;
    CRect place;
    std::unique_ptr<CImage> image;
  };
  struct Text {
    const res::SkinText* text;
    std::string translated;
    std::unique_ptr<CFont> font;
  };
  std::vector<Bare> bare_;
  std::vector<Text> texts_;
};

}  // namespace controls
