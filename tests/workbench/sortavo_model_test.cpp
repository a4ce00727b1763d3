// The Sortavo classification: the same answers from the text and the binary classifier file, the listing
// filtered by the precision, each column's sort order, the saved file and the precision kept for the next
// dialog of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <sys/stat.h>

#include "workbench/sortavo_model.h"
#include "classify_fixture.h"
#include "kernel/foundation/format_fraction.h"
#include "support/temp_dir_test.h"

namespace workbench_testing {
namespace {

namespace fs = std::filesystem;

// kFixture runs on the ketone spectrum built in the test code; kShared on spectrum 1003 of the
// shared EI spectra, which may not be there, so that half can be skipped.
enum class Source { kFixture, kShared };

// The cast to unsigned char matters for text beyond ASCII: toupper is undefined for a negative
// char other than EOF.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The numbers are sort keys, rising in the order yes, no, none. The yes flag is looked at first,
// so it decides if both flags were set.
int Category(const ClassErg& r) { return r.yes ? 0 : r.no ? 1 : 2; }

// Result order 2, written out here: yes, no, none; within each by description without case, then name.
bool Order2(const ClassErg& a, const ClassErg& b) {
  if (Category(a) != Category(b)) return Category(a) < Category(b);
  // Both texts are folded before the comparison, so descriptions differing only in case count as
  // equal and fall through to the name, which is compared with its case.
  const std::string ta = Upper(a.text), tb = Upper(b.text);
  if (ta != tb) return ta < tb;
  return a.name < b.name;
}

// rows() holds indices into results(), so walking it gives the lines in the order shown, without
// the answers the precision filtered out.
std::vector<std::vector<std::string>> RowTexts(const SortavoModel& m) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i : m.rows()) rows.push_back(SortavoModel::RowTexts(m.results()[i]));
  return rows;
}

// Copies the answers in display order, so a list taken before a later sort keeps its own order.
std::vector<ClassErg> Listed(const SortavoModel& m) {
  std::vector<ClassErg> out;
  for (std::size_t i : m.rows()) out.push_back(m.results()[i]);
  return out;
}

class SortavoModelTest : public ClassifyTest, public testing::WithParamInterface<Source> {
 protected:
  void SetUp() override {
    ClassifyTest::SetUp();
    if (GetParam() == Source::kFixture) {
      spectrum_ = KetoneSpectrum();
    } else {
      std::optional<TranSpec> shared = SharedSpectrum(1003);
      // The macro has to leave SetUp here, because the next line reads the optional without
      // another check.
      if (!shared) KARVEN_SKIP_WITHOUT_SHARED_DATA("no shared EI spectrum 1003");
      spectrum_ = *shared;
    }
  }

  // A dialog's model opened on the default classifier file `file` at the listing precision `p`.
  std::unique_ptr<SortavoModel> Opened(const std::string& file, int p) {
    // File and precision go into the shared settings before the model is built and opened, so each
    // call replaces what an earlier one set there.
    ms_paths.classifier_file = file;
    ms_paths.sortavo_prec = static_cast<float>(p);
    auto m = std::make_unique<SortavoModel>(spectrum_, ms_paths);
    m->Open();
    return m;
  }

  TranSpec spectrum_;
};

TEST_P(SortavoModelTest, TextAndBinaryFilesListTheSameRows) {
  // The folder bears the ending ".mcb" while the file in it has none, so only the folder's name
  // can mark the copy as binary.
  const fs::path folder = dir() / "set.mcb";
  fs::create_directories(folder);
  fs::copy_file(Data("sortavo.mcb"), folder / "classifiers");
  for (int p : {50, 95}) {
    SCOPED_TRACE(p);
    const auto text = Opened(Data("sortavo.mcl"), p);
    const auto binary = Opened(Data("sortavo.mcb"), p);
    const auto in_folder = Opened((folder / "classifiers").string(), p);
    EXPECT_EQ(text->number, 6u);
    EXPECT_EQ(text->file_name, "sortavo.mcl");
    EXPECT_EQ(binary->number, 6u);
    EXPECT_EQ(in_folder->number, 6u);
    EXPECT_EQ(in_folder->file_name, "classifiers");
    // Without this check the two comparisons below would also hold for three empty listings.
    EXPECT_FALSE(RowTexts(*text).empty());
    EXPECT_EQ(RowTexts(*text), RowTexts(*binary));
    EXPECT_EQ(RowTexts(*text), RowTexts(*in_folder));
  }
  // The text file read as binary because its folder says ".mcb" gives no classifier.
  fs::copy_file(Data("sortavo.mcl"), folder / "text");
  EXPECT_EQ(Opened((folder / "text").string(), 50)->number, 0u);
}

TEST_P(SortavoModelTest, ThePrecisionFiltersTheListing) {
  const auto low = Opened(Data("sortavo.mcl"), 50);
  const auto high = Opened(Data("sortavo.mcl"), 95);
  // The strict comparison proves that some answer has a precision from 50 to below 95. Together
  // with the next line it keeps the filter from passing by listing everything or nothing.
  EXPECT_GT(low->found, high->found);
  EXPECT_GT(high->found, 0u);
  for (const SortavoModel* m : {low.get(), high.get()}) {
    SCOPED_TRACE(m->precision);
    // An answer that is neither yes nor no is counted nowhere and gets no row, though it stays in
    // results().
    EXPECT_EQ(m->found, m->yes + m->no);
    EXPECT_EQ(m->rows().size(), m->found);
    EXPECT_EQ(m->results().size(), 6u);  // every classifier answered, listed or not
    const float p = static_cast<float>(m->precision);
    unsigned yes = 0, no = 0;
    for (const ClassErg& r : m->results()) {
      // Each condition adds 0 or 1. The limit itself is included: at 95 an answer of precision
      // 95.0 is listed, one of 94.9 is not.
      yes += r.yes && r.precision >= p;
      no += r.no && r.precision >= p;
    }
    EXPECT_EQ(m->yes, yes);
    EXPECT_EQ(m->no, no);
    // The listing stands in result order 2.
    const std::vector<ClassErg> listed = Listed(*m);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), Order2));
  }
  // Raising the precision and pressing Enter shortens the list of the same dialog.
  low->precision = 95;
  // The new precision is applied by Enter, and the rows must then equal those of a dialog opened
  // at 95 from the start.
  low->Enter();
  EXPECT_EQ(RowTexts(*low), RowTexts(*high));
}

TEST_P(SortavoModelTest, EachColumnSortsAsItsHeaderSays) {
  const auto m = Opened(Data("sortavo.mcl"), 50);
  ASSERT_GE(m->found, 4u);
  // The sorted names serve as a fingerprint of the listing: a column sort may move rows but must
  // not lose, double or swap in any.
  std::vector<std::string> names_before;
  for (const ClassErg& r : Listed(*m)) names_before.push_back(r.name);
  std::sort(names_before.begin(), names_before.end());
  // For each column: whether b may follow a.
  const std::vector<std::function<bool(const ClassErg&, const ClassErg&)>> may_follow = {
      [](const ClassErg& a, const ClassErg& b) { return a.name <= b.name; },
      [](const ClassErg& a, const ClassErg& b) { return !(a.no && b.yes); },
      [](const ClassErg& a, const ClassErg& b) { return a.precision >= b.precision; },
      [](const ClassErg& a, const ClassErg& b) { return a.value <= b.value; },
      [](const ClassErg& a, const ClassErg& b) { return a.text <= b.text; },
      [](const ClassErg& a, const ClassErg& b) { return !(a.type == 2 && b.type == 1); },
  };
  // The column number is also the index into may_follow, so the two orders must agree. The sorts
  // run on one model, each starting from the order the last one left.
  for (int column = 0; column < 6; ++column) {
    SCOPED_TRACE(column);
    m->SortRows(column);
    const std::vector<ClassErg> listed = Listed(*m);
    // Neighbours are compared with relations that accept ties, so rows equal in the sorted column
    // may stand in either order.
    for (std::size_t i = 1; i < listed.size(); ++i)
      EXPECT_TRUE(may_follow[column](listed[i - 1], listed[i])) << listed[i - 1].name << " / " << listed[i].name;
    std::vector<std::string> names;
    for (const ClassErg& r : listed) names.push_back(r.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, names_before);
  }
  // The name column really reorders this listing (result order 2 is by description).
  m->SortRows(SortavoModel::kName);
  // Had the name order also satisfied result order 2, a SortRows that did nothing could pass for
  // this column.
  const std::vector<ClassErg> by_name = Listed(*m);
  EXPECT_FALSE(std::is_sorted(by_name.begin(), by_name.end(), Order2));
}

TEST_P(SortavoModelTest, SaveAfterASortWritesTheResultOrder) {
  const auto m = Opened(Data("sortavo.mcl"), 60);
  // Puts the display into an order other than the one expected in the file, so a Save that wrote
  // the rows as displayed would be noticed.
  m->SortRows(SortavoModel::kName);
  const std::string path = (dir() / "out.txt").string();
  std::string error;
  ASSERT_TRUE(m->Save(path, &error)) << error;
  std::vector<ClassErg> expected = Listed(*m);
  // The expected order is made here with Order2 and not taken from the model, so it does not
  // matter how Save leaves the displayed rows.
  std::sort(expected.begin(), expected.end(), Order2);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ClassErg& r = expected[i];
    char name[16];
    // The name is padded to twelve columns so that the answers line up; a longer name is not cut
    // at twelve, only by the buffer at fifteen characters.
    std::snprintf(name, sizeof name, "%-12s", r.name.c_str());
    char prec[8];
    // The precision is cut to a whole number and held at 99: 95.7 is written as " 95" and 100 as "
    // 99".
    std::snprintf(prec, sizeof prec, "%3d", std::min(99, static_cast<int>(r.precision)));
    // Both answer texts are four characters wide, with Y and N in columns of their own. No third
    // case is needed, since a listed row is either yes or no.
    const std::string want = std::string(name) + (r.yes ? " Y  " : "   N") + prec + " " + FormatFortranE(r.value) +
                             " LDA " + r.text;
    EXPECT_EQ(lines[i], want);
  }
  // A file that cannot be created is reported, and nothing is left behind.
  EXPECT_FALSE(m->Save((dir() / "missing" / "out.txt").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir() / "missing"));
}

// Runs each TEST_P above once per source. The generator supplies readable suffixes, which must be
// unique and free of blanks or punctuation for googletest to accept them.
INSTANTIATE_TEST_SUITE_P(Spectra, SortavoModelTest, testing::Values(Source::kFixture, Source::kShared),
                         [](const testing::TestParamInfo<Source>& info) {
                           return info.param == Source::kFixture ? std::string("Fixture") : std::string("SharedEi");
                         });

// A fixture without a parameter, for tests that bring their own spectrum or need none of the
// shared data, so they run once and are not skipped.
class SortavoSettingsTest : public ClassifyTest {};

TEST_F(SortavoSettingsTest, ReopeningShowsTheLastPrecision) {
  const TranSpec s = KetoneSpectrum();
  {
    // The first model is closed and destroyed before the second one exists; the 70 has to outlive
    // it to reach the next dialog.
    SortavoModel first(s, ms_paths);
    first.Open();
    EXPECT_EQ(first.precision, 95);
    first.precision = 70;
    first.Enter();
    first.Close();
  }
  SortavoModel second(s, ms_paths);
  second.Open();
  EXPECT_EQ(second.precision, 70);
}

TEST_F(SortavoSettingsTest, AMissingDefaultFileListsNothing) {
  // A missing default file is no failure of Open: the dialog comes up with an empty file name and
  // zero counts.
  ms_paths.classifier_file = (dir() / "none.mcb").string();
  SortavoModel m(KetoneSpectrum(), ms_paths);
  m.Open();
  EXPECT_EQ(m.file_name, "");
  EXPECT_EQ(m.number, 0u);
  EXPECT_EQ(m.found, 0u);
  EXPECT_TRUE(m.results().empty());
}

TEST_F(SortavoSettingsTest, APipeOrAFolderIsNoClassifierFile) {
  const std::string pipe = (dir() / "pipe.mcb").string();
  // Opening a pipe for reading normally blocks until a writer opens it, so a model that simply
  // opened the path would hang the test here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {pipe, dir().string()}) {
    ms_paths.classifier_file = path;
    SortavoModel m(KetoneSpectrum(), ms_paths);
    m.Open();  // returns: nobody writes to the pipe
    EXPECT_EQ(m.number, 0u);
    EXPECT_EQ(m.file_name, "");
    // A true result does not mean that classifiers were read: for the pipe and the folder it comes
    // with number 0.
    EXPECT_TRUE(m.LoadClassifiers(path));
    EXPECT_EQ(m.number, 0u);
  }
}

TEST_F(SortavoSettingsTest, ASpectrumThatCannotBePreparedIsLogged) {
  // A mass beyond the feature table's range: the table refuses the spectrum.
  SortavoModel m(SpectrumOf(5, {{43, 100.0f}, {1200, 5.0f}}), ms_paths);
  m.Open();
  // The refusal reaches the caller only as a count of zero; its reason stands in sortv.err in the
  // test's folder.
  EXPECT_EQ(m.number, 0u);
  EXPECT_NE(testing_support::ReadFileBytes(dir() / "sortv.err").find("error while allocating class SpecFeat"),
            std::string::npos);
}

}  // namespace
}  // namespace workbench_testing
