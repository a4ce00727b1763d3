// Limited-memory BFGS minimisation that can be run a few iterations at a
// time without losing its curvature memory, so that a caller may report
// progress and stop between the chunks.
#pragma once

#include <deque>
#include <vector>

namespace moldriver3d {

class Objective {
 public:
  virtual ~Objective() = default;
  virtual double Energy(const double* x) = 0;
  virtual void Gradient(const double* x, double* g) = 0;
};

class Minimiser {
 public:
  // `x` the start point; no coordinate moves by more than `max_step` in one iteration.
  Minimiser(Objective& f, std::vector<double> x, double max_step = 0.3);

  // Up to `iterations` more iterations; false once converged (the largest
  // gradient component below the tolerance, or no step lowers the energy).
  bool Iterate(int iterations);

  const std::vector<double>& x() const { return x_; }
  double energy() const { return f_; }
  int iterations() const { return done_; }

  static constexpr double kGradientTolerance = 1e-3;
  static constexpr size_t kMemory = 20;

 private:
  bool Step();
  void Direction(std::vector<double>& d) const;

  Objective& objective_;
  std::vector<double> x_;
  std::vector<double> g_;
  double f_ = 0.0;
  double max_step_;
  bool converged_ = false;
  int done_ = 0;
  std::deque<std::vector<double>> s_;
  std::deque<std::vector<double>> y_;
  std::deque<double> rho_;
};

}  // namespace moldriver3d
