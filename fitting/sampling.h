// Posterior samples of the orbit of one's own measures from the same
// problem and likelihood as the fit (problem.h, the visual model): by the
// Thiele-Innes importance sampler (thiele_innes_sampler.h) for arcs of
// less than one revolution that fix P poorly, else by the ensemble MCMC
// from the grid's distinct best nodes refined (ensemble_sampler.h): where
// the posterior is narrow, draws from the priors seldom fall in it. Or by
// the method asked for.
// The likelihood needs each measure's σθ and σρ. The orbit of greatest
// likelihood is refined from the best sample by the fit's refinement and
// kept where it fits better: its χ² is the visual model's. Each sample's
// T0, Ω and ω are given near the best orbit's (T0 within half a period,
// Ω within 90° with ω turned by 180° where Ω is, ω within 180°), so that
// their intervals do not break where an angle goes round.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fitting/samples.h"
#include "measures/measures.h"

namespace fitting {

// The share of a revolution the measures span at and beyond which the
// ensemble is chosen (of the best refined node's P).
constexpr double kEnsembleRevolutions = 1;
// Or where the fit's σ of P is below this share of P.
constexpr double kNarrowPeriod = 0.1;

// The fewest measures sampled from: the priors carry what fewer than a
// fit's kFewestMeasures leave open (orbits of exoplanets and of wide pairs
// come with a handful).
constexpr std::size_t kFewestSampledMeasures = 3;

// The key of an instrument's offset among the samples' velocity values:
// offset_kms_ and its label, each character but letters, digits, _, - and
// . as _.
std::string offsetKey(const std::string& instrument);

// The priors' periods left at 0 are defaultPeriods of the span.
//
// With radial velocities the seven elements are sampled with K1, K2, γ and
// the instruments' offsets by the ensemble alone (the Thiele-Innes
// sampler is refused), its walkers started about the fit with the
// velocities (velocity_fit.h); each velocity must give its error. The
// samples' node is then in 0-360° (the velocities fix it), brought within
// 180° of the best orbit's, and their χ² is that of the measures and the
// velocities together.
SampleRun sampleMeasures(const std::vector<measures::Measure>& measures, std::optional<SampleMethod> method,
                         SamplerOptions options, const std::vector<measures::Velocity>& velocities = {});

}  // namespace fitting
