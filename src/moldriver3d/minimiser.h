// Limited-memory BFGS minimisation that can be run a few iterations at a
// time without losing its curvature memory, so that a caller may report
// progress and stop between the chunks.
#pragma once

#include <cstddef>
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
  // d = -H g by the two-loop recursion over the stored pairs.
  void Direction();
  // Pair k of the memory, 0 the oldest.
  double* S(size_t k) { return &s_[((first_ + k) % kMemory) * n_]; }
  double* Y(size_t k) { return &y_[((first_ + k) % kMemory) * n_]; }
  double& Rho(size_t k) { return rho_[(first_ + k) % kMemory]; }
  void Forget() { pairs_ = first_ = 0; }

  Objective& objective_;
  size_t n_;
  std::vector<double> x_, g_, d_, trial_, g_trial_, alpha_;
  double f_ = 0.0;
  double max_step_;
  bool converged_ = false;
  int done_ = 0;
  // The last kMemory steps s and gradient changes y, a ring of kMemory blocks of n.
  std::vector<double> s_, y_, rho_;
  size_t pairs_ = 0;
  size_t first_ = 0;
};

}  // namespace moldriver3d
