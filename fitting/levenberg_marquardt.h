// The refinement of an orbit: Levenberg-Marquardt (Eigen's, a port of
// MINPACK's lmder, Moré 1978) on the free parameters of a model from a
// start, and under a robust loss iteratively reweighted least squares,
// Levenberg-Marquardt at each pass. Every sum is carried in long double.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "core/extended_real.h"
#include "fitting/loss.h"
#include "fitting/model.h"
#include "fitting/problem.h"

namespace fitting {

// The evaluations of the residuals one Levenberg-Marquardt run may take,
// and one refinement over all its passes of reweighting. The refinements
// of the fit's tests take some 50, and 3,300 at most (one that creeps
// along a valley before it settles).
constexpr Eigen::Index kMostRunEvaluations = 2000;
constexpr Eigen::Index kMostEvaluations = 5000;
// The refinement of a very eccentric orbit may pass e = 0.99 on its way
// from the grid's node and come back (one of the tests' 200 orbits, e =
// 0.92, from every start): where the best refinement was stopped there, it
// goes on once from where it stopped, with the weights it had, within
// this many evaluations; the fit is refused where e stays.
constexpr Eigen::Index kMostEvaluationsOnward = 500;
// The passes of reweighting that minimise a robust loss, at most; they end
// when no weight moves by more than kWeightsSettled.
constexpr int kLossPasses = 30;
constexpr core::Real kWeightsSettled = 1e-7L;

struct Refined {
  Vector parameters;
  core::Real chiSquare = std::numeric_limits<core::Real>::infinity();  // of the points as weighted
  bool eccentric = false;  // stopped where it took |e| to kHighestEccentricity
  // Abandoned where it took P out of the problem's periods (kPeriodMargin):
  // its χ² is then infinite.
  bool leftPeriods = false;
};

// The refinement under a loss: least squares, then reweighted least squares
// (each point's weights times ρ'(s) at the last solution) until the weights
// settle. The weights of the last pass, and Σ scale² ρ(s/scale²), the scale²
// 1 with sigmas, else the robust σ̂² (fitting/loss.h). A refinement takes at
// most `most` evaluations over all its passes, and ends where it takes |e|
// from below kHighestEccentricity to it or beyond (refined.eccentric), or
// is abandoned, its loss infinite, where a pass takes P out of the
// problem's periods (refined.leftPeriods). The elements the problem holds
// fixed stay at their start.
struct LossRefined {
  Refined refined;
  std::vector<core::Real> weights;
  core::Real lossSum = std::numeric_limits<core::Real>::infinity();
  std::size_t evaluations = 0;  // of the residuals and of their Jacobian (of every start, from bestRefinement)
};
LossRefined refineWithLoss(const Model& model, const Problem& problem, const Vector& start, const Loss& loss,
                           Eigen::Index most = kMostEvaluations, const std::vector<core::Real>* firstWeights = nullptr);

// The best of the refinements under the loss from each start (the first of
// equals), the starts shared out among threads (at most); where it was
// stopped at kHighestEccentricity, after it went on (kMostEvaluationsOnward).
// evaluations counts those of every start.
LossRefined bestRefinement(const Model& model, const Problem& problem, const std::vector<Vector>& starts,
                           const Loss& loss, unsigned threads);

}  // namespace fitting
