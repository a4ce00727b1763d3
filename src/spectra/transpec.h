// The spectrum record: one electron-impact mass spectrum with its identification, peaks and the data a
// spectra library keeps beside it. Its text form is the Transpec file (transpec_io.cpp).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "kernel/foundation/array.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "spectra/contab.h"

class TranSpec {
 public:
  // Largest counts a file may give (peaks, AES entries, ions, formula entries); larger headers are format
  // errors, never allocations.
  static constexpr uint32_t kMaxPeaks = 1000000;
  static constexpr uint32_t kMaxRows = 1000000;
  // identText keeps at most this many characters in a file.
  static constexpr int kIdentTextWidth = 15;

  bool valid = false;
  uint32_t ident = 0;
  STRING_TG identText;
  STRING_TG casNumber;
  STRING_TG name;
  int32_t basePeak = 0;
  float basePeakIntensity = 0.0f;
  VEK_1D<int32_t> masses;
  VEK_1D<float> intensities;
  bool hasGcData = false;
  float gcData[6] = {};
  ARRAY<STRING_TG> aesSymbols;
  VEK_1D<float> aesAverages;
  VEK_1D<float> aesDeviations;
  STRING_TG derivName;
  uint32_t derivNumber1 = 0;
  uint32_t derivNumber2 = 0;
  VEK_1D<double> ionValues1;
  VEK_1D<double> ionValues2;
  VEK_1D<uint32_t> ionNumbers;
  ARRAY<STRING_TG> ionTexts;
  uint32_t molWeight = 0;
  ARRAY<STRING_TG> formulaSymbols;
  VEK_1D<uint32_t> formulaCounts;
  ConTab conTab;

  TranSpec() = default;
  TranSpec(const TranSpec& other);
  // An invalid source resets this record; a valid one is copied whole. Self-assignment changes nothing.
  TranSpec& operator=(const TranSpec& other);

  bool IsValid() const { return valid; }
  void SetValid(bool v) { valid = v; }
  int PeakCount() const { return masses.x1_used; }

  // Equality and order by ident alone (equality also needs equal valid flags), so the document's ordered
  // list keeps its spectra sorted by ident.
  bool operator==(const TranSpec& o) const { return valid == o.valid && ident == o.ident; }
  bool operator!=(const TranSpec& o) const { return !(*this == o); }
  bool operator<(const TranSpec& o) const { return ident < o.ident; }
  bool operator<=(const TranSpec& o) const { return *this == o || *this < o; }

  // Makes the record a plain spectrum of the peaks from..to (1-based, inclusive) of m and in. The
  // derivative and the ion data stay. False, with the record invalid, when storage runs out.
  bool SetPeaks(uint32_t newIdent, const VEK_1D<int32_t>& m, const VEK_1D<float>& in, uint32_t from, uint32_t to);
  // The first peak of the largest positive intensity; none (0, "No base intensity" warning) when no
  // intensity is positive.
  void FindBasePeak();
  // Scales the intensities so that the base peak gets `value`; without a positive intensity nothing
  // changes.
  void Normalize(float value);
  // Keeps, in order, the peaks at or above the n-th largest intensity (ties all stay).
  void SelectHighest(int n);
  // Removes the peaks below `fraction` of the base-peak intensity (0 < fraction < 1, else no change).
  void DeleteUnder(float fraction);

  // "<message>(<file>, line:<line>)\n" to the program error log.
  static void LogError(std::string_view file, int line, std::string_view message);

  // Tag readers of the Transpec file; false after a read error, with the record invalid.
  bool t_ident(std::istream& in);
  bool t_name(std::istream& in);
  bool t_casnr(std::istream& in);
  bool t_baspk(std::istream& in);
  bool t_peaks(std::istream& in);
  bool t_gcdata(std::istream& in);
  bool t_aesc(std::istream& in);
  bool t_deriv(std::istream& in);
  bool t_ions(std::istream& in);
  bool t_molgew(std::istream& in);
  bool t_formul(std::istream& in);
  bool t_sumfor(std::istream& in);
  bool t_contab(std::istream& in);
  bool t_end(std::istream& in);

 private:
  void Reset();
  bool ReadFail(std::string_view message);
  // Keeps only the peaks whose intensity is at least t, in order.
  void KeepAtLeast(float t);
};

// One record in Transpec form; an invalid record is logged and writes nothing.
std::ostream& operator<<(std::ostream& out, TranSpec& t);
// Reads the next record; t.valid tells whether a complete record was read.
std::istream& operator>>(std::istream& in, TranSpec& t);
