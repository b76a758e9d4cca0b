/*
 * Carries each job and its argument as the wParam and lParam of one thread message, ignoring any
 * other message.
 */
#include "brennic/core/DeviceJobThread.h"

namespace brennic {

bool DeviceJobThread::Start() {
  return thread_.Start([this](const MSG& msg) {
    if (msg.message == kDeviceJobMessage) jobs_.Run(msg.wParam, msg.lParam);
  });
}

bool DeviceJobThread::PostJob(DeviceJob job, std::intptr_t argument) const {
  return thread_.Post(kDeviceJobMessage, job, argument);
}

}  // namespace brennic
