// The picture of an orbit's radial velocities against its phase: the
// curves of V_A (solid) and V_B (dashed) over one revolution from
// periastron, the systemic velocity γ as a thin line, and every measured
// velocity, less its instrument's offset, at its phase (A's filled dots,
// B's rings) with its error as a bar; laid out here in picture coordinates
// apart from the drawing (velocity_drawing.cpp), which draws it as SVG,
// PNG or PDF.
#pragma once

#include <string>
#include <vector>

#include "core/orbit.h"
#include "fitting/radial_velocity.h"
#include "measures/measures.h"
#include "plot/picture.h"

namespace plot {

// Points of each curve over a revolution.
constexpr int kCurveSamples = 400;

struct VelocityCurveRequest {
  core::OrbitalElements elements;
  fitting::VelocityElements velocities;
  const std::vector<measures::Velocity>* measured = nullptr;  // none: the curves alone
  double width = kDefaultPixels;                              // in the format's unit
  std::vector<std::string> title, caption;
};

// A velocity as drawn: its place, its error bar (none where it gives no
// error) and whose it is.
struct VelocityMark {
  PicturePoint at;
  std::optional<Segment> bar;
  bool ofB = false;
};

struct VelocityPicture {
  double width = 0, height = 0, unit = 1;
  Box frame;  // the plotting area: phase 0 at its left, 1 at its right
  double lowest = 0, highest = 0;  // km/s at the frame's bottom and top
  std::vector<PicturePoint> curveA, curveB;  // empty for a component without a semi-amplitude
  Segment gamma;
  std::vector<VelocityMark> marks;
  std::vector<Segment> ticks;  // on the frame's edges
  std::vector<Label> labels;   // ticks', axes', title's and caption's texts
};

// The picture of the request; measured velocities beyond the curves widen
// the velocity axis to hold them.
VelocityPicture layOutVelocities(const VelocityCurveRequest& request, const TextWidth& measure = estimatedTextWidth);

// Where a phase (0 to 1) and a velocity (km/s) fall in the picture.
PicturePoint velocityPlace(const VelocityPicture& p, double phase, double velocity);

}  // namespace plot
