// Tilt scrolling over other programs' windows (headless stand-ins) and our own.

#include "brennic/actions/TiltScroll.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/input/RecordingInputInjector.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WindowQuery.h"

namespace brennic_test {
namespace {

using namespace brennic;
using Kind = input::InjectedInput::Kind;

// A message posted to another program's window: (message, wParam, lParam).
struct Post {
  // The target window is left out, as PostsTo has already filtered by it.
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Post&) const = default;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Post.
void PrintTo(const Post& p, std::ostream* os) { *os << "{" << p.message << ", " << p.wParam << ", " << p.lParam << "}"; }

// The scroller on a headless desktop, whose other programs' windows are stand-ins that record
// what is posted to them.
class TiltTest : public ::testing::Test {
protected:
  // The desktop takes ownership of the backend, and the plain pointer is taken before the move. It
  // is valid only as long as `desktop` lives.
  TiltTest() {
    auto owned = std::make_unique<headless::HeadlessBackend>();
    backend = owned.get();
    desktop = std::make_unique<ui::Desktop>(std::move(owned), clock);
  }
  // Rectangles are in screen coordinates for child windows too, not relative to the parent.
  HWND Add(const char* className, CRect rect, HWND parent = nullptr, DWORD style = WS_VISIBLE) {
    return backend->AddForeignWindow({className, "", rect, parent, style, 321});
  }
  // One tilt with the cursor at `at`: +1 to the left, -1 to the right.
  void Tilt(CPoint at, int n, int steps = 3) {
    // The cursor has to be in place before the scroller runs, since the window under it decides
    // what happens. Recorded keys are cleared, but the backend's list of posts keeps growing, so
    // its length is remembered instead. The final pump delivers messages that were queued for our
    // own windows.
    backend->MoveTo(at);
    keys.Clear();
    postsSeen_ = backend->ForeignPosts().size();
    scroller.ScrollHorizontal(n, steps);
    desktop->PumpPending();
  }
  std::vector<input::InjectedInput> Keys() const { return keys.Inputs(); }
  // What was posted to `target` since the last tilt began.
  std::vector<Post> PostsTo(HWND target) const {
    std::vector<Post> out;
    const auto& all = backend->ForeignPosts();
    // Starts at the length noted by the last Tilt, which skips the posts of earlier tilts.
    for (std::size_t i = postsSeen_; i < all.size(); ++i) {
      if (all[i].target == target) out.push_back({all[i].message, all[i].wParam, all[i].lParam});
    }
    return out;
  }

  sys::ManualClock clock;
  headless::HeadlessBackend* backend = nullptr;
  std::unique_ptr<ui::Desktop> desktop;
  input::RecordingInputInjector keys{clock};
  bool swapped = false;
  // The callback reads `swapped` when the scroller asks, so a test can change it between two
  // tilts.
  TiltScroller scroller{keys, [this] { return swapped; }};

private:
  std::size_t postsSeen_ = 0;
};

// Our own window with a horizontal scroll bar, counting what it gets.
class ScrolledWnd : public CWnd {
public:
  std::vector<std::pair<WPARAM, LPARAM>> scrolls;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_HSCROLL) scrolls.emplace_back(w, l);
    return CWnd::WindowProc(msg, w, l);
  }
};

// The sign turns round: a tilt of +1 (left) becomes a wheel value of -1. The number of steps
// becomes the number of wheel events, not a larger value in one event.
TEST_F(TiltTest, AnOrdinaryProgramGetsAHorizontalWheelStepPerStep) {
  Add("gedit", {100, 100, 900, 700});
  Tilt({300, 300}, 1);
  ASSERT_EQ(Keys().size(), 3u);
  for (const auto& i : Keys()) {
    EXPECT_EQ(i.kind, Kind::kWheel);
    EXPECT_EQ(i.code, 1);  // horizontal
    EXPECT_EQ(i.x, -1);    // to the left
  }
  Tilt({300, 300}, -1, 2);
  ASSERT_EQ(Keys().size(), 2u);
  EXPECT_EQ(Keys()[0].x, 1);
}

TEST_F(TiltTest, TheDesktopAndItsIconsAreNeverScrolled) {
  const HWND progman = Add("Progman", {0, 0, 1920, 1080});
  // The icon list covers its parent completely, so the first two tilts meet the list and not
  // Progman directly.
  Add("SysListView32", {0, 0, 1920, 1080}, progman);
  Tilt({500, 500}, 1);
  Tilt({500, 500}, -1);
  backend->RemoveForeignWindow(progman);
  Tilt({500, 500}, 1);  // nothing under the cursor: the desktop
  EXPECT_TRUE(Keys().empty());
  EXPECT_TRUE(backend->ForeignPosts().empty());
}

TEST_F(TiltTest, OurOwnWindowWithAHorizontalScrollBarGetsScrollMessages) {
  ScrolledWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, "Scrolled", "", WS_POPUP | WS_VISIBLE | WS_HSCROLL, CRect(50, 50, 450, 350), nullptr, 0));
  Tilt({100, 100}, 1);
  // One message per step, three by default. An lParam of 0 is how Windows marks a window's own
  // scroll bar, as opposed to a scroll bar control, whose handle would be there.
  EXPECT_EQ(wnd.scrolls, (std::vector<std::pair<WPARAM, LPARAM>>(3, {SB_LINELEFT, 0})));
  EXPECT_TRUE(Keys().empty());
}

TEST_F(TiltTest, ASpreadsheetHasItsScrollBarArrowClicked) {
  const HWND desk = Add("XLDESK", {100, 100, 720, 520});
  Add("EXCEL7", {100, 100, 700, 500}, desk);
  // Listed before the horizontal bar and under the same parent, so the search has to pass over it.
  Add("ScrollBar", {700, 100, 720, 500}, desk, WS_VISIBLE | SBS_VERT);
  Add("ScrollBar", {100, 500, 700, 520}, desk);
  for (bool swap : {false, true}) {
    swapped = swap;
    Tilt({300, 300}, 1);
    // With the buttons swapped, the right one acts as the primary button, so that is the one to
    // inject for a click on the arrow.
    const auto button = static_cast<std::uint16_t>(swap ? input::InjectedButton::kRight : input::InjectedButton::kLeft);
    // The left arrow is hit 5 pixels inside the bar's top left corner: (100, 500) gives (105,
    // 505). After one click per step the cursor goes back to where the user had it, (300, 300).
    std::vector<input::InjectedInput> expected{{Kind::kMove, 0, 0, false, 105, 505}};
    for (int i = 0; i < 3; ++i) {
      expected.push_back({Kind::kButton, button, 0, true});
      expected.push_back({Kind::kButton, button, 0, false});
    }
    expected.push_back({Kind::kMove, 0, 0, false, 300, 300});
    const auto got = Keys();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i].SameInput(expected[i])) << i;
  }
  Tilt({300, 300}, -1, 1);
  ASSERT_FALSE(Keys().empty());
  // To the right, the click is 5 pixels inside the bar's other end: 700 - 5.
  EXPECT_EQ(Keys()[0].x, 695);
}

TEST_F(TiltTest, AVerticalScrollBarIsNeverChosen) {
  const HWND desk = Add("XLDESK", {100, 100, 720, 520});
  Add("EXCEL7", {100, 100, 700, 500}, desk);
  // Carries no SBS_VERT, so only its shape, 20 wide and 400 high, tells that it is vertical.
  Add("ScrollBar", {700, 100, 720, 500}, desk);  // taller than wide
  Tilt({300, 300}, 1);
  EXPECT_TRUE(Keys().empty());
}

TEST_F(TiltTest, DocumentsAndBrowsersGetMessagesThroughTheirScrollTarget) {
  const HWND frame = Add("OpusApp", {0, 0, 1000, 800});
  const HWND document = Add("_WwG", {0, 0, 1000, 780}, frame, WS_VISIBLE | WS_HSCROLL);
  Tilt({400, 400}, -1, 2);
  // The message goes to the parent frame, and lParam names the document that has the scroll bar.
  EXPECT_EQ(PostsTo(frame), (std::vector<Post>(2, {WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(document)})));

  const HWND browser = Add("BrowserFrame", {1000, 0, 1900, 800});
  const HWND content = Add("MozillaWindowClass", {1000, 0, 1900, 800}, browser);
  (void)content;
  Tilt({1200, 400}, 1, 1);
  // The browser's parent gets an arrow key instead. In the Windows layout of lParam, 0x014B0001 is
  // a repeat count of 1, scan code 0x4B and the extended-key bit; the key-up adds the two top
  // bits, "was down" and "being released".
  EXPECT_EQ(PostsTo(browser), (std::vector<Post>{{WM_KEYDOWN, VK_LEFT, 0x014B0001}, {WM_KEYUP, VK_LEFT, 0xC14B0001}}));
}

TEST_F(TiltTest, ScrollBarHostsAndPanesAreSearched) {
  TiltScroller& s = scroller;
  // A host window whose first child is a horizontal scroll bar, beside the view.
  const HWND reader = Add("AcroFrame", {0, 0, 800, 600});
  const HWND view = Add("AVL_AVView", {0, 0, 780, 580}, reader);
  const HWND host = Add("AVL_AVScrollBar", {0, 580, 780, 600}, reader);
  const HWND bar = Add("ScrollBar", {0, 580, 780, 600}, host);
  // The search is called without a tilt here, so the cursor position is handed to the scroller
  // directly.
  s.SetCursor({100, 100});
  EXPECT_EQ(s.FindHorizontalScrollTarget(view), bar);

  // A pane finds a horizontal bar among its parent's descendants, within 25 pixels.
  const HWND app = Add("VisioApp", {1000, 0, 1800, 600});
  const HWND pane = Add("VISIOG", {1000, 0, 1600, 560}, app);
  const HWND group = Add("Group", {1000, 560, 1800, 600}, app);
  const HWND far = Add("ScrollBar", {1000, 560, 1700, 580}, group);
  const HWND near = Add("ScrollBar", {990, 580, 1620, 600}, group);
  s.SetCursor({1100, 100});
  // The left and right edges of `near` are 10 and 20 pixels off the pane's. `far` was added first
  // and touches the pane, but its right edge is at 1700 against 1600, which is too far off.
  EXPECT_EQ(s.FindHorizontalScrollTarget(pane), near);
  (void)far;
}

}  // namespace
}  // namespace brennic_test
