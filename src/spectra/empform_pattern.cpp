#include <algorithm>

#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"

// Normalising after every atom keeps the running maximum at 1, so the trim drops ends that are negligible
// against the pattern built so far rather than against an absolute scale.
cluster::cluster(const EmpForm& formula) {
  const atomtab* t = formula.table;
  if (t == nullptr) return;
  bool started = false;
  for (unsigned e = std::min<unsigned>(t->count, static_cast<unsigned>(formula.counts.size())); e >= 1; --e) {
    const cluster* atom = t->elemPattern[e].get();
    if (atom == nullptr) continue;
    for (unsigned k = 0; k < formula.counts[e - 1]; ++k) {
      if (!started) {
        copy(*atom);
        started = true;
      } else {
        mix(*atom);
      }
      const float v = value(max_mass());
      if (v != 0.0f) scale(1.0f / v);
    }
  }
  rectify(kTrim);
}
