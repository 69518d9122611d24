/*
 * Checks how a gauge state turns a memory reading into caption text. Each caption case puts a
 * fixed reading through TickCaption, which reads, scales, labels and formats in that order, all
 * through one TGaugeState. The unit label lives on in that state between ticks, so a caption can
 * depend on an earlier unit index as well as the current one; the table covers both situations.
 */
#include "gauge/GaugeState.h"

#include "support/FakeMemory.h"

#include <climits>
#include <gtest/gtest.h>

namespace dq {
namespace {

using test::GiB;
using test::MiB;

// Reading, scaling and labelling as one tick does them, then the caption.
std::string TickCaption(TGaugeState &state, IMemorySource &memory) {
  // The order matters: the read puts byte amounts into the state, scaling replaces them in place,
  // and the caption prints whatever amounts and label the state then holds.
  ReadMemory(state, memory);
  ScaleMemory(state);
  LabelUnit(state);
  return CaptionText(state);
}

TEST(GaugeState, NewStateIsEmpty) {
  TGaugeState state;
  EXPECT_EQ(state.MemoryLoad, 0);
  // The label is empty even though index 0 is captioned "Byte", because it is filled in during a
  // tick.
  EXPECT_TRUE(state.UnitStr.empty());
  EXPECT_EQ(state.UnitIndex, 0);
  EXPECT_FALSE(state.ColorChange);
  EXPECT_FALSE(state.TaskBarSync);
}

struct TUnitCase {
  const char *Name;
  // As INT_MIN means "no earlier tick" here, that value can be tested as UnitIndex but not as the
  // earlier index.
  std::int32_t EarlierIndex; // index of earlier ticks; INT_MIN for none
  std::int32_t UnitIndex;
  std::uint64_t Avail;
  std::uint64_t Total;
  const char *Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TUnitCase.
void PrintTo(const TUnitCase &unitCase, std::ostream *out) {
  *out << unitCase.Name;
}

class UnitTable : public ::testing::TestWithParam<TUnitCase> {};

TEST_P(UnitTable, CaptionFollowsTheUnitRules) {
  const TUnitCase &c = GetParam();
  TGaugeState state;
  test::TFakeMemory memory(57, c.Avail, c.Total);
  if (c.EarlierIndex != INT_MIN) {
    state.UnitIndex = c.EarlierIndex;
    TickCaption(state, memory);
  }
  // Set after the earlier tick so that its label is still in the state: index 3 and then 4 gives
  // "0GB", while 4 on a new state gives a bare "0".
  state.UnitIndex = c.UnitIndex;
  EXPECT_EQ(TickCaption(state, memory), c.Expected);
}

constexpr std::uint64_t ExampleAvail = 412 * MiB;
constexpr std::uint64_t ExampleTotal = 960 * MiB;

// Each index step divides by 1024, dropping the remainder: at index 6 the largest 64-bit amount
// keeps its top 4 bits, 15, and at 7 nothing is left. Negative indexes leave the bytes undivided.
// Indexes outside 0 to 3 keep the previous label.
INSTANTIATE_TEST_SUITE_P(
    Gauge, UnitTable,
    ::testing::Values(
        TUnitCase{"Bytes", INT_MIN, 0, ExampleAvail, ExampleTotal,
                  "57%(432013312Byte/1006632960Byte)"},
        TUnitCase{"KB", INT_MIN, 1, ExampleAvail, ExampleTotal, "57%(421888KB/983040KB)"},
        TUnitCase{"MB", INT_MIN, 2, ExampleAvail, ExampleTotal, "57%(412MB/960MB)"},
        TUnitCase{"GB", INT_MIN, 3, ExampleAvail, ExampleTotal, "57%(0GB/0GB)"},
        TUnitCase{"TruncatesNotRounds", INT_MIN, 3, 15 * GiB + 1000 * MiB, 15 * GiB + 1000 * MiB,
                  "57%(15GB/15GB)"},
        TUnitCase{"FourAfterGB", 3, 4, ExampleAvail, ExampleTotal, "57%(0GB/0GB)"},
        TUnitCase{"FourFromStart", INT_MIN, 4, ExampleAvail, ExampleTotal, "57%(0/0)"},
        TUnitCase{"FourDividesFourTimes", INT_MIN, 4, 5 * 1024 * GiB, 6 * 1024 * GiB, "57%(5/6)"},
        TUnitCase{"SixLeavesTopBits", 2, 6, ~0ULL, ~0ULL, "57%(15MB/15MB)"},
        TUnitCase{"SevenIsZeroForAnyAmount", 2, 7, ~0ULL >> 1, ~0ULL >> 1, "57%(0MB/0MB)"},
        TUnitCase{"MinusOneAfterMB", 2, -1, ExampleAvail, ExampleTotal,
                  "57%(432013312MB/1006632960MB)"},
        TUnitCase{"MinusOneFromStart", INT_MIN, -1, ExampleAvail, ExampleTotal,
                  "57%(432013312/1006632960)"},
        TUnitCase{"LargestIndex", 1, INT_MAX, ExampleAvail, ExampleTotal, "57%(0KB/0KB)"},
        TUnitCase{"MostNegativeIndex", 3, INT_MIN, ExampleAvail, ExampleTotal,
                  "57%(432013312GB/1006632960GB)"}),
    [](const auto &testInfo) { return std::string(testInfo.param.Name); });

TEST(GaugeState, LoadIsRenderedWithoutPadding) {
  const struct {
    std::uint32_t Load;
    const char *Expected;
  } cases[] = {{0, "0%(412MB/960MB)"}, {100, "100%(412MB/960MB)"}, {7, "7%(412MB/960MB)"}};
  for (const auto &c : cases) {
    TGaugeState state;
    state.UnitIndex = 2;
    test::TFakeMemory memory(c.Load, ExampleAvail, ExampleTotal);
    EXPECT_EQ(TickCaption(state, memory), c.Expected);
  }
}

TEST(GaugeState, AmountsUseAllDigitsWithoutGrouping) {
  TGaugeState state;
  // Both amounts need more than 32 bits, and the default index 0 prints them as bytes.
  test::TFakeMemory memory(99, 1234567 * GiB, 9876543 * GiB);
  EXPECT_EQ(TickCaption(state, memory), "99%(1325606222430208Byte/10604857295634432Byte)");
}

TEST(GaugeState, ScalingStartsFromBytesAtEveryTick) {
  TGaugeState state;
  state.UnitIndex = 2;
  test::TFakeMemory memory(57, ExampleAvail, ExampleTotal);
  TickCaption(state, memory);
  // Scaling the stored 412 a second time would give 0MB, so this passes only if the tick reads the
  // bytes afresh.
  EXPECT_EQ(TickCaption(state, memory), "57%(412MB/960MB)");
  EXPECT_EQ(state.AvailMemory, 412U) << "scaled amounts stay between ticks";
  EXPECT_EQ(state.TotalMemory, 960U);
}

} // namespace
} // namespace dq
