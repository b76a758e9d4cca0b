#include "quillon/ctl/Ctl.h"

#include <sys/prctl.h>

#include <iostream>

#include "platform/sys/MessageCatalog.h"
#include "platform/sys/SessionLanguage.h"

int main(int argc, char** argv) {
  // The device protocol is a chain of short fixed waits; the default 50 us timer slack
  // would be added to every one of them.
  (void)prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  // Captions in the session's language; the names of settings and functions stay English.
  (void)sys::MessageCatalog::Program().Open("quillon", sys::SessionLanguage(), sys::CatalogFolders());
  std::vector<std::string> args(argv + 1, argv + argc);
  return device::RunCtl(args, std::cout, std::cerr, sys::RealClock());
}
