// Which injector the monitor takes: uinput when it can be had, the display's otherwise, a
// forced one or an error; and the program's refusals of an injector it cannot have.

#include "brennic/InjectorChoice.h"

#include <gtest/gtest.h>
#include <linux/uinput.h>

#include <cstdlib>
#include <filesystem>

#include "platform/headless/HeadlessBackend.h"
#include "tests/platform/sys/ProgramRun.h"

namespace brennic {
namespace {

// A uinput node that takes everything and counts the event groups written to it.
class CountingPort final : public input::UinputPort {
public:
  // The count is held by reference because the port is handed over to the chooser, while the test
  // reads the number afterwards.
  CountingPort(int& writes, bool failCreate) : writes_(writes), failCreate_(failCreate) {}
  // Only the creation request can fail. A refusing node thus opens and takes its setup first, and
  // the chooser has to cope with a failure at the last step.
  bool Control(unsigned long request, int) override { return !(failCreate_ && request == UI_DEV_CREATE); }
  bool Setup(const uinput_setup&) override { return true; }
  // One call counts once, however many events its span holds.
  bool Write(std::span<const input_event>) override {
    ++writes_;
    return true;
  }
  std::string Error() const override { return "ioctl UI_DEV_CREATE on /dev/uinput: Operation not permitted"; }

private:
  int& writes_;
  bool failCreate_;
};

TEST(InjectorChoice, TheCommandLineComesBeforeTheVariable) {
  struct Case {
    InjectorKind line;
    const char* variable;
    std::optional<InjectorKind> kind;
  };
  using K = InjectorKind;
  // A null and an empty variable both leave the choice automatic. The names are case-sensitive, so
  // UINPUT is refused, and a bogus variable does no harm once the command line has named an
  // injector.
  const Case cases[] = {
      {K::kAuto, nullptr, K::kAuto},     {K::kAuto, "", K::kAuto},          {K::kAuto, "uinput", K::kUinput},
      {K::kAuto, "xtest", K::kXTest},    {K::kXTest, "uinput", K::kXTest},  {K::kUinput, "bogus", K::kUinput},
      {K::kAuto, "bogus", std::nullopt}, {K::kAuto, "UINPUT", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(RequestedInjector(c.line, c.variable, &error), c.kind) << (c.variable ? c.variable : "null");
    // The error is filled exactly when no kind comes back, so a caller may test either.
    EXPECT_EQ(error.empty(), c.kind.has_value()) << error;
  }
}

TEST(InjectorChoice, UinputWhenItCanBeHadTheDisplaysOtherwiseAndAForcedOneOrNothing) {
  // A missing node fails in the opener; a refusing one opens and fails later, when the device is
  // created. Both must lead to the same fallback or error.
  enum class Node { kOpens, kMissing, kRefusesDevice };
  enum class Took { kUinput, kDisplay, kNothing };
  struct Case {
    const char* name;
    InjectorKind kind;
    bool headless;
    Node node;
    Took took;
    bool opened;         // the node was tried
    const char* said;    // found in the chosen line or the error
  };
  using K = InjectorKind;
  // Automatic choice falls back to the display, a forced uinput does not. With the in-memory
  // desktop the automatic choice leaves the node untried even though it would open, while a forced
  // uinput still tries it.
  const Case cases[] = {
      {"auto, node opens", K::kAuto, false, Node::kOpens, Took::kUinput, true, "uinput"},
      {"auto, no node", K::kAuto, false, Node::kMissing, Took::kDisplay, true, "no uinput: open /dev/uinput"},
      {"auto, device refused", K::kAuto, false, Node::kRefusesDevice, Took::kDisplay, true, "UI_DEV_CREATE"},
      {"auto, in-memory desktop", K::kAuto, true, Node::kOpens, Took::kDisplay, false, "display"},
      {"xtest forced", K::kXTest, false, Node::kOpens, Took::kDisplay, false, "as asked"},
      {"uinput forced, in-memory desktop", K::kUinput, true, Node::kOpens, Took::kUinput, true, "uinput"},
      {"uinput forced, no node", K::kUinput, false, Node::kMissing, Took::kNothing, true,
       "cannot inject through uinput: open /dev/uinput: No such file or directory"},
      {"uinput forced, device refused", K::kUinput, false, Node::kRefusesDevice, Took::kNothing, true,
       "cannot inject through uinput: ioctl UI_DEV_CREATE"},
  };
  for (const Case& c : cases) {
    // A new backend for each case, so that its record of injected input starts empty.
    headless::HeadlessBackend backend;
    int writes = 0;
    bool opened = false;
    const UinputOpener open = [&](std::string* error) -> std::unique_ptr<input::UinputPort> {
      // Set before the outcome is decided, so that a missing node counts as tried too.
      opened = true;
      if (c.node == Node::kMissing) {
        *error = "open /dev/uinput: No such file or directory";
        return nullptr;
      }
      return std::make_unique<CountingPort>(writes, c.node == Node::kRefusesDevice);
    };
    std::string error;
    std::optional<Injectors> injectors = ChooseInjectors(c.kind, c.headless, backend, open, &error);
    EXPECT_EQ(opened, c.opened) << c.name;
    ASSERT_EQ(injectors.has_value(), c.took != Took::kNothing) << c.name << ": " << error;
    if (!injectors) {
      // Without an injector the reason is in the error; with one, the chosen line tells what was
      // taken and, after a fallback, why.
      EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
      continue;
    }
    EXPECT_NE(injectors->chosen.find(c.said), std::string::npos) << c.name << ": " << injectors->chosen;
    // Keys and macro keys are separate injectors, and each is used once to show that both follow
    // the choice.
    injectors->keys->VirtualKey('A', true);
    injectors->macroKeys->Button(input::InjectedButton::kLeft, true);
    injectors->keys->MoveCursor(5, 6);  // uinput's device cannot: the display places the cursor
    const std::size_t recorded = backend.Injected().size();
    if (c.took == Took::kUinput) {
      // With uinput the key and the button make one write each, and the cursor move is the
      // display's single record. Otherwise all three go to the display and the port sees nothing,
      // even when it was opened and then refused.
      EXPECT_EQ(writes, 2) << c.name;
      EXPECT_EQ(recorded, 1u) << c.name;
    } else {
      EXPECT_EQ(writes, 0) << c.name;
      EXPECT_EQ(recorded, 3u) << c.name;
    }
  }
}

TEST(InjectorChoice, TheMonitorRefusesAnInjectorItCannotHave) {
  // The expected messages quote a failed open, which a machine with the node would not give.
  if (std::filesystem::exists(input::kUinputPath)) GTEST_SKIP() << "this machine has " << input::kUinputPath;
  struct Case {
    std::vector<std::string> args;
    const char* variable;
    const char* said;
  };
  // The first case forces uinput on the command line, the second through the variable, and both
  // must end in the same message. The third names the value that was not understood.
  const Case cases[] = {
      {{"--headless", "--injector=uinput"}, nullptr,
       "brennic: cannot inject through uinput: open /dev/uinput: No such file or directory\n"},
      {{"--headless"}, "uinput", "brennic: cannot inject through uinput: open /dev/uinput: No such file or directory\n"},
      {{"--headless"}, "evdev", "brennic: BRENNIC_INJECTOR takes uinput or xtest, not: evdev\n"},
  };
  for (const Case& c : cases) {
    const test_support::ProgramResult r =
        test_support::RunProgramCaptured(std::string(BRENNIC_BIN_DIR) + "/brennic", c.args, [&c] {
          if (c.variable) ::setenv(kInjectorVariable, c.variable, 1);
          ::unsetenv("BRENNIC_TRACE");
        });
    EXPECT_EQ(r.status, 1) << c.said;
    // The whole error output is compared, line end included, so a single extra line fails the
    // case.
    EXPECT_EQ(r.err, c.said);
  }
}

}  // namespace
}  // namespace brennic
