// Where a label goes on a picture's orbit (a tick's, a mark's, a node's):
// near its point, outward from the curve where it can, clear of what it
// must not cover and, where it can, of what it had better not.
#pragma once

#include <vector>

#include "plot/geometry.h"
#include "plot/picture.h"

namespace plot {

// What a label on the orbit must not cover, and what it had better not.
struct Obstacles {
  Box inside;                      // the frame, less a margin
  std::vector<Box> markers;        // dots, rings, the arrowhead, line ends
  std::vector<Box> labels;         // the labels placed
  std::vector<Segment> hardLines;  // ticks, O − C lines
  std::vector<Segment> softLines;  // the curves and the line of nodes
};

// The label placed by the rule layOut states: centred outward from p, at
// gap, or in the compass's other directions, then farther (2.5, 4 and 6
// times gap), first clear of the soft lines too, then of the hard ones
// alone; added to what later labels must not cover, and to placed. False
// when it has no free place.
bool place(Label label, PicturePoint p, Direction outward, double gap, Obstacles& o, std::vector<Label>& placed);

// b grown on every side by by (shrunk where by is negative).
Box grown(const Box& b, double by);

}  // namespace plot
