// The Windows options dialog, opened by the main window's options command
// and driven by control identifiers from inside its modal loop: the settings
// file's values it opens with, its form, the colour box's enable rule, the
// threshold check and its warning, what each ending leaves in the file and
// the window shows next, and stay-on-top from the main window.

#include "OptionTestSupport.h"

namespace dq::test {
namespace {

// The ways to end the dialog, as a user would.
const std::vector<std::pair<const char *, TStep>> &Endings() {
  // Built once and returned by reference, so a loop can hold references into the list while it
  // runs. The labels are more than trace text: the test that walks the list works out from them
  // which endings count as OK.
  static const std::vector<std::pair<const char *, TStep>> endings = {
      {"OK clicked", [](HWND dialog) { Click(dialog, IDOK); }},
      {"Enter", [](HWND) { PressKey(VK_RETURN); }},
      {"Enter on Cancel",
       [](HWND dialog) {
         // With the focus on a push button, Enter presses that button instead of the default one,
         // so this ending must discard.
         FocusOn(dialog, IDCANCEL);
         PressKey(VK_RETURN);
       }},
      {"Cancel clicked", [](HWND dialog) { Click(dialog, IDCANCEL); }},
      {"Escape", [](HWND) { PressKey(VK_ESCAPE); }},
      {"close box", [](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  return endings;
}

// Each row starts the main window without a settings file and writes the row's text only
// afterwards. Values that match the row can therefore only come from a read made when the dialog
// opens.
TEST_F(Win32Option, OpensWithTheValuesTheSettingsFileHoldsNow) {
  const struct {
    const char *Ini;
    int Unit;
    const wchar_t *Yellow;
    const wchar_t *Red;
    bool Colour;
    bool Taskbar;
  } cases[] = {
      {"", 0, L"60", L"80", false, false},
      {"[Option]\r\nMemoryUnit=2\r\nYellow=50\r\nRed=90\r\nChangeColor=1\r\nSyncSTaskBar=1\r\n", 2,
       L"50", L"90", true, true},
      // A unit outside the list shows as a blank list.
      {"[Option]\r\nMemoryUnit=7\r\n", -1, L"60", L"80", false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Ini);
    // The previous row's file has to go first, or the main window would load it, and a row with
    // empty text would still find a file.
    std::filesystem::remove(Folder.Settings());
    Open();
    // Written once the main window has loaded its settings: the dialog shows
    // what the file holds, not the gauge.
    if (*c.Ini != '\0')
      Folder.WriteSettings(c.Ini);
    RunOptions({[&](HWND dialog) {
      EXPECT_EQ(UnitIndex(dialog), c.Unit);
      EXPECT_EQ(TextOf(dialog, IDC_OPTION_YELLOWLOWERLIMIT), c.Yellow);
      EXPECT_EQ(TextOf(dialog, IDC_OPTION_REDLOWERLIMIT), c.Red);
      EXPECT_EQ(Checked(dialog, IDC_OPTION_MEMORYBARCOLORCHANGE), c.Colour);
      EXPECT_EQ(Checked(dialog, IDC_OPTION_SHOWBARTASKBAR), c.Taskbar);
      // The labels, fields and up-down controls all follow the colour box. The comparison with
      // FALSE turns the BOOL into a bool that can be matched against the row's flag.
      for (const int id :
           {IDC_OPTION_YELLOWLABEL, IDC_OPTION_REDLABEL, IDC_OPTION_YELLOWPERCENTLABEL,
            IDC_OPTION_REDPERCENTLABEL, IDC_OPTION_YELLOWLOWERLIMIT, IDC_OPTION_REDLOWERLIMIT,
            IDC_OPTION_YELLOWUPDOWN, IDC_OPTION_REDUPDOWN})
        EXPECT_EQ(::IsWindowEnabled(Item(dialog, id)) != FALSE, c.Colour) << "control " << id;
      // Each run has to end the dialog itself, or its modal loop would go on. Cancel does so
      // without touching the file.
      Click(dialog, IDCANCEL);
    }});
    Form.reset();
  }
}

// The work is split into steps because a posted key is handled only after the step returns to the
// dialog's loop. Each step therefore reads what the step before it caused.
TEST_F(Win32Option, HasTheStoredFormTabOrderAndAccelerators) {
  // The colour box must start ticked: GetNextDlgTabItem passes over disabled controls, so the two
  // limit fields would otherwise be absent from the tab order, and their labels would ignore Alt+Y
  // and Alt+R.
  Open("[Option]\r\nChangeColor=1\r\n");
  std::vector<std::wstring> captions;
  std::vector<std::wstring> units;
  std::vector<int> tabOrder;
  std::vector<int> acceleratorTargets;
  std::wstring selectedByAccelerator;
  RunOptions({
      [&](HWND dialog) {
        EXPECT_EQ(test::WindowText(dialog), L"オプション");
        EXPECT_EQ(::GetWindow(dialog, GW_OWNER), Form->Handle());
        const LONG_PTR style = ::GetWindowLongPtrW(dialog, GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
        for (const int id :
             {IDC_OPTION_UNITLABEL, IDC_OPTION_MEMORYBARCOLORCHANGE, IDC_OPTION_YELLOWLABEL,
              IDC_OPTION_YELLOWPERCENTLABEL, IDC_OPTION_REDLABEL, IDC_OPTION_REDPERCENTLABEL,
              IDC_OPTION_SHOWBARTASKBAR, IDOK, IDCANCEL})
          captions.push_back(TextOf(dialog, id));
        const HWND list = Item(dialog, IDC_OPTION_MEMORYSHOWUNIT);
        // The combo box type sits in the low two bits of the style, so the mask drops the other
        // flags. An editable drop-down would give 2 here, the pure list gives 3.
        EXPECT_EQ(::GetWindowLongPtrW(list, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
        for (int i = 0; i < ::SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
          // CB_GETLBTEXT is not told the buffer's size, so the array must hold the longest entry
          // and its terminator; "Byte" needs five characters.
          wchar_t item[16] = {};
          ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(item));
          units.push_back(item);
        }
        // The answer packs two values: the default button's identifier in the low word and
        // DC_HASDEFID in the high word.
        EXPECT_EQ(::SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
        // Tab from where the dialog opened, round to the start.
        HWND control = ::GetFocus();
        // There are seven tab stops, so the eighth entry must be the first one again, which shows
        // that the order wraps. The walk only asks for the next control and leaves the focus where
        // it was.
        for (int i = 0; i < 8; ++i) {
          tabOrder.push_back(::GetDlgCtrlID(control));
          control = ::GetNextDlgTabItem(dialog, control, FALSE);
        }
        // Alt+Y and Alt+R, as the dialog's loop receives them.
        ::PostMessageW(::GetFocus(), WM_SYSCHAR, L'y', 1 << 29);
      },
      [&](HWND) {
        // The accelerator belongs to the label, which cannot take the focus, so the focus lands on
        // the field after it. Bit 29 in the posted message marks Alt as held.
        acceleratorTargets.push_back(::GetDlgCtrlID(::GetFocus()));
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(::GetFocus(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        // EM_GETSEL reports the start and the position after the end. For "60" fully selected that
        // is 0 and 2, so both characters are taken; a bare caret would give an empty string.
        selectedByAccelerator = test::WindowText(::GetFocus()).substr(start, end - start);
        ::PostMessageW(::GetFocus(), WM_SYSCHAR, L'r', 1 << 29);
      },
      [&](HWND dialog) {
        acceleratorTargets.push_back(::GetDlgCtrlID(::GetFocus()));
        // With the colour box cleared, the two labels are disabled and their
        // accelerators do nothing.
        Click(dialog, IDC_OPTION_MEMORYBARCOLORCHANGE);
      },
      [&](HWND dialog) {
        // The focus starts on a control that neither letter leads to, so finding it still there in
        // the next step shows that both accelerators were ignored.
        FocusOn(dialog, IDC_OPTION_MEMORYSHOWUNIT);
        ::PostMessageW(::GetFocus(), WM_SYSCHAR, L'y', 1 << 29);
        ::PostMessageW(::GetFocus(), WM_SYSCHAR, L'r', 1 << 29);
      },
      [&](HWND dialog) {
        acceleratorTargets.push_back(::GetDlgCtrlID(::GetFocus()));
        Click(dialog, IDCANCEL);
      },
  });
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"メモリの表示単位(&U):",
                                                 L"メモリ使用率の値によってバーの色を変える(&C)",
                                                 L"黄(&Y):", L"%以上", L"赤(&R):", L"%以上",
                                                 L"タスクバーにもメモリ使用率のバーを表示する(&T)",
                                                 L"OK", L"キャンセル"}));
  EXPECT_EQ(units, (std::vector<std::wstring>{L"Byte", L"KB", L"MB", L"GB"}));
  EXPECT_EQ(tabOrder, (std::vector<int>{IDC_OPTION_MEMORYSHOWUNIT, IDC_OPTION_MEMORYBARCOLORCHANGE,
                                        IDC_OPTION_YELLOWLOWERLIMIT, IDC_OPTION_REDLOWERLIMIT,
                                        IDC_OPTION_SHOWBARTASKBAR, IDOK, IDCANCEL,
                                        IDC_OPTION_MEMORYSHOWUNIT}));
  EXPECT_EQ(acceleratorTargets,
            (std::vector<int>{IDC_OPTION_YELLOWLOWERLIMIT, IDC_OPTION_REDLOWERLIMIT,
                              IDC_OPTION_MEMORYSHOWUNIT}));
  EXPECT_EQ(selectedByAccelerator, L"60");
}

TEST_F(Win32Option, TheColourBoxSwitchesTheSixThresholdControls) {
  Open();
  // One flat list: each call of record appends six states, so three calls leave eighteen entries
  // in the order of the steps.
  std::vector<bool> enabled;
  const auto record = [&](HWND dialog) {
    for (const int id :
         {IDC_OPTION_YELLOWLABEL, IDC_OPTION_REDLABEL, IDC_OPTION_YELLOWPERCENTLABEL,
          IDC_OPTION_REDPERCENTLABEL, IDC_OPTION_YELLOWLOWERLIMIT, IDC_OPTION_REDLOWERLIMIT})
      enabled.push_back(::IsWindowEnabled(Item(dialog, id)) != FALSE);
  };
  RunOptions({
      [&](HWND dialog) {
        record(dialog);
        // Space on the focused box, as the keyboard toggles it.
        FocusOn(dialog, IDC_OPTION_MEMORYBARCOLORCHANGE);
        ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_SPACE, 1);
        ::PostMessageW(::GetFocus(), WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001));
      },
      [&](HWND dialog) {
        // The posted Space has been handled by now, so this second group must read enabled.
        record(dialog);
        Click(dialog, IDC_OPTION_MEMORYBARCOLORCHANGE);
      },
      [&](HWND dialog) {
        record(dialog);
        // Switching the controls on and off again must not reset their contents.
        EXPECT_EQ(TextOf(dialog, IDC_OPTION_YELLOWLOWERLIMIT), L"60") << "values are kept";
        Click(dialog, IDCANCEL);
      },
  });
  std::vector<bool> expected;
  // Builds six times false, six times true and six times false, matching the three recordings.
  for (const bool state : {false, true, false})
    expected.insert(expected.end(), 6, state);
  EXPECT_EQ(enabled, expected);
}

TEST_F(Win32Option, OkWritesTheFiveKeysAndReloadsEveryOtherEndingWritesNothing) {
  // Only two keys are present, plus a comment line, so the result shows what is replaced, what is
  // added and what is left alone.
  const std::string before = "; kept\r\n[Option]\r\nMemoryUnit=0\r\nTopMost=0\r\n";
  for (const auto &[way, end] : Endings()) {
    SCOPED_TRACE(way);
    Open(before);
    // Every field is changed before the ending runs, so an ending that discards has something to
    // lose, and a stray write would show in the file.
    RunOptions({Fill(2, true, L"50", L"60", true), end});
    // "Enter" is compared whole because "Enter on Cancel" begins with the same word but must count
    // as a cancel.
    const bool ok = std::string_view(way).starts_with("OK") || std::string_view(way) == "Enter";
    // What the next tick shows: after OK the new unit, and the bar coloured
    // by the new thresholds (58 lies between yellow 50 and red 60).
    const std::wstring title = TitleAtLoad(58);
    if (ok) {
      // MemoryUnit is replaced in place, the four absent keys are appended to the section, and the
      // comment line and TopMost stay as they were.
      EXPECT_EQ(Folder.SettingsBytes(),
                "; kept\r\n[Option]\r\nMemoryUnit=2\r\nTopMost=0\r\n"
                "Yellow=50\r\nRed=60\r\nChangeColor=1\r\nSyncSTaskBar=1\r\n");
      EXPECT_TRUE(title.ends_with(L"MB)")) << platform::Narrow(title);
      // A load of 58 is below the default yellow limit of 60, so this colour needs the new limit
      // of 50 to be in force as well as the ticked box.
      EXPECT_EQ(BarStage(), L"バーの色: 黄");
    } else {
      EXPECT_EQ(Folder.SettingsBytes(), before);
      EXPECT_TRUE(title.ends_with(L"Byte)")) << platform::Narrow(title);
      EXPECT_EQ(BarStage(), L"");
    }
    EXPECT_FALSE(::GetWindowLongPtrW(Form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST)
        << "the stacking does not change";
    EXPECT_TRUE(Boxes.empty());
    Form.reset();
  }
}

TEST_F(Win32Option, OkWithNothingChangedWritesWhatTheFieldsShow) {
  const struct {
    const char *Before;
    const char *After;
  } cases[] = {
      // The first run: the file comes into being with the five keys.
      {"",
       "[Option]\r\nMemoryUnit=0\r\nYellow=60\r\nRed=80\r\nChangeColor=0\r\nSyncSTaskBar=0\r\n"},
      // Stored values outside the ranges are stored as shown; a blank unit
      // list as -1.
      {"[Option]\r\nMemoryUnit=7\r\nYellow=0\r\nRed=150\r\n",
       "[Option]\r\nMemoryUnit=-1\r\nYellow=1\r\nRed=100\r\nChangeColor=0\r\nSyncSTaskBar=0\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Before);
    Open(c.Before);
    RunOptions({[](HWND) { PressKey(VK_RETURN); }});
    EXPECT_EQ(Folder.SettingsBytes(), c.After);
    Form.reset();
    std::filesystem::remove(Folder.Settings());
  }
}

TEST_F(Win32Option, EnterAndEscapeWithShiftOrCtrlDoNothing) {
  Open();
  // Gets one entry from each step that follows a modified key press. Those steps find the dialog
  // only if the keys left it open.
  std::vector<bool> open;
  RunOptions({
      [](HWND) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        // The high bit marks a key as held. The table is read, changed in one entry and written
        // back, so the other keys keep their state.
        keys[VK_SHIFT] = 0x80;
        ::SetKeyboardState(keys);
        PressKey(VK_RETURN);
        PressKey(VK_ESCAPE);
      },
      [&](HWND dialog) {
        open.push_back(::IsWindowVisible(dialog) != FALSE);
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = 0;
        keys[VK_CONTROL] = 0x80;
        ::SetKeyboardState(keys);
        PressKey(VK_RETURN);
      },
      [&](HWND dialog) {
        open.push_back(::IsWindowVisible(dialog) != FALSE);
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        // Ctrl is released before Escape so that this press does close the dialog, and so that no
        // held key is left in the thread's table for later tests.
        keys[VK_CONTROL] = 0;
        ::SetKeyboardState(keys);
        PressKey(VK_ESCAPE);
      },
  });
  EXPECT_EQ(open, (std::vector<bool>{true, true}));
  // Had either modified Enter been taken as OK, the file would now hold the five keys.
  EXPECT_EQ(Folder.SettingsBytes(), "");
}

TEST_F(Win32Option, RedNotAboveYellowWarnsAndWritesNothing) {
  const struct {
    const wchar_t *Yellow;
    const wchar_t *Red;
    // The state the box is given in the dialog; the file starts with it on in each row. The rows
    // 80/80 and 90/50 show that the limits are checked whether it is ticked or not.
    bool Colour;
    bool Warns;
  } cases[] = {
      {L"80", L"80", true, true},  // warns; focus to the red field
      {L"90", L"50", false, true}, // warns; the red field is disabled, focus stays
      {L"79", L"80", true, false}, // closes
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(platform::Narrow(c.Yellow) + "/" + platform::Narrow(c.Red) +
                 (c.Colour ? " colour" : " no colour"));
    Open("[Option]\r\nChangeColor=1\r\n");
    // Emptied for each row, so that the count of one further down covers this row's warning alone.
    Boxes.clear();
    // Set only by the last step, which needs a dialog that OK left open. For 79/80 the dialog
    // closes first and this stays false.
    bool openAfterOk = false;
    int focusAfterOk = 0;
    std::wstring selectedAfterOk;
    RunOptions({
        Fill(0, c.Colour, c.Yellow, c.Red, false),
        [](HWND dialog) { Click(dialog, IDOK); },
        [&](HWND dialog) {
          openAfterOk = true;
          focusAfterOk = ::GetDlgCtrlID(::GetFocus());
          DWORD start = 0;
          DWORD end = 0;
          ::SendDlgItemMessageW(dialog, IDC_OPTION_REDLOWERLIMIT, EM_GETSEL,
                                reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
          // The selection is asked of the red field by identifier, not of the focused control,
          // because in the row without colour the focus is elsewhere.
          selectedAfterOk = TextOf(dialog, IDC_OPTION_REDLOWERLIMIT).substr(start, end - start);
          Click(dialog, IDCANCEL);
        },
    });
    if (!c.Warns) {
      EXPECT_FALSE(openAfterOk);
      EXPECT_TRUE(Boxes.empty());
      // A valid pair is written by OK, so the file must differ from the one the row began with.
      EXPECT_NE(Folder.SettingsBytes(), "[Option]\r\nChangeColor=1\r\n");
      Form.reset();
      continue;
    }
    EXPECT_TRUE(openAfterOk);
    // Stops the test here on a wrong count, since the lines below index the first box.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, ApplicationTitle());
    EXPECT_EQ(Boxes[0].Texts,
              std::vector<std::wstring>{
                  L"バーの色が赤に変わる値は黄になる値より高く設定しなければいけません。"});
    EXPECT_TRUE(Boxes[0].WarningIcon);
    EXPECT_EQ(Boxes[0].Owner, Dialog) << "owned by the dialog";
    // A disabled field cannot take the focus, so only the row with the box ticked can send the
    // user to the red limit with its text selected.
    if (c.Colour) {
      EXPECT_EQ(focusAfterOk, IDC_OPTION_REDLOWERLIMIT);
      EXPECT_EQ(selectedAfterOk, c.Red);
    } else {
      EXPECT_EQ(focusAfterOk, IDOK) << "where the click left it";
    }
    // Neither the refused OK nor the Cancel after it may change the file.
    EXPECT_EQ(Folder.SettingsBytes(), "[Option]\r\nChangeColor=1\r\n");
    Form.reset();
  }
}

TEST_F(Win32Option, TakesStayOnTopFromTheMainWindowAndOpensOverIt) {
  for (const bool topMost : {false, true}) {
    Open(topMost ? "[Option]\r\nTopMost=1\r\n" : "[Option]\r\nTopMost=0\r\n");
    ::SetWindowPos(Form->Handle(), nullptr, 200, 300, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Starts as the opposite of the expected value, so the check fails if the step never runs.
    bool dialogOnTop = !topMost;
    RECT owner{};
    RECT frame{};
    RunOptions({[&](HWND dialog) {
      // Style and rectangles are read while the dialog is open, because its window is gone once
      // the run returns.
      dialogOnTop = (::GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      ::GetWindowRect(Form->Handle(), &owner);
      ::GetWindowRect(dialog, &frame);
      Click(dialog, IDCANCEL);
    }});
    EXPECT_EQ(dialogOnTop, topMost);
    // Halving whole pixels can drop a half, so the two centres may differ by one: edges 200 and
    // 631 give 415, not 415.5.
    EXPECT_NEAR((frame.left + frame.right) / 2, (owner.left + owner.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
    Form.reset();
  }
}

TEST_F(Win32Option, AFailedWriteIsShownAndNothingIsReloaded) {
  // A folder where the settings file should be: nothing can be written.
  std::filesystem::create_directory(Folder.Settings());
  Open();
  RunOptions({Fill(2, true, L"50", L"60", true), [](HWND dialog) { Click(dialog, IDOK); }});
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Caption, ApplicationTitle());
  EXPECT_EQ(Boxes[0].Texts, std::vector<std::wstring>{platform::Widen(Folder.SettingsPath()) +
                                                      L" に書き込めません."});
  // The main window owns this box, whereas the threshold warning belongs to the dialog.
  EXPECT_EQ(Boxes[0].Owner, Form->Handle());
  // The program runs on with the settings it had.
  const std::wstring title = TitleAtLoad(44);
  // The dialog had asked for unit 2, which would end the title in MB; Byte shows that the
  // unwritten choice did not reach the gauge.
  EXPECT_TRUE(title.ends_with(L"Byte)")) << platform::Narrow(title);
  EXPECT_EQ(BarStage(), L"");
}

} // namespace
} // namespace dq::test
