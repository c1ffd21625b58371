// Drawing a laid-out orbit picture (picture.h) with cairo: the same
// drawing calls make the SVG, the PNG and the PDF. Only vborbit links this;
// vbephem needs nothing beyond the C++ runtime.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plot/picture.h"

namespace plot {

enum class Format { kSvg, kPng, kPdf };

// The format a file name asks for by its ending, .svg, .png or .pdf in any
// letter case; nothing for any other name.
std::optional<Format> formatOf(std::string_view path);

// A file name for the picture of a star, from the way the star was asked
// for: letters, digits, "+", "-" and "_" are kept, every other character
// (blanks, "/", ".", bytes above 127) becomes "_", at most 64 of them, and
// the ending ".svg". "ADS5423" gives "ADS5423.svg", "alpha Cen" gives
// "alpha_Cen.svg", "../x" gives "___x.svg"; a name that is nothing but "_"
// or empty gives "orbit.svg".
std::string defaultFileName(std::string_view star);

// The picture's bytes in the format. error is empty on success.
struct Rendering {
  std::string bytes;
  std::string error;
};
Rendering render(const Picture& picture, Format format);

// Renders the picture in the format its path's ending names and writes it
// there under a temporary name first, renamed into place when complete.
// Returns the empty text on success, else what failed; then no file is left.
std::string writePicture(const Picture& picture, const std::string& path);

}  // namespace plot
