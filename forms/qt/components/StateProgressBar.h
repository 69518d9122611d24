#pragma once

#include "gauge/Indicators.h"

#include <QColor>
#include <QProgressBar>

namespace dq {

// A progress bar with the three colour stages of the gauge: green for
// pbsNormal, red for pbsError, yellow for pbsPaused. It draws with the Fusion
// style whatever the desktop's style is, because Fusion fills with the
// palette's highlight colour and so shows each stage's colour faithfully.
class TStateProgressBar : public QProgressBar, public IProgressBar {
  Q_OBJECT

public:
  explicit TStateProgressBar(QWidget *parent = nullptr);

  // The stage last set; pbsNormal until then.
  TProgressBarState State() const { return CurrentState; }
  // Recolours the fill; an unchanged state repaints nothing.
  void SetState(TProgressBarState state) override;
  // Moves the fill; an unchanged position repaints nothing.
  void SetPosition(std::int32_t position) override;

  // The fill colour of each stage.
  static QColor FillColour(TProgressBarState state);

private:
  void ApplyColour();

  TProgressBarState CurrentState = TProgressBarState::pbsNormal;
};

} // namespace dq
