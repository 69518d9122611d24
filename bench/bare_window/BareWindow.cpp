// The least Qt programs that do the gauge's visible job, as yardsticks for
// the program's own cost: a 424x21 window filled by a bar without text, a
// 100 ms timer that reads /proc/meminfo, and the load with the amounts in MB
// in the title, which holds the first reading before the window first maps
// and is set again only when it changes. No settings, no menu, no taskbar
// mirror, no icon, no styling.
//
// Two bars: by default a plain QProgressBar (the least program); with
// --flat a widget that paints its groove and its fill with two fillRect
// calls (the least painting a bar can cost).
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
#include <QPainter>
#include <QProgressBar>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <type_traits>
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

// A bar painted with two fillRect calls: the groove, then the fill.
class TFlatBar final : public QWidget {
public:
  using QWidget::QWidget;

  int value() const { return Value; }
  void setValue(int value) { Value = value; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.fillRect(0, 0, width() * Value / 100, height(), palette().highlight());
  }

private:
  int Value = 0;
};

// Shows the load on either bar.
template <typename TBar> void ShowLoad(TBar &bar, int load) {
  // QProgressBar skips repainting a change narrower than the style's chunk
  // (9 px in Fusion, two steps on this bar); the gauge shows every step, so
  // a change is always repainted.
  if (load != bar.value()) {
    bar.setValue(load);
    bar.update();
  }
}

template <typename TBar> int Run() {
  QWidget window;
  window.setFixedSize(424, 21);
  TBar bar(&window);
  bar.setGeometry(0, 0, 424, 21);
  if constexpr (std::is_same_v<TBar, QProgressBar>) {
    bar.setRange(0, 100);
    bar.setTextVisible(false);
  }

  const int meminfo = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  char shown[96] = {};
  const auto tick = [&] {
    char text[8192];
    const ssize_t size = ::pread(meminfo, text, sizeof text, 0);
    const std::string_view view(text, size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::uint64_t total = Field(view, "MemTotal:");
    const std::uint64_t avail = Field(view, "MemAvailable:");
    const int load = total == 0 ? 0 : static_cast<int>((total - avail) * 100 / total);
    ShowLoad(bar, load);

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
  };
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &window, tick);
  timer.start(100);
  tick(); // the first reading is in the title when the window first maps
  window.show();
  return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  const bool flat = argc > 1 && std::strcmp(argv[1], "--flat") == 0;
  return flat ? Run<TFlatBar>() : Run<QProgressBar>();
}
