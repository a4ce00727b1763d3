/*
 * Reports the axis and direction once on press, then sends a step per timeout until release or
 * disabling.
 */
#include "viewer/hold_button.h"

#include <QEvent>

HoldButton::HoldButton(int axis, int direction, QWidget* parent)
    : QToolButton(parent), axis_(axis), direction_(direction) {
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, &HoldButton::Step);
  connect(this, &QAbstractButton::pressed, this, [this] {
    Q_EMIT held(axis_, direction_);
    timer_.start();
  });
  connect(this, &QAbstractButton::released, &timer_, &QTimer::stop);
}

void HoldButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    // setDown sends no released signal, so the timer is stopped here directly.
    timer_.stop();
    setDown(false);
  }
  QToolButton::changeEvent(event);
}
