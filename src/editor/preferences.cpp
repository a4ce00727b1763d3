/*
 * Keeps the values given and the values edited apart and clamps only the edited ones: a given grid
 * of 0 x 60 shows as 1 x 50.
 */
#include "editor/preferences.h"

#include <algorithm>

namespace {
int Clamped(int v) { return std::clamp(v, PreferencesForm::kMinGrid, PreferencesForm::kMaxGrid); }
}  // namespace

void PreferencesForm::SetGridSize(QSize size) {
  given_.grid = size;
  fields_.grid = QSize(Clamped(size.width()), Clamped(size.height()));
}

void PreferencesForm::SetDrawBalls(bool balls) {
  given_.draw_balls = balls;
  fields_.draw_balls = balls;
}

void PreferencesForm::EditGridX(int x) { fields_.grid.setWidth(Clamped(x)); }

void PreferencesForm::EditGridY(int y) { fields_.grid.setHeight(Clamped(y)); }
