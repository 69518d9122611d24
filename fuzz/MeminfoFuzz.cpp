// /proc/meminfo text as any bytes: the reading is either all zeros or a
// consistent one, with the load as the rule computes it from the amounts.

#include "FuzzCheck.h"
#include "platform/linux/ProcMeminfo.h"

#include <cstdint>
#include <string_view>

using dq::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const dq::platform::TMeminfoReading reading = dq::platform::ParseMeminfo(text);
  Require(reading.MemoryLoad <= 100, "load at most 100");
  Require(reading.AvailBytes <= reading.TotalBytes, "available at most total");
  if (reading.TotalBytes == 0) {
    Require(reading.MemoryLoad == 0 && reading.AvailBytes == 0, "no total, no reading");
  } else {
    __extension__ typedef unsigned __int128 TWide;
    const TWide used = reading.TotalBytes - reading.AvailBytes;
    Require(reading.MemoryLoad == used * 100 / reading.TotalBytes, "load from the amounts");
  }
  Require(reading.TotalBytes % 1024 == 0 && reading.AvailBytes % 1024 == 0,
          "amounts are whole KiB");
  return 0;
}
