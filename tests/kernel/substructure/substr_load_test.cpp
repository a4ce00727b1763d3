// Loading a substructure from a substructure file, an SD file or molfile, and
// a KBF list; the molecule as a pattern with explicit hydrogens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kbf/kbf.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/files/molfile.h"
#include "kernel/molecule/molecule_builder.h"
#include "kernel/substructure/substr_inp.h"
#include "kernel/substructure/substr_text.h"
#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;
const std::string kLoadData = KARVEN_TEST_DATA;

// RDKit's hydrogen count per heavy atom of SD record `record` (data field H_PER_HEAVY).
std::vector<int> HydrogensPerHeavy(int record) {
  std::ifstream in(kLoadData + "/three.sdf");
  std::string line;
  int seen = 0;
  while (std::getline(in, line)) {
    // The counter goes up only on lines that hold the tag, because || stops at the first true
    // operand. For record 2 the first tag makes it 1 and is skipped, the second makes it 2 and
    // falls through to the value line below.
    if (line.rfind(">  <H_PER_HEAVY>", 0) != 0 || ++seen != record) continue;
    std::getline(in, line);
    std::istringstream values(line);
    std::vector<int> out;
    for (int h; values >> h;) out.push_back(h);
    return out;
  }
  // Also reached when the file cannot be opened. ADD_FAILURE marks the test as failed but does not
  // stop it, so an empty list is returned.
  ADD_FAILURE() << "record " << record << " has no H_PER_HEAVY";
  return {};
}

class SubstrLoadTest : public testing_support::TempDirTest {
 protected:
  // The pattern of a molecule: heavy atoms first, then the hydrogens of each
  // heavy atom in turn, each bonded by 1; one value per cell.
  static void ExpectMoleculePattern(const SUBSTR_INP& s, const std::vector<const char*>& heavy_names,
                                    const std::vector<int>& hydrogens) {
    // hydrogens needs one entry per heavy atom, as it is indexed in step with heavy_names below.
    const int heavy = static_cast<int>(heavy_names.size());
    int total = heavy;
    for (int h : hydrogens) total += h;
    ASSERT_EQ(s.AtomCount(), total);
    for (int i = 1; i <= total; ++i) {
      ASSERT_EQ(s.atoms.X2Used(KPOS, i), 1);
      EXPECT_EQ(s.atoms(KPOS, i, 1).name, i <= heavy ? heavy_names[i - 1] : "H") << "atom " << i;
      // The whole square is checked, diagonal and both halves: even a pair without a bond has one
      // value, 0, rather than an empty cell.
      for (int j = 1; j <= total; ++j) ASSERT_EQ(s.adj.X3Used(KPOS, i, j), 1) << i << "," << j;
    }
    // next is not reset between heavy atoms, which is what fixes the numbering. For ethanol with
    // {3, 2, 1} the heavy atoms are 1 to 3, hydrogens 4 to 6 belong to atom 1, 7 and 8 to atom 2,
    // and 9 to atom 3.
    int next = heavy + 1;
    for (int a = 1; a <= heavy; ++a)
      for (int k = 0; k < hydrogens[a - 1]; ++k, ++next) {
        EXPECT_EQ(s.adj(KPOS, a, next, 1), 1) << "hydrogen " << next << " on " << a;
        EXPECT_EQ(s.adj(KPOS, next, a, 1), 1);
        EXPECT_EQ(s.atoms(KPOS, next, 1).valence, 1);
      }
    // A molecule states only atoms and bonds, so no condition sets may appear in its pattern.
    EXPECT_EQ(s.typ_sets.X1Used(), 0);
    EXPECT_EQ(s.edge_sets.X1Used(), 0);
    EXPECT_EQ(s.sub_sets.X1Used(), 0);
  }
};

TEST_F(SubstrLoadTest, SecondRecordOfAnSdFileWithAnyKind) {
  SUBSTR_INP s;
  int8_t kind = kSubstrFileAny;
  // With the kind left open the loader tries the substructure format first and falls back to the
  // molfile format, so success here comes with a warning from the first attempt.
  ASSERT_TRUE(Lese_SUBSTR(s, STRING_TG((kLoadData + "/three.sdf").c_str()), kind, 2, -1));
  EXPECT_EQ(kind, kSubstrFileMolfile);
  EXPECT_EQ(s.name, "ethanol");
  ExpectMoleculePattern(s, {"C", "C", "O"}, HydrogensPerHeavy(2));
  EXPECT_EQ(s.AtomCount(), 9);
  EXPECT_EQ(s.adj(KPOS, 1, 2, 1), 1);
  EXPECT_EQ(s.adj(KPOS, 2, 3, 1), 1);
  EXPECT_EQ(s.adj(KPOS, 1, 3, 1), 0);
  EXPECT_EQ(s.atoms(KPOS, 1, 1).valence, 4);
  EXPECT_EQ(s.atoms(KPOS, 3, 1).valence, 2);
  // The failed substructure-file attempt left its warning.
  EXPECT_EQ(WrnFile().rfind("Lese_SUBSTR_INP_BASE(", 0), 0u) << WrnFile();
  // The pattern passes the check.
  EXPECT_TRUE(s.TesteInput()) << WrnFile();
}

TEST_F(SubstrLoadTest, MolfileKindWritesNoSubstructureWarning) {
  for (int record = 1; record <= 3; ++record) {
    SCOPED_TRACE(record);
    SUBSTR_INP s;
    int8_t kind = kSubstrFileMolfile;
    ASSERT_TRUE(Lese_SUBSTR(s, STRING_TG((kLoadData + "/three.sdf").c_str()), kind, record, -1));
    EXPECT_EQ(kind, kSubstrFileMolfile);
    // The expected total is the number of heavy atoms, which is the length of the list, plus the
    // sum of its entries: for ethanol 3 + (3+2+1) = 9.
    EXPECT_EQ(
        static_cast<int>(HydrogensPerHeavy(record).size()) +
            [&] {
              int t = 0;
              for (int h : HydrogensPerHeavy(record)) t += h;
              return t;
            }(),
        s.AtomCount());
  }
  // Checked before the read beyond the last record, so that only the three successful loads are
  // covered.
  EXPECT_EQ(WrnFile(), "");
  SUBSTR_INP beyond;
  int8_t kind = kSubstrFileMolfile;
  EXPECT_FALSE(Lese_SUBSTR(beyond, STRING_TG((kLoadData + "/three.sdf").c_str()), kind, 4, -1));
  // A file that opens but yields no structure sets the kind back to "any", even when the caller
  // had named one.
  EXPECT_EQ(kind, kSubstrFileAny);
}

TEST_F(SubstrLoadTest, SingleMolfileWithoutSeparator) {
  SUBSTR_INP s;
  int8_t kind = kSubstrFileAny;
  ASSERT_TRUE(Lese_SUBSTR(s, STRING_TG((kLoadData + "/ethanol.mol").c_str()), kind, 1, -1));
  EXPECT_EQ(kind, kSubstrFileMolfile);
  ExpectMoleculePattern(s, {"C", "C", "O"}, {3, 2, 1});
}

TEST_F(SubstrLoadTest, KbfListWithKbfKindAndAnyKind) {
  // Written with 2D positions, as the editor writes its lists, and without.
  for (int write_mode : {KBF::kRead | KBF::kReadWrite | KBF::kCreate | KBF::k2D,
                         KBF::kRead | KBF::kReadWrite | KBF::kCreate | KBF::kNoPositions}) {
    SCOPED_TRACE(write_mode);
    // The second round must start from a new list; records left from the first would shift what
    // structure number 2 means.
    fs::remove("list.kbf");
    {
      // The inner block ends the life of the store before the list is opened again for reading.
      KBF store;
      store.open("list.kbf", write_mode);
      // The order matters: ethanol goes in second, and structure number 2 is asked for below.
      for (const char* name : {"methanol", "ethanol"}) {
        MOLECULE mol;
        if (std::string(name) == "methanol")
          molecule_test::Build(mol, name, {{"C", 3}, {"O", 1}}, {{1, 2, 1}});
        else
          molecule_test::Build(mol, name, {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
        Molecule record;
        ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, record));
        store.addMolecule(record);
      }
      ASSERT_EQ(store.fail(), 0);
    }
    for (int8_t start_kind : {kSubstrFileKbf, kSubstrFileAny}) {
      SCOPED_TRACE(static_cast<int>(start_kind));
      SUBSTR_INP s;
      // A fresh copy each time, since the call overwrites its argument with the kind it found.
      int8_t kind = start_kind;
      ASSERT_TRUE(Lese_SUBSTR(s, STRING_TG("list.kbf"), kind, 2, -1)) << WrnFile();
      EXPECT_EQ(kind, kSubstrFileKbf);
      EXPECT_EQ(s.name, "ethanol");
      ExpectMoleculePattern(s, {"C", "C", "O"}, {3, 2, 1});
      EXPECT_EQ(s.symmetry_group, "");
    }
    SUBSTR_INP s;
    int8_t kind = kSubstrFileKbf;
    // The list holds two molecules, so number 3 has to fail, and the kind falls back to "any" as
    // with the other formats.
    EXPECT_FALSE(Lese_SUBSTR(s, STRING_TG("list.kbf"), kind, 3, -1));
    EXPECT_EQ(kind, kSubstrFileAny);
  }
}

TEST_F(SubstrLoadTest, MissingFileKeepsTheKind) {
  SUBSTR_INP s;
  int8_t kind = kSubstrFileMolfile;
  EXPECT_FALSE(Lese_SUBSTR(s, STRING_TG("no/such.sub"), kind, 1, -1));
  // Nothing could be read from the file, so the requested kind stands; this differs from an
  // existing file without the wanted structure, where it is reset.
  EXPECT_EQ(kind, kSubstrFileMolfile);
  EXPECT_EQ(WrnFile(), "Couldn't open no/such.sub !\n");
}

TEST_F(SubstrLoadTest, FileOfNoKindIsRefused) {
  {
    std::ofstream out("notes.txt");
    out << "this is no structure at all\n";
  }
  SUBSTR_INP s;
  int8_t kind = kSubstrFileAny;
  // Every format is tried and refused. That leaves warnings but must not count as a program error,
  // hence the empty error file below.
  EXPECT_FALSE(Lese_SUBSTR(s, STRING_TG("notes.txt"), kind, 1, -1));
  EXPECT_EQ(kind, kSubstrFileAny);
  EXPECT_NE(WrnFile(), "");
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(SubstrLoadTest, SubstructureFileStructureNumber) {
  {
    std::ofstream out("two.sub");
    out << substr_test::ThreeAtoms("KARVEN_SUBSTR_FILE 401\nfirst") << substr_test::NoConditions()
        << substr_test::ThreeAtoms("KARVEN_SUBSTR_FILE 401\nsecond") << substr_test::NoConditions();
  }
  // The first structure has to be read past to reach the second; the third call goes beyond the
  // end and fails.
  for (int n = 1; n <= 2; ++n) {
    SUBSTR_INP s;
    int8_t kind = kSubstrFileSubstr;
    ASSERT_TRUE(Lese_SUBSTR(s, STRING_TG("two.sub"), kind, n, -1));
    EXPECT_EQ(kind, kSubstrFileSubstr);
    EXPECT_EQ(s.name, n == 1 ? "first" : "second");
  }
  SUBSTR_INP s;
  int8_t kind = kSubstrFileSubstr;
  EXPECT_FALSE(Lese_SUBSTR(s, STRING_TG("two.sub"), kind, 3, -1));
  EXPECT_EQ(kind, kSubstrFileAny);
}

TEST_F(SubstrLoadTest, DamagedRecordIsNamedWithItsLineAndFile) {
  // The second record's bond table holds a 5 (bonds go up to 4) in its second adjacency row.
  const std::string first = substr_test::ThreeAtoms("KARVEN_SUBSTR_FILE 401\nfirst") + substr_test::NoConditions();
  std::string second = substr_test::ThreeAtoms("KARVEN_SUBSTR_FILE 401\nsecond") + substr_test::NoConditions();
  // Gives the offset, within the second record, of the row after "1 2", which is the cell of atoms
  // 1 and 3.
  const std::size_t row = second.find("ADJLIST\n1 2\n1 1\n") + std::string("ADJLIST\n1 2\n").size();
  // The replaced digit is the cell's count of values, which is why the message names
  // adj.X3Used(1,3). Old and new text are both three characters long, so offsets and line numbers
  // stay as they were.
  second.replace(row, 3, "5 1");
  const std::string text = first + second;
  {
    // Binary mode keeps the line ends as written, so the file matches the text in which the line
    // is counted.
    std::ofstream out("damaged.sub", std::ios::binary);
    out << text;
  }
  const std::string prefix = text.substr(0, first.size() + row);
  // The line number counts from the start of the file, not of the record: all line ends before the
  // damaged row, including those of the first record, plus one.
  const long line = 1 + static_cast<long>(std::count(prefix.begin(), prefix.end(), '\n'));
  SUBSTR_INP s;
  int8_t kind = kSubstrFileSubstr;
  EXPECT_FALSE(Lese_SUBSTR(s, STRING_TG("damaged.sub"), kind, 2, -1));
  const std::string warnings = WrnFile();
  EXPECT_NE(warnings.find("Lese_SUBSTR_INP_BASE(second)"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("adj.X3Used(1,3)"), std::string::npos) << warnings;
  const std::string note = "in line " + std::to_string(line) + " of damaged.sub\n";
  // With a shorter text the subtraction below would wrap around and substr would throw.
  ASSERT_GE(warnings.size(), note.size());
  EXPECT_EQ(warnings.substr(warnings.size() - note.size()), note) << warnings;
}

TEST_F(SubstrLoadTest, MoleculeWithChargesRadicalsAnd2DCoordinates) {
  MOLECULE mol;
  molecule_test::Build(mol, "ion", {{"N", 3, 1}, {"C", 2, 0, true}}, {{1, 2, 1}});
  mol.with_charges = true;
  mol.with_radicals = true;
  mol.with_2d = true;
  mol.xy.REALLOC(KPOS, 2, 2);
  mol.xy.X1Used() = 2;
  mol.xy(KPOS, 1, 1) = 10;
  mol.xy(KPOS, 1, 2) = 20;
  mol.xy(KPOS, 2, 1) = 30;
  mol.xy(KPOS, 2, 2) = 40;
  // Five rows for the hydrogens of both atoms in turn: rows 1 to 3 belong to the nitrogen, 4 and 5
  // to the carbon.
  mol.h_xy.REALLOC(KPOS, 5, 2);
  mol.h_xy.X1Used() = 5;
  for (int r = 1; r <= 5; ++r) {
    mol.h_xy.X2Used(KPOS, r) = 2;
    mol.h_xy(KPOS, r, 1) = static_cast<int16_t>(100 + r);
    mol.h_xy(KPOS, r, 2) = static_cast<int16_t>(-r);
  }
  mol.symmetry_group = "C3v";
  SUBSTR_INP s;
  ASSERT_TRUE(Konvert_MOLECULE_to_SUBSTR_INP(mol, s));
  ExpectMoleculePattern(s, {"N", "C"}, {3, 2});
  EXPECT_EQ(s.atoms(KPOS, 1, 1).charge, 1);
  EXPECT_EQ(s.atoms(KPOS, 2, 1).radical, 1);
  // The charged nitrogen has valency 4, not 3: three hydrogens and the bond to the carbon.
  EXPECT_EQ(s.atoms(KPOS, 1, 1).valence, 4);
  EXPECT_EQ(s.symmetry_group, "C3v");
  ASSERT_EQ(s.with_2d_coords, 1);
  EXPECT_EQ(s.coords_2D(KPOS, 2, 1), 30);
  // Hydrogen coordinates follow those of the two heavy atoms, so atom h takes row h - 2: atom 3
  // gets 101 and atom 7 gets 105.
  for (int h = 3; h <= 7; ++h) EXPECT_EQ(s.coords_2D(KPOS, h, 1), 100 + (h - 2)) << h;
}

}  // namespace

namespace {

TEST_F(SubstrLoadTest, GivenPositionReadsThatRecord) {
  const std::string path = kLoadData + "/three.sdf";
  VEK_1D<int32_t> positions;
  // The index holds one file position per record, counted from 1, so entry 3 used below exists
  // only if three records were found.
  ASSERT_EQ(IndexSDFile(path.c_str(), positions), 3);
  SUBSTR_INP s;
  int8_t kind = kSubstrFileMolfile;
  // Structure number 1 with the position of record 3: the position decides.
  ASSERT_TRUE(Lese_SUBSTR(s, STRING_TG(path.c_str()), kind, 1, positions(KPOS, 3)));
  EXPECT_EQ(kind, kSubstrFileMolfile);
  EXPECT_EQ(s.name, "acetone");
  ExpectMoleculePattern(s, {"C", "C", "C", "O"}, HydrogensPerHeavy(3));
}

}  // namespace

namespace {

// Ethanol in the extended molfile format: its counts line says 0 atoms, the
// atoms stand in blocks of their own.
constexpr const char* kEthanolV3000 =
    "ethanol\n  hand-written\n\n"
    "  0  0  0     0  0            999 V3000\n"
    "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\n"
    "M  V30 1 C 0 0 0 0\nM  V30 2 C 1.5 0 0 0\nM  V30 3 O 3 0 0 0\nM  V30 END ATOM\n"
    "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\nM  V30 END BOND\nM  V30 END CTAB\n";

TEST_F(SubstrLoadTest, ExtendedMolfileIsRefusedNamingTheFile) {
  struct Case {
    const char* file;
    std::string text;
    int8_t kind;
  };
  const std::string record = kEthanolV3000;
  // The same format in the shapes it can arrive in: with and without the end line, as a list with
  // separators, and with CRLF line ends. An open and a fixed kind both occur, because they take
  // different ways through the loader.
  const Case cases[] = {
      {"single.mol", record + "M  END\n", kSubstrFileAny},
      {"single.mol", record + "M  END\n", kSubstrFileMolfile},
      {"no-end.mol", record, kSubstrFileMolfile},
      {"list.sdf", record + "M  END\n$$$$\n" + record + "M  END\n$$$$\n", kSubstrFileAny},
      {"crlf.mol", "ethanol\r\n  x\r\n\r\n  0  0  0     0  0            999 V3000\r\nM  END\r\n", kSubstrFileAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove("karven.wrn");
    {
      // Binary mode keeps the CRLF line ends of the last case exactly as given.
      std::ofstream out(c.file, std::ios::binary);
      out << c.text;
    }
    SUBSTR_INP s;
    int8_t kind = c.kind;
    EXPECT_FALSE(Lese_SUBSTR(s, STRING_TG(c.file), kind, 1, -1));
    // Searched for rather than compared whole, because with an open kind the earlier attempts may
    // leave warnings of their own.
    EXPECT_NE(WrnFile().find(std::string(c.file) + " is in the V3000 format"), std::string::npos) << WrnFile();
    // The plain reader does not take the record for an empty molecule either.
    MOLECULE mol;
    EXPECT_FALSE(ReadMolfile(mol, c.file, 0));
  }
}

}  // namespace
