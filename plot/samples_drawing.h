// Pictures of posterior samples of an orbit, drawn with cairo as SVG, PNG
// or PDF: the sampled orbits (kDrawnOrbits of them, spread evenly through
// the samples) thin and faint over one another with the measures and the
// primary, north up and east to the left as the sky is seen; and the pair
// plot of P, e, a, i, Ω, ω and T0, each pair's samples as dots below the
// diagonal and each element's histogram on it.
#pragma once

#include <string>
#include <vector>

#include "core/orbit.h"
#include "plot/drawing.h"
#include "plot/picture.h"

namespace plot {

constexpr std::size_t kDrawnOrbits = 100;
// The pair plot's dots at most (spread evenly through the samples) and the
// bins of its histograms.
constexpr std::size_t kPairDots = 4000;
constexpr int kHistogramBins = 40;

// A measure's place: north (ρ cos θ) and east (ρ sin θ), arcseconds.
struct SkyPlace {
  double north = 0, east = 0;
};

Rendering drawSampledOrbits(const std::vector<core::OrbitalElements>& samples, const std::vector<SkyPlace>& measures,
                            const std::string& title, Format format, double width);

Rendering drawPairPlot(const std::vector<core::OrbitalElements>& samples, const std::string& title, Format format,
                       double width);

}  // namespace plot
