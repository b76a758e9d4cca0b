#include "platform/input/UinputInjector.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/input/KeyTable.h"

namespace input {

namespace {

// One wheel notch in the high-resolution axes, as the kernel's input layer defines them.
constexpr int kHiResPerNotch = 120;

// InjectedButton order: left, right, middle, the forward side button, the back one.
constexpr std::uint16_t kButtons[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_EXTRA, BTN_SIDE};

constexpr std::uint16_t kRelativeAxes[] = {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES};

class FdUinputPort final : public UinputPort {
public:
  FdUinputPort(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FdUinputPort() override { ::close(fd_); }

  bool Control(unsigned long request, int value) override {
    return Check(::ioctl(fd_, request, value) == 0, RequestName(request));
  }
  bool Setup(const uinput_setup& setup) override {
    return Check(::ioctl(fd_, UI_DEV_SETUP, &setup) == 0, "ioctl UI_DEV_SETUP");
  }
  bool Write(std::span<const input_event> events) override {
    const auto bytes = static_cast<ssize_t>(events.size_bytes());
    ssize_t written = 0;
    do {
      written = ::write(fd_, events.data(), events.size_bytes());
    } while (written < 0 && errno == EINTR);
    return Check(written == bytes, "write");
  }
  std::string Error() const override { return error_; }

private:
  static const char* RequestName(unsigned long request) {
    switch (request) {
      case UI_SET_EVBIT: return "ioctl UI_SET_EVBIT";
      case UI_SET_KEYBIT: return "ioctl UI_SET_KEYBIT";
      case UI_SET_RELBIT: return "ioctl UI_SET_RELBIT";
      case UI_DEV_CREATE: return "ioctl UI_DEV_CREATE";
      case UI_DEV_DESTROY: return "ioctl UI_DEV_DESTROY";
      default: return "ioctl";
    }
  }
  bool Check(bool ok, const char* call) {
    if (!ok) error_ = std::string(call) + " on " + path_ + ": " + std::strerror(errno);
    return ok;
  }
  int fd_;
  std::string path_;
  std::string error_;
};

// The device and what it holds down; shared by its injectors, gone with the last of them.
class UinputDevice {
public:
  explicit UinputDevice(std::unique_ptr<UinputPort> port) : port_(std::move(port)) {}
  ~UinputDevice() {
    std::lock_guard lock(mutex_);
    if (!created_) return;
    std::vector<input_event> releases;
    for (std::uint16_t code : held_) releases.push_back(Event(EV_KEY, code, 0));
    if (!releases.empty()) {
      releases.push_back(Event(EV_SYN, SYN_REPORT, 0));
      (void)port_->Write(releases);  // the kernel releases them anyway once the device goes
    }
    (void)port_->Control(UI_DEV_DESTROY, 0);  // closing the node destroys it as well
  }

  [[nodiscard]] bool Create(const UinputIdentity& identity) {
    std::lock_guard lock(mutex_);
    bool ok = port_->Control(UI_SET_EVBIT, EV_KEY) && port_->Control(UI_SET_EVBIT, EV_REL);
    for (std::uint16_t key : keys_) ok = ok && port_->Control(UI_SET_KEYBIT, key);
    for (std::uint16_t button : kButtons) ok = ok && port_->Control(UI_SET_KEYBIT, button);
    for (std::uint16_t axis : kRelativeAxes) ok = ok && port_->Control(UI_SET_RELBIT, axis);
    if (!ok) return false;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = identity.vendor;
    setup.id.product = identity.product;
    identity.name.copy(setup.name, sizeof setup.name - 1);
    created_ = port_->Setup(setup) && port_->Control(UI_DEV_CREATE, 0);
    return created_;
  }
  std::string Error() const { return port_->Error(); }

  // The kernel drops the events of a key the device did not declare; so does the device.
  bool Declares(std::uint16_t key) const { return std::binary_search(keys_.begin(), keys_.end(), key); }

  void Key(std::uint16_t code, bool down) {
    const input_event group[] = {Event(EV_KEY, code, down ? 1 : 0), Event(EV_SYN, SYN_REPORT, 0)};
    std::lock_guard lock(mutex_);
    if (!Send(group)) return;
    const auto at = std::find(held_.begin(), held_.end(), code);
    if (down && at == held_.end()) held_.push_back(code);
    if (!down && at != held_.end()) held_.erase(at);
  }
  void Wheel(int notches, bool horizontal) {
    const input_event group[] = {
        Event(EV_REL, horizontal ? REL_HWHEEL : REL_WHEEL, notches),
        Event(EV_REL, horizontal ? REL_HWHEEL_HI_RES : REL_WHEEL_HI_RES, notches * kHiResPerNotch),
        Event(EV_SYN, SYN_REPORT, 0)};
    std::lock_guard lock(mutex_);
    (void)Send(group);
  }

private:
  static input_event Event(std::uint16_t type, std::uint16_t code, int value) {
    input_event e{};  // the kernel stamps the time
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
  }
  // A failed write is lost input; the injector's callers have no use for the failure, so it
  // is kept in the port's error only.
  bool Send(std::span<const input_event> group) { return port_->Write(group); }

  const std::vector<std::uint16_t> keys_ = InjectableKeys();  // ascending
  std::mutex mutex_;
  std::unique_ptr<UinputPort> port_;
  bool created_ = false;
  std::vector<std::uint16_t> held_;  // keys and buttons down, in the order pressed
};

class UinputInjector final : public InputInjector {
public:
  UinputInjector(std::shared_ptr<UinputDevice> device, std::shared_ptr<InputInjector> cursor)
      : device_(std::move(device)), cursor_(std::move(cursor)) {}

  void Key(std::uint16_t key, bool down) override {
    if (device_->Declares(key)) device_->Key(key, down);
  }
  void Button(InjectedButton button, bool down) override {
    device_->Key(kButtons[static_cast<std::size_t>(button)], down);
  }
  void Wheel(int notches, bool horizontal) override {
    if (notches) device_->Wheel(notches, horizontal);
  }
  void MoveCursor(int x, int y) override {
    if (cursor_) cursor_->MoveCursor(x, y);
  }

private:
  std::shared_ptr<UinputDevice> device_;
  std::shared_ptr<InputInjector> cursor_;
};

}  // namespace

std::unique_ptr<UinputPort> OpenUinputPort(const char* path, std::string* error) {
  const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::string("open ") + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<FdUinputPort>(fd, path);
}

std::vector<std::unique_ptr<InputInjector>> MakeUinputInjectors(std::unique_ptr<UinputPort> port,
                                                                const UinputIdentity& identity, int count,
                                                                std::shared_ptr<InputInjector> cursor,
                                                                std::string* error) {
  auto device = std::make_shared<UinputDevice>(std::move(port));
  if (!device->Create(identity)) {
    if (error) *error = device->Error();
    return {};
  }
  std::vector<std::unique_ptr<InputInjector>> injectors;
  for (int i = 0; i < count; ++i) injectors.push_back(std::make_unique<UinputInjector>(device, cursor));
  return injectors;
}

}  // namespace input
