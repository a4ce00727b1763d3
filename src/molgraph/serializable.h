#pragma once

#include <ostream>

namespace karven4 {

// Everything that has a binary form.
class Serializable {
 public:
  virtual ~Serializable() = default;
  virtual void Serialize(std::ostream& os) const = 0;
};

}  // namespace karven4
