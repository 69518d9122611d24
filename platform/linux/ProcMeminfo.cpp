#include "platform/linux/ProcMeminfo.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>
#include <utility>

namespace dq::platform {
namespace {

__extension__ typedef unsigned __int128 TWide;

constexpr std::uint64_t BytesPerKiB = 1024;
constexpr std::uint64_t MaxUint64 = std::numeric_limits<std::uint64_t>::max();

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) {
    ++i;
  }
  return text.substr(i);
}

// "   16303428 kB" -> bytes. A value cut short (no unit yet, as at the end of a
// partial read) or one too large for 64 bits after scaling is not a value.
std::optional<std::uint64_t> ParseKibValue(std::string_view rest) {
  rest = SkipBlanks(rest);
  if (rest.empty() || !IsDigit(rest.front())) {
    return std::nullopt;
  }
  std::uint64_t kib = 0;
  std::size_t i = 0;
  for (; i < rest.size() && IsDigit(rest[i]); ++i) {
    const auto digit = static_cast<std::uint64_t>(rest[i] - '0');
    if (kib > (MaxUint64 - digit) / 10) {
      return std::nullopt;
    }
    kib = kib * 10 + digit;
  }
  rest = SkipBlanks(rest.substr(i));
  if (!rest.starts_with("kB") || !SkipBlanks(rest.substr(2)).empty()) {
    return std::nullopt;
  }
  if (kib > MaxUint64 / BytesPerKiB) {
    return std::nullopt;
  }
  return kib * BytesPerKiB;
}

struct TFields {
  std::optional<std::uint64_t> MemTotal;
  std::optional<std::uint64_t> MemAvailable;
  std::optional<std::uint64_t> MemFree;
  std::optional<std::uint64_t> Buffers;
  std::optional<std::uint64_t> Cached;
};

// The slot for a field name, or null for the many lines the gauge ignores.
std::optional<std::uint64_t> *SlotFor(TFields &fields, std::string_view name) {
  if (name == "MemTotal") {
    return &fields.MemTotal;
  }
  if (name == "MemAvailable") {
    return &fields.MemAvailable;
  }
  if (name == "MemFree") {
    return &fields.MemFree;
  }
  if (name == "Buffers") {
    return &fields.Buffers;
  }
  if (name == "Cached") {
    return &fields.Cached;
  }
  return nullptr;
}

TFields ScanFields(std::string_view text) {
  TFields fields;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    auto *slot = SlotFor(fields, line.substr(0, colon));
    if (slot != nullptr && !slot->has_value()) {
      *slot = ParseKibValue(line.substr(colon + 1));
    }
    // Both lead the file on current kernels; the other fifty-odd lines are
    // only worth scanning when MemAvailable is missing.
    if (fields.MemTotal && fields.MemAvailable) {
      break;
    }
  }
  return fields;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > MaxUint64 - b ? MaxUint64 : a + b;
}

// (total - avail) * 100 / total, truncated; the product can exceed 64 bits.
std::uint32_t LoadPercent(std::uint64_t total, std::uint64_t avail) {
  if (total == 0) {
    return 0;
  }
  const TWide used = total - avail;
  return static_cast<std::uint32_t>(used * 100U / total);
}

} // namespace

TMeminfoReading ParseMeminfo(std::string_view text) noexcept {
  const TFields fields = ScanFields(text);
  if (!fields.MemTotal) {
    return {};
  }
  std::uint64_t avail = 0;
  if (fields.MemAvailable) {
    avail = *fields.MemAvailable;
  } else if (fields.MemFree && fields.Buffers && fields.Cached) {
    avail = SaturatingAdd(SaturatingAdd(*fields.MemFree, *fields.Buffers), *fields.Cached);
  } else {
    return {};
  }
  const std::uint64_t total = *fields.MemTotal;
  if (avail > total) {
    avail = total;
  }
  return {LoadPercent(total, avail), total, avail};
}

TProcMeminfoSource::TProcMeminfoSource(std::string path) : Path(std::move(path)) {
  EnsureOpen();
}

TProcMeminfoSource::~TProcMeminfoSource() {
  Close();
}

bool TProcMeminfoSource::EnsureOpen() noexcept {
  if (Fd < 0) {
    Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  return Fd >= 0;
}

void TProcMeminfoSource::Close() noexcept {
  if (Fd >= 0) {
    ::close(Fd);
    Fd = -1;
  }
}

bool TProcMeminfoSource::Read(TMemoryStatus &status) noexcept {
  TMeminfoReading reading;
  if (EnsureOpen()) {
    ssize_t count = 0;
    do {
      count = ::pread(Fd, Buffer.data(), Buffer.size(), 0);
    } while (count < 0 && errno == EINTR);
    if (count >= 0) {
      reading = ParseMeminfo(std::string_view(Buffer.data(), static_cast<std::size_t>(count)));
    } else {
      // Start over with a fresh descriptor next time rather than keep one
      // that has gone bad.
      Close();
    }
  }
  if (reading.TotalBytes == 0) {
    return false;
  }
  status.dwMemoryLoad = reading.MemoryLoad;
  status.ullTotalPhys = reading.TotalBytes;
  status.ullAvailPhys = reading.AvailBytes;
  return true;
}

} // namespace dq::platform
