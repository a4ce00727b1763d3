/*
 * Turns mouse events into edits of a molecule and paints the result. Events are converted from
 * pixels to logical coordinates, hit-tested against the model and then handled as a press, a move
 * or a release. A press edits atoms and bonds and sets the chain's start, a move updates the
 * pointer and the rubber band or begins a drag, and a release completes that drag. Chain and drag
 * state hold atom indices, so they must be adjusted or dropped when the model renumbers or
 * replaces its atoms.
 */
#include "editor/draw_window.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/atom_entry.h"
#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"

namespace {

const char kLabelFont[] = "Helvetica";
const QColor kBallFill(170, 210, 255);
const QColor kGridColour(110, 110, 110);
const QColor kBandColour(200, 0, 0);

int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

DrawWindow::DrawWindow(QWidget* parent, UserMessages* messages, ZUGRIFF* driver)
    : QWidget(parent), model_(messages, driver) {
  // Qt then sends move events with no button held, which the pointer shapes and the rubber band
  // depend on.
  setMouseTracking(true);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setMinimumSize(1, 1);
  SetPointer(kPlain, false);
}

LogicalMapping DrawWindow::Mapping() const { return LogicalMapping(-kHalf, -kHalf, kHalf, kHalf, size()); }

QPointF DrawWindow::ToLogical(QPoint pixel) const { return Mapping().ToLogical(QPointF(pixel) + QPointF(0.5, 0.5)); }

QPoint DrawWindow::ToPixel(QPointF logical) const {
  const QPointF d = Mapping().ToDevice(logical);
  // Rounding down keeps points left of or above the window at negative pixels; a cast alone would
  // pull -0.5 to pixel 0.
  return QPoint(static_cast<int>(std::floor(d.x())), static_cast<int>(std::floor(d.y())));
}

// With 21 cells, position 1 is 666.67 - 7000, cut to -6333.
int DrawWindow::GridPosition(int k, int cells) { return Trunc(k * (14000.0 / cells) - 7000.0); }

QPointF DrawWindow::SnapToGrid(QPointF p) const {
  auto snap = [](double v, int cells) {
    const int step = Trunc(14000.0 / cells);
    const int value = Trunc(v);
    // Shifting by 7000 makes coordinates inside the square non-negative, so that the integer
    // division rounds down; half a step added first makes it choose the nearest point. With 21
    // cells the step is 666: 100 gives (100 + 333 + 7000) / 666 = 11, and so 326.
    return static_cast<double>(step * ((value + step / 2 + 7000) / step) - 7000);
  };
  return {snap(p.x(), cells_x_), snap(p.y(), cells_y_)};
}

DrawWindow::Hit DrawWindow::HitTest(QPointF p) const {
  Hit hit;
  hit.atom = model_.HitAtom(static_cast<float>(p.x()), static_cast<float>(p.y()));
  // Atoms take precedence: a bond is looked for only where no atom is hit, so at most one of the
  // two is set.
  if (hit.atom < 0) hit.bond = model_.HitBond(static_cast<float>(p.x()), static_cast<float>(p.y()));
  return hit;
}

void DrawWindow::EndChain() {
  chain_start_ = -1;
  band_active_ = false;
}

void DrawWindow::StartBand(QPointF p) {
  band_active_ = true;
  band_start_ = band_end_ = p;
}

void DrawWindow::SetPointer(PointerState state, bool moving) {
  pointer_ = state;
  switch (state) {
    case kOverAtom: setCursor(Qt::PointingHandCursor); break;
    case kOverBond: setCursor(Qt::UpArrowCursor); break;
    default: setCursor(moving ? Qt::SizeAllCursor : Qt::CrossCursor); break;
  }
}

void DrawWindow::ButtonDown(QPointF p, Qt::MouseButton button) {
  unchanged_ = false;
  moved_atom_ = -1;
  // Without a link every click uses carbon with valence 4.
  const AtomEntry entry = entry_link_ ? entry_link_() : AtomEntry{"C", 4};
  if (entry.valence == atom_entry::kInvalid) return;
  // The type is selected before the hit test, so a full type table also stops clicks on existing
  // atoms and bonds.
  if (!model_.SelectAtomType(entry.name, entry.valence)) return;
  const bool left = button == Qt::LeftButton;
  Hit hit = HitTest(p);
  // Snapping applies only when the raw point hits nothing. The grid point is then tested too: if
  // it lies on a bond, that bond is taken and p stays; otherwise p moves there, and an atom at
  // that spot counts as clicked.
  if (snap_ && !hit.any()) {
    const QPointF q = SnapToGrid(p);
    const Hit at_q = HitTest(q);
    if (at_q.atom < 0 && at_q.bond) {
      hit = at_q;
    } else {
      p = q;
      hit = at_q;
      if (band_active_) band_end_ = p;
    }
  }
  if (hit.atom >= 0) {
    const int a = hit.atom;
    if (left) {
      moved_atom_ = a;
      if (a == chain_start_) {
        EndChain();
      } else {
        const ModelPoint at = model_.AtomPosition(a);
        p = QPointF(at.x, at.y);
        // An existing bond keeps its order when the chain passes over it again. A refused bond
        // does not stop the chain, which goes on from the clicked atom.
        if (chain_start_ >= 0 && model_.Bond(chain_start_, a) == 0) model_.SetBondChecked(chain_start_, a, 1);
        chain_start_ = a;
        StartBand(p);
      }
    } else if (button == Qt::RightButton) {
      if (a == chain_start_) EndChain();
      // The atoms that go with it, to follow the chain's start through the renumbering.
      std::vector<int> doomed{a};
      for (int j = 0; j < model_.AtomCount(); ++j) {
        const int t = model_.AtomTypeIndex(j);
        if (j != a && (t == EditModel::kHydrogen || t == EditModel::kFreeValence) && model_.Bond(a, j) == 1) {
          doomed.push_back(j);
        }
      }
      model_.DeleteAtom(a);
      if (chain_start_ >= 0) {
        if (std::find(doomed.begin(), doomed.end(), chain_start_) != doomed.end()) {
          EndChain();
        } else {
          // Each removed atom below the chain's start lowers its index by one: with start 5 and
          // atoms 2 and 7 removed, it becomes 4.
          chain_start_ -= static_cast<int>(std::count_if(doomed.begin(), doomed.end(), [this](int d) { return d < chain_start_; }));
        }
      }
    }
  } else if (hit.bond) {
    const auto [j, i] = *hit.bond;
    const int order = model_.Bond(i, j);
    if (left) {
      model_.SetBondChecked(i, j, order + 1);
    } else if (button == Qt::RightButton) {
      // Lowering a single bond sets order 0, which removes it.
      model_.SetBondChecked(i, j, order - 1);
    }
  } else if (left) {
    // At the atom limit nothing is added and the present chain stays. Otherwise the new atom has
    // the last index.
    if (model_.AddAtom(static_cast<float>(p.x()), static_cast<float>(p.y()))) {
      const int added = model_.AtomCount() - 1;
      const ModelPoint at = model_.AtomPosition(added);
      p = QPointF(at.x, at.y);
      if (chain_start_ >= 0) model_.SetBondChecked(chain_start_, added, 1);
      chain_start_ = added;
      StartBand(p);
    }
  }
  update();
}

void DrawWindow::MouseMove(QPointF p, bool left_held) {
  const Hit hit = HitTest(p);
  const PointerState state = hit.atom >= 0 ? kOverAtom : hit.bond ? kOverBond : kPlain;
  if (state != pointer_) SetPointer(state, moving_);
  // A drag begins only once the held pointer has left every atom and bond. The press made the atom
  // the chain's start, so the chain is ended here.
  if (!hit.any() && left_held && !moving_ && moved_atom_ >= 0) {
    EndChain();
    moving_ = true;
    SetPointer(kPlain, true);
  }
  if (band_active_) {
    band_end_ = p;
    update();
  }
}

void DrawWindow::ButtonUp(QPointF p) {
  if (!moving_) {
    moved_atom_ = -1;
    return;
  }
  moving_ = false;
  SetPointer(pointer_, false);
  // The atom still has its old position during the drag, so a release near its starting place also
  // counts as a hit and leaves it there.
  if (HitTest(p).any()) return;
  if (snap_) p = SnapToGrid(p);
  model_.MoveAtom(moved_atom_, static_cast<float>(p.x()), static_cast<float>(p.y()));
  update();
}

void DrawWindow::Reset() {
  EndChain();
  moving_ = false;
  moved_atom_ = -1;
  unchanged_ = true;
  SetPointer(kPlain, false);
  model_.InitAtomTypes();
  update();
}

bool DrawWindow::CompleteOrArrange(int fill_type, bool complete) {
  const bool done = model_.CompleteAndArrange(fill_type, complete);
  if (snap_) {
    for (int i = 0; i < model_.AtomCount(); ++i) {
      const auto [x, y] = model_.AtomExactPosition(i);
      const QPointF q = SnapToGrid(QPointF(x, y));
      model_.MoveAtom(i, static_cast<float>(q.x()), static_cast<float>(q.y()));
    }
  }
  // The atoms may have moved or been added to, so the chain and its band, which starts at a stored
  // point, are dropped.
  EndChain();
  update();
  return done;
}

void DrawWindow::ScaleDrawing(float factor) {
  model_.Scale(factor);
  update();
}

void DrawWindow::SetGrid(int x_points, int y_points) {
  // Points lie between cells: 20 points need 21 cells. The lower limit of one point gives two
  // cells and keeps the divisor positive.
  cells_x_ = std::max(1, x_points) + 1;
  cells_y_ = std::max(1, y_points) + 1;
  grid_shown_ = true;
  update();
}

void DrawWindow::ShowGrid(bool on) {
  if (on) {
    SetGrid(20, 20);
  } else {
    grid_shown_ = false;
    update();
  }
}

void DrawWindow::SetDisplayMode(int mode) {
  display_mode_ = mode;
  update();
}

bool DrawWindow::LoadFile(const std::string& path) {
  const bool loaded = model_.LoadKbf(path);
  // The chain's index belongs to the earlier drawing and could name another atom after loading.
  EndChain();
  unchanged_ = true;
  update();
  return loaded;
}

bool DrawWindow::SaveFile(const std::string& path) {
  const bool saved = model_.SaveKbf(path);
  if (saved) unchanged_ = true;
  update();
  return saved;
}

// Paints from back to front: grid, bonds, atoms, rubber band. The order matters because labels
// cover the bond ends beneath them.
void DrawWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const LogicalMapping mapping = Mapping();
  PainterCanvas canvas(&painter, mapping);
  if (grid_shown_) {
    canvas.SetPen({kGridColour, 2.0});
    for (int kx = 1; kx < cells_x_; ++kx) {
      for (int ky = 1; ky < cells_y_; ++ky) {
        const QPointF at(GridPosition(kx, cells_x_), GridPosition(ky, cells_y_));
        painter.drawPoint(mapping.ToDevice(at));
      }
    }
  }
  canvas.SetPen({Qt::black, 1.5});
  const int n = model_.AtomCount();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      const int order = model_.Bond(i, j);
      if (order <= 0) continue;
      const ModelPoint a = model_.AtomPosition(i), b = model_.AtomPosition(j);
      // Atoms at the same integer position have no direction, and the offset below would divide by
      // zero.
      if (a == b) continue;
      if (order == 1) {
        canvas.Line(QPointF(a.x, a.y), QPointF(b.x, b.y));
        continue;
      }
      const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
      // The offset is perpendicular to the bond and 80 units long. For a bond from (0,0) to
      // (1000,0) it is (0,80); a double bond uses factors -0.5 and 0.5 and so lies at y -40 and
      // 40, a triple bond at -80, 0 and 80.
      const double ox = kBondSpacing / length * (a.y - b.y), oy = kBondSpacing / length * (b.x - a.x);
      for (int k = 0; k < order; ++k) {
        const double f = k - (order - 1) / 2.0;
        canvas.Line(QPointF(Trunc(a.x + f * ox), Trunc(a.y + f * oy)), QPointF(Trunc(b.x + f * ox), Trunc(b.y + f * oy)));
      }
    }
  }
  // The label height is logical, so the font follows the window: at 20 units per pixel, 350 units
  // give 17.5 pixels.
  const double font_pixels = kLabelHeight / mapping.UnitsPerPixelY();
  canvas.SetFont(kLabelFont, font_pixels);
  for (int i = 0; i < n; ++i) {
    const ModelPoint a = model_.AtomPosition(i);
    const QString name = QString::fromLatin1(model_.AtomName(i));
    canvas.SetPen({Qt::black, 1.0});
    if (display_mode_ == 1) {
      canvas.SetBrush({kBallFill, true});
      canvas.Ellipse(QPointF(a.x - 75, a.y - 75), QPointF(a.x + 75, a.y + 75));
      canvas.Text(QPointF(a.x + 70, a.y + 70), name, Qt::AlignLeft | Qt::AlignBottom);
    } else {
      // The label hides the bonds beneath it.
      const double w = painter.fontMetrics().horizontalAdvance(name) * mapping.UnitsPerPixelX();
      canvas.SetPen({Qt::white, 0.0, Qt::NoPen});
      canvas.SetBrush({Qt::white, true});
      canvas.Rectangle(QPointF(a.x - w / 2 - 20, a.y - kLabelHeight / 2), QPointF(a.x + w / 2 + 20, a.y + kLabelHeight / 2));
      canvas.SetPen({Qt::black, 1.0});
      canvas.Text(QPointF(a.x, a.y), name, Qt::AlignHCenter | Qt::AlignVCenter);
    }
  }
  if (band_active_) {
    canvas.SetPen({kBandColour, 1.0, Qt::DashLine});
    canvas.Line(band_start_, band_end_);
  }
}

void DrawWindow::mousePressEvent(QMouseEvent* event) {
  ButtonDown(ToLogical(event->position().toPoint()), event->button());
}

void DrawWindow::mouseMoveEvent(QMouseEvent* event) {
  MouseMove(ToLogical(event->position().toPoint()), (event->buttons() & Qt::LeftButton) != 0);
}

void DrawWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ButtonUp(ToLogical(event->position().toPoint()));
}
