// settings_torture: kills a settings writer at random moments and checks that
// the file always holds, byte for byte, the state before the write in flight
// or the state after it, and that a temporary file left by a kill is gone once
// the next write has finished.
//
//   settings_torture [--kills N] [--seed S] [--max-run-ms M] [--folder DIR]
//
// Each round forks a writer that loops over random settings writes through
// TIniFile, logging each intended write to a side file just before making it.
// The driver sleeps a random time up to M ms, sends SIGKILL, and compares the
// file with what its own model of the file predicts. A kill keeps the page
// cache, so the side file needs no sync: every line written before the kill is
// there for the driver to read.

#include "platform/IniFile.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int WriteFailedExit = 3;
const std::string SettingsName = "Dravenquill.ini";
const std::vector<std::string> IntegerKeys{"MemoryUnit", "Yellow", "Red"};
const std::vector<std::string> BoolKeys{"ChangeColor", "SyncSTaskBar", "TopMost"};

struct TOptions {
  int Kills = 50;
  unsigned Seed = 1;
  int MaxRunMs = 50;
  std::string Folder;
};

// The file as the driver expects it, kept apart from the store's own rules: a
// hand-edited file with CRLF line ends, comments, blank lines and two other
// sections. Keys present at the start keep everything up to their '='; keys
// that are missing go after the section's last key line, in order of arrival.
class TModel {
public:
  std::string Render() const {
    std::string text = "; Dravenquill \xE3\x81\xAE\xE8\xA8\xAD\xE5\xAE\x9A\r\n\r\n"
                       "[General]\r\nName = torture\r\n\r\n[Option]\r\n";
    text += "  MemoryUnit =" + Values.at("MemoryUnit") + "\r\n; thresholds\r\n";
    text += "Yellow=" + Values.at("Yellow") + "\r\n";
    for (const std::string &key : Added)
      text += key + "=" + Values.at(key) + "\r\n";
    return text + "\r\n; the next section is not ours\r\n[Other]\r\nRed=1\r\nTopMost=0";
  }

  void Set(const std::string &key, const std::string &value) {
    if (!Values.contains(key))
      Added.push_back(key);
    Values[key] = value;
  }

private:
  std::map<std::string, std::string> Values{{"MemoryUnit", " 2   "}, {"Yellow", "60"}};
  std::vector<std::string> Added;
};

struct TIntent {
  std::string Key;
  std::string Value; // the text the file must hold
};

std::optional<std::string> Contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Complete lines "<key> <value>" of the side file; a line cut by the kill was
// never followed by its write.
std::vector<TIntent> ReadIntents(const std::string &path) {
  std::vector<TIntent> intents;
  std::istringstream lines(Contents(path).value_or(""));
  std::string line;
  while (std::getline(lines, line) && !lines.eof()) {
    const std::size_t space = line.find(' ');
    intents.push_back({line.substr(0, space), line.substr(space + 1)});
  }
  return intents;
}

std::set<std::string> TempFiles(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("." + SettingsName + "."))
      names.insert(name);
  }
  return names;
}

// The writer: random keys and values until it is killed.
[[noreturn]] void RunWriter(const std::string &path, int logFd, unsigned seed) {
  std::mt19937 random(seed);
  dq::TIniFile ini(path);
  for (;;) {
    const std::size_t pick = random() % 6;
    const bool integer = pick < 3;
    const std::string &key = integer ? IntegerKeys[pick] : BoolKeys[pick - 3];
    // Small values, and now and then the whole range, so the file's length moves.
    const auto value = static_cast<std::int32_t>(random() % 4 == 0 ? random() : random() % 101);
    const bool flag = (value & 1) != 0;
    const std::string text = integer ? std::to_string(value) : flag ? "1" : "0";
    const std::string line = key + " " + text + "\n";
    if (::write(logFd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      ::_exit(WriteFailedExit);
    try {
      if (integer)
        ini.WriteInteger("Option", key, value);
      else
        ini.WriteBool("Option", key, flag);
    } catch (const dq::EIniFileException &) {
      ::_exit(WriteFailedExit);
    }
  }
}

bool ParseOptions(int argc, char **argv, TOptions &options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--kills")
      options.Kills = std::stoi(value);
    else if (name == "--seed")
      options.Seed = static_cast<unsigned>(std::stoul(value));
    else if (name == "--max-run-ms")
      options.MaxRunMs = std::stoi(value);
    else if (name == "--folder")
      options.Folder = value;
    else
      return false;
  }
  return argc % 2 == 1 && options.Kills > 0 && options.MaxRunMs > 0;
}

int Fail(const std::string &folder, int round, const std::string &what) {
  std::fprintf(stderr, "settings_torture: round %d: %s (files kept in %s)\n", round, what.c_str(),
               folder.c_str());
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--kills N] [--seed S] [--max-run-ms M] [--folder DIR]\n",
                 argv[0]);
    return 2;
  }
  std::string folder = options.Folder;
  if (folder.empty()) {
    std::string pattern = (fs::temp_directory_path() / "dq-torture-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      return Fail("?", 0, "mkdtemp failed");
    folder = pattern;
  }
  const std::string path = folder + "/" + SettingsName;
  const std::string logPath = folder + "/intents.log";
  TModel model;
  { std::ofstream(path, std::ios::binary) << model.Render(); }

  std::mt19937 random(options.Seed);
  std::uniform_int_distribution<int> runMicros(0, options.MaxRunMs * 1000);
  const auto start = std::chrono::steady_clock::now();
  long writes = 0;
  int heldBefore = 0;
  int heldAfter = 0;
  int leftTemp = 0;
  int cleared = 0; // leftovers seen gone after a finished write
  std::set<std::string> leftovers;
  for (int round = 1; round <= options.Kills; ++round) {
    const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    if (logFd < 0)
      return Fail(folder, round, "cannot open the side file");
    const unsigned writerSeed = static_cast<unsigned>(random());
    const pid_t writer = ::fork();
    if (writer == 0)
      RunWriter(path, logFd, writerSeed);
    ::close(logFd);
    std::this_thread::sleep_for(std::chrono::microseconds(runMicros(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    if (!WIFSIGNALED(status))
      return Fail(folder, round, "the writer stopped by itself: a write failed");

    const std::vector<TIntent> intents = ReadIntents(logPath);
    for (std::size_t i = 0; i + 1 < intents.size(); ++i)
      model.Set(intents[i].Key, intents[i].Value);
    const std::string before = model.Render();
    TModel withLast = model;
    if (!intents.empty())
      withLast.Set(intents.back().Key, intents.back().Value);
    const std::string after = withLast.Render();
    const std::optional<std::string> found = Contents(path);
    // With the same value written again both states are one; it counts as unfinished.
    std::size_t finished = intents.size();
    if (found == before) {
      finished -= intents.empty() ? 0u : 1u;
      ++heldBefore;
    } else if (found == after) {
      model = withLast;
      ++heldAfter;
    } else {
      std::ofstream(folder + "/expected-before", std::ios::binary) << before;
      std::ofstream(folder + "/expected-after", std::ios::binary) << after;
      return Fail(folder, round, "the file is neither the state before the write nor after it");
    }
    writes += static_cast<long>(finished);

    // Once a write of this round has finished, no leftover of an earlier kill
    // may remain, and only the write cut short by this kill may have left one.
    const std::set<std::string> temps = TempFiles(folder);
    std::size_t kept = 0;
    for (const std::string &name : leftovers)
      kept += temps.count(name);
    if (finished > 0 && kept > 0)
      return Fail(folder, round, "a temporary file outlived the next write");
    if (temps.size() > kept + 1)
      return Fail(folder, round, "more than one new temporary file");
    leftTemp += temps.size() > kept ? 1 : 0;
    cleared += finished > 0 ? static_cast<int>(leftovers.size()) : 0;
    leftovers = temps;
  }

  // One more write, undisturbed, clears what the last kill left.
  try {
    dq::TIniFile(path).WriteBool("Option", "TopMost", true);
  } catch (const dq::EIniFileException &error) {
    return Fail(folder, options.Kills, error.what());
  }
  model.Set("TopMost", "1");
  if (Contents(path) != model.Render() || !TempFiles(folder).empty())
    return Fail(folder, options.Kills, "the final write left a wrong file or a temporary file");

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("settings_torture: %d kills, %ld writes finished, %.1f s; the file held the state "
              "before the write in flight %d times and after it %d times; %d kills left a "
              "temporary file, %d of them checked gone after the next write\n",
              options.Kills, writes, seconds, heldBefore, heldAfter, leftTemp, cleared);
  if (options.Folder.empty())
    fs::remove_all(folder);
  return 0;
}
