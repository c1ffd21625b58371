// The picture of an orbit's radial velocities (velocity_curve.h) drawn: an
// SVG written here as text (its texts are <text> elements), a PNG or a PDF
// drawn with cairo.
#pragma once

#include "plot/drawing.h"
#include "plot/velocity_curve.h"

namespace plot {

// The width of a text as cairo draws it, for layOutVelocities.
TextWidth velocityTextWidth();

Rendering renderVelocities(const VelocityPicture& picture, Format format);

}  // namespace plot
