#pragma once
// Virtual keys and X keysyms, both ways: the keys of a US keyboard, the numeric keypad, the
// function and navigation keys and the modifiers.

#include <X11/X.h>

#include "platform/ui/Defs.h"

namespace x11 {

// The virtual key of a key's unshifted keysym (XK_a and XK_A give 'A'); 0 for none.
UINT VirtualKeyOfKeySym(KeySym sym);
// The keysym that presses the key of a virtual key (generic modifiers: the left key);
// NoSymbol for none.
KeySym KeySymOfVirtualKey(UINT vk);

}  // namespace x11
