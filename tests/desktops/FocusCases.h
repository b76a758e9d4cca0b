#pragma once
// The cases every desktop runs, once its desktop is up (FocusCases.cpp): each test program
// defines StartDesktop for its own desktop (Desktops.h), started once for all its cases.

#include "tests/desktops/Desktops.h"

namespace desktoptest {

std::unique_ptr<Desktop> StartDesktop(const DesktopFolder& folder, std::string* why);

}  // namespace desktoptest
