/*
 * Converts the drawer's flag word to control states and back. Both directions go through FlagOf,
 * so a new check box needs a case there and an entry in kBoxes.
 */
#include "editor/representation.h"

#include "gui/structure_drawer.h"

namespace representation {

int FlagOf(int id) {
  switch (id) {
    case kNoUnivalent: return StructureDrawer::kHideUnivalent;
    case kNoHydrogens: return StructureDrawer::kCountsInLabels;
    case kAllUnivalent: return StructureDrawer::kSeparateHydrogens;
    case kAtomNames: return StructureDrawer::kLabels;
    case kCarbonNames: return StructureDrawer::kCarbonLabels;
    case kColour: return StructureDrawer::kColours;
    case kBalls: return StructureDrawer::kBalls;
    case kName: return StructureDrawer::kName;
    case kNumber: return StructureDrawer::kNumber;
    case kFormula: return StructureDrawer::kFormula;
    default: return 0;
  }
}

Controls FromFlags(int flags) {
  Controls c;
  c.flags = flags;
  if (flags & FlagOf(kNoUnivalent)) {
    c.radio = kNoUnivalent;
  } else if (flags & FlagOf(kNoHydrogens)) {
    c.radio = kNoHydrogens;
  } else {
    c.radio = kAllUnivalent;
    c.flags |= FlagOf(kAllUnivalent);
  }
  // The box ids index the array directly, so its size must stay above the largest id, 14.
  for (int id : kBoxes) c.checked[id] = (flags & FlagOf(id)) != 0;
  c.carbon_names_enabled = c.checked[kAtomNames];
  c.colour_enabled = c.checked[kBalls];
  return c;
}

// Builds the word from the controls alone and ignores c.flags, so bits without a control are lost.
// 0x018 checks kNoUnivalent, which is tested first, and comes back as 0x008.
int Flags(const Controls& c) {
  int flags = FlagOf(c.radio == kNoUnivalent ? kNoUnivalent : c.radio == kNoHydrogens ? kNoHydrogens : kAllUnivalent);
  for (int id : kBoxes) {
    if (c.checked[id]) flags |= FlagOf(id);
  }
  return flags;
}

}  // namespace representation
