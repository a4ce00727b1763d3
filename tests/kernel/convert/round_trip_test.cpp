// Kernel molecules through KBF records and a KBF list and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "convert_test_util.h"
#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/molecule/molecule.h"
#include "kernel/molecule/molecule_builder.h"
#include "support/temp_dir_test.h"

namespace {

using convert_test::Atom2;
using molecule_test::BondSpec;

// A random molecule: 1 to 24 heavy atoms of a few elements (one with a long
// name), hydrogens, bonds of multiplicity 1 to 3 in no particular order
// (possibly several components), and some open valences.
struct RandomMolecule {
  std::string name;
  std::vector<Atom2> atoms;
  std::vector<BondSpec> bonds;
};

RandomMolecule MakeRandom(std::mt19937& rng, int index) {
  static const char* const kNames[] = {"C", "C", "C", "N", "O", "S", "P", "Cl", "Si", "Br", "Xyzzy_long_name"};
  RandomMolecule m;
  m.name = "random " + std::to_string(index);
  const int n = std::uniform_int_distribution<int>(1, 24)(rng);
  for (int i = 0; i < n; ++i) {
    Atom2 a;
    a.name = kNames[std::uniform_int_distribution<int>(0, 10)(rng)];
    a.hydrogens = std::uniform_int_distribution<int>(0, 4)(rng);
    a.open = std::uniform_int_distribution<int>(0, 5)(rng) == 0 ? std::uniform_int_distribution<int>(1, 2)(rng) : 0;
    m.atoms.push_back(a);
  }
  std::bernoulli_distribution bonded(std::min(1.0, 2.5 / n));
  std::discrete_distribution<int> multiplicity({0, 6, 2, 1});
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (bonded(rng))
        m.bonds.push_back(std::uniform_int_distribution<int>(0, 1)(rng) ? BondSpec{i, j, multiplicity(rng)}
                                                                        : BondSpec{j, i, multiplicity(rng)});
  std::shuffle(m.bonds.begin(), m.bonds.end(), rng);
  return m;
}

// The same molecule with its atoms renumbered: the same types, likely
// first used in another order.
RandomMolecule Renumbered(const RandomMolecule& m, std::mt19937& rng, int index) {
  const int n = static_cast<int>(m.atoms.size());
  std::vector<int> to(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) to[static_cast<size_t>(i)] = i + 1;
  std::shuffle(to.begin(), to.end(), rng);
  RandomMolecule r;
  r.name = "renumbered " + std::to_string(index);
  r.atoms.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    r.atoms[static_cast<size_t>(to[static_cast<size_t>(i)] - 1)] = m.atoms[static_cast<size_t>(i)];
  for (const BondSpec& b : m.bonds)
    r.bonds.push_back({to[static_cast<size_t>(b.a - 1)], to[static_cast<size_t>(b.b - 1)], b.mult});
  return r;
}

// The kernel molecule as a producer fills it: bonds in the given order.
void ToKernel(const RandomMolecule& m, MOLECULE& mol) {
  std::vector<molecule_test::AtomSpec> specs;
  for (const Atom2& a : m.atoms) specs.push_back({a.name, a.hydrogens});
  molecule_test::Build(mol, m.name, specs, m.bonds);
  int max_valenz = 0;
  for (int i = 1; i <= static_cast<int>(m.atoms.size()); ++i) {
    mol.valenz(KPOS, i) = static_cast<int8_t>(mol.valenz(KPOS, i) + m.atoms[static_cast<size_t>(i - 1)].open);
    max_valenz = std::max<int>(max_valenz, mol.valenz(KPOS, i));
  }
  mol.max_valenz = static_cast<int16_t>(max_valenz);
}

// The multiset of (name, valence, count) of a record's types.
std::map<std::tuple<std::string, int, unsigned>, int> TypeSet(const Molecule& r) {
  std::map<std::tuple<std::string, int, unsigned>, int> out;
  for (int t = 0; t < static_cast<int>(r.typeC()); ++t)
    ++out[{r.atomType(t).name(), r.atomType(t).valence, r.atomType(t).count}];
  return out;
}

class RoundTrip : public testing_support::TempDirTest {};

TEST_F(RoundTrip, TwoHundredRandomMoleculesThroughAKbfList) {
  std::mt19937 rng(20240611);
  std::vector<RandomMolecule> molecules;
  for (int k = 0; k < 200; ++k)
    molecules.push_back(k % 4 == 3 ? Renumbered(molecules.back(), rng, k) : MakeRandom(rng, k));

  // Kernel molecules into records, appended as the dialogs do (mode 15).
  std::vector<Molecule> written(molecules.size());
  int blocks = 0;
  int reordered = 0;
  {
    KBF list;
    list.open("random.kbf", 15);
    ASSERT_EQ(list.fail(), 0);
    for (size_t k = 0; k < molecules.size(); ++k) {
      MOLECULE mol;
      ToKernel(molecules[k], mol);
      ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, written[k])) << k;
      list.addMolecule(written[k]);
      ASSERT_EQ(list.fail(), 0) << k;
      // A new block exactly when the types differ from the last molecule's.
      if (k == 0 || TypeSet(written[k]) != TypeSet(written[k - 1])) ++blocks;
      if (k % 4 == 3 && std::string(written[k].atomType(0).name()) != written[k - 1].atomType(0).name()) ++reordered;
    }
    EXPECT_EQ(list.blockC(), blocks);
    EXPECT_EQ(list.molC(), molecules.size());
  }
  // Renumbered copies that list their types in another order share the block.
  EXPECT_GT(reordered, 10);
  EXPECT_LE(blocks, 150);

  // Read back by a fresh store, into kernel molecules.
  KBF list;
  list.open("random.kbf", 9);
  ASSERT_EQ(list.fail(), 0);
  ASSERT_EQ(list.molC(), molecules.size());
  for (size_t k = 0; k < molecules.size(); ++k) {
    SCOPED_TRACE("molecule " + std::to_string(k));
    Molecule read;
    list.getMolecule(k, read);
    ASSERT_EQ(list.fail(), 0);
    convert_test::ExpectSameMoleculeAnyTypeOrder(read, written[k]);
    MOLECULE back;
    ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(read, back));
    MOLECULE want;
    convert_test::BuildFromRecordView(want, molecules[k].name, molecules[k].atoms, molecules[k].bonds);
    EXPECT_TRUE(back == want);
    // The parts the acceptance names, spelt out: graph, hydrogens, free valences.
    const int n = static_cast<int>(molecules[k].atoms.size());
    ASSERT_EQ(back.HeavyAtoms(), n);
    std::vector<int> ends(static_cast<size_t>(n) + 1, 0);
    int bonds = 0;
    for (int i = 1; i <= n; ++i) {
      for (int p = 1; p <= back.nb.X2Used(KPOS, i); ++p) {
        const int j = back.nb(KPOS, i, p);
        const int m = back.mult(KPOS, i, p);
        const BondSpec fwd{i, j, m}, rev{j, i, m};
        const auto same = [](const BondSpec& x, const BondSpec& y) {
          return x.a == y.a && x.b == y.b && x.mult == y.mult;
        };
        EXPECT_TRUE(std::any_of(molecules[k].bonds.begin(), molecules[k].bonds.end(),
                                [&](const BondSpec& b) { return same(b, fwd) || same(b, rev); }))
            << i << "-" << j << " (" << m << ")";
        ends[static_cast<size_t>(i)] += m;
        ends[static_cast<size_t>(j)] += m;
        ++bonds;
      }
    }
    EXPECT_EQ(bonds, static_cast<int>(molecules[k].bonds.size()));
    for (int i = 1; i <= n; ++i) {
      const Atom2& a = molecules[k].atoms[static_cast<size_t>(i - 1)];
      EXPECT_STREQ(back.atom_names(KPOS, i).Text(), a.name.c_str());
      EXPECT_EQ(back.hanz(KPOS, i), a.hydrogens);
      EXPECT_EQ(back.valenz(KPOS, i) - ends[static_cast<size_t>(i)], a.open) << "open valences of " << i;
    }
  }
}

TEST(RoundTripInMemory, TwoDimensionalPointsComeBackUnchanged) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coordinate(-32768, 32767);
  for (int k = 0; k < 50; ++k) {
    MOLECULE mol;
    ToKernel(MakeRandom(rng, k), mol);
    // A row per hydrogen and per open valence: valenz + hanz less the bond
    // ends, summed over the atoms.
    int slots = 0;
    for (int i = 1; i <= mol.HeavyAtoms(); ++i) {
      slots += mol.hanz(KPOS, i) + mol.valenz(KPOS, i);
      for (int p = 1; p <= mol.nb.X2Used(KPOS, i); ++p) slots -= 2 * mol.mult(KPOS, i, p);
    }
    std::vector<std::vector<int>> heavy, h;
    for (int i = 0; i < mol.HeavyAtoms(); ++i) heavy.push_back({coordinate(rng), coordinate(rng)});
    for (int s = 0; s < slots; ++s) h.push_back({coordinate(rng), coordinate(rng)});
    molecule_test::SetCoordinates(mol, 2, heavy, h);
    Molecule r;
    ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, r));
    MOLECULE back;
    ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(r, back));
    ASSERT_TRUE(back.with_2d);
    EXPECT_TRUE(back.xy == mol.xy) << k;
    EXPECT_TRUE(back.h_xy == mol.h_xy) << k;
  }
}

TEST(RoundTripInMemory, ThreeDimensionalPointsAreScaledTogether) {
  // Points of -100..100 on every axis come back as -5000..5000: 50 per unit
  // on all three axes alike.
  MOLECULE mol;
  molecule_test::Build(mol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  molecule_test::SetCoordinates(mol, 3, {{-100, 0, 10}, {0, 100, 20}, {30, -40, 50}},
                                {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {-1, -2, -3}, {-4, -5, -6}, {-7, -8, -9}});
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, r));
  MOLECULE back;
  ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(r, back));
  ASSERT_TRUE(back.with_3d);
  for (int i = 1; i <= 3; ++i)
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(back.xyz(KPOS, i, d), 50 * mol.xyz(KPOS, i, d)) << i << "," << d;
  for (int k = 1; k <= 6; ++k)
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(back.h_xyz(KPOS, k, d), 50 * mol.h_xyz(KPOS, k, d)) << k << "," << d;
}

}  // namespace
