/*
 * Turns a parameter image into the text of an image file and back, and carries out the save and
 * load steps around the dialogs. Saving lets ImageSteps collect page values into the caller's
 * image, formats it and hands the text to an atomic write. Loading runs the other way: the file
 * name picks the image, the text is read whole and checked strictly, and only then parsed into the
 * caller's image and shown through the fill step. The strict check and the tolerant parser share
 * one clean-up, so both judge the same characters.
 */
#include "quillon/device/ImageFile.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/Hex.h"

#include <cstdio>

namespace device {
namespace {

constexpr int kWordsPerLine = 16;
constexpr int kLines = 4;
constexpr int kDigitsPerWord = 4;

// Drops blanks and line ends, then every line label "00:" .. "0F:", label by label.
std::string CleanImageText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\r' && c != '\n') clean.push_back(c);
  }
  // The colon anchors each match, so digits run together by the clean-up stay intact: in "125001:"
  // only "01:" goes and "125" remains. Labels are matched in upper case only; "0a:" stays in the
  // text and its colon fails the strict check.
  for (int label = 0; label < 16; ++label) {
    char tag[4];
    std::snprintf(tag, sizeof tag, "%02X:", label);
    std::string out;
    out.reserve(clean.size());
    for (std::size_t i = 0; i < clean.size();) {
      if (clean.compare(i, 3, tag) == 0) {
        i += 3;
      } else {
        out.push_back(clean[i++]);
      }
    }
    clean = std::move(out);
  }
  return clean;
}

std::string_view BaseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string FormatImageText(const Image& image) {
  std::string text;
  char field[8];
  for (int line = 0; line < kLines; ++line) {
    std::snprintf(field, sizeof field, "%2.2X:", line);
    text += field;
    for (int i = 0; i < kWordsPerLine; ++i) {
      // Precision 4 pads with zeros and width 6 with blanks, so 0x4E2 becomes "  04E2". A line is
      // 3 + 16 * 6 + 2 = 101 bytes.
      std::snprintf(field, sizeof field, "%6.4X", image[line * kWordsPerLine + i]);
      text += field;
    }
    text += "\r\n";
  }
  return text;
}

Image ParseImageText(std::string_view text) {
  const std::string clean = CleanImageText(text);
  Image image{};
  for (int k = 0; k < kStoreWords; ++k) {
    std::uint32_t value = 0;
    for (int d = 0; d < kDigitsPerWord; ++d) {
      // Each word starts at a fixed offset, word 2 at character 8, so a bad digit spoils only its
      // own word. The break keeps the digits already read without shifting them: "12G4" gives
      // 0x0012.
      const std::size_t pos = static_cast<std::size_t>(k) * kDigitsPerWord + d;
      if (pos >= clean.size()) break;
      const int digit = sys::HexDigitValue(clean[pos]);
      if (digit < 0) break;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    image[k] = static_cast<std::uint16_t>(value & 0xFFFF);
  }
  return image;
}

bool IsWellFormedImageText(std::string_view text) {
  const std::string clean = CleanImageText(text);
  // Only the cleaned length counts, 64 * 4 = 256 characters; how the words were spread over lines
  // is not checked.
  if (clean.size() != static_cast<std::size_t>(kStoreWords * kDigitsPerWord)) return false;
  for (char c : clean) {
    if (sys::HexDigitValue(c) < 0) return false;
  }
  return true;
}

ImageFileKind ImageFileKindOf(std::string_view path) {
  const std::string_view name = BaseName(path);
  if (name == kTxImageFileName) return ImageFileKind::Tx;
  if (name == kRxImageFileName) return ImageFileKind::Rx;
  return ImageFileKind::Unknown;
}

std::string RxImageFilePathBeside(std::string_view chosenPath) {
  const auto slash = chosenPath.find_last_of('/');
  // A bare file name gives "./", and a file directly under the root gives an empty folder, so the
  // result still starts with "/".
  const std::string folder =
      slash == std::string_view::npos ? std::string(".") : std::string(chosenPath.substr(0, slash));
  return folder + "/" + kRxImageFileName;
}

bool WriteImageFile(const std::string& path, const Image& image) {
  return sys::WriteFileAtomically(path, FormatImageText(image));
}

std::optional<std::string> ReadImageFile(const std::string& path, std::string* error) {
  sys::FileContent content = sys::ReadFileLimited(path, kMaxImageFileBytes);
  if (content.status == sys::FileStatus::kRead) return std::move(content.data);
  if (error) {
    *error = path + ": " + (content.status == sys::FileStatus::kMissing ? "no such file" : content.problem);
  }
  return std::nullopt;
}

bool SaveImageFiles(const std::string& chosenPath, bool txPresent, bool rxPresent, Image& tx, Image& rx,
                    ImageSteps& steps) {
  bool ok = true;
  if (txPresent) {
    steps.CollectTx(tx);
    // The write stands left of && so that it runs even when ok is already false; one failed file
    // does not keep the other from being written.
    ok = WriteImageFile(chosenPath, tx) && ok;
  }
  if (rxPresent) {
    steps.CollectRx(rx);
    ok = WriteImageFile(RxImageFilePathBeside(chosenPath), rx) && ok;
  }
  return ok;
}

LoadOutcome LoadImageFile(const std::string& chosenPath, bool txPresent, bool rxPresent, Image& tx, Image& rx,
                          ImageSteps& steps) {
  const ImageFileKind kind = ImageFileKindOf(chosenPath);
  // Name and presence are settled before the file is opened, so these outcomes win over a read
  // error.
  if (kind == ImageFileKind::Unknown) return LoadOutcome::NameMismatch;
  if (kind == ImageFileKind::Tx && !txPresent) return LoadOutcome::TxAbsent;
  if (kind == ImageFileKind::Rx && !rxPresent) return LoadOutcome::RxAbsent;
  auto content = ReadImageFile(chosenPath);
  if (!content) return LoadOutcome::ReadError;
  if (!IsWellFormedImageText(*content)) return LoadOutcome::NotImageText;
  if (kind == ImageFileKind::Tx) {
    tx = ParseImageText(*content);
    steps.FillFromTx(tx);
    return LoadOutcome::LoadedTx;
  }
  rx = ParseImageText(*content);
  steps.FillFromRx(rx);
  return LoadOutcome::LoadedRx;
}

// Returns the text untranslated, unlike NotImageFileText.
const char* LoadWarningText(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::TxAbsent: return kTxNotFoundText;
    case LoadOutcome::RxAbsent: return kRxNotFoundText;
    case LoadOutcome::NameMismatch: return kNameMismatchText;
    case LoadOutcome::ReadError:
    case LoadOutcome::NotImageText:
    case LoadOutcome::LoadedTx:
    case LoadOutcome::LoadedRx: return "";
  }
  return "";
}

std::string NotImageFileText(std::string_view path) {
  return std::string(path) + " " + sys::Translate(kNotImageFileText);
}

}  // namespace device
