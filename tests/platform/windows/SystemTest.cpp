// The program path and the memory reading, from the system itself.

#include "platform/MemorySource.h"
#include "platform/ProgramFile.h"
#include "platform/SettingsFileFacts.h"
#include "settings/ApplicationTitle.h"

#include <gtest/gtest.h>

namespace dq::platform {
namespace {

TEST(WindowsSystem, ProgramPathGivesTheSettingsFileBesideIt) {
  const std::string program = RunningProgramPath();
  ASSERT_TRUE(program.ends_with("\\platform_windows_tests.exe")) << program;
  ASSERT_EQ(program[1], ':') << "a full path with its drive";
  // Beside the program, in a folder the user may write.
  EXPECT_EQ(SettingsFileFor(program), program.substr(0, program.size() - 4) + ".ini");
  EXPECT_EQ(ApplicationTitleFor(program, FolderSeparators()), "platform_windows_tests");
}

TEST(WindowsSystem, ReadingComesFromTheSystem) {
  TMemoryStatus status{};
  CreateSystemMemorySource()->Read(status);
  EXPECT_GT(status.ullTotalPhys, 0u);
  EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
}

} // namespace
} // namespace dq::platform
