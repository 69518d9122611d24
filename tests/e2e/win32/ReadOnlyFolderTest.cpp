// The real program where its user may not write, as when unpacked under
// Program Files: run by read_only_folder.sh as an ordinary user, in a Wine
// prefix of that user's own at 192 DPI, on copies of the program in folders
// only root may write. DQ_READ_ONLY_FOLDER names a folder with the program
// alone, DQ_FILE_BESIDE_FOLDER one that also holds root's Dravenquill.ini.

#include "ProgramTestSupport.h"
#include "forms/win32/ResourceIds.h"

#include <vector>

namespace dq {
namespace {

using namespace e2e;

std::filesystem::path FolderFrom(const wchar_t *variable) {
  const wchar_t *folder = _wgetenv(variable);
  return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path();
}

// The user's own settings file, by the environment Wine gives the user.
std::filesystem::path UserSettingsFile() {
  return FolderFrom(L"APPDATA") / L"Dravenquill" / L"Dravenquill.ini";
}

std::string BytesOf(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::wstring> NamesIn(const std::filesystem::path &folder) {
  std::vector<std::wstring> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().wstring());
  return names;
}

bool IsTopMost(HWND window) {
  return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// The program where it lies, not a copy: the folder is root's.
class ReadOnlyFolder : public ::testing::Test, public TRunningProgram {
protected:
  void SetUp() override {
    // Coordinates as the program, which is DPI aware, has them.
    ::SetProcessDPIAware();
  }
  void TearDown() override { End(); }

  bool Start(const std::filesystem::path &folder) {
    return TRunningProgram::Start(folder / L"Dravenquill.exe", folder);
  }
  // The popup menu's stay-on-top item, as the menu's choice arrives.
  void SwitchStayOnTop() { ::PostMessageW(Window, WM_COMMAND, IDA_TOPMOST, 0); }
};

// Nothing beside the program and no right to make a file there: the settings
// are kept in the user's application-data folder, which the first write
// makes, with CR LF line ends, and the next start reads them from there.
TEST_F(ReadOnlyFolder, SettingsGoToTheUsersApplicationData) {
  const std::filesystem::path folder = FolderFrom(L"DQ_READ_ONLY_FOLDER");
  ASSERT_FALSE(folder.empty());
  ASSERT_FALSE(std::filesystem::exists(UserSettingsFile().parent_path()));
  ASSERT_TRUE(Start(folder));
  SwitchStayOnTop();
  ASSERT_TRUE(WaitFor([&] { return IsTopMost(Window); }));
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(UserSettingsFile()); }));
  EXPECT_EQ(Find(L"#32770"), nullptr) << "an error box";
  EXPECT_EQ(Close(), 0u);
  EXPECT_EQ(BytesOf(UserSettingsFile()), "[Option]\r\nTopMost=1\r\n");
  EXPECT_EQ(NamesIn(folder), std::vector<std::wstring>{L"Dravenquill.exe"});

  ASSERT_TRUE(Start(folder));
  EXPECT_TRUE(WaitFor([&] { return IsTopMost(Window); })) << "kept from the last run";
  EXPECT_EQ(Close(), 0u);
}

// A settings file beside the program that the user may read still wins:
// it is read, and a change that cannot be written there says so, naming it.
TEST_F(ReadOnlyFolder, AReadableFileBesideTheProgramStillWins) {
  const std::filesystem::path folder = FolderFrom(L"DQ_FILE_BESIDE_FOLDER");
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path created = UserSettingsFile();
  std::error_code ignored;
  std::filesystem::remove(created, ignored);
  ASSERT_TRUE(Start(folder));
  EXPECT_TRUE(WaitFor([&] { return TextOf(Window).ends_with(L"MB)"); }))
      << platform::Narrow(TextOf(Window));
  SwitchStayOnTop();
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = Find(L"#32770")) != nullptr; }));
  std::wstring text;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM found) -> BOOL {
        *reinterpret_cast<std::wstring *>(found) += TextOf(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  EXPECT_NE(
      text.find((folder / L"Dravenquill.ini").make_preferred().wstring() + L" に書き込めません."),
      std::wstring::npos)
      << platform::Narrow(text);
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }));
  EXPECT_EQ(Close(), 0u);
  EXPECT_FALSE(std::filesystem::exists(created));
}

// At 192 DPI from the start, the threshold fields' arrows are as wide as a
// scroll bar's there (Wine's 34 pixels), where the up-down control alone
// keeps its 16.
TEST_F(ReadOnlyFolder, SpinArrowsAtTheStartDpi) {
  ASSERT_EQ(::GetDeviceCaps(::GetDC(nullptr), LOGPIXELSX), 192) << "the prefix's DPI";
  ASSERT_TRUE(Start(FolderFrom(L"DQ_READ_ONLY_FOLDER")));
  ::PostMessageW(Window, WM_COMMAND, IDA_OPTIONDLGSHOW, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = Find(L"#32770")) != nullptr; }));
  for (const int id : {IDC_OPTION_YELLOWUPDOWN, IDC_OPTION_REDUPDOWN}) {
    RECT arrows{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &arrows);
    EXPECT_EQ(arrows.right - arrows.left, ::GetSystemMetrics(SM_CXVSCROLL)) << id;
    EXPECT_GE(arrows.right - arrows.left, 32) << id;
  }
  ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }));
  EXPECT_EQ(Close(), 0u);
}

} // namespace
} // namespace dq
