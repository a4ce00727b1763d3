#include "moldriver3d/minimiser.h"

#include <algorithm>
#include <cmath>

namespace moldriver3d {

namespace {

double Dot(const double* a, const double* b, size_t n) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

double MaxAbs(const std::vector<double>& v) {
  double m = 0.0;
  for (double e : v) m = std::max(m, std::abs(e));
  return m;
}

// Sufficient decrease of the backtracking line search, and its halvings before it gives up.
constexpr double kArmijo = 1e-4;
constexpr int kHalvings = 40;

}  // namespace

Minimiser::Minimiser(Objective& f, std::vector<double> x, double max_step)
    : objective_(f),
      n_(x.size()),
      x_(std::move(x)),
      g_(n_, 0.0),
      d_(n_, 0.0),
      trial_(n_, 0.0),
      g_trial_(n_, 0.0),
      alpha_(kMemory, 0.0),
      max_step_(max_step),
      s_(kMemory * n_, 0.0),
      y_(kMemory * n_, 0.0),
      rho_(kMemory, 0.0) {
  f_ = objective_.Energy(x_.data());
  objective_.Gradient(x_.data(), g_.data());
  converged_ = n_ == 0 || !std::isfinite(f_) || MaxAbs(g_) < kGradientTolerance;
}

bool Minimiser::Iterate(int iterations) {
  for (int i = 0; i < iterations && !converged_; ++i) {
    converged_ = !Step();
    ++done_;
  }
  return !converged_;
}

void Minimiser::Direction() {
  double* d = d_.data();
  std::copy(g_.begin(), g_.end(), d_.begin());
  for (size_t k = pairs_; k-- > 0;) {
    const double* s = S(k);
    const double* y = Y(k);
    alpha_[k] = Rho(k) * Dot(s, d, n_);
    for (size_t i = 0; i < n_; ++i) d[i] -= alpha_[k] * y[i];
  }
  if (pairs_ > 0) {
    const double* s = S(pairs_ - 1);
    const double* y = Y(pairs_ - 1);
    const double gamma = Dot(s, y, n_) / Dot(y, y, n_);
    for (size_t i = 0; i < n_; ++i) d[i] *= gamma;
  }
  for (size_t k = 0; k < pairs_; ++k) {
    const double* s = S(k);
    const double* y = Y(k);
    const double beta = Rho(k) * Dot(y, d, n_);
    for (size_t i = 0; i < n_; ++i) d[i] += (alpha_[k] - beta) * s[i];
  }
  for (size_t i = 0; i < n_; ++i) d[i] = -d[i];
}

bool Minimiser::Step() {
  Direction();
  double slope = Dot(g_.data(), d_.data(), n_);
  if (!(slope < 0.0)) {
    // Not a descent direction: forget the curvature and go down the gradient.
    Forget();
    for (size_t i = 0; i < n_; ++i) d_[i] = -g_[i];
    slope = Dot(g_.data(), d_.data(), n_);
  }
  const double longest = MaxAbs(d_);
  double alpha = longest > max_step_ ? max_step_ / longest : 1.0;
  double f_trial = 0.0;
  bool found = false;
  for (int h = 0; h < kHalvings; ++h, alpha *= 0.5) {
    for (size_t i = 0; i < n_; ++i) trial_[i] = x_[i] + alpha * d_[i];
    f_trial = objective_.Energy(trial_.data());
    if (std::isfinite(f_trial) && f_trial <= f_ + kArmijo * alpha * slope) {
      found = true;
      break;
    }
  }
  if (!found) {
    if (pairs_ == 0) return false;  // even the gradient gives no lower energy
    Forget();
    return true;
  }
  objective_.Gradient(trial_.data(), g_trial_.data());
  // The new pair goes into the next slot of the ring, over the oldest once it is full.
  const size_t slot = (first_ + pairs_) % kMemory;
  double* s = &s_[slot * n_];
  double* y = &y_[slot * n_];
  for (size_t i = 0; i < n_; ++i) {
    s[i] = trial_[i] - x_[i];
    y[i] = g_trial_[i] - g_[i];
  }
  const double sy = Dot(s, y, n_);
  if (sy > 1e-12) {
    if (pairs_ == kMemory) {
      first_ = (first_ + 1) % kMemory;
    } else {
      ++pairs_;
    }
    rho_[slot] = 1.0 / sy;
  } else if (pairs_ == kMemory) {
    // The oldest pair was overwritten by one too flat to keep.
    first_ = (first_ + 1) % kMemory;
    --pairs_;
  }
  const double previous = f_;
  x_.swap(trial_);
  g_.swap(g_trial_);
  f_ = f_trial;
  if (MaxAbs(g_) < kGradientTolerance) return false;
  // No measurable gain left in double precision.
  return previous - f_ > 1e-12 * std::max(1.0, std::abs(f_));
}

}  // namespace moldriver3d
