/*
 * Checks the typed reads and writes of an INI file object over a fake that stores only strings, so
 * what is under test is the step between numbers or switches and their text.
 */
#include "settings/IniFile.h"

#include "FakeIniFile.h"

#include <gtest/gtest.h>
#include <string>

namespace dq {
namespace {

TEST(IniFile, TypedReadsFallBackKeyByKey) {
  test::TFakeIniFile ini;
  ini.Values = {{"Option/Yellow", "0x32"}, {"Option/Red", "80%"},  {"Option/Empty", ""},
                {"Option/Two", "2"},       {"Option/Minus", "-1"}, {"Option/Word", "true"},
                {"Option/Zero", "0"},      {"Other/Yellow", "5"}};
  EXPECT_EQ(ini.ReadInteger("Option", "Yellow", 60), 50);
  EXPECT_EQ(ini.ReadInteger("Option", "Red", 80), 80);
  EXPECT_EQ(ini.ReadInteger("Option", "Empty", 80), 80);
  EXPECT_EQ(ini.ReadInteger("Option", "Missing", -7), -7);

  // Word and Missing are tried with both defaults, so a text that is no number must give the
  // caller's default, not a fixed false. Two and Minus show that a number other than zero is true.
  const struct {
    const char *Key;
    bool Default;
    bool Expected;
  } bools[] = {{"Two", false, true},   {"Minus", false, true}, {"Zero", true, false},
               {"Word", false, false}, {"Word", true, true},   {"Missing", false, false},
               {"Missing", true, true}};
  for (const auto &b : bools) {
    EXPECT_EQ(ini.ReadBool("Option", b.Key, b.Default), b.Expected) << b.Key;
  }
}

TEST(IniFile, TypedWritesUseTheWrittenForms) {
  test::TFakeIniFile ini;
  ini.WriteInteger("Option", "Red", -80);
  ini.WriteBool("Option", "TopMost", true);
  ini.WriteBool("Option", "ChangeColor", false);
  EXPECT_EQ(ini.Log, (std::vector<std::string>{"write Option/Red=-80", "write Option/TopMost=1",
                                               "write Option/ChangeColor=0"}));
}

} // namespace
} // namespace dq
