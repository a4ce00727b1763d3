// Appending to KBF lists and reading the records back.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "kbf/kbf.h"
#include "kbf/kbf_test_util.h"
#include "support/temp_dir_test.h"

namespace {

using namespace kbf_test;

class KbfAppendTest : public testing_support::TempDirTest {};

MolDesc Ethane() {
  MolDesc s;
  s.types = {{"C", 4}, {"H", 1}};
  // An atom is given as type, hydrogens and free valences; 3 hydrogens and the single bond use up
  // carbon's valence of 4.
  s.atoms = {{0, 3, 0}, {0, 3, 0}};
  s.bonds = {{0, 1}};
  s.name = "ethane";
  return s;
}

// Dimethyl ether, C2H6O like ethanol, its types listed H, O, C.
MolDesc DimethylEtherReordered() {
  MolDesc s;
  s.types = {{"H", 1}, {"O", 2}, {"C", 4}};
  s.atoms = {{2, 3, 0}, {1, 0, 0}, {2, 3, 0}};
  s.bonds = {{0, 1}, {1, 2}};
  s.name = "dimethyl ether";
  s.energy = 0.5f;
  return s;
}

// The same description with its types listed in the order `order` (new position k
// holds old type order[k]).
MolDesc WithTypeOrder(MolDesc s, const std::vector<int>& order) {
  // `order` must be a permutation of the type positions. Order {2, 1, 0} on H, O, C gives C, O, H,
  // and an atom of old type 2 becomes type 0.
  std::vector<TypeDesc> types;
  std::vector<int> new_of_old(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    types.push_back(s.types[static_cast<size_t>(order[k])]);
    // The inverse of `order`: atoms hold old positions, so they need the way from old to new.
    new_of_old[static_cast<size_t>(order[k])] = static_cast<int>(k);
  }
  s.types = types;
  for (AtomDesc& a : s.atoms) a.type = new_of_old[static_cast<size_t>(a.type)];
  return s;
}

Molecule Make(const MolDesc& s) {
  Molecule m;
  Build(s, m);
  return m;
}

// "list.kbf" holding methane alone, written in mode 15 and closed; its bytes.
Bytes WriteMethaneList() {
  {
    // The scope ends the store before the file is read, so the bytes returned are those of a
    // finished file.
    KBF store;
    store.open("list.kbf", 15);
    store.addMolecule(Make(Methane()));
  }
  return ReadBytes("list.kbf");
}

TEST_F(KbfAppendTest, SameTypesStayInOneBlock) {
  KBF store;
  store.open("list.kbf", 15);
  store.addMolecule(Make(Methane()));
  MolDesc second = Methane();
  second.name = "second";
  second.energy = 7.0f;
  store.addMolecule(Make(second));
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(store.molC(), 2u);
  EXPECT_EQ(store.blockC(), 1);
  store.close();
  const Bytes b = ReadBytes("list.kbf");
  // One methane takes 12 bytes of file header, 80 of block header, 51 of record and 4 of offset
  // table, 147 in all. A second record in the same block adds just its 51 bytes.
  ASSERT_EQ(b.size(), 147u + 51u);
  EXPECT_EQ(BE32(b, 4), 1u);
  // The record goes where the table stood, at 143, and the table moves to 143 + 51 = 194. Its
  // single entry still points to the block at 12.
  EXPECT_EQ(BE32(b, 8), 194u);      // the table behind the second record
  EXPECT_EQ(BE32(b, 12 + 4), 2u);   // molecules in the block
  EXPECT_EQ(BE32(b, 194), 12u);
  store.open("list.kbf", 9);
  Molecule m;
  store.getMolecule(1, m);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(Difference(m, Make(second)), "");
  store.getMolecule(0, m);
  EXPECT_EQ(Difference(m, Make(Methane())), "");
}

TEST_F(KbfAppendTest, ReorderedTypesAreMappedIntoTheSameBlock) {
  KBF store;
  store.open("list.kbf", 15);
  store.addMolecule(Make(Ethanol()));
  store.addMolecule(Make(DimethylEtherReordered()));
  ASSERT_EQ(store.fail(), 0);
  // Both molecules are C2H6O, so the different order of their types alone must not open a new
  // block.
  EXPECT_EQ(store.blockC(), 1);
  // Read back within the same store, then after reopening.
  Molecule m;
  store.getMolecule(1, m);
  ASSERT_EQ(store.fail(), 0);
  // The block's order C, O, H comes back, with the atoms mapped onto it.
  const Molecule expected = Make(WithTypeOrder(DimethylEtherReordered(), {2, 1, 0}));
  EXPECT_EQ(Difference(m, expected), "");
  store.close();
  const Bytes b = ReadBytes("list.kbf");
  // The block's first word is the length of its header and its third the length of one record, so
  // this skips the file header, the block header and ethanol's record.
  const size_t h = BE32(b, 12);
  const size_t r = BE32(b, 12 + 8);
  const size_t second = 12 + h + r;
  // C (entry 0) with 3 H and neighbour 1; O (entry 1) with 0 H and 0, 2.
  EXPECT_EQ(b[second], 0);
  // An atom takes 3 bytes followed by 4 bytes for each neighbour. The first carbon has one
  // neighbour, so the oxygen starts at byte 7 and its two neighbours stand at 10 and 14.
  EXPECT_EQ(b[second + 1], 3);
  EXPECT_EQ(BE32(b, second + 3), 1u);
  EXPECT_EQ(b[second + 7], 1);
  EXPECT_EQ(b[second + 8], 0);
  EXPECT_EQ(BE32(b, second + 10), 0u);
  EXPECT_EQ(BE32(b, second + 14), 2u);
  store.open("list.kbf", 9);
  store.getMolecule(1, m);
  EXPECT_EQ(Difference(m, expected), "");
  store.getMolecule(0, m);
  EXPECT_EQ(Difference(m, Make(Ethanol())), "");
}

TEST_F(KbfAppendTest, NewTypesOpenABlockAtTheOldTableOffset) {
  KBF store;
  store.open("list.kbf", 15);
  store.addMolecule(Make(Methane()));
  // Methane and ethane list the same types, C and H, but with different counts (1 and 4 against 2
  // and 6). A block is shared only when the counts agree too, so this opens a second one.
  store.addMolecule(Make(Ethane()));
  store.addMolecule(Make(Ethane()));
  store.addMolecule(Make(Methane()));  // the last block differs: a third block
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(store.blockC(), 3);
  EXPECT_EQ(store.molC(), 4u);
  store.close();
  const Bytes b = ReadBytes("list.kbf");
  ASSERT_EQ(BE32(b, 4), 3u);
  const size_t table = BE32(b, 8);
  // Three blocks give a table of three 4-byte offsets, and nothing may follow it.
  ASSERT_EQ(table + 12, b.size());
  EXPECT_EQ(BE32(b, table), 12u);
  EXPECT_EQ(BE32(b, table + 4), 143u);  // where methane's table stood
  const size_t ethane_r = BE32(b, 143 + 8);
  EXPECT_EQ(BE32(b, 143 + 4), 2u);
  // The third block starts behind the second one's 80-byte header and two ethane records of equal
  // length.
  EXPECT_EQ(BE32(b, table + 8), 143u + 80u + 2 * ethane_r);
  store.open("list.kbf", 9);
  const MolDesc order[] = {Methane(), Ethane(), Ethane(), Methane()};
  for (unsigned long n = 0; n < 4; ++n) {
    Molecule m;
    store.getMolecule(n, m);
    ASSERT_EQ(store.fail(), 0);
    EXPECT_EQ(Difference(m, Make(order[n])), "") << n;
  }
}

TEST_F(KbfAppendTest, AppendingAfterReopeningContinuesTheLastBlock) {
  {
    KBF store;
    store.open("list.kbf", 15);
    store.addMolecule(Make(Ethane()));
  }
  KBF store;
  store.open("list.kbf", 3);
  ASSERT_EQ(store.fail(), 0);
  // The block to compare with now comes from the file, not from an earlier call on this store.
  // Ethane must join it, leaving methane to open the second block.
  store.addMolecule(Make(Ethane()));
  store.addMolecule(Make(Methane()));
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(store.blockC(), 2);
  store.close();
  store.open("list.kbf", 9);
  EXPECT_EQ(store.molC(), 3u);
  Molecule m;
  store.getMolecule(2, m);
  EXPECT_EQ(Difference(m, Make(Methane())), "");
}

// Random molecules that keep the record's rules: every atom's hydrogens, free
// valences and bond orders add up to the valence of its type.
class RandomMolecules {
 public:
  // A fixed seed repeats the same molecules on each run with the same standard library, so a
  // failing molecule number can be reproduced.
  explicit RandomMolecules(unsigned seed) : rng_(seed) {}

  MolDesc Next() {
    // H and FV are not in the pool because they are added at the end, once it is known whether an
    // atom has any.
    static const TypeDesc kPool[] = {{"C", 4}, {"N", 3}, {"O", 2}, {"S", 6}, {"Cl", 1},
                                     {"(R)", 1, 1}, {"Xlongname15chr", 3}, {"B", 3}};
    MolDesc s;
    const int kinds = Pick(1, 4);
    std::vector<int> pool(std::size(kPool));
    for (size_t k = 0; k < pool.size(); ++k) pool[k] = static_cast<int>(k);
    // Taking the first `kinds` entries of a shuffled pool keeps a type from being listed twice,
    // which DifferenceUpToTypeOrder needs for a one-to-one match.
    std::shuffle(pool.begin(), pool.end(), rng_);
    for (int k = 0; k < kinds; ++k) s.types.push_back(kPool[pool[static_cast<size_t>(k)]]);
    const int atoms = Pick(1, 9);
    // Valence still unused per atom. Bonds are taken from it first, and what is left becomes
    // hydrogens and free valences.
    std::vector<int> free(static_cast<size_t>(atoms));
    for (int i = 0; i < atoms; ++i) {
      const int t = Pick(0, kinds - 1);
      s.atoms.push_back({t});
      free[static_cast<size_t>(i)] = s.types[static_cast<size_t>(t)].valence;
    }
    for (int tries = 0; tries < 3 * atoms; ++tries) {
      const int i = Pick(0, atoms - 1);
      const int j = Pick(0, atoms - 1);
      // The bond order may not exceed 3 or what either end has left: an unbonded C (4) and O (2)
      // allow at most a double bond. Tries that hit the same atom twice or a saturated one are
      // dropped, so a molecule may fall into unconnected pieces.
      const int most = std::min({3, free[static_cast<size_t>(i)], free[static_cast<size_t>(j)]});
      if (i == j || most == 0) continue;
      const int order = Pick(1, most);
      s.bonds.push_back({i, j, order});
      free[static_cast<size_t>(i)] -= order;
      free[static_cast<size_t>(j)] -= order;
    }
    const bool with_fv = Pick(0, 3) == 0;
    for (int i = 0; i < atoms; ++i) {
      const int left = free[static_cast<size_t>(i)];
      const int fv = with_fv ? Pick(0, left) : 0;
      // The remainder is split without loss: with 3 left and 1 free valence drawn, the atom gets 2
      // hydrogens, and its sum still equals the valence.
      s.atoms[static_cast<size_t>(i)].h = left - fv;
      s.atoms[static_cast<size_t>(i)].fv = fv;
    }
    int hydrogens = 0;
    int fvs = 0;
    for (const AtomDesc& a : s.atoms) {
      hydrogens += a.h;
      fvs += a.fv;
    }
    if (hydrogens > 0) s.types.push_back({"H", 1});
    if (fvs > 0) s.types.push_back({"FV", 1});
    // Types no atom uses would make a type count 0; keep them: the format
    // holds them.
    std::vector<int> order(s.types.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::shuffle(order.begin(), order.end(), rng_);
    // Shuffled only after H and FV are in, so these can stand anywhere in the list, even before
    // the heavy atoms' types.
    s = WithTypeOrder(s, order);
    s.name = "random " + std::to_string(serial_++);
    // Eighths up to 125 are exact in a float, so the energy itself brings no rounding into the
    // comparison.
    s.energy = static_cast<float>(Pick(-1000, 1000)) / 8.0f;
    return s;
  }

  // The same molecule with its atoms and its types listed in another order.
  MolDesc Relabel(const MolDesc& s) {
    // perm[k] is the new place of atom k. The atoms are moved by it and both ends of each bond are
    // renumbered by it, so the structure stays the same while neighbour numbers change.
    std::vector<int> perm(s.atoms.size());
    for (size_t k = 0; k < perm.size(); ++k) perm[k] = static_cast<int>(k);
    std::shuffle(perm.begin(), perm.end(), rng_);
    MolDesc r = s;
    for (size_t k = 0; k < perm.size(); ++k) r.atoms[static_cast<size_t>(perm[k])] = s.atoms[k];
    for (BondDesc& b : r.bonds) {
      b.i = perm[static_cast<size_t>(b.i)];
      b.j = perm[static_cast<size_t>(b.j)];
    }
    std::vector<int> order(s.types.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::shuffle(order.begin(), order.end(), rng_);
    // Reordering leaves the type counts alone, so a relabelled copy can join the block of the
    // molecule it was made from.
    r = WithTypeOrder(r, order);
    r.name = s.name + "'";
    return r;
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  std::mt19937 rng_;
  // Gives each generated molecule its own name, so a record read from the wrong place shows up as
  // a difference.
  int serial_ = 0;
};

// Equal but for the order of the type list.
std::string DifferenceUpToTypeOrder(const Molecule& a, const Molecule& b) {
  if (a.typeC() != b.typeC()) return "type count";
  // image[t] is the position in b of a's type t, or -1 while none is found. The count takes part
  // in the match, so a wrong composition fails here, before the atoms are compared.
  std::vector<int> image(a.typeC(), -1);
  for (int t = 0; t < static_cast<int>(a.typeC()); ++t) {
    for (int u = 0; u < static_cast<int>(b.typeC()); ++u) {
      const AtomType& x = a.atomType(t);
      const AtomType& y = b.atomType(u);
      if (std::strcmp(x.name(), y.name()) == 0 && x.valence == y.valence && x.bracket == y.bracket &&
          x.count == y.count) {
        image[static_cast<size_t>(t)] = u;
      }
    }
    if (image[static_cast<size_t>(t)] < 0) return std::string("no type like ") + a.atomType(t).name();
  }
  // The slots are overwritten on a copy while a stays the source; moving types within one list
  // would destroy entries not yet moved.
  Molecule mapped(a);
  for (int t = 0; t < static_cast<int>(a.typeC()); ++t) mapped.atomType(image[static_cast<size_t>(t)]) = a.atomType(t);
  for (int i = 0; i < static_cast<int>(a.atomC()); ++i) {
    // Atoms refer to types by position, so they must follow the types to their new places before
    // the strict comparison.
    mapped.atom(i).type = static_cast<uint8_t>(image[a.atom(i).type]);
  }
  return Difference(mapped, b);
}

TEST_F(KbfAppendTest, RandomMoleculesReadBackEqual) {
  RandomMolecules gen(20240611);
  std::vector<MolDesc> written;
  KBF store;
  store.open("random.kbf", 15);
  // The size is tested only between groups, so the last group may carry the list past 200, up to
  // 203.
  while (written.size() < 200) {
    const MolDesc s = gen.Next();
    const int copies = gen.Pick(1, 4);
    for (int c = 0; c < copies; ++c) {
      written.push_back(c == 0 ? s : gen.Relabel(s));
      store.addMolecule(Make(written.back()));
      ASSERT_EQ(store.fail(), 0) << written.size();
    }
  }
  ASSERT_EQ(store.molC(), written.size());
  // The relabelled copies in a group share a block, so there must be fewer blocks than molecules.
  EXPECT_LT(store.blockC(), static_cast<int>(written.size()));
  // Read back in the same store, in reverse order to load blocks anew.
  Molecule m;
  // Testing before the decrement visits size - 1 down to 0 and stops there without wrapping the
  // unsigned index.
  for (size_t n = written.size(); n-- > 0;) {
    store.getMolecule(n, m);
    ASSERT_EQ(store.fail(), 0);
    // The block keeps the type order of its first molecule, so a later one can come back with its
    // types reordered. Atom order, in contrast, must be unchanged.
    ASSERT_EQ(DifferenceUpToTypeOrder(Make(written[n]), m), "") << "molecule " << n;
  }
  store.close();
  store.open("random.kbf", 9);
  ASSERT_EQ(store.molC(), written.size());
  for (size_t n = 0; n < written.size(); ++n) {
    store.getMolecule(n, m);
    ASSERT_EQ(store.fail(), 0);
    ASSERT_EQ(DifferenceUpToTypeOrder(Make(written[n]), m), "") << "molecule " << n;
  }
}

TEST_F(KbfAppendTest, ThreeDimensionalPointsReadBackExactly) {
  RandomMolecules gen(7);
  std::vector<Molecule> written;
  KBF store;
  store.open("3d.kbf", 38);
  for (int k = 0; k < 40; ++k) {
    Molecule m = Make(gen.Next());
    ASSERT_EQ(m.init3D(), 1);
    // One point for each heavy atom, then one for each hydrogen and free valence; the second group
    // is indexed from 0 again in HFV3D.
    const int points = static_cast<int>(m.atomC() + m.hydrogenC() + m.freeValC());
    for (int p = 0; p < points; ++p) {
      AtomXYZ& xyz = p < static_cast<int>(m.atomC()) ? m.atom3D(p) : m.HFV3D(p - static_cast<int>(m.atomC()));
      // Sevenths, thirds and thousandths mostly have no short binary form, so a detour through
      // rounded or scaled numbers would show in the exact comparisons below.
      xyz.set(gen.Pick(-5000, 5000) / 7.0f, gen.Pick(-5000, 5000) / 3.0f, gen.Pick(-5000, 5000) * 1e-3f);
    }
    store.addMolecule(m);
    written.push_back(m);
  }
  ASSERT_EQ(store.fail(), 0);
  store.close();
  store.open("3d.kbf", 33);
  for (size_t n = 0; n < written.size(); ++n) {
    Molecule m;
    store.getMolecule(n, m);
    ASSERT_EQ(store.fail(), 0);
    ASSERT_TRUE(m.has3D());
    const Molecule& w = written[n];
    ASSERT_EQ(DifferenceUpToTypeOrder(w, m), "");
    for (int i = 0; i < static_cast<int>(w.atomC()); ++i) {
      // Points can be compared index by index because only the types, not the atoms, may be
      // reordered by a shared block.
      EXPECT_EQ(m.atom3D(i).x, w.atom3D(i).x);
      EXPECT_EQ(m.atom3D(i).y, w.atom3D(i).y);
      EXPECT_EQ(m.atom3D(i).z, w.atom3D(i).z);
    }
    for (int k = 0; k < static_cast<int>(w.hydrogenC() + w.freeValC()); ++k) {
      EXPECT_EQ(m.HFV3D(k).x, w.HFV3D(k).x);
      EXPECT_EQ(m.HFV3D(k).z, w.HFV3D(k).z);
    }
  }
}

TEST_F(KbfAppendTest, RecordsWithoutPointsStoreZeroPoints) {
  KBF store;
  store.open("3d.kbf", 36);
  // Built without init3D, so the record has no coordinates to offer. The reader still gets a
  // molecule with 3D points, with zeros in them.
  store.addMolecule(Make(Ethanol()));
  store.close();
  store.open("3d.kbf", 33);
  Molecule m;
  store.getMolecule(0, m);
  ASSERT_EQ(store.fail(), 0);
  ASSERT_TRUE(m.has3D());
  for (int k = 0; k < 6; ++k) EXPECT_EQ(m.HFV3D(k).y, 0.0f);
}

TEST_F(KbfAppendTest, TwoDimensionalPointsAreNormalisedPerRecordAndAxis) {
  // Ethanol: 3 atoms, 6 hydrogens. x spans -1000..3000, y 50..250.
  Molecule m = Make(Ethanol());
  ASSERT_EQ(m.init2D(), 1);
  // The first three entries are the atoms, the other six the hydrogens. The smallest and largest
  // values include hydrogens, so the extent must be taken over both groups.
  const int xs[9] = {-1000, 0, 1000, 3000, 2000, -1000, 500, 1500, 2500};
  const int ys[9] = {50, 100, 150, 200, 250, 50, 75, 125, 175};
  for (int p = 0; p < 9; ++p) {
    AtomXY& xy = p < 3 ? m.atom2D(p) : m.HFV2D(p - 3);
    xy.set(static_cast<int16_t>(xs[p]), static_cast<int16_t>(ys[p]));
  }
  // And a record whose points all share one x.
  Molecule flat = Make(Methane());
  ASSERT_EQ(flat.init2D(), 1);
  // Point 0 is the carbon and 1 to 4 are its hydrogens, with y running 0, 10, 20, 30, 40.
  for (int p = 0; p < 5; ++p) (p == 0 ? flat.atom2D(0) : flat.HFV2D(p - 1)).set(123, static_cast<int16_t>(p * 10));
  KBF store;
  store.open("2d.kbf", 20);
  store.addMolecule(m);
  store.addMolecule(flat);
  ASSERT_EQ(store.fail(), 0);
  store.close();

  // In the file: (x - smallest) / width - 0.5 per axis.
  const Bytes b = ReadBytes("2d.kbf");
  const size_t h = BE32(b, 12);
  const size_t rec = 12 + h + 3 * 3 + 4 * 4 + 24;  // 3 atoms, 4 neighbour entries, name, energy
  for (int p = 0; p < 9; ++p) {
    // Each point is three 4-byte floats, big-endian. For p = 3, x is (3000 + 1000) / 4000 - 0.5 =
    // 0.5, the upper edge; z is stored as 0.
    const float x = std::bit_cast<float>(BE32(b, rec + 12 * p));
    const float y = std::bit_cast<float>(BE32(b, rec + 12 * p + 4));
    EXPECT_FLOAT_EQ(x, (xs[p] + 1000) / 4000.0f - 0.5f) << p;
    EXPECT_FLOAT_EQ(y, (ys[p] - 50) / 200.0f - 0.5f) << p;
    EXPECT_EQ(BE32(b, rec + 12 * p + 8), 0u);
  }
  // Read back onto -5000..5000.
  store.open("2d.kbf", 17);
  Molecule r;
  store.getMolecule(0, r);
  ASSERT_EQ(store.fail(), 0);
  // Stored values are multiplied by 10000: x = 500 was stored as -0.125 and comes back as -1250.
  // The original size and position of the drawing are not kept.
  const int expect_x[9] = {-5000, -2500, 0, 5000, 2500, -5000, -1250, 1250, 3750};
  const int expect_y[9] = {-5000, -2500, 0, 2500, 5000, -5000, -3750, -1250, 1250};
  for (int p = 0; p < 9; ++p) {
    const AtomXY& xy = p < 3 ? r.atom2D(p) : r.HFV2D(p - 3);
    EXPECT_NEAR(xy.x, expect_x[p], 1) << p;
    EXPECT_NEAR(xy.y, expect_y[p], 1) << p;
  }
  store.getMolecule(1, r);
  ASSERT_EQ(store.fail(), 0);
  for (int p = 0; p < 5; ++p) {
    const AtomXY& xy = p == 0 ? r.atom2D(0) : r.HFV2D(p - 1);
    // With a width of 0 there is nothing to divide by, and the points land on the lower edge. The
    // y span of 40 fills the full range just as the first record's span of 200 did, in steps of
    // 2500.
    EXPECT_EQ(xy.x, -5000) << p;
    EXPECT_NEAR(xy.y, -5000 + 2500 * p, 1) << p;
  }
}

TEST_F(KbfAppendTest, WideDrawingsKeepTheirOrder) {
  // A width beyond 32767 must not wrap.
  Molecule m = Make(Ethane());
  ASSERT_EQ(m.init2D(), 1);
  // The width is 40000, which would turn into -25536 in 16 bits and swap or scatter the two atoms.
  m.atom2D(0).set(-20000, 0);
  m.atom2D(1).set(20000, 0);
  KBF store;
  store.open("2d.kbf", 20);
  store.addMolecule(m);
  store.close();
  store.open("2d.kbf", 17);
  Molecule r;
  store.getMolecule(0, r);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(r.atom2D(0).x, -5000);
  EXPECT_EQ(r.atom2D(1).x, 5000);
}

TEST_F(KbfAppendTest, LongTypeNamesUpToTheFormatLimitReadBack) {
  MolDesc s;
  // The first two names are 15 characters long, the second counting its parentheses. The third has
  // 13 letters and is marked bracketed, so its parentheses bring it to 15 as well.
  s.types = {{"Abcdefghijklmno", 1}, {"(Abcdefghijklm)", 1, 1}, {"Nopqrstuvwxyz", 2, 1}};
  s.atoms = {{0}, {1}, {2}};
  s.bonds = {{0, 2}, {1, 2}};
  KBF store;
  store.open("names.kbf", 15);
  store.addMolecule(Make(s));
  ASSERT_EQ(store.fail(), 0);
  Molecule m;
  store.getMolecule(0, m);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_STREQ(m.atomType(0).name(), "Abcdefghijklmno");
  EXPECT_STREQ(m.atomType(1).name(), "(Abcdefghijklm)");
  // Given without parentheses, read with them: the file marks it bracketed.
  EXPECT_STREQ(m.atomType(2).name(), "(Nopqrstuvwxyz)");
  EXPECT_EQ(m.atomType(2).bracket, 1u);
  // The bracketed name with or without parentheses is one type.
  MolDesc again = s;
  again.types[2].name = "(Nopqrstuvwxyz)";
  store.addMolecule(Make(again));
  store.addMolecule(Make(s));
  // All three records belong to one block, although the second spells the third type's name
  // differently.
  EXPECT_EQ(store.blockC(), 1);
}

TEST_F(KbfAppendTest, LargestRecordReadsBack) {
  // 4096 heavy atoms in a ring of single bonds.
  constexpr int kAtoms = 4096;
  Molecule m;
  ASSERT_EQ(m.allocate(1, kAtoms, 0), 1);
  m.setTypeC(1);
  m.setAtomC(kAtoms);
  // Valence 2 is used up by the two ring bonds, so no hydrogens are needed. 4096 is the largest
  // count accepted; the next test has 4097 refused.
  m.atomType(0).set("C", 2, 0, kAtoms);
  m.clearCtab();
  for (int i = 0; i < kAtoms; ++i) m.Ctab(i, (i + 1) % kAtoms).order = 1;
  KBF store;
  store.open("big.kbf", 15);
  store.addMolecule(m);
  ASSERT_EQ(store.fail(), 0);
  Molecule back;
  store.getMolecule(0, back);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(Difference(back, m), "");
}

TEST_F(KbfAppendTest, RecordsTheFormatCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::function<void(Molecule&)> spoil;
  };
  // Each entry breaks a valid ethanol, or replaces it. Its types are C, O, H, so type index 3 is
  // the first one out of range, and 3 hydrogens on the middle carbon with its two bonds make 5
  // against a valence of 4.
  const Case cases[] = {
      {"no types", [](Molecule& m) { m.allocate(0, 0, 0); }},
      {"bracketed name of 14", [](Molecule& m) { m.atomType(0).set("Abcdefghijklmn", 4, 1, 1); }},
      {"bracketed name of 16 with parentheses",
       [](Molecule& m) { m.atomType(0).set("(Abcdefghijklmn)", 4, 1, 1); }},
      {"valence 256", [](Molecule& m) { m.atomType(1).valence = 256; }},
      {"negative valence", [](Molecule& m) { m.atomType(1).valence = -1; }},
      {"count beyond int32", [](Molecule& m) { m.atomType(1).count = 0x80000000u; }},
      {"more hydrogens than the valence leaves", [](Molecule& m) { m.atom(0).h = 5; }},
      {"a bond the valence does not allow", [](Molecule& m) { m.atom(1).h = 3; }},
      {"type index beyond the types", [](Molecule& m) { m.atom(0).type = 3; }},
      {"atom count unlike the type counts", [](Molecule& m) { m.atomType(0).count = 3; }},
      {"hydrogen count unlike the H type", [](Molecule& m) { m.setHC(5); }},
      {"4097 heavy atoms",
       [](Molecule& m) {
         Molecule big;
         big.allocate(1, 4097, 0);
         big.setTypeC(1);
         big.setAtomC(4097);
         // Valence 0 suits atoms without bonds or hydrogens, so the number of atoms is the only
         // rule broken.
         big.atomType(0).set("X", 0, 0, 4097);
         m = big;
       }},
      {"257 types",
       [](Molecule& m) {
         Molecule big;
         big.allocate(257, 1, 0);
         big.setTypeC(257);
         big.setAtomC(1);
         big.atomType(0).set("C", 0, 0, 1);
         // Types with a count of 0 are allowed, so only their number is at fault: a type index
         // stored in one byte reaches 256 types.
         for (int t = 1; t < 257; ++t) big.atomType(t).set(("T" + std::to_string(t)).c_str(), 1, 0, 0);
         m = big;
       }},
  };
  // The refusals are tried on a list that already holds a record, so a partial write would show
  // against these bytes.
  const Bytes before = WriteMethaneList();
  for (const Case& c : cases) {
    MolDesc s = Ethanol();
    s.bonds = {{0, 1}, {1, 2}};
    Molecule m = Make(s);
    m.setHC(6);
    c.spoil(m);
    std::ostringstream log;
    KBF store;
    store.setLOG(log);
    store.open("list.kbf", 3);
    ASSERT_EQ(store.fail(), 0);
    store.addMolecule(m);
    // A refused molecule has its own code, 1025, in the log, while fail() reports it as
    // kFailMemory.
    EXPECT_EQ(LastErrorCode(log.str()), 1025) << c.what;
    EXPECT_EQ(store.fail(), KBF::kFailMemory) << c.what;
    EXPECT_EQ(store.molC(), 1u) << c.what;
    store.close();
    EXPECT_EQ(ReadBytes("list.kbf"), before) << c.what;
  }
}

TEST_F(KbfAppendTest, FailedWriteLeavesCountsAndFileAsTheyWere) {
  const Bytes before = WriteMethaneList();
  std::ostringstream log;
  KBF store;
  store.setLOG(log);
  store.open("list.kbf", 3);
  ASSERT_EQ(store.fail(), 0);
  // The file may not grow: the appends below cannot be written.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit limit = old_limit;
  // Only growth is stopped: bytes below 147, among them the table at 143, can still be
  // overwritten. Lowering just the soft limit allows it to be raised again afterwards.
  limit.rlim_cur = before.size();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  store.addMolecule(Make(Methane()));
  // Kept in variables because close() clears the fail state and the next append logs another code.
  const int same_block_fail = store.fail();
  const int same_block_code = LastErrorCode(log.str());
  const unsigned long same_block_count = store.molC();
  store.close();
  store.open("list.kbf", 3);
  // Ethane needs a new block, which takes a different path: its failure is logged as 1026 with
  // kFailMemory, not as 1027 with kFailWrite.
  store.addMolecule(Make(Ethane()));
  // The limit applies to the whole process, so it is lifted before results are reported and the
  // file is read again.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(same_block_fail, KBF::kFailWrite);
  EXPECT_EQ(same_block_code, 1027);
  EXPECT_EQ(same_block_count, 1u);
  EXPECT_EQ(store.fail(), KBF::kFailMemory);
  EXPECT_EQ(LastErrorCode(log.str()), 1026);
  EXPECT_EQ(store.molC(), 1u);
  EXPECT_EQ(store.blockC(), 1);
  store.close();
  const Bytes after = ReadBytes("list.kbf");
  // Compares the length of the old file, header and table included, so the list must still lead to
  // its one record.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  store.open("list.kbf", 9);
  Molecule m;
  store.getMolecule(0, m);
  EXPECT_EQ(store.fail(), 0);
  EXPECT_EQ(store.molC(), 1u);
  EXPECT_EQ(Difference(m, Make(Methane())), "");
}

TEST_F(KbfAppendTest, StoreWithoutWriteAccessRefusesToAppend) {
  const Bytes before = WriteMethaneList();
  std::ostringstream log;
  KBF store;
  store.setLOG(log);
  store.open("list.kbf", 9);
  // A store opened for reading reports the same state and code as a write that failed, and leaves
  // the file byte for byte as it was.
  store.addMolecule(Make(Methane()));
  EXPECT_EQ(store.fail(), KBF::kFailWrite);
  EXPECT_EQ(LastErrorCode(log.str()), 1027);
  EXPECT_EQ(store.molC(), 1u);
  store.close();
  EXPECT_EQ(ReadBytes("list.kbf"), before);
}

TEST_F(KbfAppendTest, ClosedStoreDoesNothing) {
  KBF store;
  Molecule m = Make(Ethanol());
  // On a store that was never opened, both calls return without setting a fail state, and the
  // molecule passed in keeps its contents.
  store.addMolecule(Make(Methane()));
  store.getMolecule(0, m);
  store.close();
  EXPECT_EQ(store.fail(), 0);
  EXPECT_EQ(store.molC(), 0u);
  EXPECT_EQ(Difference(m, Make(Ethanol())), "");
}

TEST_F(KbfAppendTest, MoleculeNumberOutOfRangeKeepsTheRecordAndBlocksReading) {
  KBF store;
  store.open("list.kbf", 15);
  store.addMolecule(Make(Methane()));
  Molecule m = Make(Ethanol());
  // Numbers run from 0 to molC() - 1, so with one record this asks for number 1, the first that
  // does not exist.
  store.getMolecule(store.molC(), m);
  EXPECT_EQ(store.fail(), KBF::kFailMoleculeNumber);
  EXPECT_EQ(Difference(m, Make(Ethanol())), "");
  // The fail state stays until the store is closed.
  store.getMolecule(0, m);
  EXPECT_EQ(Difference(m, Make(Ethanol())), "");
  // Appending is blocked by the fail state as well, even though the store is open for writing.
  store.addMolecule(Make(Methane()));
  EXPECT_EQ(store.molC(), 1u);
  store.close();
  EXPECT_EQ(store.fail(), 0);
  store.open("list.kbf", 9);
  store.getMolecule(0, m);
  EXPECT_EQ(store.fail(), 0);
  EXPECT_EQ(Difference(m, Make(Methane())), "");
}

TEST_F(KbfAppendTest, OpeningAnOpenStoreKeepsTheFirstFile) {
  {
    KBF store;
    store.open("first.kbf", 15);
    store.addMolecule(Make(Methane()));
    store.close();
    // Creates the second file, so that its absence cannot be the reason for the refusal below.
    store.open("second.kbf", 15);
  }
  std::ostringstream log;
  KBF store;
  store.setLOG(log);
  store.open("first.kbf", 9);
  store.open("second.kbf", 9);
  // The failed open does not touch the first file, but its fail state blocks reading until close()
  // clears it.
  EXPECT_EQ(store.fail(), KBF::kFailOpen);
  EXPECT_EQ(LastErrorCode(log.str()), 1001);
  EXPECT_TRUE(store.isOpen());
  EXPECT_EQ(store.molC(), 1u);
  Molecule m = Make(Ethanol());
  store.getMolecule(0, m);
  EXPECT_EQ(Difference(m, Make(Ethanol())), "");
  store.close();
  store.open("first.kbf", 9);
  store.getMolecule(0, m);
  EXPECT_EQ(store.fail(), 0);
  EXPECT_EQ(Difference(m, Make(Methane())), "");
}

TEST_F(KbfAppendTest, MissingFileFailsToOpen) {
  std::ostringstream log;
  KBF store;
  store.setLOG(log);
  store.open("missing.kbf", 9);
  EXPECT_EQ(store.fail(), KBF::kFailOpen);
  EXPECT_EQ(LastErrorCode(log.str()), 1003);
  EXPECT_FALSE(store.isOpen());
  store.close();  // closing a closed store does nothing
  // Closing resets the fail state only for a store that was open, so the reason for the failed
  // open can still be asked for.
  EXPECT_EQ(store.fail(), KBF::kFailOpen);
}

TEST_F(KbfAppendTest, BlockWrittenElsewhereIsAppendedToThroughItsIndexBytes) {
  // Methane's fixture with index bytes 3 (C) and 8 (H) and the record's type
  // byte 3.
  Bytes b = ReadHexFixture("methane_mode15.hex");
  // The two type entries start at 32 and 41, and byte 7 of each is the number by which records
  // refer to that type. The first record starts at 92 with its atom's type byte.
  b[12 + 20 + 7] = 3;
  b[12 + 29 + 7] = 8;
  b[92] = 3;
  WriteBytes("foreign.kbf", b);
  KBF store;
  store.open("foreign.kbf", 3);
  store.addMolecule(Make(Methane()));
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(store.blockC(), 1);
  store.close();
  // The appended record at 92 + 51 = 143 must use the block's own number 3 for carbon; the
  // position 0 in the type list would match no entry here.
  EXPECT_EQ(ReadBytes("foreign.kbf").at(92 + 51), 3);
  store.open("foreign.kbf", 9);
  Molecule m;
  for (unsigned long n = 0; n < 2; ++n) {
    store.getMolecule(n, m);
    ASSERT_EQ(store.fail(), 0);
    EXPECT_EQ(Difference(m, Make(Methane())), "") << n;
  }
}

TEST_F(KbfAppendTest, InstanceNumbersAreDistinctAcrossThreads) {
  {
    KBF store;
    store.open("shared.kbf", 15);
  }
  constexpr int kThreads = 8;
  constexpr int kOpens = 50;
  // Sized before the threads start, so each writes its own element without a lock and no element
  // moves. The strings are read only after the joins.
  std::vector<std::string> logs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &logs] {
      std::ostringstream log;
      for (int k = 0; k < kOpens; ++k) {
        // A new store for each round, destroyed at its end, so numbers must not be reused once a
        // store is gone.
        KBF store;
        store.setLOG(log);
        store.open("shared.kbf", 9);
      }
      logs[static_cast<size_t>(t)] = log.str();
    });
  }
  for (std::thread& th : threads) th.join();
  std::set<int> seen;
  for (const std::string& log : logs) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find("opened") == std::string::npos) continue;
      // The instance number starts at column 9 of the log line. insert reports false for a number
      // already seen, whichever thread logged it.
      EXPECT_TRUE(seen.insert(std::stoi(line.substr(9))).second) << line;
    }
  }
  // 8 threads with 50 opens each must leave 400 different numbers; a missing log line would fail
  // here.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kOpens));
}

}  // namespace
