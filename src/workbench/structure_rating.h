// How well a generated structure explains a spectrum: the formulas of the fragments it holds are fitted
// to the spectrum, and the residual becomes its rating, 100 x sqrt(residual) / norm of the spectrum.
// Smaller is better; the windows show the match 100 - rating.
#pragma once

#include <atomic>
#include <string>

class MOLECULE_MM;
class atomtab;
class spectrum;

inline constexpr const char* kInvalidSpectrumMessage = "Invalid spectrum !";

// Whether the spectrum has intensity that a rating can be measured against: some mass from 10 up at or
// above its noise threshold with a positive intensity. Without it the norm is no measure.
bool RatableSpectrum(const spectrum& s);

// The rating of the structure's fragment formulas against `s`; the formulas' masses are computed where
// they were not. A fit that sees `stop` set ends at once: the result is then no rating (RatingStopped).
float StructureRating(const spectrum& s, MOLECULE_MM& structure, atomtab& atoms,
                      const std::atomic<int>* stop = nullptr);
inline bool RatingStopped(float rating) { return rating < 0.0f; }

// The match shown for a rating: 100 - rating with three decimals.
std::string MatchText(float rating);
