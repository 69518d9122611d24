// The settings object over a real file, through this system's store.

#include "platform/IniFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace dq {
namespace {

class IniFileOnDisk : public ::testing::Test {
protected:
  // Each test gets its own folder with a random suffix. create_directory returns false for a
  // folder that already exists, so a name clash stops the test before it could use, or find, files
  // left by another run.
  void SetUp() override {
    std::random_device seed;
    Folder = std::filesystem::temp_directory_path() / ("dq-inifile-" + std::to_string(seed()));
    ASSERT_TRUE(std::filesystem::create_directory(Folder));
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  std::filesystem::path Folder;
};

TEST_F(IniFileOnDisk, CreationTouchesNothingAndValuesRoundTrip) {
  const std::string path = (Folder / "dravenquill.ini").string();
  TIniFile ini(path);
  EXPECT_EQ(ini.FileName(), path);
  EXPECT_EQ(ini.ReadInteger("Option", "Yellow", 60), 60);
  EXPECT_FALSE(std::filesystem::exists(path)) << "reading creates no file";

  ini.WriteInteger("Option", "Yellow", 45);
  ini.WriteBool("Option", "TopMost", true);
  EXPECT_EQ(ini.ReadInteger("Option", "Yellow", 60), 45);
  EXPECT_TRUE(ini.ReadBool("Option", "TopMost", false));

  // A change made by someone else is seen at the very next read.
  std::ofstream(path) << "[option]\nyellow = 0x10\n";
  // The new text spells section and key in lower case and the number in hexadecimal: names match
  // regardless of case, and 0x10 reads as 16.
  EXPECT_EQ(ini.ReadInteger("Option", "Yellow", 60), 16);
}

TEST_F(IniFileOnDisk, FailedWriteRaisesWithThePath) {
  const std::string path = (Folder / "missing-folder" / "dravenquill.ini").string();
  TIniFile ini(path);
  try {
    ini.WriteBool("Option", "TopMost", true);
    // Reached only if nothing was thrown; without it a write that fails silently would pass.
    FAIL() << "the write should have failed";
  } catch (const EIniFileException &error) {
    EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
  }
  // The write does not create the parent folder to make itself succeed.
  EXPECT_FALSE(std::filesystem::exists(Folder / "missing-folder"));
}

} // namespace
} // namespace dq
