// Small KBF molecules written out by hand for the drawing tests.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace testing_support {

struct HeavyAtom {
  int type;
  int x, y;
  int h = 0, fv = 0;
};

struct MoleculeSketch {
  std::vector<std::pair<const char*, int>> types;  // name, valence
  std::vector<HeavyAtom> atoms;
  std::vector<std::tuple<int, int, int>> bonds;  // i, j, order
  std::vector<std::pair<int, int>> points;       // H/FV points in the record's order
  const char* name = "";
};

// The record of the sketch; the type counts are the atoms of each type, for "H" and "FV" the points.
inline void BuildMolecule(const MoleculeSketch& s, Molecule& m) {
  int hfv = 0, hydrogens = 0;
  for (const HeavyAtom& a : s.atoms) {
    hfv += a.h + a.fv;
    hydrogens += a.h;
  }
  m.allocate(static_cast<int>(s.types.size()), static_cast<int>(s.atoms.size()), hfv);
  m.setTypeC(static_cast<int>(s.types.size()));
  m.setAtomC(static_cast<int>(s.atoms.size()));
  m.setHC(hydrogens);
  m.setFVC(hfv - hydrogens);
  m.clearCtab();
  m.init2D();
  for (std::size_t t = 0; t < s.types.size(); ++t) {
    unsigned count = 0;
    const std::string name = s.types[t].first;
    for (const HeavyAtom& a : s.atoms) {
      if (name == "H") count += static_cast<unsigned>(a.h);
      else if (name == "FV") count += static_cast<unsigned>(a.fv);
      else if (a.type == static_cast<int>(t)) ++count;
    }
    m.typeList()[static_cast<int>(t)].set(s.types[t].first, s.types[t].second, 0, count);
  }
  for (std::size_t i = 0; i < s.atoms.size(); ++i) {
    const HeavyAtom& a = s.atoms[i];
    m.atom(static_cast<int>(i)).set(a.type, a.h, a.fv);
    m.atom2D(static_cast<int>(i)).set(static_cast<int16_t>(a.x), static_cast<int16_t>(a.y));
  }
  for (const auto& [i, j, order] : s.bonds) m.Ctab(i, j).order = static_cast<uint32_t>(order);
  for (std::size_t k = 0; k < s.points.size(); ++k) {
    m.HFV2D(static_cast<int>(k)).set(static_cast<int16_t>(s.points[k].first), static_cast<int16_t>(s.points[k].second));
  }
  m.setMolName(s.name);
}

}  // namespace testing_support
