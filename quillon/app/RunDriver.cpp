#include "quillon/app/RunDriver.h"

#include <cstdio>

#include "platform/sys/Utf8.h"
#include "platform/ui/Desktop.h"
#include "quillon/app/Screenshot.h"

namespace app {

namespace {

constexpr UINT_PTR kWaitTimer = 1;
constexpr UINT_PTR kExitTimer = 2;

}  // namespace

RunDriver::RunDriver(ui::Desktop& desktop, InputDriver& input) : desktop_(desktop), input_(input) {}

RunDriver::~RunDriver() {
  desktop_.SetIdleHook(nullptr);
  if (m_hWnd) DestroyWindow();
}

bool RunDriver::Start(HWND mainWindow) {
  main_ = mainWindow;
  if (!CreateEx(0, "", "run driver", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0)) return false;
  if (exitAfterMs_) SetTimer(kExitTimer, static_cast<UINT>(*exitAfterMs_));
  if (!script_.empty()) desktop_.SetIdleHook([this] { return Step(); });
  return true;
}

void RunDriver::ExitAfter(int ms, std::string screenshot) {
  exitAfterMs_ = ms;
  exitScreenshot_ = std::move(screenshot);
}

void RunDriver::OnTimer(UINT_PTR id) {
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
  if (steps_.empty()) return true;
  auto step = std::move(steps_.front());
  steps_.pop_front();
  step();
  return true;
}

void RunDriver::Expand(const ScriptAction& a) {
  using Kind = ScriptAction::Kind;
  switch (a.kind) {
    case Kind::Move: steps_.push_back([this, p = a.point] { input_.MovePointer(p); }); break;
    case Kind::Click:
      steps_.push_back([this, p = a.point] { input_.MovePointer(p); });
      steps_.push_back([this, p = a.point] { input_.LeftButton(true, p); });
      steps_.push_back([this, p = a.point] { input_.LeftButton(false, p); });
      break;
    case Kind::Key:
      for (UINT vk : a.keys) steps_.push_back([this, vk] { input_.Key(vk, true); });
      for (auto it = a.keys.rbegin(); it != a.keys.rend(); ++it) {
        steps_.push_back([this, vk = *it] { input_.Key(vk, false); });
      }
      break;
    case Kind::Type:
      for (char32_t c : sys::DecodeUtf8(a.text)) steps_.push_back([this, c] { input_.Character(c); });
      break;
    case Kind::Wait:
      steps_.push_back([this, ms = a.ms] {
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
