/*
 * Fits the page's logical area to the printable pixels and draws the molecule in its first cell.
 */
#include "editor/print_page.h"

#include "gui/logical_mapping.h"
#include "gui/structure_drawer.h"

namespace print_page {

LogicalMapping PageMapping(QSize pixels) { return LogicalMapping(0, -kHeight, kWidth, 0, pixels); }

void DrawPage(Canvas& canvas, double units_per_pixel, const Molecule& molecule, int flags) {
  StructureDrawer drawer(&canvas, units_per_pixel);
  drawer.SetFlags(flags);
  drawer.SetBackgroundColour(StructureDrawer::kWhite);
  drawer.SetFramed(true);
  // Half a cell to the right and, as y points up, half a cell down: the centre of the top-left
  // cell.
  drawer.SetOffset(QPoint(StructureDrawer::kHalf, -StructureDrawer::kHalf));
  drawer.DrawMolecule(molecule, 1);
}

}  // namespace print_page
