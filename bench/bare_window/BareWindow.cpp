// The least Qt program that does the gauge's visible job, as a yardstick for
// the program's own cost: a 424x21 window filled by a progress bar without
// text, a 100 ms timer that reads /proc/meminfo, and the load with the amounts
// in MB in the title, set only when it changes. No settings, no menu, no
// taskbar mirror, no icon, no styling.
//
// "Least" is meant literally, so that what the program holds beyond it is
// what its own features cost:
// - No layout: a layout asks the bar for its size hint, and QProgressBar
//   measures a sample text for it, which loads fontconfig, FreeType, HarfBuzz
//   and a font file into a window that draws no text. The bar gets its
//   geometry by hand instead.
// - One descriptor kept open and one pread per tick into a stack buffer, no
//   stdio buffer or scanf per line; the title is compared as bytes before a
//   QString is built.
// What it must do to show the same: the bar moves with every percent, and
// the title follows every change.
//
// Built with the project as dq_bare_window; bench/compare.sh runs it beside
// the program.
#include <QApplication>
#include <QProgressBar>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// The number after "name:" in meminfo text, or 0.
std::uint64_t Field(std::string_view text, std::string_view name) {
  const std::size_t at = text.find(name);
  if (at == std::string_view::npos) {
    return 0;
  }
  std::size_t digits = at + name.size();
  while (digits < text.size() && text[digits] == ' ') {
    ++digits;
  }
  std::uint64_t value = 0;
  std::from_chars(text.data() + digits, text.data() + text.size(), value);
  return value;
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(424, 21);
  QProgressBar bar(&window);
  bar.setGeometry(0, 0, 424, 21);
  bar.setRange(0, 100);
  bar.setTextVisible(false);

  const int meminfo = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  char shown[96] = {};
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &window, [&] {
    char text[8192];
    const ssize_t size = ::pread(meminfo, text, sizeof text, 0);
    const std::string_view view(text, size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::uint64_t total = Field(view, "MemTotal:");
    const std::uint64_t avail = Field(view, "MemAvailable:");
    const int load = total == 0 ? 0 : static_cast<int>((total - avail) * 100 / total);
    // QProgressBar skips repainting a change narrower than the style's chunk
    // (9 px in Fusion, two steps on this bar); the gauge shows every step, so
    // a change is always repainted.
    if (load != bar.value()) {
      bar.setValue(load);
      bar.update();
    }

    char title[96];
    char *out = std::to_chars(title, title + 20, load).ptr;
    *out++ = '%';
    *out++ = '(';
    out = std::to_chars(out, out + 20, avail / 1024).ptr;
    out = std::strcpy(out, "MB/") + 3;
    out = std::to_chars(out, out + 20, total / 1024).ptr;
    out = std::strcpy(out, "MB)") + 3;
    *out = '\0';
    if (std::strcmp(title, shown) != 0) {
      std::strcpy(shown, title);
      window.setWindowTitle(QString::fromLatin1(title));
    }
  });
  timer.start(100);
  window.show();
  return QApplication::exec();
}
