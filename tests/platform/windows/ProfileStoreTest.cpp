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
      // A new file ends its lines as Windows' own profile functions do.
      {"new file", "", "TopMost", "1", "[Option]\r\nTopMost=1\r\n"},
      {"an empty file has no line ends of its own", "\xEF\xBB\xBF", "Red", "1",
       "\xEF\xBB\xBF[Option]\r\nRed=1\r\n"},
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

TEST_F(WindowsProfileStore, LeftoversOfKilledWritesGoAndNeverComeBack) {
  // What writers killed before their rename leave, one of them cut short,
  // and a file that only looks similar. The settings file is replaced in one
  // rename, so a leftover is only ever a write that did not finish: it goes,
  // and is never taken for the settings, even when the user has deleted the
  // settings file to start afresh.
  const struct {
    const char *Name;
    std::string Settings; // "" for no file
    std::string After;
  } cases[] = {
      {"settings file there", "[Option]\r\nYellow=70\r\n", "[Option]\r\nYellow=70\r\nRed=1\r\n"},
      {"settings file deleted", "", "[Option]\r\nRed=1\r\n"},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.Name);
    std::filesystem::remove(File());
    if (!test.Settings.empty())
      Put(test.Settings);
    std::ofstream(Folder / L".Dravenquill.ini.New222", std::ios::binary)
        << "[Option]\r\nYellow=45\r\nTopMost=1\r\n";
    std::ofstream(Folder / L".Dravenquill.ini.Torn11", std::ios::binary) << "[Option]\r\nRed=8";
    std::ofstream(Folder / L".Dravenquill.ini.keep-me", std::ios::binary) << "mine";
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
  // Each write reads the whole file and replaces it: without one lock for
  // both, one writer's change would be lost under the other's, or its rename
  // would fail against the other's. Two copies of the program may reach the
  // one file by different paths: the lock must be the same for all of them.
  wchar_t shortFolder[MAX_PATH] = {};
  ASSERT_NE(::GetShortPathNameW(Folder.c_str(), shortFolder, MAX_PATH), 0u);
  ASSERT_NE(std::wstring(shortFolder), Folder.wstring()) << "the folder has no short name";
  // Y: is another letter for drive C: in the tests' Wine session, as a
  // letter mapped to a share on the same machine is on Windows.
  const std::wstring onC = Folder.wstring();
  ASSERT_TRUE(onC.size() > 2 && (onC[0] == L'C' || onC[0] == L'c') && onC[1] == L':')
      << Narrow(onC);
  const std::wstring onY = L"Y" + onC.substr(1);
  ASSERT_TRUE(std::filesystem::is_directory(onY)) << "no drive Y: for the same folders";

  const struct {
    const char *Name;
    std::wstring Other; // the second writer's way to the folder
  } cases[] = {
      {"the same path", onC},
      {"the short path", shortFolder},
      {"another drive letter", onY},
  };
  constexpr int KeysPerWriter = 40;
  for (const auto &test : cases) {
    SCOPED_TRACE(test.Name);
    std::filesystem::remove(File());
    const auto writer = [](std::string path, char prefix, bool &allWritten) {
      allWritten = true;
      for (int i = 0; i < KeysPerWriter; ++i)
        allWritten &= WriteProfileString(path, "Option", prefix + std::to_string(i), "1");
    };
    bool firstOk = false;
    bool secondOk = false;
    std::thread first(writer, Path(), 'a', std::ref(firstOk));
    std::thread second(writer, Narrow(test.Other + L"\\Dravenquill.ini"), 'b', std::ref(secondOk));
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
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Dravenquill.ini"});
  }
}

} // namespace
} // namespace dq::platform
