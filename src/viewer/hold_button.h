// The press-and-hold buttons of the viewer's main window: while one is held down its timer steps the view
// once per timeout (20 ms unless set otherwise); a click shorter than one timeout makes no step.
#pragma once

#include <QTimer>
#include <QToolButton>

class HoldButton : public QToolButton {
  Q_OBJECT

 public:
  // axis 0 x, 1 y, 2 z; direction -1 or 1.
  HoldButton(int axis, int direction, QWidget* parent = nullptr);

  int axis() const { return axis_; }
  int direction() const { return direction_; }
  const QTimer& timer() const { return timer_; }
  void SetInterval(int milliseconds) { timer_.setInterval(milliseconds); }

 public Q_SLOTS:
  // One step of the held button (the timer's timeout).
  void Step() { Q_EMIT stepped(); }

 Q_SIGNALS:
  // The button went down: the window takes its axis and direction for the steps.
  void held(int axis, int direction);
  void stepped();

 protected:
  // A button disabled while it is held gets no release: its timer stops with it.
  void changeEvent(QEvent* event) override;

 private:
  int axis_;
  int direction_;
  QTimer timer_;
};
