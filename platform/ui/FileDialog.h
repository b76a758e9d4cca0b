#pragma once
// The open/save file dialog of this framework: a folder listing limited by the chosen filter,
// a name field, and for saving a question before an existing file is replaced. A desktop's
// file dialog hook answers it without showing anything.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/MessageCatalog.h"
#include "platform/ui/Dialog.h"

enum : DWORD {
  OFN_READONLY = 0x1,
  OFN_OVERWRITEPROMPT = 0x2,
  OFN_HIDEREADONLY = 0x4,
  OFN_PATHMUSTEXIST = 0x800,
  OFN_FILEMUSTEXIST = 0x1000,
};

namespace ui {

// One entry of a filter string "Text(*.txt)|*.txt|All(*.*)|*.*||".
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.txt", "*.*"
};
std::vector<FileFilter> ParseFileFilter(const std::string& filter);
// Whether a file name matches a pattern of the form "*", "*.*", "*.ext" or "name.ext"
// (letters compared without case, as the patterns were written for).
bool MatchesPattern(const std::string& name, const std::string& pattern);

struct FolderEntry {
  std::string name;
  bool folder = false;
  bool operator==(const FolderEntry&) const = default;
};
// The listing the dialog shows: visible subfolders first, then the files the filter lets
// through, each group by name.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder, const FileFilter& filter);

// Where a dialog without an initial folder starts: $HOME, or the current directory without one.
std::filesystem::path HomeFolder();
// The question the save dialog asks before an existing file is replaced ("NAME 已存在。
// 要替换它吗?", Yes and No); true for Yes. Programs that write a second file beside the
// chosen one ask it for that file too.
bool AskToReplace(HWND owner, const std::filesystem::path& file, const std::string& caption);
inline constexpr const char* kSaveDialogCaption = N_("另存为");

}  // namespace ui

class CFileDialog : public CDialog {
public:
  CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  ~CFileDialog() override;

  INT_PTR DoModal() override;
  std::string GetPathName() const { return path_; }
  std::string GetFileName() const;
  std::string GetFileExt() const;
  std::string GetFolderPath() const;

  // The folder the dialog starts in (the home folder when empty).
  std::string m_initialDir;
  DWORD m_flags;

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

private:
  class FileList;
  void Fill();
  void Enter(const std::filesystem::path& folder);
  // Completes the name typed or picked into a path; false when the dialog must stay open.
  bool Accept(std::string name);

  bool open_;
  std::string defaultExt_;
  std::string fileName_;
  std::string rawFilter_;
  std::vector<ui::FileFilter> filters_;
  size_t filterIndex_ = 0;
  std::filesystem::path folder_;
  std::string path_;
  std::unique_ptr<FileList> list_;
};
