// The macro player on the manual clock with a recording injector: passes, pauses, the
// long-press repeat, stopping and the release of what is held.

#include "brennic/actions/MacroPlayer.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <atomic>
#include <initializer_list>
#include <thread>

#include "brennic/actions/KeyCodes.h"
#include "brennic/actions/MacroThread.h"
#include "platform/input/RecordingInputInjector.h"

namespace {

using namespace brennic;
using input::InjectedButton;
using input::InjectedInput;
using Kind = input::InjectedInput::Kind;

// One macro event as the tests write it. State 1 presses and 2 releases, and pauseMs is the wait
// after the step: {4, 1, 20} followed by {4, 2, 0} presses at 0 ms and releases at 20 ms.
struct Step {
  std::uint8_t key;
  std::uint8_t state;
  std::uint16_t pauseMs;
};

// The value-initialized record starts with eventCount at 0, and the count then serves as the write
// index. Nothing here checks the capacity of `events`, so a longer step list needs a look at its
// size first.
ButtonRecord Macro(std::initializer_list<Step> steps, int repeat) {
  ButtonRecord record{};
  record.type = kFunctionMacro;
  record.repeatCount = repeat;
  for (const Step& s : steps) record.events[record.eventCount++] = {s.key, s.state, s.pauseMs};
  return record;
}

// (kind, code, down, at ms) as one comparable line.
struct Input {
  Kind kind;
  int code;
  bool down;
  std::int64_t atMs;
  bool operator==(const Input&) const = default;
};
// gtest prints both sides of a failed comparison through this operator; without it a mismatch
// would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Input& i) {
  return os << (i.kind == Kind::kKey ? "key " : "button ") << i.code << (i.down ? " down @" : " up @") << i.atMs;
}
// The key a macro step's key code (a HID usage) is injected as.
Input KeyAt(int usage, bool down, std::int64_t at) {
  // Takes two table steps: usage to virtual key, then side-specific modifier to generic one. 0xE0
  // becomes 162 and then 17, while 0x04 becomes 'A' and stays so. Expectations therefore follow
  // the translation functions, whose own values are pinned in the key code tests.
  return {Kind::kKey, GenericModifier(VirtualKeyOfKeyCode(static_cast<std::uint8_t>(usage))), down, at};
}

class MacroPlayerTest : public ::testing::Test {
protected:
  // Times are whole milliseconds on the manual clock, fractions cut off. The clock is not reset
  // between plays, so a test that plays several macros has to subtract the time at which each
  // began.
  std::vector<Input> Played() const {
    std::vector<Input> out;
    for (const InjectedInput& i : injector.Inputs()) {
      out.push_back({i.kind, i.code, i.down, std::chrono::duration_cast<sys::Millis>(i.at).count()});
    }
    return out;
  }
  // Plays to the end on the calling thread; sleeps only move the manual clock, so the recording is
  // complete on return. The ASSERT leaves this helper alone, not the test that called it.
  void Play(const ButtonRecord& macro) {
    ASSERT_EQ(player.StartOrStop(macro), MacroPlayer::Request::kPlay);
    player.Play();
    EXPECT_FALSE(player.Playing());
  }
  // Asks for a stop at the end of the sleep that reaches `at` ms.
  void StopAt(std::int64_t at) {
    // The condition is "at or after", so the request is repeated at every later sleep, including
    // those between releases. A time that no sleep hits exactly takes effect at the next one: 600
    // with sleeps ending at 599 and 632 stops at 632.
    clock.SetSleepHook([this, at](sys::Duration total) {
      if (std::chrono::duration_cast<sys::Millis>(total).count() >= at) player.RequestStop();
    });
  }

  // The clock is declared first because the injector and the player are both constructed on it,
  // and members are destroyed in the reverse order.
  sys::ManualClock clock;
  input::RecordingInputInjector injector{clock};
  MacroPlayer player{clock, injector};
};

// Traces the running sum of the pauses: press at 0, release at 20, then 1 ms for the zero pause
// gives 21, and 51, 61 and 66 follow. A repeat count of 0 still gives one pass.
TEST_F(MacroPlayerTest, RepeatZeroPlaysOnceWithEachPause) {
  // A pause of 0 is 1 ms; codes 240..244 are the mouse buttons.
  Play(Macro({{0x04, 1, 20}, {0x04, 2, 0}, {240, 1, 30}, {240, 2, 10}, {244, 1, 5}, {244, 2, 5}}, 0));
  EXPECT_EQ(Played(), (std::vector<Input>{KeyAt(4, true, 0),
                                          KeyAt(4, false, 20),
                                          {Kind::kButton, int(InjectedButton::kLeft), true, 21},
                                          {Kind::kButton, int(InjectedButton::kLeft), false, 51},
                                          {Kind::kButton, int(InjectedButton::kExtra1), true, 61},
                                          {Kind::kButton, int(InjectedButton::kExtra1), false, 66}}));
  // The pause after the last step is slept as well, although nothing follows it: 20 + 1 + 30 + 10
  // + 5 + 5 = 71.
  EXPECT_EQ(clock.TotalSleptMs(), 71);
}

// An injector whose chosen injection takes a long time to go through, as a stalled display
// connection would: the clock moves on before the input lands.
class StallingInjector final : public input::InputInjector {
public:
  // `stalledCall` counts from 0 over keys and buttons together, so 2 delays the third input
  // whichever kind it is.
  StallingInjector(sys::ManualClock& clock, std::size_t stalledCall, sys::Duration stall)
      : clock_(clock), recorder_(clock), stalledCall_(stalledCall), stall_(stall) {}
  void Key(std::uint16_t key, bool down) override {
    // The clock has to advance before the recorder is called, since the recorder stamps the input
    // with the time it sees. The other order would record the stalled input as punctual.
    if (calls_++ == stalledCall_) clock_.Advance(stall_);
    recorder_.Key(key, down);
  }
  void Button(input::InjectedButton button, bool down) override {
    if (calls_++ == stalledCall_) clock_.Advance(stall_);
    recorder_.Button(button, down);
  }
  // Wheel and cursor calls are dropped without being counted, so they would not shift the index of
  // the stalled call.
  void Wheel(int, bool) override {}
  void MoveCursor(int, int) override {}
  std::vector<std::int64_t> TimesMs() const {
    std::vector<std::int64_t> out;
    for (const InjectedInput& i : recorder_.Inputs())
      out.push_back(std::chrono::duration_cast<sys::Millis>(i.at).count());
    return out;
  }

private:
  sys::ManualClock& clock_;
  input::RecordingInputInjector recorder_;
  std::size_t calls_ = 0;
  std::size_t stalledCall_;
  sys::Duration stall_;
};

TEST(MacroPlayerTiming, EachPauseCountsFromThePreviousInjectionAfterAStall) {
  sys::ManualClock clock;
  // The third input is due at 20 + 30 = 50 ms and lands at 3050. The next pauses of 40, 50 and 60
  // ms then give 3090, 3140 and 3200. A player that kept to its original timetable would fire the
  // remaining steps in a burst to catch up.
  StallingInjector injector(clock, 2, sys::Millis(3000));  // the third input lands 3 s late
  MacroPlayer player(clock, injector);
  ASSERT_EQ(player.StartOrStop(
                Macro({{0x04, 1, 20}, {0x04, 2, 30}, {0x05, 1, 40}, {0x05, 2, 50}, {0x06, 1, 60}, {0x06, 2, 10}}, 1)),
            MacroPlayer::Request::kPlay);
  player.Play();
  // The lateness is not carried over: after the stalled step every pause is whole again.
  EXPECT_EQ(injector.TimesMs(), (std::vector<std::int64_t>{0, 20, 3050, 3090, 3140, 3200}));
}

// One pass lasts 10 + 10 = 20 ms and the next starts with no extra gap, so the third begins at 40
// ms. Its press is input 4, after two passes of two inputs.
TEST_F(MacroPlayerTest, RepeatCountPlaysThePassesBackToBack) {
  Play(Macro({{0x05, 1, 10}, {0x05, 2, 10}}, 3));
  const auto played = Played();
  ASSERT_EQ(played.size(), 6u);
  EXPECT_EQ(played[4], KeyAt(5, true, 40));
}

TEST_F(MacroPlayerTest, LongPressRepeatsTheKeyEvery33MsAfterHalfASecond) {
  // A pause longer than half a second after a press counts as a long press. The second step's
  // release is what ends the repeat here.
  Play(Macro({{0x1A, 1, 2000}, {0x1A, 2, 10}}, 1));
  const auto played = Played();
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ(played.front(), KeyAt(0x1A, true, 0));
  // The 1500 ms left after the first half second are not a multiple of 33. 45 steps cover only
  // 1485 ms, so a 46th is taken and the release comes at 500 + 1518 = 2018 ms rather than at 2000.
  EXPECT_EQ(played.back(), KeyAt(0x1A, false, 500 + 46 * 33));
  // In between: up/down pairs, the first at 500 ms, then every 33 ms; 1500 ms in 33 ms steps.
  const std::vector<Input> pairs(played.begin() + 1, played.end() - 1);
  ASSERT_EQ(pairs.size(), 2u * 46);
  for (std::size_t n = 0; n < 46; ++n) {
    SCOPED_TRACE(n);
    const std::int64_t at = 500 + 33 * static_cast<std::int64_t>(n);
    // Up and down of a pair carry the same time: the key is let go and pressed again without a
    // wait, and it is held between pairs. That is why the final release is still needed.
    EXPECT_EQ(pairs[2 * n], KeyAt(0x1A, false, at));
    EXPECT_EQ(pairs[2 * n + 1], KeyAt(0x1A, true, at));
  }
}

// A stop ends the wait under way, and the next step of the macro is not injected. In the first
// case the stop arrives at 20 ms, just when key 6 was due, so only 5 and 4 are held and released.
TEST_F(MacroPlayerTest, StopReleasesWhatIsHeldMostRecentFirst50MsApart) {
  struct Case {
    const char* when;
    ButtonRecord macro;
    std::int64_t stopAt;
    std::vector<Input> fromStop;  // everything injected from the stop on
  };
  // Three presses 10 ms apart, two passes; the macro releases nothing itself.
  const ButtonRecord presses = Macro({{4, 1, 10}, {5, 1, 10}, {6, 1, 10}}, 2);
  // The second case needs the list of held keys to survive the end of a pass. In the third,
  // repeats fall at 500, 533, 566, 599 and 632 ms, so a stop asked for at 600 shows at 632: that
  // pair is completed and the release follows at once.
  const Case cases[] = {
      {"within the first pass", presses, 20, {KeyAt(5, false, 20), KeyAt(4, false, 70)}},
      {"at the first step of the second pass: keys of the first are released too",
       presses,
       30,
       {KeyAt(6, false, 30), KeyAt(5, false, 80), KeyAt(4, false, 130)}},
      {"in a long-press repeat: the pair under way ends, then the release",
       Macro({{7, 1, 2000}, {7, 2, 10}}, 1),
       600,
       {KeyAt(7, false, 632), KeyAt(7, true, 632), KeyAt(7, false, 632)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    injector.Clear();
    // The stop hook compares against the total slept, which must start from 0 for each case. The
    // clock itself runs on, hence the separate `start` that is subtracted below.
    clock.ClearSleeps();
    const std::int64_t start = clock.NowMs();
    StopAt(c.stopAt);
    Play(c.macro);
    std::vector<Input> fromStop;
    for (Input i : Played()) {
      i.atMs -= start;
      if (i.atMs >= c.stopAt) fromStop.push_back(i);
    }
    EXPECT_EQ(fromStop, c.fromStop);
    clock.SetSleepHook(nullptr);
  }
}

// The releases begin once the pause after the last step is over. With 0xE1 at 0 and 5 at 10, that
// pause ends at 20: key 5 goes up there and 0xE1 50 ms later, at 70.
TEST_F(MacroPlayerTest, WhatAMacroLeavesDownIsReleasedWhenItEnds) {
  struct Case {
    const char* what;
    ButtonRecord macro;
    std::vector<Input> played;
  };
  // Times are relative to the start of the case. The release at 10 is the end of the single
  // press's 10 ms pause.
  const Input leftDown{Kind::kButton, int(InjectedButton::kLeft), true, 0};
  const Input leftUp{Kind::kButton, int(InjectedButton::kLeft), false, 10};
  const Case cases[] = {
      {"Ctrl down, a down, a up",
       Macro({{0xE0, 1, 10}, {0x04, 1, 10}, {0x04, 2, 10}}, 1),
       {KeyAt(0xE0, true, 0), KeyAt(4, true, 10), KeyAt(4, false, 20), KeyAt(0xE0, false, 30)}},
      {"two keys left down: the most recent first, 50 ms apart",
       Macro({{0xE1, 1, 10}, {0x05, 1, 10}}, 1),
       {KeyAt(0xE1, true, 0), KeyAt(5, true, 10), KeyAt(5, false, 20), KeyAt(0xE1, false, 70)}},
      {"a mouse button", Macro({{240, 1, 10}}, 1), {leftDown, leftUp}},
      {"a macro that lets go of everything itself",
       Macro({{0x04, 1, 10}, {0x04, 2, 10}}, 1),
       {KeyAt(4, true, 0), KeyAt(4, false, 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    injector.Clear();
    const std::int64_t start = clock.NowMs();
    Play(c.macro);
    std::vector<Input> played = Played();
    for (Input& i : played) i.atMs -= start;
    EXPECT_EQ(played, c.played);
  }
}

TEST_F(MacroPlayerTest, SecondPressWhilePlayingStopsInsteadOfStarting) {
  const ButtonRecord first = Macro({{4, 1, 10}, {4, 2, 10}}, 1);
  const ButtonRecord other = Macro({{9, 1, 10}}, 1);
  ASSERT_EQ(player.StartOrStop(first), MacroPlayer::Request::kPlay);
  // The player counts as busy from the first StartOrStop, before Play has run. Any further macro,
  // even a different one, is then a request to stop and is not queued.
  EXPECT_EQ(player.StartOrStop(other), MacroPlayer::Request::kStop);
  EXPECT_TRUE(player.StopRequested());
  player.Play();  // the posted play finds the stop request: nothing is typed
  EXPECT_TRUE(injector.Inputs().empty());

  // The player is idle again here, so these answers come from the record itself: one without
  // events, and one whose type is not a macro. Neither starts anything.
  ButtonRecord empty = first;
  empty.eventCount = 0;
  EXPECT_EQ(player.StartOrStop(empty), MacroPlayer::Request::kNone);
  ButtonRecord key = first;
  key.type = kFunctionKey;
  EXPECT_EQ(player.StartOrStop(key), MacroPlayer::Request::kNone);
}

TEST(MacroThreadTest, PlaysOnItsOwnThreadAndQuits) {
  sys::ManualClock clock;
  input::RecordingInputInjector injector{clock};
  MacroPlayer player{clock, injector};
  MacroThread thread(player);
  ASSERT_TRUE(thread.Start());
  // The player is already marked as playing when this returns, so the wait below cannot end before
  // the other thread has picked the macro up.
  ASSERT_EQ(thread.StartOrStop(Macro({{4, 1, 10}, {4, 2, 10}}, 2)), MacroPlayer::Request::kPlay);
  while (player.Playing()) std::this_thread::yield();
  thread.Quit();
  // Two passes of two steps. The count is read after the thread has quit, when nothing injects any
  // more.
  EXPECT_EQ(injector.Inputs().size(), 4u);
}

TEST(MacroThreadTest, PlaysWithThePreciseTimerSlack) {
  // What the thread that injects asks of the kernel's timers.
  struct SlackProbe final : input::InputInjector {
    // Timer slack belongs to a thread, and prctl reports that of its caller. The question
    // therefore has to be asked inside the injection, not from the test's thread.
    void Key(std::uint16_t, bool) override { slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0); }
    void Button(input::InjectedButton, bool) override {}
    void Wheel(int, bool) override {}
    void MoveCursor(int, int) override {}
    // Written by the macro thread and read by the test, hence atomic. -1 stands for "no key came",
    // which a real slack value cannot be.
    std::atomic<int> slack{-1};
  } probe;
  sys::ManualClock clock;
  MacroPlayer player{clock, probe};
  MacroThread thread(player);
  ASSERT_TRUE(thread.Start());
  // The macro never releases its key, so the player does so at the end and Key runs twice; the
  // later reading is the one kept.
  ASSERT_EQ(thread.StartOrStop(Macro({{4, 1, 10}}, 1)), MacroPlayer::Request::kPlay);
  while (player.Playing()) std::this_thread::yield();
  thread.Quit();
  // A thread that got real-time scheduling has no slack at all.
  EXPECT_GE(probe.slack, 0) << "the key was not injected";
  // An upper bound rather than equality, because 0 is a valid result too.
  EXPECT_LE(probe.slack, sys::kPreciseTimerSlack.count());
}

}  // namespace
