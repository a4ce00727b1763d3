/*
 * Wraps QColorDialog in a function object, turning the invalid colour of a cancelled dialog into
 * nullopt.
 */
#include "gui/color_chooser.h"

#include <QColorDialog>

ColorChooser PlatformColorChooser() {
  return [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
    QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  };
}
