// Refusals, messages and the completion of the molfile import.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"
#include "viewer/molfile_table.h"
#include "viewer/sd_file.h"

namespace {

// One atom line. The defaults let a case name just the symbol. charge_code is the code of the
// molfile column and not the charge itself: 3 stands for +1. A valence of 0 means that none is
// given.
struct A {
  const char* symbol;
  float x = 0, y = 0, z = 0;
  int charge_code = 0, valence = 0;
};
// a and b count atoms from 1, as the molfile does.
struct B {
  int a, b, order;
};

// Builds a complete V2000 record. The tail stands between the bonds and $$$$, so a case can put
// property lines there or pass "" to leave out even M  END.
std::string Record(const std::vector<A>& atoms, const std::vector<B>& bonds, const std::string& tail = "M  END\n") {
  char buf[128];
  std::string s = "test\n  handmade\n\n";
  std::snprintf(buf, sizeof buf, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(), bonds.size());
  s += buf;
  for (const A& a : atoms) {
    // The widths place the fields in their fixed columns: symbol in 32-34, charge code in 37-39,
    // valence in 49-51. Changing one width shifts everything behind it.
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0%3d  0  0  0  0  0  0\n", a.x, a.y, a.z,
                  a.symbol, a.charge_code, a.valence);
    s += buf;
  }
  for (const B& b : bonds) {
    std::snprintf(buf, sizeof buf, "%3d%3d%3d  0\n", b.a, b.b, b.order);
    s += buf;
  }
  return s + tail + "$$$$\n";
}

bool Import(const std::string& text, Molecule& m, RecordingUserMessages& messages) {
  std::istringstream in(text);
  MolfileRecord record;
  // The import runs only after a successful read, so false can come from either step; the messages
  // tell a refusal from a record that could not be read.
  return ReadMolfileRecord(in, record, messages) && ImportMolfileRecord(record, m, messages);
}

std::vector<std::string> Texts(const RecordingUserMessages& messages) {
  std::vector<std::string> out;
  // Keeping all texts lets a test compare the whole list, so that an additional message fails it
  // too.
  for (const auto& e : messages.entries) out.push_back(e.text);
  return out;
}

TEST(MolfileImport, RefusalsGiveTheirMessage) {
  // None of these is among the nine symbols the message lists, so Li is the eleventh new one and
  // is the one named.
  std::vector<A> eleven = {{"Si"}, {"Se"}, {"Te"}, {"As"}, {"Sb"}, {"Ge"}, {"Sn"}, {"B"}, {"P"}, {"Al"}, {"Li"}};
  std::vector<B> chain;
  // Ten bonds, 1-2 to 10-11, join all eleven atoms; otherwise the record could be refused as not
  // connected.
  for (int i = 1; i < 11; ++i) chain.push_back({i, i + 1, 1});
  std::vector<A> star = {{"X"}};
  std::vector<B> star_bonds;
  for (int i = 0; i < 10; ++i) {
    star.push_back({"C"});
    // The partners are atoms 2 to 11. Ten neighbours alone would stay below 28; it is the sum of
    // the orders, 10 * 3 = 30, that exceeds it.
    star_bonds.push_back({1, i + 2, 3});  // ten triple bonds: 30 bonds on the X
  }
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"ethane and methane", Record({{"C"}, {"C"}, {"C"}}, {{1, 2, 1}}),
       "Import failed because molecule is not connected!"},
      {"chlorine", Record({{"Cl"}, {"Cl"}}, {{1, 2, 1}}),
       "Import failed because the molecule has no multivalent atoms!"},
      {"eleven new symbols", Record(eleven, chain),
       "Import failed because the molecule has more than 10 element symbols besides H, C, O, N, Cl, Br, I, F and S "
       "(Li)!"},
      {"X of 30 bonds", Record(star, star_bonds), "Import failed because atom 1 (X) has more than 28 bonds!"},
      {"V3000",
       "name\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
       "M  V30 END CTAB\nM  END\n$$$$\n",
       "Import failed because V3000 molfiles cannot be read; save the molecule as V2000!"},
  };
  for (const Case& c : cases) {
    RecordingUserMessages messages;
    Molecule m;
    // The name serves as a marker: a refused import must leave the caller's molecule with it.
    m.setMolName("kept");
    EXPECT_FALSE(Import(c.text, m, messages)) << c.what;
    EXPECT_EQ(Texts(messages), std::vector<std::string>{c.message}) << c.what;
    EXPECT_STREQ(m.molName(), "kept") << c.what;
  }
}

TEST(MolfileImport, TheTableRefusesAtom2001) {
  RecordingUserMessages messages;
  MolfileTable table(messages);
  // Fills the table exactly to its limit, so the next call is the first to be refused. The refused
  // atom is not counted either.
  for (int i = 0; i < MolfileTable::kMaxAtoms; ++i) ASSERT_TRUE(table.AddAtom("C", 0, 0, 0, 0, 0));
  EXPECT_FALSE(table.AddAtom("C", 0, 0, 0, 0, 0));
  EXPECT_EQ(Texts(messages), std::vector<std::string>{"Import failed because the molecule has more than 2000 atoms!"});
  EXPECT_EQ(table.atomCount(), 2000);
}

TEST(MolfileImport, UnknownAtomTakesTheValenceOfItsBonds) {
  RecordingUserMessages messages;
  Molecule m;
  // X has no valence of its own to look up; its three single bonds give it valence 3 and leave no
  // room for hydrogens. Each carbon uses one of its four bonds, which makes 3 * 3 = 9 hydrogens.
  ASSERT_TRUE(Import(Record({{"C"}, {"X"}, {"C"}, {"C"}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}}), m, messages));
  EXPECT_TRUE(messages.entries.empty());
  ASSERT_EQ(m.atomC(), 4u);
  EXPECT_STREQ(m.TypeOfAtom(1).name(), "X");
  EXPECT_EQ(m.TypeOfAtom(1).valence, 3);
  EXPECT_EQ(m.atom(1).h, 0);
  EXPECT_EQ(m.hydrogenC(), 9u);
}

TEST(MolfileImport, RefusedBondsAreNamedInOneWarning) {
  // The oxygen holds its single bond; the double bond to it and the bond to a missing atom are named.
  RecordingUserMessages messages;
  Molecule m;
  // Bonds are taken in order: 1-2 uses one of oxygen's two valences, so 2-3 with order 2 no longer
  // fits, and atom 7 does not exist. 1-3 is accepted and keeps the molecule connected.
  ASSERT_TRUE(Import(Record({{"C"}, {"O"}, {"C"}}, {{1, 2, 1}, {2, 3, 2}, {1, 3, 1}, {1, 7, 1}}), m, messages));
  ASSERT_EQ(messages.entries.size(), 1u);
  const std::string& text = messages.entries[0].text;
  EXPECT_NE(text.find("2-3 (order 2)"), std::string::npos) << text;
  EXPECT_NE(text.find("1-7 (order 1)"), std::string::npos) << text;
  EXPECT_EQ(text.find("1-2"), std::string::npos) << text;
  // C1 bonded to O and C3: two hydrogens; O one; C3 three.
  EXPECT_EQ(m.atom(0).h, 2);
  EXPECT_EQ(m.atom(1).h, 1);
  EXPECT_EQ(m.atom(2).h, 3);
}

TEST(MolfileImport, MethaneAloneIsCompletedAtHalfUnitOffsets) {
  RecordingUserMessages messages;
  Molecule m;
  // There is neither a bond nor an M  END line here; $$$$ directly after the atom is enough to end
  // the record.
  ASSERT_TRUE(Import(Record({{"C", 1.0f, 2.0f, 3.0f}}, {}, ""), m, messages));
  EXPECT_TRUE(messages.entries.empty());
  ASSERT_EQ(m.atomC(), 1u);
  ASSERT_EQ(m.hydrogenC(), 4u);
  EXPECT_EQ(m.atom(0).h, 4);
  // The first three hydrogens are moved by 0.5 along x, y and z in turn; the fourth stays on the
  // carbon itself.
  const float expected[4][3] = {{1.5f, 2, 3}, {1, 2.5f, 3}, {1, 2, 3.5f}, {1, 2, 3}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(m.HFV3D(k).x, expected[k][0]) << k;
    EXPECT_FLOAT_EQ(m.HFV3D(k).y, expected[k][1]) << k;
    EXPECT_FLOAT_EQ(m.HFV3D(k).z, expected[k][2]) << k;
  }
  EXPECT_FLOAT_EQ(m.atom3D(0).z, 3.0f);
}

TEST(MolfileImport, SymbolsChargesAndValenceFields) {
  // Hydrogens fill what charge, valence field and bonds leave. N with +1 has four valences, so one
  // bond leaves 3; when an M  CHG line is present the column codes no longer count and the same N
  // gets 2. O with -1 gets none, Si with valence 2 gets 1, and S with 1 + 1 + 2 + 2 = 6 gets none.
  struct Case {
    const char* what;
    std::vector<A> atoms;
    std::vector<B> bonds;
    std::string tail;
    std::vector<int> hydrogens;
    std::vector<std::string> names;
  } cases[] = {
      {"CL is chlorine", {{"C"}, {"CL"}, {"cl"}}, {{1, 2, 1}, {1, 3, 1}}, "", {2, 0, 0}, {"C", "Cl", "Cl"}},
      {"ammonium by column", {{"N", 0, 0, 0, 3}, {"C"}}, {{1, 2, 1}}, "", {3, 3}, {"N", "C"}},
      {"methoxide by M  CHG", {{"O"}, {"C"}}, {{1, 2, 1}}, "M  CHG  1   1  -1\nM  END\n", {0, 3}, {"O", "C"}},
      {"M  CHG overrides the column", {{"N", 0, 0, 0, 3}, {"C"}}, {{1, 2, 1}}, "M  CHG  1   2   0\n", {2, 3},
       {"N", "C"}},
      {"valence field of a new element", {{"Si", 0, 0, 0, 0, 2}, {"C"}}, {{1, 2, 1}}, "", {1, 3}, {"Si", "C"}},
      {"free valence", {{"C"}, {"*"}}, {{1, 2, 1}}, "", {3}, {"C"}},
      {"sulfone", {{"C"}, {"S"}, {"C"}, {"O"}, {"O"}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 2}, {2, 5, 2}}, "",
       {3, 0, 3, 0, 0}, {"C", "S", "C", "O", "O"}},
  };
  for (const Case& c : cases) {
    RecordingUserMessages messages;
    Molecule m;
    ASSERT_TRUE(Import(Record(c.atoms, c.bonds, c.tail), m, messages)) << c.what;
    EXPECT_TRUE(messages.entries.empty()) << c.what;
    // The free valence case reads two atom lines but expects one name, since * does not become an
    // atom.
    ASSERT_EQ(m.atomC(), c.names.size()) << c.what;
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_STREQ(m.TypeOfAtom(static_cast<int>(i)).name(), c.names[i].c_str()) << c.what << " " << i;
      EXPECT_EQ(m.atom(static_cast<int>(i)).h, c.hydrogens[i]) << c.what << " " << i;
    }
  }
  // The free valence is a point of its carbon, behind its hydrogens.
  RecordingUserMessages messages;
  Molecule m;
  ASSERT_TRUE(Import(Record({{"C"}, {"*", 7, 0, 0}}, {{1, 2, 1}}), m, messages));
  EXPECT_EQ(m.freeValC(), 1u);
  EXPECT_EQ(m.atom(0).fv, 1);
  // The carbon's three hydrogens hold the points 0 to 2, so its free valence is point 3, at the x
  // given in the record.
  EXPECT_FLOAT_EQ(m.HFV3D(3).x, 7.0f);
}

TEST(MolfileImport, CutShortRecordsFailWithoutMessage) {
  std::string full = Record({{"C"}, {"O"}}, {{1, 2, 1}});
  RecordingUserMessages messages;
  // The cuts leave nothing, end inside the header, end before the first atom's symbol, and end
  // before the only bond line. In the last case the atoms are complete but the announced bond is
  // absent.
  for (size_t cut : {0ul, 10ul, full.find("C   0"), full.find("  1  2")}) {
    Molecule m;
    EXPECT_FALSE(Import(full.substr(0, cut), m, messages)) << cut;
  }
  Molecule m;
  // Zero atoms in the counts line also fail silently, as does the coordinate below that is not a
  // number.
  EXPECT_FALSE(Import("a\nb\nc\n  0  0\n$$$$\n", m, messages));
  EXPECT_FALSE(Import("a\nb\nc\n  1  0\n    zero      0.0       0.0 C   0  0\n", m, messages));
  EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
