// The SD import against RDKit: every record of rdkit_records.sdf (written by
// tools/fixtures/gen_viewer_sd_import.py) must give the heavy atoms and the hydrogen counts that RDKit gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"
#include "kernel/files/molfile.h"
#include "support/temp_dir_test.h"
#include "viewer/sd_file.h"

namespace {

struct Expected {
  std::string name;
  std::vector<std::string> symbols;
  std::vector<int> hydrogens;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<Expected> ExpectedTable() {
  std::vector<Expected> out;
  std::istringstream in(ReadAll(std::string(KARVEN_TEST_DATA) + "/rdkit_records.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Expected e;
    std::getline(fields, e.name, '\t');
    std::string field;
    while (std::getline(fields, field, '\t')) {
      size_t colon = field.find(':');
      e.symbols.push_back(field.substr(0, colon));
      e.hydrogens.push_back(std::stoi(field.substr(colon + 1)));
    }
    out.push_back(e);
  }
  return out;
}

// The records of the fixture file, each with its "$$$$" line.
std::vector<std::string> Records() {
  std::vector<std::string> out;
  std::istringstream in(ReadAll(std::string(KARVEN_TEST_DATA) + "/rdkit_records.sdf"));
  std::string line, record;
  while (std::getline(in, line)) {
    record += line + "\n";
    if (line == "$$$$") {
      out.push_back(record);
      record.clear();
    }
  }
  return out;
}

std::string WithoutLine(const std::string& text, const std::string& drop) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line != drop) out += line + "\n";
  }
  return out;
}

bool ImportSd(const std::string& text, Molecule& molecule, RecordingUserMessages& messages) {
  std::istringstream in(text);
  MolfileRecord record;
  return ReadMolfileRecord(in, record, messages) && ImportMolfileRecord(record, molecule, messages);
}

void ExpectLikeRdkit(const Molecule& m, const Expected& e) {
  ASSERT_EQ(m.atomC(), e.symbols.size()) << e.name;
  int total = 0;
  for (size_t i = 0; i < e.symbols.size(); ++i) {
    EXPECT_STREQ(m.TypeOfAtom(static_cast<int>(i)).name(), e.symbols[i].c_str()) << e.name << " atom " << i + 1;
    EXPECT_EQ(m.atom(static_cast<int>(i)).h, e.hydrogens[i]) << e.name << " atom " << i + 1;
    total += e.hydrogens[i];
  }
  EXPECT_EQ(m.hydrogenC(), static_cast<unsigned>(total)) << e.name;
  EXPECT_EQ(m.freeValC(), 0u) << e.name;
}

TEST(SdImport, RdkitRecordsWithAndWithoutEndLineGiveRdkitsHydrogens) {
  std::vector<Expected> expected = ExpectedTable();
  std::vector<std::string> records = Records();
  ASSERT_EQ(records.size(), 9u);
  ASSERT_EQ(expected.size(), records.size());
  for (size_t r = 0; r < records.size(); ++r) {
    for (const std::string& text : {records[r], WithoutLine(records[r], "M  END")}) {
      RecordingUserMessages messages;
      Molecule m;
      ASSERT_TRUE(ImportSd(text, m, messages)) << expected[r].name;
      EXPECT_TRUE(messages.entries.empty()) << expected[r].name << ": " << messages.entries.front().text;
      ExpectLikeRdkit(m, expected[r]);
    }
  }
}

TEST(SdImport, CrlfLinesAndAMolfileWithoutSeparatorAreOneRecord) {
  std::vector<Expected> expected = ExpectedTable();
  std::string text = WithoutLine(Records()[7], "$$$$");  // nitrobenzene
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& t : {text, crlf}) {
    RecordingUserMessages messages;
    Molecule m;
    ASSERT_TRUE(ImportSd(t, m, messages));
    ExpectLikeRdkit(m, expected[7]);
  }
}

TEST(SdImport, RecordsWrittenByTheWorkbenchOpen) {
  // The kernel reads RDKit's records and writes them the way the workbench exports structures, with the
  // total valence in the valence column and "M  END". Sulfur and phosphorus without a valence field are
  // read by the kernel with valences of its own, so those records are left to the RDKit test above.
  std::vector<Expected> expected = ExpectedTable();
  std::vector<std::string> records = Records();
  int checked = 0;
  for (size_t r = 0; r < records.size(); ++r) {
    const auto& symbols = expected[r].symbols;
    if (std::find(symbols.begin(), symbols.end(), "S") != symbols.end() ||
        std::find(symbols.begin(), symbols.end(), "P") != symbols.end()) {
      continue;
    }
    MOLECULE kernel;
    std::istringstream in(records[r]);
    ASSERT_TRUE(ReadMolfileStream(kernel, in)) << expected[r].name;
    STRING_TG text;
    ASSERT_TRUE(WriteMolfile(kernel, nullptr, text, false)) << expected[r].name;
    ASSERT_NE(std::string(text.Text()).find("\nM  END\n"), std::string::npos);
    RecordingUserMessages messages;
    Molecule m;
    ASSERT_TRUE(ImportSd(text.Text(), m, messages)) << expected[r].name << "\n" << text.Text();
    ExpectLikeRdkit(m, expected[r]);
    ++checked;
  }
  EXPECT_EQ(checked, 6);
}

class SdFileTest : public testing_support::TempDirTest {};

TEST_F(SdFileTest, OpensTheFirstRecordOfAFile) {
  std::string path = (dir() / "two.sdf").string();
  std::vector<std::string> records = Records();
  std::ofstream(path, std::ios::binary) << records[5] << records[0];
  RecordingUserMessages messages;
  SdFile file(messages);
  ASSERT_TRUE(file.OpenSdImport(path));
  Molecule m;
  ASSERT_TRUE(file.ReadSdImport(m));
  ExpectLikeRdkit(m, ExpectedTable()[5]);  // dimethyl sulfide: sulfur takes two bonds, no hydrogens

  SdFile missing(messages);
  EXPECT_FALSE(missing.OpenSdImport((dir() / "none.sdf").string()));
  EXPECT_FALSE(missing.ReadSdImport(m));
  EXPECT_TRUE(messages.entries.empty());
}

// A FIFO (nobody writes) or a device given as the SD file is refused at once instead of blocking the viewer.
TEST_F(SdFileTest, FifosAndDevicesAreNoSdFiles) {
  const std::string fifo = (dir() / "fifo.sdf").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string random = (dir() / "random.sdf").string();
  std::filesystem::create_symlink("/dev/urandom", random);
  RecordingUserMessages messages;
  for (const std::string& path : {fifo, random, std::string("/dev/zero")}) {
    SdFile file(messages);
    EXPECT_FALSE(file.OpenSdImport(path)) << path;
  }
  EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
