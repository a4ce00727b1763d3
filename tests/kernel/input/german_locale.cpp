#include "german_locale.h"

#include "support/german_locale.h"

namespace input_testing {

std::locale GermanStreamLocale() { return std::locale(std::locale::classic(), new GermanNumbers); }

GermanLocale::GermanLocale() : old_global_(std::locale()) {
  active_ = testing_support::EnterGermanCLocale(&why_);
  if (!active_) return;
  std::locale::global(GermanStreamLocale());
  // std::locale::global also sets the C locale when the new one has a name;
  // this one has none, so the C library stays German.
}

GermanLocale::~GermanLocale() {
  if (!active_) return;
  std::locale::global(old_global_);
  testing_support::LeaveGermanCLocale();
}

}  // namespace input_testing
