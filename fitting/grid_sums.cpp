#include "fitting/grid_sums.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fitting {
namespace {

typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));

// The helpers below are inlined into each clone of the sums: no vector
// crosses a call, so the ABI of passing one (of which GCC warns) is none of
// theirs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
[[gnu::always_inline]] inline Lanes load(const double* p) {
  Lanes v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// The lanes added in one order: (0 + 1) + (2 + 3).
[[gnu::always_inline]] inline double total(Lanes v) { return (v[0] + v[1]) + (v[2] + v[3]); }

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VBEPHEM_LANES_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VBEPHEM_LANES_CLONES
#endif

// Two passes, so that each keeps its sums in registers: those of xx and u
// with n02 of xy, then those of yy and w with n03 and n13.
VBEPHEM_LANES_CLONES GridSums sums(const double* X, const double* Y, const GridColumns& c, std::size_t padded) {
  Lanes n00{}, n01{}, n11{}, n02{}, b0{}, b1{};
  for (std::size_t q = 0; q < padded; q += kLanes) {
    const Lanes x = load(X + q), y = load(Y + q), a = load(c.xx.data() + q), u = load(c.u.data() + q);
    const Lanes xx = x * x, xy = x * y, yy = y * y;
    n00 += a * xx, n01 += a * xy, n11 += a * yy, b0 += u * x, b1 += u * y;
    n02 += load(c.xy.data() + q) * xx;
  }
  Lanes n22{}, n23{}, n33{}, n03{}, n13{}, b2{}, b3{};
  for (std::size_t q = 0; q < padded; q += kLanes) {
    const Lanes x = load(X + q), y = load(Y + q), a = load(c.yy.data() + q), w = load(c.w.data() + q);
    const Lanes m = load(c.xy.data() + q);
    const Lanes xx = x * x, xy = x * y, yy = y * y;
    n22 += a * xx, n23 += a * xy, n33 += a * yy, b2 += w * x, b3 += w * y;
    n03 += m * xy, n13 += m * yy;
  }
  GridSums s;
  s.n00 = total(n00), s.n01 = total(n01), s.n11 = total(n11), s.n02 = total(n02), s.n03 = total(n03);
  s.n13 = total(n13), s.n22 = total(n22), s.n23 = total(n23), s.n33 = total(n33);
  s.b0 = total(b0), s.b1 = total(b1), s.b2 = total(b2), s.b3 = total(b3);
  return s;
}

#pragma GCC diagnostic pop

}  // namespace

GridSums gridSums(const double* X, const double* Y, const GridColumns& c, std::size_t padded) {
  return sums(X, Y, c, padded);
}

double nodeChiSquare(const GridSums& s, double weightedSquares) {
  // The matrix of (A, F, B, G), its lower triangle by rows, and b.
  const double N[4][4] = {{s.n00, 0, 0, 0}, {s.n01, s.n11, 0, 0}, {s.n02, s.n03, s.n22, 0}, {s.n03, s.n13, s.n23, s.n33}};
  const double b[4] = {s.b0, s.b1, s.b2, s.b3};
  double L[4][4] = {}, z[4] = {};
  double explained = 0;
  for (int j = 0; j < 4; ++j) {
    double pivot = N[j][j];
    for (int k = 0; k < j; ++k) pivot -= L[j][k] * L[j][k];
    if (!(pivot > kSingularPivot * N[j][j])) return std::numeric_limits<double>::infinity();
    L[j][j] = std::sqrt(pivot);
    for (int i = j + 1; i < 4; ++i) {
      double v = N[i][j];
      for (int k = 0; k < j; ++k) v -= L[i][k] * L[j][k];
      L[i][j] = v / L[j][j];
    }
    double v = b[j];
    for (int k = 0; k < j; ++k) v -= L[j][k] * z[k];
    z[j] = v / L[j][j];
    explained += z[j] * z[j];
  }
  const double chi = weightedSquares - explained;
  return std::isfinite(chi) ? std::max(chi, 0.0) : std::numeric_limits<double>::infinity();
}

}  // namespace fitting
