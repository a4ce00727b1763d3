// Spectral features: a fixed table of 69 numbers computed from one prepared mass spectrum, which the
// spectra classifiers weigh. A classifier looks its feature codes up once (Index) and then asks for the
// values (Value) after every preparation of a new spectrum (SetSpectrum).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TranSpec;

class SpecFeat {
 public:
  using FeatFunc = double (*)(const SpecFeat&);
  static constexpr int kFeatures = 69;
  // Highest mass a spectrum may end with.
  static constexpr uint32_t kMaxMass = 998;

  SpecFeat();

  bool IsValid() const { return valid; }
  // Prepares the peaks of `t`; false (and the table invalid) for a spectrum that cannot be prepared.
  bool SetSpectrum(const TranSpec& t);
  // Index 1..69 of `code` (exact, case-sensitive); 0, logged and the table invalid, when unknown.
  int Index(std::string_view code);
  // The feature value with 0, 1 or 2 arguments; 0, logged and the table invalid, when the feature takes a
  // different number of arguments or the index is outside 1..69.
  double Value(int index);
  double Value(int index, int a);
  double Value(int index, int a1, int a2);

  int ArgCount(int index) const { return index >= 1 && index <= n_feat ? feat_argc[index] : -1; }
  const std::string& Code(int index) const { return feat_code[index]; }

  // Normalised intensity at mass m; 0 outside 1..M.
  float I(uint32_t m) const { return m >= 1 && m <= high_mass ? intensity[m] : 0.0f; }

  bool valid = false;
  uint32_t low_mass = 0;
  uint32_t high_mass = 0;
  uint32_t base_mass = 0;
  float sum_mass_int = 0.0f;
  std::vector<float> intensity;  // 1..M, slot 0 unused
  float sum_int = 0.0f;
  float sum_sq_int = 0.0f;
  float sum_int_low = 0.0f;
  float sum_int_even = 0.0f;
  float mod14[15] = {};  // 1..14
  int n_feat = 0;
  std::vector<std::string> feat_code;  // 1..69
  std::vector<FeatFunc> feat_func;     // 1..69
  std::vector<int> feat_argc;          // 1..69
  int first_arg = 0;
  int second_arg = 0;

 private:
  bool Report(std::string_view message);
  double Evaluate(int index, int argc);
};

// Feature functions of the scanning and ranking features (feature_scans.cpp).
namespace feature_functions {
double C13A(const SpecFeat& f);
double HIMP(const SpecFeat& f);
double SYMX(const SpecFeat& f);
double MD14(const SpecFeat& f);
double LOSS(const SpecFeat& f);
double MIQN(const SpecFeat& f);
double ACLH(const SpecFeat& f);
double ACUH(const SpecFeat& f);
double AUCO(const SpecFeat& f);
double WACO(const SpecFeat& f);
double BARB(const SpecFeat& f);
double NITR(const SpecFeat& f);
}  // namespace feature_functions
