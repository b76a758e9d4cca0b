#pragma once
// What the programs tell a user whose device is there but may not be opened: the usual case of
// a missing udev rule. One line naming the node and the rule file that gives access.

#include "platform/hid/HidAccess.h"

#include <optional>
#include <string>
#include <vector>

namespace device {

// The line about the first failure that is a refused permission, if there is one.
std::optional<std::string> PermissionProblem(const std::vector<hid::OpenResult>& openFailures);

}  // namespace device
