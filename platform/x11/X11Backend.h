#pragma once
// The backend of the window layer on an X11 display.

namespace x11 {

// Makes the X11 backend available to ui::ChooseBackend: a program calls it once at start,
// then ui::ChooseBackend(headlessRequested, headless::MakeBackend) opens the display named by
// DISPLAY, or falls back to the headless backend when there is none.
void RegisterBackend();

}  // namespace x11
