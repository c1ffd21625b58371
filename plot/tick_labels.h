// The ticks along a picture's orbit: their epochs over the range of a
// request, in the style it asks for (decimal years, calendar dates, the
// phase from periastron), their labels and the caption's words for them;
// and the text of a marked epoch.
#pragma once

#include <string>
#include <vector>

#include "plot/picture.h"

namespace plot {

struct TickSet {
  std::vector<double> epochs;
  std::vector<std::string> labels;
  std::string caption;
};
TickSet tickSet(const PlotRequest& request);

// A marked epoch's text: in years where the ticks are, else its date.
std::string markText(const PlotRequest& request, double t);

}  // namespace plot
