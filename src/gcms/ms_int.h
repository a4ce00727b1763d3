// The mass spectrum of a GC/MS run arranged in rows of 14 masses (one CH2 unit per row), the features
// that the alkane interpretation reads from it, and the interpretation itself.
//
// Row k covers the masses 14k - 1 .. 14k + 3; for alkanes 14k + 1 is the CkH2k+1 fragment, 14k the
// CkH2k ion and 14k - 1 the CkH2k-1 ion.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "gcms/fuzzy.h"

class spectrum;

class ms {
 public:
  explicit ms(const spectrum& s);
  virtual ~ms() = default;

  // The intensity at mass m; 0 outside 1..n or for an invalid record.
  float Intensity(int m) const;

  bool valid = false;
  int n = 0;     // highest mass
  int rows = 1;  // n / 14 + 1
  std::vector<float> intensities;  // index 1..n, percent of the base peak
  float penalty = 0.2f;            // of the slope tests
  float zeroDivisor = 0.2f;        // divides s29 where s28 is 0
  float ri = 0.0f;                 // retention index; 0 without GC data
};

class ms_int : public ms {
 public:
  explicit ms_int(const spectrum& s);

  // Writes its sentences to `report`; the ranking lines of the branching point and the progress of a
  // proposal go to the progress stream (see SetProgress). `a` is the carbon count of the spectrum's
  // formula (0 when it has none).
  void Interpret(result& r, std::ostream& report, int a);

  void ChainLength(result& r, std::ostream& report) const;
  void BranchingPoint(result& r, std::ostream& report, int n) const;
  void TwoMethyl(result& r, std::ostream& report) const;
  void ThreeMethyl(result& r, std::ostream& report) const;
  // Runs the generator on the formula text, with the goodlist named (several joined by "+"; none when
  // empty), and stores every isomer in "ms_35.kbf" in the run folder `runDir`, where the generator's own
  // files and its "karven.inp" go too (empty: the working folder, and "karven.inp" in the temporary
  // folder). The number of isomers stored.
  int Proposal(const std::string& name, std::ostream& report, const std::string& formula,
               const std::string& runDir = "");

  // The first row k in 1..end with the largest value above 0; 0 when there is none or rows < 2.
  int ArgMaxRow(const std::vector<float>& feature) const;
  // 1 when x <= y, else 1 - penalty * (x - y)^2 within [0, 1].
  float Rise(float x, float y) const;
  // 1 when x >= y, else 1 - penalty * (x - y)^2 within [0, 1].
  float Fall(float x, float y) const;
  // Fits ln s28 over the rows by a parabola; non-zero when it opens downwards (1 when its width is the
  // width expected for the chain length).
  int GaussFit() const;

  // The number of methyl branches the retention index suggests: 35.5 units below the n-alkane of `a`
  // carbon atoms per branch, rounded; 0 without a retention index.
  static int Crosspoint(int a, float ri);
  // The goodlist names of one and of two methyl branches at the positions whose entries reach 0.5
  // (positions 2 and 5: "2methyl+5methyl"; positions 3 and 5 in one file: "3methyl+35methyl").
  static std::string OneMethylName(const result& r);
  static std::string TwoMethylName(const result& r);
  // FindFileUp from the working folder, accepting only a file inside the installation root; on success
  // `name` becomes the path found.
  static bool FindGoodlist(std::string& name);

  // Where the interpretation's lines for the standard output go; none (discarded) by default.
  void SetProgress(std::ostream* progress) { progress_ = progress; }
  // The folder the proposals of Interpret run in (empty: the working folder).
  void SetRunDir(std::string dir) { runDir_ = std::move(dir); }
  // A stop request another thread may set: a proposal's generation ends at the next isomer.
  void SetStop(const std::atomic<int>* stop) { stop_ = stop; }
  bool StopSeen() const { return stop_ != nullptr && stop_->load() != 0; }

  // A feature at row k; 0 outside the computed rows.
  static float At(const std::vector<float>& feature, int k) {
    return k >= 0 && static_cast<size_t>(k) < feature.size() ? feature[static_cast<size_t>(k)] : 0.0f;
  }
  int End() const { return rows - 1; }

  bool validFeatures = false;
  std::vector<float> s27, s28, s29, s30, s31;
  std::vector<float> ren_s27, ren_s28, ren_s29;
  std::vector<float> bruch, delta;

 private:
  std::ostream& Progress() const;
  std::ostream* progress_ = nullptr;
  std::string runDir_;
  const std::atomic<int>* stop_ = nullptr;
};

// The feature table: a header of the rows 1..rows - 1, then one line per feature; leaves the stream in
// fixed notation. "Kein Massenspektrum aktiv." for an invalid record.
std::ostream& operator<<(std::ostream& out, const ms_int& m);
