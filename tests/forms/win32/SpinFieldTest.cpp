// The threshold fields of the Windows options dialog: each way of changing
// a field on the real edit and up-down controls reaches the spin-field rules
// (one example a way; the rules' own cases are the core's), and what typed
// text reaches the check and the settings file.

#include "OptionTestSupport.h"

namespace dq::test {
namespace {

TEST_F(Win32Option, TypedOutOfRangeReachesTheCheckAndTheFileInRange) {
  // Enter presses OK without leaving the field; the field is brought into
  // range first, as a click on OK does by taking the focus.
  const struct {
    const char *Ini;
    int Field;
    const wchar_t *Typed;
    bool Click;
    bool Warns;
    const char *Key;
    const char *Stored;
  } cases[] = {
      {"[Option]\r\nChangeColor=1\r\n", IDC_OPTION_REDLOWERLIMIT, L"150", false, false, "Red",
       "100"},
      {"[Option]\r\nChangeColor=1\r\n", IDC_OPTION_REDLOWERLIMIT, L"150", true, false, "Red",
       "100"},
      // Read as typed, 150 would pass the check against yellow 100.
      {"[Option]\r\nChangeColor=1\r\nYellow=100\r\n", IDC_OPTION_REDLOWERLIMIT, L"150", false, true,
       "Red", "(missing)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(platform::Narrow(c.Typed) + (c.Click ? " clicked" : " Enter"));
    Open(c.Ini);
    Boxes.clear();
    RunOptions({
        [&](HWND dialog) {
          FocusOn(dialog, c.Field);
          Type(c.Typed);
          if (c.Click)
            Click(dialog, IDOK);
          else
            PressKey(VK_RETURN);
        },
        [](HWND dialog) { Click(dialog, IDCANCEL); }, // only reached after a warning
    });
    EXPECT_EQ(Boxes.size(), c.Warns ? 1u : 0u);
    TIniFile file(Folder.SettingsPath());
    EXPECT_EQ(file.ReadString("Option", c.Key, "(missing)"), c.Stored);
    Form.reset();
    std::filesystem::remove(Folder.Settings());
  }
}

TEST_F(Win32Option, SpinFieldRulesOnTheRealControls) {
  // The yellow field, 1..100: what each action makes of its text.
  const bool up = true;
  const bool down = false;
  // A window of another program coming to the front takes the focus, but
  // the field has not been left for another control.
  HWND otherWindow = nullptr;
  const auto focusAnotherWindow = [&](HWND) {
    otherWindow = ::CreateWindowExW(0, L"Edit", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetForegroundWindow(otherWindow);
    ::SetFocus(otherWindow);
  };
  const struct {
    const char *Action;
    const wchar_t *Text;
    std::function<void(HWND dialog)> Act;
    const wchar_t *Result;
    int Beeps;
  } cases[] = {
      {"up arrow", L"50", [=](HWND d) { test::ClickUpDown(Item(d, IDC_OPTION_YELLOWUPDOWN), up); },
       L"51", 0},
      {"down arrow", L"50",
       [=](HWND d) { test::ClickUpDown(Item(d, IDC_OPTION_YELLOWUPDOWN), down); }, L"49", 0},
      {"Up key", L"50", [](HWND) { PressKey(VK_UP); }, L"51", 0},
      {"Down key from below the range", L"-20", [](HWND) { PressKey(VK_DOWN); }, L"1", 0},
      {"Page Up does not step", L"50", [](HWND) { PressKey(VK_PRIOR); }, L"50", 0},
      {"wheel up", L"50",
       [](HWND) { ::PostMessageW(::GetFocus(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); },
       L"51", 0},
      {"Tab leaves 150 as 100", L"150", [](HWND) { PressKey(VK_TAB); }, L"100", 0},
      {"another window takes the focus", L"150", focusAnotherWindow, L"150", 0},
      {"typing digits and signs", L"", [](HWND) { Type(L"+-12"); }, L"+-12", 0},
      {"typing letters among digits", L"", [](HWND) { Type(L"1a2b"); }, L"12", 2},
      {"pasting is not filtered", L"",
       [](HWND) {
         ASSERT_TRUE(test::PutOnClipboard(L"x7 y"));
         ::PostMessageW(::GetFocus(), WM_PASTE, 0, 0);
       },
       L"x7 y", 0},
  };
  Open("[Option]\r\nChangeColor=1\r\n");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Action);
    Beeps = 0;
    std::wstring result;
    bool selectedAll = false;
    RunOptions({
        [&](HWND dialog) {
          FocusOn(dialog, IDC_OPTION_YELLOWLOWERLIMIT);
          SetText(dialog, IDC_OPTION_YELLOWLOWERLIMIT, c.Text);
          ::SendDlgItemMessageW(dialog, IDC_OPTION_YELLOWLOWERLIMIT, EM_SETSEL, 0, -1);
          c.Act(dialog);
        },
        [&](HWND dialog) {
          if (otherWindow != nullptr)
            ::DestroyWindow(std::exchange(otherWindow, nullptr));
          result = TextOf(dialog, IDC_OPTION_YELLOWLOWERLIMIT);
          DWORD start = 0;
          DWORD end = 0;
          ::SendDlgItemMessageW(dialog, IDC_OPTION_YELLOWLOWERLIMIT, EM_GETSEL,
                                reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
          selectedAll = start == 0 && end == result.size();
          Click(dialog, IDCANCEL);
        },
    });
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(Beeps, c.Beeps);
    if (std::string_view(c.Action).find("arrow") != std::string_view::npos ||
        std::string_view(c.Action).find("key") != std::string_view::npos) {
      EXPECT_TRUE(selectedAll) << "a step shows its value selected";
    }
  }
  EXPECT_EQ(Folder.SettingsBytes(), "[Option]\r\nChangeColor=1\r\n");
}

RECT BoundsIn(HWND dialog, int id) {
  RECT bounds{};
  ::GetWindowRect(Item(dialog, id), &bounds);
  ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT *>(&bounds), 2);
  return bounds;
}

// The arrows are as wide as a scroll bar's at the dialog's DPI, from the
// start and after a move to a monitor of 192 DPI (which Wine never makes:
// the message is sent as Windows sends it, and Wine scales nothing else of
// the dialog); the edit and its arrows still share the field's place.
TEST_F(Win32Option, SpinArrowsAreSizedForTheDpi) {
  Open();
  const int fields[][2] = {{IDC_OPTION_YELLOWLOWERLIMIT, IDC_OPTION_YELLOWUPDOWN},
                           {IDC_OPTION_REDLOWERLIMIT, IDC_OPTION_REDUPDOWN}};
  RECT before[2][2]{};
  RECT after[2][2]{};
  const auto measure = [&](HWND dialog, RECT(&into)[2][2]) {
    for (int f = 0; f < 2; ++f)
      for (int part = 0; part < 2; ++part)
        into[f][part] = BoundsIn(dialog, fields[f][part]);
  };
  RunOptions({
      [&](HWND dialog) {
        measure(dialog, before);
        RECT suggested{};
        ::GetWindowRect(dialog, &suggested);
        ::SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(192, 192),
                       reinterpret_cast<LPARAM>(&suggested));
      },
      [&](HWND dialog) {
        measure(dialog, after);
        Click(dialog, IDCANCEL);
      },
  });
  const auto width = [](const RECT &r) { return r.right - r.left; };
  const auto height = [](const RECT &r) { return r.bottom - r.top; };
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    const RECT &edit = before[f][0];
    const RECT &arrows = before[f][1];
    EXPECT_EQ(width(arrows), ::GetSystemMetrics(SM_CXVSCROLL)) << "at the system's 96 DPI";
    EXPECT_EQ(width(after[f][1]), 2 * width(arrows));
    for (const auto &[e, a] : {std::pair{edit, arrows}, std::pair{after[f][0], after[f][1]}}) {
      EXPECT_EQ(height(a), height(e));
      EXPECT_EQ(a.top, e.top);
      EXPECT_GT(e.right, a.left) << "the arrows cover the edit's right border";
      EXPECT_LT(e.right, a.right);
    }
    EXPECT_EQ(after[f][0].left, edit.left);
    EXPECT_EQ(after[f][1].right, arrows.right) << "the field keeps its place";
  }
}

} // namespace
} // namespace dq::test
