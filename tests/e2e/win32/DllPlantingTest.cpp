// A DLL dropped beside the program under the name of a DLL the program
// loads never runs inside it. The planted DLL (PlantedDll.cpp) leaves the
// file "<its path>.ran" whenever a process loads it. The program runs as a
// user meets it: started, its about box and its options dialog opened and
// closed, then its window closed. A first run in a clean folder shows which
// DLLs it loads, each from the Windows folder; then the planted DLL lies
// beside it under each of those names, once with Wine's usual load order and
// once with the planted copy preferred for the names that Windows does not
// take from its KnownDLLs.

#include "ProgramTestSupport.h"
#include "forms/win32/ResourceIds.h"

#include <algorithm>
#include <cwctype>
#include <iostream>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace dq {
namespace {

using namespace e2e;

// Names a planted copy once ran under, planted even when a run does not
// load them (some load only to paint or on other systems).
constexpr std::wstring_view EarlierTargets[] = {L"shcore.dll", L"uxtheme.dll", L"msimg32.dll",
                                                L"version.dll", L"comctl32.dll"};

// Windows maps these from its own copies whatever a folder holds: its
// KnownDLLs (the list of Windows 10 and 11) and the system DLLs they bring
// along. A planted copy of one is tried with Wine's usual load order only.
constexpr std::wstring_view KnownDlls[] = {
    L"advapi32.dll", L"clbcatq.dll",    L"combase.dll",  L"comdlg32.dll",  L"coml2.dll",
    L"gdi32.dll",    L"gdi32full.dll",  L"gdiplus.dll",  L"imagehlp.dll",  L"imm32.dll",
    L"kernel32.dll", L"kernelbase.dll", L"msctf.dll",    L"msvcp_win.dll", L"msvcrt.dll",
    L"normaliz.dll", L"nsi.dll",        L"ntdll.dll",    L"ole32.dll",     L"oleaut32.dll",
    L"psapi.dll",    L"rpcrt4.dll",     L"sechost.dll",  L"setupapi.dll",  L"shcore.dll",
    L"shell32.dll",  L"shlwapi.dll",    L"ucrtbase.dll", L"user32.dll",    L"win32u.dll",
    L"wldap32.dll",  L"ws2_32.dll"};

bool IsKnownDll(const std::wstring &name) {
  return std::find(std::begin(KnownDlls), std::end(KnownDlls), name) != std::end(KnownDlls);
}

// Whether path lies in folder or below it, whatever the letter case.
bool IsUnder(const std::filesystem::path &path, const std::filesystem::path &folder) {
  const std::wstring inside = Lower(path.lexically_normal().wstring());
  const std::wstring outer = Lower(folder.lexically_normal().wstring());
  return inside.size() > outer.size() && inside.starts_with(outer) &&
         (outer.ends_with(L"\\") || inside[outer.size()] == L'\\');
}

std::filesystem::path WindowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length < MAX_PATH ? length : 0);
}

// Wine's per-program load order: the names given are taken from the
// program's folder first, when a copy lies there, while this lives.
class TNativeFirst {
public:
  explicit TNativeFirst(const std::vector<std::wstring> &names) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, OverridesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
      return;
    constexpr wchar_t order[] = L"native,builtin";
    for (const std::wstring &name : names) {
      const std::wstring entry = name.ends_with(L".dll") ? name.substr(0, name.size() - 4) : name;
      ::RegSetValueExW(key, entry.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(order),
                       sizeof(order));
    }
    ::RegCloseKey(key);
  }
  TNativeFirst(const TNativeFirst &) = delete;
  TNativeFirst &operator=(const TNativeFirst &) = delete;
  ~TNativeFirst() { ::RegDeleteTreeW(HKEY_CURRENT_USER, OverridesKey); }

private:
  static constexpr wchar_t OverridesKey[] =
      L"Software\\Wine\\AppDefaults\\Dravenquill.exe\\DllOverrides";
};

class DllPlanting : public TProgramCopy {
protected:
  // Starts the program, opens and closes both dialogs, and closes it. The
  // modules it had loaded by then; empty when a step failed.
  std::vector<std::filesystem::path> RunThroughDialogs() {
    if (!Start()) {
      ADD_FAILURE() << "the program did not start";
      End();
      return {};
    }
    EXPECT_TRUE(WaitFor([&] { return !TextOf(Window).empty(); })) << "no tick ran";
    bool shown = ShowAndClose(WM_SYSCOMMAND, 0, L"バージョン情報", IDOK);
    shown = shown && ShowAndClose(WM_COMMAND, IDA_OPTIONDLGSHOW, L"オプション", IDCANCEL);
    const std::vector<std::filesystem::path> modules = LoadedModules(ProcessId());
    EXPECT_EQ(Close(), 0u);
    End();
    return shown ? modules : std::vector<std::filesystem::path>{};
  }

  // Sends command to the main window, waits for the dialog titled title,
  // lets it paint, and closes it with its button closeId.
  bool ShowAndClose(UINT message, WPARAM command, const wchar_t *title, int closeId) {
    ::PostMessageW(Window, message, command, 0);
    HWND dialog = nullptr;
    if (!WaitFor([&] { return (dialog = Find(L"#32770")) != nullptr; })) {
      ADD_FAILURE() << "no dialog titled " << platform::Narrow(title);
      return false;
    }
    EXPECT_EQ(TextOf(dialog), title);
    std::this_thread::sleep_for(300ms);
    ::PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(closeId), 0);
    return WaitFor([&] { return !::IsWindow(dialog); });
  }

  // The markers left in the program's folder.
  std::vector<std::wstring> Markers() const {
    std::vector<std::wstring> found;
    for (const auto &entry : std::filesystem::directory_iterator(Folder)) {
      if (entry.path().extension() == L".ran")
        found.push_back(entry.path().filename().wstring());
    }
    return found;
  }
};

TEST_F(DllPlanting, APlantedDllNeverRunsInsideTheProgram) {
  const std::filesystem::path planted = platform::Widen(DQ_PLANTED_DLL);
  // The planted DLL does leave its marker when it is loaded.
  const std::filesystem::path probe = Folder / L"probe.dll";
  std::filesystem::copy_file(planted, probe);
  const HMODULE loaded = ::LoadLibraryW(probe.c_str());
  ASSERT_NE(loaded, nullptr);
  ::FreeLibrary(loaded);
  ASSERT_EQ(Markers(), std::vector<std::wstring>{L"probe.dll.ran"});
  std::filesystem::remove(probe);
  std::filesystem::remove(Folder / L"probe.dll.ran");

  // Every switch on, so the taskbar progress and the colours load what they need.
  WriteSettings("[Option]\r\nChangeColor=1\r\nSyncSTaskBar=1\r\nTopMost=1\r\n");
  const std::vector<std::filesystem::path> clean = RunThroughDialogs();
  ASSERT_FALSE(clean.empty());
  std::set<std::wstring> names(std::begin(EarlierTargets), std::end(EarlierTargets));
  const std::filesystem::path windows = WindowsFolder();
  std::wstring seen;
  for (const std::filesystem::path &module : clean) {
    if (module.filename() == Program.filename())
      continue;
    EXPECT_TRUE(IsUnder(module, windows)) << platform::Narrow(module.wstring());
    names.insert(Lower(module.filename().wstring()));
    seen += L" " + Lower(module.filename().wstring());
  }
  std::cout << "The program loaded from " << platform::Narrow(windows.wstring()) << ":"
            << platform::Narrow(seen) << "\n";

  for (const std::wstring &name : names)
    std::filesystem::copy_file(planted, Folder / name);
  std::vector<std::wstring> nativeFirst;
  for (const std::wstring &name : names) {
    if (!IsKnownDll(name))
      nativeFirst.push_back(name);
  }

  for (const bool preferPlanted : {false, true}) {
    SCOPED_TRACE(preferPlanted ? "planted copies first, but for Windows' KnownDLLs"
                               : "Wine's usual load order");
    std::optional<TNativeFirst> order;
    if (preferPlanted)
      order.emplace(nativeFirst);
    for (const std::filesystem::path &module : RunThroughDialogs()) {
      // Wine, which has no KnownDLLs, names its own copy after the file it
      // found first; Windows never looks for these in a folder.
      const std::wstring name = Lower(module.filename().wstring());
      EXPECT_FALSE(IsUnder(module, Folder) && name != Lower(Program.filename().wstring()) &&
                   !IsKnownDll(name))
          << "found in the program's folder: " << platform::Narrow(module.wstring());
    }
    EXPECT_EQ(Markers(), std::vector<std::wstring>{});
    for (const std::wstring &marker : Markers())
      std::filesystem::remove(Folder / marker);
  }
}

} // namespace
} // namespace dq
