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

} // namespace
} // namespace dq::test
