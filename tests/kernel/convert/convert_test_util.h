// Helpers of the conversion tests: comparing KBF records field by field and
// building the kernel molecule a conversion from a KBF record must give.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "kernel/molecule/molecule.h"
#include "kernel/molecule/molecule_builder.h"

namespace convert_test {

// Every field a reader can see, the types in list order.
inline void ExpectSameRecord(const Molecule& a, const Molecule& b) {
  ASSERT_EQ(a.typeC(), b.typeC());
  ASSERT_EQ(a.atomC(), b.atomC());
  EXPECT_EQ(a.hydrogenC(), b.hydrogenC());
  EXPECT_EQ(a.freeValC(), b.freeValC());
  EXPECT_STREQ(a.molName(), b.molName());
  EXPECT_EQ(a.getEnergy(), b.getEnergy());
  for (int t = 0; t < static_cast<int>(a.typeC()); ++t) {
    EXPECT_STREQ(a.atomType(t).name(), b.atomType(t).name()) << "type " << t;
    EXPECT_EQ(a.atomType(t).valence, b.atomType(t).valence) << "type " << t;
    EXPECT_EQ(a.atomType(t).bracket, b.atomType(t).bracket) << "type " << t;
    EXPECT_EQ(a.atomType(t).count, b.atomType(t).count) << "type " << t;
  }
  const int n = static_cast<int>(a.atomC());
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(a.atom(i).type, b.atom(i).type) << "atom " << i;
    EXPECT_EQ(a.atom(i).h, b.atom(i).h) << "atom " << i;
    EXPECT_EQ(a.atom(i).fv, b.atom(i).fv) << "atom " << i;
    for (int j = i + 1; j < n; ++j) EXPECT_EQ(a.Ctab(i, j).order, b.Ctab(i, j).order) << i << "-" << j;
  }
  ASSERT_EQ(a.has2D(), b.has2D());
  ASSERT_EQ(a.has3D(), b.has3D());
  const int slots = static_cast<int>(a.hydrogenC() + a.freeValC());
  for (int p = 0; p < n + slots; ++p) {
    if (a.has2D()) {
      const AtomXY& pa = p < n ? a.atom2D(p) : a.HFV2D(p - n);
      const AtomXY& pb = p < n ? b.atom2D(p) : b.HFV2D(p - n);
      EXPECT_EQ(pa.x, pb.x) << "2D point " << p;
      EXPECT_EQ(pa.y, pb.y) << "2D point " << p;
    }
    if (a.has3D()) {
      const AtomXYZ& pa = p < n ? a.atom3D(p) : a.HFV3D(p - n);
      const AtomXYZ& pb = p < n ? b.atom3D(p) : b.HFV3D(p - n);
      EXPECT_EQ(pa.x, pb.x) << "3D point " << p;
      EXPECT_EQ(pa.y, pb.y) << "3D point " << p;
      EXPECT_EQ(pa.z, pb.z) << "3D point " << p;
    }
  }
}

// The same molecule whatever the order of the type list: per atom the name
// and valence of its type, its hydrogens and free valences; the bonds.
inline void ExpectSameMoleculeAnyTypeOrder(const Molecule& a, const Molecule& b) {
  ASSERT_EQ(a.atomC(), b.atomC());
  EXPECT_EQ(a.hydrogenC(), b.hydrogenC());
  EXPECT_EQ(a.freeValC(), b.freeValC());
  EXPECT_STREQ(a.molName(), b.molName());
  EXPECT_EQ(a.getEnergy(), b.getEnergy());
  const int n = static_cast<int>(a.atomC());
  for (int i = 0; i < n; ++i) {
    EXPECT_STREQ(a.TypeOfAtom(i).name(), b.TypeOfAtom(i).name()) << "atom " << i;
    EXPECT_EQ(a.TypeOfAtom(i).valence, b.TypeOfAtom(i).valence) << "atom " << i;
    EXPECT_EQ(a.atom(i).h, b.atom(i).h) << "atom " << i;
    EXPECT_EQ(a.atom(i).fv, b.atom(i).fv) << "atom " << i;
    for (int j = i + 1; j < n; ++j) EXPECT_EQ(a.Ctab(i, j).order, b.Ctab(i, j).order) << i << "-" << j;
  }
}

struct Atom2 {
  std::string name;
  int hydrogens = 0;
  int open = 0;  // open valences on top of the bonds
};

// The kernel molecule as a conversion from a KBF record gives it: bonds in
// the order of their lower and then their higher atom, charges and radicals
// off, `valence_hist` by the total valence of each atom (hydrogens in entry 1).
inline void BuildFromRecordView(MOLECULE& mol, const std::string& name, const std::vector<Atom2>& atoms,
                                std::vector<molecule_test::BondSpec> bonds) {
  for (auto& b : bonds)
    if (b.a > b.b) std::swap(b.a, b.b);
  std::sort(bonds.begin(), bonds.end(),
            [](const auto& x, const auto& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  std::vector<molecule_test::AtomSpec> specs;
  for (const Atom2& a : atoms) specs.push_back({a.name, a.hydrogens});
  molecule_test::Build(mol, name, specs, bonds);
  const int n = static_cast<int>(atoms.size());
  int largest = 0, max_valenz = 0;
  for (int i = 1; i <= n; ++i) {
    mol.valenz(KPOS, i) = static_cast<int8_t>(mol.valenz(KPOS, i) + atoms[static_cast<size_t>(i - 1)].open);
    max_valenz = std::max<int>(max_valenz, mol.valenz(KPOS, i));
    largest = std::max(largest, mol.hanz(KPOS, i) + mol.valenz(KPOS, i));
  }
  mol.max_valenz = static_cast<int16_t>(max_valenz);
  const int size = std::max(largest, mol.h_anz > 0 ? 1 : 0);
  mol.valence_hist.FREE();
  mol.valence_hist.ReAlloc(KPOS, size);
  mol.valence_hist.x1_used = size;
  for (int i = 1; i <= n; ++i) {
    const int v = mol.hanz(KPOS, i) + mol.valenz(KPOS, i);
    if (v != 0) ++mol.valence_hist(KPOS, v);
  }
  if (mol.h_anz > 0) mol.valence_hist(KPOS, 1) = static_cast<int16_t>(mol.valence_hist(KPOS, 1) + mol.h_anz);
}

}  // namespace convert_test
