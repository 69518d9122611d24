#include "platform/windows/LibrarySearch.h"

#include <cstring>
#include <delayimp.h>
#include <string>

namespace dq::platform {
namespace {

using TSetDefaultDllDirectories = BOOL(WINAPI *)(DWORD);

// DLLs beyond the KnownDLLs that the system's own DLLs load by name, late,
// while they draw the program's windows (visual styles, alpha blending).
// Loaded at once from the system folder, they are found among the loaded
// modules from then on, before any folder is searched: where the system
// lacks the restriction, and under Wine, whose loader searches the
// program's folder for the DLLs its own DLLs delay-load.
constexpr const char *LateSystemLibraries[] = {"uxtheme.dll", "msimg32.dll"};

// Whether the program's manifest sends name to a side-by-side copy (the
// common controls 6), which the system then loads from its own store.
bool RedirectedByManifest(const std::wstring &name) {
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof(data);
  return ::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                    name.c_str(), &data) != 0;
}

// For a system without the search flags: the file in the system folder by
// its full path, whose own dependencies are then looked for there first.
HMODULE LoadFromSystemFolder(const char *name) {
  const std::wstring wide(name, name + std::strlen(name)); // DLL names are ASCII
  if (RedirectedByManifest(wide))
    return ::LoadLibraryW(wide.c_str());
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + wide;
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The loader's hook for the delay-loaded DLLs: each is loaded here, from the
// system folder, rather than by the loader's plain search, which would try
// the program's folder first had the entry not yet restricted it.
FARPROC WINAPI LoadDelayedLibrary(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary)
    return nullptr;
  return reinterpret_cast<FARPROC>(LoadSystemLibrary(info->szDll));
}

} // namespace

bool RestrictLibrarySearch() {
  // Looked up: Windows 7 has it only with KB2533623.
  const auto setDefaultDllDirectories =
      SystemFunction<TSetDefaultDllDirectories>("kernel32.dll", "SetDefaultDllDirectories");
  const bool restricted = setDefaultDllDirectories != nullptr &&
                          setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
  if (!restricted)
    ::SetDllDirectoryW(L"");
  for (const char *name : LateSystemLibraries)
    LoadSystemLibrary(name);
  return restricted;
}

HMODULE LoadSystemLibrary(const char *name) {
  // The search flag still lets the manifest's side-by-side copy of the
  // common controls come first.
  const HMODULE module = ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module != nullptr || ::GetLastError() != ERROR_INVALID_PARAMETER)
    return module;
  return LoadFromSystemFolder(name);
}

FARPROC SystemProcAddress(const char *dll, const char *name) {
  const HMODULE module = LoadSystemLibrary(dll);
  return module != nullptr ? ::GetProcAddress(module, name) : nullptr;
}

} // namespace dq::platform

// The loader's notification hook, found by this name.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = dq::platform::LoadDelayedLibrary;
}
