// The viewer's PDB, Vantix, SD and KBF writers: goldens at two export scales, free valences, a molecule
// without bonds, the element numbers, the viewer's own import of the SD record, and failed writes.
#include "viewer/molecule_writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kbf/kbf.h"
#include "platform/user_messages.h"
#include "support/temp_dir_test.h"
#include "viewer/sd_file.h"
#include "viewer_test_files.h"

namespace {

// Methanol with one hydrogen of the oxygen replaced by a free valence: C (3 H), O (1 FV), and a chlorine
// with one free valence on the carbon's other side: C-O, C-Cl. Points: C's three hydrogens, then O's free
// valence, then Cl's free valence. Type names as the editor types them ("Cl").
Molecule Fragment() {
  // The counts given to allocate, the set...C calls, the type table and the atoms have to agree:
  // five types, three atoms, and five further points from 3 hydrogens plus 2 free valences.
  Molecule m;
  m.allocate(5, 3, 5);
  m.setTypeC(5);
  m.setAtomC(3);
  m.setHC(3);
  m.setFVC(2);
  // The second number is the valence and the last one how often the type occurs; H with 3 and FV
  // with 2 account for the five points.
  m.atomType(0).set("C", 4, 0, 1);
  m.atomType(1).set("O", 2, 0, 1);
  m.atomType(2).set("Cl", 1, 0, 1);
  m.atomType(3).set("H", 1, 0, 3);
  m.atomType(4).set("FV", 1, 0, 2);
  m.clearCtab();
  // An atom is set as type index, hydrogens, free valences. The points follow in atom order, so
  // carbon owns HFV3D 0 to 2, oxygen 3 and chlorine 4.
  m.atom(0).set(0, 3, 0);
  m.atom(1).set(1, 0, 1);
  m.atom(2).set(2, 0, 1);
  m.Ctab(0, 1).order = 1;
  m.Ctab(0, 2).order = 1;
  m.init3D();
  m.atom3D(0).set(1.2345f, 0.0f, -0.5f);
  m.atom3D(1).set(2.0f, 1.0f, 0.0f);
  m.atom3D(2).set(0.0f, -1.2f, 0.25f);
  m.HFV3D(0).set(1.0f, 0.5f, -1.5f);
  m.HFV3D(1).set(1.5f, -0.5f, -1.0f);
  m.HFV3D(2).set(0.5f, 0.5f, 1.0f);
  m.HFV3D(3).set(2.5f, 1.5f, 0.5f);
  m.HFV3D(4).set(-1.0f, -1.5f, 0.0f);
  return m;
}

std::string Read(const std::string& path) {
  // Binary mode keeps line ends as they are on disk, so the comparison is byte for byte. A file
  // that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Writers : public testing_support::TempDirTest {
 protected:
  std::string Path(const std::string& name) const { return (dir() / name).string(); }
  RecordingUserMessages messages;
};

// Serials run through the atoms first and then the hydrogens and free valences, here 1 to 3 and 4
// to 8. A bond appears once, under its lower serial; the free valences hang on atoms 2 and 3 as 7
// and 8.
TEST_F(Writers, PdbPutsEveryPointInTheStandardColumnsAndTheBondsInConect) {
  // A one-letter symbol starts in column 14 and CL in column 13. FV also starts in column 14, and
  // its element field at the line's end stays blank.
  const std::string at1 =
      "HETATM    1  C   HET     1       1.235   0.000  -0.500  1.00  0.00           C\n"
      "HETATM    2  O   HET     1       2.000   1.000   0.000  1.00  0.00           O\n"
      "HETATM    3 CL   HET     1       0.000  -1.200   0.250  1.00  0.00          CL\n"
      "HETATM    4  H   HET     1       1.000   0.500  -1.500  1.00  0.00           H\n"
      "HETATM    5  H   HET     1       1.500  -0.500  -1.000  1.00  0.00           H\n"
      "HETATM    6  H   HET     1       0.500   0.500   1.000  1.00  0.00           H\n"
      "HETATM    7  FV  HET     1       2.500   1.500   0.500  1.00  0.00            \n"
      "HETATM    8  FV  HET     1      -1.000  -1.500   0.000  1.00  0.00            \n"
      "CONECT    1    2\n"
      "CONECT    1    3\n"
      "CONECT    1    4\n"
      "CONECT    1    5\n"
      "CONECT    1    6\n"
      "CONECT    2    7\n"
      "CONECT    3    8\n"
      "END\n";
  // 1.2345 as a float is 1.23450005: three decimals round it up.
  EXPECT_EQ(PdbText(Fragment(), 1.0f), at1);
  // The scale multiplies the coordinates before rounding: 1.2345 * 2.5 = 3.08625 is written as
  // 3.086, and -0.5 becomes -1.250.
  const std::string text = PdbText(Fragment(), 2.5f);
  const std::string first = text.substr(0, text.find('\n'));
  // x in columns 31-38, y 39-46, z 47-54, occupancy 55-60, B 61-66.
  EXPECT_EQ(first.substr(30, 8), "   3.086");
  EXPECT_EQ(first.substr(38, 8), "   0.000");
  EXPECT_EQ(first.substr(46, 8), "  -1.250");
  // Occupancy and B are fixed values which the scale must not touch.
  EXPECT_EQ(first.substr(54, 6), "  1.00");
  EXPECT_EQ(first.substr(60, 6), "  0.00");
  EXPECT_EQ(first.substr(12, 4), " C  ");
  // The free valence of chlorine is scaled like an atom: -1.0 and -1.5 become -2.500 and -3.750.
  EXPECT_NE(text.find("HETATM    8  FV  HET     1      -2.500  -3.750   0.000"), std::string::npos);
}

// Six atom lines are left when the two free valences drop out: three atoms and three hydrogens,
// the latter numbered 4 to 6. The five bonds are the two between atoms and three to hydrogens.
TEST_F(Writers, VantixWritesHundredthsOfAngstromWithoutFreeValences) {
  const std::string at1 =
      "vantix\n6\n"
      "   6       123       0     -50\n"
      "   8       200     100       0\n"
      "  17         0    -120      25\n"
      "   1       100      50    -150\n"
      "   1       150     -50    -100\n"
      "   1        50      50     100\n"
      "  5\n"
      "       1    2    1\n"
      "       1    3    1\n"
      "       1    4    1\n"
      "       1    5    1\n"
      "       1    6    1\n";
  EXPECT_EQ(VantixText(Fragment(), 1.0f, messages), at1);
  EXPECT_TRUE(messages.entries.empty()) << "\"Cl\" is chlorine, 17";
  const std::string scaled = VantixText(Fragment(), 2.5f, messages);
  // Coordinates are rounded to the nearest hundredth, not cut: 1.2345 * 2.5 * 100 = 308.6 gives
  // 309, while 123.45 gives 123 at scale 1.
  EXPECT_NE(scaled.find("   6       309       0    -125\n"), std::string::npos) << scaled;
}

TEST_F(Writers, ElementsWithoutAnOrderNumberAreToldAndWrittenAsCarbon) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"C", 6},  {"O", 8},   {"N", 7},  {"F", 9},  {"CL", 17}, {"Cl", 17}, {"BR", 35}, {"Br", 35},
               {"I", 53}, {"B", 5},   {"P", 15}, {"S", 16}, {"SI", 14}, {"Si", 14}, {"NA", 11}, {"Se", 0},
               {"H", 0},  {"XE", 0}};
  // 0 means no number is known. H gives 0 here as well, though the hydrogen lines of the golden
  // above carry 1 without any message.
  for (const Case& c : cases) EXPECT_EQ(VantixOrderNumber(c.name), c.number) << c.name;
  Molecule m = Fragment();
  m.atomType(2).setName("Se");
  const std::string text = VantixText(m, 1.0f, messages);
  // One unknown atom gives one message; the assertion also guards the access to entries[0].
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text, "Order number of element Se unknown.");
  // Only the number falls back to 6; the coordinates are still those of atom 2.
  EXPECT_NE(text.find("   6         0    -120      25\n"), std::string::npos);
}

TEST_F(Writers, AMoleculeWithoutBondsHasNoConectAndCountsItsHydrogenBondsOnly) {
  Molecule m;
  m.allocate(2, 1, 4);
  m.setTypeC(2);
  m.setAtomC(1);
  m.setHC(4);
  m.atomType(0).set("C", 4, 0, 1);
  m.atomType(1).set("H", 1, 0, 4);
  m.atom(0).set(0, 4, 0);
  m.init3D();
  // Without its hydrogens' bonds a lone carbon: the PDB has no CONECT at all.
  Molecule lone = m;
  // The atom's own hydrogen count and the molecule's total are both cleared, as they must agree.
  // The copy leaves m intact as methane for the last check.
  lone.atom(0).set(0, 0, 0);
  lone.setHC(0);
  EXPECT_EQ(PdbText(lone, 1.0f).find("CONECT"), std::string::npos);
  // The 1 is the atom count and the closing 0 the bond count, which is written even when no bond
  // line follows.
  EXPECT_EQ(VantixText(lone, 1.0f, messages), "vantix\n1\n   6         0       0       0\n  0\n");
  const std::string methane = VantixText(m, 1.0f, messages);
  EXPECT_NE(methane.find("\n  4\n"), std::string::npos) << "the bond count is the hydrogen count";
}

TEST_F(Writers, TheSdRecordIsStandardAndReadBackByTheViewersImport) {
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so this is 3 January 2001, 9:05.
  when.tm_year = 101;
  when.tm_mon = 0;
  when.tm_mday = 3;
  when.tm_hour = 9;
  when.tm_min = 5;
  const std::string text = MolfileText(Fragment(), 2.5f, "out.sdf", when);
  std::istringstream lines(text);
  std::vector<std::string> l;
  for (std::string line; std::getline(lines, line);) l.push_back(line);
  // Three header lines and the counts line, five atoms (three plus two free valences), four bonds,
  // then M  END and $$$$. The hydrogens get no lines.
  ASSERT_EQ(l.size(), 4u + 5 + 4 + 2);
  EXPECT_EQ(l[0], "ROTASCO Structure out.sdf");
  // Month, day, year, hour and minute take two columns each, padded with blanks: 1, 3, 1, 9, 5.
  // The 3D follows directly, hence "53D".
  EXPECT_EQ(l[1], "QX*KARVEN* 1 3 1 9 53D");
  EXPECT_EQ(l[2].substr(0, 47), std::string(46, '-') + " ");
  EXPECT_EQ(l[3], "  5  4  0  0  0  0  0  0  0  0999 V2000");
  // The first 4 is the hydrogen count field, which holds the count plus one (3 + 1); the second is
  // the valence. Chlorine, without hydrogens, has 1 in both.
  EXPECT_EQ(l[4], "    3.0863    0.0000   -1.2500 C   0  0  0  4  0  4  0  0  0  0  0  0");
  EXPECT_EQ(l[6], "    0.0000   -3.0000    0.6250 Cl  0  0  0  1  0  1  0  0  0  0  0  0");
  // A free valence is exported as an atom with the symbol * and valence 1, so that its bond has a
  // partner.
  EXPECT_EQ(l[7], "    6.2500    3.7500    1.2500 *   0  0  0  1  0  1  0  0  0  0  0  0");
  EXPECT_EQ(l[9], "  1  2  1  0  0  0  0");
  EXPECT_EQ(l[10], "  1  3  1  0  0  0  0");
  EXPECT_EQ(l[11], "  2  4  1  0  0  0  0") << "the free valence of atom 2 after its own bonds";
  EXPECT_EQ(l[12], "  3  5  1  0  0  0  0");
  EXPECT_EQ(l[13], "M  END");
  EXPECT_EQ(l[14], "$$$$");

  // Real molecules come back from the viewer's import as written (hydrogens from their counts).
  for (const char* name : {"nitrobenzene", "acetic acid", "triphenylphosphine"}) {
    const Molecule m = viewer_test::ImportRecord(viewer_test::FixtureRecord(name));
    ASSERT_GT(m.atomC(), 0u);
    const std::string path = Path(std::string(name) + ".sdf");
    ASSERT_EQ(WriteMolfile3D(path, m, 1.0f), 0);
    SdFile file(messages);
    Molecule back;
    ASSERT_TRUE(file.OpenSdImport(path)) << name;
    ASSERT_TRUE(file.ReadSdImport(back)) << name;
    // The loops below index back with the counts of m, so a different count has to stop the test
    // here.
    ASSERT_EQ(back.atomC(), m.atomC());
    EXPECT_EQ(back.hydrogenC(), m.hydrogenC());
    for (int i = 0; i < int(m.atomC()); ++i) {
      EXPECT_STREQ(back.TypeOfAtom(i).name(), m.TypeOfAtom(i).name());
      EXPECT_EQ(back.atom(i).h, m.atom(i).h);
      // The record holds four decimals, which limits how exactly a coordinate can return.
      EXPECT_NEAR(back.atom3D(i).x, m.atom3D(i).x, 1e-4);
      EXPECT_NEAR(back.atom3D(i).z, m.atom3D(i).z, 1e-4);
      // With j below i each pair of atoms is compared once.
      for (int j = 0; j < i; ++j) EXPECT_EQ(back.Ctab(i, j).order, m.Ctab(i, j).order);
    }
  }
}

TEST_F(Writers, MoreThan999AtomLinesAreRefused) {
  Molecule m;
  m.allocate(1, 1000, 0);
  m.setTypeC(1);
  m.setAtomC(1000);
  m.atomType(0).set("C", 4, 0, 1000);
  m.init3D();
  // The counts line has three digits for the atoms, so 1000 does not fit. The text comes back
  // empty, and WriteMolfile3D turns that into kWriteFailed before any file appears.
  EXPECT_EQ(MolfileText(m, 1.0f, "x.sdf", std::tm{}), "");
  EXPECT_EQ(WriteMolfile3D(Path("big.sdf"), m, 1.0f), kWriteFailed);
  EXPECT_FALSE(std::filesystem::exists(Path("big.sdf")));
}

TEST_F(Writers, AFailedWriteLeavesTheOldFileAsItWas) {
  const std::string path = viewer_test::WriteText(Path("kept.pdb"), "old contents\n");
  // A folder where the temporary file would go.
  std::filesystem::create_directory(path + ".tmp");
  // The folder stays in place, so all three writers meet the same obstacle, and the single check
  // of the contents afterwards covers them together.
  EXPECT_EQ(WritePdbFile(path, Fragment(), 1.0f), kWriteFailed);
  EXPECT_EQ(WriteVantixFile(path, Fragment(), 1.0f, messages), kWriteFailed);
  EXPECT_EQ(WriteMolfile3D(path, Fragment(), 1.0f), kWriteFailed);
  EXPECT_EQ(Read(path), "old contents\n");
  EXPECT_EQ(WritePdbFile(Path("missing/folder/x.pdb"), Fragment(), 1.0f), kWriteFailed);
  // Written: the whole text and no temporary file left.
  ASSERT_EQ(WritePdbFile(Path("new.pdb"), Fragment(), 1.0f), 0);
  EXPECT_EQ(Read(Path("new.pdb")), PdbText(Fragment(), 1.0f));
  EXPECT_FALSE(std::filesystem::exists(Path("new.pdb.tmp")));
}

TEST_F(Writers, AKbfListHoldsTheMoleculeWithItsPoints) {
  const Molecule m = viewer_test::ImportRecord(viewer_test::FixtureRecord("pyridine"));
  const std::string path = Path("saved.kbf");
  ASSERT_EQ(SaveMoleculeKbf(path, m), 0);
  KBF kbf;
  kbf.open(path, KBF::kRead | KBF::k3D);
  ASSERT_EQ(kbf.fail(), 0);
  EXPECT_EQ(kbf.molC(), 1u);
  Molecule back;
  kbf.getMolecule(0, back);
  kbf.close();
  ASSERT_EQ(back.atomC(), m.atomC());
  // Exact equality holds here because the list keeps the floats themselves, unlike the decimal
  // text of an SD record.
  for (int i = 0; i < int(m.atomC()); ++i) EXPECT_EQ(back.atom3D(i).y, m.atom3D(i).y);
  EXPECT_NE(SaveMoleculeKbf(Path("missing/x.kbf"), m), 0);
}

}  // namespace
