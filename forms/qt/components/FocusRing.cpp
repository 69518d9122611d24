#include "forms/qt/components/FocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <cmath>

namespace dq {

namespace {

// Places the ring: RingWidth + Gap outside the control, above its neighbours,
// drawn only in its outer band.
class TRingStyle final : public QProxyStyle {
public:
  int pixelMetric(PixelMetric metric, const QStyleOption *option,
                  const QWidget *widget) const override {
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) {
      return TFocusRing::RingWidth + TFocusRing::Gap;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override {
    if (hint == SH_FocusFrame_AboveWidget) {
      return 1; // not clipped by a parent that holds the control tightly
    }
    if (hint == SH_FocusFrame_Mask) {
      if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData); mask && option) {
        const int width = TFocusRing::RingWidth;
        mask->region = QRegion(option->rect) - option->rect.adjusted(width, width, -width, -width);
      }
      return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &colour) {
  return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
         0.0722 * Linear(colour.blueF());
}

} // namespace

TFocusRing *TFocusRing::Attach(QWidget &window) {
  return new TFocusRing(window);
}

TFocusRing::TFocusRing(QWidget &window) : QFocusFrame(&window), Window(&window) {
  auto *style = new TRingStyle;
  style->setParent(this);
  setStyle(style);
  hide();
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget *, QWidget *now) { Follow(now); });
  Follow(QApplication::focusWidget());
}

double TFocusRing::ContrastRatio(const QColor &first, const QColor &second) {
  const double a = Luminance(first) + 0.05;
  const double b = Luminance(second) + 0.05;
  return a > b ? a / b : b / a;
}

QColor TFocusRing::RingColour(const QColor &highlight, const QColor &background) {
  const bool darkBackground = Luminance(background) < 0.18;
  QColor colour = highlight;
  for (int step = 0; step < 12; ++step) {
    if (ContrastRatio(colour, background) >= MinimumContrast) {
      return colour;
    }
    colour = darkBackground ? colour.lighter(115) : colour.darker(115);
  }
  return darkBackground ? QColor(Qt::white) : QColor(Qt::black);
}

void TFocusRing::paintEvent(QPaintEvent *) {
  // The mask leaves only the outer band to paint.
  QPainter painter(this);
  const QPalette &colours = Window->palette();
  painter.fillRect(rect(), RingColour(colours.color(QPalette::Active, QPalette::Highlight),
                                      colours.color(QPalette::Active, QPalette::Window)));
}

void TFocusRing::Follow(QWidget *focus) {
  // Hidden while focus is in another window: then this one is not active.
  if (focus != nullptr && focus != Window && focus->window() == Window) {
    // Around the whole control whose part holds focus (a spin box's edit).
    while (focus->parentWidget() != Window && focus->parentWidget()->focusProxy() == focus) {
      focus = focus->parentWidget();
    }
    setWidget(focus);
  } else {
    setWidget(nullptr);
  }
}

} // namespace dq
