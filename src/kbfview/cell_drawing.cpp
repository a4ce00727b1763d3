/*
 * Draws one list cell through a StructureDrawer in its logical coordinates: either the record's
 * molecule or, when the list returns none, an empty square with a line of text across its centre.
 */
#include "kbfview/cell_drawing.h"

#include <QString>

#include "gui/canvas.h"
#include "gui/structure_drawer.h"
#include "kbfview/kbf_list.h"

namespace kbfview {

void DrawCell(Canvas& canvas, KbfList& list, int cell, int flags, double units_per_pixel) {
  StructureDrawer drawer(&canvas, units_per_pixel);
  drawer.SetFlags(flags);
  // White as on paper: the drawings are for reading, not for editing.
  drawer.SetBackgroundColour(StructureDrawer::kWhite);
  // The sign is tested before the cast, since -1 would become a huge index.
  const Molecule* molecule = cell >= 0 ? list.Cell(static_cast<std::size_t>(cell)) : nullptr;
  if (molecule != nullptr) {
    drawer.DrawMolecule(*molecule, cell + 1);
    return;
  }
  drawer.DrawMissingMolecule();
  canvas.SetPen(CanvasPen{Qt::black, 1.0, Qt::SolidLine});
  canvas.SetFont("Helvetica", StructureDrawer::kFontHeight / units_per_pixel);
  canvas.Text(QPointF(0, 0), QString("%1: unreadable record").arg(cell + 1), Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace kbfview
