#pragma once
// The scale this program draws at: 1, or 2 on a screen the desktop scales by 2. The window
// layer sets it when it learns its screen's scale, before the program makes its windows and
// loads its pictures; from then on every colour bitmap and picture the program makes or loads
// without a device context to follow is made at this scale (a picture from the program's
// resources in its finer rendition when it has one, else enlarged with a smooth filter), so
// the skin code's bitmaps, masks and off-screen copies all meet at one scale and every blit
// between them stays one to one. Monochrome bitmaps stay at scale 1: they are masks, which
// say of each logical pixel whether it is in or out.
//
// Process-wide, like the screen it follows: one object, read from any thread.

#include <atomic>

namespace gdi {

inline constexpr int kMaxScale = 2;

class ProgramScale {
public:
  static int Get() { return Value().load(std::memory_order_relaxed); }

  // Holds a scale for its lifetime (the desktop's) and puts back the one before it.
  class Scope {
  public:
    explicit Scope(int scale) : previous_(Value().exchange(Clamp(scale), std::memory_order_relaxed)) {}
    ~Scope() { Value().store(previous_, std::memory_order_relaxed); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    int previous_;
  };

private:
  static int Clamp(int scale) { return scale < 1 ? 1 : scale > kMaxScale ? kMaxScale : scale; }
  static std::atomic<int>& Value() {
    static std::atomic<int> value{1};
    return value;
  }
};

}  // namespace gdi
