// Reads spectra records from a Transpec or a JCAMP-DX file straight into the peak-group spectrum, one
// record per call. The kind of file comes from its path: ".tra" anywhere in it, else ".jdx". The
// intensities are put in percent of the record's base peak before the peaks are grouped, whatever scale
// the file uses (library spectra often have their base peak at 999).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

class atomtab;
class spectrum;

class specin {
 public:
  enum Kind : unsigned char { kUnknown = 0, kTranspec = 1, kJcamp = 2 };
  // A token holds at most this many characters; a longer one is refused.
  static constexpr std::size_t kMaxToken = 98;
  // A number with a fraction holds at most this many characters.
  static constexpr std::size_t kMaxNumber = 64;
  static constexpr uint32_t kManyPeaks = 1000;
  static constexpr int kMaxNeighbours = 10;

  specin(atomtab& atoms, const std::string& path);
  specin(const specin&) = delete;
  specin& operator=(const specin&) = delete;

  // True when a record end was reached; false at the end of the file without one.
  bool read(spectrum& s);

  Kind kind() const { return kind_; }

 private:
  bool ReadTranspecLabel(const std::string& token, spectrum& s, bool& end);
  bool ReadJcampLabel(const std::string& token, spectrum& s, bool& end);
  // The next white-space-free word, at most kMaxToken + 1 characters of it (a longer one is skipped to its
  // end); false at the end of the file.
  bool Word(std::string& word);
  // The next number with a fraction; at most kMaxNumber characters of it are read into memory.
  bool Real(float& value);
  bool KeyLine(int& a, int& b, const char* message);
  void CheckWeight(spectrum& s);
  void CheckFormula(spectrum& s);
  void PeaksTranspec(spectrum& s, int n);
  void PeaksJcamp(spectrum& s);
  void ConTab(spectrum& s, int atoms);
  void Ident(spectrum& s);
  void Name(spectrum& s, int length);
  void Formula(spectrum& s, int n, bool add);
  void Gc(spectrum& s, int a, int b);
  void Aes(spectrum& s, int n);
  void JcampName(spectrum& s);
  void JcampFormula(spectrum& s);
  // After the line end of a key line: one blank, or else the character after it.
  void SkipLead();

  atomtab& atoms_;
  std::ifstream in_;
  uint32_t npoints_ = 0;
  Kind kind_ = kUnknown;
};
