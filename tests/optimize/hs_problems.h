// Published nonlinear test problems with known optima, and drivers that run
// the SQP optimizer on them directly or through reverse communication.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "optimize/sqp_problem.h"

namespace optimize::sqp_test {

struct NlpProblem {
  std::string name;
  int n = 0, m = 0, me = 0;
  std::vector<double> x0, xl, xu;
  double fstar = 0.0;
  std::vector<double> xstar;  // empty when only f* is published
  std::function<double(const double*)> f;
  std::function<void(const double*, double*)> g;   // m values
  std::function<void(const double*, double*)> df;  // n values
  // dg(x, row j, out n values)
  std::function<void(const double*, int, double*)> dg;
  // Hessian of f - sum u(j) g(j): hess(x, u, out n*n by columns)
  std::function<void(const double*, const double*, double*)> hess;
};

// HS021, HS035, HS071, HS076, bounded Rosenbrock and a case whose optimum
// sits on an upper bound.
std::vector<NlpProblem> published_problems();

struct SqpOutcome {
  std::vector<double> x, u, g;
  double f = 0.0;
  int ifail = 0;
  int kwa[8] = {};
  int hessian_calls = 0, objective_calls = 0, gradient_calls = 0;
  std::vector<std::vector<double>> iterates;  // every point the objective was asked at
};

struct SqpSettings {
  int mode = 0;
  int lql = 1;
  int auglag = 1;
  int maxit = 100;
  int maxfun = 10;
  double acc = 1e-10;
  double scbou = 1000.0;
  std::ostream* debug = nullptr;  // the optimizer's messages
};

// The problem through the SqpProblem interface.
SqpOutcome run_direct(const NlpProblem& p, const SqpSettings& s);
// The problem answered by this driver's loop in a reverse-communication mode.
SqpOutcome run_reverse(const NlpProblem& p, const SqpSettings& s);

}  // namespace optimize::sqp_test
