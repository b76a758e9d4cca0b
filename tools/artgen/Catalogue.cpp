#include "tools/artgen/Catalogue.h"

#include "quillon/res/SkinTexts.h"

namespace artgen {

namespace {

// Where a bare picture stands on the picture its texts belong to.
CRect BarePlace(unsigned id) {
  for (const res::SkinText& text : res::kSkinTexts) {
    if (text.bare == id) return text.bareRect;
  }
  return {};
}

Picture Bare(unsigned id, Format format, const char* role) {
  const CRect place = BarePlace(id);
  return {id, place.Width(), place.Height(), format, role};
}

}  // namespace

const std::vector<Picture>& Pictures() {
  using enum Format;
  static const std::vector<Picture> kPictures = {
      {129, 1000, 750, kRgbPng, "main window background"},
      {178, 1000, 750, kBmp1, "main window shape mask, white is outside"},
      {183, 406, 253, kRgbPng, "background of the small dialogs"},
      {151, 270, 25, kBmp24, "slider channel, 11 steps, white is transparent"},
      {152, 244, 15, kBmp24, "slider channel, 8 steps, white is transparent"},
      {216, 246, 25, kBmp24, "slider channel, 10 steps, white is transparent"},
      {154, 13, 10, kBmp24, "slider thumb, downward triangle on white"},
      {147, 32, 32, kIconPng, "program icon"},
      {136, 220, 340, kRgbaPng, "mouse seen from above"},
      {137, 23, 120, kRgbaPng, "column of the numbers 1-6"},
      {155, 18, 17, kRgbaPng, "check box, pointer over it"},
      {156, 18, 17, kRgbaPng, "check box, unchecked"},
      {157, 18, 17, kRgbaPng, "check box, checked"},
      {158, 18, 17, kRgbaPng, "check box, focus under-layer"},
      {163, 60, 45, kRgbaPng, "apply button"},
      {164, 60, 45, kRgbaPng, "cancel button"},
      {165, 60, 45, kRgbaPng, "OK button"},
      {166, 93, 25, kRgbaPng, "small button, hover"},
      {167, 93, 25, kRgbaPng, "small button, disabled"},
      {168, 93, 25, kRgbaPng, "small button, normal"},
      {169, 93, 25, kRgbaPng, "small button, pressed"},
      {170, 103, 25, kRgbaPng, "file button, hover"},
      {171, 103, 25, kRgbaPng, "file button, disabled"},
      {172, 103, 25, kRgbaPng, "file button, normal"},
      {173, 103, 25, kRgbaPng, "file button, pressed"},
      {174, 120, 40, kRgbaPng, "page button, unavailable"},
      {175, 120, 40, kRgbaPng, "page button, hover"},
      {176, 120, 40, kRgbaPng, "page button, normal"},
      {177, 120, 40, kRgbaPng, "page button, pressed and current"},
      {184, 25, 25, kRgbaPng, "close button, disabled"},
      {185, 25, 25, kRgbaPng, "close button, hover"},
      {186, 25, 25, kRgbaPng, "close button, normal"},
      {187, 25, 25, kRgbaPng, "close button, pressed"},
      {188, 54, 24, kPalettePng, "green battery, one bar"},
      {189, 57, 27, kPalettePng, "green battery, two bars"},
      {190, 54, 24, kPalettePng, "green battery, three bars"},
      {191, 54, 24, kPalettePng, "green battery, four bars"},
      {192, 54, 24, kPalettePng, "red battery, one bar"},
      {193, 54, 24, kPalettePng, "yellow battery, two bars"},
      {195, 54, 24, kPalettePng, "grey empty battery"},
      {196, 32, 32, kPalettePng, "grey wireless symbol"},
      {197, 32, 32, kPalettePng, "grey USB symbol"},
      {198, 32, 32, kPalettePng, "green wireless symbol"},
      {199, 32, 32, kPalettePng, "green USB symbol"},
      {200, 54, 24, kPalettePng, "battery with a question mark"},
      {201, 20, 20, kRgbaPng, "marker 1, highlighted"},
      {202, 20, 20, kRgbaPng, "marker 2, highlighted"},
      {203, 20, 20, kRgbaPng, "marker 3, highlighted"},
      {204, 20, 20, kRgbaPng, "marker 4, highlighted"},
      {205, 20, 20, kRgbaPng, "marker 5, highlighted"},
      {206, 20, 20, kRgbaPng, "marker 6, highlighted"},
      {207, 20, 20, kRgbaPng, "marker 1"},
      {208, 20, 20, kRgbaPng, "marker 2"},
      {209, 20, 20, kRgbaPng, "marker 3"},
      {210, 20, 20, kRgbaPng, "marker 4"},
      {211, 20, 20, kRgbaPng, "marker 5"},
      {212, 20, 20, kRgbaPng, "marker 6"},
      {213, 109, 43, kRgbaPng, "caption plate of the report-rate choices"},
      {217, 140, 30, kRgbaPng, "reset button, disabled"},
      {218, 140, 30, kRgbaPng, "reset button, normal"},
      {219, 140, 30, kRgbaPng, "reset button, hover"},
      {220, 140, 30, kRgbaPng, "reset button, pressed"},
      // Under the skin's texts in a translated window (quillon/res/SkinTexts.h).
      Bare(res::kBareTitleLineId, kRgbPng, "the title line's place on the main window background, without it"),
      Bare(res::kBareStatusLabelId, kRgbPng, "the status plate label's place, without it"),
      Bare(res::kBareVersionLineId, kRgbPng, "the version line's place, without it"),
      Bare(res::kBareRatePlatePngId, kRgbaPng, "caption plate of the report-rate choices, without its lines"),
  };
  return kPictures;
}

const Picture* FindPicture(unsigned id) {
  for (const Picture& p : Pictures()) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

bool HasRendition(const Picture& picture) { return picture.format != Format::kBmp1; }

Format FileFormatAt(const Picture& picture, int scale) {
  return scale > 1 && picture.format == Format::kBmp24 ? Format::kRgbPng : picture.format;
}

std::string RelativePath(const Picture& picture, int scale) {
  const std::string folder = scale == 1 ? "" : std::to_string(scale) + "x/";
  switch (FileFormatAt(picture, scale)) {
    case Format::kBmp24:
    case Format::kBmp1: return folder + "bmp/" + std::to_string(picture.id) + ".bmp";
    case Format::kRgbPng: return folder + "bmp/" + std::to_string(picture.id) + ".png";
    case Format::kIconPng: return folder + "icon/" + std::to_string(picture.id) + ".png";
    default: return folder + "png/" + std::to_string(picture.id) + ".png";
  }
}

const char* ResourceType(const Picture& picture) {
  switch (picture.format) {
    case Format::kBmp24:
    case Format::kBmp1:
    case Format::kRgbPng: return "BITMAP";
    case Format::kIconPng: return "ICON";
    default: return "PNG";
  }
}

std::string ResourcesCmake() {
  std::string text =
      "# Generated by tools/artgen together with the pictures; do not edit.\n"
      "#\n"
      "# quillon_add_skin_resources(target) embeds the configuration window's skin into the\n"
      "# target: the pictures as \"PNG\" resources, the backgrounds, mask and slider pieces as\n"
      "# \"BITMAP\" resources and the program icon (a PNG) as an \"ICON\" resource, each picture\n"
      "# with its rendition at scale 2 for screens the desktop scales by 2.\n"
      "include(Resources)\n"
      "\n"
      "set(QUILLON_SKIN_DIR ${CMAKE_CURRENT_LIST_DIR})\n"
      "set(QUILLON_SKIN_RESOURCES\n";
  for (const Picture& p : Pictures()) {
    text += "  " + std::string(ResourceType(p)) + " " + std::to_string(p.id) + " " + RelativePath(p) + "\n";
  }
  text +=
      ")\n"
      "set(QUILLON_SKIN_RENDITIONS\n";
  for (const Picture& p : Pictures()) {
    if (!HasRendition(p)) continue;
    text += "  " + std::to_string(kRenditionScale) + " " + std::string(ResourceType(p)) + " " + std::to_string(p.id) +
            " " + RelativePath(p, kRenditionScale) + "\n";
  }
  text +=
      ")\n"
      "\n"
      "function(quillon_add_skin_resources target)\n"
      "  set(resources \"\")\n"
      "  list(LENGTH QUILLON_SKIN_RESOURCES count)\n"
      "  math(EXPR last \"${count} - 1\")\n"
      "  foreach(i RANGE 0 ${last} 3)\n"
      "    math(EXPR j \"${i} + 1\")\n"
      "    math(EXPR k \"${i} + 2\")\n"
      "    list(GET QUILLON_SKIN_RESOURCES ${i} type)\n"
      "    list(GET QUILLON_SKIN_RESOURCES ${j} id)\n"
      "    list(GET QUILLON_SKIN_RESOURCES ${k} file)\n"
      "    list(APPEND resources ${type} ${id} ${QUILLON_SKIN_DIR}/${file})\n"
      "  endforeach()\n"
      "  set(renditions \"\")\n"
      "  list(LENGTH QUILLON_SKIN_RENDITIONS count)\n"
      "  math(EXPR last \"${count} - 1\")\n"
      "  foreach(i RANGE 0 ${last} 4)\n"
      "    math(EXPR l \"${i} + 3\")\n"
      "    list(SUBLIST QUILLON_SKIN_RENDITIONS ${i} 3 entry)\n"
      "    list(GET QUILLON_SKIN_RENDITIONS ${l} file)\n"
      "    list(APPEND renditions ${entry} ${QUILLON_SKIN_DIR}/${file})\n"
      "  endforeach()\n"
      "  quillon_embed_resources(TARGET ${target} RESOURCES ${resources} RENDITIONS ${renditions})\n"
      "endfunction()\n";
  return text;
}

}  // namespace artgen
