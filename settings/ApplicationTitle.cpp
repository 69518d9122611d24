/*
 * Derives the title by byte searches alone: with the separators "\:", C:\Tools\MyApp.v2.exe is cut
 * to MyApp and becomes Myapp.
 */
#include "settings/ApplicationTitle.h"

namespace dq {

std::string ApplicationTitleFor(std::string_view programPath, std::string_view folderSeparators) {
  const std::size_t folderEnd = programPath.find_last_of(folderSeparators);
  std::string_view name =
      folderEnd == std::string_view::npos ? programPath : programPath.substr(folderEnd + 1);
  // Without a dot the whole name stays; a name starting with one gives an empty title.
  name = name.substr(0, name.find('.'));

  std::string title(name);
  // The first character stays as it is, however many bytes it takes.
  std::size_t first = title.empty() ? 0 : 1;
  // Bytes of the form 10xxxxxx continue a UTF-8 character.
  while (first < title.size() && (static_cast<unsigned char>(title[first]) & 0xC0) == 0x80) {
    ++first;
  }
  for (std::size_t i = first; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') {
      title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
  }
  return title;
}

} // namespace dq
