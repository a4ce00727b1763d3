/*
 * Checks that classifiers read from text and from binary blocks are equal, compute the expected
 * values and precisions, and refuse malformed input with the expected log line. McbWriter turns
 * parsed classifiers into binary blocks, which go back through the same stream operator in binary
 * mode. A Classif needs its features set before it is read, and its value is computed from the
 * spectrum held by that SpecFeat. Messages are read back from the log with SortavoLines, so tests
 * that count lines delete the log first.
 */
#include "classify/classif.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "classify/class_erg.h"
#include "classify/classify_test_util.h"
#include "classify/spectral_features.h"
#include "kernel/foundation/format_fraction.h"
#include "support/shared_data.h"
#include "support/temp_dir_test.h"

using classify_test::MakeSpectrum;
using classify_test::SortavoLines;

namespace {

// Binary classifier blocks, written field by field in little-endian order.
class McbWriter {
 public:
  void Byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
  // Shifting the unsigned value gives the same bytes on every host, lowest first: 1000 is written
  // as E8 03 00 00. The cast keeps the bit pattern of negative numbers.
  void Int(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
  }
  void Float(float f) {
    int32_t v;
    // Copies the bits instead of converting the number, so 0.5 is not cut to 0 and the reader gets
    // back exactly the same float.
    std::memcpy(&v, &f, 4);
    Int(v);
  }
  // The length in bytes goes first and no terminator follows, so an empty string is four zero
  // bytes.
  void String(const std::string& s) {
    Int(static_cast<int32_t>(s.size()));
    out += s;
  }
  // The limits are held as four columns but written row by row after the row count. All four
  // vectors must be as long as p, which alone sets the number of rows.
  void Table(const std::vector<float>& p, const std::vector<float>& a, const std::vector<float>& lo,
             const std::vector<float>& hi) {
    Int(static_cast<int32_t>(p.size()));
    for (std::size_t j = 0; j < p.size(); ++j) {
      Float(p[j]);
      Float(a[j]);
      Float(lo[j]);
      Float(hi[j]);
    }
  }
  // The field order is the file format: type, three strings, two limit tables, inputs, and for an
  // RBF the units, output weights and bias at the end. An RBF also has its unit count and constant
  // before the inputs, and a mean and variance per input in place of a weight.
  void Classifier(const Classif& c) {
    Byte(c.type);
    String(c.ident);
    String(c.name);
    String(c.text);
    Table(c.lim1_prec, c.lim1_aux, c.lim1_low, c.lim1_high);
    Table(c.lim2_prec, c.lim2_aux, c.lim2_low, c.lim2_high);
    Int(static_cast<int32_t>(c.n_inputs));
    if (c.type == Classif::kRbf) {
      Int(static_cast<int32_t>(c.n_units));
      Int(1);
      Float(c.rbf_const);
    }
    for (std::size_t i = 0; i < c.n_inputs; ++i) {
      if (c.type == Classif::kRbf) {
        Float(c.mean[i]);
        Float(c.variance[i]);
      } else {
        Float(c.weight[i]);
      }
      String(c.feat_name[i]);
      // The arguments are written without a count in front of them.
      for (int a : c.feat_args[i]) Int(a);
    }
    if (c.type == Classif::kRbf) {
      for (std::size_t u = 0; u < c.n_units; ++u) {
        Float(c.rbf_beta[u]);
        Float(c.rbf_gamma[u]);
        for (float x : c.centre[u]) Float(x);
      }
      for (float w : c.out_weight) Float(w);
      Float(c.bias);
    }
  }
  std::string out;
};

class ClassifTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The peak at 43 is the highest, so BMAS is 43; the RBF test builds its input on that.
    ASSERT_TRUE(features.SetSpectrum(MakeSpectrum({{31, 40}, {43, 100}, {57, 30}, {77, 20}, {91, 10}, {120, 5}})));
  }
  // Collects classifiers up to the first invalid one. The end of the stream and a faulty block
  // both stop the loop, so callers check the number returned.
  std::vector<Classif> ReadAll(std::istream& in, uint8_t mode) {
    std::vector<Classif> out;
    while (true) {
      Classif c;
      // The features must be set before reading; an object without them refuses the input with an
      // internal error.
      c.SetFeatures(features);
      c.SetMode(mode);
      in >> c;
      if (!c.IsValid()) break;
      out.push_back(c);
    }
    return out;
  }
  Classif ReadOne(const std::string& text, uint8_t mode = Classif::kText) {
    std::istringstream in(text);
    Classif c;
    c.SetFeatures(features);
    c.SetMode(mode);
    in >> c;
    return c;
  }
  // One feature table serves the classifiers of a test; the EI test gives it a new spectrum
  // between evaluations of classifiers that were read earlier.
  SpecFeat features;
};

// A classifier with the precision tables of a worked example and an LDA of one feature.
std::string TableClassifier(const std::string& extra = "") {
  // A limit row is precision, auxiliary value, lower and upper limit. M_LIM1 holds the yes ranges
  // and M_LIM2 the no ranges, and the single LDA line is a weight and a feature. The text in extra
  // goes in just before the end tag.
  return "/M_ID 1 1 T1\n/M_NAM1 1 1 Table\n/M_TXT1 1 1 Precision table\n"
         "/M_LIM1 3 4\n95 0 2.0 10.0\n80 0 1.0 10.0\n60 0 0.5 10.0\n"
         "/M_LIM2 3 4\n95 0 -10.0 -2.0\n80 0 -10.0 -1.0\n60 0 -10.0 -0.5\n"
         "/M_LDA 1 0\n1.0 BMAS\n" +
         extra + "/M_END 1 1\n";
}

TEST_F(ClassifTest, TextAndBinaryFilesGiveEqualClassifiersAndValues) {
  std::ifstream in(KARVEN_TEST_DATA "/classifiers.mcl", std::ios::binary);
  ASSERT_TRUE(in);
  const auto text = ReadAll(in, Classif::kText);
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(text[0].name, "Carbonyl");
  EXPECT_EQ(text[0].text, "Ketone or aldehyde (C=O)");
  EXPECT_EQ(text[2].type, Classif::kRbf);
  EXPECT_EQ(text[3].ident, "RBF-0002");
  EXPECT_EQ(text[0].feat_args[3], (std::vector<int32_t>{3, 39}));

  McbWriter w;
  for (const auto& c : text) w.Classifier(c);
  {
    // The inner block closes the file, so all bytes are written before it is opened for reading.
    std::ofstream f("test.mcb", std::ios::binary);
    f << w.out;
  }
  std::ifstream bin("test.mcb", std::ios::binary);
  const auto binary = ReadAll(bin, Classif::kBinary);
  ASSERT_EQ(binary.size(), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_TRUE(binary[i] == text[i]) << i;

  const auto& spectra = classify_test::EiSpectra();
  if (spectra.empty()) KARVEN_SKIP_WITHOUT_SHARED_DATA("shared EI spectra missing");
  int evaluated = 0, answers = 0;
  // Value can turn a classifier invalid, so it is called on copies and not on the const lists.
  auto tc = text;
  auto bc = binary;
  for (const auto& [ident, peaks] : spectra) {
    if (evaluated == 20) break;
    // Spectra that cannot be prepared are passed over without counting; the loop goes on until 20
    // were evaluated.
    if (!features.SetSpectrum(MakeSpectrum(peaks, ident))) continue;
    for (std::size_t i = 0; i < tc.size(); ++i) {
      const float a = tc[i].Value(), b = bc[i].Value();
      EXPECT_TRUE(std::isfinite(a));
      // Exact equality is intended: the binary form keeps the float bits, so both sides compute
      // with the same numbers.
      EXPECT_EQ(a, b) << ident << ' ' << tc[i].name;
      ClassErg r;
      ASSERT_TRUE(r.Set(tc[i], 50.0f));
      answers += r.yes || r.no;
    }
    ++evaluated;
  }
  EXPECT_EQ(evaluated, 20);
  EXPECT_GT(answers, 0);
  EXPECT_TRUE(SortavoLines().empty());
}

// The LDA value is the weighted feature sum, checked against the features asked one by one.
TEST_F(ClassifTest, LdaValueIsTheWeightedSum) {
  // The 20 characters replaced are the LDA header line (11) and its one feature line (9), line
  // breaks included. The count has to follow any change to these lines in TableClassifier.
  Classif c = ReadOne(TableClassifier().replace(TableClassifier().find("/M_LDA"), 20,
                                                "/M_LDA 3 2\n0.5 MASS 43\n-2 MD14 1 39\n0.25 CENT\n"));
  ASSERT_TRUE(c.IsValid());
  // The numeric calls mirror the text lines in order: 27 is MASS, 22 is MD14 and 3 is CENT.
  const float expected = 0.5f * static_cast<float>(features.Value(27, 43)) +
                         -2.0f * static_cast<float>(features.Value(22, 1, 39)) +
                         0.25f * static_cast<float>(features.Value(3));
  EXPECT_FLOAT_EQ(c.Value(), expected);
}

TEST_F(ClassifTest, PrecisionTable) {
  Classif c = ReadOne(TableClassifier());
  ASSERT_TRUE(c.IsValid());
  // The best row that holds v wins, and a no is returned as a negative precision. A value of 1.5
  // lies in the rows for 80 and 60 and gives 80; 0.3 and 11 lie in none and give 0. Rows below p
  // do not count: 0.7 reaches only 60, so p = 70 gives 0.
  const struct {
    float p, v, expected;
  } cases[] = {{50, 2.5f, 95}, {50, 1.5f, 80}, {50, 0.7f, 60},   {50, 0.3f, 0}, {50, 11, 0},
               {50, -0.7f, -60}, {50, -3, -95}, {70, 0.7f, 0}, {70, -0.7f, 0}, {96, 2.5f, 0}};
  for (const auto& k : cases) EXPECT_EQ(c.Precision(k.p, k.v), k.expected) << k.p << ' ' << k.v;
}

TEST_F(ClassifTest, TextFormatCases) {
  // Two classifiers, then the end of the stream.
  std::istringstream two(TableClassifier() + TableClassifier());
  EXPECT_EQ(ReadAll(two, Classif::kText).size(), 2u);

  // This text starts without an M_ID line, which is therefore optional, and the CR LF after the
  // name is dropped.
  Classif named = ReadOne("/M_NAM1 1 1 Ester of an acid\r\n" + TableClassifier().substr(TableClassifier().find("/M_TXT1")));
  ASSERT_TRUE(named.IsValid());
  EXPECT_EQ(named.name, "Ester of an acid");

  std::string noLim2 = TableClassifier();
  noLim2.erase(noLim2.find("/M_LIM2"), noLim2.find("/M_LDA") - noLim2.find("/M_LIM2"));
  // The second limit table is required, but its absence is not logged.
  EXPECT_FALSE(ReadOne(noLim2).IsValid());
  EXPECT_TRUE(SortavoLines().empty());

  // A null message means that the text is refused without a log line.
  struct Bad {
    std::string from, to;
    const char* message;
  } bad[] = {
      {"/M_LIM1 3 4", "/M_LIM1 101 4", nullptr},
      {"/M_LIM1 3 4", "/M_LIM1 -3 4", nullptr},
      {"/M_LIM1 3 4", "/M_LIM1 0 4", nullptr},
      {"/M_LDA 1 0\n1.0 BMAS", "/M_LDA 1 0\n1.0 MASS 43", nullptr},  // more arguments than the header allows
      {"/M_LDA 1 0", "/M_LDA 1000000000 0", nullptr},
      {"/M_LDA 1 0\n1.0 BMAS", "/M_RBF 1 3 1 1 1 0.5", "Too many parameters"},
      {"/M_LDA 1 0\n1.0 BMAS", "/M_RBF 1 0 1 1 2 0.5", "Too many output neurons"},
      {"/M_LDA 1 0\n1.0 BMAS", "/M_RBF 1 0 1 1 1 0.5\n0 1 BMAS\nU 1 0 0\nOWGX 1 0", "keyword should be >>OWGT<<"},
      {"/M_END 1 1", "/M_END x", "Lesefehler in m_end"},
      {"/M_ID 1 1 T1", "/M_ID x", "Lesefehler in m_id"},
      {"/M_NAM1 1 1 Table", "/M_NAM1 x", "Lesefehler in m_id(1)"},
  };
  for (const auto& b : bad) {
    // The log is deleted for each case, so the lines found below belong to this text only.
    std::remove("sortv.err");
    std::string text = TableClassifier();
    text.replace(text.find(b.from), b.from.size(), b.to);
    EXPECT_FALSE(ReadOne(text).IsValid()) << b.to;
    const auto lines = SortavoLines();
    if (b.message == nullptr) {
      EXPECT_TRUE(lines.empty()) << b.to;
    } else {
      ASSERT_FALSE(lines.empty()) << b.to;
      // rfind at position 0 can match only at the start, so the message is checked as a prefix and
      // the details in brackets are ignored.
      EXPECT_EQ(lines.back().rfind(std::string(b.message) + " (", 0), 0u) << lines.back();
    }
  }
}

TEST_F(ClassifTest, UnknownFeatureSpoilsTheTableUntilTheNextPreparation) {
  std::string bad = TableClassifier();
  bad.replace(bad.find("BMAS"), 4, "XXXX");
  std::istringstream in(bad + TableClassifier());
  Classif a, b;
  a.SetFeatures(features);
  b.SetFeatures(features);
  in >> a;
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(SortavoLines().back().rfind("unknown spectral feature (", 0), 0u);
  in >> b;
  // The second block is well formed, but b shares the features and the stream with a and fails as
  // well.
  EXPECT_FALSE(b.IsValid());
  ASSERT_TRUE(features.SetSpectrum(MakeSpectrum({{43, 100}})));
  EXPECT_TRUE(ReadOne(TableClassifier()).IsValid());
}

TEST_F(ClassifTest, RbfUnits) {
  // One input (BMAS = 43 here), mean 43 and variance 0: the input sits on unit 1's centre.
  const std::string rbf = "/M_RBF 1 0 1 2 1 0.0\n43 0 BMAS\nU1 1.0 0.0 0.0\nU2 10.0 0.0 2.0\nOWGT 0.7 0.2 0.1\n";
  std::string text = TableClassifier();
  text.replace(text.find("/M_LDA 1 0\n1.0 BMAS\n"), 20, rbf);
  Classif c = ReadOne(text);
  // The input is 0 on the scaled axis and the centre of unit 2 is 2, so d is 4 and beta 10 makes
  // it 40. OWGT lists the two unit weights and then the bias 0.1.
  ASSERT_TRUE(c.IsValid());
  // Unit 1 gives exactly its weight; unit 2 has beta x d = 40, limited to 30.
  EXPECT_FLOAT_EQ(c.Value(), static_cast<float>(0.1f + 0.7f + 0.2 * std::exp(-30.0)));
  Classif other = c;
  other.out_weight[0] = 5.0f;
  // The comparison leaves out the output weights, so equal classifiers can still give different
  // values. This is why the file test compares values too.
  EXPECT_TRUE(other == c);
  EXPECT_NE(other.Value(), c.Value());
  // e^a + s = 0: the unit cannot be evaluated and the classifier is refused.
  std::string zero = text;
  zero.replace(zero.find("/M_RBF 1 0 1 2 1 0.0"), 20, "/M_RBF 1 0 1 2 1 1.0");
  zero.replace(zero.find("U1 1.0 0.0"), 10, "U1 1.0 -1.0");
  Classif z = ReadOne(zero);
  // The text itself is well formed. The fault shows only during evaluation, so z stays valid until
  // Value runs.
  ASSERT_TRUE(z.IsValid());
  EXPECT_EQ(z.Value(), 0.0f);
  EXPECT_FALSE(z.IsValid());
  EXPECT_EQ(SortavoLines().back().rfind("division by zero in RBF-classifikator (", 0), 0u);
  ClassErg r;
  EXPECT_FALSE(r.Set(z, 50.0f));
  EXPECT_FALSE(r.valid);
}

TEST_F(ClassifTest, BinaryBlocksOutOfBounds) {
  Classif good = ReadOne(TableClassifier());
  ASSERT_TRUE(good.IsValid());
  McbWriter w;
  w.Classifier(good);
  ASSERT_TRUE(ReadOne(w.out, Classif::kBinary) == good);

  // Each damaged block must be refused with exactly one log line; the message is matched as the
  // reader spells it.
  auto expectBad = [&](const std::string& bytes, const char* what) {
    std::remove("sortv.err");
    EXPECT_FALSE(ReadOne(bytes, Classif::kBinary).IsValid()) << what;
    const auto lines = SortavoLines();
    ASSERT_EQ(lines.size(), 1u) << what;
    EXPECT_EQ(lines[0].rfind("binay read error (", 0), 0u) << what;
  };
  // R1 sits after the type byte and three strings.
  const std::size_t r1 = 1 + 4 + good.ident.size() + 4 + good.name.size() + 4 + good.text.size();
  // With the strings T1, Table and Precision table, r1 is 1 + 6 + 9 + 19 = 35.
  for (int32_t r : {0, 101, -1}) {
    std::string bytes = w.out;
    std::memcpy(&bytes[r1], &r, 4);
    expectBad(bytes, "row count");
  }
  // The length of ident follows the type byte. The three values are the largest signed number, one
  // that is negative when signed, and 1048577, one more than 1 MiB.
  for (uint32_t len : {0x7FFFFFFFu, 0x80000000u, (1u << 20) + 1}) {
    std::string bytes = w.out;
    std::memcpy(&bytes[1], &len, 4);
    expectBad(bytes, "string length");
  }
  // Two missing bytes leave the last field incomplete.
  expectBad(w.out.substr(0, w.out.size() - 2), "short block");
  std::string type3 = w.out;
  type3[0] = 3;
  expectBad(type3, "type");
  // An empty stream ends the list quietly.
  std::remove("sortv.err");
  EXPECT_FALSE(ReadOne("", Classif::kBinary).IsValid());
  EXPECT_TRUE(SortavoLines().empty());
}

TEST_F(ClassifTest, CopyAndModes) {
  Classif c = ReadOne(TableClassifier());
  ASSERT_TRUE(c.IsValid());
  Classif d;
  d = c;
  EXPECT_TRUE(d == c);
  const Classif& self = d;
  d = self;  // self-assignment changes nothing
  EXPECT_TRUE(d == c);
  Classif empty;
  // Assigning an empty classifier replaces the valid contents, so d becomes invalid.
  d = empty;
  EXPECT_FALSE(d.IsValid());
  EXPECT_TRUE(c.SetMode(2));
  // An unknown mode is refused and also invalidates a classifier that was valid before.
  EXPECT_FALSE(c.SetMode(3));
  EXPECT_FALSE(c.IsValid());
  Classif none;
  std::istringstream in(TableClassifier());
  in >> none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(SortavoLines().back().rfind("internal error in classifier.cpp (", 0), 0u);
  // Evaluating an invalid classifier is refused with a message, never the end of the program.
  EXPECT_EQ(none.Value(), 0.0f);
  EXPECT_EQ(none.Precision(50, 1), 0.0f);
  EXPECT_EQ(SortavoLines().back().rfind("bad classifier (", 0), 0u);
}

TEST(FormatFortranE, MantissaBelowOne) {
  char buf[16];
  // The mantissa lies below one, so 1.234 becomes 0.1234 x 10^1. A blank takes the place of the
  // minus sign and keeps both texts 11 characters wide.
  EXPECT_STREQ(FormatFortranE(buf, 1.234f), " 0.1234E+01");
  EXPECT_STREQ(FormatFortranE(buf, -1.234f), "-0.1234E+01");
  EXPECT_EQ(FormatFortranE(0.5f), FormatFractionE(0.5f));
}

}  // namespace

namespace {

// A binary file written by a separate Python writer.
TEST_F(ClassifTest, BinaryFileFromAnotherWriter) {
  // McbWriter and the reader could share a wrong idea of the format and still agree with each
  // other; a file from a separate writer would show that.
  std::ifstream in(KARVEN_TEST_DATA "/seed.mcb", std::ios::binary);
  ASSERT_TRUE(in);
  const auto list = ReadAll(in, Classif::kBinary);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].type, Classif::kLda);
  EXPECT_EQ(list[0].text, "Ketone or aldehyde");
  EXPECT_EQ(list[1].type, Classif::kRbf);
  EXPECT_EQ(list[1].name, "Halogen");
  EXPECT_EQ(list[1].feat_args[1], (std::vector<int32_t>{43, 14}));
  EXPECT_EQ(list[1].lim2_low, (std::vector<float>{-1e3f, -1e3f}));
  Classif lda = list[0];
  const float expected = 0.03f * static_cast<float>(features.Value(27, 43)) +
                         -0.01f * static_cast<float>(features.Value(3)) +
                         0.02f * static_cast<float>(features.Value(22, 3, 39));
  EXPECT_FLOAT_EQ(lda.Value(), expected);
  EXPECT_TRUE(SortavoLines().empty());
}

}  // namespace
