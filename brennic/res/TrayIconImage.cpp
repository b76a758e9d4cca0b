/*
 * Draws a two-colour mouse picture by testing sample points against simple shapes, and collects it
 * at several sizes together with the name of a matching icon theme entry. MakeTrayIcons makes the
 * pictures first, then searches the folders from IconThemeFolders in order and stops at the first
 * that holds the icon. The build tree is tried after those. A set without a theme name therefore
 * still carries its pictures.
 */
#include "brennic/res/TrayIconImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace brennic {

namespace {

constexpr double kGrid = 32.0;  // the shapes below are given on this grid and scaled to the size
constexpr int kSamples = 4;     // per axis and pixel, for smooth edges

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBody{225, 28, 24};
constexpr Rgb kLine{24, 26, 31};

// Inside the body: an ellipse taller than wide.
bool InBody(double x, double y) {
  // The centre is (16, 16.5) with half-axes 11 and 14.5, so the body spans x 5..27 and y 2..31 and
  // stays inside the grid.
  const double dx = (x - 16.0) / 11.0, dy = (y - 16.5) / 14.5;
  return dx * dx + dy * dy <= 1.0;
}

// The parting between the two buttons, the line under them and the wheel.
bool OnLine(double x, double y) {
  const bool parting = std::abs(x - 16.0) < 0.9 && y < 13.0;
  // This line has no ends of its own: it stops at the outline because the caller tests InBody
  // first.
  const bool under = std::abs(y - 13.0) < 0.9;
  const bool wheel = std::abs(x - 16.0) < 1.8 && y > 5.0 && y < 10.5;
  return parting || under || wheel;
}

}  // namespace

std::shared_ptr<const gdi::Surface> MakeTrayIconImage(int size) {
  auto icon = gdi::Surface::Create(size, size);
  const double scale = kGrid / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int body = 0, line = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the middle of their cells, at 0.125, 0.375, 0.625 and 0.875 of the
          // pixel, then go to grid units.
          const double px = (x + (sx + 0.5) / kSamples) * scale, py = (y + (sy + 0.5) / kSamples) * scale;
          if (!InBody(px, py)) continue;
          ++body;
          if (OnLine(px, py)) ++line;
        }
      }
      const int total = kSamples * kSamples;
      const int alpha = body * 255 / total;
      // Premultiplied: each colour weighted by its share of the pixel.
      auto channel = [&](int bodyValue, int lineValue) {
        // With 8 of 16 samples in the body and 2 of them on a line, alpha is 127 and red is (6 *
        // 225 + 2 * 24) / 16 = 87. The clamp keeps a colour from exceeding alpha, as premultiplied
        // pixels require.
        return std::clamp(((body - line) * bodyValue + line * lineValue) / total, 0, alpha);
      };
      icon->At(x, y) = (static_cast<gdi::Pixel>(alpha) << 24) |
                       (static_cast<gdi::Pixel>(channel(kBody.r, kLine.r)) << 16) |
                       (static_cast<gdi::Pixel>(channel(kBody.g, kLine.g)) << 8) |
                       static_cast<gdi::Pixel>(channel(kBody.b, kLine.b));
    }
  }
  return icon;
}

std::vector<std::filesystem::path> IconThemeFolders() {
  std::vector<std::filesystem::path> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME counts as unset, so HOME is used instead.
  if (dataHome && dataHome[0] == '/') {
    folders.emplace_back(std::filesystem::path(dataHome) / "icons");
  } else if (home && home[0] == '/') {
    folders.emplace_back(std::filesystem::path(home) / ".local/share/icons");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::istringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && dir[0] == '/') folders.emplace_back(std::filesystem::path(dir) / "icons");
  }
  return folders;
}

namespace {

// Whether `folder` holds the program's icon in the hicolor theme, at any size.
bool HasThemeIcon(const std::filesystem::path& folder) {
  std::error_code ec;
  // A missing hicolor folder sets `ec` and yields the end iterator, so the loop is skipped.
  for (const auto& size : std::filesystem::directory_iterator(folder / "hicolor", ec)) {
    for (const char* file : {"apps/brennic.png", "apps/brennic.svg"}) {
      if (std::filesystem::exists(size.path() / file, ec)) return true;
    }
  }
  return false;
}

}  // namespace

TrayIconSet MakeTrayIcons(const std::filesystem::path& programDir) {
  TrayIconSet set;
  for (int size : kTrayIconSizes) {
    auto picture = MakeTrayIconImage(size);
    if (size == 32) {
      set.icon = picture;
    } else {
      set.sizes.push_back(picture);
    }
  }
  for (const auto& folder : IconThemeFolders()) {
    if (HasThemeIcon(folder)) {
      set.themeName = kThemeIconName;
      // themePath stays empty here, since the icon was found in one of the theme's usual folders.
      return set;
    }
  }
  if (const auto built = programDir.parent_path() / "packaging" / "icons"; HasThemeIcon(built)) {
    set.themeName = kThemeIconName;
    set.themePath = built.string();
  }
  return set;
}

}  // namespace brennic
