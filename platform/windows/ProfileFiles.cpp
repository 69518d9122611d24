// The settings store's file calls on Windows. The lock is a named mutex
// rather than a lock file, so it works in a folder that refuses new files,
// and the system releases it when a writer dies. It is named after the
// folder's identity, as the Linux store locks the folder itself, so two
// programs that reach one file by two paths share it. The temporary file
// takes over the old file's attributes, creation time, DACL and compression
// before the rename (FileLikeness.h); the rename is MoveFileExW.

#include "platform/ProfileFiles.h"

#include "platform/TempNames.h"
#include "platform/windows/FileLikeness.h"
#include "platform/windows/WideText.h"

// aclapi.h needs the types of windows.h, which FileLikeness.h brings.
#include <aclapi.h>
#include <algorithm>
#include <optional>
#include <vector>

namespace dq::platform {
namespace {

constexpr DWORD ChunkSize = 64 * 1024;
constexpr DWORD LockPatienceMs = 5000;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class THandle {
public:
  explicit THandle(HANDLE handle = nullptr) : Handle(handle) {}
  THandle(const THandle &) = delete;
  THandle &operator=(const THandle &) = delete;
  ~THandle() { Close(); }
  HANDLE Get() const { return Handle; }
  bool Valid() const { return Handle != nullptr && Handle != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle) {
    Close();
    Handle = handle;
  }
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

bool WriteAt(HANDLE file, std::size_t offset, std::string_view bytes) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && WriteAll(file, bytes);
}

// Whether owner is the user the program runs as, or the owner the user's
// token gives new files (the Administrators group for an elevated
// administrator).
bool IsUsersSid(PSID owner) {
  HANDLE token = nullptr;
  if (owner == nullptr || !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  const THandle tokenHandle(token);
  const auto tokenSidIs = [&](TOKEN_INFORMATION_CLASS kind) {
    DWORD needed = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &needed);
    std::vector<BYTE> data(needed);
    if (needed == 0 || !::GetTokenInformation(token, kind, data.data(), needed, &needed))
      return false;
    const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER *>(data.data())->User.Sid
                                       : reinterpret_cast<TOKEN_OWNER *>(data.data())->Owner;
    return ::EqualSid(sid, owner) != 0;
  };
  return tokenSidIs(TokenUser) || tokenSidIs(TokenOwner);
}

// Whether the file, by its handle (opened with READ_CONTROL) or else by its
// path, is this user's own. On a file system without owners (FAT, exFAT)
// every file counts as the user's.
bool IsOwnFile(HANDLE file, const std::wstring &path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  const DWORD result =
      file != nullptr
          ? ::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                              nullptr, nullptr, &security)
          : ::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                    &owner, nullptr, nullptr, nullptr, &security);
  if (result == ERROR_NOT_SUPPORTED)
    return true;
  const bool own = result == ERROR_SUCCESS && IsUsersSid(owner);
  if (security != nullptr)
    ::LocalFree(security);
  return own;
}

} // namespace

struct TProfileFiles::TState {
  explicit TState(const std::string &path) : Target(Widen(path)) {
    std::tie(Folder, Name) = SplitPath(Target);
  }
  TState(const TState &) = delete;
  TState &operator=(const TState &) = delete;
  // The temporary file was opened without delete sharing: it is closed
  // before it is deleted, and both before the lock goes.
  ~TState() {
    Temp.Close();
    if (!TempPath.empty())
      ::DeleteFileW(TempPath.c_str());
  }

  std::wstring Target;
  std::wstring Folder; // with its separator, or empty
  std::wstring Name;
  std::optional<TWriteLock> Lock;
  THandle Reading;
  TFileLikeness Likeness;
  bool KeepsLikeness = true;
  BY_HANDLE_FILE_INFORMATION Old{};
  THandle Temp;
  std::wstring TempPath; // while the temporary file is there
  THandle InPlace;
};

// As the system's own profile functions and Notepad write them; Notepad
// before Windows 10 1809 shows a file of bare LFs as one line.
TLineEnd NewFileLineEnd() {
  return TLineEnd::CrLf;
}

TProfileFiles::TProfileFiles(const std::string &path) : State(std::make_unique<TState>(path)) {}

TProfileFiles::~TProfileFiles() = default;

bool TProfileFiles::OpenForReading() {
  if (State->Name.empty())
    return false;
  State->Reading.Reset(::CreateFileW(State->Target.c_str(), GENERIC_READ, ShareAll, nullptr,
                                     OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  // Only a file on disk: a device or a pipe could block the reader.
  return State->Reading.Valid() && ::GetFileType(State->Reading.Get()) == FILE_TYPE_DISK;
}

std::ptrdiff_t TProfileFiles::ReadSome(std::span<char> buffer) {
  DWORD got = 0;
  const auto size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), ChunkSize));
  if (!::ReadFile(State->Reading.Get(), buffer.data(), size, &got, nullptr))
    return -1;
  return static_cast<std::ptrdiff_t>(got);
}

bool TProfileFiles::Lock() {
  if (State->Name.empty())
    return false;
  State->Lock.emplace(State->Folder);
  return State->Lock->Acquire();
}

void TProfileFiles::RemoveOwnLeftovers() {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = State->Folder + L"." + State->Name + L".*";
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    const std::wstring path = State->Folder + found.cFileName;
    if (IsTempName<wchar_t>(found.cFileName, State->Name) &&
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        IsOwnFile(nullptr, path))
      ::DeleteFileW(path.c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

bool TProfileFiles::ReadOld(std::string &bytes, bool &exists) {
  const THandle old(::CreateFileW(State->Target.c_str(), GENERIC_READ, ShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  exists = old.Valid();
  if (!exists)
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  if (::GetFileType(old.Get()) != FILE_TYPE_DISK || !ReadAll(old.Get(), bytes) ||
      !::GetFileInformationByHandle(old.Get(), &State->Old))
    return false;
  State->KeepsLikeness = ReadLikeness(old.Get(), State->Likeness);
  // A file set read-only is changed by no one, the administrator included.
  return (State->Old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
}

TTempOutcome TProfileFiles::MakeTemp(bool exists) {
  // A rename would lose what the old file has but the new one cannot be given.
  if (exists && !State->KeepsLikeness)
    return TTempOutcome::InPlace;
  TTempNames<wchar_t> names(State->Name);
  for (int attempt = 0; attempt < TempNameAttempts && !State->Temp.Valid(); ++attempt) {
    std::wstring path = State->Folder + names.Next();
    State->Temp.Reset(::CreateFileW(path.c_str(), AccessForLikeness(State->Likeness), 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (State->Temp.Valid()) {
      State->TempPath = std::move(path);
      break;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
      return TTempOutcome::InPlace; // the folder's permissions, which the file need not share
    if (error != ERROR_FILE_EXISTS)
      return TTempOutcome::Failed;
  }
  if (!State->Temp.Valid())
    return TTempOutcome::Failed;
  // Before the text goes in, so it never lies in a file others may read more
  // freely than the old one.
  if (exists && !TakeOverLikeness(State->Temp.Get(), State->Likeness)) {
    State->Temp.Close();
    ::DeleteFileW(State->TempPath.c_str());
    State->TempPath.clear();
    return TTempOutcome::InPlace;
  }
  return TTempOutcome::Made;
}

bool TProfileFiles::WriteTemp(std::string_view bytes) {
  return WriteAll(State->Temp.Get(), bytes) && ::FlushFileBuffers(State->Temp.Get()) &&
         State->Temp.Close();
}

bool TProfileFiles::ReplaceWithTemp() {
  if (!::MoveFileExW(State->TempPath.c_str(), State->Target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  State->TempPath.clear();
  return true;
}

bool TProfileFiles::OpenInPlace() {
  // Another name of the file may be any file of the user's, and another
  // user's file is theirs to change.
  State->InPlace.Reset(::CreateFileW(State->Target.c_str(), GENERIC_WRITE | READ_CONTROL,
                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
  BY_HANDLE_FILE_INFORMATION now{};
  return State->InPlace.Valid() && ::GetFileType(State->InPlace.Get()) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(State->InPlace.Get(), &now) &&
         now.dwVolumeSerialNumber == State->Old.dwVolumeSerialNumber &&
         now.nFileIndexHigh == State->Old.nFileIndexHigh &&
         now.nFileIndexLow == State->Old.nFileIndexLow && now.nNumberOfLinks == 1 &&
         IsOwnFile(State->InPlace.Get(), State->Target);
}

bool TProfileFiles::PutInPlace(std::size_t offset, std::string_view bytes, std::size_t size,
                               bool resize) {
  const HANDLE file = State->InPlace.Get();
  return WriteAt(file, offset, bytes) &&
         (!resize || (WriteAt(file, size, {}) && ::SetEndOfFile(file))) && ::FlushFileBuffers(file);
}

bool TProfileFiles::CloseInPlace() {
  return State->InPlace.Close();
}

} // namespace dq::platform
