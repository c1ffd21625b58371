/*
 * Computes velocities from an orbit by way of one dimensionless shape, which depends on the
 * elements and the epoch but not on K1, K2 or γ. velocitiesAt scales that shape for the two
 * components, velocityOf picks one and adds its instrument's offset, and velocityResiduals sets
 * the result against each measured velocity. The derivatives in VelocityShape are of the shape
 * alone, so a caller must still multiply them by the signed semi-amplitude.
 */
#include "fitting/radial_velocity.h"

#include <algorithm>
#include <cmath>

#include "core/solver.h"

namespace fitting {
namespace {

using core::Real;
constexpr Real kRadian = core::kPi / 180;

}  // namespace

// The true anomaly ν from the eccentric anomaly E: tan(ν/2) =
// √((1+e)/(1−e)) tan(E/2). Its derivatives: dν/dM = (1 + e cos ν)² /
// (1 − e²)^(3/2) and ∂ν/∂e = sin ν (2 + e cos ν) / (1 − e²) (Murray &
// Dermott 1999, 2.6), with M = 2π (t − T0)/P.
VelocityShape velocityShape(const core::OrbitalElements& el, double t) {
  const Real P = el.period, e = el.eccentricity, w = Real{el.periastronLongitude} * kRadian;
  const Real turns = (Real{t} - el.periastronTime) / P;
  // Taking off the floor folds epochs before T0 as well: −0.25 turns becomes 0.75, that is 270°.
  const Real meanDegrees = (turns - std::floor(turns)) * 360;
  const Real E = Real{core::eccentricAnomaly(static_cast<double>(meanDegrees), el.eccentricity)} * kRadian;
  // The atan2 form stays finite at E = 180°, where tan(E/2) does not; the square roots need e
  // below 1, as do the divisions by 1 − e² below.
  const Real nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
  const Real oneMinus = 1 - e * e, cosNu = std::cos(nu), sinNu = std::sin(nu);
  const Real byMean = (1 + e * cosNu) * (1 + e * cosNu) / (oneMinus * std::sqrt(oneMinus));
  const Real byNu = -std::sin(nu + w);
  VelocityShape s;
  s.value = std::cos(nu + w) + e * std::cos(w);
  const Real byAnomaly = byNu * byMean * 2 * core::kPi;  // by M in turns
  // M in turns is (t − T0)/P, so its derivative by P is −(t − T0)/P². The whole elapsed time
  // enters, not the folded phase, so the derivative grows with the revolutions since T0.
  s.byPeriod = byAnomaly * -(Real{t} - el.periastronTime) / (P * P);
  s.byPeriastronTime = byAnomaly * -1 / P;
  // At fixed M the eccentricity acts twice: through ν, and directly through the term e cos ω.
  s.byEccentricity = byNu * sinNu * (2 + e * cosNu) / oneMinus + std::cos(w);
  s.byOmega = (-std::sin(nu + w) - e * std::sin(w)) * kRadian;
  return s;
}

ComponentVelocities velocitiesAt(const core::OrbitalElements& elements, const VelocityElements& v, double t) {
  const Real shape = velocityShape(elements, t).value;
  return {static_cast<double>(Real{v.gamma} - Real{v.k1} * shape), static_cast<double>(Real{v.gamma} + Real{v.k2} * shape)};
}

double velocityOf(const core::OrbitalElements& elements, const VelocityElements& v, measures::Component component,
                  const std::string& instrument, double t) {
  const ComponentVelocities c = velocitiesAt(elements, v, t);
  Real x = component == measures::Component::kB ? c.b : c.a;
  const auto at = std::find(v.instruments.begin(), v.instruments.end(), instrument);
  // The first label is the reference and has no offset, hence the shift by one: a match at index 2
  // reads offsets[1]. An unknown label adds nothing.
  if (at != v.instruments.end() && at != v.instruments.begin()) {
    const auto k = static_cast<std::size_t>(at - v.instruments.begin()) - 1;
    if (k < v.offsets.size()) x += v.offsets[k];
  }
  return static_cast<double>(x);
}

std::vector<VelocityResidual> velocityResiduals(const core::OrbitalElements& elements, const VelocityElements& v,
                                                const std::vector<measures::Velocity>& velocities) {
  std::vector<VelocityResidual> rows;
  rows.reserve(velocities.size());
  for (const measures::Velocity& m : velocities) {
    VelocityResidual r;
    // The row points into the caller's vector, which must outlive the rows and not be reallocated
    // meanwhile.
    r.velocity = &m;
    r.computed = velocityOf(elements, v, m.component, m.instrument, m.epoch);
    r.residual = static_cast<double>(Real{m.velocity} - r.computed);
    const Real turns = (Real{m.epoch} - elements.periastronTime) / elements.period;
    r.phase = static_cast<double>(turns - std::floor(turns));
    rows.push_back(r);
  }
  return rows;
}

}  // namespace fitting
