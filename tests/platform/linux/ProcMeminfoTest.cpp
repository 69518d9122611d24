#include "platform/linux/ProcMeminfo.h"

#include "platform/MemorySource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace dq::platform {
namespace {

constexpr std::uint64_t KiB = 1024;
// The largest kB count whose byte count still fits in 64 bits.
constexpr std::uint64_t MaxKib = (~std::uint64_t{0}) / KiB;

std::string ReadFixture(const std::string &name) {
  std::ifstream in(std::string(DQ_TEST_DATA_DIR) + "/meminfo/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TCase {
  const char *Name; // fixture file, or a label for inline text
  std::string Text;
  std::uint32_t Load;
  std::uint64_t TotalKib;
  std::uint64_t AvailKib;
};

void ExpectReading(const TCase &c) {
  const TMeminfoReading reading = ParseMeminfo(c.Text);
  EXPECT_EQ(reading.MemoryLoad, c.Load) << c.Name;
  EXPECT_EQ(reading.TotalBytes, c.TotalKib * KiB) << c.Name;
  EXPECT_EQ(reading.AvailBytes, c.AvailKib * KiB) << c.Name;
}

TEST(ParseMeminfoTest, FixtureFiles) {
  const TCase cases[] = {
      // MemAvailable wins over the older sum (which would give a load of 55).
      {"modern.txt", {}, 75, 16303428, 4000000},
      // Older kernels: MemFree + Buffers + Cached, never SwapCached.
      {"no-available.txt", {}, 50, 2048000, 512000 + 102400 + 409599},
      {"avail-above-total.txt", {}, 0, 1000, 1000},
      {"total-zero.txt", {}, 0, 0, 0},
      {"garbage.txt", {}, 0, 0, 0},
      {"empty.txt", {}, 0, 0, 0},
      // Cut inside the MemAvailable value: "40" is not the kernel's number.
      {"truncated.txt", {}, 0, 0, 0},
  };
  for (TCase c : cases) {
    c.Text = ReadFixture(c.Name);
    ExpectReading(c);
  }
}

TEST(ParseMeminfoTest, InlineTexts) {
  const auto kib = [](std::uint64_t v) { return std::to_string(v) + " kB\n"; };
  const TCase cases[] = {
      {"load truncates", "MemTotal: 3 kB\nMemAvailable: 1 kB\n", 66, 3, 1},
      {"any order, tabs", "MemAvailable:\t1 kB\nMemFree: 9 kB\nMemTotal:\t4 kB\n", 75, 4, 1},
      {"full load", "MemTotal: 7 kB\nMemAvailable: 0 kB\n", 100, 7, 0},
      {"no trailing newline", "MemTotal: 4 kB\nMemAvailable: 2 kB", 50, 4, 2},
      {"crlf lines", "MemTotal: 4 kB\r\nMemAvailable: 3 kB\r\n", 25, 4, 3},
      {"first occurrence counts", "MemTotal: 4 kB\nMemAvailable: 2 kB\nMemTotal: 8 kB\n", 50, 4, 2},
      {"names match whole, at line start",
       "MemTotal: 4 kB\nMemFree: 1 kB\nBuffers: 0 kB\nSwapCached: 3 kB\nCached: 1 kB\n"
       " MemAvailable: 4 kB\nMemAvailable2: 4 kB\nMemAvailable : 4 kB\n",
       50, 4, 2},
      {"fallback needs all three parts", "MemTotal: 4 kB\nMemFree: 1 kB\nCached: 1 kB\n", 0, 0, 0},
      {"MemTotal missing", "MemAvailable: 4 kB\nMemFree: 1 kB\nBuffers: 0 kB\nCached: 1 kB\n", 0, 0,
       0},
      {"unit other than kB", "MemTotal: 4 MB\nMemAvailable: 1 kB\n", 0, 0, 0},
      {"unit missing", "MemTotal: 4\nMemAvailable: 1 kB\n", 0, 0, 0},
      {"trailing junk", "MemTotal: 4 kB x\nMemAvailable: 1 kB\n", 0, 0, 0},
      {"negative", "MemTotal: -4 kB\nMemAvailable: 1 kB\n", 0, 0, 0},
      // (total - available) * 100 needs more than 64 bits here.
      {"largest total", "MemTotal: " + kib(MaxKib) + "MemAvailable: 1 kB\n", 99, MaxKib, 1},
      // Too large in bytes; wrapped, it would read as a total of 1 kB.
      {"bytes beyond 64 bits", "MemTotal: " + kib(MaxKib + 2) + "MemAvailable: 1 kB\n", 0, 0, 0},
      {"digits beyond 64 bits", "MemTotal: 99999999999999999999999 kB\nMemAvailable: 1 kB\n", 0, 0,
       0},
      // The older sum saturates instead of wrapping to a small number.
      {"fallback sum saturates",
       "MemTotal: " + kib(MaxKib) + "MemFree: " + kib(MaxKib) + "Buffers: " + kib(MaxKib) +
           "Cached: " + kib(MaxKib),
       0, MaxKib, MaxKib},
  };
  for (const TCase &c : cases) {
    ExpectReading(c);
  }
}

class ProcMeminfoSourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dq-meminfo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  // Rewrites the file in place (same inode), as the kernel's file changes
  // under an open descriptor.
  void Write(const std::string &text) const {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string Path() const { return (Dir / "meminfo").string(); }

  // A record with every field set, so a reading of zeros shows.
  static TMemoryStatus Stale() { return {42, 4242, 4242}; }

  std::filesystem::path Dir;
};

TEST_F(ProcMeminfoSourceTest, RereadsFromTheStartOnEveryRead) {
  Write(ReadFixture("modern.txt"));
  TProcMeminfoSource source(Path());
  TMemoryStatus status = Stale();

  EXPECT_TRUE(source.Read(status));
  EXPECT_EQ(status.dwMemoryLoad, 75U);
  EXPECT_EQ(status.ullTotalPhys, 16303428 * KiB);
  EXPECT_EQ(status.ullAvailPhys, 4000000 * KiB);

  // Shorter than before: nothing of the old text may linger in the reading.
  Write("MemAvailable: 1 kB\nMemTotal: 3 kB\n");
  EXPECT_TRUE(source.Read(status));
  EXPECT_EQ(status.dwMemoryLoad, 66U);
  EXPECT_EQ(status.ullTotalPhys, 3 * KiB);
  EXPECT_EQ(status.ullAvailPhys, 1 * KiB);
}

// Text that gives no total (empty, cut short as a torn read leaves it, or
// garbage) is a failed reading: the record keeps the last good one, and the
// next good text is read again.
TEST_F(ProcMeminfoSourceTest, TextWithoutATotalFailsAndKeepsTheRecord) {
  TProcMeminfoSource source(Path());
  for (const char *fixture : {"empty.txt", "truncated.txt", "garbage.txt", "total-zero.txt"}) {
    Write(ReadFixture(fixture));
    TMemoryStatus status = Stale();
    EXPECT_FALSE(source.Read(status)) << fixture;
    EXPECT_EQ(status.dwMemoryLoad, Stale().dwMemoryLoad) << fixture;
    EXPECT_EQ(status.ullTotalPhys, Stale().ullTotalPhys) << fixture;
    EXPECT_EQ(status.ullAvailPhys, Stale().ullAvailPhys) << fixture;
  }
  Write("MemTotal: 4 kB\nMemAvailable: 1 kB\n");
  TMemoryStatus status = Stale();
  EXPECT_TRUE(source.Read(status));
  EXPECT_EQ(status.dwMemoryLoad, 75U);
}

TEST_F(ProcMeminfoSourceTest, MissingFileFailsUntilItAppears) {
  TProcMeminfoSource source(Path());
  TMemoryStatus status = Stale();
  EXPECT_FALSE(source.Read(status));
  EXPECT_EQ(status.dwMemoryLoad, Stale().dwMemoryLoad);
  EXPECT_EQ(status.ullTotalPhys, Stale().ullTotalPhys);

  Write("MemTotal: 4 kB\nMemAvailable: 1 kB\n");
  EXPECT_TRUE(source.Read(status));
  EXPECT_EQ(status.dwMemoryLoad, 75U);
  EXPECT_EQ(status.ullTotalPhys, 4 * KiB);
}

TEST_F(ProcMeminfoSourceTest, PathThatOpensButCannotBeReadFails) {
  TProcMeminfoSource source(Dir.string()); // a folder opens, but reading it fails
  TMemoryStatus status = Stale();
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(source.Read(status));
    EXPECT_EQ(status.dwMemoryLoad, Stale().dwMemoryLoad);
    EXPECT_EQ(status.ullTotalPhys, Stale().ullTotalPhys);
    EXPECT_EQ(status.ullAvailPhys, Stale().ullAvailPhys);
  }
}

TEST(SystemMemorySourceTest, ReadsThisMachine) {
  const auto source = CreateSystemMemorySource();
  ASSERT_NE(source, nullptr);
  TMemoryStatus status{};
  EXPECT_TRUE(source->Read(status));
  EXPECT_GT(status.ullTotalPhys, 0U);
  EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100U);
}

} // namespace
} // namespace dq::platform
