#pragma once

// What a replacement file takes over from the file it replaces, so that the
// settings file, rewritten through a temporary file and a rename, keeps what
// the user set on it.

#include <windows.h>

namespace dq::platform {

// The old file's own settings, read through a handle opened for reading.
struct TFileLikeness {
  DWORD Attributes = 0; // hidden, system, not content-indexed, compressed, encrypted
  LARGE_INTEGER Created{};
  PSECURITY_DESCRIPTOR Security = nullptr; // its DACL, when it has entries of its own
  PACL Dacl = nullptr;                     // inside Security
  bool DaclProtected = false;              // inherits nothing from the folder

  TFileLikeness() = default;
  TFileLikeness(const TFileLikeness &) = delete;
  TFileLikeness &operator=(const TFileLikeness &) = delete;
  ~TFileLikeness();
};

// Reads the old file's likeness; false when it cannot be read whole (its
// DACL cannot be read, for one), in which case a rename could lose it.
bool ReadLikeness(HANDLE old, TFileLikeness &likeness);

// The access a new file needs for TakeOverLikeness.
DWORD AccessForLikeness(const TFileLikeness &likeness);

// Gives the newly made file replacement, opened with AccessForLikeness, the
// old file's attributes (the archive attribute set, as after any change),
// creation time, DACL and compression. False when one cannot be given
// (encryption never is: a file encrypted apart from its folder).
bool TakeOverLikeness(HANDLE replacement, const TFileLikeness &likeness);

} // namespace dq::platform
