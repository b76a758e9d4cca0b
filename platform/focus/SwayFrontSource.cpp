/*
 * Keeps the last focus news from a sway socket and hands it out on request. Make connects, sends
 * both requests, and starts the watcher, which calls Readable when bytes arrive. Readable gathers
 * them in buffer_, cuts whole messages off with sway::TakeMessage, stores what they tell in last_
 * and then calls changed_. Front() reads last_, and lost_ marks the end, after which nothing more
 * is read.
 */
#include "platform/focus/SwayFrontSource.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/focus/SwayIpc.h"

namespace focus {

namespace {

// Writes all of `bytes`; a peer that has gone is an error, never SIGPIPE.
bool SendAll(int fd, std::string_view bytes) {
  // send may take a part: of 100 bytes it takes 60, say, and the next round sends the other 40.
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::unique_ptr<SwayFrontSource> SwayFrontSource::Make(const std::string& socketPath, Changed changed,
                                                       const sys::TraceChannel& trace, std::string* problem) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs a closing zero within sun_path: with Linux's 108 bytes, 107 characters is the
  // longest that fits. The zeroed `address` supplies that byte.
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
    *problem = "no usable sway socket (SWAYSOCK)";
    return nullptr;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    *problem = "connect " + socketPath + ": " + std::strerror(errno);
    // Closed after the reason is put together, since close may change errno.
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  // Subscribed first, then asked: a focus change in between comes after the tree's answer.
  if (!SendAll(fd, sway::Frame(sway::kSubscribe, R"(["window"])")) || !SendAll(fd, sway::Frame(sway::kGetTree, ""))) {
    *problem = "sway did not take our requests";
    ::close(fd);
    return nullptr;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);  // a failure only blocks the reads
  // From here on the source owns the descriptor and its destructor closes it; the failures above
  // had to close it by hand.
  std::unique_ptr<SwayFrontSource> source(new SwayFrontSource(fd, std::move(changed), trace));
  // The callback holds a bare pointer, which stays good because the destructor stops the watcher
  // before anything else goes.
  if (!source->watcher_.Start(fd, [s = source.get()] { s->Readable(); })) {
    *problem = source->watcher_.LastError();
    return nullptr;
  }
  return source;
}

SwayFrontSource::SwayFrontSource(int fd, Changed changed, const sys::TraceChannel& trace)
    : fd_(fd), changed_(std::move(changed)), trace_(trace) {}

SwayFrontSource::~SwayFrontSource() {
  // Before the close: the number of a closed descriptor can be given out again, and the watcher
  // would then wait on a stranger's.
  watcher_.Stop();
  ::close(fd_);
}

FrontAnswer SwayFrontSource::Front() {
  FrontAnswer answer = last_.Get();
  if (answer.window) ResolveXClient(*answer.window);
  return answer;
}

void SwayFrontSource::Readable() {
  // The loss has been told already; another wake-up must not tell it twice.
  if (lost_) return;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // 0: sway closed the socket; anything else: it is broken. What came before still counts.
    lost_ = true;
    break;
  }
  // Three focus events in one wake-up set last_ three times but call changed_ once, with the
  // newest in place.
  bool changed = false;
  sway::Message message;
  sway::Take take;
  // A message that is still incomplete stays in buffer_ until the next bytes arrive.
  while ((take = sway::TakeMessage(buffer_, &message)) == sway::Take::kMessage) {
    // Empty again for each message, so a type not handled below, such as the reply to the
    // subscription, changes nothing. A change that holds no window is news as well: nothing is in
    // front.
    sway::FrontChange change;
    if (message.type == sway::kWindowEvent) change = sway::ChangeOfWindowEvent(message.payload);
    if (message.type == sway::kGetTree) change = sway::ChangeOfTree(message.payload);
    if (change) {
      last_.Set(*change);
      changed = true;
    }
  }
  if (take == sway::Take::kBroken) {
    trace_.Line("sway's IPC sent what is no message; it is not heard any more");
    ::shutdown(fd_, SHUT_RDWR);  // the watcher hears the hang-up once more and stops
    lost_ = true;
  }
  if (lost_) {
    buffer_.clear();
    Lose("sway has ended");
    return;
  }
  if (changed && changed_) changed_();
}

void SwayFrontSource::Lose(const std::string& why) {
  // Stored before changed_ runs, so a listener that asks Front() at once gets the new state.
  last_.Lose(why);
  trace_.Diagnostic(why + ": the program in front is no longer known, profiles are not switched by it");
  if (changed_) changed_();
}

}  // namespace focus
