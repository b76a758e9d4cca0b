/*
 * Checks the text form of an image and the saving and loading of image files. The ImageText tests
 * format an image, alter the text and parse it again, which pins down how the parser counts
 * characters. The ImageFilesTest fixture works on real files in a temporary directory of its own,
 * with CountingSteps in place of the window, so a test can tell both what was written and whether
 * the collect and fill steps ran.
 */
#include "quillon/device/ImageFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace device {
namespace {

namespace fs = std::filesystem;

// Gives each of the 64 stored words a different value, so a shifted or swapped word shows: word 0
// is 0x0A00, word 1 is 0x0B01, word 63 is 0x493F. Word 10 gets the TX marker instead of 0x140A,
// and the spare word 64 stays 0.
Image Counting() {
  Image image{};
  for (int i = 0; i < 64; ++i) image[i] = static_cast<std::uint16_t>(i * 0x0101 + 0x0A00);
  image[10] = 0x5A3C;
  return image;
}

TEST(ImageText, FourLinesOfSixteenWordsWithCrLf) {
  const std::string text = FormatImageText(Counting());
  // A line is 3 characters of label, 16 words of two spaces and four digits, and CR LF: 3 + 16 * 6
  // + 2 = 101.
  ASSERT_EQ(text.size(), 4u * 101);
  for (int line = 0; line < 4; ++line) {
    const std::string l = text.substr(line * 101, 101);
    EXPECT_EQ(l.substr(0, 3), "0" + std::to_string(line) + ":");
    EXPECT_EQ(l.substr(99), "\r\n");
  }
  EXPECT_EQ(text.substr(0, 15), "00:  0A00  0B01");
  EXPECT_NE(text.find("  5A3C"), std::string::npos);
}

TEST(ImageText, ParseReadsBackEveryWordAndClearsTheSpare) {
  Image image = Counting();
  image[63] = 0xFFFF;
  // The text has room for 4 * 16 = 64 words, so the spare word is lost in the round trip and must
  // come back as 0, not 0x1234.
  image[64] = 0x1234;
  Image parsed = ParseImageText(FormatImageText(image));
  image[64] = 0;
  EXPECT_EQ(parsed, image);
  EXPECT_TRUE(IsWellFormedImageText(FormatImageText(image)));
}

TEST(ImageText, SpacingLineEndsAndCaseDoNotMatterButATabShiftsTheRest) {
  const Image expected = ParseImageText(FormatImageText(Counting()));
  std::string unixEnds = FormatImageText(Counting());
  std::erase(unixEnds, '\r');
  EXPECT_EQ(ParseImageText(unixEnds), expected);

  std::string squeezed = FormatImageText(Counting());
  std::erase(squeezed, ' ');
  std::transform(squeezed.begin(), squeezed.end(), squeezed.begin(), ::tolower);
  EXPECT_EQ(ParseImageText(squeezed), expected);

  std::string tabbed = FormatImageText(Counting());
  // Two spaces become one tab. The parser skips spaces but counts a tab as a character, so the
  // groups of four after word 0 are "\t0B0" and "10C0" instead of "0B01" and "0C02".
  tabbed.replace(tabbed.find("  0B01"), 2, "\t");
  Image shifted = ParseImageText(tabbed);
  EXPECT_EQ(shifted[0], expected[0]);
  EXPECT_EQ(shifted[1], 0x0);     // "\t0B0" stops at once
  EXPECT_EQ(shifted[2], 0x10C0);  // one character late from here on
  EXPECT_FALSE(IsWellFormedImageText(tabbed));
}

TEST(ImageText, ShortOrMalformedTextLeavesZerosAndPartialValues) {
  // Each group is read up to its first character that is not a hex digit: "12G4" gives 0x12 and
  // "ZZZZ" gives 0. The words after the end of the text are 0.
  Image image = ParseImageText("00:  1234  12G4  ZZZZ  00");
  EXPECT_EQ(image[0], 0x1234);
  EXPECT_EQ(image[1], 0x12);
  EXPECT_EQ(image[2], 0);
  EXPECT_EQ(image[3], 0);
  for (int i = 4; i < 65; ++i) EXPECT_EQ(image[i], 0);
  EXPECT_FALSE(IsWellFormedImageText("00:  1234"));
  EXPECT_EQ(ParseImageText(""), Image{});
}

TEST(ImageFileNames, OnlyTheTwoExactNamesAreAccepted) {
  EXPECT_EQ(ImageFileKindOf("/home/u/PLV3086TXEEPROMData.txt"), ImageFileKind::Tx);
  EXPECT_EQ(ImageFileKindOf("PLV3086RXEEPROMData.txt"), ImageFileKind::Rx);
  EXPECT_EQ(ImageFileKindOf("/home/u/plv3086txeepromdata.txt"), ImageFileKind::Unknown);
  EXPECT_EQ(ImageFileKindOf("/home/u/mouse.txt"), ImageFileKind::Unknown);
  // Only the last path component counts; a directory with the right name does not make the file
  // inside it an image file.
  EXPECT_EQ(ImageFileKindOf("/home/PLV3086TXEEPROMData.txt/x"), ImageFileKind::Unknown);
  EXPECT_EQ(RxImageFilePathBeside("/home/u/mine.txt"), "/home/u/PLV3086RXEEPROMData.txt");
  EXPECT_EQ(RxImageFilePathBeside("mine.txt"), "./PLV3086RXEEPROMData.txt");
}

// The collect steps leave the images alone, so a saved file must hold exactly what the test put
// into tx and rx.
struct CountingSteps : ImageSteps {
  int collectTx = 0, collectRx = 0, fillTx = 0, fillRx = 0;
  void CollectTx(Image&) override { ++collectTx; }
  void FillFromTx(const Image&) override { ++fillTx; }
  void CollectRx(Image&) override { ++collectRx; }
  void FillFromRx(const Image&) override { ++fillRx; }
  void FillFromResetRx(const Image&) override { ADD_FAILURE() << "a file load is no reset"; }
};

class ImageFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("imagefiles-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  Image tx = Counting();
  Image rx{};
  CountingSteps steps;
};

TEST_F(ImageFilesTest, SaveWritesTheChosenFileAndTheReceiverFileBesideIt) {
  const std::string chosen = (dir / "mine.txt").string();
  rx[40] = 0x4040;
  ASSERT_TRUE(SaveImageFiles(chosen, true, true, tx, rx, steps));
  EXPECT_EQ(ReadImageFile(chosen), FormatImageText(tx));
  EXPECT_EQ(ReadImageFile((dir / kRxImageFileName).string()), FormatImageText(rx));
  EXPECT_EQ(steps.collectTx + steps.collectRx, 2);
  // Exactly two entries: a save leaves no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(ImageFilesTest, SaveWithOnlyTheReceiverIgnoresTheChosenName) {
  const std::string chosen = (dir / "mine.txt").string();
  ASSERT_TRUE(SaveImageFiles(chosen, false, true, tx, rx, steps));
  EXPECT_FALSE(fs::exists(chosen));
  EXPECT_TRUE(fs::exists(dir / kRxImageFileName));
  // With neither device chosen the save has nothing to write and still counts as a success.
  ASSERT_TRUE(SaveImageFiles(chosen, false, false, tx, rx, steps));
  EXPECT_EQ(steps.collectTx, 0);
}

TEST_F(ImageFilesTest, LoadChecksTheNameAndThePresenceBeforeTouchingAnImage) {
  const std::string txFile = (dir / kTxImageFileName).string();
  const std::string other = (dir / "mouse.txt").string();
  ASSERT_TRUE(WriteImageFile(txFile, Counting()));
  // The content is a valid image, so the refusal below can only come from the name.
  ASSERT_TRUE(WriteImageFile(other, Counting()));

  Image target{};
  // A sentinel in the spare word: it becomes 0 once a load really replaces the image.
  target[64] = 0x7777;
  EXPECT_EQ(LoadImageFile(other, true, true, target, rx, steps), LoadOutcome::NameMismatch);
  EXPECT_STREQ(LoadWarningText(LoadOutcome::NameMismatch), "文件名不匹配,无法加载参数!");
  EXPECT_EQ(LoadImageFile(txFile, false, true, target, rx, steps), LoadOutcome::TxAbsent);
  EXPECT_STREQ(LoadWarningText(LoadOutcome::TxAbsent), "TX设备未找到,无法加载TX参数!");
  EXPECT_EQ(target[0], 0);
  EXPECT_EQ(steps.fillTx, 0);

  EXPECT_EQ(LoadImageFile(txFile, true, false, target, rx, steps), LoadOutcome::LoadedTx);
  EXPECT_EQ(target[63], Counting()[63]);
  EXPECT_EQ(target[64], 0);
  EXPECT_EQ(steps.fillTx, 1);
  // The name and the receiver's presence are fine here, but no such file was written, so the load
  // gets as far as reading and fails there.
  EXPECT_EQ(LoadImageFile((dir / kRxImageFileName).string(), false, true, tx, target, steps), LoadOutcome::ReadError);
}

}  // namespace
}  // namespace device
