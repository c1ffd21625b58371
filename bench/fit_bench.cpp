// Speed of the fit's models on 100 measures: the likelihood a sampler
// calls (the fast model's χ²), and the residuals and Jacobian of the fast
// model and of the visual model with the solver's own places. Run from the
// build folder: ./bench/fit_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fitting/fast_model.h"
#include "fitting/visual_model.h"
#include "tests/support/made_measures.h"
#include "tests/support/noise.h"

namespace {

const core::OrbitalElements kOrbit{30, 2005, 0.5, 1.5, 60, 40, 120};

fitting::Problem problem() {
  testsupport::Noise noise(1);
  const double el[7] = {30, 2005, 0.5, 1.5, 60, 40, 120};
  std::vector<measures::Measure> ms;
  for (int k = 0; k < 100; ++k)
    ms.push_back(testsupport::madeMeasure(el, static_cast<double>(1990 + 60 * noise.uniform()), 1, 0.015, noise, k));
  return fitting::problemOf(ms);
}

void likelihood(benchmark::State& state) {
  const fitting::Problem p = problem();
  for (auto _ : state) benchmark::DoNotOptimize(-0.5 * fitting::fastChiSquare(p, kOrbit));
}
BENCHMARK(likelihood);

template <class M>
void residuals(benchmark::State& state) {
  const fitting::Problem p = problem();
  const M model;
  const fitting::Vector v = model.parametersOf(kOrbit);
  fitting::Vector r(model.residualCount(p));
  for (auto _ : state) {
    model.residuals(p, v, r);
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(residuals<fitting::FastVisualModel>);
BENCHMARK(residuals<fitting::VisualModel>);

template <class M>
void jacobian(benchmark::State& state) {
  const fitting::Problem p = problem();
  const M model;
  const fitting::Vector v = model.parametersOf(kOrbit);
  fitting::Matrix J(model.residualCount(p), 7);
  for (auto _ : state) {
    model.jacobian(p, v, J);
    benchmark::DoNotOptimize(J.data());
  }
}
BENCHMARK(jacobian<fitting::FastVisualModel>);
BENCHMARK(jacobian<fitting::VisualModel>);

}  // namespace

BENCHMARK_MAIN();
