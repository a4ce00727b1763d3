// The result lists of the classification, each in its own order, on ten of the shared EI spectra with the
// installation's classifiers: Sortavo's (by answer, then text, then name), Vedra's and Expert Mode's (by
// name) and the class selection's fill-up (the most precise yes answers first). Built in every sequence,
// each list comes out the same, and as an independent sort of the classifiers' answers gives it: no list's
// order depends on which list was sorted before it on the same thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "classify/class_elect.h"
#include "classify/class_info.h"
#include "platform/user_messages.h"
#include "shared_spectra.h"
#include "spectra/program_tables.h"
#include "support/shared_data.h"
#include "workbench/expert_mode.h"
#include "workbench/sortavo_model.h"
#include "workbench/vedra_model.h"
#include "workbench_fixture.h"

namespace workbench_testing {
namespace result_orders {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int Answer(const ClassErg& r) { return r.yes ? 0 : r.no ? 1 : 2; }

// The three orders, written out here from their definitions.
bool NameOrder(const ClassErg& a, const ClassErg& b) { return a.name < b.name; }
bool TextOrder(const ClassErg& a, const ClassErg& b) {
  if (Answer(a) != Answer(b)) return Answer(a) < Answer(b);
  if (Upper(a.text) != Upper(b.text)) return Upper(a.text) < Upper(b.text);
  return a.name < b.name;
}

std::vector<std::string> Names(const std::vector<ClassErg>& list) {
  std::vector<std::string> out;
  for (const ClassErg& r : list) out.push_back(r.name + (r.yes ? "+" : r.no ? "-" : "?"));
  return out;
}

// What one sequence of the three lists gave.
struct Lists {
  std::vector<std::string> sortavo, vedra, expert;
  std::vector<int> selected;  // per class information record: 1 when the fill-up switched its substructure on
  bool operator==(const Lists&) const = default;
};

class ResultOrdersTest : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    ms_paths.classifier_file = std::string(KARVEN_SOURCE_DATA) + "/mcl/160-9609.mcl";
    ASSERT_TRUE(ReadClassInfoFile(std::string(KARVEN_SOURCE_DATA) + "/mci/160-9809.mci", infos_));
  }

  enum Step { kSortavo, kVedra, kExpert, kFillUp };

  Lists Build(const TranSpec& spectrum, const std::vector<ClassErg>& answers, const std::vector<Step>& steps) {
    Lists out;
    for (Step step : steps) {
      switch (step) {
        case kSortavo: {
          SortavoModel sortavo(spectrum, ms_paths);
          sortavo.Open();
          out.sortavo = Names(sortavo.results());
          break;
        }
        case kVedra: {
          VedraModel vedra(ms_paths, nullptr, &messages_);
          vedra.SetClassResults(answers);
          out.vedra = Names(vedra.results());
          break;
        }
        case kExpert: {
          ExpertMode expert(program_atoms);
          EXPECT_TRUE(expert.SetSpectrum(spectrum));
          std::vector<ClassErg> results;
          EXPECT_TRUE(expert.ClassResults(ms_paths.classifier_file, results));
          out.expert = Names(results);
          break;
        }
        case kFillUp: {
          std::vector<ClassInfo> infos = infos_;
          ClassElect elect;
          // No sum or yes/no thresholds to reach: only the fill-up by precision picks substructures.
          EXPECT_TRUE(elect.SetParameters(101, 101, false, 3, 50));
          elect.FillUp(infos, answers, nullptr);
          for (const ClassInfo& c : infos) out.selected.push_back(c.use_sub1 ? 1 : 0);
          break;
        }
      }
    }
    return out;
  }

  std::vector<ClassInfo> infos_;
  RecordingUserMessages messages_;
};

TEST_F(ResultOrdersTest, EachListKeepsItsOrderWhateverWasSortedBefore) {
  const std::vector<TranSpec> spectra = SharedEiSpectra();
  if (spectra.empty()) KARVEN_SKIP_WITHOUT_SHARED_DATA("no shared EI spectra at " + SharedEiFile());
  ASSERT_GE(spectra.size(), 10u);
  // The four lists in turn and the other way round: each list comes first, and each of two lists comes
  // before the other, in some sequence.
  std::vector<std::vector<Step>> sequences;
  for (int first = 0; first < 4; ++first) {
    std::vector<Step> forward, backward;
    for (int k = 0; k < 4; ++k) {
      forward.push_back(static_cast<Step>((first + k) % 4));
      backward.push_back(static_cast<Step>((first + 4 - k) % 4));
    }
    sequences.push_back(forward);
    sequences.push_back(backward);
  }
  int answered = 0, filled = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    const TranSpec& spectrum = spectra[i];
    SCOPED_TRACE("spectrum " + std::to_string(spectrum.ident));
    // Every answer of the classifiers, as the Sortavo dialog hands them to Vedra.
    SortavoModel first(spectrum, ms_paths);
    first.Open();
    const std::vector<ClassErg> answers = first.results();
    ASSERT_FALSE(answers.empty());
    answered += static_cast<int>(answers.size());

    // The independent orders: Sortavo sorted by answer and text; Vedra inserts each answer before the first
    // that is not smaller by name, so equal names come out in reverse; Expert Mode lists the same answers
    // by name.
    std::vector<ClassErg> by_text = answers, by_name(answers.rbegin(), answers.rend());
    std::stable_sort(by_text.begin(), by_text.end(), TextOrder);
    std::stable_sort(by_name.begin(), by_name.end(), NameOrder);
    const Lists reference = Build(spectrum, answers, sequences[0]);
    filled += static_cast<int>(std::count(reference.selected.begin(), reference.selected.end(), 1));
    EXPECT_EQ(reference.sortavo, Names(by_text));
    EXPECT_EQ(reference.vedra, Names(by_name));
    EXPECT_EQ(reference.expert, Names(by_name));
    for (const auto& sequence : sequences) {
      EXPECT_EQ(Build(spectrum, answers, sequence), reference);
      // Twice in a row as well, so that a list also follows itself.
      EXPECT_EQ(Build(spectrum, answers, {sequence[3], sequence[0], sequence[1], sequence[2]}), reference);
    }
  }
  EXPECT_GT(answered, 10);
  // The fill-up chose substructures for some of the spectra: its order was put to work.
  EXPECT_GT(filled, 0);
}

}  // namespace result_orders
}  // namespace workbench_testing
