// A picture's bytes drawn on a cairo surface of its format: SVG (its
// document in points), PDF, or PNG (width and height rounded up to whole
// pixels), written into memory; the drawings of an orbit, of samples and
// of velocity curves all come out through it.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "plot/drawing.h"

namespace plot {

// Draws with draw on a surface of width × height in format; finished, where
// given, then amends the finished document and says whether it could. The
// bytes, or what failed ("cannot draw the picture: ...").
Rendering renderOnSurface(Format format, double width, double height, const std::function<void(cairo_t*)>& draw,
                          const std::function<bool(std::string&)>& finished = {});

}  // namespace plot
