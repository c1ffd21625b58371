// Posterior samples of a visual orbit by importance sampling in the manner
// of Lucy (2014) and of OFTI (Blunt et al. 2017): P, e and T0 drawn from
// their priors; at each draw the four Thiele-Innes constants, on which the
// places depend linearly, drawn from their conditional Gaussian (the
// linear step the grid makes); each draw weighted by its likelihood over
// that Gaussian's density times the priors of a, i, Ω and ω carried to the
// constants. As the constants' Gaussian integrates the likelihood exactly,
// the weight of a draw is
//   exp(−χ²min/2) |N|^(−1/2) π(a, cos i, Ω, ω) / (a³ sin² i),
// χ²min that of the best constants, N their normal matrix, a³ sin² i the
// Jacobian of (A, B, F, G) by (a, cos i, Ω, ω), over the density of the
// proposal of P, e and T0 relative to their priors: the priors at first,
// then a defensive mixture of the priors and the draws' own marginals
// (thiele_innes_sampler.cpp), whose weights stay bounded. Draws are made until the
// effective sample size (Σw)²/Σw² reaches what is asked, and the samples
// given are drawn from the weighted draws by systematic resampling.
#pragma once

#include "fitting/problem.h"
#include "fitting/samples.h"

namespace fitting {

SampleRun sampleThieleInnes(const Problem& problem, const SamplerOptions& options);

}  // namespace fitting
