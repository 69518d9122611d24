// Build-time tool: turns one rendered PNG of the icon into its raw pixels,
// QImage::Format_ARGB32 rows one after another with no padding, the layout
// the program wraps in a QImage without decoding anything.
//
//   dq_icon_pixels INPUT.png OUTPUT.argb
#include <QImage>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char *argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dq_icon_pixels INPUT.png OUTPUT.argb\n");
    return 2;
  }
  const QImage image =
      QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "dq_icon_pixels: cannot read %s\n", argv[1]);
    return 1;
  }
  QSaveFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "dq_icon_pixels: cannot write %s\n", argv[2]);
    return 1;
  }
  const qsizetype rowBytes = qsizetype{image.width()} * 4;
  for (int y = 0; y < image.height(); ++y) {
    if (out.write(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes) != rowBytes) {
      std::fprintf(stderr, "dq_icon_pixels: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  return out.commit() ? 0 : 1;
}
