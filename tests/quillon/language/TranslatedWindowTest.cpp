// The configuration window in each language of po/LINGUAS: every page, the function menu and
// its submenus, the system menu, the three dialogs, the file dialog and the message boxes
// draw no Chinese text, and every text fits the room its control draws it in, measured in the
// control's own font as it is drawn.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/gdi/TextProbe.h"
#include "platform/sys/MessageCatalog.h"
#include "platform/sys/Utf8.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "quillon/ctl/SimFirmware.h"
#include "quillon/device/ImageFile.h"
#include "quillon/res/Dialogs.h"
#include "quillon/res/Menu144.h"
#include "quillon/settings/ButtonFunctions.h"
#include "tests/platform/sys/FileTestSupport.h"
#include "tests/quillon/app/AppTestSupport.h"

namespace {

using namespace res::mainwnd;
using res::advanced::kResetButton;
using res::keypage::kForwardButton;
using res::keypage::kOpenButton;
using res::keypage::kSaveButton;
constexpr int kWarnOk = res::warn::kOkButton;
constexpr int kAssembleClose = res::assemble::kCloseButton, kAssembleCtrl = res::assemble::kCtrlBox;
constexpr int kFileDialogUp = 104;
constexpr UINT kAboutCommand = 16;

// Han characters and the full-width punctuation that goes with them.
bool IsChinese(char32_t c) {
  return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

bool HasChinese(std::string_view text) {
  for (char32_t c : sys::DecodeUtf8(text)) {
    if (IsChinese(c)) return true;
  }
  return false;
}

// Every text drawn while it is installed, and whether it was ever drawn whole: a window paints
// each of its texts whole at least once, and parts of them again when only a part of it is
// painted (or a popup covers it), so only a text that never showed whole overflows its room.
class DrawnTexts final : public gdi::TextProbe {
public:
  struct Seen {
    std::string text;
    std::string family;
    int width = 0;
    int room = 0;        // the widest room it was drawn in
    bool whole = false;  // drawn in full at least once
    bool ellipsis = false;
    bool visible = false;  // drawn with some room at all
  };

  void Drawn(const gdi::DrawnLine& line) override {
    std::lock_guard lock(mutex_);
    Seen& seen = seen_[{line.text, line.family}];
    seen.text = line.text;
    seen.family = line.family;
    seen.width = line.width;
    seen.room = std::max(seen.room, line.room);
    seen.visible = seen.visible || line.room > 0;
    seen.whole = seen.whole || (line.room > 0 && line.Fits());
    seen.ellipsis = seen.ellipsis || line.ellipsis;
  }
  std::vector<Seen> All() const {
    std::lock_guard lock(mutex_);
    std::vector<Seen> out;
    for (const auto& [key, seen] : seen_) out.push_back(seen);
    return out;
  }
  bool Saw(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const auto& [key, seen] : seen_) {
      if (seen.text == text) return true;
    }
    return false;
  }

private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Seen> seen_;
};

// The languages the build makes catalogs of.
std::vector<std::string> Languages() {
  std::vector<std::string> languages;
  const char* source = std::getenv("QUILLON_SOURCE_DIR");
  std::ifstream list(std::string(source ? source : ".") + "/po/LINGUAS");
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) languages.push_back(word);
  }
  return languages;
}

class TranslatedWindowTest : public app_test::MainWindowTest, public ::testing::WithParamInterface<std::string> {
protected:
  TranslatedWindowTest() {
    opened_ = sys::MessageCatalog::Program().Open("quillon", GetParam(), sys::CatalogFolders()).has_value();
    // The resources again, now in the catalog's language.
    res::RegisterResources(desktop_->Resources());
    gdi::TextProbe::Install(&drawn_);
  }
  ~TranslatedWindowTest() override {
    Close();
    gdi::TextProbe::Install(nullptr);
    sys::MessageCatalog::Program().Close();
  }
  void SetUp() override { ASSERT_TRUE(opened_) << "no catalog for " << GetParam() << " in the build tree"; }

  // What was drawn: no Chinese, nothing cut; each fault on a line of its own.
  void ExpectTranslatedTextsThatFit() {
    std::string faults;
    const std::vector<DrawnTexts::Seen> texts = drawn_.All();
    EXPECT_GT(texts.size(), 10u);
    for (const DrawnTexts::Seen& seen : texts) {
      if (HasChinese(seen.text)) faults += "Chinese: \"" + seen.text + "\"\n";
      if (seen.visible && (!seen.whole || seen.ellipsis)) {
        faults += "does not fit: \"" + seen.text + "\" " + std::to_string(seen.width) + " px in " +
                  std::to_string(seen.room) + " px (" + seen.family + (seen.ellipsis ? ", cut with ..." : "") + ")\n";
      }
    }
    EXPECT_EQ(faults, "");
    for (const ui::MessageBoxRequest& box : boxes_) {
      EXPECT_FALSE(HasChinese(box.text)) << box.text;
      EXPECT_FALSE(HasChinese(box.caption)) << box.caption;
    }
  }

  // The keys that open every submenu of `items` once, starting on its first item when
  // `onFirst` (a submenu opened by Right starts there) and coming back out of each.
  static void MenuWalk(const std::vector<ui::MenuItemTemplate>& items, bool onFirst, std::vector<UINT>& keys) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0 || !onFirst) keys.push_back(VK_DOWN);
      if (items[i].children.empty()) continue;
      keys.push_back(VK_RIGHT);
      MenuWalk(items[i].children, true, keys);
      keys.push_back(VK_LEFT);
    }
  }

  // Plays `keys` in the open menu, one each time the window thread is idle, then Esc, while
  // `open` runs the menu.
  void PlayInMenu(std::vector<UINT> keys, const std::function<void()>& open) {
    keys.push_back(VK_ESCAPE);
    std::size_t next = 0;
    screen_->SetPumpAfterInput(false);  // the menu's own loop handles each key
    desktop_->SetIdleHook([&] {
      if (next >= keys.size()) return false;
      for (HWND h : desktop_->Tree().TopLevels()) {
        const ui::Window* w = desktop_->Tree().Find(h);
        if (w && w->className == ui::kMenuClass && w->Visible()) {
          screen_->KeyDown(keys[next]);
          screen_->KeyUp(keys[next]);
          ++next;
          return true;
        }
      }
      return false;
    });
    open();
    desktop_->SetIdleHook(nullptr);
    screen_->SetPumpAfterInput(true);
    EXPECT_EQ(next, keys.size()) << "the menu closed before its walk ended";
  }

  // A box as the platform shows it, answered by `answer` once the box with control `marker` is up.
  void ShowRealBox(int marker, UINT answer, const std::function<void()>& show) {
    desktop_->Dialogs().SetMessageBoxHook(nullptr);
    PlayInDialog(marker, {Press(answer)}, show);
  }

  bool opened_ = false;
  DrawnTexts drawn_;
};

TEST_P(TranslatedWindowTest, EveryPageMenuDialogAndBoxIsTranslatedAndFits) {
  Open();
  ASSERT_TRUE(dlg_->TxPresent() && dlg_->RxPresent());
  for (int page : {kSystemPageButton, kAdvancedPageButton, kSensitivityPageButton, kKeyPageButton}) Click(page);
  Click(kProfile2Button);
  EXPECT_TRUE(drawn_.Saw(sys::Translate("灵敏度选项")));  // the system page was drawn

  // The function menu with every submenu; the system menu; the about box.
  std::vector<UINT> keys;
  MenuWalk(res::FunctionMenu().items.front().children, false, keys);
  PlayInMenu(keys, [&] { Click(kForwardButton, &dlg_->KeyPage()); });
  EXPECT_TRUE(drawn_.Saw(sys::Translate("CPI下切")));  // the deepest submenu was drawn
  PlayInMenu({VK_DOWN}, [&] { dlg_->SendMessage(WM_SYSKEYDOWN, VK_SPACE, 0); });
  PlayInDialog(IDOK, {Press(VK_ESCAPE)}, [&] { dlg_->SendMessage(WM_SYSCOMMAND, kAboutCommand, 0); });

  // The combination-key dialog with a key captured, and the warning before a factory reset.
  PlayInDialog(kAssembleClose, {ClickOn(kAssembleCtrl), Press('C'), Press(VK_ESCAPE)},
               [&] { dlg_->KeyPage().SendMessage(WM_COMMAND, settings::kCombinationKeyCommand, 0); });
  Click(kAdvancedPageButton);
  PlayInDialog(kWarnOk, {Press(VK_ESCAPE)}, [&] { Click(kResetButton, &dlg_->AdvancedPage()); });
  Click(kKeyPageButton);

  // The message boxes of a write, a busy device and the image files, as the program asks for them.
  Click(kApplyButton);
  testing_files::TempDir dir;
  auto path = [&](const char* name) { return (dir / name).string(); };
  std::ofstream(path("mouse.txt")) << device::FormatImageText(device::DefaultTxImage());
  std::filesystem::create_directories(dir / "fifo");
  ASSERT_EQ(::mkfifo(path("fifo/PLV3086RXEEPROMData.txt").c_str(), 0600), 0);
  for (const char* file : {"mouse.txt", "fifo/PLV3086RXEEPROMData.txt"}) {
    fileAnswers_.push_back({true, path(file)});
    Click(kOpenButton, &dlg_->KeyPage());
  }
  std::ofstream(path("PLV3086RXEEPROMData.txt")) << "an earlier save\n";
  boxAnswers_ = {IDNO};
  fileAnswers_.push_back({true, path("PLV3086TXEEPROMData.txt")});
  Click(kSaveButton, &dlg_->KeyPage());
  Plug(true, false);
  fileAnswers_.push_back({true, path("PLV3086TXEEPROMData.txt")});
  Click(kOpenButton, &dlg_->KeyPage());
  EXPECT_GE(boxes_.size(), 5u);

  // The file dialog and the boxes as the platform draws them.
  desktop_->Dialogs().SetFileDialogHook(nullptr);
  PlayInDialog(kFileDialogUp, {Press(VK_ESCAPE)}, [&] { Click(kSaveButton, &dlg_->KeyPage()); });
  ShowRealBox(IDCANCEL, VK_ESCAPE, [&] {
    (void)dlg_->MessageBox(sys::Translate(device::kWriteSucceededText), sys::Translate(device::kOutcomeCaption),
                           MB_OKCANCEL);
  });
  ShowRealBox(IDYES, VK_RETURN,
              [&] { (void)ui::AskToReplace(dlg_->m_hWnd, path("x.txt"), sys::Translate(ui::kSaveDialogCaption)); });
  ShowRealBox(IDOK, VK_RETURN, [&] {
    (void)ui::ShowMessageBox(dlg_->m_hWnd, sys::Translate(device::kDeviceBusyText), "", MB_OK | MB_ICONWARNING);
  });

  ExpectTranslatedTextsThatFit();
}

// The assignment buttons show a function's menu text right after it is chosen and its decoded
// caption after the next fill: each fits the button, whichever function it is.
TEST_P(TranslatedWindowTest, EveryFunctionCaptionFitsItsButton) {
  Open();
  std::vector<std::uint32_t> codes;
  for (const settings::MenuFunction& f : settings::MenuFunctions()) {
    if (f.combination) continue;
    ChooseFunction(kForwardButton, f.commandId);
    EXPECT_EQ(dlg_->KeyPage().GetDlgItem(kForwardButton)->GetWindowText(), sys::Translate(std::string(f.text)));
    codes.push_back(f.code);
  }
  // The decoder names more media keys than the menu offers.
  for (std::uint16_t usage = 0; usage < 0x400; ++usage) {
    if (!settings::ConsumerUsageName(usage).empty()) codes.push_back(settings::ConsumerCode(usage));
  }
  for (std::uint32_t code : codes) {
    dlg_->TxImage()[20] = static_cast<std::uint16_t>(code >> 16);
    dlg_->TxImage()[21] = static_cast<std::uint16_t>(code & 0xFFFF);
    dlg_->KeyPage().ButtonsFromTxImage();
    dlg_->KeyPage().UpdateWindow();
  }
  Settle();
  ExpectTranslatedTextsThatFit();
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWindowTest, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
