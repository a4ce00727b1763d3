// The generator input reader with the real substructure loader installed: a
// listed file must load as a substructure, a molfile or SD file, or a KBF list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/input/inputfile40.h"
#include "kernel/input/substr_loader.h"
#include "kernel/substructure/substr_test_loader.h"
#include "kernel/substructure/substr_text.h"
#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;
const std::string kSeamData = KARVEN_TEST_DATA;

std::string Key(const std::string& word) { return word + std::string(50 - word.size(), ' '); }

// The input tests' golden file with a one-member substructure list naming `file`.
std::string InputNaming(const std::string& file) {
  const std::string golden = testing_support::ReadFileBytes(kSeamData + "/../../input/data/golden_all_on.inp");
  const std::size_t cut = golden.find(Key("WITH_SUBSTR_LIST"));
  EXPECT_NE(cut, std::string::npos);
  return golden.substr(0, cut) + Key("WITH_SUBSTR_LIST") + "YES\n" + Key("CLOSED_SUBSTRUCTURES") + "NO\n" +
         Key("SUBSTR_LIST") + "1\n     1\t\"" + file + "\"  S  1  1  1\t  1  1\n";
}

class SubstrInputSeamTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    InstallSubstrTestLoader();
  }
  void TearDown() override {
    kernel::input::SetSubstrTestLoader(nullptr);
    TempDirTest::TearDown();
  }
};

TEST_F(SubstrInputSeamTest, ListedFilesMustLoad) {
  {
    std::ofstream out("carbonyl.sub");
    out << substr_test::ThreeAtoms() << substr_test::NoConditions();
  }
  {
    std::ofstream out("notes.txt");
    out << "ATOMS 3 and nothing else\n";
  }
  fs::copy(kSeamData + "/three.sdf", "three.sdf");
  struct Case {
    const char* file;
    bool accepted;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"carbonyl.sub", true, ""},
      {"three.sdf", true,
       "Lese_SUBSTR_INP_BASE(methane):\nCouldn't read the keyword 'ATOMANZ'\t!\n"},  // the substructure attempt came
                                                                                     // first
      {"notes.txt", false,
       "Lese_SUBSTR_INP_BASE(ATOMS):\nCouldn't read the keyword 'ATOMANZ'\t!\nin line 1 of notes.txt\n"},
      {"gone.sub", false, "Couldn't open gone.sub !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove("karven.wrn");
    std::istringstream in(InputNaming(c.file));
    INPUTFILE40 record;
    EXPECT_EQ(INPUTFILE40::LeseFile(in, record), c.accepted);
    if (c.accepted) {
      EXPECT_STREQ(record.substr_files(KPOS, 1, 1).path.Text(), c.file);
      EXPECT_EQ(WrnFile().rfind(c.warning, 0), 0u) << WrnFile();
    } else {
      // The loader's message, then the line of the input file that names the file.
      const std::string text = InputNaming(c.file);
      const std::size_t named = text.find(std::string("\"") + c.file + "\"");
      const std::string line =
          "in line " + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(named), '\n'));
      EXPECT_EQ(WrnFile(), c.warning + line + "\n");
    }
  }
}

}  // namespace
