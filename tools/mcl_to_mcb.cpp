// mcl_to_mcb: reads a text classifier file (".mcl") with the program's own reader and writes the same
// classifiers in the binary form (".mcb"): 32-bit little-endian integers and IEEE floats, strings as a
// length and their bytes. Only LDA classifiers are written.
//
//   mcl_to_mcb IN.mcl OUT.mcb
//
// Nothing is written when a classifier cannot be read or is not LDA; the output goes through a temporary
// file that is renamed at the end. Exit codes: 0 done, 2 bad input or the output cannot be written,
// 3 usage.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "classify/classif.h"
#include "classify/spectral_features.h"
#include "feature_table_prep.h"
#include "spectra/transpec.h"

namespace {

void Int(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((u >> (8 * b)) & 0xffu));
}

void Float(std::string& out, float v) {
  int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Int(out, bits);
}

void String(std::string& out, const std::string& s) {
  Int(out, static_cast<int32_t>(s.size()));
  out += s;
}

void Table(std::string& out, const std::vector<float>& prec, const std::vector<float>& aux,
           const std::vector<float>& low, const std::vector<float>& high) {
  Int(out, static_cast<int32_t>(prec.size()));
  for (std::size_t j = 0; j < prec.size(); ++j) {
    Float(out, prec[j]);
    Float(out, aux[j]);
    Float(out, low[j]);
    Float(out, high[j]);
  }
}

void Block(std::string& out, const Classif& c) {
  out.push_back(static_cast<char>(Classif::kLda));
  String(out, c.ident);
  String(out, c.name);
  String(out, c.text);
  Table(out, c.lim1_prec, c.lim1_aux, c.lim1_low, c.lim1_high);
  Table(out, c.lim2_prec, c.lim2_aux, c.lim2_low, c.lim2_high);
  Int(out, static_cast<int32_t>(c.n_inputs));
  for (uint32_t i = 0; i < c.n_inputs; ++i) {
    Float(out, c.weight[i]);
    String(out, c.feat_name[i]);
    for (const int32_t a : c.feat_args[i]) Int(out, a);
  }
}

// Only whitespace is left in the stream.
bool AtEnd(std::istream& in) {
  in.clear();
  for (int ch; (ch = in.get()) != std::char_traits<char>::eof();)
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  if (argc != 3) {
    std::fprintf(stderr, "usage: mcl_to_mcb IN.mcl OUT.mcb\n");
    return 3;
  }
  SpecFeat features;
  if (!PrepareFeatureTable(features)) {
    std::fprintf(stderr, "mcl_to_mcb: the feature table cannot be prepared\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "mcl_to_mcb: cannot read %s\n", argv[1]);
    return 2;
  }
  std::string out;
  int count = 0;
  for (;;) {
    Classif c;
    c.SetFeatures(features);
    c.SetMode(Classif::kText);
    in >> c;
    if (!c.IsValid()) break;
    if (c.type != Classif::kLda) {
      std::fprintf(stderr, "mcl_to_mcb: classifier %d (%s) is not LDA\n", count + 1, c.ident.c_str());
      return 2;
    }
    Block(out, c);
    ++count;
  }
  if (count == 0 || !AtEnd(in)) {
    std::fprintf(stderr, "mcl_to_mcb: %s: classifier %d cannot be read\n", argv[1], count + 1);
    return 2;
  }
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << out;
    if (!f.flush()) {
      std::fprintf(stderr, "mcl_to_mcb: cannot write %s\n", tmp.c_str());
      return 2;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::perror("mcl_to_mcb: rename");
    std::remove(tmp.c_str());
    return 2;
  }
  std::printf("%d classifiers\n", count);
  return 0;
}
