// settings_read_timing: how long one settings load (the seven reads) and one
// write take on large and odd settings files. Prints figures only; nothing
// here passes or fails on time.
//
//   settings_read_timing [--rounds N] [--folder DIR]

#include "platform/IniFile.h"
#include "settings/Settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

struct TLayout {
  const char *Name;
  std::function<void(std::ofstream &)> Write;
};

// Each line is 3 + 86 + 1 + 9 + 1 = 100 bytes, so a million of them make 100 MB. They go straight
// to the stream and the whole text is never held in memory.
void Filler(std::ofstream &out) {
  const std::string line = "Key" + std::string(86, 'x') + "=" + std::string(9, 'y') + "\n";
  out << "[Filler]\n";
  for (int i = 0; i < 1'000'000; ++i)
    out << line;
}

const std::string OptionSection = "[Option]\nMemoryUnit=2\nYellow=70\nRed=90\nChangeColor=1\n"
                                  "SyncSTaskBar=1\nTopMost=1\n";

const TLayout Layouts[] = {
    {"usual file (7 keys)", [](std::ofstream &out) { out << OptionSection; }},
    {"100 MB, [Option] after it",
     [](std::ofstream &out) {
       Filler(out);
       out << OptionSection;
     }},
    {"100 MB, [Option] before it",
     [](std::ofstream &out) {
       out << OptionSection;
       Filler(out);
     }},
    {"100 MB, no [Option]", Filler},
    {"1 MB line, then [Option]",
     [](std::ofstream &out) { out << std::string(1 << 20, 'j') << "\n"
                                  << OptionSection; }},
};

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: four samples pick index 2, the third smallest. The list must not be empty, which main
// ensures by raising the rounds to at least 1.
double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

double MillisecondsOf(const std::function<void()> &work) {
  const auto start = TClock::now();
  work();
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

} // namespace

int main(int argc, char **argv) {
  int rounds = 5;
  std::string folder;
  // Options are read in pairs; a last name without a value is ignored, and an unknown name is
  // skipped along with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--rounds")
      rounds = std::max(1, std::stoi(argv[i + 1]));
    else if (name == "--folder")
      folder = argv[i + 1];
  }
  // Noted before the folder gets its name, because only a folder made here may be removed whole at
  // the end; in a given one just the settings file goes.
  const bool ownFolder = folder.empty();
  if (ownFolder) {
    std::string pattern = (fs::temp_directory_path() / "dq-timing-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      return 1;
    folder = pattern;
  }
  const std::string path = folder + "/Dravenquill.ini";
  std::printf("%-30s %14s %14s %12s\n", "settings file", "load (7 reads)", "one write", "size");
  for (const TLayout &layout : Layouts) {
    {
      // The inner block closes the stream, so every byte is flushed before the store opens the
      // file.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      layout.Write(out);
    }
    dq::TIniFile ini(path);
    std::vector<double> loads;
    std::vector<double> writes;
    for (int round = 0; round < rounds; ++round)
      loads.push_back(MillisecondsOf([&] { dq::ReadSettings(ini); }));
    // Runs after all loads, so those see the layout as written. Five rounds write 90 to 94, all
    // two digits, which keeps the length of an existing Red line.
    for (int round = 0; round < rounds; ++round)
      writes.push_back(MillisecondsOf([&] { ini.WriteInteger("Option", "Red", 90 + round); }));
    std::printf("%-30s %11.2f ms %11.2f ms %9.1f MB\n", layout.Name, Median(loads), Median(writes),
                static_cast<double>(fs::file_size(path)) / 1e6);
  }
  fs::remove(path);
  if (ownFolder)
    fs::remove_all(folder);
  return 0;
}
