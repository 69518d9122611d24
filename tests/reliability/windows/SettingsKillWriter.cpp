// settings_kill_writer PATH LOG START [COUNT]: the writer that kill_storm.sh
// kills. Writes Counter=START+1, START+2, ... into section Option of the
// settings file PATH through the program's own settings store, and appends
// each value to LOG just before writing it; COUNT writes, or until killed.
// Each log line is one WriteFile, which a kill cannot cut, so every complete
// line but the last is a write that finished. Exits 3 when a write fails.
#include "platform/IniFile.h"
#include "platform/windows/WideText.h"

#include <cstdint>
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t **argv) {
  if (argc != 4 && argc != 5)
    return 2;
  const std::string path = dq::platform::Narrow(argv[1]);
  const HANDLE log = ::CreateFileW(argv[2], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE)
    return 2;
  const std::int32_t start = std::stoi(argv[3]);
  const std::int32_t count = argc == 5 ? std::stoi(argv[4]) : 0;
  dq::TIniFile ini(path);
  for (std::int32_t n = start + 1; count == 0 || n <= start + count; ++n) {
    const std::string line = std::to_string(n) + "\n";
    DWORD put = 0;
    if (!::WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &put, nullptr) ||
        put != line.size())
      return 2;
    try {
      ini.WriteInteger("Option", "Counter", n);
    } catch (const dq::EIniFileException &) {
      return 3;
    }
  }
  return 0;
}
