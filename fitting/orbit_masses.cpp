/*
 * Turns fitted orbital elements and velocity amplitudes into masses, a mass ratio and an orbital
 * parallax, each with a propagated error. A table of formulas pairs every quantity with flags for
 * the inputs it needs. One loop drops the rows whose inputs this fit lacks, evaluates the rest at
 * the fitted parameters, and evaluates them again at shifted parameters to get numerical
 * derivatives. Those derivatives and the covariance give the error, so a new quantity needs only a
 * table row and no derivative of its own.
 */
#include "fitting/orbit_masses.h"

#include <cmath>
#include <functional>

#include "core/angle_wrap.h"

namespace fitting {
namespace {

using core::Real;
constexpr Real kRadian = core::kPi / 180;
constexpr Real kSolarGM = 1.32712440018e20L;     // m³/s²
constexpr Real kAstronomicalUnit = 149597870700;  // m
constexpr Real kYearSeconds = 365.242198781L * 86400;

// A derived quantity of the parameters and the parallax (mas).
struct Formula {
  const char* key;
  const char* symbol;
  const char* unit;
  // The second argument is the parallax in mas; formulas that don't set needsParallax ignore it.
  std::function<Real(const Vector&, Real)> value;
  bool needsInclination, needsParallax, needsB;
};

}  // namespace

std::vector<DerivedQuantity> derivedQuantities(const CombinedModel& model, const Vector& v, const Matrix& covariance,
                                               bool spectroscopic, const std::optional<Parallax>& parallax) {
  const VelocityLayout& l = model.layout();
  // An amplitude absent from the layout has a negative index and reads as 0, so a formula dividing
  // by K2 must set needsB.
  const auto k1 = [&l](const Vector& x) { return l.k1 >= 0 ? x[l.k1] : Real{0}; };
  const auto k2 = [&l](const Vector& x) { return l.k2 >= 0 ? x[l.k2] : Real{0}; };
  const auto seconds = [](const Vector& x) { return x[0] * kYearSeconds; };
  const auto root = [](const Vector& x) { return std::sqrt(1 - x[2] * x[2]); };
  // a sin i (m) of the velocities of K.
  const auto aSinI = [&](const Vector& x, Real k) { return k * 1000 * seconds(x) * root(x) / (2 * core::kPi); };
  // Kepler's third law in SI units, divided by the Sun's GM: 1 au and a period of 1 year give very
  // nearly 1.
  const auto massOf = [&](const Vector& x, Real a) {  // M☉ of a semi-axis in metres
    return 4 * core::kPi * core::kPi * a * a * a / (seconds(x) * seconds(x) * kSolarGM);
  };
  const auto sinI = [](const Vector& x) { return std::sin(x[4] * kRadian); };
  const auto total = [&](const Vector& x) { return massOf(x, aSinI(x, k1(x) + k2(x))); };  // M sin³i
  // The semi-axis in metres of a″ at a parallax ϖ (mas).
  const auto axisAt = [&](const Vector& x, Real mas) { return x[3] / (mas / 1000) * kAstronomicalUnit; };
  // The formulas capture the lambdas above by reference, so the table must not outlive this call.
  const std::vector<Formula> formulas = {
      {"mass_function_msun", "f(M)", "msun",
       [&](const Vector& x, Real) { return massOf(x, aSinI(x, k1(x))); }, false, false, false},
      {"m1_sin3i_msun", "M1 sin\u00b3i", "msun",
       [&](const Vector& x, Real) { return total(x) * k2(x) / (k1(x) + k2(x)); }, false, false, true},
      {"m2_sin3i_msun", "M2 sin\u00b3i", "msun",
       [&](const Vector& x, Real) { return total(x) * k1(x) / (k1(x) + k2(x)); }, false, false, true},
      {"mass_ratio", "q = M2/M1 = K1/K2", "", [&](const Vector& x, Real) { return k1(x) / k2(x); }, false, false, true},
      {"m1_msun", "M1", "msun",
       [&](const Vector& x, Real) { return total(x) * k2(x) / (k1(x) + k2(x)) / std::pow(sinI(x), 3); }, true, false,
       true},
      {"m2_msun", "M2", "msun",
       [&](const Vector& x, Real) { return total(x) * k1(x) / (k1(x) + k2(x)) / std::pow(sinI(x), 3); }, true, false,
       true},
      {"mass_sum_msun", "M1 + M2", "msun", [&](const Vector& x, Real) { return total(x) / std::pow(sinI(x), 3); },
       true, false, true},
      {"orbital_parallax_mas", "\u03d6 orbital", "mas",
       [&](const Vector& x, Real) {
         return 1000 * x[3] / (aSinI(x, k1(x) + k2(x)) / sinI(x) / kAstronomicalUnit);
       },
       true, false, true},
      {"mass_sum_parallax_msun", "M1 + M2 (\u03d6)", "msun",
       [&](const Vector& x, Real mas) { return massOf(x, axisAt(x, mas)); }, true, true, false},
      {"m1_parallax_msun", "M1 (\u03d6)", "msun",
       [&](const Vector& x, Real mas) {
         const Real m = massOf(x, axisAt(x, mas));
         // The masses divide inversely as the amplitudes: K1 = 10 and K2 = 30 give M1 30/40 of the
         // sum.
         if (l.k2 >= 0) return m * k2(x) / (k1(x) + k2(x));
         // With K1 alone, a1/a is M2's share: a1 = 4 au, a = 10 au and a sum of 5 leave M1 = 3 and
         // M2 = 2.
         return m * (1 - aSinI(x, k1(x)) / sinI(x) / axisAt(x, mas));
       },
       true, true, false},
      {"m2_parallax_msun", "M2 (\u03d6)", "msun",
       [&](const Vector& x, Real mas) {
         const Real m = massOf(x, axisAt(x, mas));
         if (l.k2 >= 0) return m * k1(x) / (k1(x) + k2(x));
         return m * aSinI(x, k1(x)) / sinI(x) / axisAt(x, mas);
       },
       true, true, false},
  };
  const bool bothLined = l.k1 >= 0 && l.k2 >= 0;
  // The 0 standing for no parallax is never divided by, since the rows that use it are skipped
  // below.
  const Real mas = parallax ? Real{parallax->value} : 0;
  std::vector<DerivedQuantity> out;
  for (const Formula& f : formulas) {
    if ((f.needsInclination && spectroscopic) || (f.needsParallax && !parallax) || (f.needsB && !bothLined)) continue;
    if (l.k1 < 0) continue;  // every quantity here takes A's semi-amplitude
    // The key is made a std::string because == on two char pointers would compare addresses, not
    // text.
    if (std::string(f.key) == "mass_function_msun" && bothLined) continue;
    const Real value = f.value(v, mas);
    // The gradient by central differences, steps a thousandth of each
    // parameter's error (or of its size where it was held fixed).
    Vector gradient = Vector::Zero(v.size());
    for (Eigen::Index j = 0; j < v.size(); ++j) {
      const Real sigma = std::sqrt(std::max<Real>(covariance(j, j), 0));
      // A parameter with no variance keeps a zero derivative, which also avoids dividing by a zero
      // step.
      if (!(sigma > 0)) continue;
      const Real h = sigma * 1e-3L;
      Vector up = v, down = v;
      up[j] += h, down[j] -= h;
      gradient[j] = (f.value(up, mas) - f.value(down, mas)) / (2 * h);
    }
    // The full quadratic form keeps the correlations between parameters, which a sum of squared
    // single errors would lose.
    Real variance = gradient.dot(covariance * gradient);
    // The parallax is not among the fitted parameters, so its variance is added as an independent
    // term.
    if (f.needsParallax && parallax->error > 0) {
      const Real h = Real{parallax->error} * 1e-3L;
      const Real by = (f.value(v, mas + h) - f.value(v, mas - h)) / (2 * h);
      variance += by * by * parallax->error * parallax->error;
    }
    // Rounding can leave a tiny negative variance; raising it to 0 keeps the square root from
    // giving NaN.
    out.push_back({f.key, f.symbol, static_cast<double>(value), static_cast<double>(std::sqrt(std::max<Real>(variance, 0))), f.unit});
  }
  return out;
}

}  // namespace fitting
