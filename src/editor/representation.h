// The representation word of a molecule drawing as the controls of the representation dialog show it: one of
// three radio buttons for the univalent atoms and seven check boxes, two of which are disabled while the box
// they depend on is unchecked. Plain functions, so that the mapping is tested without the dialog.
#pragma once

namespace representation {

// Control ids of the dialog.
enum Radio { kNoUnivalent = 3, kNoHydrogens = 4, kAllUnivalent = 5 };
enum Box { kAtomNames = 6, kCarbonNames = 7, kColour = 8, kBalls = 11, kName = 12, kNumber = 13, kFormula = 14 };
inline constexpr int kBoxes[] = {kAtomNames, kCarbonNames, kColour, kBalls, kName, kNumber, kFormula};

// The flag of a control's id; 0 for an unknown id.
int FlagOf(int id);

struct Controls {
  int radio = kAllUnivalent;
  bool checked[15] = {};  // by box id
  bool carbon_names_enabled = true;
  bool colour_enabled = true;
  // The dialog's copy of the flags: those given, with the flag of "all univalent atoms" added when neither
  // of the other two radio buttons is.
  int flags = 0;
};

// The controls set from the flags: 0x008 checks "no univalent atoms", else 0x010 "no hydrogens", else "all
// univalent atoms"; each box is checked by its flag; "C-atom names" is disabled without atom names, "colour"
// without balls.
Controls FromFlags(int flags);
// The flag of the checked radio button and of every checked box, enabled or not.
int Flags(const Controls& controls);

}  // namespace representation
