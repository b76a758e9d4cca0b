// Message boxes and the file dialog, answered by the hooks and by input.

#include <filesystem>
#include <fstream>

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/UiFixture.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own and an enabled owner window. Boxes are answered in two ways:
// a hook on the desktop replies in their place, or keys are fed to the real box while its loop is
// idle.
class BoxesTest : public UiTest {
protected:
  BoxesTest() {
    // The process id and the test's name keep runs at the same time apart. A parameterised test
    // has a slash in its name, which create_directories turns into a nested folder.
    dir_ = fs::temp_directory_path() / ("ui-boxes-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    CreateTop(owner_, {0, 0, 800, 600});
  }
  ~BoxesTest() override { fs::remove_all(dir_); }

  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }

  // Presses keys, one each time the box's loop runs dry, and notes what the box looked like.
  void PressInBox(std::vector<UINT> keys) {
    keys_ = std::move(keys);
    desktop_->SetIdleHook([this] {
      // False tells the loop that no input came, which ends the feeding once the keys are used up.
      if (keys_.empty()) return false;
      // The look of the box is noted before the key goes out, because that key may close it.
      if (CWnd* box = CWnd::GetActiveWindow(); box && box != &owner_) {
        caption_ = box->GetWindowText();
        ownerEnabled_ = owner_.IsWindowEnabled();
      }
      // The box's own loop has to take the key, so the backend must not pump messages itself from
      // within the idle hook.
      backend_->SetPumpAfterInput(false);
      backend_->KeyPress(keys_.front());
      keys_.erase(keys_.begin());
      return true;
    });
  }

  fs::path dir_;
  CWnd owner_;
  std::vector<UINT> keys_;
  std::string caption_;
  // Starts as true, so a false value afterwards proves that a box was seen while its owner was
  // disabled.
  bool ownerEnabled_ = true;
};

TEST_F(BoxesTest, HookAnswersTheMessageBoxWithoutShowingIt) {
  std::vector<ui::MessageBoxRequest> asked;
  desktop_->Dialogs().SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked.push_back(r);
    return std::optional<int>(IDCANCEL);
  });
  EXPECT_EQ(owner_.MessageBox("确定将设备参数恢复到出厂值？", "警告", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].owner, owner_.m_hWnd);
  EXPECT_EQ(asked[0].caption, "警告");
  EXPECT_EQ(asked[0].type, UINT(MB_OKCANCEL | MB_ICONWARNING));
  // The owner is the sole top-level window, so no box was made.
  EXPECT_EQ(desktop_->Tree().TopLevels().size(), 1u);
}

struct BoxCase {
  const char* name;
  UINT type;
  std::vector<UINT> keys;
  int result;
};

class MessageBoxKeys : public BoxesTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxKeys, AnswerAsTheButtonsSay) {
  const BoxCase& c = GetParam();
  PressInBox(c.keys);
  EXPECT_EQ(MessageBox(owner_.m_hWnd, "成功写入设备!", "标题", c.type), c.result);
  EXPECT_EQ(caption_, "标题");
  EXPECT_FALSE(ownerEnabled_);
  EXPECT_TRUE(owner_.IsWindowEnabled());
  // Leftover keys would mean that the box closed too early. With Yes and No, Escape must leave it
  // open, Tab then moves from Yes to No, and Space presses No; had Escape closed it, two keys
  // would remain.
  EXPECT_TRUE(keys_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    All, MessageBoxKeys,
    ::testing::Values(BoxCase{"OkByEnter", MB_OK, {VK_RETURN}, IDOK}, BoxCase{"OkByEscape", MB_OK, {VK_ESCAPE}, IDOK},
                      BoxCase{"OkCancelEscapeCancels", MB_OKCANCEL | MB_ICONWARNING, {VK_ESCAPE}, IDCANCEL},
                      BoxCase{"OkCancelTabThenEnter", MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
                      BoxCase{"YesNoIgnoresEscape", MB_YESNO, {VK_ESCAPE, VK_TAB, VK_SPACE}, IDNO}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxesTest, SaveAddsTheDefaultExtension) {
  desktop_->Dialogs().SetFileDialogHook([&](const ui::FileDialogRequest& r) {
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.fileName, "PLV3086TXEEPROMData");
    // The answer carries no extension, so the .txt expected below must come from the dialog. This
    // holds for hook answers as well as for typed names.
    return std::optional<ui::FileDialogAnswer>({true, (dir_ / r.fileName).string()});
  });
  CFileDialog dlg(FALSE, "txt", "PLV3086TXEEPROMData", OFN_OVERWRITEPROMPT, "TEXT File(*.txt)|*.txt|", &owner_);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName(), (dir_ / "PLV3086TXEEPROMData.txt").string());
  EXPECT_EQ(dlg.GetFileExt(), "txt");
}

TEST_F(BoxesTest, SavingOverAFileAsksFirst) {
  Touch("a.txt");
  // The hook answers a without an extension. The question can only arise if .txt is added before
  // the dialog looks for an existing file, since a.txt is the one on disk.
  for (int answer : {IDNO, IDYES}) {
    std::vector<UINT> types;
    desktop_->Dialogs().SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
      types.push_back(r.type);
      return std::optional<int>(answer);
    });
    desktop_->Dialogs().SetFileDialogHook([&](const ui::FileDialogRequest&) {
      return std::optional<ui::FileDialogAnswer>({true, (dir_ / "a").string()});
    });
    CFileDialog dlg(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT, "TEXT File(*.txt)|*.txt|", &owner_);
    // No ends the dialog as cancelled; it does not ask for another name.
    EXPECT_EQ(dlg.DoModal(), answer == IDYES ? IDOK : IDCANCEL);
    // Comparing the whole list also proves that the question came exactly once.
    EXPECT_EQ(types, std::vector<UINT>{MB_YESNO | MB_ICONWARNING});
  }
}

TEST_F(BoxesTest, OpeningAMissingFileIsRefused) {
  int warnings = 0;
  desktop_->Dialogs().SetMessageBoxHook([&](const ui::MessageBoxRequest&) {
    ++warnings;
    return std::optional<int>(IDOK);
  });
  desktop_->Dialogs().SetFileDialogHook([&](const ui::FileDialogRequest&) {
    return std::optional<ui::FileDialogAnswer>({true, (dir_ / "missing.txt").string()});
  });
  CFileDialog dlg(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST, "TEXT File(*.txt)|*.txt|ALL File(*.*)|*.*||", &owner_);
  // After the warning the dialog ends as cancelled, although the hook had accepted the file.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(warnings, 1);
}

TEST_F(BoxesTest, FolderListingShowsFoldersThenFilteredFiles) {
  Touch("b.txt");
  Touch("A.TXT");
  Touch("c.bin");
  Touch(".hidden.txt");
  fs::create_directory(dir_ / "sub");
  auto filters = ui::ParseFileFilter("TEXT File(*.txt)|*.txt|ALL File(*.*)|*.*||");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "TEXT File(*.txt)");
  using E = std::vector<ui::FolderEntry>;
  // The folder is listed although it does not match the filter. A.TXT matches *.txt, so case does
  // not count, and the file with a leading dot is left out.
  EXPECT_EQ(ui::ListFolder(dir_, filters[0]), (E{{"sub", true}, {"A.TXT", false}, {"b.txt", false}}));
  EXPECT_EQ(ui::ListFolder(dir_, filters[1]), (E{{"sub", true}, {"A.TXT", false}, {"b.txt", false}, {"c.bin", false}}));
}

// The proposed name comes selected, so what the user types replaces it; the dialog starts
// in the folder it is given, else at home (never the program's working directory).
TEST_F(BoxesTest, FileDialogTakesATypedName) {
  Touch("old.txt");
  const char* proposals[] = {nullptr, "PLV3086TXEEPROMData"};
  for (const char* proposed : proposals) {
    SCOPED_TRACE(proposed ? proposed : "no proposal");
    // Serves as text and as flag: once typed it is cleared, so the next idle call supplies
    // nothing.
    std::string typed = "new";
    desktop_->SetIdleHook([&] {
      if (typed.empty()) return false;
      backend_->SetPumpAfterInput(false);
      backend_->Type(typed);
      backend_->KeyPress(VK_RETURN);
      typed.clear();
      return true;
    });
    CFileDialog dlg(FALSE, "txt", proposed, OFN_OVERWRITEPROMPT, "TEXT File(*.txt)|*.txt|", &owner_);
    dlg.m_initialDir = dir_.string();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // If the proposal were not selected, the typed text would be added to it. The dialog only
    // returns a path and creates no file, so the second round finds no new.txt and no overwrite
    // question comes up.
    EXPECT_EQ(dlg.GetPathName(), (dir_ / "new.txt").string());
  }
  std::string startedIn;
  desktop_->Dialogs().SetFileDialogHook([&](const ui::FileDialogRequest& r) {
    startedIn = r.folder;
    return std::optional<ui::FileDialogAnswer>({false, {}});
  });
  // No initial folder is set on this dialog, which is what makes it start at home.
  CFileDialog dlg(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST, "TEXT File(*.txt)|*.txt|", &owner_);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(startedIn, ui::HomeFolder().string());
}

}  // namespace
