#include "tests/devicebed/DeviceBed.h"

#include <umockdev.h>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <signal.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/sys/Hex.h"

extern char** environ;

namespace devicebed {
namespace {

// Answers the feature ioctls of a node without a device of its own: a device that stalls
// every control request, which the kernel reports as EPIPE.
constexpr int kStalled = EPIPE;

// The character major of hidraw nodes is given at boot; any number serves the bed.
constexpr int kHidrawMajor = 247;

// The unprivileged user and group of Debian ("nobody", "nogroup").
constexpr uid_t kNobody = 65534;

// USB's HID interface bus type, as HIDIOCGRAWINFO reports it.
constexpr std::uint32_t kBusUsb = 0x03;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// umockdev's preload library, by its soname, as umockdev-wrapper sets it.
constexpr const char* kPreload = "libumockdev-preload.so.0";

// The bed names its devices by their /sys paths, which only a process under the preload
// library finds in the bed's folder: a test program that links the bed restarts itself under
// it before main(), so it runs as `umockdev-wrapper TEST` would run it, from ctest or by hand.
[[maybe_unused]] const bool kUnderPreload = [] {
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload && std::strstr(preload, kPreload)) return true;
  std::string value = kPreload;
  if (preload && *preload) value += std::string(":") + preload;
  ::setenv("LD_PRELOAD", value.c_str(), 1);
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(cmdline, word, '\0');) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::execv("/proc/self/exe", argv.data());
  std::perror("devicebed: cannot restart under umockdev's preload library");
  std::_Exit(1);
}();

}  // namespace

std::vector<std::uint8_t> VendorDescriptor(std::uint8_t reportId, int featureLength, int inputLength) {
  std::vector<std::uint8_t> d = {
      0x06, 0x00, 0xFF,  // usage page: vendor defined
      0x09, 0x01,        // usage 1
      0xA1, 0x01,        // collection: application
      0x85, reportId,    // report id
      0x15, 0x00,        // logical minimum 0
      0x26, 0xFF, 0x00,  // logical maximum 255
      0x75, 0x08,        // report size: 8 bits
  };
  const auto add = [&](int count, std::uint8_t main) {
    if (count <= 0) return;
    // report count (two bytes: the long sensor firmware report needs more than 255), usage, main item
    d.insert(d.end(), {0x96, static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8), 0x09,
                       0x01, main, 0x02});
  };
  add(inputLength, 0x81);    // input (data, variable, absolute)
  add(featureLength, 0xB1);  // feature (data, variable, absolute)
  d.push_back(0xC0);         // end collection
  return d;
}

struct Node {
  UsbHid usb;
  std::shared_ptr<FeatureDevice> device;
  // sysfs paths of the node's tree, from the USB device down to the hidraw device
  std::vector<std::string> tree;
  UMockdevIoctlBase* handler = nullptr;
  bool attached = false;
  bool denied = false;  // DenyAccess
};

struct DeviceBed::Impl {
  UMockdevTestbed* bed = nullptr;
  std::mutex mutex;  // guards nodes against the worker thread's lookups
  std::map<std::string, Node> nodes;
  int next = 0;
  bool unprivileged = false;  // run the programs as "nobody" (see DenyAccess)

  void Build(const std::string& nodePath, Node& node);
  void Load(const std::string& description);
  void Attach(const std::string& nodePath, Node& node);
  Node& NewNode(const std::string& path, const UsbHid& usb, std::shared_ptr<FeatureDevice> device);
  static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);
  gboolean HandleIoctl(UMockdevIoctlClient* client);
  std::string RootDir() const;
  // For programs that run as "nobody": the nodes not denied are theirs to open, as a seated
  // user's with the udev rule, and the sockets that carry their ioctls to the bed (the bed
  // owner's) are theirs to connect to.
  void OpenToOthers();
};

std::string DeviceBed::Impl::RootDir() const {
  gchar* root = umockdev_testbed_get_root_dir(bed);
  std::string dir = root;
  g_free(root);
  return dir;
}

void DeviceBed::Impl::OpenToOthers() {
  namespace fs = std::filesystem;
  const std::string root = RootDir();
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / "ioctl")) {
    if (entry.is_socket()) fs::permissions(entry.path(), fs::perms::all);
  }
  std::lock_guard lock(mutex);
  for (const auto& [path, node] : nodes) {
    if (!node.denied) fs::permissions(fs::canonical(root + path), fs::perms::owner_read | fs::perms::owner_write |
                                                                     fs::perms::group_read | fs::perms::group_write |
                                                                     fs::perms::others_read | fs::perms::others_write);
  }
}

// The node's tree in umockdev's device description format (what umockdev-record writes and a
// recording holds), so the bed also makes the /dev node: USB device, its interface, the hid
// device with its report descriptor, the hidraw device.
static std::string Describe(const std::string& nodePath, const UsbHid& usb, std::vector<std::string>& tree) {
  const std::string name = nodePath.substr(nodePath.rfind('/') + 1);
  const int index = std::stoi(name.substr(std::string("hidraw").size()));
  const std::string usbDevice = "1-" + std::to_string(index + 1);
  const std::string interfaceName = usbDevice + ":1." + std::to_string(usb.interfaceNumber);
  char hidName[32];
  std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", usb.vendorId, usb.productId, index + 1);
  char hidId[32];
  std::snprintf(hidId, sizeof hidId, "0003:%08X:%08X", usb.vendorId, usb.productId);
  char interfaceNumber[8];
  std::snprintf(interfaceNumber, sizeof interfaceNumber, "%02x", usb.interfaceNumber);
  std::string descriptor;
  for (std::uint8_t b : usb.reportDescriptor) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", b);
    descriptor += hex;
  }
  const std::string interfacePath = "/devices/" + usbDevice + "/" + interfaceName;
  const std::string hidPath = interfacePath + "/" + hidName;
  const std::string rawPath = hidPath + "/hidraw/" + name;
  tree.clear();
  for (const std::string& p : {"/devices/" + usbDevice, interfacePath, hidPath, rawPath}) tree.push_back("/sys" + p);
  std::ostringstream text;
  text << "P: /devices/" << usbDevice << "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
       << "A: idVendor=" << sys::HexNumber(usb.vendorId, 4) << "\nA: idProduct=" << sys::HexNumber(usb.productId, 4)
       << "\nA: bcdDevice=" << sys::HexNumber(usb.releaseNumber, 4) << "\n\n"
       << "P: " << interfacePath << "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
       << "A: bInterfaceClass=03\nA: bInterfaceNumber=" << interfaceNumber << "\n\n"
       << "P: " << hidPath << "\nE: SUBSYSTEM=hid\nE: HID_ID=" << hidId << "\n"
       << "H: report_descriptor=" << descriptor << "\n\n"
       << "P: " << rawPath << "\nN: " << name << "\nE: SUBSYSTEM=hidraw\n"
       << "E: DEVNAME=" << nodePath << "\nA: dev=" << kHidrawMajor << ":" << index << "\n";
  return text.str();
}

void DeviceBed::Impl::Build(const std::string& nodePath, Node& node) {
  Load(Describe(nodePath, node.usb, node.tree));
  Attach(nodePath, node);
}

void DeviceBed::Impl::Load(const std::string& description) {
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(bed, description.c_str(), &error)) {
    std::string message = error ? error->message : "add_from_string failed";
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
}

void DeviceBed::Impl::Attach(const std::string& nodePath, Node& node) {
  GError* error = nullptr;
  if (!umockdev_testbed_attach_ioctl(bed, nodePath.c_str(), node.handler, &error)) {
    std::string message = error ? error->message : "attach_ioctl failed";
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
  node.attached = true;
}

gboolean DeviceBed::Impl::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
  return static_cast<Impl*>(self)->HandleIoctl(client);
}

gboolean DeviceBed::Impl::HandleIoctl(UMockdevIoctlClient* client) {
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  if (_IOC_TYPE(request) != 'H') return FALSE;
  std::shared_ptr<FeatureDevice> device;
  std::vector<std::uint8_t> descriptor;
  UsbHid usb;
  {
    std::lock_guard lock(mutex);
    auto it = nodes.find(umockdev_ioctl_client_get_devnode(client));
    if (it == nodes.end()) {
      umockdev_ioctl_client_complete(client, -1, ENODEV);
      return TRUE;
    }
    device = it->second.device;
    usb = it->second.usb;
  }
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  const std::size_t size = _IOC_SIZE(request);
  GError* error = nullptr;
  UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, size, &error);
  if (!data) {
    g_clear_error(&error);
    umockdev_ioctl_client_complete(client, -1, EFAULT);
    return TRUE;
  }
  std::span<std::uint8_t> buffer(data->data, static_cast<std::size_t>(data->data_len));
  long result = 0;
  int err = 0;
  switch (_IOC_NR(request)) {
    case _IOC_NR(HIDIOCGRDESCSIZE): {
      const int length = static_cast<int>(usb.reportDescriptor.size());
      std::memcpy(buffer.data(), &length, sizeof length);
      break;
    }
    case _IOC_NR(HIDIOCGRDESC): {
      hidraw_report_descriptor reply{};
      std::memcpy(&reply, buffer.data(), std::min(buffer.size(), sizeof reply));
      if (reply.size > usb.reportDescriptor.size()) reply.size = usb.reportDescriptor.size();
      std::memcpy(reply.value, usb.reportDescriptor.data(), reply.size);
      std::memcpy(buffer.data(), &reply, std::min(buffer.size(), sizeof reply));
      break;
    }
    case _IOC_NR(HIDIOCGRAWINFO): {
      hidraw_devinfo info{kBusUsb, static_cast<__s16>(usb.vendorId), static_cast<__s16>(usb.productId)};
      std::memcpy(buffer.data(), &info, std::min(buffer.size(), sizeof info));
      break;
    }
    case _IOC_NR(HIDIOCSFEATURE(0)):
    case _IOC_NR(HIDIOCGFEATURE(0)): {
      const bool set = _IOC_NR(request) == _IOC_NR(HIDIOCSFEATURE(0));
      FeatureDevice::Reply reply{kStalled, 0};
      if (device) reply = set ? device->SetFeature(buffer) : device->GetFeature(buffer);
      err = reply.error;
      result = err ? -1 : static_cast<long>(reply.length);
      break;
    }
    default:
      err = EINVAL;
      result = -1;
  }
  umockdev_ioctl_client_complete(client, result, err);
  return TRUE;
}

DeviceBed::DeviceBed() : impl_(std::make_unique<Impl>()) { impl_->bed = umockdev_testbed_new(); }

DeviceBed::~DeviceBed() {
  for (auto& [path, node] : impl_->nodes) {
    if (node.attached) umockdev_testbed_detach_ioctl(impl_->bed, path.c_str(), nullptr);
    g_object_unref(node.handler);
  }
  g_object_unref(impl_->bed);
  unsetenv("UMOCKDEV_DIR");
}

Node& DeviceBed::Impl::NewNode(const std::string& path, const UsbHid& usb, std::shared_ptr<FeatureDevice> device) {
  Node node;
  node.usb = usb;
  node.device = std::move(device);
  node.handler = umockdev_ioctl_base_new();
  g_signal_connect(node.handler, "handle-ioctl", G_CALLBACK(&Impl::OnIoctl), this);
  std::lock_guard lock(mutex);
  return nodes[path] = std::move(node);
}

std::string DeviceBed::Add(const UsbHid& usb, std::shared_ptr<FeatureDevice> device) {
  const std::string path = "/dev/hidraw" + std::to_string(impl_->next++);
  impl_->Build(path, impl_->NewNode(path, usb, std::move(device)));
  return path;
}

void DeviceBed::AddRecorded(const std::string& description, const std::string& node,
                            std::shared_ptr<FeatureDevice> device) {
  impl_->Load(description);
  // The recording's descriptor is in its sysfs tree; the bed's ioctls of a recorded node
  // answer the feature reports only.
  impl_->Attach(node, impl_->NewNode(node, {}, std::move(device)));
}

void DeviceBed::Unplug(const std::string& node) {
  Node& n = impl_->nodes.at(node);
  // The kernel reports a removal from the leaves up.
  for (auto path = n.tree.rbegin(); path != n.tree.rend(); ++path) {
    umockdev_testbed_uevent(impl_->bed, path->c_str(), "remove");
    // Device by device: removing the top alone leaves the children's bus links behind.
    umockdev_testbed_remove_device(impl_->bed, path->c_str());
  }
}

std::string DeviceBed::Replug(const std::string& node) {
  Node old;
  {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->nodes.find(node);
    old = std::move(it->second);
    impl_->nodes.erase(it);
  }
  if (old.attached) umockdev_testbed_detach_ioctl(impl_->bed, node.c_str(), nullptr);
  g_object_unref(old.handler);
  return Add(old.usb, std::move(old.device));
}

void DeviceBed::RemoveNodeFile(const std::string& node) {
  const std::string file = impl_->RootDir() + node;
  if (::unlink(file.c_str()) != 0) throw std::runtime_error(file + ": cannot remove it");
}

void DeviceBed::DenyAccess(const std::string& node) {
  const std::string rootDir = impl_->RootDir();
  impl_->nodes.at(node).denied = true;
  // The bed's node stands for a terminal device umockdev made; its mode is what open() checks.
  char* target = ::realpath((rootDir + node).c_str(), nullptr);
  if (!target || ::chmod(target, 0) != 0) throw std::runtime_error(node + ": cannot change its mode");
  std::free(target);
  if (::geteuid() != 0) return;
  impl_->unprivileged = true;
  // "nobody" must reach the bed's folder to see the devices at all, and make the sockets of its
  // udev monitors there (sticky, as /tmp).
  if (::chmod(rootDir.c_str(), 01777) != 0) throw std::runtime_error(rootDir + ": cannot open it to others");
}

void DeviceBed::SendInput(const std::string& node, std::span<const std::uint8_t> report) {
  const int fd = umockdev_testbed_get_dev_fd(impl_->bed, node.c_str());
  if (fd < 0) throw std::runtime_error(node + ": not a stream node");
  if (::write(fd, report.data(), report.size()) != static_cast<ssize_t>(report.size())) {
    throw std::runtime_error(node + ": input report not written");
  }
}

std::vector<std::string> DeviceBed::Environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("LD_PRELOAD=")) continue;
    env.push_back(entry);
  }
  env.push_back(std::string("LD_PRELOAD=") + kPreload);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

RunResult DeviceBed::Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                         int timeoutMs) const {
  char folder[] = "/tmp/devicebed-run-XXXXXX";
  if (!::mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
  const std::string outPath = std::string(folder) + "/out", errPath = std::string(folder) + "/err";
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> env = Environment(extraEnv);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open the program's output files");
  const bool unprivileged = impl_->unprivileged;
  if (unprivileged) impl_->OpenToOthers();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (unprivileged && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(126);
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  if (pid < 0) throw std::runtime_error(argv[0] + ": cannot start");
  RunResult result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = ReadAll(outPath);
  result.err = ReadAll(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  ::rmdir(folder);
  return result;
}

}  // namespace devicebed
