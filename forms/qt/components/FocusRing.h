#pragma once

#include <QColor>
#include <QFocusFrame>

namespace dq {

// A ring around whichever control of one window has the keyboard focus, shown
// from the moment the window opens and whatever brought focus there (the
// window opening, Tab, a mnemonic, a click). Desktop styles show focus faintly
// or not at all on some controls (Fusion: none on a check box, and the default
// button looks the same focused or not); the ring makes it plain. It lies just
// outside the control, so it never covers what the control shows, and it is
// no part of what assistive technology sees.
class TFocusRing final : public QFocusFrame {
  Q_OBJECT

public:
  // Starts a ring that follows focus inside window, owned by window.
  static TFocusRing *Attach(QWidget &window);

  // The contrast the ring keeps at least against the window's background.
  static constexpr double MinimumContrast = 4.5;
  // Ring width and its gap to the control, in device-independent pixels.
  static constexpr int RingWidth = 2;
  static constexpr int Gap = 1;

  // The palette's highlight, darkened on a light background (lightened on a
  // dark one) until it reaches MinimumContrast against background; black or
  // white when that never happens.
  static QColor RingColour(const QColor &highlight, const QColor &background);
  // The contrast ratio of two colours by relative luminance, 1 to 21.
  static double ContrastRatio(const QColor &first, const QColor &second);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  explicit TFocusRing(QWidget &window);
  void Follow(QWidget *focus);

  QWidget *Window;
};

} // namespace dq
