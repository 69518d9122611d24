// bad_settings_files DIR: writes each bad settings file of the reliability
// tests into DIR as <case name>.ini, for measuring the program's start on
// them (bench/bad_settings_start.sh).

#include "BadSettingsFiles.h"

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bad_settings_files DIR\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const dq::test::TBadInput &input : dq::test::BadInputs) {
    const std::string path = folder + "/" + input.Name + ".ini";
    dq::test::Put(path, input.Make());
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
