/*
 * Checks that script text becomes a list of actions, or fails with a message that names the bad
 * line. One script uses every action and is compared field by field; a table of bad scripts then
 * pins the exact error texts.
 */
#include "quillon/app/Script.h"

#include <gtest/gtest.h>

namespace {

using app::ParseScript;
using Kind = app::ScriptAction::Kind;

TEST(Script, ReadsEveryAction) {
  std::string error;
  auto script = ParseScript(
      "# the road of one change\n"
      "move 10 20\n"
      "click 555 437\r\n"
      "\n"
      "key Ctrl+C\n"
      "key f5\n"
      "type 你好 world\n"
      "wait 250\n"
      "screenshot /tmp/shot.png\n"
      "quit\n",
      &error);
  ASSERT_TRUE(script) << error;
  // Ten lines give eight actions: the comment and the blank line add none.
  ASSERT_EQ(script->size(), 8u);
  const auto& a = *script;
  EXPECT_EQ(a[0].kind, Kind::Move);
  EXPECT_EQ(a[0].point, CPoint(10, 20));
  EXPECT_EQ(a[1].kind, Kind::Click);
  EXPECT_EQ(a[1].line, 3);
  EXPECT_EQ(a[2].keys, (std::vector<UINT>{VK_CONTROL, 'C'}));
  // F5 as an offset from F1; the script spells it in lower case.
  EXPECT_EQ(a[3].keys, (std::vector<UINT>{VK_F1 + 4}));
  EXPECT_EQ(a[4].text, "你好 world");
  EXPECT_EQ(a[5].ms, 250);
  EXPECT_EQ(a[6].text, "/tmp/shot.png");
  EXPECT_EQ(a[7].kind, Kind::Quit);
}

TEST(Script, ABadLineIsNamedByItsNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"move 1 2\njump 3 4\n", "line 2: unknown action 'jump'"},
      {"click 1\n", "line 1: click takes two screen coordinates, X Y"},
      {"click -1 5\n", "line 1: click takes two screen coordinates, X Y"},
      {"\n\nkey Hyper\n", "line 3: unknown key 'Hyper'"},
      {"key Ctrl+\n", "line 1: unknown key ''"},
      {"wait soon\n", "line 1: wait takes milliseconds"},
      {"type\n", "line 1: type takes the text to type"},
      {"screenshot\n", "line 1: screenshot takes a file name"},
      {"quit now\n", "line 1: quit takes nothing"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
