/*
 * Runs queued requests on one thread: Start makes it, Main loops until WaitAndTake gives nothing,
 * and Stop closes the slot before it waits, or that loop would go on.
 */
#include "quillon/app/DeviceWorker.h"

namespace app {

DeviceWorker::DeviceWorker(RequestSlot& slot, Handler handler, std::function<void()> afterEach)
    : slot_(slot), handler_(std::move(handler)), afterEach_(std::move(afterEach)) {}

DeviceWorker::~DeviceWorker() { Stop(); }

bool DeviceWorker::Start() {
  if (thread_) return true;
  // Suspended, so that auto-delete is off and the state is kept before the thread can run and end.
  thread_ = AfxBeginThread(&DeviceWorker::Main, this, 0, 0, CREATE_SUSPENDED);
  if (!thread_) return false;
  thread_->m_bAutoDelete = false;
  state_ = thread_->State();
  thread_->ResumeThread();
  return true;
}

void DeviceWorker::Stop() {
  slot_.Close();
  if (!thread_) return;
  ui::WaitForThread(state_, true);
  delete thread_;
  thread_ = nullptr;
}

UINT DeviceWorker::Main(void* self) {
  auto* worker = static_cast<DeviceWorker*>(self);
  while (auto taken = worker->slot_.WaitAndTake()) {
    worker->handler_(*taken);
    worker->slot_.Finished();
    if (worker->afterEach_) worker->afterEach_();
  }
  return 0;
}

}  // namespace app
