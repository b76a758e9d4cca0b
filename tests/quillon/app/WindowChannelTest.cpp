#include "quillon/app/WindowChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using app::WindowChannel;

// The test's thread plays the window thread: a wake-up is counted, and the loop below runs the
// channel's steps while the worker thread is alive.
class WindowChannelTest : public ::testing::Test {
protected:
  void ServeUntilDone(std::thread& worker) {
    while (!workerDone_) {
      if (wakes_.exchange(0) > 0) channel_.RunPending();
      std::this_thread::yield();
    }
    worker.join();
    channel_.RunPending();
  }
  std::thread Worker(std::function<void()> body) {
    return std::thread([this, body = std::move(body)] {
      body();
      workerDone_ = true;
    });
  }

  std::atomic<int> wakes_{0};
  std::atomic<bool> workerDone_{false};
  std::atomic<bool> windowAlive_{true};
  WindowChannel channel_{[this] {
    if (!windowAlive_) return false;
    ++wakes_;
    return true;
  }};
  std::string log_;  // written on the window thread only
};

// A box the worker waits for comes after the progress steps it posted first, never before.
TEST_F(WindowChannelTest, ACallRunsBehindThePostedStepsAndTheWorkerGoesOnAfterIt) {
  std::atomic<bool> calling{false};
  bool answered = false;
  std::thread worker = Worker([&] {
    channel_.Post([this] { log_ += "25 "; });
    channel_.Post([this] { log_ += "50 "; });
    calling = true;
    answered = channel_.Call([this] { log_ += "box "; });
    channel_.Post([this] { log_ += "enable"; });
  });
  // The window thread is busy elsewhere until the worker already waits for its box.
  while (!calling) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ServeUntilDone(worker);
  EXPECT_TRUE(answered);
  EXPECT_EQ(log_, "25 50 box enable");
  EXPECT_TRUE(channel_.Empty());
}

// A box runs a nested loop, which may dispatch another wake-up: the steps behind the box wait
// for it to end.
TEST_F(WindowChannelTest, ANestedLoopInsideAStepDoesNotRunTheStepsBehindIt) {
  std::thread worker = Worker([&] {
    channel_.Post([this] {
      log_ += "box( ";
      channel_.RunPending();
      log_ += ") ";
    });
    channel_.Post([this] { log_ += "hide"; });
  });
  worker.join();
  channel_.RunPending();
  EXPECT_EQ(log_, "box( ) hide");
}

// On the window's own thread a step runs at once, after what the worker left queued.
TEST_F(WindowChannelTest, OnTheWindowThreadAStepRunsAtOnceAfterTheQueuedOnes) {
  std::thread worker = Worker([&] { channel_.Post([this] { log_ += "queued "; }); });
  worker.join();
  channel_.Post([this] { log_ += "posted "; });
  EXPECT_TRUE(channel_.Call([this] { log_ += "called"; }));
  EXPECT_EQ(log_, "queued posted called");
  EXPECT_TRUE(channel_.Empty());
}

// Without a window, or once closed, nothing runs and a waiting worker is never stuck.
TEST_F(WindowChannelTest, WithoutAWindowOrOnceClosedNothingRunsAndNoCallWaits) {
  struct Case {
    const char* name;
    bool windowAlive;
    bool closed;
  };
  const Case cases[] = {
      {"no window to wake", false, false},
      {"closed", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windowAlive_ = c.windowAlive;
    if (c.closed) channel_.Close();
    bool called = true;
    std::thread worker([&] {
      channel_.Post([this] { log_ += "posted "; });
      called = channel_.Call([this] { log_ += "called"; });
    });
    worker.join();
    channel_.RunPending();
    EXPECT_FALSE(called);
    EXPECT_EQ(log_, "");
    EXPECT_TRUE(channel_.Empty());
  }
}

// Closing releases a worker already waiting for its step.
TEST_F(WindowChannelTest, ClosingReleasesAWaitingCall) {
  std::atomic<bool> answered{true};
  std::thread worker([&] { answered = channel_.Call([this] { log_ += "never"; }); });
  while (wakes_ == 0) std::this_thread::yield();
  channel_.Close();
  worker.join();
  EXPECT_FALSE(answered);
  EXPECT_EQ(log_, "");
}

}  // namespace
