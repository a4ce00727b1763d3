/*
 * Makes C and Qt number formatting plain, without group separators.
 */
#include "gui/gui_start.h"

#include <QLocale>

#include <clocale>

void StartGuiKit() {
  std::setlocale(LC_NUMERIC, "C");
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::OmitGroupSeparator);
  QLocale::setDefault(c);
}
