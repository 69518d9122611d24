/*
 * Pins down reading and editing of INI text held in strings, down to the byte. Most tests are a
 * table of cases with one loop over it. Expected results of writes are whole texts, often built
 * from the input by ReplaceOnce, so a stray change elsewhere in the text fails too. The piecewise
 * scanner is judged against FindProfileValue on the same text, and an in-place edit is replayed
 * with WrittenOver and compared with what SetProfileValue returned. The tests share just constants
 * and helpers, so they can run in any order.
 */
#include "settings/ProfileText.h"

#include "support/Utf16Bytes.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace dq {
namespace {

using namespace std::string_literals;
using test::Utf16Units;

// A file that cannot be opened is reported by name and gives an empty string, so later failures in
// the same test may simply follow from that one.
std::string Fixture(const std::string &name) {
  // Binary mode keeps CR LF pairs and UTF-16 bytes as they are on disk; text mode on Windows would
  // turn CR LF into LF before the test sees it.
  std::ifstream in(std::string(DQ_TEST_DATA_DIR) + "/profile/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// text with its one occurrence of before replaced by after: the whole expected
// file, stated as the one place that may change.
std::string ReplaceOnce(const std::string &text, const std::string &before,
                        const std::string &after) {
  const std::size_t at = text.find(before);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // the return below therefore has to cope with npos itself.
  EXPECT_NE(at, std::string::npos) << before;
  // An empty before passes for an empty text alone: it is found at 0, and a search from 1 is past
  // the end. In a longer text it would be found again at 1.
  EXPECT_EQ(text.find(before, at + 1), std::string::npos) << "not unique: " << before;
  return at == std::string::npos ? text
                                 : text.substr(0, at) + after + text.substr(at + before.size());
}

const std::string Utf16LeBom = "\xFF\xFE";
const std::string Utf16BeBom = "\xFE\xFF";
const std::string Utf8Bom = "\xEF\xBB\xBF";

// The limit counts UTF-16 units, neither bytes nor code points, and a surrogate pair is dropped
// whole rather than split.
TEST(ProfileText, CutsLongValuesTo2047Characters) {
  const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
  const std::string hiragana = "\xE3\x81\x82";  // one unit, three bytes
  std::string emojis;
  std::string hiraganas;
  // 1500 emojis make 3000 units. Alone, 1023 of them leave one unit of the 2047 unused; behind an
  // "x" the same 1023 fill it exactly, 1 + 2046.
  for (int i = 0; i < 1500; ++i)
    emojis += emoji;
  // 2100 units are over the limit, so 2047 remain, which is 2047 * 3 = 6141 bytes: a cut by bytes
  // would show up here.
  for (int i = 0; i < 2100; ++i)
    hiraganas += hiragana;
  const struct {
    std::string Value;
    std::string Expected;
  } cases[] = {
      {std::string(2047, 'a'), std::string(2047, 'a')},
      {std::string(3000, 'a') + "  ", std::string(2047, 'a')},
      {"\"" + std::string(3000, 'a') + "\"", std::string(2047, 'a')}, // unquoted, then cut
      {hiraganas, hiraganas.substr(0, 2047 * hiragana.size())},
      // 1023 pairs fill 2046 units; the next pair does not fit whole.
      {emojis, emojis.substr(0, 1023 * emoji.size())},
      {"x" + emojis, std::string("x").append(emojis, 0, 1023 * emoji.size())},
  };
  for (const auto &c : cases) {
    // The line end after the value shows that the cut shortens the value without upsetting the end
    // of the line.
    const auto found = FindProfileValue("[Option]\nLong=" + c.Value + "\n", "Option", "Long");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, c.Expected) << "from " << c.Value.size() << " bytes";
  }
}

// The rows also show that section and key match without regard to case: "option" and "RED" edit
// the line "Red=90".
TEST(ProfileText, WriteChangesOnlyTheKeyLine) {
  const std::string commented = Fixture("commented.ini");
  const std::string crlf = Fixture("crlf.ini");
  const std::string utf16le = Fixture("utf16le.ini");
  std::string utf16be;
  // Swapping each byte pair turns the little-endian fixture into the same text in big-endian
  // order, its byte order mark included. The bound i + 1 keeps an odd last byte from reading past
  // the end.
  for (std::size_t i = 0; i + 1 < utf16le.size(); i += 2)
    utf16be += std::string{utf16le[i + 1], utf16le[i]};
  const auto le = [](std::u16string_view text) { return Utf16Units(text); };
  const auto be = [](std::u16string_view text) { return Utf16Units(text, true); };

  const struct {
    std::string Text;
    const char *Section;
    const char *Key;
    const char *Value;
    std::string Before; // the one place in Text that changes
    // For an added line this repeats Before and appends to it, since ReplaceOnce needs existing
    // text to anchor on.
    std::string After;
  } cases[] = {
      // Replaced: everything up to '=' stays, the rest of the line is the value.
      {commented, "Option", "MemoryUnit", "3", "  MemoryUnit = 2   \n", "  MemoryUnit =3\n"},
      {commented, "option", "RED", "80", "Red=90\n", "Red=80\n"},
      {commented, "Option", "ChangeColor", "", "\t=\t1\n", "\t=\n"},
      // Added after the section's last line that is no blank or comment.
      {commented, "Option", "TopMost", "1", "red=95\n", "red=95\nTopMost=1\n"},
      {commented, "General", "Red", "7", "Yellow=10\n", "Yellow=10\nRed=7\n"},
      {commented, "Other", "Yellow", "1", "Red=1\n", "Red=1\nYellow=1\n"},
      // New section at the end of the file.
      {commented, "New", "Key", "v", "TopMost=1\n", "TopMost=1\n[New]\nKey=v\n"},
      {crlf, "Option", "Red", "80", "Yellow=60\r\n", "Yellow=60\r\nRed=80\r\n"},
      {crlf, "Other", "x", "2", "x=1", "x=2"},
      {crlf, "Other", "y", "2", "x=1", "x=1\r\ny=2\r\n"},
      {crlf, "New", "k", "v", "x=1", "x=1\r\n[New]\r\nk=v\r\n"},
      {"[Option]\nRed=1", "Option", "Yellow", "3", "Red=1", "Red=1\nYellow=3\n"},
      {"[Option]\r\nRed=1\r", "Option", "Red", "2", "Red=1\r", "Red=2\r"},
      {"[Option]\r\nRed=1\r", "Option", "Yellow", "3", "Red=1\r", "Red=1\r\nYellow=3\r\n"},
      {"", "Option", "MemoryUnit", "0", "", "[Option]\nMemoryUnit=0\n"},
      {Utf8Bom, "Option", "Red", "2", Utf8Bom, Utf8Bom + "[Option]\nRed=2\n"},
      {Utf8Bom + "[Option]\nRed=1\n", "Option", "Red", "2", "Red=1", "Red=2"},
      // UTF-16 stays UTF-16 in its byte order; other lines keep their bytes.
      {utf16le, "Option", "Yellow", "70", le(u"Yellow=65\r\n"), le(u"Yellow=70\r\n")},
      {utf16le, "Other", "Red", "80", le(u"\xD83D\xDE00 ok\r\n"),
       le(u"\xD83D\xDE00 ok\r\nRed=80\r\n")},
      {utf16be, "Option", "Red", "80", be(u"Yellow=65\r\n"), be(u"Yellow=65\r\nRed=80\r\n")},
      {utf16be, "New", "k", "\xE3\x81\x82", be(u" ok\r\n"), be(u" ok\r\n[New]\r\nk=\x3042\r\n")},
      {Utf16LeBom, "Option", "Red", "1", Utf16LeBom,
       Utf16LeBom + le(u"[Option]\n") + le(u"Red=1\n")},
  };
  for (const auto &c : cases) {
    const auto written = SetProfileValue(c.Text, c.Section, c.Key, c.Value);
    ASSERT_TRUE(written) << c.Section << "/" << c.Key;
    // Comparing the whole text catches changed spacing, comments or line ends in lines the write
    // had no business with.
    EXPECT_EQ(*written, ReplaceOnce(c.Text, c.Before, c.After)) << c.Section << "/" << c.Key;
    // Reading back proves the new line is one the reader accepts. For ChangeColor it must give an
    // empty string, not nullopt: a key with no value still counts as present.
    EXPECT_EQ(FindProfileValue(*written, c.Section, c.Key), c.Value) << c.Section << "/" << c.Key;
  }
}

// The writer's own line end goes only where the file has none to follow.
TEST(ProfileText, ANewFileTakesTheWritersLineEndsAnOldOneKeepsItsOwn) {
  const auto le = [](std::u16string_view text) { return Utf16Units(text, false); };
  const struct {
    std::string Text;
    // Used when Text has no line end to copy. "[Option]" takes CrLf from here, but
    // "[Option]\nYellow=1" is continued with a bare LF although CrLf is asked for.
    TLineEnd NewLines;
    std::string Written; // after setting Option/Red to 2
  } cases[] = {
      {"", TLineEnd::CrLf, "[Option]\r\nRed=2\r\n"},
      {"", TLineEnd::Lf, "[Option]\nRed=2\n"},
      {Utf8Bom, TLineEnd::CrLf, Utf8Bom + "[Option]\r\nRed=2\r\n"},
      {Utf16LeBom, TLineEnd::CrLf, Utf16LeBom + le(u"[Option]\r\nRed=2\r\n")},
      {"[Option]", TLineEnd::CrLf, "[Option]\r\nRed=2\r\n"}, // one line, not ended yet
      {"[Option]\nRed=1\n", TLineEnd::CrLf, "[Option]\nRed=2\n"},
      {"[Option]\nYellow=1", TLineEnd::CrLf, "[Option]\nYellow=1\nRed=2\n"},
      {"[Option]\r\nYellow=1\r\n", TLineEnd::Lf, "[Option]\r\nYellow=1\r\nRed=2\r\n"},
      {"[Option]\r", TLineEnd::Lf, "[Option]\r\nRed=2\r\n"}, // a lone CR at the end is a line end
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SetProfileValue(c.Text, "Option", "Red", "2", c.NewLines), c.Written)
        << testing::PrintToString(c.Text);
  }
}

// Each write works on the result of the one before, so this also covers adding to text the writer
// itself produced.
TEST(ProfileText, FirstRunBuildsTheSectionInWritingOrder) {
  std::string text;
  for (const auto &[key, value] : {std::pair{"MemoryUnit", "0"},
                                   {"Yellow", "60"},
                                   {"Red", "80"},
                                   {"ChangeColor", "0"},
                                   {"SyncSTaskBar", "0"}}) {
    // A refused write leaves this word in the text, so the comparison below fails and shows it.
    text = SetProfileValue(text, "Option", key, value).value_or("failed");
  }
  EXPECT_EQ(text, "[Option]\nMemoryUnit=0\nYellow=60\nRed=80\nChangeColor=0\nSyncSTaskBar=0\n");
  // The new key goes above the blank line, which stays as the gap before the next section.
  EXPECT_EQ(SetProfileValue(text + "\n[Other]\n", "Option", "TopMost", "1"),
            "[Option]\nMemoryUnit=0\nYellow=60\nRed=80\nChangeColor=0\nSyncSTaskBar=0\nTopMost=1\n"
            "\n[Other]\n");
}

// text with size bytes, bytes written at offset: a write over a file in place.
std::string WrittenOver(std::string text, std::size_t offset, std::string_view bytes,
                        std::size_t size) {
  // Growing first keeps the replace in range when the write runs past the old end. The replace
  // swaps equal counts, so later bytes stay where they are, and the last resize then cuts off what
  // a shorter text leaves over.
  text.resize(std::max(text.size(), offset + bytes.size()));
  text.replace(offset, bytes.size(), bytes);
  text.resize(size);
  return text;
}

TEST(ProfileText, InPlaceEditMakesTheNewBytesAndCanPutTheOldBack) {
  const std::string file = "; mine\r\n[Option]\r\nTopMost=0\r\nYellow=60\r\n\r\n[Other]\r\nx=1\r\n";
  const std::string utf16 = Utf16LeBom + Utf16Units(u"[Option]\r\nRed=80\r\n");
  // An edit cut short after two bytes, then the old bytes put back, gives the
  // old file again.
  const struct {
    std::string Text;
    const char *Key;
    const char *Value;
    // A value of the same length leaves the tail of the file in place, so the differing bytes are
    // enough. Any other length moves the tail, which then has to be written again from the first
    // difference on.
    std::string Written; // the bytes the edit writes
  } cases[] = {
      {file, "TopMost", "1", "1"},                              // same length: one byte
      {file, "Yellow", "70", "7"},                              // only what differs
      {file, "Yellow", "100", "100\r\n\r\n[Other]\r\nx=1\r\n"}, // longer: the rest
      {file, "Yellow", "6", "\r\n\r\n[Other]\r\nx=1\r\n"},      // shorter: the rest
      {file, "Red", "80", "Red=80\r\n\r\n[Other]\r\nx=1\r\n"},  // added key
      {file, "TopMost", "0", ""},                               // nothing changes
      {"", "Red", "80", "[Option]\nRed=80\n"},                  // no file yet
      {utf16, "Red", "90", "9"},                                // UTF-16: one byte of a unit
  };
  for (const auto &c : cases) {
    const std::optional<std::string> newBytes = SetProfileValue(c.Text, "Option", c.Key, c.Value);
    ASSERT_TRUE(newBytes) << c.Key << "=" << c.Value;
    const TProfileEdit edit = ProfileEditBetween(c.Text, *newBytes);
    // Without this check an edit that rewrites the whole file would pass too, as the next check
    // looks at the result alone.
    EXPECT_EQ(edit.Bytes, c.Written) << c.Key << "=" << c.Value;
    EXPECT_EQ(WrittenOver(c.Text, edit.Offset, edit.Bytes, edit.NewSize), *newBytes)
        << c.Key << "=" << c.Value;
    // The size is the larger of the two because a write that stops early has not yet shortened the
    // file, but may have lengthened it.
    const std::string afterFailure = WrittenOver(c.Text, edit.Offset, edit.Bytes.substr(0, 2),
                                                 std::max(c.Text.size(), edit.Offset + 2));
    // Restoring needs the old size as well as the old bytes: with no file yet, the broken write
    // leaves "[O", and just cutting back to 0 bytes removes it.
    EXPECT_EQ(WrittenOver(afterFailure, edit.Offset, edit.OldBytes, edit.OldSize), c.Text)
        << c.Key << "=" << c.Value << ": the old bytes put back";
  }
}

// In the first two rows the bad unit stands in another line than the key to be written, and the
// write is refused all the same.
TEST(ProfileText, RefusesWritesThatWouldDamageTheFile) {
  const std::string valid = Utf16LeBom + Utf16Units(u"[Option]\r\nRed=1\r\n");
  const struct {
    std::string Text;
    // A "]" in the section name would close the header early, and a line end in a name or value
    // would start a line of its own. A key with "=" would be read back shorter, and one starting
    // with "[" or ";" would read as a header or a comment.
    const char *Section;
    const char *Key;
    const char *Value;
  } cases[] = {
      {Utf16LeBom + Utf16Units(u"[Option]\r\nA=\xD800\r\n"), "Option", "Red", "2"}, // lone high
      {Utf16BeBom + Utf16Units(u"A=\xDC00\r\n", true), "Option", "Red", "2"},       // lone low
      {valid + "x", "Option", "Red", "2"},                                          // odd length
      {valid, "Option", "Red", "\xFF"}, // no UTF-8 for a UTF-16 file
      {"", "Option", "Red", "1\n2"},
      {"", "Option", "Red", "1\r"},
      {"", "Opt]ion", "Red", "1"},
      {"", "Option\n", "Red", "1"},
      {"", "Option", "Re=d", "1"},
      {"", "Option", "[Red", "1"},
      {"", "Option", ";Red", "1"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SetProfileValue(c.Text, c.Section, c.Key, c.Value), std::nullopt)
        << c.Section << "/" << c.Key << "=" << c.Value;
  }
}

TEST(ProfileText, GarbageNeitherStopsReadingNorChangesOnWrite) {
  // The fixed seed gives the same bytes on each run, since the standard defines this generator's
  // sequence.
  std::mt19937 random(7);
  // Starting with a plain letter rules out a byte order mark at the front, which random bytes
  // could otherwise form and so change how the text is read.
  std::string garbage = "x";
  for (int i = 0; i < 200000; ++i)
    garbage += static_cast<char>(random() & 0xFF);
  // The s suffix matters: as a plain literal the text would end at the NUL inside the "bad" line,
  // and the Red line would be lost.
  const std::string text = garbage + "\n[Option]\nbad\xFF\0line\n\xC3=\x80\nRed=80\n"s + garbage;
  EXPECT_EQ(FindProfileValue(text, "Option", "Red"), "80");
  // Neither byte is valid UTF-8 by itself, so key and value must be matched and returned as raw
  // bytes.
  EXPECT_EQ(FindProfileValue(text, "Option", "\xC3"), "\x80");
  EXPECT_EQ(SetProfileValue(text, "Option", "Red", "81"), ReplaceOnce(text, "Red=80", "Red=81"));
}

TEST(ProfileText, ScannerGivesTheSameAnswerInAnyPieces) {
  const std::string commented = Fixture("commented.ini");
  const std::string utf16le = Fixture("utf16le.ini");
  // The final CR might still be half of a CR LF, so a scanner cannot know from it alone whether
  // the line end is complete.
  const std::string withBom = Utf8Bom + "[Option]\r\nRed=1\r";
  // Lines around the 64 KiB that count of a line, held back in pieces.
  const std::string longLines = "[Option]\nX=" + std::string(65534, 'b') +
                                "\r\nY=" + std::string(70000, ' ') +
                                "1\nRed=" + std::string(65533, 'c');
  const struct {
    // A reference, so the long texts are not copied; the strings above outlive the table.
    const std::string &Text;
    const char *Section;
    const char *Key;
  } cases[] = {
      {commented, "Option", "Red"}, {commented, "Option", "TopMost"}, {commented, "Other", "Red"},
      {utf16le, "Other", "Name"},   {utf16le, "Option", "Yellow"},    {withBom, "Option", "Red"},
      {longLines, "Option", "X"},   {longLines, "Option", "Y"},       {longLines, "Option", "Red"}};
  for (const auto &c : cases) {
    const auto whole = FindProfileValue(c.Text, c.Section, c.Key);
    // Single bytes split everything. Pieces of 2 keep UTF-16 units whole but split the three-byte
    // UTF-8 mark and surrogate pairs; 3 and 5 cut units at shifting places.
    for (const std::size_t piece : std::array<std::size_t, 4>{1, 2, 3, 5}) {
      TProfileScanner scanner(c.Section, c.Key);
      for (std::size_t at = 0; at < c.Text.size(); at += piece)
        scanner.Feed(std::string_view(c.Text).substr(at, piece));
      // Finish has to come after the last piece: the Red line of longLines has no line end, so
      // nothing earlier tells that its value is complete.
      EXPECT_EQ(scanner.Finish(), whole) << c.Section << "/" << c.Key << " in pieces of " << piece;
    }
  }
}

// Feed returns true once the answer is fixed, which lets a caller stop reading early.
TEST(ProfileText, ScannerSettlesWithoutTheRestOfTheFile) {
  const struct {
    std::string Start;
    std::optional<std::string> Expected;
  } cases[] = {
      {"[Option]\nRed=80\n", "80"},
      {"[Option]\nYellow=60\n[Other]\n", std::nullopt},
      {"\xFF\xFE" + Utf16Units(u"[Option]\r\nRed=80\r\n"), "80"},
  };
  for (const auto &c : cases) {
    TProfileScanner scanner("Option", "Red");
    EXPECT_TRUE(scanner.Feed(c.Start)) << c.Start;
    // This second [Option] must not count even in the row where Red was missing: the start of
    // [Other] has already settled that the key is absent.
    EXPECT_TRUE(scanner.Feed("[Option]\nRed=1\n")); // what follows changes nothing
    EXPECT_EQ(scanner.Finish(), c.Expected) << c.Start;
  }
}

} // namespace
} // namespace dq
