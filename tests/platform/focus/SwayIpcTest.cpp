// sway's IPC: message framing over a byte stream, and what window events and trees say of the
// window in front, malformed and unrelated messages included.

#include <gtest/gtest.h>

#include "platform/focus/SwayIpc.h"

namespace {

using focus::FrontWindow;
using namespace focus::sway;

TEST(SwayIpcTest, MessagesAreTakenWholeFromAStreamAndAForeignStreamIsBroken) {
  std::string stream = Frame(kWindowEvent, R"({"change":"focus"})") + Frame(kGetTree, "{}");
  std::string buffer;
  std::vector<Message> taken;
  // One byte at a time: each message is taken the moment its last byte is there.
  for (char byte : stream) {
    buffer.push_back(byte);
    Message m;
    while (TakeMessage(buffer, &m) == Take::kMessage) taken.push_back(m);
  }
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].type, kWindowEvent);
  EXPECT_EQ(taken[0].payload, R"({"change":"focus"})");
  EXPECT_EQ(taken[1].type, kGetTree);
  EXPECT_TRUE(buffer.empty());

  Message m;
  std::string foreign = "HTTP/1.1 200 OK\r\n";
  EXPECT_EQ(TakeMessage(foreign, &m), Take::kBroken);
  std::string huge = Frame(kWindowEvent, "").substr(0, 6) + std::string("\xff\xff\xff\xff\x03\x00\x00\x80", 8);
  EXPECT_EQ(TakeMessage(huge, &m), Take::kBroken);
  std::string start = "i3-";
  EXPECT_EQ(TakeMessage(start, &m), Take::kNeedMore);
}

TEST(SwayIpcTest, WhatAWindowEventSaysOfTheWindowInFront) {
  const FrontWindow terminal{.pid = 20169, .appId = "org.example.terminal", .title = "Terminal", .xWindow = 0};
  const FrontWindow x{.pid = 20371, .appId = "Xmessage", .title = "xmsg", .xWindow = 4194352};
  const struct {
    const char* name;
    const char* json;
    FrontChange change;
  } cases[] = {
      {"a native window takes the focus",
       R"({"change":"focus","container":{"id":4,"pid":20169,"app_id":"org.example.terminal","name":"Terminal",
           "shell":"xdg_shell","window":null,"focused":true}})",
       std::optional<FrontWindow>(terminal)},
      {"an X window takes the focus: its class and X window",
       R"({"change":"focus","container":{"pid":20371,"app_id":null,"name":"xmsg","window":4194352,
           "shell":"xwayland","window_properties":{"class":"Xmessage","instance":"xmsg"}}})",
       std::optional<FrontWindow>(x)},
      {"the focused window closes", R"({"change":"close","container":{"pid":5,"focused":true}})",
       std::optional<FrontWindow>()},
      {"another window closes", R"({"change":"close","container":{"pid":5,"focused":false}})", std::nullopt},
      {"a title changes", R"({"change":"title","container":{"pid":5,"name":"new","focused":true}})", std::nullopt},
      {"a window is new", R"({"change":"new","container":{"pid":5}})", std::nullopt},
      {"fields of the wrong types", R"({"change":"focus","container":{"pid":"5","app_id":7,"name":[],"window":-1}})",
       std::optional<FrontWindow>(FrontWindow{})},
      {"no container", R"({"change":"focus"})", std::nullopt},
      {"not JSON", R"({"change":"focus","container":{)", std::nullopt},
      {"not an object", "[1,2]", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeOfWindowEvent(c.json), c.change) << c.name;
}

TEST(SwayIpcTest, TheTreeTellsTheFocusedWindowFloatingOrNot) {
  const char* tiled = R"({"id":1,"type":"root","nodes":[{"type":"output","nodes":[{"type":"workspace","focused":false,
      "nodes":[{"pid":10,"app_id":"a","name":"A","focused":false},{"pid":11,"app_id":"b","name":"B","focused":true}]}]}]})";
  EXPECT_EQ(ChangeOfTree(tiled),
            FrontChange(std::optional<FrontWindow>(FrontWindow{.pid = 11, .appId = "b", .title = "B", .xWindow = 0})));
  const char* floating = R"({"nodes":[{"type":"workspace","nodes":[],"floating_nodes":[{"pid":12,"app_id":"c",
      "focused":true}]}]})";
  EXPECT_EQ(ChangeOfTree(floating)->value().pid, 12);
  // An empty workspace has the focus: nothing is in front.
  const char* empty = R"({"nodes":[{"type":"workspace","focused":true,"nodes":[]}]})";
  EXPECT_EQ(ChangeOfTree(empty), FrontChange(std::optional<FrontWindow>()));
  EXPECT_EQ(ChangeOfTree(R"({"success":true})"), std::nullopt);
}

}  // namespace
