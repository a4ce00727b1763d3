/*
 * Evaluates one classifier. Value combines feature values into a raw number, as a weighted sum for
 * LDA or through a network of radial units for RBF, and Precision looks that number up in two
 * limit tables to give a signed percentage: positive for yes, negative for no, 0 for no answer. A
 * failure clears valid and makes later evaluations fail too, so callers need to check it after
 * each step.
 */
#include "classify/classif.h"

#include <cmath>

#include "classify/sortavo_log.h"
#include "classify/spectral_features.h"
#include "kernel/foundation/ms_paths.h"

bool Classif::SetMode(uint8_t m) {
  if (m == kText || m == kBinary) {
    mode = m;
    return valid;
  }
  valid = false;
  return false;
}

bool Classif::Fail() {
  valid = false;
  return false;
}

Classif& Classif::operator=(const Classif& o) {
  if (&o == this) return *this;
  if (!o.valid) {
    valid = false;
    return *this;
  }
  if (o.type != kLda && o.type != kRbf) {
    SORTAVO_ERROR("unknown classifikator-type");
    valid = false;
    const_cast<Classif&>(o).valid = false;
    return *this;
  }
  valid = o.valid;
  features = o.features;
  type = o.type;
  mode = o.mode;
  ident = o.ident;
  name = o.name;
  text = o.text;
  lim1_prec = o.lim1_prec;
  lim1_aux = o.lim1_aux;
  lim1_low = o.lim1_low;
  lim1_high = o.lim1_high;
  lim2_prec = o.lim2_prec;
  lim2_aux = o.lim2_aux;
  lim2_low = o.lim2_low;
  lim2_high = o.lim2_high;
  n_inputs = o.n_inputs;
  feat_name = o.feat_name;
  feat_args = o.feat_args;
  feat_index = o.feat_index;
  // Only the arrays of the source's own type are copied; those of the other type keep their old
  // content, which Value does not read because type selects the branch.
  if (type == kLda) {
    weight = o.weight;
  } else {
    n_units = o.n_units;
    n_outputs = o.n_outputs;
    rbf_const = o.rbf_const;
    scaled = o.scaled;
    mean = o.mean;
    variance = o.variance;
    rbf_beta = o.rbf_beta;
    rbf_gamma = o.rbf_gamma;
    centre = o.centre;
    out_weight = o.out_weight;
    bias = o.bias;
  }
  return *this;
}

bool Classif::operator==(const Classif& o) const {
  if (valid != o.valid || features != o.features || type != o.type || ident != o.ident || name != o.name ||
      text != o.text)
    return false;
  if (lim1_prec != o.lim1_prec || lim1_aux != o.lim1_aux || lim1_low != o.lim1_low || lim1_high != o.lim1_high ||
      lim2_prec != o.lim2_prec || lim2_aux != o.lim2_aux || lim2_low != o.lim2_low || lim2_high != o.lim2_high)
    return false;
  if (n_inputs != o.n_inputs || feat_name != o.feat_name || feat_args != o.feat_args || feat_index != o.feat_index)
    return false;
  return type != kLda || weight == o.weight;
}

float Classif::FeatureValue(std::size_t i) {
  const auto& args = feat_args[i];
  // The number of stored arguments picks the overload; beyond two, the rest are ignored.
  switch (args.size()) {
    case 0:
      return static_cast<float>(features->Value(feat_index[i]));
    case 1:
      return static_cast<float>(features->Value(feat_index[i], args[0]));
    default:
      return static_cast<float>(features->Value(feat_index[i], args[0], args[1]));
  }
}

float Classif::Value() {
  if (!valid || features == nullptr) {
    SORTAVO_ERROR("bad classifier");
    valid = false;
    return 0.0f;
  }
  if (type == kLda) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < n_inputs; ++i) sum += weight[i] * FeatureValue(i);
    return sum;
  }
  if (type != kRbf) {
    ms_paths.LogWarning(__FILE__, __LINE__, "unknown classifikator type");
    valid = false;
    return 0.0f;
  }
  for (std::size_t i = 0; i < n_inputs; ++i) {
    const float f = FeatureValue(i);
    // Standardises the input: a feature of 12 with mean 10 and variance 4 becomes 1. With zero
    // variance only the mean is subtracted, which avoids a division by zero.
    scaled[i] = variance[i] != 0.0f ? static_cast<float>((f - mean[i]) / std::sqrt(variance[i])) : f - mean[i];
  }
  float y = bias;
  for (std::size_t k = 0; k < n_units; ++k) {
    float d = 0.0f;
    for (std::size_t i = 0; i < n_inputs; ++i) {
      const float diff = centre[k][i] - scaled[i];
      d += diff * diff;
    }
    // At the centre d is 0 and the exponential 1, so the unit adds exactly its weight; with s = 0
    // the term is out_weight * exp(-beta * d).
    const float s = rbf_gamma[k] * rbf_const;
    double a = static_cast<double>(rbf_beta[k]) * d;
    // Keeping the exponent within -30..30 holds the exponential between about 1e-13 and 1e13.
    if (a > 30) a = 30;
    if (a < -30) a = -30;
    const double q = std::exp(a) + s;
    if (q == 0.0) {
      // The unit cannot be evaluated; a classifier that divides by zero gives no answer at all.
      SORTAVO_ERROR("division by zero in RBF-classifikator");
      valid = false;
      return 0.0f;
    }
    y = static_cast<float>(y + out_weight[k] * (s + 1.0) / q);
  }
  return y;
}

float Classif::Precision(float p, float v) {
  if (!valid || lim1_prec.empty() || lim2_prec.empty()) {
    SORTAVO_ERROR("bad classifier");
    valid = false;
    return 0.0f;
  }
  const std::size_t r2 = lim2_prec.size();
  // Rows must run from the most precise to the least, the last one spanning the widest range. With
  // precisions {95, 90}, upper limits {-2, -1} and p = 90, v = -3 moves up to row 0 and gives -95,
  // while v = -1.5 stays in the last row and gives -90. This table comes first, so it wins where
  // the two overlap.
  if (lim2_low[r2 - 1] <= v && v <= lim2_high[r2 - 1] && lim2_prec[0] >= p) {
    std::size_t j = r2;
    while (j > 1 && v <= lim2_high[j - 2]) --j;
    return lim2_prec[j - 1] >= p ? -lim2_prec[j - 1] : 0.0f;
  }
  const std::size_t r1 = lim1_prec.size();
  if (v < lim1_low[r1 - 1] || v > lim1_high[r1 - 1]) return 0.0f;
  if (lim1_prec[0] < p) return 0.0f;
  // Mirrors the search above with lower limits: the larger v is, the nearer it gets to row 0.
  std::size_t j = r1;
  while (j > 1 && v >= lim1_low[j - 2]) --j;
  return lim1_prec[j - 1] >= p ? lim1_prec[j - 1] : 0.0f;
}

bool Classif::Lookup(const std::string& code, int& index) {
  // The features must be set before this call; index 0 counts as an unknown code.
  index = features->Index(code);
  return features->IsValid() && index != 0;
}
