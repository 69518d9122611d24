// The DLL the planting test drops beside the program under the names of
// system DLLs. Whatever process loads it, its entry leaves the empty file
// "<its own path>.ran" beside it and lets the load go on. It needs nothing
// but kernel32, so it loads under any name, and exports nothing: a program
// that links against the name it stands in for fails to start.
#include <windows.h>

extern "C" BOOL WINAPI PlantedEntry(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH)
    return TRUE;
  constexpr DWORD Capacity = 32768;
  static wchar_t path[Capacity + 8];
  const DWORD length = ::GetModuleFileNameW(self, path, Capacity);
  if (length == 0 || length >= Capacity)
    return TRUE;
  ::lstrcpyW(path + length, L".ran");
  const HANDLE marker =
      ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE)
    ::CloseHandle(marker);
  return TRUE;
}
