#include "platform/linux/ProfileFile.h"

#include "platform/ProfileStore.h"

#include <cstdint>

namespace dq::platform {
namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeBom = "\xFF\xFE";
constexpr std::string_view Utf16BeBom = "\xFE\xFF";
constexpr char32_t ReplacementCharacter = 0xFFFD;
// Only this much of a line is looked at, so a reader keeps a bounded piece of a
// huge line; a name or value longer than the read limit still fits.
constexpr std::size_t MaxLineView = 64 * 1024;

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

// Writes cp as UTF-8 at out and returns the end of what it wrote.
char *PutUtf8(char32_t cp, char *out) {
  const auto byte = [&out](std::uint32_t b) { *out++ = static_cast<char>(b); };
  const std::uint32_t c = cp;
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
  return out;
}

// Length of the well-formed UTF-8 character at text[pos] (its code point in
// cp), or 0 when the bytes there are not one.
std::size_t NextUtf8(std::string_view text, std::size_t pos, char32_t &cp) {
  const auto at = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
  };
  const std::uint32_t lead = at(pos);
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t least = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - pos < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((at(pos + i) & 0xC0) != 0x80)
      return 0;
    value = (value << 6) | (at(pos + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  cp = value;
  return length;
}

// The value cut to MaxProfileValueLength UTF-16 units, the measure the limit
// has on the system it comes from; a stray byte counts as one unit.
std::string CutValue(std::string_view value) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < value.size()) {
    char32_t cp = 0;
    const std::size_t length = NextUtf8(value, pos, cp);
    const std::size_t needed = length != 0 && cp >= 0x10000 ? 2 : 1;
    if (units + needed > MaxProfileValueLength)
      break;
    units += needed;
    pos += length != 0 ? length : 1;
  }
  return std::string(value.substr(0, pos));
}

// Decodes the UTF-16 characters of bytes into UTF-8 and returns how many bytes
// it used; the units of a character that has not fully arrived are left unless
// atEnd. Unpaired surrogates and an odd last byte clear valid; unpaired
// surrogates come out as U+FFFD.
std::size_t DecodeUtf16(std::string_view bytes, bool bigEndian, bool atEnd, std::string &out,
                        bool &valid) {
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    const auto second = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]));
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  // A unit gives at most three UTF-8 bytes, a pair of units four.
  const std::size_t start = out.size();
  out.resize(start + bytes.size() / 2 * 3 + 3);
  char *const begin = out.data();
  char *put = begin + start;
  std::size_t pos = 0;
  while (bytes.size() - pos >= 2) {
    const std::uint32_t u = unit(pos);
    if (u < 0x80) {
      *put++ = static_cast<char>(u);
    } else if (u < 0xD800 || u > 0xDFFF) {
      put = PutUtf8(u, put);
    } else if (u <= 0xDBFF && bytes.size() - pos < 4 && !atEnd) {
      break;
    } else if (const std::uint32_t low = u <= 0xDBFF && bytes.size() - pos >= 4 ? unit(pos + 2) : 0;
               low >= 0xDC00 && low <= 0xDFFF) {
      put = PutUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), put);
      pos += 2;
    } else {
      valid = false;
      put = PutUtf8(ReplacementCharacter, put);
    }
    pos += 2;
  }
  out.resize(static_cast<std::size_t>(put - begin));
  if (atEnd && pos < bytes.size()) {
    valid = false;
    pos = bytes.size();
  }
  return pos;
}

std::optional<std::string> EncodeUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2 + 2);
  const auto unit = [&](std::uint32_t u) {
    const auto high = static_cast<char>(u >> 8);
    const auto low = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  };
  unit(0xFEFF);
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    const std::size_t length = NextUtf8(text, pos, cp);
    if (length == 0)
      return std::nullopt;
    const std::uint32_t c = cp;
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
    pos += length;
  }
  return out;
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

std::string_view LineEndStyle(std::string_view text) {
  const std::size_t lf = text.find('\n');
  const bool crlf = lf == std::string_view::npos ? !text.empty() && text.back() == '\r'
                                                 : lf > 0 && text[lf - 1] == '\r';
  return crlf ? "\r\n" : "\n";
}

// The UTF-8 text of a whole file with key set; the names are already checked.
std::string SetInText(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::string_view lineEnd = LineEndStyle(text);
  const std::string keyLine = std::string(key) + "=" + std::string(value) + std::string(lineEnd);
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
      return std::string(text.substr(0, valueBegin)) + std::string(value) +
             std::string(text.substr(span.ContentEnd));
    }
    if (line.Kind != TLineKind::Blank && line.Kind != TLineKind::Comment)
      lastContent = span;
  }

  // New lines go after the chosen line, which first gets a line end if the
  // file stopped without one; a lone CR there is completed rather than doubled.
  const std::size_t insertAt = lastContent ? lastContent->End : text.size();
  std::string result(text.substr(0, insertAt));
  if (!result.empty() && result.back() != '\n')
    result += result.back() == '\r' ? std::string_view("\n") : lineEnd;
  if (!lastContent)
    result += "[" + std::string(section) + "]" + std::string(lineEnd);
  result += keyLine;
  result += text.substr(insertAt);
  return result;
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

std::optional<std::string> SetProfileValue(std::string_view fileBytes, std::string_view section,
                                           std::string_view key, std::string_view value) {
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
    return EncodeUtf16(SetInText(text, section, key, value), bigEndian);
  }
  const std::size_t bom = fileBytes.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
  return std::string(fileBytes.substr(0, bom)) +
         SetInText(fileBytes.substr(bom), section, key, value);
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
    Value = CutValue(parsed.Value);
    Settled = true;
  }
}

} // namespace dq::platform
