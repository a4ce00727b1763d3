#include "random_passes.h"

#include <sstream>

namespace core_test {

namespace {

// A generator of our own, so the passes do not depend on the library's distributions.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Below(int k) { return static_cast<int>(Next() % static_cast<uint32_t>(k)); }

 private:
  uint32_t state_;
};

AtomState RandomState(Rng& rng) {
  static const char* const kNames[] = {"C", "N", "O", "S"};
  AtomState s;
  s.name = kNames[rng.Below(4)];
  s.charge = rng.Below(6) == 0 ? rng.Below(3) - 1 : 0;
  s.radical = rng.Below(10) == 0;
  s.capacity = 1 + rng.Below(4);
  s.hydrogens = rng.Below(3);
  return s;
}

}  // namespace

std::string RandomPass::Describe() const {
  std::ostringstream out;
  out << "maxBond " << maxBond << ":";
  for (const AtomState& s : states)
    out << " " << s.name << (s.charge > 0 ? "+" : s.charge < 0 ? "-" : "") << (s.radical ? "." : "") << "/c"
        << s.capacity << "h" << s.hydrogens;
  return out.str();
}

std::vector<RandomPass> MakeRandomPasses(uint32_t seed, int count) {
  Rng rng(seed);
  std::vector<RandomPass> out;
  while (static_cast<int>(out.size()) < count) {
    RandomPass pass;
    pass.maxBond = 1 + rng.Below(3);
    const int n = 2 + rng.Below(6);
    // A few distinct states, most of them repeated, so that classes of
    // interchangeable atoms of every size occur.
    const int kinds = 1 + rng.Below(n < 4 ? n : 4);
    std::vector<AtomState> kindStates;
    while (static_cast<int>(kindStates.size()) < kinds) {
      AtomState s = RandomState(rng);
      bool seen = false;
      for (const AtomState& t : kindStates) seen = seen || t == s;
      if (!seen) kindStates.push_back(s);
    }
    std::vector<int> counts(static_cast<std::size_t>(kinds), 1);
    for (int left = n - kinds; left > 0; --left) ++counts[static_cast<std::size_t>(rng.Below(kinds))];
    int capacitySum = 0;
    for (int k = 0; k < kinds; ++k)
      for (int c = 0; c < counts[static_cast<std::size_t>(k)]; ++c) {
        pass.states.push_back(kindStates[static_cast<std::size_t>(k)]);
        capacitySum += kindStates[static_cast<std::size_t>(k)].capacity;
      }
    // Mostly passes that can have structures; now and then one that cannot.
    if (capacitySum % 2 != 0 && rng.Below(8) != 0) continue;
    out.push_back(pass);
  }
  return out;
}

}  // namespace core_test
