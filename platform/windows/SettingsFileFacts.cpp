// The Windows facts: whether the file beside the program can be read as the
// store reads it, whether the program's folder takes a new file (asked of the
// folder itself, so permissions, a read-only medium and a lower integrity
// level all count), and the user's roaming application-data folder as the
// shell knows it, which may lie elsewhere than %APPDATA% says (a redirected
// profile). Windows has no folder of its own that makes a copy installed:
// a copy in Program Files that an administrator runs keeps its file beside
// itself, as any copy in a folder its user may write.

#include "platform/SettingsFileFacts.h"

#include "platform/ProgramFile.h"
#include "platform/TempNames.h"
#include "platform/windows/WideText.h"
#include "settings/SettingsFileChoice.h"

// The shell's header needs the base header first.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

namespace dq::platform {
namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The folder part of path with its separator, and the file's name.
std::pair<std::wstring, std::wstring> SplitPath(const std::wstring &path) {
  const std::size_t end = path.find_last_of(L"\\/:");
  if (end == std::wstring::npos)
    return {L"", path};
  return {path.substr(0, end + 1), path.substr(end + 1)};
}

// A file on disk that this user may open for reading, as the store reads it.
bool MayRead(const std::wstring &path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const bool onDisk = ::GetFileType(file) == FILE_TYPE_DISK;
  ::CloseHandle(file);
  return onDisk;
}

// Whether this user may make a file in folder (with its separator): one is
// made and is gone again when closed. It has a temporary file's name of the
// settings file, so should a file system keep it, the next write clears it
// away as a leftover of the user's own.
bool TakesNewFiles(const std::wstring &folder, const std::wstring &name) {
  TTempNames<wchar_t> names(name);
  for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
    const std::wstring path = folder + names.Next();
    const HANDLE probe = ::CreateFileW(
        path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      ::CloseHandle(probe);
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS)
      return false;
  }
  return false;
}

// The user's roaming application-data folder from the shell, made if the
// profile lacks it; empty when the shell cannot name it.
std::string RoamingAppData() {
  PWSTR folder = nullptr;
  std::string path;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder)))
    path = Narrow(folder);
  ::CoTaskMemFree(folder);
  return path;
}

} // namespace

std::string SettingsFileFor(const std::string &programPath) {
  TSettingsPlaceFacts facts;
  facts.BesideFile = SettingsPathFor(programPath, FolderSeparators());
  const auto [folder, name] = SplitPath(Widen(facts.BesideFile));
  facts.BesideFileExists = MayRead(folder + name);
  // The shell is asked only when the rule needs it: a portable copy never
  // loads it.
  if (!facts.BesideFileExists) {
    facts.ProgramFolderWritable = TakesNewFiles(folder, name);
    if (!facts.ProgramFolderWritable)
      facts.UserFolder = RoamingAppData();
  }
  return ChooseSettingsFile(facts, FolderSeparators());
}

void PrepareSettingsFolder(const std::string &settingsFile) {
  std::wstring folder = SplitPath(Widen(settingsFile)).first;
  if (folder.size() > 1)
    folder.pop_back();
  // A folder that exists needs nothing, which spares the shell on every
  // write of a portable copy.
  if (folder.empty() || ::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
    return;
  const std::string userFolder = RoamingAppData();
  if (!userFolder.empty() && Widen(UserSettingsFolder(userFolder, FolderSeparators())) == folder)
    ::CreateDirectoryW(folder.c_str(), nullptr);
}

} // namespace dq::platform
