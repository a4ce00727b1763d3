/*
 * Exercises the molecular graph, its neighbour lists and the cloning pointer through small
 * hand-built graphs and a long random edit run. A bond is visible both through GetBond and through
 * the rows of its two atoms, and a shared checker compares these views after edits. Other tests
 * pin row order, renumbering after an atom is removed, the serialized bytes, and deep copies. The
 * random run repeats every edit on a plain adjacency matrix and compares the two at the end.
 */
#include "molgraph/molecular_graph.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace karven4 {
namespace {

using Rows = std::vector<std::vector<int>>;

// Every invariant the graph promises, checked from scratch.
template <class A, class B>
void ExpectConsistent(const MolecularGraph<A, B>& g) {
  const int n = g.AtomCount();
  ASSERT_EQ(g.NghbHood().Size(), n);
  ASSERT_EQ(static_cast<int>(g.NghbHood().bonds.size()), n);
  for (int i = 0; i < n; ++i) {
    const auto& row = g.Neighbours(i);
    ASSERT_EQ(row.size(), g.NeighbourBonds(i).size());
    for (int j = 0; j < n; ++j) {
      ASSERT_EQ(g.GetBond(i, j).Value(), g.GetBond(j, i).Value());
      // Counting instead of searching also catches a neighbour that is listed twice.
      const int listed = static_cast<int>(std::count(row.begin(), row.end(), j));
      ASSERT_EQ(listed, g.GetBond(i, j).Value() != 0 ? 1 : 0) << i << "-" << j;
    }
    for (size_t k = 0; k < row.size(); ++k) {
      ASSERT_NE(row[k], i);
      // Position k must mean the same bond in both lists, so any reordering of a row has to move
      // its bonds too.
      ASSERT_EQ(g.NeighbourBonds(i)[k].Value(), g.GetBond(i, row[k]).Value());
    }
  }
}

// Builds the chain C=N-C. Each x coordinate equals the atom's original index, so a test can tell
// which atom ended up where after a removal.
MolGraph Path3() {
  MolGraph g;
  for (int k = 0; k < 3; ++k) {
    const int i = g.AddAtom(Atom(k == 1 ? "N" : "C", 0, 0));
    g.SetCoord2D(i, {double(k), 0.5});
    g.SetCoord3D(i, {double(k), 1.0, 2.0});
  }
  g.AddBond(0, 1, Bond(2));
  g.AddBond(1, 2, Bond(1));
  return g;
}

TEST(MolecularGraph, BuildingAndCounting) {
  MolGraph g;
  EXPECT_EQ(g.AddAtom(Atom()), 0);
  EXPECT_EQ(g.AddAtom(Atom()), 1);
  EXPECT_EQ(g.GetBond(0, 1).Value(), 0);
  EXPECT_EQ(g.BondCount(), 0);
  // A bond of value 0 counts as no bond: neither the count nor the rows may change.
  g.AddBond(0, 1, Bond(0));
  EXPECT_EQ(g.BondCount(), 0);
  EXPECT_TRUE(g.Neighbours(0).empty());

  MolGraph p = Path3();
  EXPECT_EQ(p.Neighbours(1), (std::vector<int>{0, 2}));
  EXPECT_EQ(p.BondOrderSum(1), 3);
  EXPECT_EQ(p.BondCount(), 2);
  ExpectConsistent(p);
}

TEST(MolecularGraph, ChangeBondMovesTheBondToTheRowEnds) {
  MolGraph g = Path3();
  g.ChangeBond(0, 1, Bond(1));
  // The row was {0, 2}. Changing bond 0-1 takes out entry 0 and appends it again, which gives {2,
  // 0}. Code that relies on row order must expect this.
  EXPECT_EQ(g.Neighbours(1), (std::vector<int>{2, 0}));
  EXPECT_EQ(g.NeighbourBonds(1)[1].Value(), 1);
  EXPECT_EQ(g.GetBond(0, 1).Value(), 1);
  ExpectConsistent(g);
  // ChangeBond covers the edge cases too: value 0 deletes the bond, and a nonzero value on the
  // unbonded pair 0-2 below creates one.
  g.ChangeBond(0, 1, Bond(0));
  EXPECT_EQ(g.Neighbours(1), (std::vector<int>{2}));
  EXPECT_TRUE(g.Neighbours(0).empty());
  EXPECT_EQ(g.BondCount(), 1);
  g.ChangeBond(0, 2, Bond(3));
  EXPECT_EQ(g.Neighbours(2), (std::vector<int>{1, 0}));
  ExpectConsistent(g);
}

TEST(MolecularGraph, RemoveAtomRenumbers) {
  MolGraph middle = Path3();
  middle.RemoveAtom(1);
  ASSERT_EQ(middle.AtomCount(), 2);
  EXPECT_STREQ(middle.GetAtom(1).Symbol(), "C");
  // The old atom 2 has moved down to index 1 and brought its coordinate 2.0 along.
  EXPECT_EQ(middle.GetCoord2D(1).x, 2.0);
  EXPECT_EQ(middle.BondCount(), 0);
  EXPECT_TRUE(middle.Neighbours(0).empty());
  EXPECT_TRUE(middle.Neighbours(1).empty());
  ExpectConsistent(middle);

  MolGraph first = Path3();
  first.RemoveAtom(0);
  ASSERT_EQ(first.AtomCount(), 2);
  EXPECT_STREQ(first.GetAtom(0).Symbol(), "N");
  // The old bond 1-2 is now 0-1, so the stored neighbour numbers must drop by one along with the
  // atoms.
  EXPECT_EQ(first.Neighbours(0), (std::vector<int>{1}));
  EXPECT_EQ(first.Neighbours(1), (std::vector<int>{0}));
  EXPECT_EQ(first.GetBond(0, 1).Value(), 1);
  EXPECT_EQ(first.GetCoord2D(0).x, 1.0);
  EXPECT_EQ(first.GetCoord3D(1).x, 2.0);
  ExpectConsistent(first);

  // A star: no former neighbour keeps an entry of the removed centre, and the
  // neighbour lists' own removal gives the same rows.
  MolGraph star;
  for (int k = 0; k < 6; ++k) star.AddAtom(Atom("C", 0, 0));
  star.AddBond(4, 0, Bond(1));
  star.AddBond(2, 1, Bond(1));
  for (int k : {0, 3, 5}) star.AddBond(2, k, Bond(k == 3 ? 2 : 1));
  star.ChangeBond(2, 1, Bond(3));
  // Copy the rows before star loses its centre, so that both removals start from the same state.
  // Only bond 4-0 survives; atom 4 becomes 3, which gives the pair 0-3 expected below. The rows
  // are compared as vectors, so their order counts as well.
  NghbHoodList<Bond> rows = star.NghbHood();
  rows.RemoveAtom(2);
  star.RemoveAtom(2);
  ExpectConsistent(star);
  EXPECT_EQ(star.BondCount(), 1);
  EXPECT_EQ(star.NghbHood().neighbours, rows.neighbours);
  EXPECT_EQ(star.Neighbours(0), (std::vector<int>{3}));
  EXPECT_EQ(star.Neighbours(3), (std::vector<int>{0}));
}

TEST(MolecularGraph, RemoveLastBondRestoresExactly) {
  MolGraph g = Path3();
  std::ostringstream before;
  g.Serialize(before);
  const Rows rows = g.NghbHood().neighbours;
  g.AddBond(2, 0, Bond(1));
  // This undoes the AddBond just before it, for the same pair. Both the serialized bytes and the
  // row order must come back exactly, so that add and undo can be nested.
  g.RemoveLastBond(2, 0);
  std::ostringstream after;
  g.Serialize(after);
  EXPECT_EQ(before.str(), after.str());
  EXPECT_EQ(g.NghbHood().neighbours, rows);
  g.RemoveBond(0, 2);  // no bond there: nothing happens
  EXPECT_EQ(g.NghbHood().neighbours, rows);
  g.RemoveBond(1, 0);
  EXPECT_EQ(g.Neighbours(1), (std::vector<int>{2}));
  ExpectConsistent(g);
  g.RemoveAllBonds();
  EXPECT_EQ(g.BondCount(), 0);
  EXPECT_EQ(g.AtomCount(), 3);
  ExpectConsistent(g);
}

TEST(MolecularGraph, SerializeBytesOfFormaldehydeSkeleton) {
  MolGraph g;
  g.AddAtom(Atom("C", 0, 0));
  g.AddAtom(Atom("O", 0, 0));
  g.AddBond(0, 1, Bond(2));
  std::ostringstream out;
  g.Serialize(out);
  // The length 17 is passed explicitly because the literal contains zero bytes, and a constructor
  // without a length would stop at the first one.
  const std::string expected("\x02\x00\x00\x00"
                             "\x05\x00\x00\x00"
                             "\x07\x00\x00\x00"
                             "\x01\x01\x00\x02"
                             "\x00",
                             17);
  EXPECT_EQ(out.str(), expected);

  MolGraph ion;  // a charged radical with a neighbour index above 255
  // Atom 299 does not fit in one byte: 299 = 1 * 256 + 43, stored low byte first as 2b 01.
  for (int k = 0; k < 300; ++k) ion.AddAtom(Atom("C", 0, 0));
  ion.SetAtom(Atom("N", 1, 1), 0);
  ion.AddBond(0, 299, Bond(1));
  std::ostringstream out2;
  ion.Serialize(out2);
  const std::string bytes = out2.str();
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x2c\x01\x00\x00\x06\x00\x01\x01", 8));
  EXPECT_EQ(bytes.substr(4 + 4 * 300, 5), std::string("\x01\x2b\x01\x01\x00", 5));
  // Four bytes for the atom count, four per atom, four for the row of atom 0 and one for each of
  // the other 299 rows. Atom 299 thus does not repeat its bond to atom 0: a bond is written once,
  // from its lower-numbered end.
  EXPECT_EQ(bytes.size(), 4u + 4 * 300 + 4 + 299);
}

TEST(MolecularGraph, CopiesAreDeepAndSelfAssignmentIsANoOp) {
  MolGraph g = Path3();
  g.SetName("amine");
  MolGraph copy(g);
  copy.SetAtom(Atom("O", 0, 0), 1);
  copy.AddBond(0, 2, Bond(1));
  EXPECT_STREQ(g.GetAtom(1).Symbol(), "N");
  EXPECT_EQ(g.BondCount(), 2);
  EXPECT_EQ(copy.Name(), "amine");
  MolGraph& self = g;
  // Source and target are the same object here. An assignment that cleared its target first would
  // lose the atoms it is about to copy.
  g = self;
  EXPECT_EQ(g.BondCount(), 2);
  EXPECT_STREQ(g.GetAtom(1).Symbol(), "N");
  g.Clear();
  // Clear restarts numbering at 0 and drops the name as well as the atoms.
  EXPECT_EQ(g.AddAtom(Atom()), 0);
  EXPECT_EQ(g.Name(), "");
  EXPECT_EQ(g.AtomCount(), 1);
}

TEST(MolecularGraph, SetAtomCountThenSetAtom) {
  MolGraph g;
  g.Reserve(4);
  g.SetAtomCount(3);
  // SetAtomCount creates numbered slots without atoms, so each slot needs a SetAtom before its
  // atom is read.
  EXPECT_FALSE(g.HasAtom(2));
  for (int i = 0; i < 3; ++i) g.SetAtom(Atom("O", 0, 0), i);
  g.AddBond(0, 2, Bond(1));
  ExpectConsistent(g);
  // Growing the graph must keep existing bonds and start the new pairs at 0. The checker reads
  // only bonds and rows, so the new slots need no atoms for it.
  g.SetAtomCount(5);
  EXPECT_EQ(g.GetBond(0, 2).Value(), 1);
  EXPECT_EQ(g.GetBond(4, 0).Value(), 0);
  ExpectConsistent(g);
}

TEST(MolecularGraph, PatternGraphCountsBondTypesAndHydrogenTypes) {
  PatternGraph p;
  p.AddAtom(AtomTypeStd("C", 0, 0));
  p.AddAtom(AtomTypeStd("H", 0, 0));
  AtomTypeMulti hh;
  hh.Append(Atom("H", 0, 0));
  hh.Append(Atom("H", 0, 0));
  p.AddAtom(hh);
  p.AddAtom(AtomTypeAny());
  p.AddAtom(AtomTypeAny());
  p.AddBond(0, 1, BondType(BondType::kSingle | BondType::kDouble));
  p.AddBond(0, 2, BondType(BondType::kAromatic));
  p.AddBond(0, 3, BondType(BondType::kTriple | BondType::kAromatic));
  p.AddBond(0, 4, BondType(BondType::kDouble));
  // In bond order: single|double adds 1, aromatic alone 4, triple|aromatic 3 and double 2. In both
  // combined types the smaller value is the one counted.
  EXPECT_EQ(p.BondOrderSum(0), 1 + 4 + 3 + 2);
  // Just one neighbour counts, although the multi type at atom 2 lists nothing but hydrogen.
  EXPECT_EQ(p.HydrogenNeighbours(0), 1);
  PatternGraph copy(p);
  EXPECT_TRUE(copy.GetAtom(2).IsEqual(hh));
  std::ostringstream out;
  p.Serialize(out);
  EXPECT_EQ(out.str().substr(0, 4), std::string("\x05\x00\x00\x00", 4));
  EXPECT_EQ(out.str().substr(4, 6), std::string("\x02\x05\x00\x00\x00\x02", 6));
}

// Random edits against a plain adjacency model.
TEST(MolecularGraph, RandomEditsKeepTheInvariants) {
  std::mt19937 rng(7);
  MolGraph g;
  std::vector<std::vector<int>> model;
  for (int step = 0; step < 3000; ++step) {
    const int n = g.AtomCount();
    const int op = static_cast<int>(rng() % 10);
    // Two atoms are the minimum for the edits below, which need distinct i and j.
    if (n < 2 || op == 0) {
      g.AddAtom(Atom(static_cast<int>(rng() % 8), 0, 0));
      // The matrix stays square: each old row gets a column, then a row of n + 1 zeros is added.
      for (auto& row : model) row.push_back(0);
      model.emplace_back(static_cast<size_t>(n + 1), 0);
      continue;
    }
    const int i = static_cast<int>(rng() % n);
    int j = static_cast<int>(rng() % n);
    if (op == 1 && n > 3) {
      g.RemoveAtom(i);
      model.erase(model.begin() + i);
      // Erasing row i and then column i mirrors the renumbering, since later atoms move down by
      // one in both directions.
      for (auto& row : model) row.erase(row.begin() + i);
      continue;
    }
    if (i == j) j = (j + 1) % n;
    const int v = static_cast<int>(rng() % 4);
    if (op < 5) {
      // AddBond is called only for unbonded pairs. The model changes on the next line, so both
      // tests see the same old value; v may be 0, which must add nothing.
      if (model[i][j] == 0) g.AddBond(i, j, Bond(v));
      if (model[i][j] == 0) model[i][j] = model[j][i] = v;
    } else if (op < 8) {
      g.ChangeBond(i, j, Bond(v));
      model[i][j] = model[j][i] = v;
    } else {
      g.RemoveBond(i, j);
      model[i][j] = model[j][i] = 0;
    }
  }
  ExpectConsistent(g);
  for (int i = 0; i < g.AtomCount(); ++i) {
    for (int j = 0; j < g.AtomCount(); ++j) ASSERT_EQ(g.GetBond(i, j).Value(), model[i][j]);
  }
}

TEST(NghbHoodList, SortNeighboursMovesBondsAlong) {
  NghbHoodList<Bond> rows(1);
  // Neighbour 1 appears twice, with bonds 1 and 2. They must come out in that order, and bond 4
  // must follow neighbour 4 to the end.
  rows.neighbours[0] = {4, 1, 3, 1};
  rows.bonds[0] = {Bond(4), Bond(1), Bond(3), Bond(2)};
  rows.SortNeighbours();
  EXPECT_EQ(rows.neighbours[0], (std::vector<int>{1, 1, 3, 4}));
  EXPECT_EQ(rows.bonds[0][0].Value(), 1);
  EXPECT_EQ(rows.bonds[0][1].Value(), 2);
  EXPECT_EQ(rows.bonds[0][3].Value(), 4);
}

TEST(ClonePtr, CopiesNullAndObjects) {
  ClonePtr<Atom> empty;
  ClonePtr<Atom> copy(empty);
  EXPECT_FALSE(copy);
  ClonePtr<Atom> v{AtomV("N", 4, 0, 1)};
  ClonePtr<Atom> w(v);
  // The copy must keep the dynamic type: copying through Atom alone would slice off the AtomV
  // part.
  ASSERT_NE(dynamic_cast<AtomV*>(w.Get()), nullptr);
  EXPECT_NE(w.Get(), v.Get());
  w = empty;
  EXPECT_FALSE(w);
  w = v;
  w = w;
  EXPECT_EQ(w->Packed(), v->Packed());
  w.Reset();
  EXPECT_FALSE(w);
  std::vector<ClonePtr<AtomType>> a, b;
  a.emplace_back(AtomTypeStd("N", 0, 0));
  a.emplace_back(AtomTypeStd("N", 0, 0));
  b.emplace_back(AtomTypeStd("N", 0, 0));
  b.emplace_back(AtomTypeAny());
  // Multiplicity matters: both N entries of a would find a partner in b if the single N there
  // could be used twice. The any type does not stand in for N either.
  EXPECT_FALSE(EqualAsMultisets(a, b));
  b[1].Set(AtomTypeStd("N", 0, 0));
  EXPECT_TRUE(EqualAsMultisets(a, b));
}

}  // namespace
}  // namespace karven4
