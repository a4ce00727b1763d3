/*
 * Makes the row of OK, Apply, Reset and Cancel buttons for a dialog, which supplies the work of
 * applying and resetting as functions.
 */
#include "app/apply_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* ApplyButtonRow(QDialog* dialog, std::function<bool()> apply, std::function<void()> reset,
                            bool closeAfterFailure) {
  auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
  auto* applyButton = new QPushButton(QStringLiteral("Apply"), dialog);
  auto* resetButton = new QPushButton(QStringLiteral("Reset"), dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  ok->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton* b : {ok, applyButton, resetButton, cancel}) row->addWidget(b);
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, apply, closeAfterFailure] {
    // The call comes first, so OK applies the values even when closeAfterFailure is set. If it
    // returns false and the flag is false, the dialog stays open.
    if (apply() || closeAfterFailure) dialog->accept();
  });
  QObject::connect(applyButton, &QPushButton::clicked, dialog, [apply] { apply(); });
  QObject::connect(resetButton, &QPushButton::clicked, dialog, [reset] { reset(); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}
