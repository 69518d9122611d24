/*
 * Converts text between UTF-8 and UTF-16 one character at a time. NextUtf8 is the strict reader
 * the UTF-8 side shares: CutToUtf16Units steps over a byte it rejects, while EncodeUtf16 gives up
 * there. DecodeUtf16 goes the other way through PutUtf8, and carries on past bad units.
 */
#include "settings/ProfileEncoding.h"

#include <cstdint>

namespace dq {
namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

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

} // namespace

// Needs pos below text.size(); cp is set only on success. The lead byte gives the length, the
// first value bits and the least value that length may hold. E2 82 AC goes 0x2, 0x82, 0x20AC and
// returns 3.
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
  // Refuses overlong forms (C0 80 gives 0, below 0x80), values past the Unicode range and encoded
  // surrogates.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  cp = value;
  return length;
}

std::string_view CutToUtf16Units(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    const std::size_t length = NextUtf8(text, pos, cp);
    // A character from 0x10000 up takes a surrogate pair, so with one unit left the cut falls
    // before it.
    const std::size_t needed = length != 0 && cp >= 0x10000 ? 2 : 1;
    if (units + needed > maxUnits)
      break;
    units += needed;
    pos += length != 0 ? length : 1;
  }
  return text.substr(0, pos);
}

// Only ever clears valid, so the caller sets it to true first.
std::size_t DecodeUtf16(std::string_view bytes, bool bigEndian, bool atEnd, std::string &out,
                        bool &valid) {
  const auto unit = [&](std::size_t i) {
    const auto first = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    const auto second = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]));
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  // A unit gives at most three UTF-8 bytes, a pair of units four.
  const std::size_t start = out.size();
  // Sized for the worst case first, because PutUtf8 writes through a raw pointer without a bounds
  // check; the surplus is trimmed after the loop.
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
      // The low half may come with the next bytes, so the high one stays uncounted in the result.
      break;
    } else if (const std::uint32_t low = u <= 0xDBFF && bytes.size() - pos >= 4 ? unit(pos + 2) : 0;
               low >= 0xDC00 && low <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      put = PutUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), put);
      pos += 2;
    } else {
      // Just this unit is consumed; the one after it is read afresh and may be a valid character.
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
  // No UTF-8 byte yields more than two UTF-16 bytes; the extra two hold the mark.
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
      // 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200: D83D DE00.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
    pos += length;
  }
  return out;
}

} // namespace dq
