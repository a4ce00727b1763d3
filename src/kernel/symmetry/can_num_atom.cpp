/*
 * Copies and compares atom records; order and equality test the same six fields, so a field added
 * to one must go into the other.
 */
#include "kernel/symmetry/can_num_atom.h"

CAN_NUM_ATOM& CAN_NUM_ATOM::operator=(const CAN_NUM_ATOM& other) {
  if (this == &other) return *this;
  name = other.name;
  charge = other.charge;
  radical = other.radical;
  valenz = other.valenz;
  hanz = other.hanz;
  mult = other.mult;
  // Left out of both comparisons, yet copied so that a moved record still names its atom.
  atom = other.atom;
  return *this;
}

bool CAN_NUM_ATOM::operator<(const CAN_NUM_ATOM& other) const {
  if (name != other.name) return name < other.name;
  if (charge != other.charge) return charge < other.charge;
  if (radical != other.radical) return radical < other.radical;
  // Reached only on equal name, charge and radical: valenz 3, hanz 1 precedes valenz 4, hanz 0.
  if (valenz != other.valenz) return valenz < other.valenz;
  if (hanz != other.hanz) return hanz < other.hanz;
  return mult < other.mult;
}

bool CAN_NUM_ATOM::operator==(const CAN_NUM_ATOM& other) const {
  return name == other.name && charge == other.charge && radical == other.radical && valenz == other.valenz &&
         hanz == other.hanz && mult == other.mult;
}
