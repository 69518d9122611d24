#pragma once

// Folders, file bytes and child processes for the settings store's
// reliability tests. Several cases need another user, another mount namespace
// or a second writer, so they run in a child that reports back as text.

#include "settings/Settings.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dq::test {

namespace fs = std::filesystem;

// A fresh folder under /tmp (reachable by other users once opened up), removed
// with everything in it at the end.
class TTempFolder {
public:
  TTempFolder() {
    std::string pattern = "/tmp/dq-reliability-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    Path = pattern;
  }
  TTempFolder(const TTempFolder &) = delete;
  TTempFolder &operator=(const TTempFolder &) = delete;
  ~TTempFolder() {
    std::error_code error;
    for (const auto &entry : fs::recursive_directory_iterator(Path, error))
      if (entry.is_directory(error) && !entry.is_symlink(error))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(Path, error);
  }
  std::string operator/(const std::string &name) const { return Path + "/" + name; }

  std::string Path;
};

// One read into a buffer of the file's size: one of the files is 100 MB.
inline std::optional<std::string> Contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    return std::nullopt;
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return std::nullopt;
  return bytes;
}

inline void Put(const std::string &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush())
    throw std::runtime_error("cannot write " + path);
}

// Every entry under folder with its mode and bytes (files) or target (links):
// equal snapshots mean nothing was changed, added or left behind.
inline std::map<std::string, std::string> Snapshot(const std::string &folder) {
  std::map<std::string, std::string> entries;
  for (const auto &entry : fs::recursive_directory_iterator(folder)) {
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    std::string state = std::to_string(status.st_mode);
    // Appended piece by piece: a literal in front of a temporary string trips
    // GCC 12's -Wrestrict at -O3.
    if (entry.is_symlink())
      state.append(" -> ").append(fs::read_symlink(entry.path()).string());
    else if (entry.is_regular_file())
      state.append(" ").append(Contents(entry.path()).value_or("<unreadable>"));
    entries[entry.path().lexically_relative(folder).string()] = state;
  }
  return entries;
}

// Runs body in a forked child and returns the text it reports: empty when all
// went well, else what went wrong. A child that dies reports how.
inline std::string InChild(const std::function<std::string()> &body) {
  int channel[2];
  if (::pipe(channel) != 0)
    return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception &error) {
      report = std::string("exception: ") + error.what();
    }
    std::string_view rest = report;
    while (!rest.empty()) {
      const ssize_t put = ::write(channel[1], rest.data(), rest.size());
      if (put <= 0)
        break;
      rest.remove_prefix(static_cast<std::size_t>(put));
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
    if (got > 0)
      report.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status))
    report += " (child died, status " + std::to_string(status) + ")";
  return report;
}

// text with its one occurrence of before replaced by after: the whole file as
// it must be after a write, stated as the one place that may change.
inline std::string ReplaceOnce(const std::string &text, std::string_view before,
                               std::string_view after) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos || text.find(before, at + 1) != std::string::npos)
    throw std::logic_error("not found once: " + std::string(before));
  return text.substr(0, at) + std::string(after) + text.substr(at + before.size());
}

// A load's seven results in one line, so that a mismatch shows them all.
inline std::string Describe(const TLoadedSettings &s) {
  return "unit " + std::to_string(s.UnitIndex) + ", yellow " + std::to_string(s.YellowValue) +
         ", red " + std::to_string(s.RedValue) + ", colour " + std::to_string(s.ColorChange) +
         ", taskbar " + std::to_string(s.TaskBarSync) + ", check " +
         std::to_string(s.TopMostChecked) + ", on top " + std::to_string(s.StayOnTop);
}

} // namespace dq::test
