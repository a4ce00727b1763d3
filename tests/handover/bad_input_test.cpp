// Bad input from a file or a user never ends the process, also when the
// paths record is in its exit mode (the continue flag off, as before the
// application has set it): each entry point refuses it with a false result
// and says why in its log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "classify/class_info.h"
#include "classify/classif.h"
#include "classify/spectral_features.h"
#include "composition/fraggen.h"
#include "composition/nlpql.h"
#include "handover/handover_fixture.h"
#include "handover/msgeninp.h"
#include "handover/substructure_ops.h"
#include "handover/vedra_transformer.h"
#include "kbf/kbf.h"
#include "kernel/foundation/default_atoms_tab.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/input/default_record.h"
#include "kernel/input/inputfile40.h"
#include "kernel/substructure/substr_inp.h"
#include "spectra/cluster.h"
#include "spectra/peak_spectrum.h"
#include "spectra/transpec.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::ReadFileBytes;

// Says where a case's reason is looked for: the error log, the warning log, the file karven.wrn in
// the test directory, or nowhere. With kNone the loop checks only the false result.
enum class Log { kError, kWarning, kKernelWarnings, kNone };

// One row of the table below. True from run means the input was accepted, so a case whose own
// preparation goes wrong also returns true: the test then fails instead of passing for the wrong
// reason.
struct Case {
  const char* what;
  std::function<bool()> run;  // the entry point's result
  Log log;
  // An empty text is found in any log, so with it only the check that the log is not empty counts.
  const char* reason;  // a part of the log's text
};

class BadInputTest : public handover_testing::HandoverTest {
 protected:
  void SetUp() override {
    handover_testing::HandoverTest::SetUp();
    // Comes after the base set-up so that this value is in force when the test body starts.
    ms_paths.continue_fl = false;
  }
  void TearDown() override {
    // ms_paths outlives the test, so the flag is switched on again, and before the base class
    // tears down.
    ms_paths.continue_fl = true;
    handover_testing::HandoverTest::TearDown();
  }
  std::string LogText(Log log) const {
    switch (log) {
      case Log::kError: return ErrorLog();
      case Log::kWarning: return WarningLog();
      case Log::kKernelWarnings: return ReadFileBytes(dir() / "karven.wrn");
      case Log::kNone: break;
    }
    // Reached for kNone only.
    return {};
  }
};

// Gives back whatever the stream yielded, complete or not; the caller has to ask IsValid().
TranSpec ReadTranspec(const std::string& text) {
  std::istringstream in(text);
  TranSpec t;
  in >> t;
  return t;
}

// The common head of both spectrum texts below, so that those cases differ only in the blocks that
// follow it.
const std::string kIdent = "/IDENT 1 0\n" + std::string(15, ' ') + "x 5\n";

// A generator input file of C6H6 as the writer writes it.
std::string GoodInput() {
  INPUTFILE40 record;
  std::string error;
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  // After a failure the function goes on, and the size check in the test stops the run.
  EXPECT_TRUE(DefaultRecord("C6H6", record, error)) << error;
  std::ostringstream out;
  EXPECT_TRUE(INPUTFILE40::SchreibeFile(out, record));
  return out.str();
}

TEST_F(BadInputTest, EveryEntryPointRefusesBadInputAndTheProcessGoesOn) {
  // The unnamed stream closes at the end of this statement, so the text is on disk before the two
  // cases that read the file run.
  std::ofstream("broken.sub") << "this is no substructure\n";
  const std::string input = GoodInput();
  // One case keeps the first half of this text. More than 200 bytes leave at least 100, so that
  // case tests a cut file and not an empty one.
  ASSERT_GT(input.size(), 200u);
  SpecFeat features;
  const std::string classifier =
      "/M_ID 1 1 T1\n/M_NAM1 1 1 Table\n/M_TXT1 1 1 Precision table\n/M_LIM1 101 4\n95 0 2.0 10.0\n"
      "/M_LDA 1 0\n1.0 BMAS\n/M_END 1 1\n";
  const Case cases[] = {
      {"empty spectrum",
       [&] {
         spectrum s;
         return s.from_transpec(TranSpec(), atoms);
       },
       Log::kError, "no peaks"},
      {"spectra file cut inside its peak list",
       [&] { return ReadTranspec(kIdent + "/PEAKS 1 2\n 41.0 100.00\n").IsValid(); }, Log::kError,
       "Lesefehler in t_peaks("},
      {"spectrum whose formula has an unknown element",
       [&] {
         const TranSpec t = ReadTranspec(kIdent + "/SUMFOR 1 2\n C 6 Xq 2\n/PEAKS 1 1\n 41.0 100.00\n/EOR 0 0\n");
         spectrum s;
         // Either side can give the false result; the text looked for in the warning log shows
         // that the unknown element was met.
         return t.IsValid() && s.from_transpec(t, atoms);
       },
       Log::kWarning, "Xq: unknown element occured"},
      {"formula of unknown elements handed to the generator",
       [&] {
         msgeninp h;
         return h.run(EmpForm(atoms, "Xq3Zz2"), atoms);
       },
       Log::kError, "molecular formula without atoms"},
      {"classifier table of more rows than allowed",
       [&] {
         std::istringstream in(classifier);
         Classif c;
         c.SetFeatures(features);
         in >> c;
         return c.IsValid();
       },
       Log::kNone, ""},
      {"generator input file cut short",
       [&] {
         std::istringstream in(input.substr(0, input.size() / 2));
         auto record = std::make_unique<INPUTFILE40>();
         return INPUTFILE40::LeseFile(in, *record);
       },
       Log::kKernelWarnings, ""},
      {"substructure file that holds no substructure",
       [&] {
         SUBSTR_INP sub;
         int8_t kind = kSubstrFileSubstr;
         return Lese_SUBSTR(sub, STRING_TG("broken.sub"), kind, 1, 0);
       },
       Log::kKernelWarnings, "Couldn't read the keyword 'ATOMANZ'"},
      {"generator input the generator refuses",
       [&] {
         INPUTFILE40 record;
         std::string error;
         if (!DefaultRecord("C6H6", record, error)) return true;
         // C6H6 has six atoms of each element, so a minimum of seven asks for more than the
         // formula holds.
         record.atom_min_anz(KPOS, 1) = 7;
         auto driver = std::make_unique<GEN_DRIVER>();
         return driver->Init(record, true, nullptr);
       },
       Log::kKernelWarnings, ""},
      {"substructure file that holds no substructure, as the fragment lists test it",
       [&] { return read_substructure(STRING_TG("broken.sub"), true, false); }, Log::kKernelWarnings,
       "Couldn't read the keyword 'ATOMANZ'"},
      {"class information naming a substructure that is not there",
       [&] {
         std::istringstream in("/C_NAME 1 0 lost\n/C_SUB1 2 1\n1 nosuch 1 inf 1 inf\n/C_END 0 0\n");
         std::vector<ClassInfo> infos;
         ReadClassInfoStream(in, infos);
         // Exactly one record must have been read, or the missing substructure would not be what
         // is tested.
         if (infos.size() != 1) return true;
         infos[0].use_sub1 = true;
         VedraTransformer t;
         std::ostringstream out;
         return t.Transform(EmpForm(atoms, "C6H6O"), infos, out);
       },
       Log::kError, "Missing Substructure:"},
      {"structure list cut short",
       [&] {
         // The length is given because the text starts with zero bytes: built from the pointer
         // alone, the string would be empty.
         std::ofstream("cut.kbf", std::ios::binary) << std::string("\0\0\0\x07KBF", 7);
         KBF store;
         store.open("cut.kbf", KBF::kRead | KBF::k2D);
         return store.fail() == 0;
       },
       Log::kNone, ""},
      {"fit of a formula with more fragments than the fit can hold",
       [&] {
         // Peaks at 260..330: some 35000 fragments of the formula fall there, more than the fit's
         // workspace can be sized for.
         std::vector<float> peaks(331, 0.0f);
         std::fill(peaks.begin() + 260, peaks.end(), 1.0f);
         // The pointer is moved by one so that the first value belongs to mass 1 and peaks[m] to
         // mass m. Of the 330 values, the 71 from 260 to 330 are set.
         const cluster observed(1, 330, peaks.data() + 1);
         const fraggen fragments(observed, EmpForm(atoms, "C20H42N4O4S2Cl2"));
         if (fragments.count < 30000) return true;  // the fixture no longer shows the case
         nlpql fit;
         return fit.nlpqlinit(fragments);
       },
       Log::kError, "out of memory (nlpql)"},
      {"element table that cannot be written in the programs folder",
       [&] {
         const std::string bin = ms_paths.bin_dir;
         ms_paths.bin_dir = (dir() / "bin-ro/").string();
         // A directory takes the name of the file to be written, so opening it for writing fails
         // even for a user whom permission bits would not stop.
         std::filesystem::create_directories(dir() / "bin-ro" / "atoms2.tab");
         const bool written = WriteDefaultAtomsTab();
         // Put back before the return, since later code reads the same ms_paths.
         ms_paths.bin_dir = bin;
         return written;
       },
       Log::kError, "cannot\twrite atomfile"},
  };
  for (const Case& c : cases) {
    // Each case starts without logs, so a reason found afterwards is its own and not left by an
    // earlier case. Removing a file that does not exist is no error.
    std::filesystem::remove(ms_paths.error_log);
    std::filesystem::remove(ms_paths.warning_log);
    std::filesystem::remove(dir() / "karven.wrn");
    EXPECT_FALSE(c.run()) << c.what;
    if (c.log == Log::kNone) continue;
    const std::string log = LogText(c.log);
    EXPECT_NE(log, "") << c.what << ": no reason given";
    EXPECT_NE(log.find(c.reason), std::string::npos) << c.what << ": " << log;
  }
  EXPECT_FALSE(ms_paths.continue_fl);  // the run above was in exit mode throughout
}

}  // namespace
