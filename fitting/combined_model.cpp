/*
 * Fits the measures and the radial velocities of one orbit together: the velocity parameters
 * follow the seven elements in the vector, and the velocity residuals follow the two residuals of
 * each point. layoutOf fixes the positions once, and the conversions, residuals and derivatives
 * read them from there. VisualModel fills the points' part first, then the velocity rows are added
 * from the same elements, so residuals and jacobian have to agree on row order, sign and
 * weighting.
 */
#include "fitting/combined_model.h"

#include <cmath>

#include "fitting/visual_model.h"

namespace fitting {
namespace {

using core::Real;

// The velocity computed for q at the parameters v of the layout, beside
// the shape of the orbit there.
Real computed(const VelocityLayout& l, const Vector& v, const VelocityPoint& q, Real shape) {
  // The first instrument carries no offset, being the zero the others are measured from;
  // instrument 2, counted from 0, reads entry firstOffset + 1. A and B move oppositely about the
  // centre of mass, hence the minus with K1 and the plus with K2.
  Real x = v[l.gamma];
  if (q.instrument > 0) x += v[l.firstOffset + static_cast<Eigen::Index>(q.instrument) - 1];
  return q.ofB ? x + v[l.k2] * shape : x - v[l.k1] * shape;
}

}  // namespace

// With both components and three instruments, k1 = 7, k2 = 8, gamma = 9, the offsets stand at 10
// and 11, and count = 12. With A alone, k1 = 7, gamma = 8 and k2 stays -1.
VelocityLayout layoutOf(const VelocityPoints& velocities) {
  VelocityLayout l;
  Eigen::Index next = 7;
  if (velocities.hasA) l.k1 = next++;
  if (velocities.hasB) l.k2 = next++;
  l.gamma = next++;
  l.firstOffset = next;
  l.offsets = velocities.instruments.empty() ? 0 : velocities.instruments.size() - 1;
  l.count = next + static_cast<Eigen::Index>(l.offsets);
  return l;
}

Vector CombinedModel::parametersOf(const core::OrbitalElements& e, const VelocityElements& ve) const {
  Vector v = Vector::Zero(layout_.count);
  v.head(7) = VisualModel().parametersOf(e);
  if (layout_.k1 >= 0) v[layout_.k1] = ve.k1;
  if (layout_.k2 >= 0) v[layout_.k2] = ve.k2;
  v[layout_.gamma] = ve.gamma;
  // Offsets that ve lacks keep the 0 set above; surplus ones are dropped.
  for (std::size_t k = 0; k < layout_.offsets && k < ve.offsets.size(); ++k)
    v[layout_.firstOffset + static_cast<Eigen::Index>(k)] = ve.offsets[k];
  return v;
}

// velocities must be the set the layout was made from: the instruments are copied from it, but the
// offsets are counted by the layout.
VelocityElements CombinedModel::velocityElementsOf(const Vector& v, const VelocityPoints& velocities) const {
  VelocityElements ve;
  ve.hasA = layout_.k1 >= 0;
  ve.hasB = layout_.k2 >= 0;
  if (ve.hasA) ve.k1 = static_cast<double>(v[layout_.k1]);
  if (ve.hasB) ve.k2 = static_cast<double>(v[layout_.k2]);
  ve.gamma = static_cast<double>(v[layout_.gamma]);
  ve.instruments = velocities.instruments;
  for (std::size_t k = 0; k < layout_.offsets; ++k)
    ve.offsets.push_back(static_cast<double>(v[layout_.firstOffset + static_cast<Eigen::Index>(k)]));
  return ve;
}

Vector CombinedModel::parametersOf(const core::OrbitalElements& elements) const {
  return parametersOf(elements, VelocityElements{});
}

core::OrbitalElements CombinedModel::elementsOf(const Vector& v) const { return VisualModel().elementsOf(v); }

Eigen::Index CombinedModel::residualCount(const Problem& problem) const {
  return static_cast<Eigen::Index>(2 * problem.points.size() + problem.velocities.points.size());
}

void CombinedModel::residuals(const Problem& problem, const Vector& v, Vector& r) const {
  VisualModel().residuals(problem, v, r);
  const core::OrbitalElements el = elementsOf(v);
  const auto first = static_cast<Eigen::Index>(2 * problem.points.size());
  const std::vector<VelocityPoint>& points = problem.velocities.points;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const VelocityPoint& q = points[k];
    const Real shape = velocityShape(el, q.t).value;
    r[first + static_cast<Eigen::Index>(k)] = (q.velocity - computed(layout_, v, q, shape)) * std::sqrt(q.weight);
  }
}

void CombinedModel::jacobian(const Problem& problem, const Vector& v, Matrix& J) const {
  // A velocity row below writes only the columns it depends on, so those of a, i and Ω (3 to 5)
  // must already be zero.
  J.setZero();
  VisualModel().jacobian(problem, v, J);
  const core::OrbitalElements el = elementsOf(v);
  // The parameters of e < 0 stand for the turned orbit, as the visual
  // model's do: its shape is the same function of them.
  const bool turned = v[2] < 0;
  const auto first = static_cast<Eigen::Index>(2 * problem.points.size());
  const std::vector<VelocityPoint>& points = problem.velocities.points;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const VelocityPoint& q = points[k];
    const VelocityShape s = velocityShape(el, q.t);
    const Real root = std::sqrt(q.weight);
    const Real amplitude = q.ofB ? v[layout_.k2] : -v[layout_.k1];
    const auto row = first + static_cast<Eigen::Index>(k);
    Real byP = s.byPeriod, byE = s.byEccentricity;
    // Turning the orbit shifts T0 by half a period, so P also acts through T0 with a factor 1/2;
    // the eccentricity used is -v[2], which flips that derivative's sign.
    if (turned) byP += s.byPeriastronTime / 2, byE = -byE;
    J(row, 0) = -amplitude * byP * root;
    J(row, 1) = -amplitude * s.byPeriastronTime * root;
    J(row, 2) = -amplitude * byE * root;
    J(row, 6) = -amplitude * s.byOmega * root;
    // A point of B needs a layout with k2, and one of A a layout with k1: an index of -1 is no
    // column.
    J(row, q.ofB ? layout_.k2 : layout_.k1) = -(q.ofB ? s.value : -s.value) * root;
    J(row, layout_.gamma) = -root;
    if (q.instrument > 0) J(row, layout_.firstOffset + static_cast<Eigen::Index>(q.instrument) - 1) = -root;
  }
}

std::vector<Real> CombinedModel::pointSquares(const Problem& problem, const Vector& r) const {
  return VisualModel().pointSquares(problem, r);
}

}  // namespace fitting
