#pragma once
// The ways brennicctl reaches the mouse. While the monitor runs, through it, as the
// configuration tool does (brennic/settings/SharedChange.h): the shared settings block, read,
// changed and written back under the settings mutex in one hold, so a change the tool makes at
// the same moment lands before or after this one and neither is lost; then message 1224, and
// the monitor writes what the change flags name with its own jobs. Without the monitor, through the monitor's own jobs over
// libhidlink.so beside this program, under the same mutex, with the monitor's profile files as
// the part the mouse does not keep (names, game files, pointer settings): they are read before
// the mouse and written after it, as the monitor's next start reads them.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "brennic/settings/SettingsBlock.h"

namespace brennic {

class Route {
public:
  virtual ~Route() = default;
  // What the mouse holds; none after saying why.
  virtual std::unique_ptr<SettingsBlock> Read(std::ostream& err) = 0;
  // A change made to what the mouse holds: none when done, or why it cannot be made (then
  // nothing is written).
  using Change = std::function<std::optional<std::string>(SettingsBlock&)>;
  // Makes `change` on the current block, sets the change flags of what it altered and writes
  // it as one change; nothing is written when it alters nothing (`changed` says which). Exit
  // status: 0 done, 1 failed, 2 the change refused.
  virtual int Apply(const Change& change, bool& changed, std::ostream& err) = 0;
  // What Apply did, for the line that says so: "sent to the monitor", "written".
  virtual const char* Done() const = 0;
};

// Through the monitor when it runs on the user's display, else through the bridge.
std::unique_ptr<Route> FindRoute();

}  // namespace brennic
