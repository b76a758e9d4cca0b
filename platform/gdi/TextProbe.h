#pragma once
// Every line of text the device contexts draw, for a test that reads what a window shows: its
// words, and whether each fits the room it was drawn in. Off unless a probe is installed; one
// probe for the process, installed and removed by the test that reads it.

#include <atomic>
#include <string>

#include "platform/gdi/Geometry.h"

namespace gdi {

struct DrawnLine {
  std::string text;    // UTF-8, as asked for (mnemonic markers removed)
  std::string family;  // the face the font was matched to
  int width = 0;       // its advance width in that font, pixels
  // The width it may show in: the rectangle that clips it (for DrawText without DT_NOCLIP)
  // and the visible area of the window it is drawn in.
  int room = 0;
  bool ellipsis = false;  // cut short with "..." to fit
  bool cut = false;       // a part of it falls outside its room, left or right

  bool Fits() const { return !ellipsis && !cut; }
};

class TextProbe {
public:
  virtual ~TextProbe() = default;
  virtual void Drawn(const DrawnLine& line) = 0;

  // The probe every line is told to (null: none). Install before drawing starts and remove
  // after it ends; the probe is called on the drawing thread.
  static void Install(TextProbe* probe) { Slot().store(probe, std::memory_order_release); }
  static TextProbe* Installed() { return Slot().load(std::memory_order_acquire); }

private:
  static std::atomic<TextProbe*>& Slot() {
    static std::atomic<TextProbe*> probe{nullptr};
    return probe;
  }
};

}  // namespace gdi
