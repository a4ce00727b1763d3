// Enumeration of the concrete formulas of a formula with count ranges.
//
// Four nested levels, each driven by its own enumerator: A the counts per
// name, B the split of each name's count over its types, C the split of the
// hydrogens over the hydrogen carriers (heavy types present in the formula),
// D how each carrier's hydrogens sit on its atoms. Every test runs at the
// highest level whose data decide it, so a rejected candidate takes its whole
// subtree along. Only the current candidate of each level is kept; after the
// set-up of a run nothing is allocated unless a level needs more room than
// before.
#include <algorithm>
#include <limits>

#include "kernel/input/brutto_weich.h"
#include "kernel/foundation/messages.h"

namespace {

constexpr int32_t kInt16Max = std::numeric_limits<int16_t>::max();

// Readies a composition enumerator for `slots` slots summing to `sum`; its
// storage is kept when the slot count is unchanged. False when storage fails.
bool PrepareComposition(Zerlegung_Vek& z, int32_t slots, int32_t sum) {
  if (z.n != slots || !z.ok || z.cur.x1_dim != slots) {
    z.n = slots;
    z.Init();
    if (!z.ok) return false;
  }
  z.sum = sum;
  z.Restart();
  return true;
}

// Readies a partition enumerator; its storage is kept when it is large
// enough. The bounds per value are set by the caller afterwards.
bool PreparePartition(Partition_Vek& p, int32_t total, int32_t parts, int32_t largest, int32_t zeros_min,
                      int32_t zeros_max) {
  const bool roomy = p.ok && p.parts.x1_dim >= parts && p.cnt_lo.x1_dim >= largest && p.cnt_hi.x1_dim >= largest &&
                     p.cnt.x1_dim >= largest;
  if (!roomy) {
    p.Init(total, parts, largest, zeros_min, zeros_max);
    return p.ok;
  }
  p.total = total;
  p.nparts = parts;
  p.largest = largest;
  p.zero_min = zeros_min;
  p.zero_max = zeros_max;
  p.parts.x1_used = parts;
  p.cnt_lo.x1_used = largest;
  p.cnt_hi.x1_used = largest;
  p.cnt.x1_used = largest;
  p.Restart();
  return true;
}

// The graphical test of a sequence of `atoms` valences (none negative) for
// multigraphs, from their sum and their largest value: an even sum, enough
// other bond ends for the largest valence, and bonds enough to connect all.
bool MultigraphDegrees(long long sum, int32_t largest, int32_t atoms) {
  if (sum % 2 != 0) return false;
  const long long bonds = sum / 2;
  return bonds >= largest && bonds >= atoms - 1;
}

}  // namespace

int32_t BRUTTO_WEICH::MostHydrogens(int32_t i, int32_t j) const {
  const int32_t valence = atomtypen(KPOS, i, j).valence;
  // Several heavy atoms must keep one bond each to hold the skeleton together.
  return heavy_anz > 1 ? std::max(valence - 1, 0) : valence;
}

void BRUTTO_WEICH::Init() {
  restart_pending = true;
  step_ = Step::kAdvanceNames;
  const int32_t n = NameCount();
  name_anz.ReAlloc(KPOS, n);
  name_anz.x1_used = n;
  h_name_anz.ReAlloc(KPOS, n);
  h_name_anz.x1_used = n;
  typ_anz.ReAlloc(KPOS, n);
  typ_anz.X1Used() = n;
  typ_h_anz.ReAlloc(KPOS, n);
  typ_h_anz.x1_used = n;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t t = TypeCount(i);
    typ_anz.ReAlloc(KPOS, i, t);
    typ_anz.X2Used(KPOS, i) = t;
    typ_h_anz.ReAlloc(KPOS, i, t);
    typ_h_anz.X2Used(KPOS, i) = t;
    for (int32_t j = 1; j <= t && typ_h_anz.ok; ++j) {
      const int32_t valence = atomtypen(KPOS, i, j).valence;
      typ_h_anz.ReAlloc(KPOS, i, j, valence);
      typ_h_anz.X3Used(KPOS, i, j) = valence;
    }
  }
  if (!name_anz.ok || !h_name_anz.ok || !typ_anz.ok || !typ_h_anz.ok) ok = false;
}

bool BRUTTO_WEICH::Next() {
  if (!ok) return false;
  if (restart_pending) {
    formel_anz = 0;
    restart_pending = false;
    if (!Start()) return false;
    step_ = Step::kAdvanceNames;
  }
  paused = false;
  since_pause_ = 0;
  for (;;) {
    if (step_ == Step::kFinished) return false;
    if (StopRequested()) return false;
    if (pause_after > 0 && since_pause_++ >= pause_after) {
      paused = true;
      return false;
    }
    switch (step_) {
      case Step::kAdvanceNames:
        if (!NextNameVector()) {
          if (!ok || stopped) return false;
          if (formel_anz == 0)
            AppendWarningFile("\t  There\texist no isomers\nwith the given molecular formula !");
          step_ = Step::kFinished;
          return false;
        }
        step_ = Step::kTestTypes;
        break;

      case Step::kTestTypes:
        // Nothing to build without a heavy atom; skipping such a candidate
        // leaves the order of all others unchanged.
        heavy_anz = 0;
        for (int32_t i = 1; i <= NameCount(); ++i) {
          if (!IsHydrogen(i)) heavy_anz = static_cast<int16_t>(heavy_anz + name_anz(KPOS, i));
        }
        if (heavy_anz > 0 && TesteKanten() && TesteTypLogik() && TesteGradfolge() && TesteLadung() &&
            InitHZerlegung()) {
          step_ = Step::kAdvanceHydrogen;
        } else {
          if (!ok) return false;
          step_ = Step::kAdvanceTypes;
        }
        break;

      case Step::kAdvanceTypes:
        step_ = NextTypSplit() ? Step::kTestTypes : Step::kAdvanceNames;
        break;

      case Step::kAdvanceHydrogen:
        if (!h_zerlegung.Next()) {
          step_ = Step::kAdvanceTypes;
          break;
        }
        if (!TesteHProName()) break;
        if (!InitHPartition()) return false;
        if (partitions_impossible_ || !AdvancePartitions(1)) break;
        step_ = Step::kAdvanceAtoms;
        if (const Delivery d = DeliverCurrent(); d != Delivery::kSkipped) return d == Delivery::kDelivered;
        break;

      case Step::kFinished:
        return false;

      case Step::kAdvanceAtoms:
        if (!AdvancePartitions(h_carriers.x1_used)) {
          step_ = Step::kAdvanceHydrogen;
          break;
        }
        if (const Delivery d = DeliverCurrent(); d != Delivery::kSkipped) return d == Delivery::kDelivered;
        break;
    }
  }
}

// Level A and the enumerators of level B, whose bounds hold for the whole run.
bool BRUTTO_WEICH::Start() {
  const int32_t n = NameCount();
  int32_t lowest = 0;
  int32_t highest = 0;
  for (int32_t i = 1; i <= n; ++i) {
    lowest += atom_min_anz(KPOS, i);
    highest += atom_max_anz(KPOS, i);
  }
  // A total outside what the names can reach has no vector; leaving it out
  // saves the enumerator from trying each such total in turn.
  if (with_atom_anz) {
    lowest = std::max<int32_t>(lowest, atom_min);
    highest = std::min<int32_t>(highest, atom_max);
  }
  lowest = std::min(lowest, kInt16Max);
  highest = std::min(highest, kInt16Max);
  name_zerlegung.Init(lowest, highest, n);
  if (!name_zerlegung.ok) return ok = false;
  for (int32_t i = 1; i <= n; ++i) {
    name_zerlegung.SetMin(i, atom_min_anz(KPOS, i));
    name_zerlegung.SetMax(i, atom_max_anz(KPOS, i));
  }

  typ_zerlegung.ReAlloc(KPOS, n);
  if (!typ_zerlegung.ok) return ok = false;
  typ_zerlegung.x1_used = n;
  for (int32_t i = 1; i <= n; ++i) {
    Zerlegung_Vek& z = typ_zerlegung(KPOS, i);
    const int32_t t = TypeCount(i);
    if (!PrepareComposition(z, t, 0)) return ok = false;
    for (int32_t j = 1; j <= t; ++j) {
      const ATOMTYP& type = atomtypen(KPOS, i, j);
      int32_t hi = atomtyp_max(KPOS, i, j);
      // A charged or radical type only takes atoms when the molecule has
      // a charge or radicals at all.
      if ((type.charge != 0 && charge == 0) || (type.radical != 0 && radikal == 0)) hi = 0;
      z.SetMin(j, atomtyp_min(KPOS, i, j));
      z.SetMax(j, hi);
    }
  }
  return true;
}

bool BRUTTO_WEICH::NextNameVector() {
  while (!StopRequested() && name_zerlegung.Next()) {
    for (int32_t i = 1; i <= NameCount(); ++i) name_anz(KPOS, i) = name_zerlegung.Get(i);
    if (!TesteNamenLogik()) continue;
    if (InitTypZerlegung()) return true;
  }
  return false;
}

bool BRUTTO_WEICH::TesteNamenLogik() {
  for (int32_t r = 1; r <= na_logo.X1Used(); ++r) {
    int32_t sum = 0;
    for (int32_t s = 1; s <= na_logo.X2Used(KPOS, r); ++s) sum += name_anz(KPOS, na_logo(KPOS, r, s));
    if (sum < na_logo_min(KPOS, r) || sum > na_logo_max(KPOS, r)) return false;
  }
  return true;
}

// First split of every name; false when some name has none.
bool BRUTTO_WEICH::InitTypZerlegung() {
  for (int32_t i = 1; i <= NameCount(); ++i) {
    Zerlegung_Vek& z = typ_zerlegung(KPOS, i);
    z.sum = name_anz(KPOS, i);
    z.Restart();
    if (!z.Next()) return false;
    for (int32_t j = 1; j <= TypeCount(i); ++j) typ_anz(KPOS, i, j) = z.Get(j);
  }
  return true;
}

// Odometer over the names, the last name fastest.
bool BRUTTO_WEICH::NextTypSplit() {
  const int32_t n = NameCount();
  int32_t i = n;
  while (i >= 1 && !typ_zerlegung(KPOS, i).Next()) --i;
  if (i < 1) return false;
  for (int32_t k = i; k <= n; ++k) {
    Zerlegung_Vek& z = typ_zerlegung(KPOS, k);
    if (k > i) {
      z.Restart();
      z.Next();  // the same sum and bounds had a first split before
    }
    for (int32_t j = 1; j <= TypeCount(k); ++j) typ_anz(KPOS, k, j) = z.Get(j);
  }
  return true;
}

bool BRUTTO_WEICH::TesteKanten() {
  if (!with_edge_anz) return true;
  int32_t sum = 0;
  for (int32_t i = 1; i <= NameCount(); ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) sum += atomtypen(KPOS, i, j).valence * typ_anz(KPOS, i, j);
  }
  if (sum % 2 != 0) return false;
  return sum / 2 >= kant_min && sum / 2 <= kant_max;
}

bool BRUTTO_WEICH::TesteTypLogik() {
  for (int32_t r = 1; r <= typ_logo.X1Used(); ++r) {
    int32_t sum = 0;
    for (int32_t s = 1; s <= typ_logo.X2Used(KPOS, r); ++s) {
      const INT_PAIR& p = typ_logo(KPOS, r, s);
      sum += typ_anz(KPOS, p.x, p.y);
    }
    if (sum < typ_logo_min(KPOS, r) || sum > typ_logo_max(KPOS, r)) return false;
  }
  return true;
}

bool BRUTTO_WEICH::TesteGradfolge() {
  int32_t atoms = 0;
  for (int32_t i = 1; i <= NameCount(); ++i) atoms += name_anz(KPOS, i);
  if (max_bond != 1) {
    // Without the simple-graph inequalities the test needs only the sum and
    // the largest valence, which the types give without listing every atom.
    long long sum = 0;
    int32_t largest = 0;
    for (int32_t i = 1; i <= NameCount(); ++i) {
      for (int32_t j = 1; j <= TypeCount(i); ++j) {
        if (typ_anz(KPOS, i, j) == 0) continue;
        const int32_t valence = atomtypen(KPOS, i, j).valence;
        sum += static_cast<long long>(valence) * typ_anz(KPOS, i, j);
        largest = std::max(largest, valence);
      }
    }
    return MultigraphDegrees(sum, largest, atoms);
  }
  if (!degree_test.Init(atoms, 1)) return ok = false;
  int32_t v = 0;
  for (int32_t i = 1; i <= NameCount(); ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      const int32_t valence = atomtypen(KPOS, i, j).valence;
      for (int32_t c = typ_anz(KPOS, i, j); c > 0; --c) degree_test.Set(++v, valence);
    }
  }
  return degree_test.IsGraphical();
}

bool BRUTTO_WEICH::TesteLadung() {
  int32_t total = 0;
  int32_t charged = 0;
  int32_t radicals = 0;
  bool positive = false;
  bool negative = false;
  for (int32_t i = 1; i <= NameCount(); ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      const int32_t count = typ_anz(KPOS, i, j);
      if (count == 0) continue;
      const ATOMTYP& type = atomtypen(KPOS, i, j);
      total += type.charge * count;
      if (type.charge != 0) charged += count;
      if (type.charge > 0) positive = true;
      if (type.charge < 0) negative = true;
      if (type.radical != 0) radicals += count;
    }
  }
  if (total != charge) return false;
  if (with_charge_splitting && charged > max_charge_atoms) return false;
  if (radicals != radikal) return false;
  if (!with_charge_splitting && positive && negative) return false;
  return true;
}

bool BRUTTO_WEICH::InitHZerlegung() {
  const int32_t n = NameCount();
  h_total = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (IsHydrogen(i)) h_total += name_anz(KPOS, i);
  }
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      for (int32_t h = 1; h <= typ_h_anz.X3Used(KPOS, i, j); ++h) typ_h_anz(KPOS, i, j, h) = 0;
    }
  }

  int32_t m = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (IsHydrogen(i)) continue;
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      if (typ_anz(KPOS, i, j) > 0) ++m;
    }
  }
  h_carriers.ReAlloc(KPOS, m);
  if (!h_carriers.ok) return ok = false;
  h_carriers.x1_used = m;
  if (!PrepareComposition(h_zerlegung, m, h_total)) return ok = false;

  int32_t s = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (IsHydrogen(i)) continue;
    const bool single = TypeCount(i) == 1;
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      const int32_t count = typ_anz(KPOS, i, j);
      if (count == 0) continue;
      h_carriers(KPOS, ++s) = INT_PAIR{i, j};
      long long hi = std::min<long long>(h_total, static_cast<long long>(MostHydrogens(i, j)) * count);
      long long lo = 0;
      for (int32_t k = 1; k <= typ_H.X3Used(KPOS, i, j); ++k)
        lo += static_cast<long long>(typ_H(KPOS, i, j, k)) * typ_H_min(KPOS, i, j, k);
      if (single) {
        long long by_name = 0;
        for (int32_t k = 1; k <= name_H.X2Used(KPOS, i); ++k)
          by_name += static_cast<long long>(name_H(KPOS, i, k)) * name_H_min(KPOS, i, k);
        lo = std::max({lo, by_name, static_cast<long long>(H_pro_Name_min(KPOS, i))});
        hi = std::min<long long>(hi, HydrogenLimit(H_pro_Name_max(KPOS, i)));
      }
      lo = std::max<long long>(lo, H_pro_Typ_min(KPOS, i, j));
      hi = std::min<long long>(hi, HydrogenLimit(H_pro_Typ_max(KPOS, i, j)));
      // The enumerator holds 16-bit bounds; a carrier that must take more
      // hydrogens than there are leaves no split.
      if (lo > h_total) return false;
      h_zerlegung.SetMin(s, static_cast<int>(lo));
      h_zerlegung.SetMax(s, static_cast<int>(std::max<long long>(hi, -1)));
    }
  }
  return true;
}

bool BRUTTO_WEICH::TesteHProName() {
  const int32_t n = NameCount();
  for (int32_t i = 1; i <= n; ++i) h_name_anz(KPOS, i) = 0;
  for (int32_t s = 1; s <= h_carriers.x1_used; ++s) {
    const int32_t i = h_carriers(KPOS, s).x;
    h_name_anz(KPOS, i) = static_cast<int16_t>(h_name_anz(KPOS, i) + h_zerlegung.Get(s));
  }
  for (int32_t i = 1; i <= n; ++i) {
    const int16_t h = h_name_anz(KPOS, i);
    if (h < H_pro_Name_min(KPOS, i) || h > HydrogenLimit(H_pro_Name_max(KPOS, i))) return false;
  }
  return true;
}

bool BRUTTO_WEICH::InitHPartition() {
  const int32_t m = h_carriers.x1_used;
  partitions_impossible_ = false;
  h_partition.ReAlloc(KPOS, m);
  if (!h_partition.ok) return ok = false;
  h_partition.x1_used = m;
  for (int32_t s = 1; s <= m; ++s) {
    const INT_PAIR c = h_carriers(KPOS, s);
    const int32_t i = c.x;
    const int32_t j = c.y;
    const int32_t total = h_zerlegung.Get(s);
    const int32_t atoms = typ_anz(KPOS, i, j);
    const int32_t most = MostHydrogens(i, j);
    const bool single = TypeCount(i) == 1;
    const int32_t name_entries = single ? name_H.X2Used(KPOS, i) : 0;
    const int32_t type_entries = typ_H.X3Used(KPOS, i, j);

    int32_t zeros_min = 0;
    int32_t zeros_max = atoms;
    for (int32_t k = 1; k <= type_entries; ++k) {
      if (typ_H(KPOS, i, j, k) != 0) continue;
      zeros_min = typ_H_min(KPOS, i, j, k);
      zeros_max = typ_H_max(KPOS, i, j, k);
    }
    for (int32_t k = 1; k <= name_entries; ++k) {
      if (name_H(KPOS, i, k) != 0) continue;
      zeros_min = std::max<int32_t>(zeros_min, name_H_min(KPOS, i, k));
      zeros_max = std::min<int32_t>(zeros_max, name_H_max(KPOS, i, k));
    }

    Partition_Vek& p = h_partition(KPOS, s);
    if (!PreparePartition(p, total, atoms, most, zeros_min, zeros_max)) return ok = false;
    // The first entry of the name's distribution for each hydrogen number.
    const auto name_entry = [&](int32_t h) {
      for (int32_t k = 1; k <= name_entries; ++k) {
        if (name_H(KPOS, i, k) == h) return k;
      }
      return int32_t{0};
    };
    for (int32_t h = 1; h <= most; ++h) {
      int32_t lo = 0;
      int32_t hi = atoms;
      if (const int32_t k = name_entry(h); k != 0) {
        if (name_H_min(KPOS, i, k) > 0) lo = name_H_min(KPOS, i, k);
        hi = std::min<int32_t>(atoms, name_H_max(KPOS, i, k));
      }
      p.SetMin(h, lo);
      p.SetMax(h, hi);
    }
    for (int32_t k = 1; k <= type_entries; ++k) {
      const int32_t h = typ_H(KPOS, i, j, k);
      if (h == 0) continue;
      if (h > most) {
        // No atom of this carrier can hold that many hydrogens, so a demand
        // for such atoms cannot be met.
        if (typ_H_min(KPOS, i, j, k) > 0) partitions_impossible_ = true;
        continue;
      }
      int32_t lo = typ_H_min(KPOS, i, j, k);
      int32_t hi = typ_H_max(KPOS, i, j, k);
      if (const int32_t l = name_entry(h); l != 0) {
        lo = std::max<int32_t>(lo, name_H_min(KPOS, i, l));
        hi = std::min<int32_t>(hi, name_H_max(KPOS, i, l));
      }
      p.SetMin(h, lo);
      p.SetMax(h, std::min(hi, kInt16Max));
    }
  }
  return true;
}

bool BRUTTO_WEICH::AdvancePartitions(int32_t from) {
  const int32_t m = h_carriers.x1_used;
  int32_t s = from;
  while (s >= 1 && s <= m) {
    if (h_partition(KPOS, s).Next()) {
      ++s;
      if (s <= m) h_partition(KPOS, s).Restart();
    } else {
      --s;
    }
  }
  return s > m;
}

BRUTTO_WEICH::Delivery BRUTTO_WEICH::DeliverCurrent() {
  if (!TesteNameH()) return Delivery::kSkipped;
  if (!ErzeugeAtomtypenH()) return Delivery::kFailed;
  if (TesteGradfolgeOhneH()) {
    ++formel_anz;
    return Delivery::kDelivered;
  }
  return ok ? Delivery::kSkipped : Delivery::kFailed;
}

bool BRUTTO_WEICH::TesteNameH() {
  for (int32_t i = 1; i <= NameCount(); ++i) {
    const int32_t entries = name_H.X2Used(KPOS, i);
    for (int32_t k = 1; k <= entries; ++k) {
      const int32_t h = name_H(KPOS, i, k);
      // Atoms without hydrogens are what the partitions leave over; a name of
      // one type has them bounded in its partition already, a name of several
      // types only here.
      int32_t atoms = 0;
      for (int32_t s = 1; s <= h_carriers.x1_used; ++s) {
        const INT_PAIR c = h_carriers(KPOS, s);
        if (c.x != i) continue;
        const int32_t most = MostHydrogens(c.x, c.y);
        if (h == 0) {
          int32_t carrying = 0;
          for (int32_t g = 1; g <= most; ++g) carrying += h_partition(KPOS, s).Count(g);
          atoms += typ_anz(KPOS, c.x, c.y) - carrying;
        } else if (most >= h) {
          atoms += h_partition(KPOS, s).Count(h);
        }
      }
      if (atoms < name_H_min(KPOS, i, k) || atoms > name_H_max(KPOS, i, k)) return false;
    }
  }
  return true;
}

bool BRUTTO_WEICH::ErzeugeAtomtypenH() {
  const int32_t m = h_carriers.x1_used;
  int32_t kinds = 0;
  for (int32_t s = 1; s <= m; ++s) {
    const INT_PAIR c = h_carriers(KPOS, s);
    Partition_Vek& p = h_partition(KPOS, s);
    const int32_t most = MostHydrogens(c.x, c.y);
    int32_t carrying = 0;
    for (int32_t h = 1; h <= most; ++h) {
      const int16_t count = p.Count(h);
      typ_h_anz(KPOS, c.x, c.y, h) = count;
      if (count > 0) ++kinds;
      carrying += count;
    }
    if (carrying < typ_anz(KPOS, c.x, c.y)) ++kinds;
  }
  atomtypen_h.ReAlloc(KPOS, kinds);
  atomtypen_h_anz.ReAlloc(KPOS, kinds);
  if (!atomtypen_h.ok || !atomtypen_h_anz.ok) return ok = false;
  atomtypen_h.x1_used = kinds;
  atomtypen_h_anz.x1_used = kinds;

  int32_t kind = 0;
  bool names_ok = true;
  const auto put = [&](const ATOMTYP& type, int32_t h, int32_t count) {
    ATOMTYP_H& k = atomtypen_h(KPOS, ++kind);
    // The name is copied only when it changes: most calls rebuild the same kinds.
    if (k.name != type.name) k.name = type.name;
    names_ok = names_ok && k.name.ok;
    k.charge = type.charge;
    k.radical = type.radical;
    k.valence = static_cast<int8_t>(type.valence - h);
    k.h_count = h;
    atomtypen_h_anz(KPOS, kind) = static_cast<int16_t>(count);
  };
  for (int32_t s = 1; s <= m; ++s) {
    const INT_PAIR c = h_carriers(KPOS, s);
    const ATOMTYP& type = atomtypen(KPOS, c.x, c.y);
    const int32_t most = MostHydrogens(c.x, c.y);
    int32_t carrying = 0;
    for (int32_t h = 1; h <= most; ++h) {
      const int16_t count = typ_h_anz(KPOS, c.x, c.y, h);
      if (count > 0) put(type, h, count);
      carrying += count;
    }
    const int32_t bare = typ_anz(KPOS, c.x, c.y) - carrying;
    if (bare > 0) put(type, 0, bare);
  }
  if (!names_ok) return ok = false;
  return true;
}

bool BRUTTO_WEICH::TesteGradfolgeOhneH() {
  if (max_bond != 1) {
    long long sum = 0;
    int32_t largest = 0;
    for (int32_t k = 1; k <= atomtypen_h.x1_used; ++k) {
      const int32_t valence = atomtypen_h(KPOS, k).valence;
      sum += static_cast<long long>(valence) * atomtypen_h_anz(KPOS, k);
      largest = std::max(largest, valence);
    }
    return MultigraphDegrees(sum, largest, heavy_anz);
  }
  if (!degree_test.Init(heavy_anz, 1)) return ok = false;
  int32_t v = 0;
  for (int32_t k = 1; k <= atomtypen_h.x1_used; ++k) {
    const int32_t valence = atomtypen_h(KPOS, k).valence;
    for (int32_t c = atomtypen_h_anz(KPOS, k); c > 0; --c) degree_test.Set(++v, valence);
  }
  return degree_test.IsGraphical();
}
