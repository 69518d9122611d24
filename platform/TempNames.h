#pragma once

// The names of the settings store's temporary files, the same on every
// system: ".<name>.XXXXXX" beside the settings file <name>, the X's six
// random letters and digits. A file named so is a write that did not finish.
// Char is the system's file-name character (char, wchar_t).

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

namespace dq::platform {

namespace temp_names {
inline constexpr std::string_view Letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t SuffixLength = 6;
} // namespace temp_names

// How many names a writer tries before it gives up on making its temporary file.
inline constexpr int TempNameAttempts = 100;

// Names for the temporary files of the settings file called name, each new
// one drawn at random.
template <class Char> class TTempNames {
public:
  explicit TTempNames(std::basic_string_view<Char> name) : Name(name) {}

  std::basic_string<Char> Next() {
    std::basic_string<Char> result(1, Char('.'));
    result.append(Name);
    result += Char('.');
    for (std::size_t i = 0; i < temp_names::SuffixLength; ++i)
      result += static_cast<Char>(temp_names::Letters[Pick(Random)]);
    return result;
  }

private:
  std::basic_string_view<Char> Name;
  std::mt19937 Random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> Pick{0, temp_names::Letters.size() - 1};
};

// Whether entry is named like a temporary file of the settings file called name.
template <class Char>
bool IsTempName(std::basic_string_view<Char> entry, std::basic_string_view<Char> name) {
  const std::size_t prefixLength = name.size() + 2;
  if (entry.size() != prefixLength + temp_names::SuffixLength || entry[0] != Char('.') ||
      entry.substr(1, name.size()) != name || entry[prefixLength - 1] != Char('.'))
    return false;
  for (const Char c : entry.substr(prefixLength)) {
    if (static_cast<std::make_unsigned_t<Char>>(c) > 0x7f ||
        temp_names::Letters.find(static_cast<char>(c)) == std::string_view::npos)
      return false;
  }
  return true;
}

} // namespace dq::platform
