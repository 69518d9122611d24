// The settings file store with Windows file access: what a write leaves on
// disk, byte for byte, in a folder whose name holds Japanese characters; the
// failures that must leave the old file alone; the lock between writers.

#include <windows.h>
#undef WriteProfileString // the store's function, not the old win.ini call

#include "platform/ProfileStore.h"
#include "platform/windows/WideText.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace dq::platform {
namespace {

class WindowsProfileStore : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device seed;
    Folder = std::filesystem::temp_directory_path() / (L"設定 " + std::to_wstring(seed()) + L".d");
    ASSERT_TRUE(std::filesystem::create_directory(Folder));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(File(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(Folder, ignored);
  }

  std::filesystem::path File() const { return Folder / L"Dravenquill.ini"; }
  std::string Path() const { return Narrow(File().wstring()); }
  void Put(const std::string &bytes) const { std::ofstream(File(), std::ios::binary) << bytes; }
  std::string Bytes() const {
    std::ifstream file(File(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // Every name in the folder: a write leaves no temporary file behind.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto &entry : std::filesystem::directory_iterator(Folder))
      names.push_back(entry.path().filename().wstring());
    return names;
  }

  std::filesystem::path Folder;
};

TEST_F(WindowsProfileStore, WritesChangeOnlyTheKeyLine) {
  const struct {
    const char *Name;
    std::string Before; // "" for no file
    const char *Key;
    const char *Value;
    std::string After;
  } cases[] = {
      // The same bytes as on Linux: what the program writes itself uses LF.
      {"new file", "", "TopMost", "1", "[Option]\nTopMost=1\n"},
      {"key replaced, the rest kept",
       "; mine\r\n[Other]\r\nRed=1\r\n[Option]\r\nRed=80\r\nYellow = 60 \r\n", "Yellow", "45",
       "; mine\r\n[Other]\r\nRed=1\r\n[Option]\r\nRed=80\r\nYellow =45\r\n"},
      {"key added at the end of its section, LF kept", "[Option]\nRed=80\n[Later]\nx=1\n",
       "TopMost", "0", "[Option]\nRed=80\nTopMost=0\n[Later]\nx=1\n"},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.Name);
    std::filesystem::remove(File());
    if (!test.Before.empty())
      Put(test.Before);
    ASSERT_TRUE(WriteProfileString(Path(), "Option", test.Key, test.Value));
    EXPECT_EQ(Bytes(), test.After);
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Dravenquill.ini"});
    std::string value;
    ASSERT_TRUE(ReadProfileString(Path(), "Option", test.Key, value));
    EXPECT_EQ(value, test.Value);
  }
}

TEST_F(WindowsProfileStore, ReadsUtf16AndMissingThingsAsMissing) {
  std::string value = "untouched";
  EXPECT_FALSE(ReadProfileString(Path(), "Option", "Red", value)) << "no file";
  // UTF-16 little-endian with its byte-order mark, as Notepad may save it.
  const std::wstring text = L"\xFEFF[Option]\r\nRed=70\r\n";
  Put(std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t)));
  EXPECT_TRUE(ReadProfileString(Path(), "option", "RED", value));
  EXPECT_EQ(value, "70");
  value = "untouched";
  EXPECT_FALSE(ReadProfileString(Path(), "Option", "Yellow", value));
  EXPECT_FALSE(ReadProfileString(Narrow(Folder.wstring()), "Option", "Red", value)) << "a folder";
  EXPECT_EQ(value, "untouched");
}

TEST_F(WindowsProfileStore, FailedWritesLeaveTheOldFile) {
  // A missing folder: nothing can be made.
  EXPECT_FALSE(
      WriteProfileString(Narrow((Folder / L"missing" / L"x.ini").wstring()), "Option", "Red", "1"));
  EXPECT_FALSE(std::filesystem::exists(Folder / L"missing"));

  // A read-only file is changed by no one.
  Put("[Option]\r\nRed=80\r\n");
  ASSERT_TRUE(::SetFileAttributesW(File().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WriteProfileString(Path(), "Option", "Red", "90"));
  ::SetFileAttributesW(File().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Bytes(), "[Option]\r\nRed=80\r\n");

  // A value that would break its line is refused whole.
  EXPECT_FALSE(WriteProfileString(Path(), "Option", "Red", "1\r\n[Evil]"));
  EXPECT_EQ(Bytes(), "[Option]\r\nRed=80\r\n");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"Dravenquill.ini"});
}

TEST_F(WindowsProfileStore, LeftoversOfKilledWritesGoWithoutTakingTheSettings) {
  // What writers killed before their rename leave, and a stranger's file
  // that only looks similar. With the settings file there, each leftover is
  // a write that never finished; without it, the newest leftover may be all
  // that is left of the settings, and the write goes on from it.
  const struct {
    const char *Name;
    std::string Settings; // "" for no file
    std::string After;
  } cases[] = {
      {"settings file there", "[Option]\r\nYellow=70\r\n", "[Option]\r\nYellow=70\r\nRed=1\r\n"},
      {"settings file missing", "", "[Option]\r\nYellow=45\r\nTopMost=1\r\nRed=1\r\n"},
  };
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto &test : cases) {
    SCOPED_TRACE(test.Name);
    std::filesystem::remove(File());
    if (!test.Settings.empty())
      Put(test.Settings);
    const auto leave = [this](const wchar_t *name, const char *text, auto written) {
      std::ofstream(Folder / name, std::ios::binary) << text;
      std::filesystem::last_write_time(Folder / name, written);
    };
    leave(L".Dravenquill.ini.New222", "[Option]\r\nYellow=45\r\nTopMost=1\r\n",
          now - std::chrono::minutes(1));
    leave(L".Dravenquill.ini.Old111", "[Option]\r\nYellow=99\r\n", now - std::chrono::hours(1));
    leave(L".Dravenquill.ini.keep-me", "mine", now);
    ASSERT_TRUE(WriteProfileString(Path(), "Option", "Red", "1"));
    EXPECT_EQ(Bytes(), test.After);
    auto names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L".Dravenquill.ini.keep-me", L"Dravenquill.ini"}));
  }
}

TEST_F(WindowsProfileStore, AWriteKeepsTheFilesOwnAttributes) {
  // Set by hand, say to tidy the folder: the new file takes them over, with
  // the archive attribute set as after any change.
  Put("[Option]\r\nRed=80\r\n");
  constexpr DWORD Own = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(::SetFileAttributesW(File().c_str(), Own));
  ASSERT_TRUE(WriteProfileString(Path(), "Option", "Red", "90"));
  EXPECT_EQ(::GetFileAttributesW(File().c_str()) & (Own | FILE_ATTRIBUTE_ARCHIVE),
            Own | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(Bytes(), "[Option]\r\nRed=90\r\n");
  ::SetFileAttributesW(File().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsProfileStore, ConcurrentWritersLoseNoKey) {
  // Each write reads the whole file and replaces it: without the lock one
  // writer's change would be lost under the other's.
  constexpr int KeysPerWriter = 40;
  const auto writer = [this](char prefix, bool &allWritten) {
    allWritten = true;
    for (int i = 0; i < KeysPerWriter; ++i)
      allWritten &= WriteProfileString(Path(), "Option", prefix + std::to_string(i), "1");
  };
  bool firstOk = false;
  bool secondOk = false;
  std::thread first(writer, 'a', std::ref(firstOk));
  std::thread second(writer, 'b', std::ref(secondOk));
  first.join();
  second.join();
  EXPECT_TRUE(firstOk);
  EXPECT_TRUE(secondOk);
  for (const char prefix : {'a', 'b'}) {
    for (int i = 0; i < KeysPerWriter; ++i) {
      std::string value;
      EXPECT_TRUE(ReadProfileString(Path(), "Option", prefix + std::to_string(i), value))
          << prefix << i;
    }
  }
}

} // namespace
} // namespace dq::platform
