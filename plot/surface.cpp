/*
 * Runs a drawing function on a cairo surface and collects the document in a string. SVG and PDF
 * surfaces stream into the string through appendBytes, while a PNG is drawn as an image first and
 * encoded afterwards. The order in renderOnSurface matters: draw, encode a PNG, finish the
 * surface, and only then let the caller amend the bytes.
 */
#include "plot/surface.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cmath>
#include <memory>

namespace plot {
namespace {

// cairo may call this many times for one document, so each piece is appended; closure is the
// string given when the stream was set up.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

using SurfacePointer = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPointer = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A PNG's pixels: its width and height rounded up to whole pixels.
int pixels(double length) { return static_cast<int>(std::ceil(length - 1e-9)); }

// The surface keeps the address of bytes, so the string must outlive it and stay in place.
SurfacePointer surfaceFor(Format format, std::string& bytes, double width, double height) {
  switch (format) {
    case Format::kSvg: {
      cairo_surface_t* s = cairo_svg_surface_create_for_stream(appendBytes, &bytes, width, height);
      // Points, as the width was given; a browser shows a point as 4/3 pixels.
      cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PT);
      return {s, cairo_surface_destroy};
    }
    case Format::kPdf:
      return {cairo_pdf_surface_create_for_stream(appendBytes, &bytes, width, height), cairo_surface_destroy};
    case Format::kPng:
      break;
  }
  // An image surface has no stream; bytes stays empty until renderOnSurface encodes the pixels.
  return {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels(width), pixels(height)), cairo_surface_destroy};
}

}  // namespace

Rendering renderOnSurface(Format format, double width, double height, const std::function<void(cairo_t*)>& draw,
                          const std::function<bool(std::string&)>& finished) {
  Rendering out;
  SurfacePointer surface = surfaceFor(format, out.bytes, width, height);
  ContextPointer cr(cairo_create(surface.get()), cairo_destroy);
  draw(cr.get());
  // A cairo context keeps its first error, so one look after the drawing is enough, but it must
  // come before the context is released.
  cairo_status_t status = cairo_status(cr.get());
  cr.reset();
  if (status == CAIRO_STATUS_SUCCESS && format == Format::kPng)
    status = cairo_surface_write_to_png_stream(surface.get(), appendBytes, &out.bytes);
  // Finishing writes out the rest of an SVG or PDF. The PNG had to be encoded before this, as a
  // finished surface can no longer be used.
  cairo_surface_finish(surface.get());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface.get());
  if (status == CAIRO_STATUS_SUCCESS && finished && !finished(out.bytes)) status = CAIRO_STATUS_WRITE_ERROR;
  if (status != CAIRO_STATUS_SUCCESS) {
    // A part of a document may have been written already; it is dropped so that an error comes
    // with no bytes.
    out.bytes.clear();
    out.error = std::string("cannot draw the picture: ") + cairo_status_to_string(status);
  }
  return out;
}

}  // namespace plot
