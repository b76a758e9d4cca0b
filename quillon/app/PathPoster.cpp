/*
 * Carries a write path's data and display steps from the worker to the window thread as closures
 * on one channel. TakeSnapshot copies the images and flag out of MainState by a waiting call, and
 * HandBack later writes a path's result into the same state by a posted step. Posted closures hold
 * their arguments by value because they can run after the caller has returned; waiting calls may
 * capture locals by reference.
 */
#include "quillon/app/PathPoster.h"

#include "platform/sys/MessageCatalog.h"

namespace app {

std::optional<device::WriteSnapshot> PathPoster::TakeSnapshot() {
  device::WriteSnapshot snapshot;
  const bool taken = channel_.Call([&] {
    const MainState& state = view_.State();
    // Each image goes in twice: one copy stays as the window holds it, the other is what the
    // collect steps below work on. The window's own state is only read here.
    snapshot = {state.tx, state.rx, state.tx, state.rx, state.reconfigure};
    view_.Pages().CollectTx(snapshot.collectedTx);
    view_.Pages().CollectRx(snapshot.collectedRx);
  });
  if (!taken) return std::nullopt;
  return snapshot;
}

void PathPoster::HandBack(const device::PathResult& result) {
  channel_.Post([&view = view_, tx = result.txImage, rx = result.rxImage, reconfigure = result.reconfigure] {
    MainState& state = view.State();
    state.tx = tx;
    state.rx = rx;
    state.reconfigure = reconfigure;
  });
}

void PathPoster::EnableWindow(bool enable) {
  channel_.Post([&view = view_, enable] { view.Window().EnableWindow(enable); });
}

void PathPoster::OnWindowThread(const std::function<void()>& fn) {
  (void)channel_.Call(fn);  // false only once the window has gone: nothing is left to change
}

void PathPoster::ShowProgress(bool visible) {
  channel_.Post([&view = view_, visible] { view.ShowProgress(visible); });
}

void PathPoster::SetProgress(int percent) {
  channel_.Post([&view = view_, percent] { view.SetProgress(percent); });
}

void PathPoster::ShowWriteOutcome(bool success) {
  // Capturing success by reference relies on the wait: the worker goes on only after the user has
  // answered the box.
  OnWindowThread([&] {
    CWnd& window = view_.Window();
    if (success) {
      // Either answer only closes it.
      (void)window.MessageBox(sys::Translate(device::kWriteSucceededText), sys::Translate(device::kOutcomeCaption),
                              MB_OKCANCEL);
    } else {
      // Its one button: the answer says nothing.
      (void)window.MessageBox(sys::Translate(device::kWriteFailedText), sys::Translate(device::kOutcomeCaption),
                              MB_OK | MB_ICONWARNING);
    }
  });
}

void PathPoster::ShowDeviceBusy() {
  // Its one button: the answer says nothing.
  OnWindowThread([&] {
    (void)view_.Window().MessageBox(sys::Translate(device::kDeviceBusyText), sys::Translate(device::kBusyCaption),
                                    MB_OK | MB_ICONWARNING);
  });
}

void PathPoster::SystemToWindows() {
  channel_.Post([&view = view_] { view.Pages().System().SystemToWindows(); });
}

void PathPoster::SystemDefaults() {
  channel_.Post([&view = view_] { view.Pages().System().SystemDefaults(); });
}

void PathPoster::ShowResetImage(device::DeviceKind kind, const device::Image& image) {
  channel_.Post([&view = view_, kind, image] { view.Pages().HoldReset(kind, image); });
}

}  // namespace app
