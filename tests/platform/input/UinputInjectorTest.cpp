// The uinput injector through its port: the device it declares, the event groups each input
// becomes, and what it lets go of when it goes.

#include "platform/input/UinputInjector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "platform/input/KeyboardLayout.h"

namespace input {
namespace {

// An input_event without its timestamp, so that expected and logged events compare by type, code
// and value alone. The defaulted equality is also what lets whole vectors of Ev be compared.
struct Ev {
  std::uint16_t type;
  std::uint16_t code;
  int value;
  bool operator==(const Ev&) const = default;
};

// GoogleTest prints the events of a failed comparison through this operator, which it finds
// because it stands in the namespace of Ev.
std::ostream& operator<<(std::ostream& os, const Ev& e) {
  return os << '{' << e.type << ',' << e.code << ',' << e.value << '}';
}

constexpr Ev Syn{EV_SYN, SYN_REPORT, 0};

// What the device was told: the setup requests and the event stream, one group per write.
struct PortLog {
  // Sets, so neither the order in which the bits are declared nor a repeated declaration matters
  // to the comparisons.
  std::set<int> evBits, keyBits, relBits;
  std::vector<unsigned long> order;  // UI_DEV_SETUP, UI_DEV_CREATE, UI_DEV_DESTROY as they came
  uinput_setup setup{};
  std::vector<std::vector<Ev>> writes;
  // Joins the groups into one stream, which hides where one write ended and the next began. A test
  // that cares about the grouping has to look at `writes`.
  std::vector<Ev> Events() const {
    std::vector<Ev> all;
    for (const auto& w : writes) all.insert(all.end(), w.begin(), w.end());
    return all;
  }
};

// Fails the test on a request the device has no business making, and on writes before the
// device exists or after it is gone.
class FakePort final : public UinputPort {
public:
  // `failing` is the one request to refuse, and the default 0 matches none of the requests handled
  // here. The log is held by reference and must outlive the port, since the destroy request is
  // logged while the injectors are being torn down.
  FakePort(PortLog& log, unsigned long failing = 0) : log_(log), failing_(failing) {}
  bool Control(unsigned long request, int value) override {
    // Refused before anything is logged, so `order` lists only the steps that succeeded. With
    // UI_DEV_CREATE failing it holds UI_DEV_SETUP alone.
    if (request == failing_) return false;
    switch (request) {
      case UI_SET_EVBIT: log_.evBits.insert(value); break;
      case UI_SET_KEYBIT: log_.keyBits.insert(value); break;
      case UI_SET_RELBIT: log_.relBits.insert(value); break;
      case UI_DEV_CREATE:
      case UI_DEV_DESTROY: log_.order.push_back(request); break;
      default: ADD_FAILURE() << "unexpected ioctl " << request; return false;
    }
    return true;
  }
  bool Setup(const uinput_setup& setup) override {
    // Setup does not pass through Control, so the planned failure has to be checked here as well.
    if (failing_ == UI_DEV_SETUP) return false;
    log_.order.push_back(UI_DEV_SETUP);
    log_.setup = setup;
    return true;
  }
  bool Write(std::span<const input_event> events) override {
    // The complete history is compared, not just its last entry: a write before the create, after
    // the destroy, or after a second setup fails the test.
    EXPECT_EQ(log_.order, (std::vector<unsigned long>{UI_DEV_SETUP, UI_DEV_CREATE})) << "write outside the device's life";
    std::vector<Ev> group;
    for (const input_event& e : events) group.push_back({e.type, e.code, e.value});
    log_.writes.push_back(group);
    return true;
  }
  std::string Error() const override { return "ioctl failed"; }

private:
  PortLog& log_;
  unsigned long failing_;
};

// Declare the PortLog before the injectors made from it: locals are destroyed in reverse order, so
// the log is then still alive when the last injector sends its destroy request.
std::vector<std::unique_ptr<InputInjector>> Make(PortLog& log, int count = 1, unsigned long failing = 0,
                                                 std::string* error = nullptr) {
  return MakeUinputInjectors(std::make_unique<FakePort>(log, failing), {"test device", 0x1234, 0x5678}, count,
                             nullptr, error);
}

TEST(UinputInjectorTest, DeclaresAVirtualKeyboardAndMouseBeforeMakingIt) {
  PortLog log;
  {
    // The inner scope ends the only injector, so that the destroy request is already in the log
    // for the checks below.
    auto injectors = Make(log);
    ASSERT_EQ(injectors.size(), 1u);
    EXPECT_EQ(log.order, (std::vector<unsigned long>{UI_DEV_SETUP, UI_DEV_CREATE}));
  }
  EXPECT_EQ(log.order.back(), static_cast<unsigned long>(UI_DEV_DESTROY));
  // Event types and axes must match exactly, so an extra one fails too. The keys below are only
  // checked for being present, and more may be declared.
  EXPECT_EQ(log.evBits, (std::set<int>{EV_KEY, EV_REL}));
  EXPECT_EQ(log.relBits, (std::set<int>{REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES}));
  for (int key : {KEY_A, KEY_LEFTCTRL, KEY_LEFTMETA, KEY_F12, KEY_KPENTER, KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_MUTE,
                  KEY_PLAYPAUSE, KEY_NEXTSONG, KEY_PREVIOUSSONG, KEY_STOPCD, BTN_LEFT, BTN_RIGHT, BTN_MIDDLE,
                  BTN_SIDE, BTN_EXTRA}) {
    EXPECT_TRUE(log.keyBits.count(key)) << "key " << key;
  }
  EXPECT_EQ(log.setup.id.bustype, BUS_VIRTUAL);
  EXPECT_EQ(log.setup.id.vendor, 0x1234);
  EXPECT_STREQ(log.setup.name, "test device");
  EXPECT_TRUE(log.writes.empty()) << "nothing held, nothing released";
}

// The kernel drops events of keys a device did not declare: every key of the layout must
// reach the stream, and only as a declared key.
TEST(UinputInjectorTest, EveryKeyOfTheLayoutIsADeclaredKey) {
  PortLog log;
  auto injectors = Make(log);
  for (std::uint16_t vk = 1; vk < 256; ++vk) {
    // Numbers the layout has no scan code for are skipped, as no event is expected of them.
    if (!ScanCodeOfVirtualKey(vk)) continue;
    const std::size_t before = log.writes.size();
    injectors[0]->VirtualKey(vk, true);
    injectors[0]->VirtualKey(vk, false);
    // Press and release are one write each, so the press sits at index `before`. This has to be an
    // ASSERT: if the key was dropped, the next line would read past the end of `writes`.
    ASSERT_EQ(log.writes.size(), before + 2) << "virtual key " << vk << " was dropped";
    const Ev press = log.writes[before][0];
    EXPECT_TRUE(log.keyBits.count(press.code)) << "virtual key " << vk << " gives undeclared key " << press.code;
  }
}

// `events` is the flat stream expected over all writes of the case, and an empty list means the
// input must write nothing.
struct InputCase {
  const char* name;
  std::function<void(InputInjector&)> input;
  std::vector<Ev> events;
};

TEST(UinputInjectorTest, EachInputIsAnEventGroup) {
  const InputCase cases[] = {
      {"key a",
       [](InputInjector& i) {
         i.VirtualKey('A', true);
         i.VirtualKey('A', false);
       },
       {{EV_KEY, KEY_A, 1}, Syn, {EV_KEY, KEY_A, 0}, Syn}},
      {"Ctrl+Shift+Right, modifiers around the key",
       [](InputInjector& i) {
         // The unsided codes 0x11 and 0x10 come out as the left Ctrl and left Shift keys. Each
         // call is a write of its own, so the six calls give six groups.
         for (std::uint16_t vk : {0x11, 0x10, 0x27}) i.VirtualKey(vk, true);
         for (std::uint16_t vk : {0x27, 0x10, 0x11}) i.VirtualKey(vk, false);
       },
       {{EV_KEY, KEY_LEFTCTRL, 1}, Syn, {EV_KEY, KEY_LEFTSHIFT, 1}, Syn, {EV_KEY, KEY_RIGHT, 1}, Syn,
        {EV_KEY, KEY_RIGHT, 0}, Syn, {EV_KEY, KEY_LEFTSHIFT, 0}, Syn, {EV_KEY, KEY_LEFTCTRL, 0}, Syn}},
      {"sided modifier keeps its side",
       [](InputInjector& i) {
         i.VirtualKey(0xA5, true);
         i.VirtualKey(0xA5, false);
       },
       {{EV_KEY, KEY_RIGHTALT, 1}, Syn, {EV_KEY, KEY_RIGHTALT, 0}, Syn}},
      {"volume up",
       [](InputInjector& i) {
         i.VirtualKey(0xAF, true);
         i.VirtualKey(0xAF, false);
       },
       {{EV_KEY, KEY_VOLUMEUP, 1}, Syn, {EV_KEY, KEY_VOLUMEUP, 0}, Syn}},
      {"play/pause", [](InputInjector& i) { i.VirtualKey(0xB3, true); }, {{EV_KEY, KEY_PLAYPAUSE, 1}, Syn}},
      {"wheel step away from the user", [](InputInjector& i) { i.Wheel(1, false); },
       {{EV_REL, REL_WHEEL, 1}, {EV_REL, REL_WHEEL_HI_RES, 120}, Syn}},
      {"two wheel steps towards the user", [](InputInjector& i) { i.Wheel(-2, false); },
       {{EV_REL, REL_WHEEL, -2}, {EV_REL, REL_WHEEL_HI_RES, -240}, Syn}},
      {"tilt step to the left", [](InputInjector& i) { i.Wheel(-1, true); },
       {{EV_REL, REL_HWHEEL, -1}, {EV_REL, REL_HWHEEL_HI_RES, -120}, Syn}},
      {"no notches, no event", [](InputInjector& i) { i.Wheel(0, true); }, {}},
      {"side buttons: back then forward",
       [](InputInjector& i) {
         i.Button(InjectedButton::kExtra1, true);
         i.Button(InjectedButton::kExtra1, false);
         i.Button(InjectedButton::kExtra2, true);
         i.Button(InjectedButton::kExtra2, false);
       },
       {{EV_KEY, BTN_SIDE, 1}, Syn, {EV_KEY, BTN_SIDE, 0}, Syn, {EV_KEY, BTN_EXTRA, 1}, Syn, {EV_KEY, BTN_EXTRA, 0},
        Syn}},
      {"a virtual key without a key is dropped", [](InputInjector& i) { i.VirtualKey(0xF1, true); }, {}},
      {"the cursor cannot be placed by a relative device", [](InputInjector& i) { i.MoveCursor(10, 10); }, {}},
  };
  for (const InputCase& c : cases) {
    // A new log and device for each case, so that a key left down by one case cannot show up in
    // the next.
    PortLog log;
    auto injectors = Make(log);
    c.input(*injectors[0]);
    // Compared while the injector still lives. The play/pause case never releases its key, and the
    // release written when the injectors go would otherwise be part of the stream.
    EXPECT_EQ(log.Events(), c.events) << c.name;
    for (const auto& group : log.writes) EXPECT_EQ(group.back(), Syn) << c.name << ": a group ends with SYN_REPORT";
  }
}

TEST(UinputInjectorTest, WhatIsStillHeldIsReleasedInOneGroupWhenTheLastInjectorGoes) {
  PortLog log;
  auto injectors = Make(log, 2);
  injectors[0]->VirtualKey(0x11, true);  // a key function's Ctrl
  injectors[1]->VirtualKey('X', true);   // a macro's key and button
  injectors[1]->Button(InjectedButton::kLeft, true);
  injectors[1]->VirtualKey('X', false);
  injectors[0].reset();
  // The four writes are Ctrl down, X down, left button down and X up. Resetting the first injector
  // adds none, although the Ctrl it pressed is still held.
  EXPECT_EQ(log.writes.size(), 4u) << "the device outlives the first injector";
  // Emptied so that the teardown's own writes can be counted alone.
  log.writes.clear();
  injectors[1].reset();
  ASSERT_EQ(log.writes.size(), 1u);
  // Held keys belong to the device, not to the injector that pressed them: the last injector lets
  // go of the first one's Ctrl. X is absent because it was already released.
  EXPECT_EQ(log.writes[0], (std::vector<Ev>{{EV_KEY, KEY_LEFTCTRL, 0}, {EV_KEY, BTN_LEFT, 0}, Syn}));
  EXPECT_EQ(log.order.back(), static_cast<unsigned long>(UI_DEV_DESTROY));
}

TEST(UinputInjectorTest, ADeviceThatCannotBeMadeGivesNoInjectorAndTheFailure) {
  // One failure for each stage: declaring the keys, describing the device, creating it. None of
  // them gets as far as a device that would need destroying.
  for (unsigned long failing : {static_cast<unsigned long>(UI_SET_KEYBIT), static_cast<unsigned long>(UI_DEV_SETUP),
                                static_cast<unsigned long>(UI_DEV_CREATE)}) {
    PortLog log;
    std::string error;
    // The returned vector is a temporary that is gone at the end of this statement, so a destroy
    // request sent by its teardown would be in the log before the count below.
    EXPECT_TRUE(Make(log, 2, failing, &error).empty()) << failing;
    EXPECT_EQ(error, "ioctl failed");
    EXPECT_FALSE(std::count(log.order.begin(), log.order.end(), UI_DEV_DESTROY)) << "nothing made, nothing destroyed";
  }
}

TEST(UinputInjectorTest, AMissingNodeNamesTheCall) {
  std::string error;
  // The error text must hold the call, the path and the system's message for the errno.
  EXPECT_EQ(OpenUinputPort("/nonexistent/uinput", &error), nullptr);
  EXPECT_EQ(error, "open /nonexistent/uinput: No such file or directory");
}

}  // namespace
}  // namespace input
