#pragma once
// Answers for the standard dialogs (message boxes, file dialogs), so a test or a scripted run
// needs no input. A hook that returns nothing lets the dialog show itself.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Defs.h"

namespace ui {

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = 0;
};
struct FileDialogRequest {
  bool open = true;
  std::string filter;
  std::string defaultExt;
  std::string fileName;
  std::string folder;
};
struct FileDialogAnswer {
  bool ok = false;
  std::string path;
};

class StandardDialogs {
public:
  using MessageBoxHook = std::function<std::optional<int>(const MessageBoxRequest&)>;
  using FileDialogHook = std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)>;

  void SetMessageBoxHook(MessageBoxHook hook) { messageBox_ = std::move(hook); }
  void SetFileDialogHook(FileDialogHook hook) { fileDialog_ = std::move(hook); }
  std::optional<int> AskMessageBoxHook(const MessageBoxRequest& r) const {
    return messageBox_ ? messageBox_(r) : std::nullopt;
  }
  std::optional<FileDialogAnswer> AskFileDialogHook(const FileDialogRequest& r) const {
    return fileDialog_ ? fileDialog_(r) : std::nullopt;
  }

private:
  MessageBoxHook messageBox_;
  FileDialogHook fileDialog_;
};

}  // namespace ui
