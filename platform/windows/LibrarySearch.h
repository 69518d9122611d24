#pragma once

// Where the program looks for the system DLLs it loads. The program file
// imports only kernel32 and the C runtime, which Windows maps from its own
// KnownDLLs; every other DLL it links against is loaded on the first call
// into it, through LoadSystemLibrary, once the entry has restricted the
// search. A DLL that a stranger drops into the program's folder (a Downloads
// folder, an unpacked zip) under a system DLL's name is thus never loaded.

#include <windows.h>

namespace dq::platform {

// From now on the process looks for DLLs loaded by name in the system folder
// only: neither the program's folder nor the current folder nor PATH. Then
// loads, from there, the few DLLs beyond the KnownDLLs that the system's
// own DLLs load by name while drawing windows. The first call of the
// program's entry. False on a Windows 7 without the update that brought the
// restriction (KB2533623): there only the current folder is left out of the
// search, and the program still loads its own DLLs from the system folder.
bool RestrictLibrarySearch();

// The system DLL name (ASCII, such as "user32.dll"), loaded from the system
// folder, or the side-by-side copy the program's manifest names; nullptr
// when the system has none.
HMODULE LoadSystemLibrary(const char *name);

// The address of the function name in the system DLL dll, or nullptr where
// this system lacks either.
FARPROC SystemProcAddress(const char *dll, const char *name);

// SystemProcAddress as a pointer of the function's type TFunction.
template <typename TFunction> TFunction SystemFunction(const char *dll, const char *name) {
  // Casting through a generic function pointer type is how a looked-up
  // address becomes callable.
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(SystemProcAddress(dll, name)));
}

} // namespace dq::platform
