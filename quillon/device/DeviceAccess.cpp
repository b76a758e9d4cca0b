/*
 * Picks the first refused permission out of a search's open failures and words it for the user;
 * other kinds of failure are passed over.
 */
#include "quillon/device/DeviceAccess.h"

namespace device {

std::optional<std::string> PermissionProblem(const std::vector<hid::OpenResult>& openFailures) {
  for (const hid::OpenResult& failure : openFailures) {
    if (failure.error == hid::OpenError::PermissionDenied) {
      return "no permission to open the device (" + failure.message +
             "); install packaging/70-quillon.rules into /etc/udev/rules.d and plug the device in again";
    }
  }
  return std::nullopt;
}

}  // namespace device
