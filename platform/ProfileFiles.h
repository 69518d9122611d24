#pragma once

// The file calls the settings store makes, one implementation per system
// (platform/linux/ProfileFiles.cpp, platform/windows/ProfileFiles.cpp). What
// the store does with them, in which order, and its rules are written once,
// in platform/ProfileStore.cpp. Each system decides here only what its own
// file system asks for: which file a path leads to and whether this user may
// take settings from it, how the folder is locked, how a new file is made
// like the old one.

#include "settings/ProfileText.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace dq::platform {

// What became of making the temporary file.
enum class TTempOutcome {
  Made,    // ready for the new text, made like the old file
  InPlace, // the folder refuses new files, or the new one cannot be made
           // like the old one: the old file itself is to be written
  Failed,
};

// How this system's own programs end the lines of a text file they make:
// the lines of a new settings file end so (an existing file keeps its own).
TLineEnd NewFileLineEnd();

// The settings file at one path, for one read or one write. Holds what it
// opens and lets it go when destroyed: the lock is released, and a temporary
// file that has not replaced the settings file is closed and deleted.
class TProfileFiles {
public:
  explicit TProfileFiles(const std::string &path);
  TProfileFiles(const TProfileFiles &) = delete;
  TProfileFiles &operator=(const TProfileFiles &) = delete;
  ~TProfileFiles();

  // Opens the settings file for ReadSome: only a regular file (never a
  // device or a pipe, which could block the reader) that this user may take
  // settings from. False when there is none.
  bool OpenForReading();
  // Fills buffer from where the last read ended: the bytes read, 0 at the
  // end of the file, a negative number when the read failed.
  std::ptrdiff_t ReadSome(std::span<char> buffer);

  // Takes the write lock of the settings file's folder, waiting while another
  // writer holds it but no longer than this system's patience. False when the
  // path leads nowhere a settings file may be written, or the lock was not
  // given.
  bool Lock();
  // Deletes the temporary files of this settings file that this user's
  // writers left when killed; anyone else's stay. Under the lock.
  void RemoveOwnLeftovers();
  // Reads the whole settings file into bytes; exists tells whether there was
  // one. False when it cannot be read, or this user may not change it.
  bool ReadOld(std::string &bytes, bool &exists);
  // Makes the temporary file beside the settings file, before any new text
  // goes in, never open to more users than the old file (when exists).
  TTempOutcome MakeTemp(bool exists);
  // Writes bytes to the temporary file, flushes it to the disk and closes it.
  bool WriteTemp(std::string_view bytes);
  // Puts the temporary file in the settings file's place in one rename, so
  // the name holds the old or the new file at every moment.
  bool ReplaceWithTemp();
  // Opens the settings file for writing over it: only the very file
  // ReadOld read, and only when it is this user's own and has no other name.
  bool OpenInPlace();
  // Writes bytes at offset into the file OpenInPlace opened, ends it at size
  // when resize, and flushes it to the disk.
  bool PutInPlace(std::size_t offset, std::string_view bytes, std::size_t size, bool resize);
  // Closes the file written in place; false when closing reported a failure.
  bool CloseInPlace();

private:
  struct TState;
  std::unique_ptr<TState> State;
};

} // namespace dq::platform
