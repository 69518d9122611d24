#include "forms/qt/components/StateProgressBar.h"

#include "forms/qt/components/Utf8.h"
#include "gauge/BarStageText.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>

namespace dq {

TStateProgressBar::TStateProgressBar(QWidget *parent) : QProgressBar(parent) {
  QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"));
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
  if (position == value()) {
    return;
  }
  // QProgressBar::setValue paints at once (repaint()) whenever the fill
  // grows by a style's chunk; with updates held off it only stores the value
  // and tells accessibility, and turning them on again queues one update(),
  // which coalesces with any other before the next frame.
  setUpdatesEnabled(false);
  setValue(position);
  setUpdatesEnabled(true);
}

void TStateProgressBar::paintEvent(QPaintEvent *event) {
  // What QProgressBar::paintEvent draws, under a clip rectangle: Qt 6.4's
  // raster engine hands the antialiased fills of an unclipped Fusion bar to
  // its GUI thread pool (threads sized by the core count, started on the
  // first paint, kept 30 s); clipped to the area being painted, the same
  // fills stay on this thread. The clip covers everything that is painted,
  // so not a pixel changes.
  QPainter painter(this);
  painter.setClipRect(event->rect());
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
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
