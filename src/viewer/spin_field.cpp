/*
 * Turns arrow, wheel and key steps into calls of the owner's four actions and holds no value
 * itself, only the text the owner sets.
 */
#include "viewer/spin_field.h"

#include <QKeyEvent>
#include <QLineEdit>

SpinField::SpinField(Actions actions, QWidget* parent) : QAbstractSpinBox(parent), actions_(std::move(actions)) {
  // Blocks typing. The base class allows no steps when read-only, so the stepEnabled override is
  // what keeps the arrows active.
  setReadOnly(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void SpinField::SetText(const QString& text) { lineEdit()->setText(text); }

QString SpinField::text() const { return lineEdit()->text(); }

// One action call per step, so a step of -3 calls down three times.
void SpinField::stepBy(int steps) {
  for (; steps > 0; --steps) actions_.up();
  for (; steps < 0; ++steps) actions_.down();
}

void SpinField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Home) {
    actions_.first();
  } else if (event->key() == Qt::Key_End) {
    actions_.last();
  } else {
    QAbstractSpinBox::keyPressEvent(event);
  }
}
