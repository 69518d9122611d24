#include "settings/ProfileText.h"

#include "settings/ProfileEncoding.h"

#include <algorithm>

namespace dq {
namespace {

// Only this much of a line is looked at, so a reader keeps a bounded piece of a
// huge line; a name or value longer than the read limit still fits.
constexpr std::size_t MaxLineView = 64 * 1024;
// The bytes ScanProfileValue asks its reader for at a time.
constexpr std::size_t ReadChunkSize = 64 * 1024;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  return true;
}

enum class TLineKind { Blank, Comment, Section, Entry, Other };

struct TParsedLine {
  TLineKind Kind = TLineKind::Other;
  std::string_view Name;       // section or key name, trimmed
  std::string_view Value;      // trimmed value of a key line
  std::size_t AfterEquals = 0; // offset in the line just past the key line's '='
};

// One line without its line end.
TParsedLine ParseLine(std::string_view line) {
  line = line.substr(0, MaxLineView);
  TParsedLine parsed;
  const std::string_view body = Trim(line);
  if (body.empty()) {
    parsed.Kind = TLineKind::Blank;
  } else if (body.front() == ';') {
    parsed.Kind = TLineKind::Comment;
  } else if (body.front() == '[' && body.find(']') != std::string_view::npos) {
    parsed.Kind = TLineKind::Section;
    parsed.Name = Trim(body.substr(1, body.find(']') - 1));
  } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
    parsed.Kind = TLineKind::Entry;
    parsed.Name = Trim(line.substr(0, equals));
    parsed.Value = Trim(line.substr(equals + 1));
    parsed.AfterEquals = equals + 1;
  }
  return parsed;
}

struct TLineSpan {
  std::size_t Begin = 0;
  std::size_t ContentEnd = 0; // before the line end
  std::size_t End = 0;        // after the line end
};

// The line starting at begin (begin < text.size()).
TLineSpan LineAt(std::string_view text, std::size_t begin) {
  TLineSpan span{begin, text.size(), text.size()};
  if (const std::size_t lf = text.find('\n', begin); lf != std::string_view::npos) {
    span.ContentEnd = lf;
    span.End = lf + 1;
  }
  if (span.ContentEnd > begin && text[span.ContentEnd - 1] == '\r')
    --span.ContentEnd;
  return span;
}

// The text's own line end, after its first line; newLines for a text that
// has none yet (a new file, one line without its end).
std::string_view LineEndStyle(std::string_view text, TLineEnd newLines) {
  const std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos && !text.ends_with('\r'))
    return newLines == TLineEnd::CrLf ? "\r\n" : "\n";
  const bool crlf = lf == std::string_view::npos || (lf > 0 && text[lf - 1] == '\r');
  return crlf ? "\r\n" : "\n";
}

// The UTF-8 text of a whole file with key set; the names are already checked.
std::string SetInText(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value, TLineEnd newLines) {
  const std::string_view lineEnd = LineEndStyle(text, newLines);
  bool inSection = false;
  std::optional<TLineSpan> lastContent; // last line of the section that is no blank or comment
  for (std::size_t begin = 0; begin < text.size();) {
    const TLineSpan span = LineAt(text, begin);
    const TParsedLine line = ParseLine(text.substr(begin, span.ContentEnd - begin));
    begin = span.End;
    if (line.Kind == TLineKind::Section) {
      if (inSection)
        break;
      inSection = SameName(line.Name, section);
    }
    if (!inSection)
      continue;
    if (line.Kind == TLineKind::Entry && SameName(line.Name, key)) {
      const std::size_t valueBegin = span.Begin + line.AfterEquals;
      std::string result;
      result.reserve(text.size() - (span.ContentEnd - valueBegin) + value.size());
      result.append(text.substr(0, valueBegin)).append(value).append(text.substr(span.ContentEnd));
      return result;
    }
    if (line.Kind != TLineKind::Blank && line.Kind != TLineKind::Comment)
      lastContent = span;
  }

  // New lines go after the chosen line, which first gets a line end if the
  // file stopped without one; a lone CR there is completed rather than doubled.
  // Built by appending only: GCC 12 at -O3 reports a false overlap in
  // std::string's operator+ (-Wrestrict) when a literal is prepended.
  const std::size_t insertAt = lastContent ? lastContent->End : text.size();
  std::string result;
  result.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  result.append(text.substr(0, insertAt));
  if (!result.empty() && result.back() != '\n')
    result.append(result.back() == '\r' ? std::string_view("\n") : lineEnd);
  if (!lastContent)
    result.append("[").append(section).append("]").append(lineEnd);
  result.append(key).append("=").append(value).append(lineEnd);
  result.append(text.substr(insertAt));
  return result;
}

// A value enclosed in a matching pair of quotes, without them.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

std::optional<std::string> FindProfileValue(std::string_view fileBytes, std::string_view section,
                                            std::string_view key) {
  TProfileScanner scanner(section, key);
  scanner.Feed(fileBytes);
  return scanner.Finish();
}

std::string ProfileDefaultValue(std::string_view defaultText) {
  while (!defaultText.empty() && IsBlank(defaultText.back()))
    defaultText.remove_suffix(1);
  return std::string(CutToUtf16Units(defaultText, MaxProfileValueLength));
}

std::optional<std::string> SetProfileValue(std::string_view fileBytes, std::string_view section,
                                           std::string_view key, std::string_view value,
                                           TLineEnd newLines) {
  section = Trim(section);
  key = Trim(key);
  if (HasLineBreak(section) || section.find(']') != std::string_view::npos || HasLineBreak(key) ||
      key.find('=') != std::string_view::npos || key.starts_with('[') || key.starts_with(';') ||
      HasLineBreak(value))
    return std::nullopt;

  const bool bigEndian = fileBytes.starts_with(Utf16BeBom);
  if (bigEndian || fileBytes.starts_with(Utf16LeBom)) {
    std::string text;
    bool valid = true;
    DecodeUtf16(fileBytes.substr(2), bigEndian, true, text, valid);
    if (!valid)
      return std::nullopt;
    return EncodeUtf16(SetInText(text, section, key, value, newLines), bigEndian);
  }
  const std::size_t bom = fileBytes.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
  std::string result(fileBytes.substr(0, bom));
  result.append(SetInText(fileBytes.substr(bom), section, key, value, newLines));
  return result;
}

TProfileEdit ProfileEditBetween(std::string_view oldBytes, std::string_view newBytes) {
  const std::size_t shorter = std::min(oldBytes.size(), newBytes.size());
  std::size_t begin = 0;
  while (begin < shorter && oldBytes[begin] == newBytes[begin])
    ++begin;
  std::size_t oldEnd = oldBytes.size();
  std::size_t newEnd = newBytes.size();
  if (oldEnd == newEnd) {
    while (newEnd > begin && oldBytes[newEnd - 1] == newBytes[newEnd - 1])
      --newEnd;
    oldEnd = newEnd;
  }
  return {begin, newBytes.substr(begin, newEnd - begin), newBytes.size(),
          oldBytes.substr(begin, oldEnd - begin), oldBytes.size()};
}

TProfileScanner::TProfileScanner(std::string_view section, std::string_view key)
    : Section(Trim(section)), Key(Trim(key)) {}

bool TProfileScanner::Feed(std::string_view bytes) {
  if (Settled)
    return true;
  if (Encoding == TEncoding::Unknown) {
    Head.append(bytes);
    if (Head.size() >= Utf8Bom.size())
      StartText();
    return Settled;
  }
  if (Encoding == TEncoding::Utf8) {
    FeedText(bytes);
    return Settled;
  }
  Undecoded.append(bytes);
  FeedUndecoded(false);
  return Settled;
}

std::optional<std::string> TProfileScanner::Finish() {
  if (Encoding == TEncoding::Unknown)
    StartText(); // a file shorter than the longest byte-order mark
  if (!Settled && !Undecoded.empty())
    FeedUndecoded(true);
  if (!Settled && !Line.empty())
    TakeLine(Line, LineCut);
  Settled = true;
  return Value;
}

std::optional<std::string> ScanProfileValue(std::string_view section, std::string_view key,
                                            const TProfileChunkReader &read) {
  TProfileScanner scanner(section, key);
  std::string chunk(ReadChunkSize, '\0');
  for (;;) {
    const std::ptrdiff_t got = read(chunk);
    if (got < 0)
      return std::nullopt;
    if (got == 0 || scanner.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got))))
      break;
  }
  return scanner.Finish();
}

void TProfileScanner::StartText() {
  std::string head;
  head.swap(Head);
  std::string_view rest = head;
  if (rest.starts_with(Utf16LeBom) || rest.starts_with(Utf16BeBom)) {
    Encoding = rest.starts_with(Utf16LeBom) ? TEncoding::Utf16Le : TEncoding::Utf16Be;
    rest.remove_prefix(Utf16LeBom.size());
  } else {
    Encoding = TEncoding::Utf8;
    if (rest.starts_with(Utf8Bom))
      rest.remove_prefix(Utf8Bom.size());
  }
  Feed(rest);
}

void TProfileScanner::FeedUndecoded(bool atEnd) {
  bool valid = true; // reading goes on past bad units; they only fail writes
  Decoded.clear();
  const std::size_t used =
      DecodeUtf16(Undecoded, Encoding == TEncoding::Utf16Be, atEnd, Decoded, valid);
  Undecoded.erase(0, used);
  FeedText(Decoded);
}

void TProfileScanner::FeedText(std::string_view text) {
  while (!Settled && !text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view piece = text.substr(0, lf);
    if (lf != std::string_view::npos && Line.empty() && !LineCut) {
      TakeLine(piece, false);
    } else {
      const std::size_t room = MaxLineView - Line.size();
      Line.append(piece.substr(0, room));
      LineCut = LineCut || piece.size() > room;
      if (lf == std::string_view::npos)
        return;
      TakeLine(Line, LineCut);
      Line.clear();
      LineCut = false;
    }
    text.remove_prefix(lf + 1);
  }
}

// A cut line is longer than what ParseLine looks at, so its end does not matter.
void TProfileScanner::TakeLine(std::string_view line, bool cut) {
  if (!InSection) {
    // Outside the section only a section line counts; most lines of a large
    // file end here without being parsed.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '[')
      return;
  }
  if (!cut && !line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  const TParsedLine parsed = ParseLine(line);
  if (parsed.Kind == TLineKind::Section) {
    if (InSection)
      Settled = true; // only the first section of the name counts
    InSection = SameName(parsed.Name, Section);
  } else if (InSection && parsed.Kind == TLineKind::Entry && SameName(parsed.Name, Key)) {
    Value = std::string(CutToUtf16Units(Unquote(parsed.Value), MaxProfileValueLength));
    Settled = true;
  }
}

} // namespace dq
