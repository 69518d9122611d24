// What a refresh tick costs next to the system call it cannot avoid. The
// budget: one whole tick at most 1.5 times a bare pread of /proc/meminfo.

#include "gauge/RefreshTick.h"
#include "platform/MemorySource.h"
#include "platform/linux/ProcMeminfo.h"

#include <array>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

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
  PrepareGaugeState(gauge);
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

} // namespace
} // namespace dq

BENCHMARK_MAIN();
