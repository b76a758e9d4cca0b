#pragma once
// The one worker thread of the main window: it takes the requests of a RequestSlot one at a
// time and runs them through the handler, so device exchanges never overlap. After each
// request it calls `afterEach` (the window uses it to wake its loop).

#include <functional>
#include <memory>

#include "platform/ui/Thread.h"
#include "quillon/app/RequestSlot.h"

namespace app {

class DeviceWorker {
public:
  using Handler = std::function<void(const RequestSlot::Taken&)>;

  DeviceWorker(RequestSlot& slot, Handler handler, std::function<void()> afterEach);
  ~DeviceWorker();
  DeviceWorker(const DeviceWorker&) = delete;
  DeviceWorker& operator=(const DeviceWorker&) = delete;

  bool Start();
  // Closes the slot and waits for the request being run, answering the calling thread's
  // messages meanwhile (the request may be waiting for the window).
  void Stop();

private:
  static UINT Main(void* self);

  RequestSlot& slot_;
  Handler handler_;
  std::function<void()> afterEach_;
  CWinThread* thread_ = nullptr;
  std::shared_ptr<ui::ThreadState> state_;
};

}  // namespace app
