// The picture of an orbit (catalogue/orbit_value.h: a catalogue's, a
// fitted one) as vborbit plot and fit --plot draw it: the orbit for
// the equinox of its elements, the tick epochs over a range, the companion at
// marked epochs, and one's own measures with their O − C lines. The texts
// above and below the picture are the program's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/orbit_value.h"
#include "measures/measures.h"
#include "measures/residuals.h"
#include "plot/picture.h"
#include "sky/star_position.h"

namespace plot {

struct PlotOptions {
  std::optional<double> from, to;  // the ticks' epoch range; see plotRange
  std::vector<double> marks;       // epochs to mark; none marks now
  double now = 2000;               // the present moment, Besselian year
  double width = kDefaultPixels;   // in the format's unit
  std::optional<TickStyle> ticks;  // none: defaultTickStyle of the period
  const measures::MeasureFile* measures = nullptr;     // none: no measures drawn
  sky::Equinox measuresEquinox = sky::Equinox::kDate;  // the equinox the measures' position angles refer to
};

// The ticks' epoch range: one revolution, centred on now when neither end is
// given, else beginning at from or ending at to; both when both are given.
// backwards when to comes before from.
struct Range {
  double from = 0, to = 0;
  bool backwards = false;
};
Range plotRange(const core::OrbitalElements& elements, const PlotOptions& options);

struct StarPlot {
  PlotRequest request;  // title and caption empty
  Range range;
  sky::StarEphemeris star;  // the orbit as drawn, for the measures' equinox
  // The O − C of the measures drawn, for the equinox they are given for, as
  // vborbit resid gives it; none without measures.
  std::optional<measures::Summary> residuals;
  measures::Summary unflagged;   // the same without the flagged measures
  std::size_t flagged = 0;       // how many measures are flagged
  // Why the star cannot be drawn, looked for in this order: the range is
  // backwards; the orbit cannot be prepared (catalogue::prepareStar's
  // error); the place at a marked epoch is no finite number; a measure has
  // no residual. All empty when it can be drawn.
  std::string starProblem;
  std::optional<double> markNotFinite;
  std::optional<measures::ResidualProblem> measuresProblem;
  // The grade and reference of each orbit drawn beside the picture's own,
  // in the order of request.orbits after the first: addOrbit keeps the
  // best of them.
  struct Ranked {
    std::string grade, reference;
  };
  std::vector<Ranked> others;
};

// The picture of the orbit, whose problem is empty. Measures whose position
// angles are for the equinox of date are turned to the orbit's equinox
// (sky/precession.h), so that they stand where the orbit is drawn. legend
// names the orbit where others are drawn beside it.
StarPlot starPlot(const catalogue::OrbitValue& orbit, const PlotOptions& options, const std::string& legend = "");

// Another orbit of the pair drawn beside the picture's own, for the same
// equinox, named by legend; catalogue::prepareStar's error when it cannot
// be prepared, or why its place at a marked epoch is no finite number;
// empty when it was added. Of the orbits added, the picture keeps the
// kMostOrbits - 1 best by grade and then by the date of their reference
// (catalogue::bestOrbit; of equals the first added), in the order they
// were added, and counts the others in request.orbitsLeftOut.
std::string addOrbit(StarPlot& plot, const catalogue::OrbitValue& orbit, const PlotOptions& options,
                     const std::string& legend);

}  // namespace plot
