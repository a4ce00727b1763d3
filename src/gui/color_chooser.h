// Choosing a colour: the platform's chooser in the programs, a stand-in in tests.
#pragma once

#include <QColor>

#include <functional>
#include <optional>

class QWidget;

// Opens a colour chooser on a colour; the chosen colour, or nothing when the user cancels.
using ColorChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;
// The chooser of the platform (QColorDialog).
ColorChooser PlatformColorChooser();
