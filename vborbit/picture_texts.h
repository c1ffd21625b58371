// The texts around a picture of an orbit that vborbit draws (plot, and
// fit --plot): the legend that names an orbit among several, the title
// above the picture and the caption below it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/orbit_value.h"
#include "plot/star_plot.h"
#include "sky/star_position.h"

namespace vborbit {

// x to two significant digits of its error (every digit to 12 decimals
// where the error is none).
std::string withItsError(double x, double error);

// The text that names an orbit in a picture's legend: its grade,
// reference, record and period.
std::string pictureLegend(const catalogue::OrbitValue& orbit);

// The lines above a picture of the orbit: the star (or title, where one is
// given), then its grade, reference and elements (pictureElements).
std::vector<std::string> pictureTitle(const catalogue::OrbitValue& orbit,
                                      const std::optional<std::string>& title = std::nullopt);

// P, a, e and i as a picture's title gives them: each to two significant
// digits of its error where the orbit gives one, else as the source writes
// it; the period in days only where it is under a year, the semi-axis in
// milliarcseconds where the axes are.
std::string pictureElements(const catalogue::OrbitValue& orbit);

// The lines below it, after those the picture writes itself (its ticks and
// marks), in plain words: the equinox of the elements; with measures
// (their position angles for the equinox of date or of the orbit), their
// count and the RMS of O − C, and how many are flagged (with the RMS
// without them) and how many rows were bad and skipped.
std::vector<std::string> pictureCaption(const catalogue::OrbitValue& orbit, const plot::StarPlot& star,
                                        sky::Equinox measuresEquinox, std::size_t badRows);

}  // namespace vborbit
