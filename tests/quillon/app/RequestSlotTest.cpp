/*
 * Checks how a slot hands requests from callers to one worker: what it merges, what it refuses and
 * in which order it gives work out. The table test stores requests and drains them on a single
 * thread, comparing the order as text. The other two stop between the calls, to see a poll that is
 * still running and a worker woken by closing.
 */
#include "quillon/app/RequestSlot.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using app::PollKind;
using app::Request;
using app::RequestSlot;

// What the worker takes until nothing waits, as text: "1 3 2:3" (rescan, apply, profile poll).
std::string Drain(RequestSlot& slot) {
  std::string out;
  while (auto t = slot.Take()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(static_cast<int>(t->request));
    if (t->request == Request::Poll) {
      out += ':' + std::to_string(static_cast<int>(t->poll));
      // Ends the poll before finishing the request: until then its kind stays set and the slot
      // refuses another poll.
      slot.EndPoll();
    }
    slot.Finished();
  }
  return out;
}

TEST(RequestSlot, UserRequestsAreNeverLostAndPollsComeLast) {
  struct Case {
    const char* name;
    std::function<void(RequestSlot&)> store;
    const char* taken;
  };
  const Case cases[] = {
      {"a waiting poll does not hold Apply out",
       [](RequestSlot& s) {
         s.StorePoll(PollKind::Profile);
         s.Store(Request::Apply);
       },
       "3 2:3"},
      {"a notification does not cancel a waiting Apply",
       [](RequestSlot& s) {
         s.Store(Request::Apply);
         s.Store(Request::Rescan);
       },
       "3 1"},
      {"a burst of notifications is one rescan",
       [](RequestSlot& s) {
         s.Store(Request::Rescan);
         s.Store(Request::Rescan);
         s.Store(Request::Rescan);
       },
       "1"},
      {"Apply and factory reset both run, in order",
       [](RequestSlot& s) {
         // Run in the order stored, so the text is "4 3", not sorted by number.
         s.Store(Request::FactoryReset);
         s.Store(Request::Apply);
       },
       "4 3"},
      {"a second poll is refused while one waits",
       [](RequestSlot& s) {
         EXPECT_TRUE(s.StorePoll(PollKind::Battery));
         EXPECT_FALSE(s.StorePoll(PollKind::Profile));
       },
       "2:1"},
  };
  for (const Case& c : cases) {
    RequestSlot slot;
    c.store(slot);
    EXPECT_EQ(Drain(slot), c.taken) << c.name;
    EXPECT_TRUE(slot.Idle()) << c.name;
  }
}

TEST(RequestSlot, PollKindStaysSetUntilThePollEnds) {
  RequestSlot slot;
  ASSERT_TRUE(slot.StorePoll(PollKind::Profile));
  auto taken = slot.Take();
  ASSERT_TRUE(taken);
  EXPECT_EQ(slot.CurrentPoll(), PollKind::Profile);
  EXPECT_FALSE(slot.StorePoll(PollKind::Battery));  // still running
  EXPECT_FALSE(slot.Idle());
  slot.EndPoll();
  slot.Finished();
  EXPECT_TRUE(slot.StorePoll(PollKind::Battery));
}

TEST(RequestSlot, CloseWakesTheWorkerAndTakesNothingMore) {
  RequestSlot slot;
  // Starts out holding a value, so the empty result below can only come from the worker.
  std::optional<RequestSlot::Taken> seen{RequestSlot::Taken{}};
  std::thread worker([&] { seen = slot.WaitAndTake(); });
  // May run before or after the worker starts waiting; either way the wait must end empty.
  slot.Close();
  worker.join();
  EXPECT_FALSE(seen);
  slot.Store(Request::Apply);
  EXPECT_FALSE(slot.Take());
}

}  // namespace
