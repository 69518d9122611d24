// The profile store on Windows: reads scan the file in chunks and stop at the
// answer; a write takes a lock named after the file, reads the whole file,
// and replaces it with a fully written and flushed temporary file in the same
// folder, in one rename (MoveFileExW), so that at every moment the settings
// file holds the old or the new text whole. The temporary file takes over the
// old file's attributes, creation time, DACL and compression before the
// rename (FileLikeness.h).
//
// Files a write may leave: the settings file itself. The temporary file
// ".<name>.XXXXXX" is deleted on every failure; only a kill between its
// creation and the rename can leave one behind, never a damaged settings
// file, and the next write of that file by the same user deletes it.
// Where the folder refuses new files but the settings file itself may be
// written, or where the rename could not keep what the old file had (its
// DACL cannot be read or given, it is encrypted apart from its folder), the
// changed bytes are written into it in place instead: that cannot be atomic,
// so a failure puts the old bytes back, and only a kill or a power cut in
// the middle can leave a mixed file.
// The lock is a named mutex rather than a lock file, so it works in a folder
// that refuses new files, and the system releases it when a writer dies. It
// is named after the folder's identity, as the Linux store locks the folder
// itself, so two programs that reach one file by two paths share it.

#include <windows.h>
// <windows.h> maps this name onto the old win.ini call; the store's own
// function of that name is meant here.
#undef WriteProfileString

#include "platform/ProfileStore.h"
#include "platform/windows/FileLikeness.h"
#include "platform/windows/WideText.h"
#include "settings/ProfileText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace dq::platform {
namespace {

constexpr DWORD ChunkSize = 64 * 1024;
constexpr DWORD LockPatienceMs = 5000;
constexpr int TempNameAttempts = 100;
constexpr std::size_t TempSuffixLength = 6;
constexpr std::wstring_view TempLetters =
    L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class THandle {
public:
  explicit THandle(HANDLE handle) : Handle(handle) {}
  THandle(const THandle &) = delete;
  THandle &operator=(const THandle &) = delete;
  ~THandle() { Close(); }
  HANDLE Get() const { return Handle; }
  bool Valid() const { return Handle != nullptr && Handle != INVALID_HANDLE_VALUE; }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    const bool valid = Valid();
    const bool closed = valid && ::CloseHandle(Handle) != 0;
    Handle = nullptr;
    return !valid || closed;
  }

private:
  HANDLE Handle;
};

// The temporary file, open for writing: closed and deleted unless the
// replacement has taken it. It is opened without delete sharing, so it must
// be closed before it can be deleted.
class TTempFile {
public:
  TTempFile(HANDLE handle, std::wstring path) : File(handle), Path(std::move(path)) {}
  TTempFile(const TTempFile &) = delete;
  TTempFile &operator=(const TTempFile &) = delete;
  ~TTempFile() { Discard(); }
  HANDLE Get() const { return File.Get(); }
  const std::wstring &GetPath() const { return Path; }
  // Closes the file, keeping it; false when the close failed.
  bool Close() { return File.Close(); }
  // The rename has taken the file: nothing is left to delete.
  void Release() { Path.clear(); }
  // Closes and deletes the file now.
  void Discard() {
    File.Close();
    if (!Path.empty())
      ::DeleteFileW(Path.c_str());
    Path.clear();
  }

private:
  THandle File;
  std::wstring Path;
};

// Held while one write into one folder runs; a second instance of the
// program writing there waits for it.
class TWriteLock {
public:
  explicit TWriteLock(const std::wstring &folder) : Mutex(Create(LockName(folder))) {}
  TWriteLock(const TWriteLock &) = delete;
  TWriteLock &operator=(const TWriteLock &) = delete;
  ~TWriteLock() {
    if (Owned)
      ::ReleaseMutex(Mutex.Get());
  }

  bool Acquire() {
    if (!Mutex.Valid())
      return false;
    // An abandoned lock belonged to a writer that died; the file it left is
    // whole either way, so the lock is simply taken over.
    const DWORD result = ::WaitForSingleObject(Mutex.Get(), LockPatienceMs);
    Owned = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return Owned;
  }

private:
  static HANDLE Create(const std::wstring &name) {
    return name.empty() ? nullptr : ::CreateMutexW(nullptr, FALSE, name.c_str());
  }

  // One name per folder, however the path to it is spelt: a drive letter, a
  // share or the drive's own path, any letter case, a short name all lead
  // to the same volume and file ID. Empty when the folder cannot be opened,
  // and then no write can be made there.
  static std::wstring LockName(const std::wstring &folder) {
    const THandle handle(::CreateFileW(folder.empty() ? L"." : folder.c_str(), FILE_READ_ATTRIBUTES,
                                       ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                       nullptr));
    BY_HANDLE_FILE_INFORMATION identity{};
    if (!handle.Valid() || !::GetFileInformationByHandle(handle.Get(), &identity))
      return {};
    wchar_t name[64];
    ::wsprintfW(name, L"Local\\Dravenquill.Settings.%08lX.%08lX%08lX",
                identity.dwVolumeSerialNumber, identity.nFileIndexHigh, identity.nFileIndexLow);
    return name;
  }

  THandle Mutex;
  bool Owned = false;
};

// The folder part of path with its separator, and the file's name.
std::pair<std::wstring, std::wstring> SplitPath(const std::wstring &path) {
  const std::size_t end = path.find_last_of(L"\\/:");
  if (end == std::wstring::npos)
    return {L"", path};
  return {path.substr(0, end + 1), path.substr(end + 1)};
}

bool ReadAll(HANDLE file, std::string &bytes) {
  std::string chunk(ChunkSize, '\0');
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, chunk.data(), ChunkSize, &got, nullptr))
      return false;
    if (got == 0)
      return true;
    bytes.append(chunk.data(), got);
  }
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD size = bytes.size() > ChunkSize ? ChunkSize : static_cast<DWORD>(bytes.size());
    DWORD put = 0;
    if (!::WriteFile(file, bytes.data(), size, &put, nullptr) || put == 0)
      return false;
    bytes.remove_prefix(put);
  }
  return true;
}

bool IsTempName(std::wstring_view entry, const std::wstring &name) {
  const std::size_t prefixLength = name.size() + 2;
  if (entry.size() != prefixLength + TempSuffixLength || entry[0] != L'.' ||
      entry.substr(1, name.size()) != name || entry[prefixLength - 1] != L'.')
    return false;
  return entry.substr(prefixLength).find_first_not_of(TempLetters) == std::wstring_view::npos;
}

// Whether the file at path belongs to the user the program runs as: its
// owner is the user, or the owner the user's token gives new files (the
// Administrators group for an elevated administrator).
bool IsOwnFile(const std::wstring &path) {
  DWORD size = 0;
  ::GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &size);
  std::vector<BYTE> security(size);
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (size == 0 ||
      !::GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, security.data(), size, &size) ||
      !::GetSecurityDescriptorOwner(security.data(), &owner, &defaulted) || owner == nullptr)
    return false;
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  const THandle tokenHandle(token);
  const auto tokenSidIs = [&](TOKEN_INFORMATION_CLASS kind) {
    DWORD needed = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &needed);
    std::vector<BYTE> data(needed);
    if (needed == 0 || !::GetTokenInformation(token, kind, data.data(), needed, &needed))
      return false;
    // TOKEN_USER and TOKEN_OWNER both begin with the SID's pointer.
    const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER *>(data.data())->User.Sid
                                       : reinterpret_cast<TOKEN_OWNER *>(data.data())->Owner;
    return ::EqualSid(sid, owner) != 0;
  };
  return tokenSidIs(TokenUser) || tokenSidIs(TokenOwner);
}

// Deletes temporary files of this settings file that a writer of this user
// killed before its rename left behind. Only a lock holder has a live one,
// so under the lock every such file is a leftover. One is never brought
// back: the settings file is replaced in one rename, so a leftover is only
// ever a write that did not finish, perhaps cut short. Another user's file
// of such a name, in a folder shared with them, is theirs, and stays.
void RemoveLeftoverTemps(const std::wstring &folder, const std::wstring &name) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = folder + L"." + name + L".*";
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    const std::wstring path = folder + found.cFileName;
    if (IsTempName(found.cFileName, name) &&
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        IsOwnFile(path))
      ::DeleteFileW(path.c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Creates ".<name>.XXXXXX" beside the settings file with access; the handle
// is invalid when the folder refuses it.
HANDLE CreateTemp(const std::wstring &folder, const std::wstring &name, DWORD access,
                  std::wstring &tempPath) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, TempLetters.size() - 1);
  for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
    tempPath = folder + L"." + name + L".";
    for (std::size_t i = 0; i < TempSuffixLength; ++i)
      tempPath += TempLetters[pick(random)];
    const HANDLE file = ::CreateFileW(tempPath.c_str(), access, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
      return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAt(HANDLE file, std::size_t offset, std::string_view bytes) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && WriteAll(file, bytes);
}

// Puts bytes at offset, ends the file at size when resize, and flushes it.
bool PutInPlace(HANDLE file, std::size_t offset, std::string_view bytes, std::size_t size,
                bool resize) {
  return WriteAt(file, offset, bytes) &&
         (!resize || (WriteAt(file, size, {}) && ::SetEndOfFile(file))) && ::FlushFileBuffers(file);
}

// The new bytes written over the file itself, for a folder that refuses the
// temporary file: only those from the first change on. On a failure the old
// bytes are written back; the usual causes (a full disk, a quota) do not stop
// them, as they fit where they were.
bool WriteOver(const std::wstring &target, std::string_view oldBytes, std::string_view newBytes) {
  THandle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
    return false;
  const TProfileEdit edit = ProfileEditBetween(oldBytes, newBytes);
  const bool resize = edit.NewSize != edit.OldSize;
  if (PutInPlace(file.Get(), edit.Offset, edit.Bytes, edit.NewSize, resize))
    return file.Close();
  PutInPlace(file.Get(), edit.Offset, edit.OldBytes, edit.OldSize, resize);
  return false;
}

bool WriteLocked(const std::wstring &target, const std::wstring &folder, const std::wstring &name,
                 std::string_view section, std::string_view key, std::string_view value) {
  RemoveLeftoverTemps(folder, name);

  std::string oldBytes;
  TFileLikeness likeness;
  bool exists = false;
  bool keepsLikeness = true;
  {
    THandle old(::CreateFileW(target.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!old.Valid() && ::GetLastError() != ERROR_FILE_NOT_FOUND)
      return false;
    if (old.Valid()) {
      exists = true;
      if (::GetFileType(old.Get()) != FILE_TYPE_DISK || !ReadAll(old.Get(), oldBytes))
        return false;
      keepsLikeness = ReadLikeness(old.Get(), likeness);
    }
  }
  // A file set read-only is changed by no one, the administrator included.
  if (exists && (::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0)
    return false;

  const std::optional<std::string> newBytes = SetProfileValue(oldBytes, section, key, value);
  if (!newBytes)
    return false;
  if (!keepsLikeness)
    return WriteOver(target, oldBytes, *newBytes);

  std::wstring tempPath;
  const HANDLE made = CreateTemp(folder, name, AccessForLikeness(likeness), tempPath);
  if (made == INVALID_HANDLE_VALUE) {
    // The folder's permissions, which the file itself need not share.
    const DWORD error = ::GetLastError();
    return exists && (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) &&
           WriteOver(target, oldBytes, *newBytes);
  }
  TTempFile temp(made, tempPath);
  // Before the text goes in, so it never lies in a file others may read more
  // freely than the old one.
  if (exists && !TakeOverLikeness(temp.Get(), likeness)) {
    temp.Discard();
    return WriteOver(target, oldBytes, *newBytes);
  }
  if (!WriteAll(temp.Get(), *newBytes) || !::FlushFileBuffers(temp.Get()) || !temp.Close())
    return false;
  // One rename: the name points at the old file or at the new one, never at
  // nothing, so a kill at any moment leaves one of them whole.
  if (!::MoveFileExW(tempPath.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  temp.Release();
  return true;
}

} // namespace

bool ReadProfileString(const std::string &path, std::string_view section, std::string_view key,
                       std::string &value) {
  try {
    const std::wstring target = Widen(path);
    if (target.empty())
      return false;
    THandle file(::CreateFileW(target.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // Only a file on disk: a device or a pipe could block the reader.
    if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
      return false;
    std::optional<std::string> found = ScanProfileValue(section, key, [&](std::span<char> buffer) {
      DWORD got = 0;
      const auto size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), ChunkSize));
      if (!::ReadFile(file.Get(), buffer.data(), size, &got, nullptr))
        return std::ptrdiff_t{-1};
      return static_cast<std::ptrdiff_t>(got);
    });
    if (!found)
      return false;
    value = std::move(*found);
    return true;
  } catch (...) {
    return false; // out of memory on a huge line: the caller takes its default
  }
}

bool WriteProfileString(const std::string &path, std::string_view section, std::string_view key,
                        std::string_view value) {
  try {
    const std::wstring target = Widen(path);
    if (target.empty())
      return false;
    const auto [folder, name] = SplitPath(target);
    if (name.empty())
      return false;
    TWriteLock lock(folder);
    return lock.Acquire() && WriteLocked(target, folder, name, section, key, value);
  } catch (...) {
    return false;
  }
}

} // namespace dq::platform
