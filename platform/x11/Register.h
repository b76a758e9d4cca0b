#pragma once
// What a program includes to run on X11: no X header comes with it.

namespace x11 {

// Makes the X11 backend available to ui::ChooseBackend: a program calls it once at start,
// then ui::ChooseBackend(headlessRequested, headless::MakeBackend) opens the display named by
// DISPLAY, or falls back to the headless backend when there is none.
void RegisterBackend();

}  // namespace x11
