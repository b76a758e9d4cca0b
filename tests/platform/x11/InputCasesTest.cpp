// One table of input cases, run against the headless backend (input given straight to the
// desktop) and against the X11 backend on a private Xvfb (input sent through the server with
// XTest), each at scale 1 and on a screen the desktop scales by 2 (the X server's resources
// say Xft.dpi 192): all must give the windows the same messages, in logical pixels.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "platform/x11/X11Backend.h"
#include "tests/platform/x11/GotMessage.h"
#include "tests/platform/x11/XServer.h"

namespace {

using xtest::Got;

// Notes its input messages; the strip at its bottom is a caption to drag it by.
class InputWnd : public CWnd {
public:
  InputWnd(std::string name, std::vector<Got>* log) : name_(std::move(name)), log_(log) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    bool input = (msg > WM_MOUSEMOVE && msg <= WM_MOUSEHWHEEL) || (msg >= WM_KEYDOWN && msg <= WM_SYSCHAR);
    if (input) log_->push_back({name_, msg, wParam, lParam});
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  LRESULT OnNcHitTest(CPoint screen) override {
    CRect r;
    GetWindowRect(&r);
    if (GetParent() == nullptr && screen.y >= r.bottom - 20) return HTCAPTION;
    return CWnd::OnNcHitTest(screen);
  }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(90, 90, 90));
  }

private:
  std::string name_;
  std::vector<Got>* log_;
};

struct Backend {
  const char* name;
  bool x11;
  int scale;
};

class InputCasesTest : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    const int scale = GetParam().scale;
    if (GetParam().x11) {
      server_ = std::make_unique<xtest::XServer>(1280 * scale, 800 * scale);
      if (!server_->Running()) GTEST_SKIP() << "Xvfb is not installed";
      if (scale == 2) ASSERT_TRUE(server_->SetResources("Xft.dpi:\t192\n"));
      auto backend = x11::X11Backend::Open(server_->Name().c_str());
      ASSERT_NE(backend, nullptr);
      x11_ = backend.get();
      desktop_ = std::make_unique<ui::Desktop>(std::move(backend));
    } else {
      desktop_ = std::make_unique<ui::Desktop>(std::make_unique<headless::HeadlessBackend>(CSize(1920, 1080), scale));
    }
    ASSERT_EQ(desktop_->Scale(), scale);
    driver_ = desktop_->GetBackend().SyntheticInput();
    ASSERT_NE(driver_, nullptr);
    ASSERT_TRUE(top_.CreateEx(0, "", "top", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
    ASSERT_TRUE(child_.Create("", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &top_, 5));
    if (x11_) {
      // Shown on the server and under the pointer's reach before any input.
      XWindowAttributes a{};
      ASSERT_TRUE(xtest::XServer::WaitFor(
          [&] {
            return XGetWindowAttributes(x11_->display(), x11_->XWindowOf(top_.m_hWnd), &a) && a.map_state == IsViewable;
          },
          std::chrono::seconds(10),
          [&] {
            x11_->Sync();
            desktop_->PumpPending();
          }));
      EXPECT_EQ(CRect(CPoint(a.x, a.y), CSize(a.width, a.height)),
                CRect(100 * scale, 100 * scale, 400 * scale, 300 * scale))
          << "on the display the window takes its place and size times the scale";
    }
    desktop_->PumpPending();
    driver_->MoveTo({600, 500});  // away from our windows
    log_.clear();
  }
  void TearDown() override {
    top_.DestroyWindow();
    desktop_.reset();
  }

  std::unique_ptr<xtest::XServer> server_;
  x11::X11Backend* x11_ = nullptr;
  std::unique_ptr<ui::Desktop> desktop_;
  ui::InputDriver* driver_ = nullptr;
  std::vector<Got> log_;
  InputWnd top_{"top", &log_};
  InputWnd child_{"child", &log_};
};

struct InputCase {
  const char* name;
  std::function<void(ui::InputDriver&)> give;
  std::vector<Got> expected;
  UINT only = 0;  // compare only these messages (typing differs in keys, not in characters)
};

TEST_P(InputCasesTest, InputReachesTheWindowsAsOnEveryBackend) {
  const CPoint child(130, 130);  // (20, 20) in the child
  const InputCase cases[] = {
      {"left click on the child",
       [&](ui::InputDriver& d) { d.Click(child); },
       {{"child", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20)}, {"child", WM_LBUTTONUP, 0, MAKELPARAM(20, 20)}}},
      {"right click on the parent",
       [&](ui::InputDriver& d) {
         d.Click({300, 200}, ui::MouseButtonId::Right);
       },
       {{"top", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 100)}, {"top", WM_RBUTTONUP, 0, MAKELPARAM(200, 100)}}},
      {"the back side button",
       [&](ui::InputDriver& d) { d.Click(child, ui::MouseButtonId::X1); },
       {{"child", WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), MAKELPARAM(20, 20)},
        {"child", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(20, 20)}}},
      {"the wheel turns what has the focus",
       [&](ui::InputDriver& d) {
         d.Wheel(child, -1);
         d.Wheel(child, 2, true);
       },
       {{"top", WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(130, 130)},
        {"top", WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(130, 130)},
        {"top", WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(130, 130)}}},
      {"a key and its character",
       [&](ui::InputDriver& d) {
         d.KeyDown('A');
         d.KeyUp('A');
       },
       {{"top", WM_KEYDOWN, 'A', 1}, {"top", WM_CHAR, 'a', 1}, {"top", WM_KEYUP, 'A', LPARAM(0xC0000001u)}}},
      {"typed text",
       [&](ui::InputDriver& d) { d.Type("Hi 5"); },
       {{"top", WM_CHAR, 'H', 1}, {"top", WM_CHAR, 'i', 1}, {"top", WM_CHAR, ' ', 1}, {"top", WM_CHAR, '5', 1}},
       WM_CHAR},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // Every case starts with the top window active and its own focus.
    top_.SetFocus();
    c.give(*driver_);
    desktop_->PumpPending();
    std::vector<Got> got;
    for (const Got& g : log_) {
      if (!c.only || g.message == c.only) got.push_back(g);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_P(InputCasesTest, DraggingTheCaptionMovesTheWindowWithThePointer) {
  driver_->Press({250, 290});
  driver_->MoveTo({280, 300});
  driver_->MoveTo({300, 330});
  driver_->Release({300, 330});
  CRect r;
  top_.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(150, 140, 450, 340));
  // The drag is over: the pointer moves the window no more.
  driver_->MoveTo({500, 500});
  top_.GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(150, 140));
}

INSTANTIATE_TEST_SUITE_P(Backends, InputCasesTest,
                         ::testing::Values(Backend{"headless", false, 1}, Backend{"x11", true, 1},
                                           Backend{"headless_scale2", false, 2}, Backend{"x11_scale2", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
