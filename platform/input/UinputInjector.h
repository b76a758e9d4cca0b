#pragma once
// Input injected through the kernel's uinput: one virtual keyboard-and-mouse device, made
// when the injector is made and gone with it, whose events reach every program of the
// session (X11 and Wayland ones alike) as a real keyboard's and mouse's would.
//
// The device declares the keys of KeyTable.h (the media keys among them), the five
// buttons, relative motion (without it the desktop would not take the device for a mouse),
// and both wheels with their high-resolution forms. Each input is one event group closed by
// SYN_REPORT: a key or button with its value, or a wheel's notches with the same turn in
// 1/120 notches. The device keeps what is held down and, when it goes (the program ends or
// the injector is dropped), releases all of it in one group before it is destroyed; if the
// program dies instead, the kernel releases what the device held when its descriptor closes.
//
// The device cannot place the cursor (its motion is relative): MoveCursor goes to the
// `cursor` injector given (the display's own), or nowhere.
//
// Several injectors may share one device (MakeUinputInjectors), each used by one thread at
// a time: the device serialises their writes.

#include <linux/uinput.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/input/InputInjector.h"

namespace input {

// What the device is made through: the uinput node's ioctls and writes. Each call says
// whether it worked; `Error` names the failing call of the last failure.
class UinputPort {
public:
  virtual ~UinputPort() = default;
  // The requests that take an integer: UI_SET_EVBIT, UI_SET_KEYBIT, UI_SET_RELBIT,
  // UI_DEV_CREATE and UI_DEV_DESTROY (value 0).
  [[nodiscard]] virtual bool Control(unsigned long request, int value) = 0;
  [[nodiscard]] virtual bool Setup(const uinput_setup& setup) = 0;
  [[nodiscard]] virtual bool Write(std::span<const input_event> events) = 0;
  virtual std::string Error() const = 0;
};

inline constexpr const char* kUinputPath = "/dev/uinput";

// The uinput node opened for writing (close-on-exec, non-blocking); null with the failing
// call's text in `error`.
std::unique_ptr<UinputPort> OpenUinputPort(const char* path, std::string* error);

// The device's name and identity as the desktop lists it.
struct UinputIdentity {
  std::string name;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
};

// `count` injectors sharing one new device on `port`; none, with the failing call in
// `error`, when the device cannot be made.
std::vector<std::unique_ptr<InputInjector>> MakeUinputInjectors(std::unique_ptr<UinputPort> port,
                                                                const UinputIdentity& identity, int count,
                                                                std::shared_ptr<InputInjector> cursor,
                                                                std::string* error);

}  // namespace input
