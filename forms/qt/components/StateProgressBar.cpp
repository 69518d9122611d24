#include "forms/qt/components/StateProgressBar.h"

#include "forms/qt/components/Utf8.h"
#include "gauge/BarStageText.h"

#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace dq {

namespace {

// Fusion fills continuously, yet QProgressBar skips a repaint for a change
// smaller than one "chunk" (9 pixels by default); with 1-pixel chunks every
// change of one percent on the 424-pixel bar is drawn at once.
class TContinuousFillStyle final : public QProxyStyle {
public:
  TContinuousFillStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int pixelMetric(PixelMetric metric, const QStyleOption *option,
                  const QWidget *widget) const override {
    if (metric == PM_ProgressBarChunkWidth) {
      return 1;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

} // namespace

TStateProgressBar::TStateProgressBar(QWidget *parent) : QProgressBar(parent) {
  auto *style = new TContinuousFillStyle;
  style->setParent(this);
  setStyle(style);
  setRange(0, 100);
  setValue(0);
  setTextVisible(false); // the window's title carries the numbers
  ApplyColour();
}

QColor TStateProgressBar::FillColour(TProgressBarState state) {
  switch (state) {
  case TProgressBarState::pbsError:
    return {218, 38, 38};
  case TProgressBarState::pbsPaused:
    return {218, 194, 38};
  case TProgressBarState::pbsNormal:
    break;
  }
  return {6, 176, 37};
}

void TStateProgressBar::SetState(TProgressBarState state) {
  if (state == CurrentState) {
    return;
  }
  CurrentState = state;
  ApplyColour();
  ApplyDescription();
  if (StageDescribed) {
    emit StageChanged(accessibleDescription());
  }
}

void TStateProgressBar::SetStageDescribed(bool described) {
  StageDescribed = described;
  ApplyDescription();
}

void TStateProgressBar::SetPosition(std::int32_t position) {
  if (position != value()) {
    setValue(position);
  }
}

void TStateProgressBar::ApplyDescription() {
  // Every call of setAccessibleDescription is announced, a change or not.
  const QString description =
      StageDescribed ? FromUtf8(BarStageDescription(CurrentState)) : QString();
  if (description != accessibleDescription()) {
    setAccessibleDescription(description);
  }
}

void TStateProgressBar::ApplyColour() {
  QPalette colours = palette();
  const QColor fill = FillColour(CurrentState);
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Highlight, fill);
  }
  setPalette(colours); // schedules one repaint
}

} // namespace dq
