// Starts libhidlink.so (given as the argument) the way the monitor does, then opens the mouse
// twice, as at start and after an arrival, and prints whether it opened and the node it was refused
// (HidLink_DeniedNode, "-" for none): a program the device bed can run as another user.
#include "hidlink/hidlink.h"

#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) return 2;
  auto open = reinterpret_cast<Open_FeatureDeviceFn>(::dlsym(library, "Open_FeatureDevice"));
  auto close = reinterpret_cast<Close_FeatureDeviceFn>(::dlsym(library, "Close_FeatureDevice"));
  auto openMonitor = reinterpret_cast<Open_DevMonitorFn>(::dlsym(library, "Open_DevMonitor"));
  auto closeMonitor = reinterpret_cast<Close_DevMonitorFn>(::dlsym(library, "Close_DevMonitor"));
  auto deniedNode = reinterpret_cast<HidLink_DeniedNodeFn>(::dlsym(library, "HidLink_DeniedNode"));
  if (!open || !close || !openMonitor || !closeMonitor || !deniedNode) return 2;
  // The monitor's message numbers; nothing is posted while the probe runs.
  (void)openMonitor(1, 1325, 1326);
  const int first = open();
  const int second = open();
  char node[64];
  std::printf("%d %d %s\n", first, second, deniedNode(node, sizeof node) > 0 ? node : "-");
  closeMonitor();
  close();
  return 0;
}
