#pragma once
// Drives a run of the program without a user: plays a script through the backend's input
// driver (the desktop's own routing headless, the display server on a real display), one
// action each time the window thread has nothing left to do (so every action's messages are
// handled before the next one), and ends the run after a given time with a picture of the
// main window. It owns a hidden window whose timers wake the loop for waits.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/InputDriver.h"
#include "platform/ui/Wnd.h"
#include "quillon/app/Script.h"

namespace ui {
class Desktop;
}

namespace app {

class RunDriver : public CWnd {
public:
  // `input` (needed only to play a script) pumps nothing itself while the driver runs: the
  // window's loop handles what each step queued before the next step.
  RunDriver(ui::Desktop& desktop, ui::InputDriver* input);
  ~RunDriver() override;

  // Starts once the main window is there; false when a script is given without an input.
  bool Start(HWND mainWindow);
  void Play(std::vector<ScriptAction> script) { script_ = std::move(script); }
  // After `ms`, the picture (when a file is given), then the end of the run.
  void ExitAfter(int ms, std::string screenshot);

  // The script has been played (or stopped).
  bool Finished() const { return stopped_ || (steps_.empty() && next_ >= script_.size() && !waitUntilMs_); }
  // 0, or 1 when a script line or the picture failed.
  int ExitCode() const { return exitCode_; }

protected:
  void OnTimer(UINT_PTR id) override;

private:
  // The idle hook: does the next step; false when there is nothing to do now.
  bool Step();
  void Expand(const ScriptAction& action);
  void Fail(const std::string& message);
  void Quit();
  void Shoot(const std::string& file, int line);

  ui::Desktop& desktop_;
  ui::InputDriver* input_;
  HWND main_ = nullptr;
  std::vector<ScriptAction> script_;
  size_t next_ = 0;
  std::deque<std::function<void()>> steps_;  // the parts of the action being played
  std::optional<std::int64_t> waitUntilMs_;
  std::optional<int> exitAfterMs_;
  std::string exitScreenshot_;
  bool stopped_ = false;
  int exitCode_ = 0;
};

}  // namespace app
