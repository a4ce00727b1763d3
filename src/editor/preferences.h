// What the preferences dialog edits: the number of grid points of the drawing in x and y (1..50 each) and
// whether atoms are drawn as balls; the dialog's state without its widgets.
#pragma once

#include <QSize>

struct EditorPreferences {
  QSize grid{20, 20};
  bool draw_balls = false;
};

class PreferencesForm {
 public:
  static constexpr int kMinGrid = 1;
  static constexpr int kMaxGrid = 50;

  // The fields start at 20 x 20 without balls.
  PreferencesForm() = default;

  // The values the dialog is run with; Cancel returns them unchanged. The fields show them clamped.
  void SetGridSize(QSize size);
  void SetDrawBalls(bool balls);
  // The fields.
  QSize GetGridSize() const { return fields_.grid; }
  bool IsDrawBalls() const { return fields_.draw_balls; }

  // The user edits a field; values outside 1..50 become the nearest end.
  void EditGridX(int x);
  void EditGridY(int y);
  void EditDrawBalls(bool balls) { fields_.draw_balls = balls; }

  // The values in force after the dialog: the fields on OK, what it was run with on Cancel.
  EditorPreferences Result(bool accepted) const { return accepted ? fields_ : given_; }

 private:
  EditorPreferences given_;
  EditorPreferences fields_;
};
