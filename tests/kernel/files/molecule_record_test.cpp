#include "kernel/files/molecule_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "kernel/files/molfile.h"
#include "kernel/molecule/molecule_builder.h"
#include "kernel/molecule/random_molecule.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_record::Bits;
using molecule_test::Build;
using molecule_test::SetCoordinates;
using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& b) {
  std::string s;
  char buf[3];
  for (uint8_t c : b) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    s += buf;
  }
  return s;
}

// Writes `mol` into a buffer of `capacity` bytes; returns the bytes produced.
Bytes Write(const MOLECULE& mol, int32_t& error, int capacity = 200000) {
  Bytes buf(static_cast<size_t>(capacity));
  BSTbase s;
  s.OpenString(buf.data(), capacity, BSTbase::kModeWrite);
  WriteMolecule(s, mol);
  error = s.error;
  buf.resize(static_cast<size_t>(s.pos));
  return buf;
}

int32_t Read(Bytes bytes, MOLECULE& mol, int32_t* consumed = nullptr) {
  BSTbase s;
  s.OpenString(bytes.data(), static_cast<int32_t>(bytes.size()), BSTbase::kModeRead);
  ReadMolecule(s, mol);
  if (consumed != nullptr) *consumed = s.pos;
  return s.error;
}

// Ethanol: C1 (3 H) - C2 (2 H) - O3 (1 H).
void Ethanol(MOLECULE& mol) { Build(mol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}}); }

// The record of ethanol, derived field by field from the layout:
//   "ethanol" 0 | n = 9 | h = 6 | t = 2 | "C" 0 "O" 0
//   name positions 0,0,1 at width Bits(2) = 1            -> 0b100 = 04
//   charge 0 | no charges | no radicals | S = 2 | M = 1
//   bond-order sums 1,2,1 at width Bits(3) = 2           -> 01 10 01 = 0x19
//   row width Bits(D + 1) = Bits(2) = 1; lengths 1,1,0   -> 03
//   neighbours 2 | 3 (one byte each)
//   multiplicity width Bits(1) = 1; values 0,0           -> 00
//   hydrogen width Bits(4) = 2; counts 3,2,1             -> 11 10 01 = 0x1b
//   no 2D | no 3D | no auxiliary rows
const char* const kEthanolHex =
    "657468616e6f6c00" "0900" "0600" "02" "43004f00" "04"
    "00" "00" "00" "0200" "0100" "19"
    "01" "03" "0203"
    "01" "00"
    "02" "1b"
    "00" "00" "0000";

// N(+1)=O(radical, 1 H) with 2D and 3D coordinates and two auxiliary rows:
//   "" 0 | n = 3 | h = 1 | t = 2 | "N" 0 "O" 0 | positions 0,1 -> 02
//   charge +1 | charges: k = 1, atom 1, +1 | radicals: r = 1, atom 2
//   S = 2 | M = 2 | sums 2,2 at width 2 -> 10 10 = 0x0a
//   row width 1, lengths 1,0 -> 01 | neighbour 2
//   multiplicity width Bits(2) = 1, value 1 -> 01
//   hydrogen width Bits(2) = 1, counts 0,1 -> 02
//   2D: (1,-2) (300,4), q = 1: (5,6) | 3D: (1,2,3) (4,5,6), q = 0
//   z = 2: (7, -1) and an empty row
const char* const kNitrosylHex =
    "00" "0300" "0100" "02" "4e004f00" "02"
    "01" "01" "0100" "0100" "01"
    "01" "0100" "0200"
    "0200" "0200" "0a"
    "01" "01" "02"
    "01" "01"
    "01" "02"
    "01" "0100feff" "2c010400" "0100" "05000600"
    "01" "010002000300" "040005000600" "0000"
    "0200" "0200" "0700ffff" "0000";

void Nitrosyl(MOLECULE& mol) {
  Build(mol, "", {{"N", 0, 1, false}, {"O", 1, 0, true}}, {{1, 2, 2}});
  SetCoordinates(mol, 2, {{1, -2}, {300, 4}}, {{5, 6}});
  SetCoordinates(mol, 3, {{1, 2, 3}, {4, 5, 6}}, {});
  mol.extra_lists.ReAlloc(KPOS, 2);
  mol.extra_lists.X1Used() = 2;
  mol.extra_lists.ReAlloc(KPOS, 1, 2);
  mol.extra_lists.X2Used(KPOS, 1) = 2;
  mol.extra_lists(KPOS, 1, 1) = 7;
  mol.extra_lists(KPOS, 1, 2) = -1;
  mol.extra_lists.X2Used(KPOS, 2) = 0;
}

void ExpectSameTable(const VEK_2D<int16_t>& a, const VEK_2D<int16_t>& b, int columns) {
  ASSERT_EQ(a.X1Used(), b.X1Used());
  for (int r = 1; r <= a.X1Used(); ++r)
    for (int c = 1; c <= columns; ++c) EXPECT_EQ(a(KPOS, r, c), b(KPOS, r, c)) << "row " << r << " column " << c;
}

// What == leaves out but the record carries: name and coordinates.
void ExpectSameExtras(const MOLECULE& a, const MOLECULE& b) {
  EXPECT_STREQ(a.name.Text(), b.name.Text());
  ASSERT_EQ(a.with_2d, b.with_2d);
  ASSERT_EQ(a.with_3d, b.with_3d);
  if (a.with_2d) {
    ExpectSameTable(a.xy, b.xy, 2);
    ExpectSameTable(a.h_xy, b.h_xy, 2);
  }
  if (a.with_3d) {
    ExpectSameTable(a.xyz, b.xyz, 3);
    ExpectSameTable(a.h_xyz, b.h_xyz, 3);
  }
}

TEST(MoleculeRecordBits, WidthOfAListOfValuesBelowV) {
  const int expected[][2] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {128, 7}, {129, 8}};
  for (const auto& e : expected) EXPECT_EQ(Bits(e[0]), e[1]) << e[0];
}

// ------------------------------------------------------------ golden records

TEST(MoleculeRecordGolden, EthanolBytesAsDerivedFromTheLayout) {
  MOLECULE mol;
  Ethanol(mol);
  int32_t error = -1;
  const Bytes bytes = Write(mol, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Hex(bytes), kEthanolHex);
  EXPECT_EQ(MoleculeRecordSize(mol), static_cast<int32_t>(bytes.size()));

  MOLECULE back;
  int32_t consumed = 0;
  EXPECT_EQ(Read(bytes, back, &consumed), 0);
  EXPECT_EQ(consumed, static_cast<int32_t>(bytes.size()));
  EXPECT_TRUE(back == mol);
  ExpectSameExtras(mol, back);
  // The derived distribution: sums 1,2,1 and the six hydrogens in entry 1.
  ASSERT_EQ(back.valence_hist.x1_used, 2);
  EXPECT_EQ(back.valence_hist(KPOS, 1), 2 + 6);
  EXPECT_EQ(back.valence_hist(KPOS, 2), 1);
}

TEST(MoleculeRecordGolden, ChargesRadicalsCoordinatesAndAuxiliaryRows) {
  MOLECULE mol;
  Nitrosyl(mol);
  int32_t error = -1;
  const Bytes bytes = Write(mol, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Hex(bytes), kNitrosylHex);

  MOLECULE back;
  EXPECT_EQ(Read(bytes, back), 0);
  EXPECT_TRUE(back == mol);
  ExpectSameExtras(mol, back);
  EXPECT_TRUE(back.with_charges && back.with_radicals);
  EXPECT_EQ(back.charges(KPOS, 1), 1);
  EXPECT_EQ(back.charges(KPOS, 2), 0);
  EXPECT_FALSE(back.radicals(KPOS, 1));
  EXPECT_TRUE(back.radicals(KPOS, 2));
}

TEST(MoleculeRecordGolden, GrowingBufferTakesTheWholeRecord) {
  MOLECULE mol;
  Ethanol(mol);
  std::vector<uint8_t> bytes(3, 0xee);
  EXPECT_EQ(WriteMoleculeRecord(mol, bytes), 0);
  EXPECT_EQ(Hex(bytes), kEthanolHex);
}

// ------------------------------------------------------------ round trips

TEST(MoleculeRecordRoundTrip, ThousandRandomMoleculesReadBackEqual) {
  std::mt19937 rng(4242);
  MOLECULE mol, back, again;
  int with_2d = 0, with_3d = 0, charged = 0, radical = 0, extra = 0, wide = 0;
  for (int k = 0; k < 1000; ++k) {
    // The one-byte/two-byte boundary of the neighbour entries gets its share.
    const int sizes[] = {0, 1, 2, 254, 255, 256};
    const int atoms = k % 10 == 0 ? sizes[(k / 10) % 6] : molecule_test::Uniform(rng, 1, 60);
    molecule_test::RandomMolecule(rng, atoms, mol);
    SCOPED_TRACE("molecule " + std::to_string(k) + " with " + std::to_string(atoms) + " heavy atoms");

    std::vector<uint8_t> bytes;
    ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
    int32_t consumed = 0;
    ASSERT_EQ(Read(bytes, back, &consumed), 0);  // `back` still holds the previous molecule
    EXPECT_EQ(consumed, static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(back == mol);
    ExpectSameExtras(mol, back);
    // What == does not look at must come back too: writing the copy gives the same bytes.
    std::vector<uint8_t> rewritten;
    ASSERT_EQ(WriteMoleculeRecord(back, rewritten), 0);
    ASSERT_EQ(rewritten, bytes);
    // A copy made by assignment reads the same.
    again = back;
    ASSERT_TRUE(again == mol);

    with_2d += mol.with_2d;
    with_3d += mol.with_3d;
    charged += mol.with_charges;
    radical += mol.with_radicals;
    extra += mol.extra_lists.X1Used() > 0;
    wide += bytes.size() > 20000;
  }
  // The sample covers every optional part of the record.
  EXPECT_GT(with_2d, 100);
  EXPECT_GT(with_3d, 100);
  EXPECT_GT(charged, 100);
  EXPECT_GT(radical, 100);
  EXPECT_GT(extra, 100);
  EXPECT_GT(wide, 0) << "no record of the largest molecules";
}

// A chain C1-C2-...-Ca: every inner atom CH2, the ends CH3.
void Chain(MOLECULE& mol, int atoms) {
  std::vector<molecule_test::AtomSpec> specs(static_cast<size_t>(atoms), {"C", 2});
  specs.front().hydrogens = specs.back().hydrogens = 3;
  std::vector<molecule_test::BondSpec> bonds;
  for (int i = 1; i < atoms; ++i) bonds.push_back({i, i + 1, 1});
  Build(mol, "chain", specs, bonds);
}

TEST(MoleculeRecordRoundTrip, NeighbourEntriesTakeTwoBytesFrom255HeavyAtoms) {
  MOLECULE a254, a255, back;
  Chain(a254, 254);
  Chain(a255, 255);
  int32_t e254 = -1, e255 = -1;
  const Bytes b254 = Write(a254, e254);
  const Bytes b255 = Write(a255, e255);
  ASSERT_EQ(e254, 0);
  ASSERT_EQ(e255, 0);
  // Every packed list keeps its byte count (ceil(254 w / 8) = ceil(255 w / 8)
  // for the widths used); the 253 one-byte entries become 254 two-byte ones.
  EXPECT_EQ(b255.size() - b254.size(), 2u * 254 - 253);
  EXPECT_EQ(Read(b254, back), 0);
  EXPECT_TRUE(back == a254);
  EXPECT_EQ(Read(b255, back), 0);
  EXPECT_TRUE(back == a255);
}

// Atoms 1..atoms on a circle, each bonded to the `reach` atoms on either side.
void Circulant(MOLECULE& mol, int atoms, int reach) {
  std::vector<molecule_test::BondSpec> bonds;
  for (int i = 1; i <= atoms; ++i)
    for (int d = 1; d <= reach; ++d) bonds.push_back({i, (i + d - 1) % atoms + 1, (i + d) % 10 == 0 ? 2 : 1});
  Build(mol, "circulant", std::vector<molecule_test::AtomSpec>(static_cast<size_t>(atoms), {"C", 0}), bonds);
}

TEST(MoleculeRecordRoundTrip, RecordLongerThan20000BytesWhenTheBufferGrows) {
  // 300 atoms of degree 80: 12,000 two-byte neighbour entries.
  MOLECULE mol, back;
  Circulant(mol, 300, 40);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
  EXPECT_GT(bytes.size(), 20000u);
  EXPECT_EQ(Read(bytes, back), 0);
  EXPECT_TRUE(back == mol);
}

// ------------------------------------------------------------ reading into a used molecule

TEST(MoleculeRecordReuse, ReadingIntoALargerMoleculeLeavesNoStaleAtoms) {
  std::mt19937 rng(7);
  MOLECULE big, target, ethanol;
  do molecule_test::RandomMolecule(rng, 40, big);
  while (!(big.with_2d && big.with_charges && big.extra_lists.X1Used() > 0));
  SetCoordinates(big, 3, std::vector<std::vector<int>>(40, {1, 2, 3}), {{4, 5, 6}});
  std::vector<uint8_t> bytes;
  ASSERT_EQ(WriteMoleculeRecord(big, bytes), 0);
  ASSERT_EQ(Read(bytes, target), 0);
  ASSERT_TRUE(target == big);

  Ethanol(ethanol);
  ASSERT_EQ(WriteMoleculeRecord(ethanol, bytes), 0);
  ASSERT_EQ(Read(bytes, target), 0);
  EXPECT_TRUE(target == ethanol);
  // Nothing of the 40 atoms is left: the per-atom tables hold three atoms,
  // the coordinate tables, charges and auxiliary rows are empty.
  EXPECT_EQ(target.atom_names.x1_dim, 3);
  EXPECT_EQ(target.valenz.x1_dim, 3);
  EXPECT_EQ(target.hanz.x1_dim, 3);
  EXPECT_EQ(target.nb.X1Dim(), 3);
  EXPECT_EQ(target.mult.X1Dim(), 3);
  EXPECT_EQ(target.radicals.Dim(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(target.charges(KPOS, i), 0);
  EXPECT_EQ(target.charges.x1_used, 0);
  EXPECT_FALSE(target.with_charges || target.with_radicals || target.with_2d || target.with_3d);
  EXPECT_EQ(target.xy.X1Used(), 0);
  EXPECT_EQ(target.xy.X1Dim(), 0);
  EXPECT_EQ(target.h_xy.X1Dim(), 0);
  EXPECT_EQ(target.xyz.X1Dim(), 0);
  EXPECT_EQ(target.h_xyz.X1Dim(), 0);
  EXPECT_EQ(target.extra_lists.X1Used(), 0);
  EXPECT_EQ(target.valence_hist.x1_used, 2);
  EXPECT_STREQ(target.name.Text(), "ethanol");
}

TEST(MoleculeRecordReuse, SymmetryGroupStaysAndNameIsReplaced) {
  MOLECULE mol, target;
  Ethanol(mol);
  target.symmetry_group = "C2v";
  target.name = "old";
  std::vector<uint8_t> bytes;
  ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
  ASSERT_EQ(Read(bytes, target), 0);
  EXPECT_STREQ(target.symmetry_group.Text(), "C2v");
  EXPECT_STREQ(target.name.Text(), "ethanol");
}

// ------------------------------------------------------------ writer refusals

class MoleculeRecordRefusal : public testing_support::TempDirTest {};

TEST_F(MoleculeRecordRefusal, MoleculesTheRecordCannotHoldGiveError5AndNoBytes) {
  const std::vector<std::pair<std::string, std::function<void(MOLECULE&)>>> cases = {
      {"name of 201 characters", [](MOLECULE& m) { m.name = std::string(201, 'x').c_str(); }},
      {"atom name of 201 characters", [](MOLECULE& m) { m.atom_names(KPOS, 2) = std::string(201, 'C').c_str(); }},
      {"empty atom name", [](MOLECULE& m) { m.atom_names(KPOS, 3) = ""; }},
      {"bond-order sum above S", [](MOLECULE& m) { m.valenz(KPOS, 1) = 3; }},
      {"negative bond-order sum", [](MOLECULE& m) { m.valenz(KPOS, 1) = -1; }},
      {"negative S", [](MOLECULE& m) { m.max_valenz = -1; }},
      {"multiplicity above M", [](MOLECULE& m) { m.mult(KPOS, 1, 1) = 2; }},
      {"multiplicity 0", [](MOLECULE& m) { m.mult(KPOS, 2, 1) = 0; }},
      {"neighbour 0", [](MOLECULE& m) { m.nb(KPOS, 1, 1) = 0; }},
      {"neighbour beyond the heavy atoms", [](MOLECULE& m) { m.nb(KPOS, 2, 1) = 4; }},
      {"negative hydrogen count", [](MOLECULE& m) { m.hanz(KPOS, 2) = -1; }},
      {"more hydrogens than atoms", [](MOLECULE& m) { m.h_anz = 10; }},
      {"negative hydrogen total", [](MOLECULE& m) { m.h_anz = -1; }},
      {"multiplicity row shorter than its neighbour row", [](MOLECULE& m) { m.mult.X2Used(KPOS, 1) = 0; }},
      {"neighbour table with a row too few", [](MOLECULE& m) { m.nb.X1Used() = 2; }},
      {"atom names not all in use", [](MOLECULE& m) { m.atom_names.x1_used = 2; }},
      {"2D flag without coordinates", [](MOLECULE& m) { m.with_2d = true; }},
      {"3D flag without coordinates", [](MOLECULE& m) { m.with_3d = true; }},
      {"charges flag without charges", [](MOLECULE& m) { m.with_charges = true, m.charges.x1_used = 0; }},
  };
  for (const auto& [what, spoil] : cases) {
    MOLECULE mol;
    Ethanol(mol);
    spoil(mol);
    int32_t error = -1;
    const Bytes bytes = Write(mol, error);
    EXPECT_EQ(error, 5) << what;
    EXPECT_TRUE(bytes.empty()) << what;
    EXPECT_EQ(MoleculeRecordSize(mol), -1) << what;
    std::vector<uint8_t> grown{1, 2, 3};
    EXPECT_EQ(WriteMoleculeRecord(mol, grown), 5) << what;
    EXPECT_TRUE(grown.empty()) << what;
  }
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(MoleculeRecordRefusal, NameOf200CharactersIsHeld) {
  MOLECULE mol, back;
  Ethanol(mol);
  mol.name = std::string(200, 'n').c_str();
  mol.atom_names(KPOS, 3) = std::string(200, 'O').c_str();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
  ASSERT_EQ(Read(bytes, back), 0);
  EXPECT_TRUE(back == mol);
  EXPECT_EQ(back.name.Length(), 200);
}

// `names` distinct atom names on a chain.
void NamedChain(MOLECULE& mol, int atoms, int names) {
  std::vector<molecule_test::AtomSpec> specs;
  for (int i = 0; i < atoms; ++i) specs.push_back({"E" + std::to_string(i % names), 1});
  std::vector<molecule_test::BondSpec> bonds;
  for (int i = 1; i < atoms; ++i) bonds.push_back({i, i + 1, 1});
  Build(mol, "names", specs, bonds);
}

TEST_F(MoleculeRecordRefusal, AtMost127DistinctNames) {
  MOLECULE mol, back;
  NamedChain(mol, 130, 127);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
  ASSERT_EQ(Read(bytes, back), 0);
  EXPECT_TRUE(back == mol);

  NamedChain(mol, 130, 128);
  int32_t error = -1;
  EXPECT_TRUE(Write(mol, error).empty());
  EXPECT_EQ(error, 5);
}

TEST_F(MoleculeRecordRefusal, PackedListBeyondTheBitBuffer) {
  // 300 atoms of degree 80: 12,000 multiplicities. At width 1 (M = 2) they
  // pack into 1,500 bytes; with M = 127 the width is 7 and the list 10,500
  // bytes, more than the stream's bit buffer holds.
  MOLECULE mol, back;
  Circulant(mol, 300, 40);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
  ASSERT_EQ(Read(bytes, back), 0);
  EXPECT_TRUE(back == mol);

  mol.max_bond = 127;
  int32_t error = -1;
  EXPECT_TRUE(Write(mol, error).empty());
  EXPECT_EQ(error, 5);
  mol.max_bond = 65;  // still width 7
  EXPECT_EQ(MoleculeRecordSize(mol), -1);
  mol.max_bond = 64;  // width 6: 9,000 bytes fit
  ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
  ASSERT_EQ(Read(bytes, back), 0);
  EXPECT_TRUE(back == mol);
}

TEST_F(MoleculeRecordRefusal, FullStringBufferIsAWriteErrorNotAStop) {
  MOLECULE mol;
  Ethanol(mol);
  int32_t error = -1;
  Write(mol, error, 20);
  EXPECT_EQ(error, 5);
  EXPECT_EQ(ErrFile(), "BSTbase: maxbytes exceeded in string_mode !\n");
}

// ------------------------------------------------------------ damaged records

// Builds records field by field, for records no writer would produce.
class RecordBytes {
 public:
  RecordBytes& Text(const std::string& t) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    return U8(0);
  }
  RecordBytes& U8(int v) {
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  RecordBytes& I16(int v) {
    U8(v & 0xff);
    return U8((v >> 8) & 0xff);
  }
  RecordBytes& Packed(int width, const std::vector<int>& values) {
    uint8_t buf[64];
    BSTbits bits;
    bits.Init(width, buf, sizeof buf);
    for (int v : values) bits.Put(v);
    bytes.insert(bytes.end(), buf, buf + bits.BytesUsed());
    return *this;
  }
  Bytes bytes;
};

// The fields of an ethanol-like record, each open to change.
struct Fields {
  std::string name = "ethanol";
  int n = 9, h = 6;
  std::vector<std::string> table = {"C", "O"};
  int table_count = -1;  // -1: the size of `table`
  std::vector<int> positions = {0, 0, 1};
  int charge = 0, charge_flag = 0;
  std::vector<std::pair<int, int>> charged;
  int charged_count = -1;
  int radical_flag = 0;
  std::vector<int> radical_atoms;
  int radical_count = -1;
  int S = 2, M = 1;
  std::vector<int> sums = {1, 2, 1};
  int row_width = 1;
  std::vector<int> rows = {1, 1, 0};
  std::vector<int> neighbours = {2, 3};
  int mult_width = 1;
  std::vector<int> mults = {0, 0};
  int h_width = 2;
  std::vector<int> hydrogens = {3, 2, 1};
  int flag_2d = 0, q_2d = 0;
  int flag_3d = 0;
  int z = 0;
  std::vector<int> extra_row;  // one auxiliary row when z = 1
  int extra_len = -1;
};

Bytes Record(const Fields& f) {
  RecordBytes r;
  r.Text(f.name).I16(f.n).I16(f.h);
  r.U8(f.table_count >= 0 ? f.table_count : static_cast<int>(f.table.size()));
  for (const std::string& t : f.table) r.Text(t);
  r.Packed(Bits(static_cast<int>(f.table.size())), f.positions);
  r.U8(f.charge).U8(f.charge_flag);
  if (f.charge_flag == 1) {
    r.I16(f.charged_count >= 0 ? f.charged_count : static_cast<int>(f.charged.size()));
    for (auto [atom, c] : f.charged) r.I16(atom).U8(c);
  }
  r.U8(f.radical_flag);
  if (f.radical_flag == 1) {
    r.I16(f.radical_count >= 0 ? f.radical_count : static_cast<int>(f.radical_atoms.size()));
    for (int atom : f.radical_atoms) r.I16(atom);
  }
  r.I16(f.S).I16(f.M).Packed(Bits(f.S + 1), f.sums);
  r.U8(f.row_width).Packed(f.row_width, f.rows);
  for (int j : f.neighbours) r.U8(j);
  r.U8(f.mult_width).Packed(f.mult_width, f.mults);
  r.U8(f.h_width).Packed(f.h_width, f.hydrogens);
  r.U8(f.flag_2d);
  if (f.flag_2d == 1) {
    for (int i = 0; i < 3; ++i) r.I16(i).I16(-i);
    r.I16(f.q_2d);
  }
  r.U8(f.flag_3d);
  r.I16(f.z);
  if (f.z == 1) {
    r.I16(f.extra_len >= 0 ? f.extra_len : static_cast<int>(f.extra_row.size()));
    for (int v : f.extra_row) r.I16(v);
  }
  return r.bytes;
}

class MoleculeRecordDamage : public testing_support::TempDirTest {};

TEST_F(MoleculeRecordDamage, FieldBuilderReproducesTheGolden) {
  EXPECT_EQ(Hex(Record(Fields{})), kEthanolHex);
  MOLECULE mol, ethanol;
  Ethanol(ethanol);
  Fields f;
  f.charge_flag = 1;
  f.charged = {{3, -1}, {1, 2}};
  f.radical_flag = 1;
  f.radical_atoms = {2};
  f.z = 1;
  f.extra_row = {5, -5, 32767};
  ASSERT_EQ(Read(Record(f), mol), 0);
  EXPECT_EQ(mol.charges(KPOS, 1), 2);
  EXPECT_EQ(mol.charges(KPOS, 3), -1);
  EXPECT_TRUE(mol.radicals(KPOS, 2));
  EXPECT_EQ(mol.extra_lists(KPOS, 1, 3), 32767);
}

TEST_F(MoleculeRecordDamage, EveryBadFieldGivesError4NotAStop) {
  const std::vector<std::pair<std::string, std::function<void(Fields&)>>> cases = {
      {"name of 201 characters", [](Fields& f) { f.name = std::string(201, 'x'); }},
      {"n below h", [](Fields& f) { f.n = 5; }},
      {"negative h", [](Fields& f) { f.h = -1, f.n = 2; }},
      {"128 names (a negative signed byte)", [](Fields& f) { f.table_count = 128; }},
      {"255 names", [](Fields& f) { f.table_count = 255; }},
      {"no names for three atoms", [](Fields& f) { f.table = {}; }},
      {"empty name in the table", [](Fields& f) { f.table = {"C", ""}; }},
      {"table name of 201 characters", [](Fields& f) { f.table = {"C", std::string(201, 'O')}; }},
      {"name position beyond the table", [](Fields& f) { f.table = {"C", "O", "N"}, f.positions = {0, 3, 1}; }},
      {"charge flag 2", [](Fields& f) { f.charge_flag = 2; }},
      {"charge flag 255", [](Fields& f) { f.charge_flag = 255; }},
      {"charged atom 0", [](Fields& f) { f.charge_flag = 1, f.charged = {{0, 1}}; }},
      {"charged atom 4", [](Fields& f) { f.charge_flag = 1, f.charged = {{4, 1}}; }},
      {"more charged atoms than atoms", [](Fields& f) { f.charge_flag = 1, f.charged_count = 4; }},
      {"negative charged-atom count", [](Fields& f) { f.charge_flag = 1, f.charged_count = 0xffff; }},
      {"radical flag 3", [](Fields& f) { f.radical_flag = 3; }},
      {"radical atom 0", [](Fields& f) { f.radical_flag = 1, f.radical_atoms = {0}; }},
      {"radical atom -7", [](Fields& f) { f.radical_flag = 1, f.radical_atoms = {0xfff9}; }},
      {"radical atom 4", [](Fields& f) { f.radical_flag = 1, f.radical_atoms = {4}; }},
      {"more radicals than atoms", [](Fields& f) { f.radical_flag = 1, f.radical_count = 9; }},
      {"negative S", [](Fields& f) { f.S = 0xffff; }},
      {"bond-order sum above S", [](Fields& f) { f.S = 0; }},
      {"negative M", [](Fields& f) { f.M = 0x8000; }},
      {"multiplicity above M", [](Fields& f) { f.M = 0; }},
      {"row width 0", [](Fields& f) { f.row_width = 0; }},
      {"row width 40", [](Fields& f) { f.row_width = 40; }},
      {"row longer than the atoms", [](Fields& f) { f.row_width = 3, f.rows = {4, 0, 0}, f.neighbours = {2, 3, 2, 3}; }},
      {"neighbour 0", [](Fields& f) { f.neighbours = {0, 3}; }},
      {"neighbour 4", [](Fields& f) { f.neighbours = {2, 4}; }},
      {"multiplicity width 0", [](Fields& f) { f.mult_width = 0; }},
      {"multiplicity width 32", [](Fields& f) { f.mult_width = 32; }},
      {"hydrogen width 0", [](Fields& f) { f.h_width = 0; }},
      {"hydrogen count 128", [](Fields& f) { f.h_width = 8, f.hydrogens = {3, 128, 1}; }},
      {"2D flag 2", [](Fields& f) { f.flag_2d = 2; }},
      {"negative 2D position count", [](Fields& f) { f.flag_2d = 1, f.q_2d = 0xfffe; }},
      {"3D flag 7", [](Fields& f) { f.flag_3d = 7; }},
      {"negative auxiliary row count", [](Fields& f) { f.z = 0xffff; }},
      {"negative auxiliary row length", [](Fields& f) { f.z = 1, f.extra_len = 0x8001; }},
      {"auxiliary row longer than the record", [](Fields& f) { f.z = 1, f.extra_len = 5; }},
  };
  for (const auto& [what, spoil] : cases) {
    Fields f;
    spoil(f);
    MOLECULE mol;
    EXPECT_EQ(Read(Record(f), mol), 4) << what;
  }
}

TEST_F(MoleculeRecordDamage, EveryCutRecordFails) {
  std::mt19937 rng(99);
  MOLECULE mol, back;
  do molecule_test::RandomMolecule(rng, 12, mol);
  while (!(mol.with_2d && mol.with_charges));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
  for (size_t len = 0; len < bytes.size(); ++len) {
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(len));
    EXPECT_EQ(Read(cut, back), 4) << "cut at " << len;
  }
}

TEST_F(MoleculeRecordDamage, FlippedBytesNeverEndTheProgram) {
  std::mt19937 rng(2024);
  MOLECULE mol, back;
  int failed = 0, read = 0;
  for (int k = 0; k < 300; ++k) {
    molecule_test::RandomMolecule(rng, molecule_test::Uniform(rng, 0, 30), mol);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(WriteMoleculeRecord(mol, bytes), 0);
    for (int flips = 0; flips < 10; ++flips) {
      Bytes spoilt = bytes;
      for (int e = molecule_test::Uniform(rng, 1, 3); e > 0; --e)
        spoilt[static_cast<size_t>(molecule_test::Uniform(rng, 0, static_cast<int>(spoilt.size()) - 1))] ^=
            static_cast<uint8_t>(molecule_test::Uniform(rng, 1, 255));
      const int32_t error = Read(spoilt, back);
      ASSERT_TRUE(error == 0 || error == 4);
      (error == 4 ? failed : read) += 1;
      // Whatever was read is a molecule the record can hold again.
      if (error == 0) {
        std::vector<uint8_t> again;
        EXPECT_EQ(WriteMoleculeRecord(back, again), 0);
      }
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(read, 0);
}

}  // namespace

namespace {

class MoleculeRecordDrawing : public testing_support::TempDirTest {};

// Ethanol drawn in 2D: three atom rows and one row per hydrogen.
void DrawnEthanol(MOLECULE& mol, int hydrogen_rows) {
  Ethanol(mol);
  std::vector<std::vector<int>> hydrogens;
  for (int r = 0; r < hydrogen_rows; ++r) hydrogens.push_back({10 * r, -r});
  SetCoordinates(mol, 2, {{0, 0}, {100, 0}, {200, 50}}, hydrogens);
}

TEST_F(MoleculeRecordDrawing, HydrogenRowsMustCoverTheHydrogensOfTheDrawing) {
  // Written: six rows for six hydrogens, or more; fewer are refused.
  for (const auto& [rows, error] : std::vector<std::pair<int, int32_t>>{{6, 0}, {8, 0}, {5, 5}, {0, 5}}) {
    MOLECULE mol;
    DrawnEthanol(mol, rows);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(WriteMoleculeRecord(mol, bytes), error) << rows;
  }
  // Read: the record of six rows with its last row cut out and q lowered.
  MOLECULE mol;
  DrawnEthanol(mol, 6);
  int32_t error = -1;
  Bytes bytes = Write(mol, error);
  ASSERT_EQ(error, 0);
  MOLECULE back;
  ASSERT_EQ(Read(bytes, back), 0);
  // The tail: q (int16), six rows of four bytes, no 3D (one byte), z = 0 (two bytes).
  const std::size_t q_at = bytes.size() - 3 - 6 * 4 - 2;
  ASSERT_EQ(bytes[q_at], 6);
  bytes[q_at] = 5;
  bytes.erase(bytes.end() - 3 - 4, bytes.end() - 3);
  EXPECT_EQ(Read(bytes, back), BSTbase::kErrorRead);
}

TEST_F(MoleculeRecordDrawing, SdWriterOfAShortTableWritesNoCoordinatesInsteadOfStopping) {
  MOLECULE mol;
  DrawnEthanol(mol, 2);  // two rows for six hydrogens
  for (const bool explicit_h : {false, true}) {
    STRING_TG text;
    ASSERT_TRUE(WriteMolfile(mol, nullptr, text, explicit_h));
    std::istringstream in{std::string(text.Text())};
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const int atoms = explicit_h ? 9 : 3;
    ASSERT_GT(static_cast<int>(lines.size()), 4 + atoms);
    for (int a = 0; a < atoms; ++a) EXPECT_EQ(lines[4 + a].substr(0, 29), "    0.000     0.000     0.000") << a;
  }
}

TEST_F(MoleculeRecordDrawing, FileModeRefusesACountTheFileCannotHoldBeforeSizingForIt) {
  // An empty name and n = 32767 heavy atoms, then nothing.
  {
    std::ofstream out("short.rec", std::ios::binary);
    const char bytes[] = {0x00, static_cast<char>(0xff), 0x7f, 0x00, 0x00};
    out.write(bytes, sizeof bytes);
  }
  BSTbase s;
  ASSERT_TRUE(s.OpenFile("short.rec", BSTbase::kModeRead));
  MOLECULE mol;
  ReadMolecule(s, mol);
  EXPECT_EQ(s.error, BSTbase::kErrorRead);
  EXPECT_LT(mol.nb.X1Dim(), 100);
  EXPECT_LT(mol.atom_names.x1_dim, 100);
  // A whole record in a file still reads.
  MOLECULE ethanol;
  DrawnEthanol(ethanol, 6);
  {
    BSTbase w;
    ASSERT_TRUE(w.OpenFile("whole.rec", BSTbase::kModeWrite));
    WriteMolecule(w, ethanol);
    ASSERT_EQ(w.error, 0);
  }
  BSTbase r;
  ASSERT_TRUE(r.OpenFile("whole.rec", BSTbase::kModeRead));
  ReadMolecule(r, mol);
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(mol == ethanol);
}

}  // namespace
