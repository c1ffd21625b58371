// The picture of a catalogue orbit as vborbit plot draws it: the orbit for
// the equinox of its elements, the tick epochs over a range, the companion at
// marked epochs, and one's own measures with their O − C lines, under a
// title that names the star and its orbit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/measures.h"
#include "catalogue/plot_picture.h"
#include "catalogue/star_ephemeris.h"
#include "catalogue/star_search.h"

namespace catalogue {

struct PlotOptions {
  std::optional<double> from, to;  // the ticks' epoch range; see plotRange
  std::vector<double> marks;       // epochs to mark; none marks now
  double now = 2000;               // the present moment, Besselian year
  int size = plot::kDefaultSize;
  const measures::MeasureFile* measures = nullptr;  // none: no measures drawn
  std::string measuresName;                         // the file's name, for the caption
  Equinox measuresEquinox = Equinox::kDate;         // the equinox the measures' position angles refer to
};

// The ticks' epoch range: one revolution, centred on now when neither end is
// given, else beginning at from or ending at to; both when both are given.
// error is set when to comes before from.
struct Range {
  double from = 0, to = 0;
  std::string error;
};
Range plotRange(const OrbitalElements& elements, const PlotOptions& options);

struct StarPlot {
  plot::PlotRequest request;
  std::string error;  // why the star cannot be drawn; empty when it can
};

// The request to lay out for the orbit, whose problem is empty. Measures
// whose position angles are for the equinox of date are turned to the
// orbit's equinox (precession.h), so that they stand where the orbit is
// drawn; the RMS in the caption is that of vborbit resid for the same
// equinox.
StarPlot starPlot(const Orbit& orbit, const PlotOptions& options);

}  // namespace catalogue
