// A spectra classifier: a linear discriminant (LDA) or a radial-basis network (RBF) over spectral
// features, with the two precision tables that turn its value into a yes answer, a no answer or none.
// Classifiers are read from text (".mcl") or binary (".mcb") classifier files.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class SpecFeat;

class Classif {
 public:
  enum Type : uint8_t { kUnknown = 0, kLda = 1, kRbf = 2 };
  enum Mode : uint8_t { kText = 1, kBinary = 2 };
  // Largest count (table rows, inputs, units) a classifier file may give.
  static constexpr int32_t kMaxCount = 100;
  // Longest string a binary file may give.
  static constexpr int32_t kMaxString = 1 << 20;
  // Longest feature code or unit label of a text file.
  static constexpr std::size_t kMaxCode = 99;

  Classif() = default;
  Classif(const Classif& other) { *this = other; }
  Classif& operator=(const Classif& other);

  bool IsValid() const { return valid; }
  bool SetFeatures(SpecFeat& f) {
    features = &f;
    return true;
  }
  bool SetMode(uint8_t m);

  // Discriminant value on the spectrum prepared in the feature table. An invalid classifier gives 0 and a
  // logged "bad classifier".
  float Value();
  // Signed precision of v: positive for yes, negative for no, 0 for no answer.
  float Precision(float minPrecision, float v);

  // Equal in what defines the answer; RBF parameters are not compared.
  bool operator==(const Classif& o) const;
  bool operator!=(const Classif& o) const { return !(*this == o); }

  // Reads the rest of a binary classifier block after its type byte.
  bool ReadBinary(std::istream& in);

  bool valid = false;
  uint8_t mode = kText;
  SpecFeat* features = nullptr;
  std::vector<float> scaled;
  uint8_t type = kUnknown;
  std::string ident;
  std::string name;
  std::string text;
  // Yes (1) and no (2) tables; element j - 1 holds row j.
  std::vector<float> lim1_prec, lim1_aux, lim1_low, lim1_high;
  std::vector<float> lim2_prec, lim2_aux, lim2_low, lim2_high;
  uint32_t n_inputs = 0;
  std::vector<std::string> feat_name;
  std::vector<std::vector<int32_t>> feat_args;  // row i - 1 holds the arguments of input i
  std::vector<int> feat_index;
  std::vector<float> weight;
  uint32_t n_units = 0;
  uint32_t n_outputs = 0;
  float rbf_const = 0.0f;
  std::vector<float> mean, variance;
  std::vector<float> rbf_beta, rbf_gamma;
  std::vector<std::vector<float>> centre;  // row k - 1 holds unit k
  std::vector<float> out_weight;
  float bias = 0.0f;

  // Section readers of the text format; false when the classifier cannot be used.
  bool m_id(std::istream& in);
  bool m_nam1(std::istream& in, std::string& dest);
  bool m_lim(std::istream& in, int table);
  bool m_lda(std::istream& in);
  bool m_rbf(std::istream& in);
  bool m_end(std::istream& in);

 private:
  float FeatureValue(std::size_t i);
  // Looks the code up in the feature table; false when the table does not know it.
  bool Lookup(const std::string& code, int& index);
  bool Fail();
};

// Reads one classifier. In binary mode a record that cannot be read also fails the stream: the records
// behind it cannot be found, so a loop over the file ends there.
std::istream& operator>>(std::istream& in, Classif& c);

// Binary field readers of ".mcb" files; true when the stream is still good afterwards.
bool ReadBinByte(std::istream& in, uint8_t& dest);
bool ReadBinInt(std::istream& in, int32_t& dest);
bool ReadBinInt(std::istream& in, float& dest);
bool ReadBinString(std::istream& in, std::string& dest);
