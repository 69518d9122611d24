// The settings store's one algorithm, over each system's file calls
// (ProfileFiles.h). A write, under the folder's lock: delete this user's
// leftovers, read the whole file, make the new bytes, write them to a
// temporary file made like the old one, flush it and rename it over the old
// file, so the settings file holds the old or the new text whole at every
// moment. A leftover is never taken back: the rename is the only way a new
// text reaches the settings file, so a leftover is only ever a write that did
// not finish, perhaps cut short.
//
// Where the folder refuses the temporary file (no write permission, a
// read-only mount with the file bound writable into it) or the new file
// cannot be made like the old one, the changed bytes are written over the
// file in place, as QSaveFile's direct-write fallback does: only from the
// first change on (only the changed ones when the length stays). That cannot
// be atomic, so a failure puts the old bytes back, and only a crash or a
// power cut in the middle can leave a mixed file. It is done only to the
// user's own file with no other name. A full disk or any other failure of
// the temporary file is not worked around: the old file stays whole.

#include "platform/ProfileStore.h"

#include "platform/ProfileFiles.h"
#include "settings/ProfileText.h"

#include <optional>

namespace dq::platform {
namespace {

// The new bytes written over the old file; on a failure the old bytes are
// written back. The usual causes (a full disk, a size limit) do not stop
// them, as they fit where they were.
bool WriteOver(TProfileFiles &files, std::string_view oldBytes, std::string_view newBytes) {
  if (!files.OpenInPlace())
    return false;
  const TProfileEdit edit = ProfileEditBetween(oldBytes, newBytes);
  const bool resize = edit.NewSize != edit.OldSize;
  if (files.PutInPlace(edit.Offset, edit.Bytes, edit.NewSize, resize))
    return files.CloseInPlace();
  files.PutInPlace(edit.Offset, edit.OldBytes, edit.OldSize, resize);
  return false;
}

bool WriteLocked(TProfileFiles &files, std::string_view section, std::string_view key,
                 std::string_view value) {
  files.RemoveOwnLeftovers();
  std::string oldBytes;
  bool exists = false;
  if (!files.ReadOld(oldBytes, exists))
    return false;
  const std::optional<std::string> newBytes =
      SetProfileValue(oldBytes, section, key, value, NewFileLineEnd());
  if (!newBytes)
    return false;
  switch (files.MakeTemp(exists)) {
  case TTempOutcome::Made:
    return files.WriteTemp(*newBytes) && files.ReplaceWithTemp();
  case TTempOutcome::InPlace:
    return exists && WriteOver(files, oldBytes, *newBytes);
  case TTempOutcome::Failed:
    break;
  }
  return false;
}

} // namespace

bool ReadProfileString(const std::string &path, std::string_view section, std::string_view key,
                       std::string &value) {
  try {
    TProfileFiles files(path);
    if (!files.OpenForReading())
      return false;
    std::optional<std::string> found = ScanProfileValue(
        section, key, [&](std::span<char> buffer) { return files.ReadSome(buffer); });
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
    TProfileFiles files(path);
    return files.Lock() && WriteLocked(files, section, key, value);
  } catch (...) {
    return false;
  }
}

} // namespace dq::platform
