#include "moldriver3d/minimiser.h"

#include <algorithm>
#include <cmath>

namespace moldriver3d {

namespace {

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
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
    : objective_(f), x_(std::move(x)), g_(x_.size(), 0.0), max_step_(max_step) {
  f_ = objective_.Energy(x_.data());
  objective_.Gradient(x_.data(), g_.data());
  converged_ = x_.empty() || !std::isfinite(f_) || MaxAbs(g_) < kGradientTolerance;
}

bool Minimiser::Iterate(int iterations) {
  for (int i = 0; i < iterations && !converged_; ++i) {
    converged_ = !Step();
    ++done_;
  }
  return !converged_;
}

// The two-loop recursion: d = -H g.
void Minimiser::Direction(std::vector<double>& d) const {
  d = g_;
  std::vector<double> alpha(s_.size());
  for (size_t k = s_.size(); k-- > 0;) {
    alpha[k] = rho_[k] * Dot(s_[k], d);
    for (size_t i = 0; i < d.size(); ++i) d[i] -= alpha[k] * y_[k][i];
  }
  if (!s_.empty()) {
    const double gamma = Dot(s_.back(), y_.back()) / Dot(y_.back(), y_.back());
    for (double& e : d) e *= gamma;
  }
  for (size_t k = 0; k < s_.size(); ++k) {
    const double beta = rho_[k] * Dot(y_[k], d);
    for (size_t i = 0; i < d.size(); ++i) d[i] += (alpha[k] - beta) * s_[k][i];
  }
  for (double& e : d) e = -e;
}

bool Minimiser::Step() {
  std::vector<double> d;
  Direction(d);
  double slope = Dot(g_, d);
  if (!(slope < 0.0)) {
    // Not a descent direction: forget the curvature and go down the gradient.
    s_.clear();
    y_.clear();
    rho_.clear();
    d = g_;
    for (double& e : d) e = -e;
    slope = Dot(g_, d);
  }
  const double longest = MaxAbs(d);
  double alpha = longest > max_step_ ? max_step_ / longest : 1.0;
  std::vector<double> trial(x_.size());
  double f_trial = 0.0;
  bool found = false;
  for (int h = 0; h < kHalvings; ++h, alpha *= 0.5) {
    for (size_t i = 0; i < x_.size(); ++i) trial[i] = x_[i] + alpha * d[i];
    f_trial = objective_.Energy(trial.data());
    if (std::isfinite(f_trial) && f_trial <= f_ + kArmijo * alpha * slope) {
      found = true;
      break;
    }
  }
  if (!found) {
    if (s_.empty()) return false;  // even the gradient gives no lower energy
    s_.clear();
    y_.clear();
    rho_.clear();
    return true;
  }
  std::vector<double> g_trial(x_.size());
  objective_.Gradient(trial.data(), g_trial.data());
  std::vector<double> s(x_.size());
  std::vector<double> y(x_.size());
  for (size_t i = 0; i < x_.size(); ++i) {
    s[i] = trial[i] - x_[i];
    y[i] = g_trial[i] - g_[i];
  }
  const double sy = Dot(s, y);
  if (sy > 1e-12) {
    s_.push_back(std::move(s));
    y_.push_back(std::move(y));
    rho_.push_back(1.0 / sy);
    if (s_.size() > kMemory) {
      s_.pop_front();
      y_.pop_front();
      rho_.pop_front();
    }
  }
  const double previous = f_;
  x_.swap(trial);
  g_.swap(g_trial);
  f_ = f_trial;
  if (MaxAbs(g_) < kGradientTolerance) return false;
  // No measurable gain left in double precision.
  return previous - f_ > 1e-12 * std::max(1.0, std::abs(f_));
}

}  // namespace moldriver3d
