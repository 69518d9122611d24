#pragma once

// Settings files nobody should have to handle but a user can make: huge, one
// huge line, binary, with NUL bytes, broken UTF-8, UTF-16. Each comes with
// what a load finds in it and one write with the bytes it must leave; the
// store's tests and the main window's tests start from the same files.

#include "settings/Settings.h"
#include "support/StoreTestSupport.h"
#include "support/Utf16Bytes.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

namespace dq::test {

using namespace std::string_literals;

struct TBadInput {
  const char *Name;
  std::function<std::string()> Make; // built on use: one case is 100 MB
  TLoadedSettings Expected;
  std::string_view Key; // the write, an integer
  std::int32_t Value;
  // The file after the write, from the file before it.
  std::function<std::string(const std::string &)> After;
};

// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const TBadInput &input, std::ostream *out) {
  *out << input.Name;
}

inline std::string HundredMegabytes() {
  std::string bytes = "; a settings file that grew\n[Filler]\n";
  const std::string line = "Key" + std::string(86, 'x') + "=" + std::string(9, 'y') + "\n";
  bytes.reserve(bytes.size() + 1'000'000 * line.size() + 64);
  for (int i = 0; i < 1'000'000; ++i)
    bytes += line;
  return bytes + "[Option]\nYellow=70\nRed=90\n";
}

inline std::string MegabyteLines() {
  const std::string megabyte(1 << 20, 'j');
  return "[Option]\nMemoryUnit=3\nJunk=" + megabyte + "\nYellow=" + std::string(1 << 20, '1') +
         "\n" + megabyte + "\nRed=95\n";
}

inline std::string Garbage(unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes;
  for (int i = 0; i < 256 * 1024; ++i)
    bytes += static_cast<char>(random() & 0xFF);
  return bytes;
}

inline std::string BinaryGarbage() {
  return Garbage(7) + "\n[Option]\nRed=90\nChangeColor=1\n" + Garbage(8);
}

inline std::string NulBytes() {
  return "\0\0\0\n[Option]\0 after the name\nYellow=\0\nRed=7\0\nMemoryUnit=2\n\0\0TopMost=1\n\0"s;
}

inline std::string InvalidUtf8() {
  return "[Opt\xFFion]\nRed=1\n[Option]\n\xC3\x28=5\nYellow=\xE3\x81\n\xED\xA0\x80Red=2\n"
         "Red=75\xFF\nRed=70\nMemoryUnit=\xF0\x9F\x98\x80\nChangeColor=\xC0\xB1\n";
}

inline const std::u16string Utf16Text =
    u"; \x8a2d\x5b9a\r\n[Option]\r\nMemoryUnit=1\r\nYellow=50\r\n"
    u"Red=70\r\nTopMost=1\r\n\r\n[Other]\r\nX=1\r\n";

inline std::u16string Utf16With(std::u16string_view before, std::u16string_view after) {
  std::u16string text = Utf16Text;
  return text.replace(text.find(before), before.size(), after);
}

inline TLoadedSettings With(std::int32_t unit, std::int32_t yellow, std::int32_t red, bool colour,
                            bool topMost) {
  return {unit, yellow, red, colour, false, topMost, topMost};
}

inline const TBadInput BadInputs[] = {
    {"HundredMegabytes", HundredMegabytes, With(0, 70, 90, false, false), "Red", 91,
     [](const std::string &b) { return ReplaceOnce(b, "\nRed=90\n", "\nRed=91\n"); }},
    // A value cut to its first 2047 digits is still no 32-bit integer.
    {"MegabyteLines", MegabyteLines, With(3, 60, 95, false, false), "Yellow", 65,
     [](const std::string &b) {
       return ReplaceOnce(b, "Yellow=" + std::string(1 << 20, '1') + "\n", "Yellow=65\n");
     }},
    {"BinaryGarbage", BinaryGarbage, With(0, 60, 90, true, false), "ChangeColor", 0,
     [](const std::string &b) { return ReplaceOnce(b, "\nChangeColor=1\n", "\nChangeColor=0\n"); }},
    // The NUL-led line is another key; a NUL in a value spoils only that value.
    {"NulBytes", NulBytes, With(2, 60, 80, false, false), "Red", 8,
     [](const std::string &b) { return ReplaceOnce(b, "Red=7\0\n"s, "Red=8\n"); }},
    // Only the first line of a key counts, even when its value is no integer.
    {"InvalidUtf8", InvalidUtf8, With(0, 60, 80, false, false), "Yellow", 65,
     [](const std::string &b) { return ReplaceOnce(b, "Yellow=\xE3\x81\n", "Yellow=65\n"); }},
    {"Utf16LittleEndian", [] { return Utf16(Utf16Text, false); }, With(1, 50, 70, false, true),
     "Red", 75, [](const std::string &) { return Utf16(Utf16With(u"Red=70", u"Red=75"), false); }},
    {"Utf16BigEndianGainsAKey", [] { return Utf16(Utf16Text, true); }, With(1, 50, 70, false, true),
     "SyncSTaskBar", 1,
     [](const std::string &) {
       return Utf16(Utf16With(u"TopMost=1\r\n", u"TopMost=1\r\nSyncSTaskBar=1\r\n"), true);
     }},
    // Without a byte-order mark the bytes are taken as they are: no section is found,
    // and the write adds one after them.
    {"Utf16WithoutMark", [] { return Utf16(Utf16Text, false).substr(2); },
     With(0, 60, 80, false, false), "Red", 90,
     [](const std::string &b) { return b + "\n[Option]\nRed=90\n"; }},
};

} // namespace dq::test
