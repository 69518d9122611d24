#pragma once

// The profile-text engine: the INI text rules on file bytes held in memory.
// Each system's file store (platform/ProfileStore.h) only moves bytes between
// disk and these functions, so every system reads and writes a file alike.
//
// Format as read and written here:
// - A file is UTF-8 (optionally with a byte-order mark) or UTF-16 with a
//   little- or big-endian byte-order mark. Names and values are matched and
//   returned as UTF-8. Any other bytes are taken as they are.
// - Lines end in LF or CRLF; a lone CR at the very end of the file ends the
//   last line too. A write ends its lines as the file's first line ends; a
//   file without a line end yet (a new one) gets the writer's system's.
// - Blanks are spaces and tabs. A line whose first non-blank character is ';'
//   is a comment. "[name]" starts a section; text after the first ']' is
//   ignored. A line holding '=' is a key line: the key is the text before the
//   first '=', the value the text after it, both without surrounding blanks.
//   Other lines, and every line before the first section, are ignored.
//   Only the first 64 KiB of a line count, which holds any name and value of
//   a real settings file and lets a reader skip a huge line of garbage.
// - Section and key names match without regard to ASCII letter case; only the
//   first section of a name is used, and in it only the first line of a key.
//   Letters outside ASCII match only themselves: every name the program uses
//   is ASCII, and a wider case mapping would depend on the locale.
// - A value enclosed in a pair of double or of single quotes is read without
//   them, as the Windows profile functions return it, so that blanks at its
//   ends can be kept: Name=" a " reads as " a ". Unpaired quotes stay.
// - A write puts the value in as given and reads back by the same rules.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dq {

// Longest value text a read delivers, in UTF-16 units; longer values are cut.
inline constexpr std::size_t MaxProfileValueLength = 2047;

// Finds the value of key in section in the bytes of a whole profile file.
// The value comes without surrounding blanks and enclosing quotes, cut to
// MaxProfileValueLength characters (counted as UTF-16 units, never splitting a
// character); nullopt when the section or the key is missing.
std::optional<std::string> FindProfileValue(std::string_view fileBytes, std::string_view section,
                                            std::string_view key);

// What a read gives instead of a missing value: defaultText without trailing
// blanks, cut like a value.
std::string ProfileDefaultValue(std::string_view defaultText);

// How lines end in a file that has none yet to follow.
enum class TLineEnd { Lf, CrLf };

// The bytes of the file after setting key in section to value; every byte
// outside the changed line or the added lines is kept. nullopt when the change
// cannot be made without damaging the file or being unreadable afterwards:
// invalid UTF-16 in a UTF-16 file, text that is no valid UTF-8 going into a
// UTF-16 file, or a name or value holding a character that would break the line
// (line ends anywhere, ']' in a section name, '=' in a key name, a key name
// beginning with '[' or ';'). Added lines end as the file's first line does;
// newLines where no line has ended yet.
std::optional<std::string> SetProfileValue(std::string_view fileBytes, std::string_view section,
                                           std::string_view key, std::string_view value,
                                           TLineEnd newLines = TLineEnd::Lf);

// A write made over the old file in place, for a store that cannot replace
// the file: writing Bytes at Offset and then ending the file at NewSize turns
// the old bytes into the new ones. When the length stays, only the bytes that
// differ are written (a switch turned on or off is one byte); otherwise the
// rest of the file from the first difference. OldBytes are the bytes the edit
// overwrites, so that writing them back at Offset and ending the file at
// OldSize restores it. Both views point into the texts given.
struct TProfileEdit {
  std::size_t Offset = 0;
  std::string_view Bytes;
  std::size_t NewSize = 0;
  std::string_view OldBytes;
  std::size_t OldSize = 0;
};

// The in-place edit from oldBytes to newBytes (as SetProfileValue made them).
TProfileEdit ProfileEditBetween(std::string_view oldBytes, std::string_view newBytes);

// FindProfileValue over a file that arrives in pieces, so a reader can stop as
// soon as the answer is known and holds no more than the counting part of the
// current line.
class TProfileScanner {
public:
  // Looks for key in section; the names are compared as FindProfileValue does.
  TProfileScanner(std::string_view section, std::string_view key);

  // Takes the next bytes of the file. Returns true once the answer is settled
  // (key found, or the first section of that name has ended); later bytes are
  // then ignored.
  bool Feed(std::string_view bytes);
  // Ends the input and gives what FindProfileValue gives for all bytes fed.
  std::optional<std::string> Finish();

private:
  enum class TEncoding { Unknown, Utf8, Utf16Le, Utf16Be };

  void StartText();
  void FeedUndecoded(bool atEnd);
  void FeedText(std::string_view text);
  void TakeLine(std::string_view line, bool cut);

  std::string Section;
  std::string Key;
  TEncoding Encoding = TEncoding::Unknown;
  std::string Head;      // first bytes, kept until the byte-order mark is known
  std::string Undecoded; // UTF-16 bytes not yet decoded
  std::string Decoded;   // their UTF-8, reused from chunk to chunk
  std::string Line;      // start of a line whose end has not arrived
  bool LineCut = false;  // Line holds only the part of the line that counts
  bool InSection = false;
  bool Settled = false;
  std::optional<std::string> Value;
};

// A chunk reader for ScanProfileValue: fills the buffer it is given from the
// file and returns how many bytes it put there, 0 at the end of the file, or
// a negative number when the read failed.
using TProfileChunkReader = std::function<std::ptrdiff_t(std::span<char> buffer)>;

// The value of key in section in the file that read hands out, read chunk by
// chunk with a TProfileScanner until the answer is settled: what
// FindProfileValue gives for the whole file, or nullopt when a read failed.
std::optional<std::string> ScanProfileValue(std::string_view section, std::string_view key,
                                            const TProfileChunkReader &read);

} // namespace dq
