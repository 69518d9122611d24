#pragma once

#include "gauge/MemoryStatus.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace dq::test {

constexpr std::uint64_t MiB = 1024ULL * 1024ULL;
constexpr std::uint64_t GiB = 1024ULL * MiB;

// A memory source that hands out a fixed reading and counts the calls.
class TFakeMemory : public IMemorySource {
public:
  TFakeMemory(std::uint32_t load, std::uint64_t avail, std::uint64_t total)
      : Load(load), Avail(avail), Total(total) {}

  bool Read(TMemoryStatus &status) override {
    ++Reads;
    if (Fails) {
      return false;
    }
    status.dwMemoryLoad = Load;
    status.ullAvailPhys = Avail;
    status.ullTotalPhys = Total;
    return true;
  }

  std::uint32_t Load;
  std::uint64_t Avail;
  std::uint64_t Total;
  bool Fails = false; // the next readings fail, leaving the record alone
  int Reads = 0;
};

// Hands out whatever reading the test last set, counting the readings. The
// reading and the count are shared, so the test keeps them when the source
// is handed to a window.
class TSteeredMemory : public IMemorySource {
public:
  struct TReading {
    std::uint32_t Load = 0;
    std::uint64_t Avail = 0;
    std::uint64_t Total = 0;
    bool Fails = false; // the readings fail, leaving the record alone
  };

  explicit TSteeredMemory(std::shared_ptr<TReading> reading) : Reading(std::move(reading)) {}

  bool Read(TMemoryStatus &status) override {
    ++*Reads;
    if (Reading->Fails) {
      return false;
    }
    status.dwMemoryLoad = Reading->Load;
    status.ullAvailPhys = Reading->Avail;
    status.ullTotalPhys = Reading->Total;
    return true;
  }

  std::shared_ptr<TReading> Reading;
  std::shared_ptr<int> Reads = std::make_shared<int>(0);
};

} // namespace dq::test
