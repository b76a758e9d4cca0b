#pragma once
// Image text files: four lines of sixteen words, "00:" to "03:", each word as two spaces and
// four upper-case hex digits, CR LF line ends. The file names decide which image a file is.

#include "platform/sys/MessageCatalog.h"
#include "quillon/device/ImageTransfer.h"
#include "quillon/device/ParameterImage.h"

#include <optional>
#include <string>
#include <string_view>

namespace device {

inline constexpr const char* kTxImageFileName = "PLV3086TXEEPROMData.txt";
inline constexpr const char* kRxImageFileName = "PLV3086RXEEPROMData.txt";
inline constexpr const char* kProposedTxFileName = "PLV3086TXEEPROMData";
inline constexpr const char* kImageFileSaveFilter = "TEXT File(*.txt)|*.txt|";
inline constexpr const char* kImageFileOpenFilter = "TEXT File(*.txt)|*.txt|ALL File(*.*)|*.*||";
inline constexpr const char* kImageFileExtension = "txt";

inline constexpr const char* kWarningCaption = N_("警告");
inline constexpr const char* kTxNotFoundText = N_("TX设备未找到,无法加载TX参数!");
inline constexpr const char* kRxNotFoundText = N_("RX设备未找到,无法加载RX参数!");
inline constexpr const char* kNameMismatchText = N_("文件名不匹配,无法加载参数!");
// After the file's path: a file of the right name that is not 64 words of four hex digits.
inline constexpr const char* kNotImageFileText = N_("不是参数文件,无法加载参数!");

// Words 0..63 in the file format (the spare word is not part of a file).
std::string FormatImageText(const Image& image);
// Tolerant reading: blanks, line ends and the labels "00:".."0F:" are dropped, then each
// group of four characters is read as hex up to its first non-hex character. Never fails:
// what is missing or malformed reads as 0. The spare word is 0.
Image ParseImageText(std::string_view text);
// True when, after the same clean-up, the text is exactly 64 groups of four hex digits.
bool IsWellFormedImageText(std::string_view text);

enum class ImageFileKind { Tx, Rx, Unknown };
// By the file's name without its folder, compared exactly (case matters).
ImageFileKind ImageFileKindOf(std::string_view path);
// The receiver's file beside a chosen path.
std::string RxImageFilePathBeside(std::string_view chosenPath);

// An image file is 404 bytes; anything past this is not one and is not read.
constexpr std::size_t kMaxImageFileBytes = 1 << 20;
// Written through a temporary file in the same folder, renamed over `path`.
[[nodiscard]] bool WriteImageFile(const std::string& path, const Image& image);
// The whole file, or none (with the reason in `error`) when it is missing, unreadable or
// larger than kMaxImageFileBytes.
[[nodiscard]] std::optional<std::string> ReadImageFile(const std::string& path, std::string* error = nullptr);

// "保存配置" after the dialog: the TX image under the chosen path and the RX image beside
// it, each collected first, for the devices present. Nothing is written (and nothing is
// said) when no device is present. False when a file could not be written.
[[nodiscard]] bool SaveImageFiles(const std::string& chosenPath, bool txPresent, bool rxPresent, Image& tx, Image& rx,
                                  ImageSteps& steps);

enum class LoadOutcome { LoadedTx, LoadedRx, TxAbsent, RxAbsent, NameMismatch, ReadError, NotImageText };
// "打开配置" after the dialog: loads the chosen file into the image its name selects and
// fills the pages from it. Only a loaded outcome changes an image. A file that is not an
// image text file (IsWellFormedImageText) is refused: read tolerantly, an empty, truncated or
// damaged file would give words of 0, every button off, and Apply would write them.
LoadOutcome LoadImageFile(const std::string& chosenPath, bool txPresent, bool rxPresent, Image& tx, Image& rx,
                          ImageSteps& steps);
// The warning text for an outcome that is not a load (empty for the loads and for the two
// outcomes whose text names the file, below and the window's own for ReadError).
const char* LoadWarningText(LoadOutcome outcome);
// The warning for NotImageText: the file's path, then kNotImageFileText in the program's language.
std::string NotImageFileText(std::string_view path);

}  // namespace device
