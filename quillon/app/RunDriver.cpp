/*
 * Plays a script in small steps, one for each call the desktop's idle hook makes to Step. Start
 * installs the hook and opens the hidden window; Step unpacks the next action into a queue of
 * closures when that queue is empty, then runs the front one. Quit sets stopped_, which both Step
 * and OnTimer check before doing anything more. Play and ExitAfter must come before Start, which
 * looks at the script and the time limit once.
 */
#include "quillon/app/RunDriver.h"

#include <cstdio>

#include "platform/ui/Desktop.h"
#include "quillon/app/Screenshot.h"

namespace app {

namespace {

constexpr UINT_PTR kWaitTimer = 1;
constexpr UINT_PTR kExitTimer = 2;

// The characters of UTF-8 text, each as its own bytes, so each is typed as one step.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    // Bytes of the form 10xxxxxx continue the character before them, so a two-byte letter comes
    // out as one string with n = 2.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

RunDriver::RunDriver(ui::Desktop& desktop, ui::InputDriver* input) : desktop_(desktop), input_(input) {}

RunDriver::~RunDriver() {
  // The hook captures this, so it has to go before the object does.
  desktop_.SetIdleHook(nullptr);
  if (input_) input_->SetPumpAfterInput(true);
  if (m_hWnd) DestroyWindow();
}

bool RunDriver::Start(HWND mainWindow) {
  main_ = mainWindow;
  if (!script_.empty() && !input_) return false;
  if (!CreateEx(0, "", "run driver", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0)) return false;
  if (exitAfterMs_) SetTimer(kExitTimer, static_cast<UINT>(*exitAfterMs_));
  if (!script_.empty()) {
    input_->SetPumpAfterInput(false);
    desktop_.SetIdleHook([this] { return Step(); });
  }
  return true;
}

void RunDriver::ExitAfter(int ms, std::string screenshot) {
  exitAfterMs_ = ms;
  exitScreenshot_ = std::move(screenshot);
}

void RunDriver::OnTimer(UINT_PTR id) {
  // Makes both timers fire once. The wait timer needs no more work: its message brings the loop
  // round to idle again, where Step checks the clock.
  KillTimer(id);
  if (id != kExitTimer || stopped_) return;
  if (!exitScreenshot_.empty()) Shoot(exitScreenshot_, 0);
  Quit();
}

void RunDriver::Fail(const std::string& message) {
  std::fprintf(stderr, "quillon: %s\n", message.c_str());
  exitCode_ = 1;
  Quit();
}

void RunDriver::Quit() {
  stopped_ = true;
  steps_.clear();
  ::PostQuitMessage(exitCode_);
}

void RunDriver::Shoot(const std::string& file, int line) {
  std::string error;
  if (SaveWindowShot(desktop_, main_, file, &error)) return;
  Fail(line ? "script line " + std::to_string(line) + ": " + error : error);
}

bool RunDriver::Step() {
  if (stopped_) return false;
  if (waitUntilMs_) {
    if (desktop_.Clock().NowMs() < *waitUntilMs_) return false;
    waitUntilMs_.reset();
  }
  if (steps_.empty()) {
    if (next_ >= script_.size()) return false;
    Expand(script_[next_++]);
  }
  // An action that unpacked to no steps still counts as progress, so the next call moves on to the
  // action after it.
  if (steps_.empty()) return true;
  // Taken off the queue before it runs, because a step may call Quit, which clears steps_ and
  // would destroy the closure while it is running.
  auto step = std::move(steps_.front());
  steps_.pop_front();
  step();
  return true;
}

void RunDriver::Expand(const ScriptAction& a) {
  using Kind = ScriptAction::Kind;
  switch (a.kind) {
    case Kind::Move: steps_.push_back([this, p = a.point] { input_->MoveTo(p); }); break;
    case Kind::Click:
      steps_.push_back([this, p = a.point] { input_->MoveTo(p); });
      steps_.push_back([this, p = a.point] { input_->Press(p); });
      steps_.push_back([this, p = a.point] { input_->Release(p); });
      break;
    case Kind::Key:
      for (UINT vk : a.keys) steps_.push_back([this, vk] { input_->KeyDown(vk); });
      for (auto it = a.keys.rbegin(); it != a.keys.rend(); ++it) {
        steps_.push_back([this, vk = *it] { input_->KeyUp(vk); });
      }
      break;
    case Kind::Type:
      for (const std::string& c : Characters(a.text)) steps_.push_back([this, c] { input_->Type(c); });
      break;
    case Kind::Wait:
      steps_.push_back([this, ms = a.ms] {
        // The deadline counts from when this step runs; Step does nothing until the clock reaches
        // it.
        waitUntilMs_ = desktop_.Clock().NowMs() + ms;
        // The timer wakes the loop when the wait is over.
        SetTimer(kWaitTimer, static_cast<UINT>(ms));
      });
      break;
    case Kind::Screenshot: steps_.push_back([this, file = a.text, line = a.line] { Shoot(file, line); }); break;
    case Kind::Quit: steps_.push_back([this] { Quit(); }); break;
  }
}

}  // namespace app
