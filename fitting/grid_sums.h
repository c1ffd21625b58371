// The sums of the grid's normal equations at one node (grid_search.cpp),
// in double, kLanes measures at a time in SIMD lanes (GCC's vector
// extensions; AVX2 where the processor has it, chosen when the program
// starts, else SSE2 — the same sums to the bit either way, as the lanes
// and the order they are added in are the code's, not the processor's).
// The node's χ² only ranks the nodes: the starts it chooses are solved
// again in long double from the solver's own E.
#pragma once

#include <cstddef>
#include <vector>

namespace fitting {

constexpr std::size_t kLanes = 4;

// The points' plane weights side by side (xx, yy, xy of the weight matrix,
// u and w of the weighted place), as many as padded, the padding zeros.
struct GridColumns {
  std::vector<double> xx, yy, xy, u, w;
};

// The nine distinct sums of the normal matrix and the four of the
// right-hand side of x = A X + F Y, y = B X + G Y.
struct GridSums {
  double n00 = 0, n01 = 0, n11 = 0, n02 = 0, n03 = 0, n13 = 0, n22 = 0, n23 = 0, n33 = 0;
  double b0 = 0, b1 = 0, b2 = 0, b3 = 0;
};

// χ² of the best constants of the sums, weightedSquares − bᵀN⁻¹b, by
// Cholesky's factors of N in double; infinite where N is not positive
// definite (a pivot not above kSingularPivot of its diagonal) or χ² no
// finite number.
constexpr double kSingularPivot = 1e-12;
double nodeChiSquare(const GridSums& s, double weightedSquares);

// The count of n points padded to whole lanes.
constexpr std::size_t paddedCount(std::size_t n) { return (n + kLanes - 1) / kLanes * kLanes; }

// The sums over the padded points of X and Y (padded alike, finite).
GridSums gridSums(const double* X, const double* Y, const GridColumns& c, std::size_t padded);

}  // namespace fitting
