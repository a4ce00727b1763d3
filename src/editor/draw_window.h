// The drawing square of the editor: the user draws a molecule with the mouse. A left click on empty space
// places an atom of the current type and bonds it to the chain's last atom, clicks on atoms continue or close
// chains and rings, clicks on bonds raise (left) or lower (right) their order, a right click deletes an atom
// with its hydrogens and free valences, and dragging an atom moves it. The square runs from -7000 to 7000 on
// both axes, y up, stretched over the window. The rubber band, the grid and the drawing are painted from
// state in paintEvent only.
#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <string>

#include "editor/edit_model.h"

class LogicalMapping;
class UserMessages;
class ZUGRIFF;

class DrawWindow : public QWidget {
 public:
  static constexpr float kHalf = 7000.0f;
  static constexpr int kMoveDistance = 200;  // an atom dragged nearer than this to anything stays put
  static constexpr float kLabelHeight = 350.0f;
  static constexpr float kBondSpacing = 80.0f;

  // What the main window's current-atom entry gives for a click: the type's name and valence; a valence
  // of atom_entry::kInvalid blocks the click.
  struct AtomEntry {
    std::string name;
    int valence = 0;
  };
  using AtomEntryLink = std::function<AtomEntry()>;

  enum PointerState { kPlain = 1, kOverAtom = 2, kOverBond = 3 };

  DrawWindow(QWidget* parent, UserMessages* messages, ZUGRIFF* driver);

  EditModel& model() { return model_; }
  const EditModel& model() const { return model_; }
  void SetAtomEntryLink(AtomEntryLink link) { entry_link_ = std::move(link); }

  // The editing machine in logical units (the mouse events land here).
  void ButtonDown(QPointF p, Qt::MouseButton button);
  void MouseMove(QPointF p, bool left_held);
  void ButtonUp(QPointF p);

  // The empty drawing: no chain, no band, not moving, unchanged; display mode, grid and snapping stay.
  void Reset();
  // Behind Arrange, "+ H" and "+ FV"; with snapping on every atom then goes to its nearest grid point.
  bool CompleteOrArrange(int fill_type, bool complete);
  void ScaleDrawing(float factor);
  // Grid points per axis; shows the grid.
  void SetGrid(int x_points, int y_points);
  // On: the grid of 20 x 20 points, shown; off: hidden, its size kept.
  void ShowGrid(bool on);
  bool IsGridShown() const { return grid_shown_; }
  int GridCellsX() const { return cells_x_; }
  int GridCellsY() const { return cells_y_; }
  bool IsSnapOn() const { return snap_; }
  void SetSnap(bool on) { snap_ = on; }
  int DisplayMode() const { return display_mode_; }
  void SetDisplayMode(int mode);

  bool LoadFile(const std::string& path);
  bool SaveFile(const std::string& path);
  bool GetCheckedMolecule(const std::string& prefix, Molecule& molecule) { return model_.GetCheckedMolecule(prefix, molecule); }
  const std::string& MoleculeName() const { return model_.Name(); }
  void SetMoleculeName(const std::string& name) { model_.SetName(name); }

  bool Unchanged() const { return unchanged_; }
  int ChainStart() const { return chain_start_; }
  bool BandActive() const { return band_active_; }
  QPointF BandStart() const { return band_start_; }
  QPointF BandEnd() const { return band_end_; }
  bool Moving() const { return moving_; }
  int MovedAtom() const { return moved_atom_; }
  PointerState Pointer() const { return pointer_; }

  // The point snapped to the grid of the present cell counts.
  QPointF SnapToGrid(QPointF p) const;
  // Grid positions along an axis of `cells` intervals, as drawn.
  static int GridPosition(int k, int cells);

  // The mapping of the square onto the window's pixels, and the conversions of a pixel's centre.
  LogicalMapping Mapping() const;
  QPointF ToLogical(QPoint pixel) const;
  QPoint ToPixel(QPointF logical) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Hit {
    int atom = -1;
    std::optional<std::pair<int, int>> bond;
    bool any() const { return atom >= 0 || bond.has_value(); }
  };
  Hit HitTest(QPointF p) const;
  void EndChain();
  void StartBand(QPointF p);
  void SetPointer(PointerState state, bool moving);

  EditModel model_;
  AtomEntryLink entry_link_;
  int chain_start_ = -1;
  PointerState pointer_ = kPlain;
  int display_mode_ = 1;
  QPointF band_start_, band_end_;
  bool band_active_ = false;
  bool grid_shown_ = false;
  bool snap_ = false;
  bool unchanged_ = true;
  bool moving_ = false;
  int cells_x_ = 21, cells_y_ = 21;
  int moved_atom_ = -1;
};
