#pragma once

// Driving the Windows options dialog as a user would, for the options tests:
// the main window on a settings file of its own, the options command run
// with steps that act on the open dialog from inside its modal loop, the
// message boxes it showed, and the keys, clicks and typing that reach the
// dialog through its own loop.

#include "Win32TestSupport.h"
#include "forms/win32/Application.h"
#include "forms/win32/MainForm.h"
#include "forms/win32/OptionDialog.h"
#include "forms/win32/ResourceIds.h"
#include "support/AccessibleView.h"

#include <commctrl.h>

namespace dq::test {

// One action on the open dialog, run from inside its modal loop.
using TStep = std::function<void(HWND dialog)>;

// A message box the dialog or the command showed.
struct TBox {
  std::wstring Caption;
  std::vector<std::wstring> Texts;
  bool WarningIcon = false;
  HWND Owner = nullptr;
};

inline HWND Item(HWND dialog, int id) {
  return ::GetDlgItem(dialog, id);
}

inline std::wstring TextOf(HWND dialog, int id) {
  return test::WindowText(Item(dialog, id));
}

inline bool Checked(HWND dialog, int id) {
  return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

inline int UnitIndex(HWND dialog) {
  return static_cast<int>(
      ::SendDlgItemMessageW(dialog, IDC_OPTION_MEMORYSHOWUNIT, CB_GETCURSEL, 0, 0));
}

inline void SetText(HWND dialog, int id, const wchar_t *text) {
  ::SetDlgItemTextW(dialog, id, text);
}

// Moves focus as the dialog manager does for Tab (the whole text of a field
// selected).
inline void FocusOn(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(dialog, id)), TRUE);
}

// A key as the keyboard delivers it to the focused control, through the
// dialog's own loop (which presses OK for Enter, moves focus for Tab...).
inline void PressKey(WPARAM key) {
  const HWND focus = ::GetFocus();
  ::PostMessageW(focus, WM_KEYDOWN, key, 1);
  ::PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
}

inline void Type(const std::wstring &text) {
  for (const wchar_t c : text)
    ::PostMessageW(::GetFocus(), WM_CHAR, c, 1);
}

// A mouse click on a button: focus moves to it, then it is pressed.
inline void Click(HWND dialog, int id) {
  ::PostMessageW(Item(dialog, id), BM_CLICK, 0, 0);
}

// Puts the unit, the colour box, the thresholds and the taskbar box.
inline TStep Fill(int unit, bool colour, const wchar_t *yellow, const wchar_t *red, bool taskbar) {
  return [=](HWND dialog) {
    ::SendDlgItemMessageW(dialog, IDC_OPTION_MEMORYSHOWUNIT, CB_SETCURSEL,
                          static_cast<WPARAM>(unit), 0);
    if (Checked(dialog, IDC_OPTION_MEMORYBARCOLORCHANGE) != colour)
      Click(dialog, IDC_OPTION_MEMORYBARCOLORCHANGE);
    SetText(dialog, IDC_OPTION_YELLOWLOWERLIMIT, yellow);
    SetText(dialog, IDC_OPTION_REDLOWERLIMIT, red);
    if (Checked(dialog, IDC_OPTION_SHOWBARTASKBAR) != taskbar)
      Click(dialog, IDC_OPTION_SHOWBARTASKBAR);
  };
}

class Win32Option : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeApplication();
    PreviousBeeper = TSpinEdit::SetBeeper([this] { ++Beeps; });
  }
  void TearDown() override {
    TSpinEdit::SetBeeper(PreviousBeeper);
    Form.reset();
  }

  // The main window on Folder's settings file (written first when settings
  // is not empty), at a load of 57.
  void Open(const std::string &settings = "") {
    if (!settings.empty())
      Folder.WriteSettings(settings);
    Reading->Load = 57;
    Form = std::make_unique<TMain>(
        std::make_unique<test::TSteeredMemory>(Reading), Folder.ProgramPath(),
        std::make_unique<platform::TTaskbarList>([](ITaskbarList3 **list) {
          *list = nullptr;
          return E_NOTIMPL;
        }));
    ::ShowWindow(Form->Handle(), SW_SHOWNOACTIVATE);
  }

  // Sets the load, which must differ from the one shown, and waits for a
  // tick that shows it; returns the title then.
  std::wstring TitleAtLoad(std::uint32_t load) {
    Reading->Load = load;
    const std::wstring start = std::to_wstring(load) + L"%(";
    EXPECT_TRUE(test::PumpUntil([&] {
      return test::WindowText(Form->Handle()).starts_with(start);
    })) << load;
    return test::WindowText(Form->Handle());
  }
  // What a screen reader is told of the bar's colour stage.
  std::wstring BarStage() const {
    return test::ReadAccessible(test::MemoryBarOf(Form->Handle())).Description;
  }

  // Runs the options command from the popup menu's item. Each step runs on
  // the open dialog in turn, one per poll of its modal loop, while no box is
  // over it; message boxes are recorded in Boxes and closed with OK. A
  // dialog still open 5 s after the last step fails the test and is closed.
  void RunOptions(std::vector<TStep> steps) {
    std::size_t next = 0;
    auto lastStep = std::chrono::steady_clock::now();
    test::TModalWatcher watcher(test::TModalWatcher::TPoll([&](HWND window) {
      if (test::WindowText(window) != L"オプション") {
        TBox box{test::WindowText(window), test::StaticTexts(window), false,
                 ::GetWindow(window, GW_OWNER)};
        ::EnumChildWindows(
            window,
            [](HWND child, LPARAM found) -> BOOL {
              const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
              if (test::ClassNameOf(child) == L"Static" && icon != nullptr &&
                  icon == ::LoadIconW(nullptr, IDI_WARNING))
                *reinterpret_cast<bool *>(found) = true;
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&box.WarningIcon));
        Boxes.push_back(box);
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        return true;
      }
      if (!::IsWindowEnabled(window))
        return false; // a box is over it
      Dialog = window;
      if (next < steps.size()) {
        steps[next++](window);
        lastStep = std::chrono::steady_clock::now();
        return false;
      }
      if (std::chrono::steady_clock::now() - lastStep < std::chrono::seconds(5))
        return false;
      ADD_FAILURE() << "the dialog is still open after its last step";
      ::EndDialog(window, mrCancel);
      return true;
    }));
    ::SendMessageW(Form->Handle(), WM_COMMAND, IDA_OPTIONDLGSHOW, 0);
  }

  test::TProgramFolder Folder;
  std::shared_ptr<test::TSteeredMemory::TReading> Reading =
      std::make_shared<test::TSteeredMemory::TReading>(
          test::TSteeredMemory::TReading{57, 412 * MiB, 960 * MiB});
  std::unique_ptr<TMain> Form;
  std::vector<TBox> Boxes;
  HWND Dialog = nullptr; // the last dialog shown; gone once the command ended
  int Beeps = 0;
  TBeeper PreviousBeeper;
};

} // namespace dq::test
