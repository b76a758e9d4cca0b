#pragma once
// A contact sheet for looking at the skin: two previews of the window (key page and
// sensitivity page laid out as the program places them) and every picture on a grid,
// small ones enlarged, over a checkerboard that shows their transparency.

#include <string>

namespace artgen {

// Writes OUT (key page), OUT-sensitivity.png and OUT-pictures.png.
[[nodiscard]] bool WriteSheet(const std::string& resourceFolder, const std::string& outputPng);

}  // namespace artgen
