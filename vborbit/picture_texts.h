// The texts around a picture of an orbit that vborbit draws (plot, and
// fit --plot): the legend that names an orbit among several, the title
// above the picture and the caption below it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/orbit_value.h"
#include "plot/star_plot.h"
#include "sky/star_position.h"

namespace vborbit {

// The text that names an orbit in a picture's legend: its grade,
// reference, record and period.
std::string pictureLegend(const catalogue::OrbitValue& orbit);

// The lines above a picture of the orbit: the star, then its grade,
// reference, period, semi-axis and eccentricity.
std::vector<std::string> pictureTitle(const catalogue::OrbitValue& orbit);

// The lines below it, after those the picture writes itself (its ticks and
// marks): the equinox of the elements; with measures (of measuresFile, their position angles for
// the equinox of date or of the orbit), their count and the RMS of O − C,
// and how many are flagged (with the RMS without them) and how many of the
// file's rows were bad and skipped.
std::vector<std::string> pictureCaption(const catalogue::OrbitValue& orbit, const plot::StarPlot& star,
                                        const std::string& measuresFile, sky::Equinox measuresEquinox,
                                        std::size_t badRows);

}  // namespace vborbit
