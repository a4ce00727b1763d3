// The kept fuzz corpora of the classifier and class-information readers: every input reads without a
// fault, and what it yields keeps the readers' promises.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "classify/class_elect.h"
#include "classify/class_erg.h"
#include "classify/class_info.h"
#include "classify/classif.h"
#include "classify/classify_test_util.h"
#include "classify/spectral_features.h"
#include "kernel/foundation/ms_paths.h"
#include "support/temp_dir_test.h"

namespace {

// A missing corpus folder makes directory_iterator throw, so the test fails. An empty one yields
// no inputs, which the callers catch by demanding a count above 0. Directory order is unspecified,
// so no check may depend on it.
std::vector<std::string> Corpus(const char* name) {
  std::vector<std::string> out;
  const std::filesystem::path dir = std::filesystem::path(KARVEN_TEST_DATA) / name;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(testing_support::ReadFileBytes(e.path()));
  return out;
}

class FuzzCorpusTest : public testing_support::TempDirTest {
 protected:
  // ms_paths is global state: it is saved before the error log is redirected, and the base SetUp
  // runs first because the new path is built from dir().
  void SetUp() override {
    TempDirTest::SetUp();
    saved_ = ms_paths;
    ms_paths.error_log = (dir() / "error.log").string();
    ms_paths.continue_fl = false;
  }
  void TearDown() override {
    ms_paths = saved_;
    TempDirTest::TearDown();
  }
  // Reads classifiers from one input until the stream fails and returns how many were valid.
  // Invalid ones are passed over, since a malformed input only has to read without a fault.
  int Classifiers(const std::string& bytes, uint8_t mode) {
    const TranSpec t = classify_test::MakeSpectrum({{15, 10}, {43, 100}, {57, 60}, {77, 20}, {91, 30}, {149, 5}});
    SpecFeat f;
    EXPECT_TRUE(f.SetSpectrum(t));
    std::istringstream in(bytes);
    int valid = 0;
    // The bound of 64 ends the loop even for an input that never puts the stream into a failed
    // state.
    for (int k = 0; k < 64 && in; ++k) {
      Classif c;
      c.SetFeatures(f);
      c.SetMode(mode);
      in >> c;
      if (c.IsValid()) {
        ++valid;
        EXPECT_GE(c.lim1_prec.size(), 1u);
        EXPECT_LE(c.lim1_prec.size(), 100u);
        EXPECT_EQ(c.feat_index.size(), c.n_inputs);
        Classif copy = c;
        // Floats compare exactly: a NaN from a binary file makes a classifier unequal to its copy.
        bool nan = false;
        for (const auto* v : {&c.lim1_prec, &c.lim1_low, &c.lim1_high, &c.lim2_prec, &c.lim2_low, &c.lim2_high, &c.weight})
          for (float x : *v) nan = nan || std::isnan(x);
        if (!nan) {
          EXPECT_TRUE(copy == c);
        }
        ClassErg r;
        if (r.Set(copy, 50.0f)) {
          EXPECT_FALSE(r.yes && r.no);
        }
      }
      // An invalid flag in SpecFeat lasts until the next SetSpectrum, so the features are prepared
      // again before the next read.
      f.SetSpectrum(t);
    }
    return valid;
  }
  MS_PATHS saved_;
};

TEST_F(FuzzCorpusTest, TextClassifiers) {
  int valid = 0;
  for (const auto& bytes : Corpus("fuzz_mcl")) valid += Classifiers(bytes, Classif::kText);
  EXPECT_GT(valid, 0);
}

TEST_F(FuzzCorpusTest, BinaryClassifiers) {
  int valid = 0;
  for (const auto& bytes : Corpus("fuzz_mcb")) valid += Classifiers(bytes, Classif::kBinary);
  EXPECT_GT(valid, 0);
}

TEST_F(FuzzCorpusTest, ClassInformation) {
  // A null buffer sets badbit, so console output is dropped. The checks below are EXPECTs, which
  // do not return early, so the restoring rdbuf calls, which also clear that state, are reached.
  std::streambuf* out = std::cout.rdbuf(nullptr);
  std::streambuf* err = std::cerr.rdbuf(nullptr);
  int records = 0;
  for (const auto& bytes : Corpus("fuzz_mci")) {
    std::istringstream in(bytes);
    std::vector<ClassInfo> list;
    ReadClassInfoStream(in, list);
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_TRUE(list[i].IsValid());
      EXPECT_FALSE(list[i].names.empty());
      // Only a descending pair fails: equal neighbours are allowed.
      if (i > 0) {
        EXPECT_FALSE(list[i] < list[i - 1]);
      }
      for (const auto& g : list[i].sub1.names)
        for (const auto& n : g) EXPECT_EQ(n.find('/'), std::string::npos);
    }
    records += static_cast<int>(list.size());
    ClassElect e;
    e.Select(list, {});
  }
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);
  EXPECT_GT(records, 0);
}

}  // namespace
