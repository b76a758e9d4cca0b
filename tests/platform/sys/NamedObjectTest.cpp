// Named objects between processes: a second program (named-object-peer) opens, holds,
// abandons and writes them while the test looks on.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/NamedObject.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using testing_files::TempDir;
using WaitResult = sys::NamedMutex::WaitResult;

// named-object-peer running with its input and output on pipes.
class Peer {
public:
  // When a pipe cannot be made, the object stays without a child: pid_ remains -1 and Wait()
  // returns at once.
  explicit Peer(std::vector<std::string> args) {
    int in[2], out[2];
    // The peer must not inherit these descriptors. If it kept the write end of its own input, it
    // would never see the end of that input after CloseInput(). The copies that dup2 makes on 0
    // and 1 do not carry the flag and survive the exec.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      // The pointers lead into the strings of `args`, which is the child's own copy and lives
      // until execv has replaced the program. The list has to end with a null pointer.
      std::vector<char*> argv{const_cast<char*>(NAMED_OBJECT_PEER)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(NAMED_OBJECT_PEER, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Only the parent gets here: the child has either become the peer or left with 127.
    input_ = in[1];
    output_ = out[0];
  }
  // The order matters. A peer still reading its input ends only when that input is closed, so
  // waiting first could block for good. The output is closed last, so the peer can still print
  // while it finishes.
  ~Peer() {
    CloseInput();
    Wait();
    if (output_ != -1) ::close(output_);
  }

  // The next line the peer prints; empty after 5 s or at its end.
  std::string Line() {
    std::string line;
    for (;;) {
      // One read may bring several lines or part of one. After "a\nb" this returns "a" and keeps
      // "b" for the next call; the rest of an unfinished line waits in the buffer for its newline.
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      pollfd p{output_, POLLIN, 0};
      // The 5 s count anew for each chunk, not for the whole line.
      if (::poll(&p, 1, 5000) <= 0) return {};
      char chunk[256];
      const ssize_t n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // The length is one more than the line's because of the added newline. The temporary string
  // lives until the write has returned.
  void Say(const std::string& line) { (void)!::write(input_, (line + "\n").data(), line.size() + 1); }
  void CloseInput() {
    if (input_ != -1) ::close(input_);
    input_ = -1;
  }
  // Waits for the end of the peer; its exit status.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Forgetting the pid makes a second call harmless: a test may wait itself, and the destructor
    // then does not wait for a child that is already collected.
    pid_ = -1;
    return status;
  }

private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
};

// Points XDG_RUNTIME_DIR at a fresh folder for each test. Peers inherit the environment, so they
// look for their objects in the same folder as the test, away from those of the real session.
class NamedObjectTest : public ::testing::Test {
protected:
  NamedObjectTest() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) oldRuntime_ = old;
    // Tells an unset variable from one set to nothing: oldRuntime_ is empty in both cases, but
    // only the first may be unset again.
    hadRuntime_ = old != nullptr;
    ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
  }
  ~NamedObjectTest() override {
    if (hadRuntime_) {
      ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::filesystem::path ObjectPath(const std::string& name) const {
    return runtime_.Path() / "platform-objects" / name;
  }

  // Ready before the constructor's body puts its path into the environment, and removed only after
  // the destructor's body has restored the variable.
  TempDir runtime_;
  std::string oldRuntime_;
  bool hadRuntime_ = false;
};

// Gives the permission bits without the file type, of a link itself and not its target. A path
// that cannot be read gives 0, which matches none of the modes expected here.
mode_t Mode(const std::filesystem::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(NamedObjectTest, ObjectsAreFilesOnlyTheUserCanReach) {
  // Starts as the opposite of what is expected, so a Create that leaves it untouched fails the
  // test.
  bool existed = true;
  std::string error;
  auto mutex = sys::NamedMutex::Create("Guard", &existed, &error);
  ASSERT_TRUE(mutex) << error;
  EXPECT_FALSE(existed);
  EXPECT_EQ(mutex->Path(), ObjectPath("Guard"));
  EXPECT_EQ(Mode(runtime_.Path() / "platform-objects"), 0700u);
  EXPECT_EQ(Mode(ObjectPath("Guard")), 0600u);

  auto mapping = sys::SharedMapping::Create("Block", 39036, &existed, &error);
  ASSERT_TRUE(mapping) << error;
  EXPECT_EQ(std::filesystem::file_size(ObjectPath("Block")), 39036u);
  EXPECT_EQ(Mode(ObjectPath("Block")), 0600u);

  // The name becomes a file name in the folder, so an empty one, a folder reference or one with a
  // slash must not get through.
  for (const char* bad : {"", ".", "..", "a/b", "../escape"}) {
    EXPECT_FALSE(sys::NamedMutex::Create(bad, &existed, &error)) << bad;
    EXPECT_FALSE(sys::SharedMapping::Create(bad, 8, &existed, &error)) << bad;
  }
}

TEST_F(NamedObjectTest, AlreadyExistsOnlyWhileALiveProcessHasItOpen) {
  // A file left by a crash does not count.
  ASSERT_TRUE(sys::NamedObjectFolder(nullptr));
  testing_files::WriteAll(ObjectPath("Single"), "stale");

  bool existed = true;
  std::string error;
  {
    auto first = sys::NamedMutex::Create("Single", &existed, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(existed);
    // A second handle in this process, and another process, both find it.
    auto second = sys::NamedMutex::Create("Single", &existed, &error);
    ASSERT_TRUE(second);
    EXPECT_TRUE(existed);
    Peer peer({"mutex", "Single"});
    // `first` and `second` have the mutex open but have not taken it, so the peer can acquire it
    // at once.
    EXPECT_EQ(peer.Line(), "existed=1 wait=acquired");
    peer.Say("release");
    EXPECT_EQ(peer.Line(), "released=1");
  }
  // Nobody has it open any more; the peer that opened it alone was first.
  Peer alone({"mutex", "Single"});
  EXPECT_EQ(alone.Line(), "existed=0 wait=acquired");
  // `alone` is still running and keeps the mutex open, so this handle comes second.
  auto late = sys::NamedMutex::Create("Single", &existed, &error);
  ASSERT_TRUE(late);
  EXPECT_TRUE(existed);
}

TEST_F(NamedObjectTest, MutexExcludesAnotherProcessUntilItReleases) {
  Peer peer({"mutex", "Lock"});
  // Reading the line also orders the two processes: once it has arrived, the peer holds the mutex
  // and the test may count on that.
  ASSERT_EQ(peer.Line(), "existed=0 wait=acquired");
  bool existed = false;
  auto mutex = sys::NamedMutex::Create("Lock", &existed, nullptr);
  ASSERT_TRUE(mutex);
  EXPECT_TRUE(existed);
  EXPECT_EQ(mutex->Wait(std::chrono::milliseconds(50)), WaitResult::kTimeout);
  peer.Say("release");
  // Waits for the answer, so the release has happened before the next Wait begins.
  EXPECT_EQ(peer.Line(), "released=1");
  EXPECT_EQ(mutex->Wait(std::chrono::milliseconds(2000)), WaitResult::kAcquired);
  // Taken again by the thread that holds it; released as often as taken.
  EXPECT_EQ(mutex->Wait(std::chrono::milliseconds(0)), WaitResult::kAcquired);
  EXPECT_TRUE(mutex->Release());
  EXPECT_TRUE(mutex->Release());
  // Two takes allow two releases; the third finds nothing held and is refused.
  EXPECT_FALSE(mutex->Release());
}

TEST_F(NamedObjectTest, MutexOfAProcessThatDiedHoldingItIsAbandoned) {
  bool existed = false;
  // Opened before the peer starts and kept open past its death, so this handle is there to learn
  // that the owner died.
  auto mutex = sys::NamedMutex::Create("Lock", &existed, nullptr);
  ASSERT_TRUE(mutex);
  {
    Peer dying({"die", "Lock"});
    EXPECT_EQ(dying.Line(), "existed=1 wait=acquired");
    // The process must be gone before the test waits for the mutex; its last line alone does not
    // prove that.
    dying.Wait();
  }
  EXPECT_EQ(mutex->Wait(std::chrono::milliseconds(2000)), WaitResult::kAbandoned);
  // kAbandoned still hands over the mutex, so it has to be released like any other. The next peer
  // then reads "acquired", not "abandoned".
  EXPECT_TRUE(mutex->Release());
  // A proper release leaves nothing behind for the next owner.
  Peer next({"mutex", "Lock"});
  EXPECT_EQ(next.Line(), "existed=1 wait=acquired");
}

TEST_F(NamedObjectTest, MutexIsExclusiveBetweenThreadsOfOneProcess) {
  // Two handles on one name in one process: the owner must be the thread, so a lock that tells
  // only processes apart would not do.
  auto a = sys::NamedMutex::Create("Lock", nullptr, nullptr);
  auto b = sys::NamedMutex::Create("Lock", nullptr, nullptr);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->Wait(), WaitResult::kAcquired);
  // Starts with a result that neither check expects.
  WaitResult other = WaitResult::kFailed;
  std::thread([&] { other = b->Wait(std::chrono::milliseconds(30)); }).join();
  EXPECT_EQ(other, WaitResult::kTimeout);
  // Waits without a limit. Whether this thread is already blocked when `a` is released or comes
  // later, it ends up with the mutex, and it must give it back itself because it is the owner.
  std::thread waiter([&] {
    other = b->Wait();
    if (other == WaitResult::kAcquired) b->Release();
  });
  EXPECT_TRUE(a->Release());
  // Joined before `other` is read, or the two threads would race for it.
  waiter.join();
  EXPECT_EQ(other, WaitResult::kAcquired);
}

TEST_F(NamedObjectTest, MappingIsSharedWithAnotherProcessAndStartsEmptyWhenNobodyHasIt) {
  {
    Peer peer({"map", "Block", "64", "from the peer"});
    // The peer stays alive to the end of this block and keeps the mapping open, hence existed=1
    // for the test's own handle.
    ASSERT_EQ(peer.Line(), "existed=0");
    bool existed = false;
    auto mapping = sys::SharedMapping::Create("Block", 64, &existed, nullptr);
    ASSERT_TRUE(mapping);
    EXPECT_TRUE(existed);
    // Holds exactly the 13 characters of "from the peer": Read fills the buffer it is given, which
    // may be smaller than the mapping of 64 bytes.
    std::uint8_t start[13];
    ASSERT_TRUE(mapping->Read(start));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(start), 13), "from the peer");
  }
  bool existed = true;
  auto fresh = sys::SharedMapping::Create("Block", 64, &existed, nullptr);
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(existed);
  std::uint8_t all[64];
  ASSERT_TRUE(fresh->Read(all));
  // With both sides closed, the name counts as new and the peer's text must be gone, even if its
  // file was still lying there.
  for (std::uint8_t byte : all) ASSERT_EQ(byte, 0);
}

TEST_F(NamedObjectTest, AMappingCutShortByAnotherProgramIsRefusedAndGivenBackItsSize) {
  constexpr std::size_t kSize = 39036;
  auto mapping = sys::SharedMapping::Create("Block", kSize, nullptr, nullptr);
  ASSERT_TRUE(mapping);
  std::vector<std::uint8_t> block(kSize, 0x5A);
  // Cut to nothing, to a short start, and by one byte. The last is the subtle one: byte 39035
  // still lies in a page the file reaches, so touching it raises no signal and only a check of the
  // size can notice.
  for (const off_t cut : {off_t{0}, off_t{10}, static_cast<off_t>(kSize - 1)}) {
    SCOPED_TRACE(cut);
    ASSERT_EQ(::truncate(ObjectPath("Block").c_str(), cut), 0);
    std::string problem;
    EXPECT_FALSE(mapping->Read(block, &problem));  // and no SIGBUS
    EXPECT_NE(problem.find(ObjectPath("Block").string()), std::string::npos) << problem;
    EXPECT_EQ(std::filesystem::file_size(ObjectPath("Block")), kSize);
    // Cut a second time, because the refused Read has already restored the size and Write would
    // find nothing wrong.
    ASSERT_EQ(::truncate(ObjectPath("Block").c_str(), cut), 0);
    EXPECT_FALSE(mapping->Write(block));
    EXPECT_EQ(std::filesystem::file_size(ObjectPath("Block")), kSize);
    // The next exchange finds a whole object again.
    EXPECT_TRUE(mapping->Write(block));
    EXPECT_TRUE(mapping->Read(block));
  }
}

TEST_F(NamedObjectTest, AnObjectWhoseFileWasRemovedIsMadeAgainForTheNextProgram) {
  bool existed = true;
  auto instance = sys::NamedMutex::Create("Single", &existed, nullptr);
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->KeepLinked(nullptr), sys::NamedMutex::LinkState::kLinked);
  // A cleaner removes the whole folder.
  std::filesystem::remove_all(runtime_.Path() / "platform-objects");
  std::string problem;
  // The removed file lives on for this open handle but has no name, so a program starting now
  // would think itself first. KeepLinked gives the name back, together with the folder and both
  // modes.
  EXPECT_EQ(instance->KeepLinked(&problem), sys::NamedMutex::LinkState::kRemade) << problem;
  EXPECT_EQ(Mode(runtime_.Path() / "platform-objects"), 0700u);
  EXPECT_EQ(Mode(ObjectPath("Single")), 0600u);
  Peer second({"mutex", "Single"});
  // The peer finds the remade file counted as open here, so the object is again the one this
  // process holds.
  EXPECT_EQ(second.Line(), "existed=1 wait=acquired");
  // This peer has to end before the next removal, so that `early` alone has the new file open.
  second.CloseInput();
  second.Wait();

  // A program that made it first, between the removal and the check, is told.
  std::filesystem::remove(ObjectPath("Single"));
  Peer early({"mutex", "Single"});
  // existed=0 although `instance` is still open: its file lost the name, and this peer made
  // another under it. KeepLinked must report that and not take the name back.
  ASSERT_EQ(early.Line(), "existed=0 wait=acquired");
  EXPECT_EQ(instance->KeepLinked(&problem), sys::NamedMutex::LinkState::kTaken);
  EXPECT_NE(problem.find("Single"), std::string::npos);
}

TEST(NamedObjectFolderTest, WithoutARuntimeFolderOnlyAPrivateFolderInTmpIsUsed) {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  const std::string saved = old ? old : "";
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  const std::string savedCache = oldCache ? oldCache : "";
  TempDir cache;
  ::setenv("XDG_RUNTIME_DIR", "relative/is/ignored", 1);
  ::setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
  std::string problem, fallback;
  const auto folder = sys::NamedObjectFolder(&problem, &fallback);
  ASSERT_TRUE(folder) << problem;
  // The user's id is part of the name, so users sharing /tmp do not meet in one folder.
  EXPECT_EQ(*folder, "/tmp/platform-objects-" + std::to_string(::geteuid()));
  EXPECT_EQ(Mode(*folder), 0700u);
  EXPECT_EQ(fallback, "");
  // Loosened, it is refused, and not put right: the user's cache serves instead, said in one line.
  ASSERT_EQ(::chmod(folder->c_str(), 0755), 0);
  const auto instead = sys::NamedObjectFolder(&problem, &fallback);
  ::chmod(folder->c_str(), 0700);
  // The mode was put back before this check, which leaves the test on failure and would otherwise
  // leave the real folder in /tmp loosened.
  ASSERT_TRUE(instead) << problem;
  EXPECT_EQ(*instead, cache.Path() / "platform-objects");
  EXPECT_NE(fallback.find("0700"), std::string::npos) << fallback;
  EXPECT_NE(fallback.find(instead->string()), std::string::npos) << fallback;
  EXPECT_EQ(fallback.find('\n'), std::string::npos);
  if (old) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  if (oldCache) {
    ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
}

// Anyone may make the folder in /tmp first: whatever keeps it from being the user's own private
// folder, the objects go to the user's cache with the same modes.
TEST(NamedObjectFolderTest, AFolderInTmpThatIsNotTheUsersOwnGivesWayToTheCache) {
  // Plays both /tmp and the home folder. ChooseObjectFolder takes its places as arguments, so the
  // real ones and the environment stay out of it.
  TempDir root;
  const std::filesystem::path tmp = root / "tmp";
  const std::filesystem::path mine = tmp / ("platform-objects-" + std::to_string(::geteuid()));
  struct Case {
    const char* what;
    // Runs only inside the loop, after `tmp` has been made anew, so it may count on an empty
    // parent folder.
    std::function<void()> make;  // what lies at `mine` before
    bool inTmp;
  };
  std::vector<Case> cases = {
      {"missing: made", [] {}, true},
      {"private", [&] { std::filesystem::create_directory(mine), ::chmod(mine.c_str(), 0700); }, true},
      {"loosened", [&] { std::filesystem::create_directory(mine), ::chmod(mine.c_str(), 0777); }, false},
      {"a file", [&] { testing_files::WriteAll(mine, ""); }, false},
      {"a link to a private folder",
       [&] {
         std::filesystem::create_directory(root / "elsewhere");
         ::chmod((root / "elsewhere").c_str(), 0700);
         // The target would pass by owner and mode, so the link itself is the only reason for a
         // refusal.
         std::filesystem::create_directory_symlink(root / "elsewhere", mine);
       },
       false},
  };
  // Giving a folder away needs root. Without it this one case is left out and the others still
  // run.
  if (testing_files::CanActAsAnotherUser()) {
    cases.push_back({"another user's",
                     [&] {
                       std::filesystem::create_directory(mine);
                       ::chmod(mine.c_str(), 0700);
                       // The mode stays 0700, so only the owner differs. Root could use such a
                       // folder all the same, so a mere attempt to use it would not show the
                       // difference.
                       testing_files::GiveToOtherUser(mine);
                     },
                     false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from nothing. The cache folder goes too, so its mode of 0700 shows that
    // this very call made it.
    std::filesystem::remove_all(tmp);
    std::filesystem::remove_all(root / "elsewhere");
    std::filesystem::remove_all(root / "home");
    std::filesystem::create_directory(tmp);
    c.make();
    const sys::detail::ObjectFolderPlaces places{.tmp = tmp, .cache = root / "home/.cache"};
    std::string problem, fallback;
    const auto folder = sys::detail::ChooseObjectFolder(places, &problem, &fallback);
    ASSERT_TRUE(folder) << problem;
    // In both outcomes the folder has the same mode; only a move to the cache is explained in
    // `fallback`, which then has to name the refused path.
    EXPECT_EQ(*folder, c.inTmp ? mine : root / "home/.cache/platform-objects");
    EXPECT_EQ(Mode(*folder), 0700u);
    EXPECT_EQ(fallback.empty(), c.inTmp) << fallback;
    if (!c.inTmp) {
      EXPECT_NE(fallback.find(mine.string()), std::string::npos) << fallback;
      EXPECT_EQ(Mode(root / "home/.cache"), 0700u);  // made for it
    }
  }
  // The user's own folder there is put right; without a home there is nowhere to go.
  std::filesystem::create_directories(root / "home/.cache/platform-objects");
  ::chmod((root / "home/.cache/platform-objects").c_str(), 0755);
  std::string problem;
  // Relies on the order of the cases: the last one left something at `mine` that is refused, so
  // the choice has to go on to the cache. Put an accepted case last and the cache would not be
  // looked at.
  EXPECT_TRUE(sys::detail::ChooseObjectFolder({.tmp = tmp, .cache = root / "home/.cache"}, &problem, nullptr));
  EXPECT_EQ(Mode(root / "home/.cache/platform-objects"), 0700u);
  // No cache is given and `mine` is still refused, so neither place is left and the call fails
  // with a reason.
  EXPECT_FALSE(sys::detail::ChooseObjectFolder({.tmp = tmp}, &problem, nullptr));
  EXPECT_NE(problem.find("no home folder"), std::string::npos) << problem;
}

}  // namespace
