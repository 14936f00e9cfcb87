/*
 * Exercises the XML option store, where lookups go by section and item name and fall back to the
 * given default. It covers how typed items load and read back and which broken files make Load
 * fail. It also covers how setter values wait for Commit or Rollback, saving and reloading, and
 * the trace line Load writes. It ends with placeholder replacement and a check that both shipped
 * language files hold every text key.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/LogTool.h"
#include "app/OptionObject.h"
#include "app/TextKeys.h"
#include "helpers.h"

namespace {

// Each item hits one load rule: trailing letters, a bool not written as 1, a leading blank,
// unknown or missing types, a nameless item and a duplicate name. The sections add a non-item
// element, a comment before the first item, a repeated section and an empty section name.
const char* kItems = R"(<?xml version="1.0" encoding="UTF-8"?>
<options>
  <section name="T">
    <item name="int" type="1">12abc</item>
    <item name="intneg" type="1">-40</item>
    <item name="intword" type="1">abc</item>
    <item name="b1" type="2">1</item>
    <item name="btrue" type="2">true</item>
    <item name="bblank" type="2"> 1</item>
    <item name="str" type="3">温度 X 度</item>
    <item name="ign" type="4">anything</item>
    <item name="badtype" type="5">x</item>
    <item name="notype">x</item>
    <item name="empty" type="3"></item>
    <item type="3">no name</item>
    <item name="dup" type="3">first</item>
    <item name="dup" type="3">second</item>
    <other name="o" type="3">not an item</other>
  </section>
  <section name="C"><!-- a comment first --><item name="k" type="3">v</item></section>
  <section name="R"><item name="old" type="3">gone</item></section>
  <section name="R"><item name="new" type="3">kept</item></section>
  <section name=""><item name="k" type="3">v</item></section>
</options>
)";

TEST(OptionObject, LoadsItemsByTypeRules) {
  TempDir d;
  Spit(d / "opt.xml", kItems);
  COptionObject o;
  ASSERT_TRUE(o.Load((d / "opt.xml").c_str()));
  // Integers parse a sign and leading digits, so 12abc gives 12 and abc gives 0. A bool is true
  // only for the text 1, not for true or for a blank before the 1.
  EXPECT_EQ(o.GetInt("T", "int", -1), 12);
  EXPECT_EQ(o.GetInt("T", "intneg", -1), -40);
  EXPECT_EQ(o.GetInt("T", "intword", -1), 0);
  EXPECT_TRUE(o.GetBool("T", "b1", false));
  EXPECT_FALSE(o.GetBool("T", "btrue", true));
  EXPECT_FALSE(o.GetBool("T", "bblank", true));
  EXPECT_EQ(o.GetString("T", "str"), "温度 X 度");
  // Items of another type, type 4, bad types and empty texts give the default.
  struct {
    const char* item;
  } defaults[] = {{"int"}, {"ign"}, {"badtype"}, {"notype"}, {"empty"}, {"missing"}, {"o"}};
  for (auto& c : defaults) EXPECT_EQ(o.GetString("T", c.item, "dflt"), "dflt") << c.item;
  // Getters do not convert between types: GetString on the int item and GetInt on the string item
  // both fall back to the default.
  EXPECT_EQ(o.GetInt("T", "str", 9), 9);
  // A repeated name keeps the last value, and a repeated section replaces the earlier one, so
  // R/old is gone.
  EXPECT_EQ(o.GetString("T", "dup"), "second");
  EXPECT_EQ(o.GetString("C", "k", "none"), "none");  // the walk starts only at an element
  EXPECT_EQ(o.GetString("R", "old", "none"), "none");
  EXPECT_EQ(o.GetString("R", "new"), "kept");
  // An empty section name is never stored, and a null section yields GetString's own empty
  // default.
  EXPECT_EQ(o.GetString("", "k", "none"), "none");
  EXPECT_EQ(o.GetString(nullptr, "k"), "");
}

TEST(OptionObject, FailsLikeAMissingFile) {
  TempDir d;
  struct {
    const char* name;
    std::string text;
    bool ok;
  } cases[] = {
      {"missing", "", false},
      {"broken.xml", "<options><section name='a'>", false},
      {"latin1.xml", "<options><section name=\"S\"><item name=\"k\" type=\"3\">caf\xE9</item></section></options>",
       false},
      {"overlong.xml", "<options><section name=\"S\"><item name=\"k\" type=\"3\">\xC0\xAF</item></section></options>",
       false},
      {"nooptions.xml", "<other/>", true},
      {"emptyroot.xml", "<options/>", true},
  };
  // Each case uses a fresh object. Latin-1 and overlong UTF-8 bytes fail like broken XML, while a
  // well-formed root other than options, or an empty one, loads with no sections.
  for (auto& c : cases) {
    if (std::string(c.name) != "missing") Spit(d / c.name, c.text);
    COptionObject o;
    EXPECT_EQ(o.Load((d / c.name).c_str()), c.ok) << c.name;
    EXPECT_EQ(o.GetString("S", "k", "none"), "none") << c.name;
  }
}

TEST(OptionObject, StagingCommitAndRollback) {
  TempDir d;
  Spit(d / "opt.xml", kItems);
  COptionObject o;
  ASSERT_TRUE(o.Load((d / "opt.xml").c_str()));
  // A string item becomes an integer item at once; its value waits for Commit.
  o.SetInt("T", "str", 42);
  // While the value is staged the integer item has no text, so GetInt returns 0 rather than the
  // default.
  EXPECT_EQ(o.GetInt("T", "str", -1), 0);
  EXPECT_EQ(o.GetString("T", "str", "dflt"), "dflt");
  EXPECT_TRUE(o.Commit());
  EXPECT_EQ(o.GetInt("T", "str", -1), 42);
  EXPECT_FALSE(o.Commit());  // nothing staged any more

  // Rollback: a new key disappears, an existing one keeps its text.
  o.SetString("T", "newkey", "x");
  o.SetString("T", "dup", "changed");
  o.SetBool("N", "flag", true);
  EXPECT_EQ(o.GetString("T", "newkey", "dflt"), "");  // a string item at once, its text staged
  // Rollback drops staged texts: the item made by the setter is removed and the existing one keeps
  // its text. The section N made by SetBool stays.
  o.Rollback();
  EXPECT_EQ(o.GetString("T", "newkey", "dflt"), "dflt");
  EXPECT_EQ(o.GetString("T", "dup"), "second");
  EXPECT_TRUE(o.Commit() == false);
  EXPECT_NE(o.FindSection("N", false), nullptr);  // sections made by setters stay
  EXPECT_EQ(o.FindSection("N", false)->FindItem("flag", false), nullptr);
  // Rollback also undoes the type change of a setter.
  o.SetInt("T", "dup", 5);
  o.Rollback();
  EXPECT_EQ(o.GetString("T", "dup"), "second");
  // Empty names do nothing.
  o.SetString("", "k", "v");
  o.SetString("T", "", "v");
  // Commit returning false here shows that the empty-name setters staged nothing.
  EXPECT_FALSE(o.Commit());
}

TEST(OptionObject, SaveKeepsNonAsciiTextsThroughReload) {
  TempDir d;
  Spit(d / "opt.xml", "<options><section name=\"S\"><item name=\"a\" type=\"3\">日本語 &amp; ü</item></section></options>");
  COptionObject o;
  ASSERT_TRUE(o.Load((d / "opt.xml").c_str()));
  o.SetInt("S", "n", 7);
  o.SetBool("S", "b", true);
  o.SetString("S", "pending", "not committed");
  ASSERT_TRUE(o.Commit());
  o.SetString("S", "later", "staged only");
  // Save writes back to the loaded path. Committed values are saved with their new types, and the
  // value staged after Commit is written as an empty element.
  ASSERT_TRUE(o.Save());
  COptionObject r;
  ASSERT_TRUE(r.Load((d / "opt.xml").c_str()));
  // The entity is decoded on load and written back escaped, so the text survives the round trip.
  EXPECT_EQ(r.GetString("S", "a"), "日本語 & ü");
  EXPECT_EQ(r.GetInt("S", "n", -1), 7);
  EXPECT_TRUE(r.GetBool("S", "b", false));
  EXPECT_EQ(r.GetString("S", "pending"), "not committed");
  EXPECT_EQ(r.GetString("S", "later", "none"), "none");  // uncommitted: an empty element
  EXPECT_NE(Slurp(d / "opt.xml").find("encoding=\"UTF-8\""), std::string::npos);
}

TEST(OptionObject, LoadWritesATraceLine) {
  TempDir d;
  auto& s = LogTool::Settings();
  std::string saved_dir = s.dir, saved_path = s.path;
  // Redirects the shared LogTool settings into the temp dir; both values are put back at the end
  // of the test.
  s.dir = d.path + "/";
  s.path = d / "debug.log";
  Spit(d / "opt.xml", "<options/>");
  COptionObject o;
  ASSERT_TRUE(o.Load((d / "opt.xml").c_str()));
  std::string log = Slurp(d / "debug.log");
  // The whole file must be exactly one line, ended by CR LF. It holds a millisecond timestamp, two
  // zero fields, this process id, two numbers, the function name and the loaded path.
  std::regex line(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\]\[0\]\[0\]\[)" + std::to_string(getpid()) +
                  R"(\]\[\d+\]\[\d+\|COptionObject::Load\|Filename = )" + d.path + R"(/opt\.xml\]\r\n$)");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
  s.dir = saved_dir;
  s.path = saved_path;
}

TEST(OptionObject, PlaceholdersAreReplacedNotFormatted) {
  // Every occurrence in the original text is replaced. Inserted text is never searched again, and
  // percent signs in it are copied as they are.
  EXPECT_EQ(ReplacePlaceholder("设备 X（MAC Y）", "X", "192.0.2.1"), "设备 192.0.2.1（MAC Y）");
  EXPECT_EQ(ReplacePlaceholder("X of X", "X", "XX"), "XX of XX");  // no endless loop
  EXPECT_EQ(ReplacePlaceholder("100% done X", "X", "%s%n"), "100% done %s%n");
  EXPECT_EQ(ReplacePlaceholder("none", "X", "1"), "none");
}

// Both shipped language files hold every key the program looks up.
TEST(LanguageFiles, HoldEveryKey) {
  std::set<std::pair<std::string, std::string>> seen;
  // A duplicate section/key pair makes insert return false.
  for (size_t i = 0; i < kTextKeyCount; ++i)
    EXPECT_TRUE(seen.insert({kTextKeys[i].section, kTextKeys[i].key}).second)
        << "twice: " << kTextKeys[i].section << "/" << kTextKeys[i].key;
  for (const char* file : {"CHS.xml", "ENU.xml"}) {
    COptionObject o;
    ASSERT_TRUE(o.Load((std::string(KESTRUNE_APP_DIR) + "/Language/" + file).c_str())) << file;
    // An empty string is the GetString default, so it marks a key that is missing or empty in that
    // file.
    for (size_t i = 0; i < kTextKeyCount; ++i)
      EXPECT_NE(o.GetString(kTextKeys[i].section, kTextKeys[i].key), "")
          << file << ": " << kTextKeys[i].section << "/" << kTextKeys[i].key;
  }
  // Texts with placeholders keep them.
  COptionObject en;
  ASSERT_TRUE(en.Load((std::string(KESTRUNE_APP_DIR) + "/Language/ENU.xml").c_str()));
  // The English texts must still carry the single-letter placeholders that ReplacePlaceholder
  // fills in.
  EXPECT_NE(en.GetString("MainWnd", "SendMsgError").find('Y'), std::string::npos);
  EXPECT_NE(en.GetString("PromptMsg", "UpgradeTaskCount").find('X'), std::string::npos);
}

}  // namespace
