// A bare Qt window doing the gauge's job, as a yardstick for the program's
// own cost: a 424x21 window with a progress bar, a 100 ms timer that reads
// /proc/meminfo, and the load with the amounts in MB in the title, set only
// when it changes. No settings, no menu, no taskbar mirror, no styling.
//
// Built with the project as dq_bare_window; bench/compare.sh runs it beside
// the program.
#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct TReading {
  std::uint64_t TotalKiB = 0;
  std::uint64_t AvailKiB = 0;
};

TReading ReadMeminfo() {
  TReading reading;
  if (std::FILE *file = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
      unsigned long long value = 0;
      if (std::sscanf(line, "MemTotal: %llu kB", &value) == 1) {
        reading.TotalKiB = value;
      } else if (std::sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
        reading.AvailKiB = value;
      }
    }
    std::fclose(file);
  }
  return reading;
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(424, 21);
  auto *layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *bar = new QProgressBar;
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  layout->addWidget(bar);

  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &window, [&] {
    const TReading reading = ReadMeminfo();
    const std::uint64_t total = reading.TotalKiB == 0 ? 1 : reading.TotalKiB;
    const int load = static_cast<int>((total - reading.AvailKiB) * 100 / total);
    bar->setValue(load);
    const QString title = QStringLiteral("%1%(%2MB/%3MB)")
                              .arg(load)
                              .arg(reading.AvailKiB / 1024)
                              .arg(reading.TotalKiB / 1024);
    if (title != window.windowTitle()) {
      window.setWindowTitle(title);
    }
  });
  timer.start(100);
  window.show();
  return QApplication::exec();
}
