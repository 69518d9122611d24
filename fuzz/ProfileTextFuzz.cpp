// Profile files as any bytes, plus one write: the input's last bytes pick the
// section, the key and a piece of the file as the value. A write that is made
// must leave the reads of every other key as they were, touch at most the one
// line it changes (and only after that line's '='), and read back by the
// reading rules; reads in pieces must agree with reads of the whole, and the
// in-place form of the write must give the same bytes.

#include "FuzzCheck.h"
#include "settings/ProfileText.h"

#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using dq::FindProfileValue;
using dq::fuzz::Require;

namespace {

constexpr std::size_t MaxNames = 12;
constexpr std::size_t MaxNameLength = 256;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// What a read makes of a value: blanks trimmed, then one enclosing pair of
// the same quote removed.
std::string_view Unquoted(std::string_view value) {
  const bool quoted =
      value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
  return quoted ? value.substr(1, value.size() - 2) : value;
}

std::string Folded(std::string_view name) {
  std::string folded(Trim(name));
  for (char &c : folded)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

void PutUtf8(std::uint32_t c, std::string &out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The file's text: UTF-16 (by byte-order mark) decoded here on its own, bad
// units as U+FFFD; other files as their bytes.
std::string AsText(std::string_view bytes) {
  const bool big = bytes.starts_with("\xFE\xFF");
  if (!big && !bytes.starts_with("\xFF\xFE"))
    return std::string(bytes);
  const auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    const auto b = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]));
    return big ? (a << 8) | b : (b << 8) | a;
  };
  std::string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      PutUtf8(0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00), text);
      i += 2;
    } else {
      PutUtf8(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u, text);
    }
  }
  return text;
}

void AddName(std::vector<std::string> &names, std::string_view name) {
  if (names.size() < MaxNames && name.size() <= MaxNameLength)
    names.emplace_back(Trim(name));
}

// Section and key names as they appear in the text, by a plain reading of its lines.
void CollectNames(std::string_view text, std::vector<std::string> &sections,
                  std::vector<std::string> &keys) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.starts_with('[') && line.find(']') != std::string_view::npos)
      AddName(sections, line.substr(1, line.find(']') - 1));
    else if (line.find('=') != std::string_view::npos)
      AddName(keys, line.substr(0, line.find('=')));
  }
}

void CheckScannerInPieces(std::string_view file, std::string_view section, std::string_view key,
                          std::size_t piece) {
  dq::TProfileScanner scanner(section, key);
  for (std::size_t at = 0; at < file.size(); at += piece)
    scanner.Feed(file.substr(at, piece));
  Require(scanner.Finish() == FindProfileValue(file, section, key), "pieces read as the whole");
}

// At most one line of the old text changed, and only after its first '='.
void CheckOneLineChanged(const std::string &oldText, const std::string &newText) {
  const std::size_t shorter = std::min(oldText.size(), newText.size());
  std::size_t prefix = 0;
  while (prefix < shorter && oldText[prefix] == newText[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix &&
         oldText[oldText.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
    ++suffix;
  const std::string_view removed =
      std::string_view(oldText).substr(prefix, oldText.size() - suffix - prefix);
  Require(removed.find('\n') == std::string_view::npos, "other lines keep their bytes");
  if (!removed.empty()) {
    const std::size_t lineStart = prefix == 0 ? 0 : oldText.rfind('\n', prefix - 1) + 1;
    Require(oldText.find('=', lineStart) < prefix, "the changed line keeps its key and '='");
  }
}

// The in-place edit turns the old bytes into the new ones, and its old bytes
// turn a half-written file back into the old one.
void CheckInPlaceEdit(const std::string &oldBytes, const std::string &newBytes) {
  const dq::TProfileEdit edit = dq::ProfileEditBetween(oldBytes, newBytes);
  const auto writtenOver = [](std::string text, std::size_t offset, std::string_view bytes,
                              std::size_t size) {
    text.resize(std::max(text.size(), offset + bytes.size()));
    text.replace(offset, bytes.size(), bytes);
    text.resize(size);
    return text;
  };
  Require(writtenOver(oldBytes, edit.Offset, edit.Bytes, edit.NewSize) == newBytes,
          "the in-place edit gives the new bytes");
  const std::string half =
      writtenOver(oldBytes, edit.Offset, edit.Bytes.substr(0, edit.Bytes.size() / 2),
                  std::max(oldBytes.size(), edit.Offset + edit.Bytes.size() / 2));
  Require(writtenOver(half, edit.Offset, edit.OldBytes, edit.OldSize) == oldBytes,
          "the edit's old bytes put the old file back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto sectionPick = provider.ConsumeIntegral<std::uint8_t>();
  const auto keyPick = provider.ConsumeIntegral<std::uint8_t>();
  const auto valueAt = provider.ConsumeIntegral<std::uint16_t>();
  const auto valueLength = provider.ConsumeIntegral<std::uint8_t>();
  const std::string file = provider.ConsumeRemainingBytesAsString();

  std::vector<std::string> sections;
  std::vector<std::string> keys;
  CollectNames(AsText(file), sections, keys);
  for (const char *name : {"Option", "option", "", "New"})
    sections.emplace_back(name);
  for (const char *name : {"Red", "TopMost", ""})
    keys.emplace_back(name);
  const std::string &section = sections[sectionPick % sections.size()];
  const std::string &key = keys[keyPick % keys.size()];
  const std::string value = file.substr(valueAt % (file.size() + 1), valueLength);

  // The reads a write could disturb by mistake: the other keys of its section,
  // and its key in the other sections.
  std::vector<std::pair<std::string, std::string>> others;
  for (const std::string &k : keys)
    if (Folded(k) != Folded(key))
      others.emplace_back(section, k);
  for (const std::string &s : sections)
    if (Folded(s) != Folded(section))
      others.emplace_back(s, key);
  std::vector<std::optional<std::string>> before;
  for (const auto &[s, k] : others)
    before.push_back(FindProfileValue(file, s, k));
  CheckScannerInPieces(file, section, key, keyPick % 7 + 1);

  const std::optional<std::string> written = dq::SetProfileValue(file, section, key, value);
  if (!written)
    return 0; // refused: the store then leaves the file as it is

  const std::optional<std::string> readBack = FindProfileValue(*written, section, key);
  Require(readBack.has_value(), "the written key is found");
  const std::string_view asRead = Unquoted(Trim(value));
  if (asRead.size() <= dq::MaxProfileValueLength)
    Require(*readBack == asRead, "the written key reads back as the value");
  else
    Require(asRead.starts_with(*readBack), "a long value reads back cut");

  for (std::size_t i = 0; i < others.size(); ++i)
    Require(FindProfileValue(*written, others[i].first, others[i].second) == before[i],
            "other keys read as before");
  Require(file.size() < 2 || written->compare(0, 2, file, 0, 2) == 0,
          "the file keeps its byte-order mark");
  CheckOneLineChanged(AsText(file), AsText(*written));
  CheckInPlaceEdit(file, *written);
  return 0;
}
