// What a refresh tick costs next to the system call it cannot avoid. The
// budget: one whole tick at most 1.5 times a bare pread of /proc/meminfo; the
// ratio is printed after the table. Repeat for steadier figures:
//   dq_core_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "gauge/RefreshTick.h"
#include "platform/MemorySource.h"
#include "platform/linux/ProcMeminfo.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace dq {
namespace {

constexpr const char *MeminfoPath = "/proc/meminfo";

using TReadBuffer = std::array<char, 16 * 1024>;

// The baseline: the one system call every reading needs.
void BM_RawPread(benchmark::State &state) {
  const int fd = ::open(MeminfoPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("cannot open /proc/meminfo");
    return;
  }
  TReadBuffer buffer{};
  for (auto _ : state) {
    const ssize_t count = ::pread(fd, buffer.data(), buffer.size(), 0);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(buffer.data());
  }
  ::close(fd);
}
BENCHMARK(BM_RawPread);

// What keeping the descriptor open saves.
void BM_RawOpenReadClose(benchmark::State &state) {
  TReadBuffer buffer{};
  for (auto _ : state) {
    const int fd = ::open(MeminfoPath, O_RDONLY | O_CLOEXEC);
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_RawOpenReadClose);

void BM_SourceRead(benchmark::State &state) {
  platform::TProcMeminfoSource source;
  TMemoryStatus status{};
  for (auto _ : state) {
    source.Read(status);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_SourceRead);

void BM_ParseMeminfo(benchmark::State &state) {
  std::ifstream in(DQ_MEMINFO_FIXTURE, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (text.empty()) {
    state.SkipWithError("cannot read the meminfo fixture");
    return;
  }
  for (auto _ : state) {
    auto reading = platform::ParseMeminfo(text);
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK(BM_ParseMeminfo);

// Stands in for the window: keeps what the tick hands over and nothing more.
class TLastValues : public IProgressBar, public ITaskbarIndicator, public ICaptionTarget {
public:
  void SetState(TProgressBarState state) override { BarState = state; }
  void SetPosition(std::int32_t position) override { BarPosition = position; }
  void SetProgressState(TTaskBarProgressState state) override { TaskState = state; }
  void SetProgressValue(std::int64_t value) override { TaskValue = value; }
  void SetCaption(std::string_view text) override { Caption.assign(text); }

  TProgressBarState BarState{};
  std::int32_t BarPosition = 0;
  TTaskBarProgressState TaskState{};
  std::int64_t TaskValue = 0;
  std::string Caption;
};

void BM_Tick(benchmark::State &state) {
  const auto memory = platform::CreateSystemMemorySource();
  TLastValues window;
  const TTickTargets targets{*memory, window, window, window};
  TGaugeState gauge;
  gauge.UnitIndex = 2;
  gauge.YellowValue = 60;
  gauge.RedValue = 80;
  gauge.ColorChange = true;
  gauge.TaskBarSync = true;
  TRefreshTick tick;
  for (auto _ : state) {
    tick.Run(gauge, targets);
    benchmark::DoNotOptimize(window.Caption.data());
  }
  if (window.Caption.empty()) {
    state.SkipWithError("the tick set no caption");
  }
}
BENCHMARK(BM_Tick);

// Shows every run as the console does, then the tick against the bare read:
// the medians when the runs are repeated, otherwise the single runs.
class TBudgetReporter final : public benchmark::ConsoleReporter {
public:
  TBudgetReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        TTimes &times = Times[run.run_name.function_name];
        if (median || !times.FromMedian) {
          times = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
        }
      }
    }
  }

  void PrintBudget() const {
    const auto tick = Times.find("BM_Tick");
    const auto pread = Times.find("BM_RawPread");
    if (tick == Times.end() || pread == Times.end() || pread->second.Cpu <= 0.0) {
      return; // filtered out
    }
    const double cpuRatio = tick->second.Cpu / pread->second.Cpu;
    const double realRatio = tick->second.Real / pread->second.Real;
    std::printf("\nBM_Tick / BM_RawPread: %.2f by CPU time, %.2f by real time "
                "(budget: at most %.1f, %s)\n",
                cpuRatio, realRatio, TickBudget, cpuRatio <= TickBudget ? "met" : "NOT met");
  }

private:
  static constexpr double TickBudget = 1.5;

  struct TTimes {
    double Real = 0.0;
    double Cpu = 0.0;
    bool FromMedian = false;
  };
  std::map<std::string, TTimes> Times;
};

} // namespace
} // namespace dq

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  dq::TBudgetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintBudget();
  benchmark::Shutdown();
  return 0;
}
