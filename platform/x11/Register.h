#pragma once
// What a program includes to run on X11: no X header comes with it.

#include <memory>

namespace ui {
class Desktop;
class InputDriver;
}  // namespace ui

namespace x11 {

// Makes the X11 backend available to ui::ChooseBackend: a program calls it once at start,
// then ui::ChooseBackend(headlessRequested, headless::MakeBackend) opens the display named by
// DISPLAY, or falls back to the headless backend when there is none.
void RegisterBackend();

// Input given through the display server (XTest) when the desktop runs on X11, for scripted
// runs; null on another backend.
std::unique_ptr<ui::InputDriver> MakeInputDriver(ui::Desktop& desktop);

}  // namespace x11
