// The message catalog: which file it opens for a language, the texts it gives, and the
// session left as it was found when it closes. A small catalog of the tests' own (catalog/).

#include "platform/sys/MessageCatalog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

const std::string kFolder = PROBE_CATALOG_FOLDER;
const std::string kCatalog = kFolder + "/en/LC_MESSAGES/probe.mo";

// Sets a variable for one test and puts it back.
class Variable {
public:
  Variable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Variable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

class MessageCatalogTest : public ::testing::Test {
protected:
  ~MessageCatalogTest() override { catalog_.Close(); }
  sys::MessageCatalog& catalog_ = sys::MessageCatalog::Program();
};

TEST_F(MessageCatalogTest, ALanguageFindsItsCatalogByItsOwnNameOrItsLanguageAlone) {
  const std::string folders[] = {kFolder + "/missing", kFolder};
  for (const char* language : {"en", "en_GB", "en_US"}) {
    EXPECT_EQ(catalog_.Open("probe", language, folders), kCatalog) << language;
    EXPECT_TRUE(catalog_.IsOpen());
    EXPECT_EQ(catalog_.Language(), language);
    EXPECT_STREQ(sys::Translate("确定"), "OK");
    EXPECT_STREQ(sys::Translate("取消"), "取消");  // no translation: the text itself
    catalog_.Close();
  }
}

TEST_F(MessageCatalogTest, NoLanguageOrNoCatalogLeavesTheSystemsOwnTexts) {
  const std::string folders[] = {kFolder};
  for (const char* language : {"", "de", "zh_CN"}) {
    EXPECT_EQ(catalog_.Open("probe", language, folders), std::nullopt) << language;
    EXPECT_FALSE(catalog_.IsOpen());
    EXPECT_STREQ(sys::Translate("确定"), "确定");
  }
  EXPECT_EQ(catalog_.Open("other", "en", folders), std::nullopt);
}

// English whatever the session's messages locale: C, or one this machine has not generated.
TEST_F(MessageCatalogTest, TheCatalogIsReadWhereverTheLocaleIsMissingOrC) {
  const std::string folders[] = {kFolder};
  for (const char* locale : {"xx_YY.UTF-8", "C", "POSIX", "C.UTF-8"}) {
    Variable all("LC_ALL", locale);
    ASSERT_TRUE(catalog_.Open("probe", "en", folders)) << locale;
    EXPECT_STREQ(sys::Translate("确定"), "OK") << locale;
    catalog_.Close();
  }
}

TEST_F(MessageCatalogTest, ClosingPutsTheSessionBack) {
  Variable language("LANGUAGE", "fr:de");
  const std::string before = std::setlocale(LC_MESSAGES, nullptr);
  const std::string folders[] = {kFolder};
  ASSERT_TRUE(catalog_.Open("probe", "en_GB", folders));
  EXPECT_STREQ(std::getenv("LANGUAGE"), "en_GB");
  catalog_.Close();
  EXPECT_FALSE(catalog_.IsOpen());
  EXPECT_EQ(catalog_.Language(), "");
  EXPECT_STREQ(std::getenv("LANGUAGE"), "fr:de");
  EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), before);
  EXPECT_STREQ(sys::Translate("确定"), "确定");
}

TEST(FillPlaces, NumberedPlacesTakeTheValuesInAnyOrder) {
  const struct {
    const char* text;
    const char* filled;
  } cases[] = {
      {"%1 already exists.", "a.txt already exists."},
      {"%2 in %1", "b in a.txt"},
      {"%1%1", "a.txta.txt"},
      {"%3 and 100%", "%3 and 100%"},  // a place without a value, a lone percent sign
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::FillPlaces(c.text, {"a.txt", "b"}), c.filled) << c.text;
}

TEST(CatalogFolders, BesideTheProgramFirstThenTheInstalledOne) {
  const std::vector<std::string> folders = sys::CatalogFolders();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_TRUE(folders[0].ends_with("/share/locale")) << folders[0];
  EXPECT_TRUE(folders[1].ends_with("/share/locale")) << folders[1];
  EXPECT_NE(folders[0], folders[1]);
}

}  // namespace
