// The reading rules of the settings file, one row per example, read the way
// the program reads: TIniFile::ReadString on a file on disk. docs/settings.md
// lists the same rules.

#include "platform/IniFile.h"
#include "support/Utf16Bytes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <random>
#include <string>

namespace dq {
namespace {

using test::Utf16;

// Returns the file's bytes unchanged. A file that fails to open is recorded as a test failure, but
// the run goes on with an empty string, because gtest's ASSERT macros cannot be used in a function
// that returns a value.
std::string Fixture(const std::string &name) {
  // Binary mode keeps CR LF pairs and UTF-16 bytes as they are on disk; text mode may translate
  // line ends on some platforms.
  std::ifstream in(std::string(DQ_TEST_DATA_DIR) + "/profile/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ReadingRules, EachRuleByExample) {
  const std::string commented = Fixture("commented.ini");
  const std::string crlf = Fixture("crlf.ini");
  const std::string utf16le = Fixture("utf16le.ini");
  const struct {
    const char *Rule;
    std::optional<std::string> File; // nullopt: no file at all
    const char *Section;
    const char *Key;
    // Mostly "d", so that falling back to the default can be told from finding an empty value:
    // "Red=" must give "", while a missing key gives "d".
    const char *Default;
    // A std::string, so that a row can build its result: 3000 letters in the file must come back
    // as the first 2047.
    std::string Expected;
  } cases[] = {
      {"section line", "[Option] ; ours\nRed=1\n", "Option", "Red", "d", "1"},
      {"section line", "[Option\nRed=1\n", "Option", "Red", "d", "d"},
      {"letter case", "[option]\nRED=1\n", "Option", "Red", "d", "1"},
      {"letter case", commented, "OPTION", "changecolor", "d", "1"},
      {"letter case: ASCII only", "[\xC3\x84]\nRed=1\n", "\xC3\xA4", "Red", "d", "d"},
      {"blanks", "[ Option ]\n  Red =\t80  \n", "Option", "Red", "d", "80"},
      {"blanks", commented, " Option\t", " MemoryUnit ", "d", "2"},
      {"quotes", "[Option]\nRed=\"80\"\n", "Option", "Red", "d", "80"},
      {"quotes", "[Option]\nRed = ' 80 ' \n", "Option", "Red", "d", " 80 "},
      {"quotes", "[Option]\nRed=''x''\n", "Option", "Red", "d", "'x'"},
      {"quotes", "[Option]\nRed=\"\"\n", "Option", "Red", "d", ""},
      {"quotes", "[Option]\nRed=\"a\"b\"\n", "Option", "Red", "d", "a\"b"},
      {"quotes: unpaired", "[Option]\nRed=\"80'\n", "Option", "Red", "d", "\"80'"},
      {"quotes: unpaired", "[Option]\nRed=\"\n", "Option", "Red", "d", "\""},
      {"quotes: unpaired", "[Option]\nRed=\"80\" ; note\n", "Option", "Red", "d", "\"80\" ; note"},
      {"value after the first =", "[Option]\nRed=a=b ; c\n", "Option", "Red", "d", "a=b ; c"},
      {"empty value", "[Option]\nRed=\n", "Option", "Red", "d", ""},
      {"comment line", "[Option]\n;Red=1\n  ; Red=2\nRed=3\n", "Option", "Red", "d", "3"},
      {"first key wins", commented, "Option", "Red", "d", "90"},
      {"first section wins", commented, "Option", "TopMost", "d", "d"},
      {"ignored lines", commented, "Option", "Yellow", "d", "d"}, // before any section
      {"ignored lines", commented, "Option", "Flag", "d", "d"},   // no '='
      {"other sections", commented, "General", "Yellow", "d", "10"},
      {"line ends", crlf, "Option", "Yellow", "d", "60"},
      {"line ends", crlf, "Other", "x", "d", "1"}, // no line end at the end
      {"line ends", "[Option]\r\nRed=1\r", "Option", "Red", "d", "1"},
      {"encoding", "\xEF\xBB\xBF[Option]\nRed=1\n", "Option", "Red", "d", "1"},
      {"encoding", utf16le, "option", "yellow", "d", "65"},
      {"encoding", utf16le, "Other", "Name", "d", "\xF0\x9F\x98\x80 ok"},
      {"encoding", Utf16(u"[Option]\r\nRed=7\r\n", true), "Option", "Red", "d", "7"},
      {"encoding: a bad unit spoils no other line", Utf16(u"[Option]\r\nA=\xD800\r\nRed=8\r\n"),
       "Option", "Red", "d", "8"},
      {"long value", "[Option]\nRed=" + std::string(3000, 'a') + "\n", "Option", "Red", "d",
       std::string(2047, 'a')},
      {"missing", std::nullopt, "Option", "Red", "60", "60"},
      {"missing", "[Option]\nYellow=1\n", "Option", "Red", "60", "60"},
      {"missing", "[Other]\nRed=1\n", "Option", "Red", "60", "60"},
      {"missing", "\xFF", "Option", "Red", "", ""},
      {"default without trailing blanks", std::nullopt, "Option", "Red", " 60 \t", " 60"},
  };

  std::random_device seed;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dq-reading-" + std::to_string(seed()));
  // create_directory returns false for a folder that already exists, so a name clash stops the
  // test here, before the clean-up at the end could delete someone else's folder.
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string path = (folder / "Dravenquill.ini").string();
  // Built once, before the file exists, and used for every row. The expected values hold only if
  // ReadString sees the file as it is at each call, not as an earlier row left it.
  TIniFile ini(path);
  for (const auto &c : cases) {
    // Rows without a file must not meet the previous row's text. Removing a file that is not there
    // is no error, so the first row passes here too.
    std::filesystem::remove(path);
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before ReadString opens it.
    if (c.File)
      std::ofstream(path, std::ios::binary) << *c.File;
    // EXPECT rather than ASSERT, so one failing row hides no later one and the folder is still
    // removed. The message shows at most 40 bytes of the text, which keeps the 3000-letter row
    // readable.
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, c.Default), c.Expected)
        << c.Rule << ": " << c.Section << "/" << c.Key << " in "
        << c.File.value_or("<no file>").substr(0, 40);
  }
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace dq
