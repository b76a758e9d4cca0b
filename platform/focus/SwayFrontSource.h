#pragma once
// The program in front under sway (and other compositors that speak its IPC): one connection
// to $SWAYSOCK, subscribed to window events, whose focus changes carry the container's pid,
// app_id and X window; a GET_TREE at start tells the window in front then. A thread of its own
// sleeps on the socket; sway's end (the socket closes) is said once and the answer is unknown
// from then on.

#include <memory>
#include <string>

#include "platform/focus/FrontProgram.h"
#include "platform/sys/FdWatcher.h"
#include "platform/sys/Trace.h"

namespace focus {

class SwayFrontSource final : public FrontProgramSource {
public:
  // Null, with the reason, when the socket cannot be reached.
  static std::unique_ptr<SwayFrontSource> Make(const std::string& socketPath, Changed changed,
                                               const sys::TraceChannel& trace, std::string* problem);
  ~SwayFrontSource() override;

  std::string Desktop() const override { return "sway"; }
  FrontAnswer Front() override;

private:
  SwayFrontSource(int fd, Changed changed, const sys::TraceChannel& trace);
  // On the watcher's thread: reads what came and takes every whole message.
  void Readable();
  void Lose(const std::string& why);

  int fd_;
  Changed changed_;
  const sys::TraceChannel& trace_;
  std::string buffer_;
  bool lost_ = false;
  LastHeard last_;
  sys::FdWatcher watcher_;
};

}  // namespace focus
