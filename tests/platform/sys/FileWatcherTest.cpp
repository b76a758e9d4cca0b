/*
 * Checks that a watcher reports changes to one file and ignores others in the same folder. The
 * callback only raises a counter, which the test polls with a time limit. The steps build on each
 * other: the file is created by a rename, rewritten in place, removed, and written again after
 * Stop().
 */
#include "platform/sys/FileWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sys/AtomicFile.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

// Waits (at most two seconds) for the count to reach `n`.
bool Reaches(const std::atomic<int>& count, int n) {
  for (int i = 0; i < 400 && count.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Read again after the loop, so a change during the last sleep still counts.
  return count.load() >= n;
}

TEST(FileWatcher, SeesTheFileWrittenReplacedAndRemovedButNotItsNeighbours) {
  testing_files::TempDir dir;
  const auto file = dir / "state.txt";
  std::atomic<int> changes{0};
  sys::FileWatcher watcher;
  ASSERT_TRUE(watcher.Start(file, [&] { changes.fetch_add(1); })) << watcher.LastError();

  testing_files::WriteAll(dir / "other.txt", "x");
  ASSERT_TRUE(sys::WriteFileAtomically(dir / "other2.txt", "y"));
  // An event that should not come cannot be waited for, so a wrong one gets 50 ms to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(changes.load(), 0);

  ASSERT_TRUE(sys::WriteFileAtomically(file, "replaced by a rename"));
  EXPECT_TRUE(Reaches(changes, 1));
  // One write may be reported more than once, so later steps ask for at least one more than the
  // count so far, not for an exact number.
  const int seen = changes.load();
  testing_files::WriteAll(file, "written in place");
  EXPECT_TRUE(Reaches(changes, seen + 1));
  const int before = changes.load();
  std::filesystem::remove(file);
  EXPECT_TRUE(Reaches(changes, before + 1));

  watcher.Stop();
  const int stopped = changes.load();
  testing_files::WriteAll(file, "after the stop");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(changes.load(), stopped);
}

}  // namespace
