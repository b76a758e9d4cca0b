// The configuration tool's side of the shared block: a change is written with the flags of what
// it altered, and one that is refused, alters nothing or finds the mutex held writes nothing.

#include "brennic/settings/SharedChange.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <future>
#include <thread>

#include "brennic/common/MonitorMessages.h"
#include "platform/sys/NamedObject.h"

namespace brennic {
namespace {

using namespace std::chrono_literals;

// Checks ChangeSharedBlock against a shared block that each test creates under a private runtime
// folder. The fixture points XDG_RUNTIME_DIR at that folder, publishes a block of new profiles
// with one change flag already raised, and reads copies back through Shared. The test makes one
// real change, then shows that a refused or empty change leaves the bytes alone, and finally holds
// the settings mutex on another thread to get a busy result.
class SharedChangeTest : public ::testing::Test {
protected:
  SharedChangeTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "shared-change.XXXXXX").string();
    // mkdtemp fills in the pattern's own buffer. A failure is kept as an empty name, because a
    // constructor cannot use a fatal assertion; SetUp makes it.
    runtime_ = ::mkdtemp(pattern.data()) ? pattern : "";
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  ~SharedChangeTest() override {
    // The mapping is closed first, while the variable and folder it was created under are still in
    // place.
    mapping_.reset();
    old_ ? ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
    // With an error code, remove_all reports failures without throwing, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
  }
  void SetUp() override {
    ASSERT_FALSE(runtime_.empty());
    mapping_ = sys::SharedMapping::Create(kSharedSettingsName, sizeof(SettingsBlock), nullptr, nullptr);
    ASSERT_TRUE(mapping_);
    auto block = std::make_unique<SettingsBlock>();
    ResetSettings(*block);
    for (int p = 0; p < kProfileCount; ++p) NewProfile(block->profiles[p], p);
    block->currentProfile = 0;
    block->buttonChanged[3] = 1;  // another program's change, not yet written
    ASSERT_TRUE(mapping_->Write({reinterpret_cast<const std::uint8_t*>(block.get()), sizeof *block}));
  }
  std::unique_ptr<SettingsBlock> Shared() {
    auto block = std::make_unique<SettingsBlock>();
    EXPECT_TRUE(mapping_->Read({reinterpret_cast<std::uint8_t*>(block.get()), sizeof *block}));
    return block;
  }

  std::string runtime_;
  std::optional<std::string> old_;
  std::unique_ptr<sys::SharedMapping> mapping_;
};

TEST_F(SharedChangeTest, AChangeIsWrittenWithItsFlagsAndNothingElseWritesAnything) {
  // The callback edits fields only, so the flag expected below has to be raised by
  // ChangeSharedBlock. Returning an empty optional accepts the edit; returning text refuses it.
  const SharedResult done = ChangeSharedBlock([](SettingsBlock& b) -> std::optional<std::string> {
    b.profiles[2].PollingRate = 0;
    SetFieldText(b.profiles[2].ProFileName, "Racing");
    return std::nullopt;
  }, 1s);
  EXPECT_EQ(done.outcome, SharedOutcome::kDone) << done.problem;
  auto after = Shared();
  EXPECT_EQ(after->profiles[2].PollingRate, 0);
  EXPECT_EQ(FieldText(after->profiles[2].ProFileName), "Racing");
  EXPECT_EQ(after->performanceChanged[2], 1u);
  EXPECT_EQ(after->buttonChanged[3], 1u);  // kept
  // The name changed too, but it belongs to the monitor alone and raises no flag.
  EXPECT_EQ(after->performanceChanged[0] + after->reportChanged[2] + after->currentProfileChanged, 0u);

  struct Case {
    BlockChange change;
    SharedOutcome outcome;
  };
  const Case cases[] = {
      {[](SettingsBlock&) -> std::optional<std::string> { return "no"; }, SharedOutcome::kRefused},
      {[](SettingsBlock& b) -> std::optional<std::string> {
         b.profiles[2].PollingRate = 0;  // what it is already
         return std::nullopt;
       },
       SharedOutcome::kUnchanged},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeSharedBlock(c.change, 1s).outcome, c.outcome);
    EXPECT_EQ(std::memcmp(Shared().get(), after.get(), sizeof *after), 0);
  }

  // Held by another for the whole wait: busy, and the change does not run.
  bool existed = false;
  auto other = sys::NamedMutex::Create(kSettingsMutexName, &existed, nullptr);
  std::promise<void> held, finished;
  // The lock is taken and released on a second thread, so the call on this one meets a holder
  // other than itself.
  std::thread holder([&] {
    EXPECT_EQ(other->Wait(), sys::NamedMutex::WaitResult::kAcquired);
    held.set_value();
    finished.get_future().wait();
    EXPECT_TRUE(other->Release());
  });
  // Without this wait the change could run before the mutex is taken and succeed.
  held.get_future().wait();
  bool ran = false;
  const SharedResult busy = ChangeSharedBlock([&](SettingsBlock&) -> std::optional<std::string> {
    ran = true;
    return std::nullopt;
  }, 100ms);
  // The holder releases only after this signal, so joining before it would hang.
  finished.set_value();
  holder.join();
  EXPECT_EQ(busy.outcome, SharedOutcome::kBusy);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace brennic
