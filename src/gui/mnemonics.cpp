/*
 * Translates '~' texts into Qt's '&' form for display and into plain text for accessible names,
 * and the setters apply both to a control.
 */
#include "gui/mnemonics.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

QString MnemonicText(std::string_view text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Literal '&' must be doubled before '~' is replaced, or the new markers would be doubled too:
  // "~R&D" becomes "~R&&D", then "&R&&D".
  out.replace('&', "&&");
  out.replace('~', '&');
  return out;
}

QString PlainText(std::string_view text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  out.remove('~');
  return out;
}

void SetControlText(QAbstractButton* button, std::string_view text) {
  button->setText(MnemonicText(text));
  button->setAccessibleName(PlainText(text));
}

void SetControlText(QGroupBox* box, std::string_view text) {
  box->setTitle(MnemonicText(text));
  box->setAccessibleName(PlainText(text));
}

void SetControlText(QLabel* label, std::string_view text, QWidget* buddy) {
  label->setText(MnemonicText(text));
  label->setAccessibleName(PlainText(text));
  if (buddy != nullptr) {
    label->setBuddy(buddy);
    buddy->setAccessibleName(PlainText(text));
  }
}
