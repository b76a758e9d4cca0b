#pragma once
// A font asked for by family name and size. Sizes in points are converted at 96 DPI; the
// family names the programs use ("宋体", "楷体", "隶书", "MS Shell Dlg") are mapped to
// installed fonts by gdi::FontEngine.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/FontDescription.h"
#include "platform/gdi/GdiObject.h"

namespace gdi {
class Font;
}
class CDC;

class CFont : public CGdiObject {
public:
  CFont() = default;

  // pointSizeTenths: 100 = 10 pt = 13 pixels at 96 DPI. The context is accepted for
  // compatibility; every context here has 96 DPI.
  bool CreatePointFont(int pointSizeTenths, std::string_view faceName, CDC* dc = nullptr);
  bool CreateFont(int height, int width, int escapement, int orientation, int weight, std::uint8_t italic,
                  std::uint8_t underline, std::uint8_t strikeOut, std::uint8_t charSet, std::uint8_t outPrecision,
                  std::uint8_t clipPrecision, std::uint8_t quality, std::uint8_t pitchAndFamily,
                  std::string_view faceName);
  bool CreateFontIndirect(const LOGFONT* description);
  bool GetLogFont(LOGFONT* description) const;

  bool IsCreated() const override { return font_ != nullptr; }
  bool DeleteObject() override;
  const std::shared_ptr<gdi::Font>& Font() const { return font_; }

private:
  LOGFONT description_;
  std::shared_ptr<gdi::Font> font_;
};
