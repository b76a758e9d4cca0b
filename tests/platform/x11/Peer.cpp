// Another program for the cross-process tests, built on the same window layer:
//   x11-peer send TITLE   finds the hidden window TITLE, posts it (1224, 7, -3), sends it a
//                         151-byte WM_COPYDATA (dwData 0xC0DE) and prints "answer N";
//   x11-peer echo TITLE   shows nothing, keeps a hidden window TITLE and answers WM_COPYDATA
//                         with the sum of the bytes; prints each message posted to it
//                         ("posted M W L"); a posted WM_CLOSE ends it;
//   x11-peer hang TITLE   makes the hidden window TITLE and never answers anything.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/ui/Desktop.h"
#include "platform/ui/WindowQuery.h"
#include "platform/ui/Wnd.h"
#include "platform/x11/X11Backend.h"

namespace {

class EchoWnd : public CWnd {
public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COPYDATA) {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      long sum = 0;
      for (DWORD i = 0; i < data->cbData; ++i) sum += static_cast<const unsigned char*>(data->lpData)[i];
      return sum;
    }
    if (msg >= WM_USER) {
      std::printf("posted %u %lu %ld\n", msg, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
      std::fflush(stdout);
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  void PostNcDestroy() override { PostQuitMessage(0); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string mode = argv[1];
  const char* title = argv[2];
  auto backend = x11::X11Backend::Open();
  if (!backend) return 3;
  ui::Desktop desktop(std::move(backend));

  if (mode == "send") {
    HWND target = nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(target = ::FindWindow(nullptr, title)) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!target) return 4;
    CWnd self;
    self.CreateEx(0, "PeerClass", "peer sender", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    if (!::PostMessage(target, 1224, 7, -3)) return 5;
    unsigned char bytes[151];
    for (int i = 0; i < 151; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    COPYDATASTRUCT cds{0xC0DE, sizeof bytes, bytes};
    LRESULT answer =
        ::SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(self.m_hWnd), reinterpret_cast<LPARAM>(&cds));
    std::printf("answer %ld\n", static_cast<long>(answer));
    return 0;
  }
  if (mode == "echo") {
    auto* w = new EchoWnd;
    w->CreateEx(0, "PeerClass", title, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (::GetMessage(&m, nullptr, 0, 0)) ::DispatchMessage(&m);
    delete w;
    return 0;
  }
  if (mode == "hang") {
    CWnd w;
    w.CreateEx(0, "PeerClass", title, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    desktop.PumpPending();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  return 2;
}
