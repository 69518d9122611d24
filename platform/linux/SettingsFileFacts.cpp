// The Linux facts: the store's own rule on what beside the program is the
// user's (LinkAndOwnerRule.h), the folder's write permission for the real
// user, the base-directory rule for the user's settings folder, and the
// build's list of folders where installations put programs.

#include "platform/SettingsFileFacts.h"

#include "platform/ProgramFile.h"
#include "platform/linux/LinkAndOwnerRule.h"
#include "platform/linux/XdgConfigFolder.h"
#include "settings/SettingsFileChoice.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dq::platform {

namespace {

std::string ParentFolder(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A folder from the environment that root may use: one of root's own. Run
// with a user's environment (sudo -E keeps $HOME and $XDG_CONFIG_HOME), root
// would otherwise make its settings folder in that user's home, owned by
// root, and the user could no longer keep settings there.
bool UsableFromEnvironment(const char *folder) {
  if (folder == nullptr || *folder == '\0') {
    return false;
  }
  struct stat status {};
  return ::getuid() != 0 || (::stat(folder, &status) == 0 && status.st_uid == 0);
}

// $HOME as the shell hands it on; the account's entry when it is unset, as for
// a program started by a service without a login environment, or when root
// may not use it.
std::string HomeFolder() {
  if (const char *home = std::getenv("HOME"); UsableFromEnvironment(home)) {
    return home;
  }
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

std::string UserFolder() {
  const char *xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
  return UserConfigFolder(UsableFromEnvironment(xdgConfigHome) ? xdgConfigHome : "", HomeFolder());
}

// Whether the program's folder is one where installations put programs (the
// build's list, joined by ":"; "~/" at the start of an entry is the user's
// home): the same folder by device and inode, so a linked folder such as /bin
// on a merged /usr counts as what it is.
bool InInstalledProgramFolder(const std::string &programPath) {
  struct stat folder {};
  if (::stat(ParentFolder(programPath).c_str(), &folder) != 0) {
    return false;
  }
  std::string_view folders = DQ_INSTALLED_PROGRAM_FOLDERS;
  while (!folders.empty()) {
    const std::size_t end = std::min(folders.find(':'), folders.size());
    std::string installed(folders.substr(0, end));
    folders.remove_prefix(std::min(end + 1, folders.size()));
    if (installed.starts_with("~/")) {
      const std::string home = HomeFolder();
      installed = home.empty() ? std::string() : home + installed.substr(1);
    }
    struct stat candidate {};
    if (!installed.empty() && ::stat(installed.c_str(), &candidate) == 0 &&
        candidate.st_dev == folder.st_dev && candidate.st_ino == folder.st_ino) {
      return true;
    }
  }
  return false;
}

} // namespace

std::string SettingsFileFor(const std::string &programPath) {
  TSettingsPlaceFacts facts;
  facts.BesideFile = SettingsPathFor(programPath, FolderSeparators());
  facts.InstalledProgramFolder = InInstalledProgramFolder(programPath);
  // By the store's own rule: what another user put beside the program (a link
  // of theirs, their file in a folder the user may not write) is no settings
  // file of the user's, and must not take the place of the user's own.
  const std::optional<TPlace> beside = PlaceOf(facts.BesideFile);
  facts.BesideFileExists = beside && beside->Type != 0;
  // access() asks for the real user, the one the program runs for; a
  // read-only mount counts as not writable.
  facts.ProgramFolderWritable = ::access(ParentFolder(programPath).c_str(), W_OK | X_OK) == 0;
  if (facts.InstalledProgramFolder || (!facts.BesideFileExists && !facts.ProgramFolderWritable)) {
    facts.UserFolder = UserFolder();
  }
  return ChooseSettingsFile(facts, FolderSeparators());
}

void PrepareSettingsFolder(const std::string &settingsFile) {
  const std::string userFolder = UserFolder();
  if (userFolder.empty() || ParentFolder(settingsFile) != UserSettingsFolder(userFolder, "/")) {
    return;
  }
  // Top down, so each missing folder is made by us with our mode; folders that
  // exist keep theirs.
  const std::string folder = ParentFolder(settingsFile);
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return;
    }
    if (end == std::string::npos) {
      return;
    }
  }
}

} // namespace dq::platform
