#pragma once
// The X11 backend's registration, without any X header: ui::OpenBackend (Open.cpp) calls it
// for the programs.

namespace x11 {

// Makes the X11 backend available to ui::ChooseBackend, which then opens the display named by
// DISPLAY, or falls back to the factory it is given when there is none.
void RegisterBackend();

}  // namespace x11
