/*
 * Paints one molecule onto a Canvas, atom by atom. DrawMolecule clears the square, then
 * BuildStructureDrawing draws each atom's bonds to higher-numbered atoms before the atom's own
 * ball and label, so later paint covers the line ends. All text goes through Label, which chooses
 * its style by title_font_; SetLabelFont and SetTitleFont therefore change the device font and
 * that flag together. After SetDevice, call Attach to set up the new device, and SetFramed only
 * after that, because Attach clears the frame.
 */
#include "gui/structure_drawer.h"

#include <QFont>
#include <QFontMetricsF>

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>

#include "kbf/kbf_molecule.h"

namespace {

const char kFontFamily[] = "Helvetica";

const CanvasPen kLinePen{Qt::black, 1.0, Qt::SolidLine};
const CanvasPen kNoLinePen{Qt::black, 0.0, Qt::NoPen};

CanvasBrush Solid(int colour_index) { return CanvasBrush{StructureDrawer::StandardColour(colour_index), true}; }

std::string Upper(const char* name) {
  std::string s(name);
  // The cast to unsigned char is needed because toupper is undefined for negative char values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

QColor StructureDrawer::StandardColour(int index) {
  // The 16 colours of the classic palette.
  static const QColor kColours[16] = {
      {0, 0, 0},      {0, 0, 128},     {0, 128, 0},    {0, 128, 128},  {128, 0, 0},     {128, 0, 128},
      {128, 128, 0},  {128, 128, 128}, {192, 192, 192}, {85, 85, 255},  {85, 255, 85},   {85, 255, 255},
      {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};
  // An index outside 0 to 15 gives black instead of reading past the table.
  return index >= 0 && index < 16 ? kColours[index] : QColor(Qt::black);
}

StructureDrawer::StructureDrawer(Canvas* device, double units_per_pixel)
    : device_(device), units_per_pixel_(units_per_pixel > 0 ? units_per_pixel : 1.0) {
  Attach();
}

void StructureDrawer::Attach() {
  SetFontSizes(units_per_pixel_);
  if (device_ != nullptr) {
    SetLabelFont();
    device_->SetPen(kLinePen);
    device_->SetBrush(Solid(background_));
  }
  framed_ = false;
}

// A scale of zero or less keeps the previous one, but the gap is computed again either way. The
// device's own font is not touched here; it follows at the next SetLabelFont or SetTitleFont.
void StructureDrawer::SetFontSizes(double units_per_pixel) {
  if (units_per_pixel > 0) units_per_pixel_ = units_per_pixel;
  element_gap_ = static_cast<int>(TextWidth("M") * 0.3);
}

void StructureDrawer::SetBackgroundColour(int colour_index) {
  background_ = colour_index;
  if (device_ != nullptr) SetLabelFont();
}

// Measures with a font of whole pixels and scales the result back to logical units. At 3.5 units
// per pixel, 81 / 3.5 = 23.1 gives a 23 pixel font, and an advance of 10 pixels is returned as 35
// units. The lower bound of 1 is there because Qt rejects a pixel size of zero.
double StructureDrawer::TextWidth(const QString& text) const {
  QFont font(kFontFamily);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(kFontHeight / units_per_pixel_))));
  return QFontMetricsF(font).horizontalAdvance(text) * units_per_pixel_;
}

void StructureDrawer::SetLabelFont() {
  device_->SetFont(kFontFamily, kFontHeight / units_per_pixel_);
  title_font_ = false;
}

void StructureDrawer::SetTitleFont() {
  device_->SetFont(kFontFamily, kFontHeight / units_per_pixel_);
  title_font_ = true;
}

void StructureDrawer::Label(QPoint at, const QString& text) {
  if (title_font_) {
    // White on the title band, transparent; the position is the baseline, so the row stands in the band.
    device_->SetPen(CanvasPen{StandardColour(kWhite), 1.0, Qt::SolidLine});
    device_->Text(QPointF(at), text, Qt::AlignLeft | Qt::AlignBaseline);
    device_->SetPen(kLinePen);
    return;
  }
  // Black on an opaque cell of the background colour that hides the lines beneath; the position is the top
  // left of the cell.
  device_->SetPen(kNoLinePen);
  device_->SetBrush(Solid(background_));
  // y points up, so subtracting the font height puts the opposite corner below the top left one.
  device_->Rectangle(QPointF(at), QPointF(at.x() + TextWidth(text), at.y() - kFontHeight));
  device_->SetPen(kLinePen);
  device_->Text(QPointF(at), text, Qt::AlignLeft | Qt::AlignTop);
  device_->SetPen(kLinePen);
}

void StructureDrawer::DrawBackground() {
  if (device_ == nullptr) return;
  // The top left corner: with the offset at (0, 0) it is (-875, 875), and the square reaches to
  // (875, -875).
  const QPoint corner = offset_ + QPoint(-kHalf, kHalf);
  double size = 2 * kHalf;
  if (framed_) {
    // The right and bottom frame lines stay inside the square.
    size -= units_per_pixel_;
    device_->SetPen(kLinePen);
  } else {
    device_->SetPen(kNoLinePen);
  }
  device_->SetBrush(Solid(background_));
  device_->Rectangle(QPointF(corner), QPointF(corner.x() + size, corner.y() - size));
  device_->SetPen(kNoLinePen);
  device_->SetBrush(Solid(kGrey));
  // The band goes on after the background, so it covers the frame line along its edge. It spans y
  // 875 down to 750 relative to the offset.
  device_->Rectangle(QPointF(corner), QPointF(corner.x() + 2 * kHalf, corner.y() - kTitleBand));
  device_->SetBrush(Solid(background_));
  device_->SetPen(kLinePen);
}

void StructureDrawer::DrawMolecule(const Molecule& molecule, int number) {
  if (device_ == nullptr) return;
  DrawBackground();
  BuildStructureDrawing(molecule, number);
}

void StructureDrawer::DrawMissingMolecule() { DrawBackground(); }

void StructureDrawer::BuildStructureDrawing(const Molecule& molecule, int number) {
  if (device_ == nullptr) return;
  SetLabelFont();
  s_array list;
  int k = 0;
  const int atoms = static_cast<int>(molecule.atomC());
  // Converts to drawing units before adding the offset, so the offset itself is not scaled: x =
  // 800 with offset 100 gives 100 + 100 = 200.
  auto point = [this](const AtomXY& p) { return QPoint(ToDrawing(p.x), ToDrawing(p.y)) + offset_; };
  const bool hide = (flags_ & kHideUnivalent) != 0;
  const bool separate = (flags_ & kSeparateHydrogens) != 0;
  for (int i = 0; i < atoms; ++i) {
    const AtomType& type = molecule.TypeOfAtom(i);
    if (type.valence == 1 && hide) continue;
    list.clear();
    // Unsorted, so the entries are not reordered by name; DrawElementRow later moves H and FV to
    // the end.
    list.setSorted(false);
    const QPoint p = point(molecule.atom2D(i));
    const Atom& atom = molecule.atom(i);
    const struct {
      int n;
      const char* name;
    } points[2] = {{atom.h, "H"}, {atom.fv, "FV"}};
    for (const auto& kind : points) {
      if (kind.n <= 0) continue;
      if (separate) {
        ElementEntry own;
        std::strcpy(own.name, kind.name);
        own.count = 1;
        for (int n = 0; n < kind.n; ++n) {
          // k is not reset for the next atom: positions are taken one after another, an atom's
          // hydrogens before its free valences.
          const QPoint q = point(molecule.HFV2D(k++));
          device_->SetPen(kLinePen);
          device_->Line(QPointF(p), QPointF(q));
          DrawAtomLabel(q, own);
        }
      } else {
        list.add(kind.name, kind.n, 0);
      }
    }
    for (int j = 0; j < atoms; ++j) {
      if (j == i) continue;
      const int order = static_cast<int>(molecule.Ctab(i, j).order);
      if (order < 1) continue;
      const AtomType& other = molecule.TypeOfAtom(j);
      // A hidden neighbour gets no line and no ball of its own; its name joins this atom's label
      // instead. This is tested for every j, not just j > i, because the hidden atom is skipped
      // when its own turn comes.
      if (other.valence == 1 && hide) {
        // j > i draws each bond once, from its lower-numbered end. Atom j is painted in a later
        // round, over the end of the line.
        list.add(other.name(), 1, 0);
      } else if (j > i) {
        device_->SetPen(kLinePen);
        DrawBond(p, point(molecule.atom2D(j)), order);
      }
    }
    ElementEntry own;
    // A name too long for the entry is cut, leaving room for the terminating zero.
    const std::size_t length = std::min(std::strlen(type.name()), sizeof own.name - 1);
    std::memcpy(own.name, type.name(), length);
    own.name[length] = '\0';
    own.count = 1;
    // The list form of DrawAtomLabel finds the central atom by this valence, both for the ball
    // colour and for leaving out carbon.
    own.valence = static_cast<int16_t>(type.valence);
    if (separate) {
      DrawAtomLabel(p, own);
    } else {
      list.insert(own);
      DrawAtomLabel(p, list);
    }
  }
  SetTitleFont();
  if (flags_ & kFormula) {
    s_array formula;
    for (unsigned t = 0; t < molecule.typeC(); ++t) {
      const AtomType& type = molecule.typeList()[static_cast<int>(t)];
      formula.add(type.name(), static_cast<int>(type.count), 0);
    }
    // The baseline at 775 lies 25 units above the band's lower edge at 750, and -863 starts the
    // row 12 units inside the left edge.
    DrawElementRow(offset_ + QPoint(-863, 775), formula, true);
  }
  if (flags_ & kName) Label(offset_ + QPoint(0, 775), QString::fromLatin1(molecule.molName()));
  if (flags_ & kNumber) Label(offset_ + QPoint(625, 775), QString::number(number));
  // Also resets title_font_; otherwise a later DrawAtomLabel call would write white text without
  // its opaque cell.
  SetLabelFont();
}

void StructureDrawer::DrawBall(QPoint position, const CanvasBrush& brush) {
  device_->SetPen(kLinePen);
  device_->SetBrush(brush);
  // The ball is 43 units across, from -22 to 21 around the position. Its brush stays set
  // afterwards, so both DrawAtomLabel forms put the background brush back.
  device_->Ellipse(QPointF(position + QPoint(-22, -22)), QPointF(position + QPoint(21, 21)));
}

void StructureDrawer::DrawAtomLabel(QPoint position, const ElementEntry& entry) {
  if (flags_ & kBalls) DrawBall(position, (flags_ & kColours) ? ElementBrush(entry.name) : Solid(kLightBlue));
  device_->SetBrush(Solid(background_));
  if (!(flags_ & kLabels)) return;
  // Only the text is left out; the ball has already been drawn. Here the name alone decides,
  // whatever the valence.
  if (!(flags_ & kCarbonLabels) && Upper(entry.name) == "C") return;
  s_array one;
  one.setSorted(false);
  one.insert(entry);
  DrawElementRow(position + QPoint(11, 11), one, false);
}

void StructureDrawer::DrawAtomLabel(QPoint position, const s_array& list) {
  if (flags_ & kBalls) {
    CanvasBrush brush = Solid(kLightBlue);
    if (flags_ & kColours) {
      // The first entry with a valence above 1 gives the colour. When there is none, as for a lone
      // univalent atom, the ball stays light blue.
      for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->valence > 1) {
          brush = ElementBrush(list.at(i)->name);
          break;
        }
      }
    }
    DrawBall(position, brush);
  }
  device_->SetBrush(Solid(background_));
  if (!(flags_ & kLabels)) return;
  if (!(flags_ & kCarbonLabels)) {
    for (int i = 0; i < list.count(); ++i) {
      // Returning here drops the whole row, so hydrogens and hidden neighbours listed with this
      // carbon go unlabelled too. Carbon with a valence other than 4 keeps its label.
      if (list.at(i)->valence == 4 && Upper(list.at(i)->name) == "C") return;
    }
  }
  DrawElementRow(position + QPoint(11, 11), list, false);
}

CanvasBrush StructureDrawer::ElementBrush(const char* name) const {
  const std::string n = Upper(name);
  if (n == "H" || n == "FV") return Solid(kLightCyan);
  if (n == "C") return Solid(kWhite);
  if (n == "O") return Solid(kLightRed);
  if (n == "S") return Solid(kYellow);
  return Solid(kLightBlue);
}

void StructureDrawer::DrawElementRow(QPoint position, const s_array& list, bool sorted) {
  s_array row;
  row.setSorted(sorted);
  // H and FV are held back and inserted after the other entries, which puts them last in an
  // unsorted row. The pointers lead into the caller's list, which must stay unchanged until then.
  const ElementEntry* hydrogen = nullptr;
  const ElementEntry* free_valence = nullptr;
  for (int i = 0; i < list.count(); ++i) {
    const ElementEntry* e = list.at(i);
    if (std::strcmp(e->name, "H") == 0) {
      hydrogen = e;
    } else if (std::strcmp(e->name, "FV") == 0) {
      free_valence = e;
    } else {
      row.insert(*e);
    }
  }
  if (hydrogen != nullptr) row.insert(*hydrogen);
  if (free_valence != nullptr) row.insert(*free_valence);
  QPoint at = position;
  for (int i = 0; i < row.count(); ++i) {
    const ElementEntry* e = row.at(i);
    const QString name = QString::fromLatin1(e->name);
    Label(at, name);
    at.rx() += static_cast<int>(TextWidth(name));
    // A count of 1 is not written. For C with count 2, the 2 stands 32 units lower, directly after
    // the name, and the row then returns to its old height.
    if (e->count > 1) {
      const QString count = QString::number(e->count);
      at.ry() += kSubscriptDrop;
      Label(at, count);
      at.rx() += static_cast<int>(TextWidth(count));
      at.ry() -= kSubscriptDrop;
    }
    at.rx() += element_gap_;
  }
}

void StructureDrawer::DrawBond(QPoint from, QPoint to, int n) {
  // Equal end points have no direction, and the spacing below would be divided by a length of
  // zero.
  if (from == to || n < 1) return;
  device_->SetPen(kLinePen);
  if (n == 1) {
    device_->Line(QPointF(from), QPointF(to));
    return;
  }
  const float dx = static_cast<float>(to.x() - from.x());
  const float dy = static_cast<float>(from.y() - to.y());
  const float s = static_cast<float>(kBondSpacing) / std::sqrt(dx * dx + dy * dy);
  // (ox, oy) is the step from one line to the next, at right angles to the bond and 20 units long.
  // dy is taken with its sign reversed, which makes (dy, dx) perpendicular to the axis.
  const float ox = s * dy, oy = s * dx;
  // Starts half the total width to one side. For a double bond from (0, 0) to (100, 0), the step
  // is (0, 20) and back is -0.5, so the lines run at y = -10 and y = 10.
  const float back = -static_cast<float>(n - 1) / 2.0f;
  float x1 = static_cast<float>(from.x()) + back * ox, y1 = static_cast<float>(from.y()) + back * oy;
  float x2 = static_cast<float>(to.x()) + back * ox, y2 = static_cast<float>(to.y()) + back * oy;
  for (int line = 0; line < n; ++line) {
    if (line > 0) {
      x1 += ox;
      y1 += oy;
      x2 += ox;
      y2 += oy;
    }
    device_->Line(QPointF(std::trunc(x1), std::trunc(y1)), QPointF(std::trunc(x2), std::trunc(y2)));
  }
}
