#include "fitting/levenberg_marquardt.h"

#include <algorithm>
#include <cmath>
#include <unsupported/Eigen/LevenbergMarquardt>
#include <utility>

#include "fitting/workers.h"

namespace fitting {
namespace {

using core::Real;

// The median of χ² with two degrees of freedom, 2 ln 2: the robust scale
// of residuals without sigmas is √(median s / this).
constexpr Real kMedianChiSquareOfTwo = 1.3862943611198906188L;
constexpr Eigen::Index kPeriod = 0, kEccentricity = 2;  // the indices of P and e among the parameters

// The model's residuals as Eigen's Levenberg-Marquardt takes them, of the
// parameters the problem leaves free (all seven, or those the fixed mask
// leaves), the others held at the start's.
struct FreeResiduals : Eigen::DenseFunctor<Real> {
  FreeResiduals(const Model& m, const Problem& p, const Vector& start)
      : DenseFunctor(freeCount(p, start), static_cast<int>(m.residualCount(p))), model(m), problem(p), held(start) {
    for (Eigen::Index j = 0; j < start.size(); ++j)
      if (static_cast<std::size_t>(j) >= core::kElementCount || !p.fixed[static_cast<std::size_t>(j)]) free.push_back(j);
  }

  // The fixed mask holds the seven elements; a model's further parameters
  // (velocities) are free.
  static int freeCount(const Problem& p, const Vector& start) {
    return static_cast<int>(start.size() - std::count(p.fixed.begin(), p.fixed.end(), true));
  }
  bool allFree() const { return static_cast<Eigen::Index>(free.size()) == held.size(); }

  Vector freeOf(const Vector& v) const {
    if (allFree()) return v;
    Vector x(static_cast<Eigen::Index>(free.size()));
    for (std::size_t k = 0; k < free.size(); ++k) x[static_cast<Eigen::Index>(k)] = v[free[k]];
    return x;
  }
  Vector fullOf(const InputType& x) const {
    if (allFree()) return x;
    Vector v = held;
    for (std::size_t k = 0; k < free.size(); ++k) v[free[k]] = x[static_cast<Eigen::Index>(k)];
    return v;
  }
  Real valueOf(const InputType& x, Eigen::Index j) const {
    if (allFree()) return x[j];
    const auto at = std::find(free.begin(), free.end(), j);
    return at == free.end() ? held[j] : x[at - free.begin()];
  }
  Real eccentricityOf(const InputType& x) const { return valueOf(x, kEccentricity); }

  int operator()(const InputType& x, ValueType& r) const {
    if (allFree())
      model.residuals(problem, x, r);
    else
      model.residuals(problem, fullOf(x), r);
    return 0;
  }
  int df(const InputType& x, JacobianType& J) const {
    if (allFree()) {
      model.jacobian(problem, x, J);
      return 0;
    }
    Matrix all(values(), held.size());
    model.jacobian(problem, fullOf(x), all);
    for (std::size_t k = 0; k < free.size(); ++k) J.col(static_cast<Eigen::Index>(k)) = all.col(free[k]);
    return 0;
  }

  const Model& model;
  const Problem& problem;
  Vector held;
  std::vector<Eigen::Index> free;
};

// The evaluations of the residuals a refinement may still take (as Eigen
// counts them for its limit), and those of the residuals and their
// Jacobian it took.
struct Evaluations {
  Eigen::Index left = 0;
  std::size_t taken = 0;
};

// Levenberg-Marquardt from start, within the evaluations left. Eigen's
// minimize() a step at a time, so that a refinement that takes |e| from
// below kHighestEccentricity to it or beyond ends there.
Refined refine(const Model& model, const Problem& problem, const Vector& start, Evaluations& evaluations) {
  FreeResiduals residuals(model, problem, start);
  Eigen::LevenbergMarquardt<FreeResiduals> lm(residuals);
  Eigen::Index& left = evaluations.left;
  lm.setMaxfev(std::min(kMostRunEvaluations, left));
  Vector x = residuals.freeOf(start);
  const bool below = std::fabs(start[kEccentricity]) < kHighestEccentricity;
  const auto passed = [&] { return below && std::fabs(residuals.eccentricityOf(x)) >= kHighestEccentricity; };
  const auto outside = [&] {
    if (!problem.periods) return false;
    const Real P = residuals.valueOf(x, kPeriod);
    return !(P >= problem.periods->shortest / kPeriodMargin && P <= problem.periods->longest * kPeriodMargin);
  };
  using Eigen::LevenbergMarquardtSpace::Status;
  bool abandoned = false;
  if (left > 0 && residuals.inputs() > 0 && lm.minimizeInit(x) != Status::ImproperInputParameters) {
    Status status = Status::Running;
    while (status == Status::Running && !passed() && !(abandoned = outside())) status = lm.minimizeOneStep(x);
    abandoned = abandoned || outside();
    left -= lm.nfev();
    evaluations.taken += static_cast<std::size_t>(lm.nfev() + lm.njev());
  }
  Refined r;
  r.eccentric = passed();
  r.parameters = residuals.fullOf(x);
  if (abandoned) {
    r.leftPeriods = true;
    return r;
  }
  Vector f(model.residualCount(problem));
  model.residuals(problem, r.parameters, f);
  r.chiSquare = f.squaredNorm();
  if (!std::isfinite(r.chiSquare) || !r.parameters.allFinite()) r.chiSquare = std::numeric_limits<Real>::infinity();
  return r;
}

// Each point's squared whitened residual s (fitting/model.h).
std::vector<Real> squaredResiduals(const Model& model, const Problem& problem, const Vector& v) {
  Vector f(model.residualCount(problem));
  model.residuals(problem, v, f);
  return model.pointSquares(problem, f);
}

// The scale² the loss takes s in: 1 with sigmas, else the robust σ̂².
Real lossScale(const std::vector<Real>& s, bool scaled) {
  if (!scaled) return 1;
  std::vector<Real> sorted = s;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const Real median = sorted[sorted.size() / 2] / kMedianChiSquareOfTwo;
  return median > 0 && std::isfinite(median) ? median : 1;
}

}  // namespace

LossRefined refineWithLoss(const Model& model, const Problem& problem, const Vector& start, const Loss& loss,
                           Eigen::Index most, const std::vector<Real>* firstWeights) {
  LossRefined r;
  r.weights.assign(problem.points.size(), 1);
  Evaluations evaluations{most};
  if (loss.kind() == LossKind::kLeastSquares) {
    r.refined = refine(model, problem, start, evaluations);
    r.lossSum = r.refined.chiSquare;
    r.evaluations = evaluations.taken;
    return r;
  }
  // The first weights are those at the start, not at a least-squares
  // solution, which a flip's residual of 2ρ may have pulled far off.
  r.refined.parameters = start;
  for (int pass = 0; pass < kLossPasses; ++pass) {
    const std::vector<Real> s = squaredResiduals(model, problem, r.refined.parameters);
    const Real scale = lossScale(s, problem.scaled);
    Real moved = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
      const Real w = pass == 0 && firstWeights ? (*firstWeights)[k] : loss.weight(s[k] / scale);
      moved = std::max(moved, std::fabs(w - r.weights[k]));
      r.weights[k] = w;
    }
    if (pass > 0 && moved < kWeightsSettled) break;
    const Refined next = refine(model, problem.reweighted(r.weights), r.refined.parameters, evaluations);
    if (next.leftPeriods) {
      r.refined = next;
      r.evaluations = evaluations.taken;
      return r;
    }
    if (!std::isfinite(next.chiSquare)) break;
    r.refined = next;
    if (next.eccentric || evaluations.left <= 0) break;
  }
  r.evaluations = evaluations.taken;
  if (!std::isfinite(r.refined.chiSquare)) return r;
  const std::vector<Real> s = squaredResiduals(model, problem, r.refined.parameters);
  const Real scale = lossScale(s, problem.scaled);
  r.lossSum = 0;
  for (const Real x : s) r.lossSum += scale * loss.value(x / scale);
  if (!std::isfinite(r.lossSum)) r.lossSum = std::numeric_limits<Real>::infinity();
  return r;
}

LossRefined bestRefinement(const Model& model, const Problem& problem, const std::vector<Vector>& starts,
                           const Loss& loss, unsigned threads) {
  std::vector<LossRefined> refined(starts.size());
  const unsigned workers = static_cast<unsigned>(std::clamp<std::size_t>(starts.size(), 1, std::max(threads, 1u)));
  inWorkers(workers, [&](unsigned w) {
    for (std::size_t k = w; k < starts.size(); k += workers)
      refined[k] = refineWithLoss(model, problem, starts[k], loss);
  });
  const auto bestOf = [&] {
    std::size_t best = 0;
    for (std::size_t k = 1; k < refined.size(); ++k)
      if (refined[k].lossSum < refined[best].lossSum) best = k;
    return best;
  };
  std::size_t best = bestOf(), evaluations = 0;
  if (!refined.empty() && refined[best].refined.eccentric) {
    LossRefined onward =
        refineWithLoss(model, problem, refined[best].refined.parameters, loss, kMostEvaluationsOnward, &refined[best].weights);
    onward.refined.eccentric = std::fabs(onward.refined.parameters[kEccentricity]) >= kHighestEccentricity;
    onward.evaluations += refined[best].evaluations;
    refined[best] = std::move(onward);
    best = bestOf();
  }
  bool anyLeft = false;
  for (const LossRefined& r : refined) evaluations += r.evaluations, anyLeft = anyLeft || r.refined.leftPeriods;
  LossRefined chosen = refined.empty() ? LossRefined{} : std::move(refined[best]);
  // No start gave an orbit, and some left the periods: that is why.
  if (!std::isfinite(chosen.lossSum) && anyLeft) chosen.refined.leftPeriods = true;
  chosen.evaluations = evaluations;
  return chosen;
}

}  // namespace fitting
