#include "spectra/reliability_table.h"

#include <istream>

#include "spectra/text_format.h"

float& ReliabilityTable::Value(unsigned r) {
  if (r < lowReliability || r > highReliability) {
    spectra_text::ErrorLine("unknown reliability");
    scratch_ = 0.0f;
    return scratch_;
  }
  return limits[r - lowReliability];
}

std::istream& operator>>(std::istream& in, ReliabilityTable& t) {
  spectra_text::ClassicLocale classic(in);
  for (unsigned r = t.lowReliability; r <= t.highReliability; ++r) {
    // Trailing white space does not count as data: a file that holds too few numbers is at its end here.
    if (in.good()) in >> std::ws;
    if (in.eof()) spectra_text::ErrorLine("corrupted statisticfile(1)");
    float v = 0.0f;
    if (!(in >> v)) {
      spectra_text::ErrorLine("corrupted statisticfile(2)");
      break;
    }
    t.Value(r) = v;
  }
  return in;
}
