/*
 * Checks the conversions between the program's pointer settings and the forms desktops store them
 * in: speeds against libinput's -1 to 1 scale, profile names, and numbers and flags as text. The
 * last test covers how the desktop and the session type are worked out from environment variables,
 * which it supplies through a lookup function instead of changing the real environment.
 */
#include "platform/pointer/PointerScales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/sys/DesktopSession.h"

namespace {

TEST(PointerScalesTest, EverySpeedReadsBackAsWritten) {
  for (int speed = pointer::kMinSpeed; speed <= pointer::kMaxSpeed; ++speed) {
    SCOPED_TRACE(speed);
    EXPECT_EQ(pointer::SpeedOfLibinput(pointer::LibinputSpeedOf(speed)), speed);
    // KDE's files hold the number as text.
    EXPECT_EQ(pointer::SpeedOfLibinput(*pointer::ParseKdeNumber(pointer::KdeNumber(pointer::LibinputSpeedOf(speed)))), speed);
  }
}

TEST(PointerScalesTest, SpeedsAtTheEdges) {
  struct Case {
    int speed;
    double libinput;
  };
  // The scale is (speed - 10) / 10, so 1 gives -0.9 and 20 gives 1.0. Speeds outside the range are
  // first brought to its nearest end: 0 counts as 1 and 25 as 20.
  for (const Case& c : {Case{1, -0.9}, Case{10, 0.0}, Case{20, 1.0}, Case{0, -0.9}, Case{25, 1.0}}) {
    SCOPED_TRACE(c.speed);
    EXPECT_DOUBLE_EQ(pointer::LibinputSpeedOf(c.speed), c.libinput);
  }
  struct Read {
    double libinput;
    int speed;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Reading back rounds to the nearest speed: 0.04 is 10.4 and gives 10, 0.05 is 10.5 and gives
  // 11. Then it limits: -0.96 is 0.4, rounds to 0 and becomes 1. NaN has no nearest speed and
  // gives the middle, 10.
  for (const Read& r : {Read{-1.0, 1}, Read{-0.96, 1}, Read{0.04, 10}, Read{0.05, 11}, Read{0.97, 20}, Read{1.0, 20},
                        Read{7.5, 20}, Read{-3.0, 1}, Read{nan, 10}}) {
    SCOPED_TRACE(r.libinput);
    EXPECT_EQ(pointer::SpeedOfLibinput(r.libinput), r.speed);
  }
}

TEST(PointerScalesTest, ProfilesNumbersAndFlagsAsTheDesktopsWriteThem) {
  EXPECT_EQ(pointer::GnomeProfileOf(true), "adaptive");
  EXPECT_EQ(pointer::GnomeProfileOf(false), "flat");
  EXPECT_EQ(pointer::AcceleratedOfGnomeProfile("adaptive"), true);
  EXPECT_EQ(pointer::AcceleratedOfGnomeProfile("default"), true);  // libinput's default for a mouse
  EXPECT_EQ(pointer::AcceleratedOfGnomeProfile("flat"), false);
  EXPECT_EQ(pointer::AcceleratedOfGnomeProfile("custom"), std::nullopt);

  EXPECT_EQ(pointer::KdeNumber(-0.9), "-0.9");
  EXPECT_EQ(pointer::KdeNumber(0.0), "0");
  // Negative zero needs care, since ordinary formatting would print it as "-0".
  EXPECT_EQ(pointer::KdeNumber(-0.0), "0");
  EXPECT_EQ(pointer::KdeNumber(1.0), "1");
  // The whole text must be a finite number: a decimal comma, trailing characters, NaN and a value
  // too large for a double are all refused.
  for (const char* bad : {"", "0,5", "0.5x", "nan", "1e999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(pointer::ParseKdeNumber(bad), std::nullopt);
  }
  EXPECT_EQ(pointer::ParseKdeBool("true"), true);
  EXPECT_EQ(pointer::ParseKdeBool("False"), false);
  EXPECT_EQ(pointer::ParseKdeBool("maybe"), std::nullopt);
}

TEST(DesktopSessionTest, TheFirstKnownDesktopAndTheSessionTypeDecide) {
  struct Case {
    const char* currentDesktop;  // null: unset
    const char* sessionType;
    const char* waylandDisplay;
    sys::DesktopKind desktop;
    bool wayland;
  };
  using enum sys::DesktopKind;
  const Case cases[] = {
      {"GNOME", "x11", nullptr, kGnome, false},
      {"ubuntu:GNOME", "wayland", "wayland-0", kGnome, true},
      {"GNOME-Classic:GNOME", "x11", nullptr, kGnome, false},
      {"KDE", "x11", nullptr, kKde, false},
      {"XFCE", "x11", nullptr, kOther, false},
      {"Budgie:GNOME", nullptr, nullptr, kGnome, false},  // the first name we know decides
      {"KDE:GNOME", nullptr, nullptr, kKde, false},
      {"gnome", nullptr, nullptr, kOther, false},  // names are compared exactly
      {"", nullptr, "", kOther, false},
      {nullptr, nullptr, "wayland-1", kOther, true},  // a compositor without a login manager
      {nullptr, "tty", nullptr, kOther, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currentDesktop ? c.currentDesktop : "(unset)") + " " +
                 (c.sessionType ? c.sessionType : "(unset)"));
    // Stands in for the environment. A null in the table becomes nullopt, an unset variable, which
    // stays distinct from one set to empty text.
    const sys::DesktopSession s = sys::DetectDesktopSession([&](const char* name) -> std::optional<std::string> {
      const char* v = std::string_view(name) == "XDG_CURRENT_DESKTOP" ? c.currentDesktop
                      : std::string_view(name) == "XDG_SESSION_TYPE"  ? c.sessionType
                      : std::string_view(name) == "WAYLAND_DISPLAY"   ? c.waylandDisplay
                                                                      : nullptr;
      return v ? std::optional<std::string>(v) : std::nullopt;
    });
    EXPECT_EQ(s.desktop, c.desktop);
    EXPECT_EQ(s.wayland, c.wayland);
  }
}

}  // namespace
