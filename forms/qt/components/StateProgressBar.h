#pragma once

#include "gauge/Indicators.h"

#include <QColor>
#include <QProgressBar>
#include <QString>

namespace dq {

// A progress bar with the three colour stages of the gauge: green for
// pbsNormal, red for pbsError, yellow for pbsPaused. It draws with the Fusion
// style whatever the desktop's style is, because Fusion fills with the
// palette's highlight colour and so shows each stage's colour faithfully.
// Screen readers hear the colour too: while the stages are described, the
// accessible description names the colour ("バーの色: 黄"). It paints on the
// GUI thread alone and only from the event loop, once per frame however many
// changes came before it.
class TStateProgressBar : public QProgressBar, public IProgressBar {
  Q_OBJECT

public:
  explicit TStateProgressBar(QWidget *parent = nullptr);

  // Recolours the fill at the next frame; an unchanged state repaints nothing.
  void SetState(TProgressBarState state) override;
  // Moves the fill at the next frame, never at once; an unchanged position
  // repaints nothing.
  void SetPosition(std::int32_t position) override;

  // Whether the accessible description names the colour stage; off, it is
  // empty. Off until set.
  void SetStageDescribed(bool described);

  // The fill colour of each stage.
  static QColor FillColour(TProgressBarState state);

signals:
  // The stage changed while stages are described; description names the new
  // one. Once per change, never for an unchanged state.
  void StageChanged(const QString &description);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void ApplyColour();
  void ApplyDescription();

  TProgressBarState CurrentState = TProgressBarState::pbsNormal;
  bool StageDescribed = false;
};

} // namespace dq
