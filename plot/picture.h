// An orbit picture laid out, ready to be drawn: every line, point and text
// with its place in picture coordinates (geometry.h), worked out apart
// from the drawing library so that each place can be checked on its own.
#pragma once

#include <string>
#include <vector>

#include "core/solver.h"
#include "plot/geometry.h"

namespace plot {

constexpr int kDefaultSize = 800;  // pixels, the picture is square
constexpr int kLeastSize = 200;    // below this the texts crowd the orbit out
constexpr int kLargestSize = 4000;  // a PNG of this size takes 64 MB while it is drawn
constexpr int kMarkDecimals = 2;    // a marked epoch's decimals, about 4 days

// A measure of the pair: where it was observed and where the orbit puts the
// companion at its epoch.
struct MeasurePlace {
  SkyOffset observed, computed;
  bool flagged = false;  // a probable flip, an outlier or a row left out: drawn apart, not framed
};

struct PlotRequest {
  core::PreparedOrbit orbit;
  double from = 0, to = 0;  // the epoch range of the tick marks, decimal years, from <= to
  std::vector<double> marks;  // epochs of the companion's places to mark
  std::vector<MeasurePlace> measures;
  int size = kDefaultSize;
  // Lines of text, UTF-8. The caption's first line, which says how the
  // picture is oriented, comes before these.
  std::vector<std::string> title, caption;
};

// A text, placed by a point it is centred on vertically and, by its anchor,
// starts at, is centred on or ends at horizontally.
struct Label {
  enum Anchor { kStart, kMiddle, kEnd };
  PicturePoint at;
  std::string text;
  Anchor anchor = kMiddle;
  double fontSize = 12;
  bool bold = false;
};

struct Segment {
  PicturePoint from, to;
};

// A point of the orbit with its label.
struct MarkedPlace {
  PicturePoint at;
  Label label;
};

struct Picture {
  int size = kDefaultSize;
  double unit = 1;  // size / kDefaultSize: line widths, dots and fonts scale with it
  Frame frame;
  std::vector<PicturePoint> curve;  // closed
  PicturePoint primary;
  Segment lineOfNodes;              // from the ascending node to the descending one
  MarkedPlace periastron;
  PicturePoint motionTip;           // the arrowhead showing the direction of motion
  Direction motion;
  std::vector<Segment> ticks;       // across the curve at the tick epochs
  std::vector<Label> tickLabels;    // the years of the ticks that have room for one
  std::vector<MarkedPlace> marks;   // the companion at the marked epochs
  std::vector<Segment> measures;    // from each observed place to its computed one (O − C)
  std::vector<Segment> flaggedMeasures;  // the same for the flagged measures, drawn in a style of their own
  std::vector<Segment> gridLines;
  std::vector<Label> gridLabels;
  Segment north, east;              // the compass arrows, from their common foot to their heads
  std::vector<Label> texts;         // the title, the caption and the compass's letters
};

// The picture of the request. The frame holds the orbit, the primary, the
// marked places and every measure that is not flagged, observed and
// computed; a flagged measure outside it is cut off at its edge.
Picture layOut(const PlotRequest& request);

// The text of an epoch as a tick or mark shows it: decimals as given.
std::string epochText(double epoch, int decimals);

}  // namespace plot
