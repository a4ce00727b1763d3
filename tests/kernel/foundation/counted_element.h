// An element type that counts what the containers do to it: default
// constructions, copy constructions, assignments and destructions, and logs the
// address every assignment writes to (so a test can tell which positions an
// operation exchanged).
#pragma once

#include <vector>

namespace testing_support {

struct ElementCounts {
  int constructed = 0;       // default constructions
  int copy_constructed = 0;  // copy constructions (the containers should need none)
  int assigned = 0;
  int destroyed = 0;
  int Alive() const { return constructed + copy_constructed - destroyed; }
};

class Counted {
 public:
  static ElementCounts counts;
  static std::vector<const Counted*> assignment_targets;
  static void Reset() {
    counts = {};
    assignment_targets.clear();
  }

  Counted() { ++counts.constructed; }
  explicit Counted(int v) : value(v) { ++counts.constructed; }
  Counted(const Counted& o) : value(o.value) { ++counts.copy_constructed; }
  Counted& operator=(const Counted& o) {
    ++counts.assigned;
    assignment_targets.push_back(this);
    value = o.value;
    return *this;
  }
  ~Counted() { ++counts.destroyed; }

  bool operator<(const Counted& o) const { return value < o.value; }
  bool operator==(const Counted& o) const { return value == o.value; }

  int value = 0;
};

inline ElementCounts Counted::counts;
inline std::vector<const Counted*> Counted::assignment_targets;

}  // namespace testing_support
